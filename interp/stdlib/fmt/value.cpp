// The value hook: methods first (as Go's handleMethods), then composite
// values by kind (as Go's printValue), elements printed through the
// printer again so that each gets the verb, flags and its own methods.
#include "interp/stdlib/fmt/value.h"
#include "interp/stdlib/reflect/held.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "interp/bind/dynamic.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/map.h"

namespace goi::stdlib::fmt {

namespace {

// Prints the operands that the basic printer hands over through hook, which tries the value's own
// methods first and then walks composite values by kind. The struct, list and map printers write
// only brackets, names and separators, and pass each element back to the Printer through
// print_elem, so nested values take the same route. Per-thread state records the nesting depth,
// whether an unexported field encloses the value, and the progress of %w. Formatter methods are
// looked up only once set_state_types has run, and %w is accepted only between begin_wrapping and
// end_wrapping.
thread_local int t_depth = 0;
// Inside a value reached through an unexported field: Go cannot call its
// methods (the field's value cannot be made an interface).
thread_local int t_hidden = 0;
// True from begin_wrapping until end_wrapping, or until a misplaced %w clears it. handle_methods
// reads a cleared flag as "no %w allowed here".
thread_local bool t_wrapping = false;
thread_local bind::Error t_wrapped;

// A method of t named name with signature func() string.
bool string_method(const go::Type* t, const char* name, const go::Method** out) {
    // Built on the first call and shared by the Error, String and GoString lookups, which differ
    // only in name. A method with the right name but another signature must not match, since its
    // result is read back as one string.
    static const bind::TypeDesc* sig = bind::func_of({}, {bind::basic(go::Kind::String)});
    *out = bind::method_of(t, name, sig);
    return *out != nullptr;
}

// An element at p of static type t, as an interface value (an interface
// element is its own dynamic value).
go::Interface element(const go::Type* t, const void* p) {
    if (t->kind == go::Kind::Interface) return *static_cast<const go::Interface*>(p);
    go::Interface v;
    v.type = t;
    // A direct type keeps its single word in the interface itself, so the word is loaded from p.
    // Other types leave data pointing at the element in place: nothing is copied, and the storage
    // behind p must outlive the returned value.
    v.data = t->direct() ? *static_cast<void* const*>(p) : const_cast<void*>(p);
    return v;
}

// Scope guard for t_depth. The destructor also runs when a script method panics out of an element,
// so the next top-level operand on this thread starts at the right depth.
struct Depth {
    Depth() { ++t_depth; }
    ~Depth() { --t_depth; }
};

void print_elem(Printer& p, const go::Type* t, const void* at, char32_t verb) {
    // Must be in place before print_arg, because hook writes the &{...} form only at depth zero. A
    // pointer inside a struct, list or map therefore goes back to the basic printer.
    Depth d;
    p.print_arg(element(t, at), verb);
}

// Both stay null until set_state_types runs. call_formatter takes a null interface description to
// mean that no type can be a Formatter.
const bind::TypeDesc* g_state_iface = nullptr;
const go::Type* g_state_ptr = nullptr;

// A Formatter: Format(fmt.State, rune) called with a State on this printer.
bool call_formatter(Printer& p, const go::Interface& arg, char32_t verb) {
    if (!g_state_iface) return false;
    // Initialized after the null check, so the signature is never built from a missing State
    // description. It is built once and keeps the description seen at that first call.
    static const bind::TypeDesc* sig = bind::func_of({g_state_iface, bind::basic(go::Kind::Int32)}, {});
    const go::Method* m = bind::method_of(arg.type, "Format", sig);
    if (!m) return false;
    // Allocated on the collected heap and not on the C++ stack, because the script's Format method
    // may store the State somewhere that outlives this call.
    auto* st = static_cast<State*>(go::alloc(sizeof(State)));
    st->printer = &p;
    go::Interface state;
    state.type = g_state_ptr;
    state.data = st;
    try {
        bind::call_method<void>(arg, m, state, static_cast<std::int32_t>(verb));
    } catch (...) {
        // The State must be detached on the panic path as well as on the normal one. A script that
        // recovers could otherwise reach a Printer that no longer exists through a State it kept.
        st->printer = nullptr;
        throw;
    }
    st->printer = nullptr;
    return true;
}

// Calls a func() string method and prints its result under verb. For a nil
// pointer receiver Go prints "<nil>" when the method panics (and goes on);
// other panics unwind to the script's caller.
void print_string_method(Printer& p, const go::Interface& arg, const go::Method* m, char32_t verb) {
    if (arg.type->kind == go::Kind::Pointer && arg.data == nullptr) {
        vm::Stack* stack = bind::calling_stack();
        auto* fn = static_cast<const vm::Function*>(m->fn);
        vm::Word recv = 0;
        vm::Word res[2] = {};
        // Called directly and not through call_method, so that a panic comes back as an exit
        // status that can be told apart. The single receiver word is zero, the nil pointer, and
        // two result words leave room for the returned string.
        vm::Exit e = vm::call_function(*stack, fn->closure, &recv, 1, res, 2, vm::PanicMode::Return);
        if (e == vm::Exit::Panicked) {
            p.out() += "<nil>";  // unpadded, as Go writes it
            return;
        }
        // Neither a return nor a panic: the exit is passed up as an exception, so printing does
        // not go on with an unfilled result.
        if (e != vm::Exit::Returned) throw bind::CallbackExit{};
        go::String s;
        // The two result words are the string's own representation, so they are copied over it
        // bytewise.
        std::memcpy(&s, res, sizeof s);
        p.print_string(s.view(), verb);
        return;
    }
    go::String s = bind::call_method<go::String>(arg, m);
    p.print_string(s.view(), verb);
}

// Go's handleMethods; verb may change from 'w' to 'v'.
bool handle_methods(Printer& p, const go::Interface& arg, char32_t& verb, bool erroring) {
    // With erroring set, or under an unexported field, the value is printed from its raw contents.
    // This test comes before the %w handling, so such a value neither records an error nor changes
    // the verb.
    if (erroring || t_hidden > 0) return false;
    const go::Type* t = arg.type;
    const go::Method* m = nullptr;
    if (verb == 'w') {
        bool is_error = string_method(t, "Error", &m);
        // %w needs an error operand, wrapping switched on and no error recorded yet. With two %w
        // operands that are both errors, the first is recorded and the second lands here. Clearing
        // the flag then makes end_wrapping return nil, so one misuse cancels the wrapping as a
        // whole.
        if (!is_error || !t_wrapping || !t_wrapped.is_nil()) {
            t_wrapping = false;
            p.bad_verb(verb);
            return true;
        }
        t_wrapped = bind::Error(arg);
        // The caller's verb changes too, since it is passed by reference. An error that goes on to
        // be printed by kind is then formatted as %v.
        verb = 'v';
    }
    // Asked before the other methods and for whatever verb is in use, so a Format method overrides
    // GoString, Error and String.
    if (call_formatter(p, arg, verb)) return true;
    // Under %#v only GoString counts. A type with just Error or String falls through to the
    // printing by kind, which shows its Go syntax.
    if (p.spec().sharp_v) {
        if (string_method(t, "GoString", &m)) {
            print_string_method(p, arg, m, 's');
            return true;
        }
        return false;
    }
    switch (verb) {
        case 'v':
        case 's':
        case 'x':
        case 'X':
        case 'q':
            // Error wins when a type has both methods. Verbs outside this list, such as %d, skip
            // the methods and print the underlying value.
            if (string_method(t, "Error", &m) || string_method(t, "String", &m)) {
                print_string_method(p, arg, m, verb);
                return true;
            }
            return false;
        default: return false;
    }
}

// Map keys in Go's printing order (internal/fmtsort): numbers and strings by
// value, booleans false first; other keys keep the iteration order.
bool key_less(const go::Type* t, const void* a, const void* b) {
    switch (t->kind) {
        case go::Kind::Int: case go::Kind::Int64: return *static_cast<const std::int64_t*>(a) < *static_cast<const std::int64_t*>(b);
        case go::Kind::Int32: return *static_cast<const std::int32_t*>(a) < *static_cast<const std::int32_t*>(b);
        case go::Kind::Int16: return *static_cast<const std::int16_t*>(a) < *static_cast<const std::int16_t*>(b);
        case go::Kind::Int8: return *static_cast<const std::int8_t*>(a) < *static_cast<const std::int8_t*>(b);
        case go::Kind::Uint: case go::Kind::Uint64: case go::Kind::Uintptr:
            return *static_cast<const std::uint64_t*>(a) < *static_cast<const std::uint64_t*>(b);
        case go::Kind::Uint32: return *static_cast<const std::uint32_t*>(a) < *static_cast<const std::uint32_t*>(b);
        case go::Kind::Uint16: return *static_cast<const std::uint16_t*>(a) < *static_cast<const std::uint16_t*>(b);
        case go::Kind::Uint8: return *static_cast<const std::uint8_t*>(a) < *static_cast<const std::uint8_t*>(b);
        case go::Kind::Float64: return *static_cast<const double*>(a) < *static_cast<const double*>(b);
        case go::Kind::Float32: return *static_cast<const float*>(a) < *static_cast<const float*>(b);
        // True only for false against true, so two equal booleans compare as not less in both
        // directions.
        case go::Kind::Bool: return !*static_cast<const bool*>(a) && *static_cast<const bool*>(b);
        case go::Kind::String: return static_cast<const go::String*>(a)->view() < static_cast<const go::String*>(b)->view();
        case go::Kind::Pointer: case go::Kind::Chan:
            return *static_cast<const std::uintptr_t*>(a) < *static_cast<const std::uintptr_t*>(b);
        case go::Kind::Struct: {
            auto* info = static_cast<const go::StructInfo*>(t->extra);
            for (std::int32_t i = 0; i < info->num_fields; ++i) {
                const go::FieldInfo& f = info->fields[i];
                const char* pa = static_cast<const char*>(a) + f.offset;
                const char* pb = static_cast<const char*>(b) + f.offset;
                // Fields are compared in order, and the first difference decides. For {1,9}
                // against {1,3} the first field is less in neither direction, so the loop goes on.
                // Then 9 < 3 fails and 3 < 9 holds, giving false.
                if (key_less(f.type, pa, pb)) return true;
                if (key_less(f.type, pb, pa)) return false;
            }
            return false;
        }
        case go::Kind::Array:
            for (std::int64_t i = 0; i < t->len; ++i) {
                const char* pa = static_cast<const char*>(a) + i * t->elem->size;
                const char* pb = static_cast<const char*>(b) + i * t->elem->size;
                if (key_less(t->elem, pa, pb)) return true;
                if (key_less(t->elem, pb, pa)) return false;
            }
            return false;
        case go::Kind::Interface: {
            auto* x = static_cast<const go::Interface*>(a);
            auto* y = static_cast<const go::Interface*>(b);
            // A nil interface sorts before a non-nil one, and two nils are equal. Past this line
            // both types can be dereferenced.
            if (!x->type || !y->type) return !x->type && y->type;
            // Keys of different dynamic types are grouped by type name. Values are compared only
            // within one type, because key_less reads both sides with the same layout.
            if (x->type != y->type) return std::strcmp(x->type->name, y->type->name) < 0;
            return key_less(x->type, x->value_ptr(), y->value_ptr());
        }
        default: return false;
    }
}

void print_struct(Printer& p, const go::Type* t, const void* v, char32_t verb) {
    bool sharp = p.spec().sharp_v;
    if (sharp) p.out() += t->name;
    p.out() += '{';
    auto* info = static_cast<const go::StructInfo*>(t->extra);
    for (std::int32_t i = 0; i < info->num_fields; ++i) {
        const go::FieldInfo& f = info->fields[i];
        if (i > 0) p.out() += sharp ? ", " : " ";
        if (p.spec().plus_v || sharp) {
            p.out() += f.name;
            p.out() += ':';
        }
        bool hidden = f.pkg_path && f.pkg_path[0] != '\0';
        // A counter and not a flag, so that an exported field nested inside an unexported one
        // stays hidden until the outer field is done.
        t_hidden += hidden;
        try {
            print_elem(p, f.type, static_cast<const char*>(v) + f.offset, verb);
        } catch (...) {
            // Without this, a panic passing through would leave the counter raised, and later
            // values on this thread would lose their methods.
            t_hidden -= hidden;
            throw;
        }
        t_hidden -= hidden;
    }
    p.out() += '}';
}

void print_list(Printer& p, const go::Type* t, const char* base, std::int64_t n, bool nil_slice, char32_t verb) {
    const go::Type* et = t->elem;
    // For these verbs the bytes are formatted as one run of text or hex. Under other verbs, such
    // as %v or %d, a byte slice prints element by element like any other list.
    if (et->kind == go::Kind::Uint8 && (verb == 's' || verb == 'q' || verb == 'x' || verb == 'X')) {
        p.print_bytes(std::string_view(base, static_cast<std::size_t>(n)), nil_slice, verb, t->name);
        return;
    }
    if (p.spec().sharp_v) {
        p.out() += t->name;
        if (nil_slice) {
            p.out() += "(nil)";
            return;
        }
        p.out() += '{';
        for (std::int64_t i = 0; i < n; ++i) {
            if (i > 0) p.out() += ", ";
            print_elem(p, et, base + i * et->size, verb);
        }
        p.out() += '}';
        return;
    }
    p.out() += '[';
    for (std::int64_t i = 0; i < n; ++i) {
        if (i > 0) p.out() += ' ';
        print_elem(p, et, base + i * et->size, verb);
    }
    p.out() += ']';
}

void print_map(Printer& p, const go::Type* t, go::Map m, char32_t verb) {
    bool sharp = p.spec().sharp_v;
    if (sharp) {
        p.out() += t->name;
        // Only the %#v form tells a nil map from an empty one. The plain form goes on to the
        // iteration for both.
        if (!m) {
            p.out() += "(nil)";
            return;
        }
        p.out() += '{';
    } else {
        p.out() += "map[";
    }
    // Holds pointers to the keys and values the iterator yields, not copies. They are collected
    // first because sorting needs the complete set.
    std::vector<std::pair<const void*, const void*>> entries;
    go::MapIter it;
    go::map_iter_init(&it, m);
    while (go::map_iter_next(&it)) entries.emplace_back(it.key, it.value);
    // The sort is stable so that keys which key_less cannot order, such as kinds in its default
    // case, keep the order of iteration.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const auto& a, const auto& b) { return key_less(t->key, a.first, b.first); });
    bool first = true;
    for (const auto& [k, v] : entries) {
        if (!first) p.out() += sharp ? ", " : " ";
        first = false;
        print_elem(p, t->key, k, verb);
        p.out() += ':';
        print_elem(p, t->elem, v, verb);
    }
    p.out() += sharp ? '}' : ']';
}

bool hook(Printer& p, const go::Interface& arg, char32_t verb, bool erroring) {
    // A reflect.Value prints the value it holds under the verb given, as
    // Go's fmt does; the zero Value prints "<invalid reflect.Value>".
    go::Interface held;
    // Comes before the method lookup, so the held value's methods and kind decide the output and
    // not those of the reflect.Value around it.
    if (reflect::held_value(arg, &held)) {
        if (held.is_nil() && !held.type) p.out() += "<invalid reflect.Value>";
        else p.print_arg(held, verb);
        return true;
    }
    // From here on verb may be 'v' where the caller passed 'w', since handle_methods rewrites this
    // local copy.
    if (handle_methods(p, arg, verb, erroring)) return true;
    const go::Type* t = arg.type;
    const void* v = arg.value_ptr();
    switch (t->kind) {
        case go::Kind::Struct: print_struct(p, t, v, verb); return true;
        case go::Kind::Array: print_list(p, t, static_cast<const char*>(v), t->len, false, verb); return true;
        case go::Kind::Slice: {
            auto* s = static_cast<const go::Slice<char>*>(v);
            print_list(p, t, s->ptr, s->len, s->ptr == nullptr, verb);
            return true;
        }
        case go::Kind::Map: print_map(p, t, static_cast<go::Map>(arg.data), verb); return true;
        case go::Kind::Pointer: {
            // Nested and nil pointers are declined, which leaves them to the basic printer.
            // Following nested pointers here could recurse without end on a cyclic structure.
            if (t_depth != 0 || arg.data == nullptr) return false;
            go::Kind ek = t->elem->kind;
            if (ek != go::Kind::Array && ek != go::Kind::Slice && ek != go::Kind::Struct && ek != go::Kind::Map)
                return false;
            p.out() += '&';
            print_elem(p, t->elem, arg.data, verb);
            return true;
        }
        default: return false;
    }
}

}  // namespace

void install_value_hook() { Printer::set_value_hook(&hook); }

void set_state_types(const bind::TypeDesc* state_iface, const bind::TypeDesc* state_ptr) {
    g_state_iface = state_iface;
    // The interface description is used as it is for matching signatures, while *State needs its
    // runtime type, because call_formatter puts that in the interface value it passes.
    g_state_ptr = bind::runtime_type(state_ptr);
}

std::tuple<go::Int, bind::Error> State::write(go::Slice<std::uint8_t> b) {
    if (printer) printer->out().append(reinterpret_cast<const char*>(b.ptr), static_cast<std::size_t>(b.len));
    // The full length and no error are reported even when the State is detached and the bytes are
    // dropped.
    return {b.len, bind::Error{}};
}

std::tuple<go::Int, bool> State::width() const {
    if (!printer) return {0, false};
    const Spec& s = printer->spec();
    return {s.wid, s.wid_present};
}

std::tuple<go::Int, bool> State::precision() const {
    if (!printer) return {0, false};
    const Spec& s = printer->spec();
    return {s.prec, s.prec_present};
}

bool State::flag(go::Int c) const {
    if (!printer) return false;
    const Spec& s = printer->spec();
    switch (c) {
        case '-': return s.minus;
        // The spec keeps %+v apart from a plain plus flag, and %#v likewise apart from sharp. A
        // Formatter asking for the flag must see either form.
        case '+': return s.plus || s.plus_v;
        case '#': return s.sharp || s.sharp_v;
        case ' ': return s.space;
        case '0': return s.zero;
        default: return false;
    }
}

void begin_wrapping() {
    t_wrapping = true;
    t_wrapped = {};
}

bind::Error end_wrapping() {
    // A cleared flag means that some %w was misused, so an error recorded earlier is dropped. Both
    // fields are then reset, which leaves nothing for the next Errorf on this thread.
    bind::Error e = t_wrapping ? t_wrapped : bind::Error{};
    t_wrapping = false;
    t_wrapped = {};
    return e;
}

}  // namespace goi::stdlib::fmt
