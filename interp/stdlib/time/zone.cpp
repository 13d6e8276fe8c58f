// Locations: TZif parsing, the zone in effect at an instant (transitions,
// then the POSIX TZ rule past the last one), UTC, Local and LoadLocation.
#include "interp/stdlib/time/zone.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "interp/stdlib/time/calendar.h"

namespace goi::stdlib::time {

namespace {

// Rule and year arithmetic counts a flat 86400 seconds per day; leap seconds play no part.
constexpr std::int64_t kDay = 86400;

// Big-endian reader over TZif bytes.
struct Bytes {
    // Holds the bytes not yet read; take() cuts from the front.
    std::string_view s;
    bool ok = true;
    std::string_view take(std::size_t n) {
        // A short read consumes nothing and clears ok, which is not set again, so a caller can
        // make many reads and check ok once at the end.
        if (s.size() < n) {
            ok = false;
            return {};
        }
        std::string_view r = s.substr(0, n);
        s.remove_prefix(n);
        return r;
    }
    std::uint64_t big(std::size_t n) {
        std::string_view b = take(n);
        std::uint64_t v = 0;
        // The cast stops bytes of 0x80 and above from being sign-extended into the higher bits.
        // Bytes 01 02 give 1 << 8 | 2 = 258; a short read gives 0.
        for (char c : b) v = v << 8 | static_cast<unsigned char>(c);
        return v;
    }
};

// ---------------------------------------------------------------------------
// POSIX TZ rules ("EST5EDT,M3.2.0,M11.1.0").

bool tz_name(std::string_view& s, std::string& name) {
    std::size_t i = 0;
    if (!s.empty() && s[0] == '<') {
        // The quoted form allows digits and signs in a name: "<+03>-3" has i = 4, so the name is
        // "+03" and "-3" is left for tz_offset.
        i = s.find('>');
        if (i == std::string_view::npos) return false;
        name = std::string(s.substr(1, i - 1));
        s.remove_prefix(i + 1);
        return true;
    }
    while (i < s.size() && !(s[i] >= '0' && s[i] <= '9') && s[i] != ',' && s[i] != '-' && s[i] != '+') ++i;
    // Unquoted names need at least three characters; on failure s is left as it was.
    if (i < 3) return false;
    name = std::string(s.substr(0, i));
    s.remove_prefix(i);
    return true;
}

// Reads up to four digits, which keeps v far from int overflow. On failure neither s nor out
// changes; on success the digits are removed from s.
bool tz_num(std::string_view& s, int min, int max, int& out) {
    std::size_t i = 0;
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i < 4) v = v * 10 + (s[i++] - '0');
    if (i == 0 || v < min || v > max) return false;
    s.remove_prefix(i);
    out = v;
    return true;
}

// [+-]hh[:mm[:ss]] in seconds (hours up to a week, for rule times).
bool tz_offset(std::string_view& s, int& off) {
    // The sign is kept aside and applied to the whole sum, so "-3:30" becomes -(10800 + 1800) =
    // -12600 and not -3 hours plus 30 minutes.
    int sign = 1;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        if (s[0] == '-') sign = -1;
        s.remove_prefix(1);
    }
    int h = 0, m = 0, sec = 0;
    if (!tz_num(s, 0, 24 * 7, h)) return false;
    if (!s.empty() && s[0] == ':') {
        s.remove_prefix(1);
        if (!tz_num(s, 0, 59, m)) return false;
        if (!s.empty() && s[0] == ':') {
            s.remove_prefix(1);
            if (!tz_num(s, 0, 59, sec)) return false;
        }
    }
    off = sign * (h * 3600 + m * 60 + sec);
    return true;
}

struct Rule {
    char kind = 'M';  // 'J' (1..365, no Feb 29), 'D' (0..365), 'M' (month.week.day)
    // day depends on kind: a day of the year for 'J' and 'D', a weekday from 0 (Sunday) for 'M'.
    // week and mon serve 'M' alone, where week 5 means the last such weekday of the month.
    int day = 0, week = 0, mon = 0;
    // Wall-clock time of the change, 02:00 unless the rule has a "/time" part.
    int time = 2 * 3600;
};

