// Package time as scripts see it: Duration, Month, Weekday and Time with
// their value-receiver methods, *Location, *ParseError, the constructors,
// Format/Parse, and Sleep, After, Tick, NewTimer, NewTicker and AfterFunc
// over the interpreter's scheduler and timers.
#include "interp/stdlib/time/bind.h"

#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/chan.h"
#include "interp/runtime/goroutine.h"
#include "interp/runtime/timer.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/time/time.h"
#include "interp/stdlib/time/value_methods.h"
#include "interp/vm/goroutine.h"

namespace goi::stdlib {

namespace {

namespace tm = stdlib::time;
using bind::Error;
using bind::Int64;
using go::Int;

// The Go values of the package's named types.
struct Duration {
    // Wrapped in a struct so that Duration, Month and Weekday are distinct C++ types, each with
    // its own descriptor, although scripts see a plain integer underneath.
    std::int64_t ns;
};
struct Month {
    // January is 1. A script can convert any integer to Month, so code that reads this must cope
    // with values outside 1 to 12.
    long m;
};
struct Weekday {
    // Runs from 0 to 6, in the order of the constants registered in bind_time.
    long d;
};
// *time.Location: scripts hold pointers to these, one per Location.
struct Loc {
    const tm::Location* impl;
};
// Holds the parts as Go strings so that scripts can read them as fields. parse_result fills it
// from the C++ error.
struct ParseError {
    go::String layout, value, layout_elem, value_elem, message;
    go::String error() const {
        // Rebuilds the C++ error so that the message text is composed in one place.
        tm::ParseError e{layout.str(), value.str(), layout_elem.str(), value_elem.str(), message.str()};
        return make_string(e.error());
    }
};
// *time.Timer and *time.Ticker: C is the channel scripts receive from.
struct Timer {
    // Null for an AfterFunc timer, which calls a function instead of sending.
    go::Chan* c;
    go::ChannelTimer* ct;      // channel timers (NewTimer, After)
    go::Timer* func_timer;     // AfterFunc
    const vm::Closure* f;      // AfterFunc's function
};
struct Ticker {
    go::Chan* c;
    go::ChannelTimer* ct;
};

// Returns the one handle for a Location, creating it on first use. Scripts compare *Location by
// pointer, so asking twice for the same Location must give the same address.
Loc* loc_handle(const tm::Location* l) {
    // Null stands for UTC and so shares UTC's handle.
    if (!l) l = tm::utc();
    static std::mutex m;
    static std::map<const tm::Location*, Loc*> handles;
    std::lock_guard lock(m);
    Loc*& h = handles[l];
    if (!h) {
        // Never collected: the static map keeps handing out this pointer even when no script holds
        // it any more.
        h = static_cast<Loc*>(go::alloc_uncollectable(sizeof(Loc)));
        h->impl = l;
    }
    return h;
}

// Turns a script's *Location into the C++ one. A nil pointer panics with the name of the call, for
// example "time: missing Location in call to Time.In".
const tm::Location* loc_of(Loc* l, const char* call) {
    if (!l) panic_value(std::string("time: missing Location in call to ") + call);
    return l->impl;
}

go::String str(const std::string& s) { return make_string(s); }

Duration dur(std::int64_t d) { return Duration{d}; }

tm::Time time_now() { return tm::now(); }

// A fresh Time for a timer channel (the instant it fired).
void fill_now(std::int64_t, void* out) {
    // Reads the clock when called and ignores the first argument, so the value sent is the actual
    // time and not the planned one.
    tm::Time t = tm::now();
    // out is the raw memory of one channel element, which has to be exactly the size of a
    // tm::Time.
    std::memcpy(out, &t, sizeof t);
}

// Timers belong to a scheduler, so a caller without one gets a panic here and the functions below
// can use g->sched unchecked.
go::Goroutine* current() {
    go::Goroutine* g = go::current_goroutine();
    if (!g || !g->sched) panic_value("time: timers need a running goroutine");
    return g;
}

go::Chan* timer_chan() {
    // Built on first use and then shared by all timer and ticker channels.
    static const go::Type* ct = bind::runtime_type(bind::chan_of(bind::type_desc<tm::Time>()));
    // One slot of buffer lets a fired time wait in the channel until the script receives it.
    return go::make_chan(ct, 1);
}

// Serves both NewTimer and After. The deadline is the monotonic clock plus d, so a zero or
// negative d gives one that has already been reached.
Timer* new_timer(Duration d) {
    go::Goroutine* g = current();
    auto* t = static_cast<Timer*>(go::alloc(sizeof(Timer)));
    *t = Timer{timer_chan(), nullptr, nullptr, nullptr};
    // The channel must be in t->c by now, since the channel timer is created for it.
    t->ct = go::new_channel_timer(*g->sched, t->c, fill_now);
    // Started last, once the Timer is complete, because it may fire at once.
    g->sched->start_timer(&t->ct->timer, go::nanotime() + d.ns);
    return t;
}

// Fires for AfterFunc. The script function gets a stack and goroutine of its own, so it may block
// without holding up the timer callback.
void run_after_func(go::Timer* timer, std::int64_t) {
    // arg is the Timer that after_func passed to new_timer.
    auto* t = static_cast<Timer*>(timer->arg);
    vm::Stack* st = vm::new_stack_for_call(t->f, nullptr, 0);
    if (!st) return;
    // Shares the scheduler's cancel flag, so that cancelling the run also reaches this goroutine;
    // it has to be set before spawn lets the stack run.
    st->set_cancel_flag(timer->sched->cancel_flag());
    timer->sched->spawn(st);
}

// Leaves C null and ct unset, which is how timer_of recognises this kind of timer.
Timer* after_func(Duration d, bind::Func<void()> f) {
    go::Goroutine* g = current();
    auto* t = static_cast<Timer*>(go::alloc(sizeof(Timer)));
    *t = Timer{nullptr, nullptr, nullptr, f.closure()};
    t->func_timer = g->sched->new_timer(run_after_func, t);
    // f is already stored in t, so run_after_func finds it even if the timer fires immediately.
    g->sched->start_timer(t->func_timer, go::nanotime() + d.ns);
    return t;
}

// A Timer made by NewTimer or After has ct, one made by AfterFunc has func_timer. A zero Timer has
// neither and yields null, which Stop and Reset must check.
go::Timer* timer_of(Timer* t) { return t->ct ? &t->ct->timer : t->func_timer; }

Ticker* new_ticker(Duration d) {
    // Refused before anything is allocated; the interval is also used as the repeat period below.
    if (d.ns <= 0) panic_value("non-positive interval for NewTicker");
    go::Goroutine* g = current();
    auto* t = static_cast<Ticker*>(go::alloc(sizeof(Ticker)));
    *t = Ticker{timer_chan(), nullptr};
    t->ct = go::new_channel_timer(*g->sched, t->c, fill_now);
    // The last argument is the period. With d of 100 ms the first tick is due 100 ms from now and
    // the timer repeats every 100 ms after that.
    g->sched->start_timer(&t->ct->timer, go::nanotime() + d.ns, d.ns);
    return t;
}

// On a goroutine the wait is left to the scheduler, which keeps the worker thread free for others.
void sleep(Duration d) {
    go::Goroutine* g = go::current_goroutine();
    if (!g || !g->sched) {
        // Off a goroutine there is only the thread itself to put to sleep; zero and negative
        // durations return at once.
        if (d.ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(d.ns));
        return;
    }
    // Parks only if the scheduler has really queued a wake-up. The parking takes effect after this
    // host call returns, so it must stay the last step.
    if (g->sched->sleep(g, d.ns)) vm::park_after_host(*bind::calling_stack());
}

// Turns a parse outcome into Go's pair of results: the time with a nil error, or the zero Time
// with a *ParseError.
std::tuple<tm::Time, Error> parse_result(const tm::Parsed& r) {
    if (r.ok) return {r.t, Error{}};
    auto* e = static_cast<ParseError*>(go::alloc(sizeof(ParseError)));
    *e = ParseError{str(r.err.layout), str(r.err.value), str(r.err.layout_elem), str(r.err.value_elem),
                    str(r.err.message)};
    // The pointer is boxed, so scripts can assert the error to *time.ParseError and read its
    // fields.
    return {tm::Time{}, Error(bind::box(e))};
}

// MarshalJSON / MarshalText: RFC 3339 with nanoseconds, for years 0..9999.
std::tuple<Bytes, Error> marshal(const tm::Time& t, const char* what, bool quoted) {
    // The year is taken in t's own zone, the same one the text will show. RFC 3339 has exactly
    // four year digits, so 9999 passes and 10000 is an error.
    std::int64_t y = tm::fields(t).year;
    if (y < 0 || y >= 10000) return {Bytes{}, errors::make(std::string(what) + ": year outside of range [0,9999]")};
    std::string s = tm::format(t, tm::kRFC3339Nano);
    // Plain quotes are enough for JSON, as an RFC 3339 text contains no character that needs
    // escaping.
    return {make_bytes(quoted ? "\"" + s + "\"" : s), Error{}};
}

// Time.GoString: time.Date(2009, time.November, 10, 23, 0, 0, 0, time.UTC).
std::string go_string(const tm::Time& t) {
    tm::Fields f = tm::fields(t);
    std::string s = "time.Date(" + std::to_string(f.year) + ", ";
    // Month 11 gives "time.November"; a number outside 1 to 12, such as 13, gives
    // "time.Month(13)".
    s += f.month >= 1 && f.month <= 12 ? "time." + tm::month_string(f.month) : "time.Month(" + std::to_string(f.month) + ")";
    s += ", " + std::to_string(f.day) + ", " + std::to_string(f.hour) + ", " + std::to_string(f.min) + ", " +
         std::to_string(f.sec) + ", " + std::to_string(f.nsec) + ", ";
    const tm::Location* l = tm::location(t);
    // UTC and Local are recognised by pointer. Any other location is written by its quoted name,
    // as in time.Location("Europe/Paris").
    if (l == tm::utc()) s += "time.UTC";
    else if (l == tm::local()) s += "time.Local";
    else s += "time.Location(" + tm::quote(tm::location_name(l)) + ")";
    return s + ")";
}

}  // namespace

// Gives code outside this file the descriptor of Duration, whose C++ type is private to it.
const bind::TypeDesc* time_duration_desc() { return bind::type_desc<Duration>(); }

void bind_time(bind::SymbolTable& t) {
    using bind::basic;
    bind::Package p(t, "time/time");
    // Carries each type's value methods out of its block to finish_value_methods; every block
    // overwrites it.
    std::vector<const vm::Function*> values;
    {
        // The explicit underlying type makes Duration an int64 in scripts, so arithmetic and
        // conversions work on it as on any integer.
        auto b = p.type<Duration>("Duration", basic(go::Kind::Int64));
        ValueMethods<Duration> m(p, b, "Duration");
        // These are value-receiver methods: each gets a copy of the Duration and returns a new
        // value. The unary plus turns the lambda into a plain function pointer.
        m.def("String", +[](Duration d) { return str(tm::duration_string(d.ns)); })
            .def("Hours", +[](Duration d) { return tm::hours(d.ns); })
            .def("Minutes", +[](Duration d) { return tm::minutes(d.ns); })
            .def("Seconds", +[](Duration d) { return tm::seconds(d.ns); })
            .def("Milliseconds", +[](Duration d) { return static_cast<Int64>(tm::milliseconds(d.ns)); })
            .def("Microseconds", +[](Duration d) { return static_cast<Int64>(tm::microseconds(d.ns)); })
            .def("Nanoseconds", +[](Duration d) { return static_cast<Int64>(d.ns); })
            .def("Round", +[](Duration d, Duration m) { return dur(tm::round_duration(d.ns, m.ns)); })
            .def("Truncate", +[](Duration d, Duration m) { return dur(tm::truncate_duration(d.ns, m.ns)); })
            .def("Abs", +[](Duration d) { return dur(tm::abs_duration(d.ns)); });
        values = m.values();
    }
    finish_value_methods<Duration>(values);
    {
        auto b = p.type<Month>("Month", basic(go::Kind::Int));
        ValueMethods<Month> m(p, b, "Month");
        m.def("String", +[](Month v) { return str(tm::month_string(v.m)); });
        values = m.values();
    }
    finish_value_methods<Month>(values);
    {
        auto b = p.type<Weekday>("Weekday", basic(go::Kind::Int));
        ValueMethods<Weekday> m(p, b, "Weekday");
        m.def("String", +[](Weekday v) { return str(tm::weekday_string(v.d)); });
        values = m.values();
    }
    finish_value_methods<Weekday>(values);
    // A nil *Location is UTC.
    p.type<Loc>("Location").nil_method("String", [](Loc* l) {
        // Unlike loc_of, which panics on nil, this accepts it.
        return str(std::string(tm::location_name(l ? l->impl : tm::utc())));
    });
    p.type<ParseError>("ParseError")
        .field("Layout", &ParseError::layout)
        .field("Value", &ParseError::value)
        .field("LayoutElem", &ParseError::layout_elem)
        .field("ValueElem", &ParseError::value_elem)
        .field("Message", &ParseError::message)
        .method("Error", &ParseError::error);
    {
        auto b = p.type<tm::Time>("Time");
        // Named (unexported) fields, not padding: == and map keys compare
        // them, as Go compares a Time's wall clock, monotonic reading and
        // location.
        b.field("sec", &tm::Time::sec).field("nsec", &tm::Time::nsec).field("hasMono", &tm::Time::has_mono)
            .field("mono", &tm::Time::mono);
        // The loc pointer is added by hand as an unsafe pointer, so it takes part in comparisons
        // without scripts being able to follow it. A descriptor that already has an underlying
        // type is left alone.
        if (bind::TypeDesc* d = bind::mutable_registered(typeid(tm::Time)); d && !d->underlying) {
            bind::FieldDesc loc;
            loc.name = "loc";
            loc.type = bind::basic(go::Kind::UnsafePointer);
            // Must be the member's real offset, since the field is read straight from the C++
            // object.
            loc.offset = offsetof(tm::Time, loc);
            // An unexported field belongs to its package, so it carries the same package path as
            // the type.
            loc.pkg_path = d->pkg_path;
            bool have = false;
            for (const bind::FieldDesc& f : d->fields) have = have || f.name == "loc";
            // Keeps a second registration from adding the field again.
            if (!have) d->fields.push_back(loc);
        }
        ValueMethods<tm::Time> m(p, b, "Time");
        using T = tm::Time;
        // Each method takes T by value, so Add, In, Round and the like return a new Time and leave
        // the receiver untouched.
        m.def("Add", +[](T t, Duration d) { return tm::add(t, d.ns); })
            .def("Sub", +[](T t, T u) { return dur(tm::sub(t, u)); })
            .def("AddDate", +[](T t, Int y, Int mo, Int d) { return tm::add_date(t, y, mo, d); })
            .def("After", +[](T t, T u) { return tm::after(t, u); })
            .def("Before", +[](T t, T u) { return tm::before(t, u); })
            .def("Equal", +[](T t, T u) { return tm::equal(t, u); })
            .def("IsZero", +[](T t) { return tm::is_zero(t); })
            .def("Unix", +[](T t) { return static_cast<Int64>(tm::unix_sec(t)); })
            .def("UnixNano", +[](T t) { return static_cast<Int64>(tm::unix_nano(t)); })
            .def("UnixMilli", +[](T t) { return static_cast<Int64>(tm::unix_milli_of(t)); })
            .def("UnixMicro", +[](T t) { return static_cast<Int64>(tm::unix_micro_of(t)); })
            .def("Year", +[](T t) { return static_cast<Int>(tm::fields(t).year); })
            .def("Month", +[](T t) { return Month{tm::fields(t).month}; })
            .def("Day", +[](T t) { return static_cast<Int>(tm::fields(t).day); })
            .def("Hour", +[](T t) { return static_cast<Int>(tm::fields(t).hour); })
            .def("Minute", +[](T t) { return static_cast<Int>(tm::fields(t).min); })
            .def("Second", +[](T t) { return static_cast<Int>(tm::fields(t).sec); })
            .def("Nanosecond", +[](T t) { return static_cast<Int>(t.nsec); })
            .def("YearDay", +[](T t) { return static_cast<Int>(tm::fields(t).yday); })
            .def("Weekday", +[](T t) { return Weekday{tm::fields(t).weekday}; })
            .def("Date", +[](T t) {
                // Broken down once, so year, month and day come from the same computation in t's
                // zone.
                tm::Fields f = tm::fields(t);
                return std::make_tuple(static_cast<Int>(f.year), Month{f.month}, static_cast<Int>(f.day));
            })
            .def("Clock", +[](T t) {
                tm::Fields f = tm::fields(t);
                return std::make_tuple(static_cast<Int>(f.hour), static_cast<Int>(f.min), static_cast<Int>(f.sec));
            })
            .def("ISOWeek", +[](T t) {
                std::int64_t y = 0;
                int w = 0;
                // The ISO year can differ from the calendar year near New Year: 1 January 2021 is
                // in week 53 of 2020.
                tm::iso_week(t, &y, &w);
                return std::make_tuple(static_cast<Int>(y), static_cast<Int>(w));
            })
            .def("Zone", +[](T t) {
                tm::Fields f = tm::fields(t);
                return std::make_tuple(str(std::string(f.zone)), static_cast<Int>(f.offset));
            })
            .def("Location", +[](T t) { return loc_handle(tm::location(t)); })
            .def("In", +[](T t, Loc* l) { return tm::in(t, loc_of(l, "Time.In")); })
            .def("UTC", +[](T t) { return tm::in(t, tm::utc()); })
            .def("Local", +[](T t) { return tm::in(t, tm::local()); })
            .def("Format", +[](T t, go::String layout) { return str(tm::format(t, layout.view())); })
            .def("String", +[](T t) { return str(tm::time_string(t)); })
            .def("Round", +[](T t, Duration d) { return tm::round(t, d.ns); })
            .def("Truncate", +[](T t, Duration d) { return tm::truncate(t, d.ns); })
            .def("MarshalJSON", +[](T t) { return marshal(t, "Time.MarshalJSON", true); })
            .def("MarshalText", +[](T t) { return marshal(t, "Time.MarshalText", false); })
            .def("AppendFormat", +[](T t, Bytes b, go::String layout) {
                return append_bytes(b, tm::format(t, layout.view()));
            })
            .def("GoString", +[](T t) { return str(go_string(t)); });
        values = m.values();
        // The Unmarshal methods assign to the receiver and so need a pointer, unlike those above.
        // A JSON null returns early and leaves *t unchanged; otherwise the layout itself includes
        // the quotes, so an unquoted value fails to parse.
        b.method("UnmarshalJSON", [](T* t, Bytes data) {
             if (view(data) == "null") return Error{};
             auto [v, err] = parse_result(tm::parse(std::string("\"") + tm::kRFC3339 + "\"", view(data), tm::utc(), tm::local()));
             *t = v;  // zero on an error, as Go assigns both
             return err;
         })
            .method("UnmarshalText", [](T* t, Bytes data) {
                // The same as the JSON form without the quotes; text that names no zone would be
                // read as UTC.
                auto [v, err] = parse_result(tm::parse(tm::kRFC3339, view(data), tm::utc(), tm::local()));
                *t = v;  // zero on an error, as Go assigns both
                return err;
            });
    }
    finish_value_methods<tm::Time>(values);
    {
        auto b = p.type<Timer>("Timer");
        // C is described by hand because its script type, a receive-only channel of Time, cannot
        // be derived from the go::Chan* member.
        bind::TypeDesc* d = bind::mutable_registered(typeid(Timer));
        bind::FieldDesc c;
        c.name = "C";
        c.type = bind::chan_of(bind::type_desc<tm::Time>(), bind::TypeDesc::ChanDir::Recv);
        // Scripts load the channel directly from this place in the Timer, so the offset has to
        // follow the struct.
        c.offset = offsetof(Timer, c);
        // Added only while there are no fields, so registering the type twice does not duplicate
        // C.
        if (d && d->fields.empty()) d->fields.push_back(c);
        // Works for both kinds of timer and passes on the scheduler's answer. A zero Timer has
        // nothing to stop and gives false.
        b.method("Stop", [](Timer* t) {
             go::Timer* tt = timer_of(t);
             return tt != nullptr && tt->sched->stop_timer(tt);
         })
            .method("Reset", [](Timer* t, Duration dd) {
                go::Timer* tt = timer_of(t);
                // A zero Timer has no scheduler timer to restart, so this panics where Stop just
                // returns false.
                if (!tt) panic_value("time: Reset called on uninitialized Timer");
                // The new deadline counts from now, not from the old deadline.
                return tt->sched->reset_timer(tt, go::nanotime() + dd.ns);
            });
    }
    {
        auto b = p.type<Ticker>("Ticker");
        bind::TypeDesc* d = bind::mutable_registered(typeid(Ticker));
        bind::FieldDesc c;
        c.name = "C";
        c.type = bind::chan_of(bind::type_desc<tm::Time>(), bind::TypeDesc::ChanDir::Recv);
        c.offset = offsetof(Ticker, c);
        // Same guard as for Timer: C is added once.
        if (d && d->fields.empty()) d->fields.push_back(c);
        // Stops the ticks but does not close C, so a script still receiving from it keeps waiting.
        // A zero Ticker is ignored.
        b.method("Stop", [](Ticker* t) {
             if (t->ct) t->ct->timer.sched->stop_timer(&t->ct->timer);
         })
            .method("Reset", [](Ticker* t, Duration dd) {
                // Checked before the ticker itself, so a bad interval is what gets reported even
                // on a zero Ticker.
                if (dd.ns <= 0) panic_value("non-positive interval for Ticker.Reset");
                if (!t->ct) panic_value("time: Reset called on uninitialized Ticker");
                // Sets the next deadline and the period together, so both the first tick and the
                // later ones use the new interval.
                t->ct->timer.sched->reset_timer(&t->ct->timer, go::nanotime() + dd.ns, dd.ns);
            });
    }

    const bind::TypeDesc* duration = bind::type_desc<Duration>();
    static constexpr std::pair<const char*, std::int64_t> kUnits[] = {
        {"Nanosecond", tm::kNanosecond}, {"Microsecond", tm::kMicrosecond}, {"Millisecond", tm::kMillisecond},
        {"Second", tm::kSecond},         {"Minute", tm::kMinute},           {"Hour", tm::kHour}};
    // Typed as Duration, so 2 * time.Second is a Duration in scripts and not a bare integer.
    for (auto [name, v] : kUnits) p.constant(name, constant::Value::make_int64(v), duration);
    // Each constant's name comes from month_string, so the constants and Month.String cannot
    // disagree.
    for (int i = 1; i <= 12; ++i)
        p.constant(tm::month_string(i), constant::Value::make_int64(i), bind::type_desc<Month>());
    // Weekdays start at 0 where months start at 1, hence the different bounds.
    for (int i = 0; i < 7; ++i)
        p.constant(tm::weekday_string(i), constant::Value::make_int64(i), bind::type_desc<Weekday>());
    static constexpr std::pair<const char*, const char*> kLayouts[] = {
        {"Layout", tm::kLayout},     {"ANSIC", tm::kANSIC},           {"UnixDate", tm::kUnixDate},
        {"RubyDate", tm::kRubyDate}, {"RFC822", tm::kRFC822},         {"RFC822Z", tm::kRFC822Z},
        {"RFC850", tm::kRFC850},     {"RFC1123", tm::kRFC1123},       {"RFC1123Z", tm::kRFC1123Z},
        {"RFC3339", tm::kRFC3339},   {"RFC3339Nano", tm::kRFC3339Nano}, {"Kitchen", tm::kKitchen},
        {"Stamp", tm::kStamp},       {"StampMilli", tm::kStampMilli}, {"StampMicro", tm::kStampMicro},
        {"StampNano", tm::kStampNano}};
    // Registered without a type, so a layout can be used wherever a string constant fits.
    for (auto [name, v] : kLayouts) p.constant(name, constant::Value::make_string(v));

    // Variables, as in Go, and not constants. They hold the handles that Time.Location returns, so
    // t.Location() == time.UTC compares equal.
    p.var_cell<Loc*>("UTC", loc_handle(tm::utc()));
    p.var_cell<Loc*>("Local", loc_handle(tm::local()));

    p.func("Now", &time_now)
        .func("Since", [](tm::Time t) { return dur(tm::sub(tm::now(), t)); })
        .func("Until", [](tm::Time t) { return dur(tm::sub(t, tm::now())); })
        .func("Unix", [](Int64 sec, Int64 nsec) { return tm::unix_time(sec, nsec); })
        .func("UnixMilli", [](Int64 ms) { return tm::unix_milli(ms); })
        .func("UnixMicro", [](Int64 us) { return tm::unix_micro(us); })
        .func("Date", [](Int y, Month m, Int d, Int h, Int mi, Int s, Int ns, Loc* l) {
            // The month is passed on as a raw number without a range check; a nil location panics
            // in loc_of.
            return tm::date(y, m.m, d, h, mi, s, ns, loc_of(l, "Date"));
        })
        .func("Parse", [](go::String layout, go::String value) {
            return parse_result(tm::parse(layout.view(), value.view(), tm::utc(), tm::local()));
        })
        .func("ParseInLocation", [](go::String layout, go::String value, Loc* l) {
            // The location serves both as the zone for text that names none and as the one to
            // match offsets against, where Parse uses UTC and Local.
            const tm::Location* loc = loc_of(l, "ParseInLocation");
            return parse_result(tm::parse(layout.view(), value.view(), loc, loc));
        })
        .func("ParseDuration", [](go::String s) {
            tm::ParsedDuration r = tm::parse_duration(s.view());
            // An empty error text means success; on failure the duration returned is 0.
            if (!r.error.empty()) return std::make_tuple(dur(0), errors::make(r.error));
            return std::make_tuple(dur(r.d), Error{});
        })
        .func("LoadLocation", [](go::String name) {
            tm::LoadedLocation r = tm::load_location(name.view());
            // Returns a nil *Location with the error. This must not go through loc_handle, which
            // would turn null into UTC.
            if (!r.loc) return std::make_tuple(static_cast<Loc*>(nullptr), errors::make(r.error));
            return std::make_tuple(loc_handle(r.loc), Error{});
        })
        .func("FixedZone", [](go::String name, Int offset) {
            return loc_handle(tm::fixed_zone(name.view(), static_cast<int>(offset)));
        })
        .func("Sleep", &sleep)
        .func("NewTimer", &new_timer)
        .func("AfterFunc", &after_func)
        .func("NewTicker", &new_ticker);
    // After and Tick return <-chan Time, which has no C++ spelling: the
    // channel travels as one pointer word under an explicit signature.
    const bind::TypeDesc* recv = bind::chan_of(bind::type_desc<tm::Time>(), bind::TypeDesc::ChanDir::Recv);
    // Only the channel is returned, so a script has no Timer with which to stop or reset it.
    bind::BoundFn after = bind::bind_function([](Duration d) { return static_cast<void*>(new_timer(d)->c); });
    // Replaces the signature deduced from void*, so scripts see func(Duration) <-chan Time.
    after.signature = bind::func_of({duration}, {recv});
    p.add_function("After", after);
    // A zero or negative interval yields a nil channel, on which a receive blocks forever, whereas
    // NewTicker panics. The test has to come first, because new_ticker would raise that panic.
    bind::BoundFn tick = bind::bind_function(
        [](Duration d) { return d.ns <= 0 ? static_cast<void*>(nullptr) : static_cast<void*>(new_ticker(d)->c); });
    tick.signature = bind::func_of({duration}, {recv});
    p.add_function("Tick", tick);
}

}  // namespace goi::stdlib