// Parses one rule and leaves s at whatever follows it; the caller checks for the comma or the end.
// On failure s and r may be partly advanced or filled.
bool tz_rule(std::string_view& s, Rule& r) {
    if (s.empty()) return false;
    if (s[0] == 'J') {
        s.remove_prefix(1);
        r.kind = 'J';
        if (!tz_num(s, 1, 365, r.day)) return false;
    } else if (s[0] == 'M') {
        s.remove_prefix(1);
        r.kind = 'M';
        if (!tz_num(s, 1, 12, r.mon) || s.empty() || s[0] != '.') return false;
        s.remove_prefix(1);
        if (!tz_num(s, 1, 5, r.week) || s.empty() || s[0] != '.') return false;
        s.remove_prefix(1);
        if (!tz_num(s, 0, 6, r.day)) return false;
    } else {
        r.kind = 'D';
        if (!tz_num(s, 0, 365, r.day)) return false;
    }
    // "M10.5.0/3" sets time to 10800. The time goes through tz_offset, so it may be negative or
    // exceed 24 hours and move the change to another day.
    if (!s.empty() && s[0] == '/') {
        s.remove_prefix(1);
        if (!tz_offset(s, r.time)) return false;
    }
    return true;
}

// Seconds from the start of year (UTC) to the rule's instant, given the
// offset in effect before it.
std::int64_t rule_time(std::int64_t year, const Rule& r, int off) {
    std::int64_t s = 0;
    if (r.kind == 'J') {
        s = std::int64_t(r.day - 1) * kDay;
        // 'J' days skip February 29, so day 60 is March 1 in each year; in a leap year one more
        // day has passed by then.
        if (is_leap(year) && r.day >= 60) s += kDay;
    } else if (r.kind == 'D') {
        // 'D' days count from 0 and include February 29: day 59 is February 29 in a leap year and
        // March 1 otherwise.
        s = std::int64_t(r.day) * kDay;
    } else {
        std::int64_t first = days_from_civil(year, r.mon, 1);
        int wd1 = weekday_of_days(first);
        // First matching weekday of the month, then whole weeks on. For M3.2.0 in a year where
        // March 1 is a Friday (5): 1 + (0 - 5 + 7) % 7 + 7 = 10, the second Sunday.
        int d = 1 + (r.day - wd1 + 7) % 7 + (r.week - 1) * 7;
        // Week 5 can run past the month's end and is pulled back to the last match: M10.5.0 with
        // October 1 on a Wednesday gives 33, then 26.
        int dim = days_in_month(r.mon, year);
        while (d > dim) d -= 7;
        s = (first + d - 1 - days_from_civil(year, 1, 1)) * kDay;
    }
    // The rule is in wall-clock time, so the offset is subtracted to reach UTC: 02:00 at -18000 is
    // 7200 + 18000 = 25200, or 07:00 UTC.
    return s + r.time - off;
}

bool tz_rule_lookup(std::string_view s, std::int64_t last_tx, std::int64_t sec, ZoneAt& out,
                    std::string& name_store) {
    std::string std_name, dst_name;
    int std_off = 0, dst_off = 0;
    if (!tz_name(s, std_name) || !tz_offset(s, std_off)) return false;
    // POSIX counts offsets west of UTC as positive, the reverse of Zone::offset: "EST5" parses as
    // 18000 and becomes -18000.
    std_off = -std_off;
    if (s.empty() || s[0] == ',') {
        // A rule without a daylight name holds one zone for good from the last transition.
        // name_store is filled before out, since out.name is a view into it.
        name_store = std_name;
        out = {name_store, std_off, last_tx, INT64_MAX, false};
        return true;
    }
    if (!tz_name(s, dst_name)) return false;
    if (s.empty() || s[0] == ',') {
        // A daylight name without an offset means one hour ahead of standard time.
        dst_off = std_off + 3600;
    } else {
        if (!tz_offset(s, dst_off)) return false;
        dst_off = -dst_off;
    }
    // With a daylight name but no dates, the United States rules are assumed.
    if (s.empty()) s = ",M3.2.0,M11.1.0";
    Rule start, end;
    if (s[0] != ',') return false;
    s.remove_prefix(1);
    if (!tz_rule(s, start) || s.empty() || s[0] != ',') return false;
    s.remove_prefix(1);
    // Text left after the second rule makes the whole string invalid.
    if (!tz_rule(s, end) || !s.empty()) return false;

    // floor_div rounds down, so seconds before 1970 fall on the right day. The year is taken in
    // UTC, as rule_time counts from the UTC start of the year.
    Civil c = civil_from_days(floor_div(sec, kDay));
    std::int64_t year_start = days_from_civil(c.year, 1, 1) * kDay;
    std::int64_t ysec = sec - year_start;
    // Each change is stated in the wall clock running just before it: daylight time starts by the
    // standard offset and ends by the daylight one.
    std::int64_t start_sec = rule_time(c.year, start, std_off);
    std::int64_t end_sec = rule_time(c.year, end, dst_off);
    bool dst_is_dst = true, std_is_dst = false;
    // In the southern hemisphere daylight time spans the new year, so its end comes first. After
    // the swap the std_ variables hold the zone at both ends of the year and the dst_ ones the
    // zone in the middle; the swapped flags keep out.dst right.
    if (end_sec < start_sec) {
        std::swap(start_sec, end_sec);
        std::swap(std_name, dst_name);
        std::swap(std_off, dst_off);
        std::swap(std_is_dst, dst_is_dst);
    }
    if (ysec < start_sec) {
        name_store = std_name;
        out = {name_store, std_off, year_start, start_sec + year_start, std_is_dst};
    } else if (ysec >= end_sec) {
        name_store = std_name;
        out = {name_store, std_off, end_sec + year_start, year_start + 365 * kDay, std_is_dst};
    } else {
        name_store = dst_name;
        out = {name_store, dst_off, start_sec + year_start, end_sec + year_start, dst_is_dst};
    }
    return true;
}

// The zone used before the first transition.
int first_zone(const Location& l) {
    // When no transition leads to zone 0, that zone is taken to be the one in use before them all.
    bool used = false;
    for (const Transition& t : l.tx) used = used || t.index == 0;
    if (!used) return 0;
    // If the first change enters daylight time, the nearest standard zone listed before it is the
    // likely predecessor.
    if (!l.tx.empty() && l.zones[l.tx[0].index].dst) {
        for (int i = l.tx[0].index - 1; i >= 0; --i)
            if (!l.zones[i].dst) return i;
    }
    // Otherwise the first standard zone is used, or zone 0 when every zone is daylight.
    for (std::size_t i = 0; i < l.zones.size(); ++i)
        if (!l.zones[i].dst) return static_cast<int>(i);
    return 0;
}

// Guards the name cache in load_location, and is held while files are read so that two threads
// cannot create two Locations for one name.
std::mutex g_mutex;

bool read_file(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// Returns a new Location that the caller owns, or null if the file can't be opened or parsed. A
// failed parse may leave it half filled, so it is deleted.
Location* load_file(const std::string& path, std::string name) {
    std::string data;
    if (!read_file(path, data)) return nullptr;
    auto* l = new Location();
    if (!parse_tzif(data, l)) {
        delete l;
        return nullptr;
    }
    l->name = std::move(name);
    return l;
}

// Without TZ the system's file is used. A TZ that is empty, "UTC" or fails to load ends in UTC,
// not in /etc/localtime.
const Location* make_local() {
    const char* tz = std::getenv("TZ");
    if (!tz) {
        if (Location* l = load_file("/etc/localtime", "Local")) return l;
    } else {
        std::string z = tz;
        // POSIX allows a leading colon before a file name, so ":Europe/Paris" is handled as
        // "Europe/Paris".
        if (!z.empty() && z[0] == ':') z.erase(0, 1);
        if (!z.empty() && z[0] == '/') {
            if (Location* l = load_file(z, z == "/etc/localtime" ? "Local" : z)) return l;
        } else if (!z.empty() && z != "UTC") {
            // This shares the cached Location, which keeps its own name rather than "Local".
            LoadedLocation r = load_location(z);
            if (r.loc) return r.loc;
        }
    }
    auto* l = new Location();
    l->name = "UTC";
    return l;
}

}  // namespace

// Appends to out, so the caller passes an empty Location and discards it on false.
bool parse_tzif(std::string_view data, Location* out) {
    Bytes b{data};
    if (b.take(4) != "TZif") return false;
    // The take comes first so that data[4] is read only when a fifth byte exists.
    char version = b.take(1).empty() ? 0 : data[4];
    b.take(15);
    auto counts = [&](std::uint64_t* n) {
        for (int i = 0; i < 6; ++i) n[i] = b.big(4);
    };
    std::uint64_t n[6];  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
    counts(n);
    int time_size = 4;
    if (version >= '2') {
        // Skip the 32-bit block; the second header has 64-bit times.
        b.take(n[3] * 4 + n[3] + n[4] * 6 + n[5] + n[2] * 8 + n[1] + n[0]);
        if (b.take(4) != "TZif") return false;
        b.take(16);
        counts(n);
        time_size = 8;
    }
    // Limits are checked before the vectors are sized from these counts. Transitions refer to
    // types by one byte, hence at most 256.
    if (!b.ok || n[4] == 0 || n[4] > 256 || n[3] > 1000000) return false;
    std::vector<std::int64_t> when(n[3]);
    for (auto& w : when) {
        std::uint64_t v = b.big(time_size);
        // 32-bit times are signed and need widening through int32_t: FFFFFFFF is -1, not
        // 4294967295.
        w = time_size == 4 ? static_cast<std::int32_t>(v) : static_cast<std::int64_t>(v);
    }
    std::vector<int> idx(n[3]);
    for (auto& i : idx) i = static_cast<int>(b.big(1));
    struct Raw {
        int off, dst, abbr;
    };
    std::vector<Raw> types(n[4]);
    for (auto& t : types) {
        t.off = static_cast<std::int32_t>(b.big(4));
        t.dst = static_cast<int>(b.big(1));
        t.abbr = static_cast<int>(b.big(1));
    }
    std::string_view chars = b.take(n[5]);
    // Leap-second records and the two indicator arrays are skipped, leaving b at the footer.
    b.take(n[2] * (time_size + 4) + n[1] + n[0]);
    if (!b.ok) return false;
    for (const Raw& t : types) {
        if (static_cast<std::size_t>(t.abbr) > chars.size()) return false;
        std::string_view a = chars.substr(t.abbr);
        // Abbreviations share one NUL-separated block: in "LMT\0CEST\0", offset 4 yields "CEST".
        a = a.substr(0, a.find('\0'));
        out->zones.push_back({std::string(a), t.off, t.dst != 0});
    }
    for (std::size_t i = 0; i < when.size(); ++i) {
        // Checked here because lookup and first_zone index zones without a bounds test.
        if (static_cast<std::size_t>(idx[i]) >= types.size()) return false;
        out->tx.push_back({when[i], idx[i]});
    }
    // The footer is the rule between two newlines. An empty one, "\n\n", is 2 bytes long and
    // leaves extend empty.
    if (time_size == 8 && b.s.size() > 2 && b.s[0] == '\n') {
        std::string_view f = b.s.substr(1);
        out->extend = std::string(f.substr(0, f.find('\n')));
    }
    return true;
}

const Location* utc() {
    static const Location* l = [] {
        // No zones are added: lookup answers UTC for a Location without any.
        auto* u = new Location();
        u->name = "UTC";
        return u;
    }();
    return l;
}

const Location* local() {
    // Built on first use, so later changes to TZ have no effect.
    static const Location* l = make_local();
    return l;
}

LoadedLocation load_location(std::string_view name) {
    if (name.empty() || name == "UTC") return {utc(), ""};
    // Must come before the lock: make_local may call back into load_location, and g_mutex is not
    // recursive.
    if (name == "Local") return {local(), ""};
    if (name.find("..") != std::string_view::npos || name[0] == '/' || name[0] == '\\')
        return {nullptr, "time: invalid location name"};
    std::lock_guard lock(g_mutex);
    // Never destroyed: Times point at these locations until the process ends.
    static auto& cache = *new std::map<std::string, const Location*, std::less<>>;
    // Only successes are cached; an unknown name is searched for again on the next call.
    if (auto it = cache.find(name); it != cache.end()) return {it->second, ""};
    std::vector<std::string> dirs;
    if (const char* zi = std::getenv("ZONEINFO"); zi && *zi) dirs.emplace_back(zi);
    dirs.emplace_back("/usr/share/zoneinfo");
    dirs.emplace_back("/usr/share/lib/zoneinfo");
    dirs.emplace_back("/usr/lib/locale/TZ");
    for (const std::string& d : dirs) {
        // A file that is absent or malformed just moves the search to the next folder.
        if (Location* l = load_file(d + "/" + std::string(name), std::string(name))) {
            cache.emplace(std::string(name), l);
            return {l, ""};
        }
    }
    return {nullptr, "unknown time zone " + std::string(name)};
}

const Location* fixed_zone(std::string_view name, int offset) {
    // One location per (name, offset), kept for the process like the others.
    static std::mutex m;
    static auto& cache = *new std::map<std::pair<std::string, int>, const Location*>;
    std::lock_guard lock(m);
    auto key = std::make_pair(std::string(name), offset);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto* l = new Location();
    l->name = std::string(name);
    l->zones.push_back({std::string(name), offset, false});
    // A transition at the earliest instant puts every sec at or after it, so lookup finds this
    // zone directly.
    l->tx.push_back({INT64_MIN, 0});
    cache.emplace(std::move(key), l);
    return l;
}

ZoneAt lookup(const Location* loc, std::int64_t sec) {
    if (!loc || loc->zones.empty()) return {"UTC", 0, INT64_MIN, INT64_MAX, false};
    const Location& l = *loc;
    if (l.tx.empty() || sec < l.tx[0].when) {
        const Zone& z = l.zones[first_zone(l)];
        return {z.name, z.offset, INT64_MIN, l.tx.empty() ? INT64_MAX : l.tx[0].when, z.dst};
    }
    // Finds the first transition after sec, so the one before it is in effect. With changes at 100
    // and 200, sec 100 selects the one at 100. tx must be in ascending order, and the test above
    // ensures it - 1 exists.
    auto it = std::upper_bound(l.tx.begin(), l.tx.end(), sec,
                               [](std::int64_t s, const Transition& t) { return s < t.when; });
    const Transition& t = *(it - 1);
    const Zone& z = l.zones[t.index];
    ZoneAt r{z.name, z.offset, t.when, it == l.tx.end() ? INT64_MAX : it->when, z.dst};
    if (it == l.tx.end() && !l.extend.empty()) {
        // The rule's names are kept per thread: the view must outlive the call.
        thread_local std::string name_store;
        ZoneAt e;
        // If the rule does not parse, the last transition's zone stands.
        if (tz_rule_lookup(l.extend, t.when, sec, e, name_store)) {
            // A name equal to one of the zones' lets the view point into the location.
            for (const Zone& zz : l.zones)
                if (zz.name == name_store) e.name = zz.name;
            // No zone has this name, so the view still points at name_store, which the next lookup
            // on this thread may overwrite. Map nodes don't move and the map is not freed, so the
            // interned copy stays valid.
            if (e.name.data() == name_store.data()) {
                static std::mutex m;
                static auto& interned = *new std::map<std::string, std::string>;
                std::lock_guard lock(m);
                e.name = interned.emplace(name_store, name_store).first->second;
            }
            return e;
        }
    }
    return r;
}

bool lookup_name(const Location* loc, std::string_view name, std::int64_t sec, int* offset) {
    if (!loc) return false;
    // First a zone of that name in effect at sec (with its offset applied
    // as if sec were local), then any zone of that name.
    for (const Zone& z : loc->zones) {
        if (z.name == name) {
            // sec is a wall-clock reading, so the zone's offset is removed to get the instant to
            // test. "EST" with a July reading lands in EDT, fails the name test and is left to the
            // second loop.
            ZoneAt at = lookup(loc, sec - z.offset);
            if (at.name == z.name) {
                *offset = at.offset;
                return true;
            }
        }
    }
    for (const Zone& z : loc->zones) {
        if (z.name == name) {
            *offset = z.offset;
            return true;
        }
    }
    return false;
}

}  // namespace goi::stdlib::time
