// Go's printer over basic kinds: the Printf directive loop and the per-kind
// verb tables, with Go's error forms.
#include "interp/stdlib/fmt/print.h"

#include <array>
#include <atomic>
#include <cstring>
#include <tuple>

#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::fmt {

namespace {

// Prints Go values by walking a format string or an operand list and sending each operand through
// print_arg, which picks a printer by the value's kind. Those printers check the verb and leave
// digits, padding and quoting to Format; a verb that does not fit goes to bad_verb. One Spec holds
// the flags and is reset for each directive or operand, while m_arg holds the current operand for
// error text. This hook is shared by all printers and handles methods and composite values.
std::atomic<ValueHook> g_hook{nullptr};

// Copies the bytes behind the interface into a T, so T must have the size and representation of
// the value's kind; callers choose it by switching on the kind first.
template <typename T>
T load(const go::Interface& v) {
    T x;
    std::memcpy(&x, v.value_ptr(), sizeof x);
    return x;
}

// Numbers of a million and more are no width or precision.
bool too_large(std::int64_t x) { return x > 1000000 || x < -1000000; }

// Go's parsenum: a decimal number at s[i..end).
struct Num {
    int value = 0;
    bool present = false;
    std::size_t next = 0;
};

// Returns the position after the digits in next; without digits next stays at i and present is
// false.
Num parse_num(std::string_view s, std::size_t i) {
    Num n;
    n.next = i;
    for (; n.next < s.size() && s[n.next] >= '0' && s[n.next] <= '9'; ++n.next) {
        // Tested before each further digit, which keeps the int far from overflow. For 12345678
        // the first seven digits already exceed the limit, so the 8 rejects it and next jumps to
        // the end of the text.
        if (too_large(n.value)) return {0, false, s.size()};
        n.value = n.value * 10 + (s[n.next] - '0');
        n.present = true;
    }
    return n;
}

// Kinds that print_arg can print without the hook. Slices, maps and pointers are absent because
// the answer for them depends on the element type or on the hook.
bool is_basic_kind(go::Kind k) {
    switch (k) {
        case go::Kind::Bool:
        case go::Kind::Int:
        case go::Kind::Int8:
        case go::Kind::Int16:
        case go::Kind::Int32:
        case go::Kind::Int64:
        case go::Kind::Uint:
        case go::Kind::Uint8:
        case go::Kind::Uint16:
        case go::Kind::Uint32:
        case go::Kind::Uint64:
        case go::Kind::Uintptr:
        case go::Kind::Float32:
        case go::Kind::Float64:
        case go::Kind::Complex64:
        case go::Kind::Complex128:
        case go::Kind::String:
        case go::Kind::Chan:
        case go::Kind::Func:
        case go::Kind::UnsafePointer:
            return true;
        default:
            return false;
    }
}

// A []byte-like slice: elements of the unnamed kind uint8.
bool is_byte_slice(const go::Type* t) {
    return t->kind == go::Kind::Slice && t->elem && t->elem->kind == go::Kind::Uint8 &&
           !(t->elem->flags & go::kNamed);
}

// Go's intFromArg: an integer argument for '*'.
struct IntArg {
    int value = 0;
    bool ok = false;
};

// Accepts integer kinds of any width, named types included, since only the kind is examined. A nil
// operand, another kind or a number out of range comes back with ok false, which printf reports as
// BADWIDTH or BADPREC.
IntArg int_from_arg(const go::Interface& a) {
    IntArg r;
    if (a.is_nil()) return r;
    std::int64_t n = 0;
    switch (a.type->kind) {
        case go::Kind::Int:
            n = load<std::int64_t>(a);
            r.ok = true;
            break;
        case go::Kind::Int8:
            n = load<std::int8_t>(a);
            r.ok = true;
            break;
        case go::Kind::Int16:
            n = load<std::int16_t>(a);
            r.ok = true;
            break;
        case go::Kind::Int32:
            n = load<std::int32_t>(a);
            r.ok = true;
            break;
        case go::Kind::Int64:
            n = load<std::int64_t>(a);
            r.ok = true;
            break;
        case go::Kind::Uint:
        case go::Kind::Uint64:
        case go::Kind::Uintptr: {
            auto u = load<std::uint64_t>(a);
            // An unsigned value above the int64 maximum turns negative in the cast and is refused
            // here, before it could pass for a small negative number.
            r.ok = static_cast<std::int64_t>(u) >= 0;
            n = static_cast<std::int64_t>(u);
            break;
        }
        case go::Kind::Uint8:
            n = load<std::uint8_t>(a);
            r.ok = true;
            break;
        case go::Kind::Uint16:
            n = load<std::uint16_t>(a);
            r.ok = true;
            break;
        case go::Kind::Uint32:
            n = load<std::uint32_t>(a);
            r.ok = true;
            break;
        default:
            break;
    }
    if (!r.ok || too_large(n)) return {};
    r.value = static_cast<int>(n);
    return r;
}

}  // namespace

// Swaps atomically and returns the previous hook, so a caller can chain to it or put it back.
ValueHook Printer::set_value_hook(ValueHook hook) { return g_hook.exchange(hook); }

void Printer::write_rune(char32_t r) { utf8::append(m_buf, static_cast<utf8::Rune>(r)); }

// Borrows integer's '#' handling to decide on the 0x prefix and then restores the directive's own
// flag. Width and the other flags still apply.
void Printer::hex_0x(std::uint64_t v, bool leading_0x) {
    bool sharp = spec().sharp;
    spec().sharp = leading_0x;
    m_fmt.integer(v, 16, false, 'v', false);
    spec().sharp = sharp;
}

// Writes Go's error form, such as %!d(string=hi) for %d given "hi". The value is printed with v,
// which the kind printers accept, so the error does not lead back here. m_erroring is passed to
// the hook meanwhile, so it can tell that the value is part of an error text.
void Printer::bad_verb(char32_t verb) {
    m_erroring = true;
    m_buf += "%!";
    write_rune(verb);
    m_buf += '(';
    if (!m_arg.is_nil()) {
        m_buf += m_arg.type->name;
        m_buf += '=';
        // print_arg assigns to m_arg, so it gets a separate copy and not a reference to the member
        // it overwrites. The copy also restores m_arg afterwards.
        go::Interface arg = m_arg;
        print_arg(arg, 'v');
        m_arg = arg;
    } else {
        m_buf += "<nil>";
    }
    m_buf += ')';
    m_erroring = false;
}

void Printer::print_bool(bool v, char32_t verb) {
    if (verb == 't' || verb == 'v') {
        m_fmt.boolean(v);
    } else {
        bad_verb(verb);
    }
}

// Takes the value as 64 bits; signed kinds arrive sign-extended, and is_signed tells integer to
// read the top bit as a sign.
void Printer::print_integer(std::uint64_t v, bool is_signed, char32_t verb) {
    switch (verb) {
        case 'v':
            // %#v shows unsigned integers in hexadecimal and signed ones in decimal: uint8 10
            // gives 0xa, int 10 gives 10.
            if (spec().sharp_v && !is_signed) {
                hex_0x(v, true);
            } else {
                m_fmt.integer(v, 10, is_signed, verb, false);
            }
            break;
        case 'd':
            m_fmt.integer(v, 10, is_signed, verb, false);
            break;
        case 'b':
            m_fmt.integer(v, 2, is_signed, verb, false);
            break;
        case 'o':
        case 'O':
            m_fmt.integer(v, 8, is_signed, verb, false);
            break;
        case 'x':
            m_fmt.integer(v, 16, is_signed, verb, false);
            break;
        case 'X':
            m_fmt.integer(v, 16, is_signed, verb, true);
            break;
        case 'c':
            m_fmt.character(v);
            break;
        case 'q':
            m_fmt.quoted_char(v);
            break;
        case 'U':
            m_fmt.unicode(v);
            break;
        default:
            bad_verb(verb);
            break;
    }
}

// Supplies only the default precision, -1 for shortest or 6; one given in the directive replaces
// it inside floating.
void Printer::print_float(double v, int size, char32_t verb) {
    switch (verb) {
        case 'v':
            m_fmt.floating(v, size, 'g', -1);
            break;
        case 'b':
        case 'g':
        case 'G':
        case 'x':
        case 'X':
            m_fmt.floating(v, size, static_cast<char>(verb), -1);
            break;
        case 'f':
        case 'e':
        case 'E':
            m_fmt.floating(v, size, static_cast<char>(verb), 6);
            break;
        case 'F':
            m_fmt.floating(v, size, 'f', 6);
            break;
        default:
            bad_verb(verb);
            break;
    }
}

// Each part is printed as a float of half the size, so complex64 uses 32-bit rounding. 1 and 2
// under %v give (1+2i).
void Printer::print_complex(double re, double im, int size, char32_t verb) {
    switch (verb) {
        case 'v':
        case 'b':
        case 'g':
        case 'G':
        case 'x':
        case 'X':
        case 'f':
        case 'F':
        case 'e':
        case 'E': {
            // Width and precision apply to each part; the imaginary part
            // always shows its sign.
            bool plus = spec().plus;
            // The verb was checked before the bracket is written, so print_float accepts it. The
            // plus flag is forced for the imaginary part alone and then put back for whatever
            // follows.
            m_buf += '(';
            print_float(re, size / 2, verb);
            spec().plus = true;
            print_float(im, size / 2, verb);
            m_buf += "i)";
            spec().plus = plus;
            break;
        }
        default:
            bad_verb(verb);
            break;
    }
}

// Under %#v a string is quoted as for %q; sharp was moved to sharp_v, so it does not ask for
// backquotes there.
void Printer::print_string(std::string_view v, char32_t verb) {
    switch (verb) {
        case 'v':
            if (spec().sharp_v) {
                m_fmt.quoted(v);
            } else {
                m_fmt.string(v);
            }
            break;
        case 's':
            m_fmt.string(v);
            break;
        case 'x':
            m_fmt.hex(v, false);
            break;
        case 'X':
            m_fmt.hex(v, true);
            break;
        case 'q':
            m_fmt.quoted(v);
            break;
        default:
            bad_verb(verb);
            break;
    }
}

// The bytes of "hi" give [104 105] under %v and []byte{0x68, 0x69} under %#v. The string verbs
// treat them as text. is_nil matters only for %#v, where a nil slice prints as (nil); elsewhere it
// looks empty.
void Printer::print_bytes(std::string_view v, bool is_nil, char32_t verb,
                          std::string_view type_name) {
    switch (verb) {
        case 'v':
        case 'd':
            if (spec().sharp_v) {
                m_buf += type_name;
                if (is_nil) {
                    m_buf += "(nil)";
                    return;
                }
                m_buf += '{';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i > 0) m_buf += ", ";
                    hex_0x(static_cast<std::uint8_t>(v[i]), true);
                }
                m_buf += '}';
            } else {
                m_buf += '[';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i > 0) m_buf += ' ';
                    m_fmt.integer(static_cast<std::uint8_t>(v[i]), 10, false, verb, false);
                }
                m_buf += ']';
            }
            break;
        case 's':
            m_fmt.string(v);
            break;
        case 'x':
            m_fmt.hex(v, false);
            break;
        case 'X':
            m_fmt.hex(v, true);
            break;
        case 'q':
            m_fmt.quoted(v);
            break;
        default: {
            // Other verbs format each element as a uint8, and a bad verb
            // names the element (%!e(uint8=104)).
            static const go::Type kUint8 = [] {
                go::Type t;
                t.size = 1;
                t.kind = go::Kind::Uint8;
                t.flags = go::kPointerFree | go::kComparable;
                t.name = "uint8";
                return t;
            }();
            // m_arg names the single element during the loop, so bad_verb reports a uint8 and not
            // the slice. It points at the loop's local byte, so the outer operand must be put back
            // before returning.
            go::Interface outer = m_arg;
            m_buf += '[';
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i > 0) m_buf += ' ';
                std::uint8_t b = static_cast<std::uint8_t>(v[i]);
                m_arg = go::Interface{&kUint8, &b};
                print_integer(b, false, verb);
            }
            m_buf += ']';
            m_arg = outer;
            break;
        }
    }
}

void Printer::print_pointer(std::uintptr_t u, go::Kind kind, std::string_view type_name,
                            char32_t verb) {
    // %p reaches here for every kind, so kinds without an address, such as int, are turned away as
    // a bad verb.
    switch (kind) {
        case go::Kind::Chan:
        case go::Kind::Func:
        case go::Kind::Map:
        case go::Kind::Pointer:
        case go::Kind::Slice:
        case go::Kind::UnsafePointer:
            break;
        default:
            bad_verb(verb);
            return;
    }
    switch (verb) {
        case 'v':
            if (spec().sharp_v) {
                m_buf += '(';
                m_buf += type_name;
                m_buf += ")(";
                if (u == 0) {
                    m_buf += "nil";
                } else {
                    hex_0x(u, true);
                }
                m_buf += ')';
            } else if (u == 0) {
                // A nil pointer under %v prints <nil> and honours the width, while %p prints it as
                // 0x0.
                m_fmt.pad("<nil>");
            } else {
                hex_0x(u, !spec().sharp);
            }
            break;
        case 'p':
            // '#' works in reverse for pointers: %p has the 0x prefix and %#p leaves it out.
            hex_0x(u, !spec().sharp);
            break;
        case 'b':
        case 'o':
        case 'd':
        case 'x':
        case 'X':
            print_integer(u, false, verb);
            break;
        default:
            bad_verb(verb);
            break;
    }
}

// Settles nil, %T and %p first, so these do not reach the hook, then offers the value to the hook,
// and finally prints by kind.
void Printer::print_arg(const go::Interface& arg, char32_t verb) {
    // Recorded before any printing because bad_verb takes the type name and value from m_arg.
    m_arg = arg;
    if (arg.is_nil()) {
        if (verb == 'T' || verb == 'v') {
            m_fmt.pad("<nil>");
        } else {
            bad_verb(verb);
        }
        return;
    }
    const go::Type* t = arg.type;
    if (verb == 'T') {
        m_fmt.string(t->name);
        return;
    }
    std::uintptr_t word = 0;
    // For a direct type the interface's data word is the value itself; for a slice the address of
    // its first element is used. Other kinds leave word at 0, and print_pointer rejects them.
    if (t->direct()) {
        word = reinterpret_cast<std::uintptr_t>(arg.data);
    } else if (t->kind == go::Kind::Slice) {
        // Only the data pointer is read, so the uint8 element type serves for slices of anything.
        word = reinterpret_cast<std::uintptr_t>(load<go::Slice<std::uint8_t>>(arg).ptr);
    }
    if (verb == 'p') {
        print_pointer(word, t->kind, t->name, 'p');
        return;
    }
    // Methods and composite values are the hook's; a type with methods may
    // still print as its kind when the hook declines.
    ValueHook hook = g_hook.load();
    // Says whether the switch below can print the value alone. Pointers to arrays, slices, structs
    // and maps are left out because they need the hook to show what they point at.
    bool basic = is_basic_kind(t->kind) || is_byte_slice(t) ||
                 (t->kind == go::Kind::Pointer && t->elem && t->elem->kind != go::Kind::Array &&
                  t->elem->kind != go::Kind::Slice && t->elem->kind != go::Kind::Struct &&
                  t->elem->kind != go::Kind::Map);
    // Values that are not basic are offered to the hook in any case, basic ones only when their
    // type has methods. A true result means the hook has written the text.
    if (hook && (!basic || (t->methods != nullptr && t->methods->num_methods > 0)) &&
        hook(*this, arg, verb, m_erroring))
        return;
    switch (t->kind) {
        case go::Kind::Bool:
            print_bool(load<bool>(arg), verb);
            return;
        case go::Kind::Int:
            print_integer(load<std::uint64_t>(arg), true, verb);
            return;
        case go::Kind::Int8:
            // Loading as int8 and then widening repeats the sign bit, so -1 becomes 64 one bits
            // and integer finds the magnitude 1.
            print_integer(static_cast<std::uint64_t>(load<std::int8_t>(arg)), true, verb);
            return;
        case go::Kind::Int16:
            print_integer(static_cast<std::uint64_t>(load<std::int16_t>(arg)), true, verb);
            return;
        case go::Kind::Int32:
            print_integer(static_cast<std::uint64_t>(load<std::int32_t>(arg)), true, verb);
            return;
        case go::Kind::Int64:
            print_integer(load<std::uint64_t>(arg), true, verb);
            return;
        case go::Kind::Uint:
        case go::Kind::Uint64:
        case go::Kind::Uintptr:
            print_integer(load<std::uint64_t>(arg), false, verb);
            return;
        case go::Kind::Uint8:
            print_integer(load<std::uint8_t>(arg), false, verb);
            return;
        case go::Kind::Uint16:
            print_integer(load<std::uint16_t>(arg), false, verb);
            return;
        case go::Kind::Uint32:
            print_integer(load<std::uint32_t>(arg), false, verb);
            return;
        case go::Kind::Float32:
            print_float(load<float>(arg), 32, verb);
            return;
        case go::Kind::Float64:
            print_float(load<double>(arg), 64, verb);
            return;
        case go::Kind::Complex64: {
            // A complex value is stored as two floats, real part first.
            auto c = load<std::array<float, 2>>(arg);
            print_complex(c[0], c[1], 64, verb);
            return;
        }
        case go::Kind::Complex128: {
            auto c = load<std::array<double, 2>>(arg);
            print_complex(c[0], c[1], 128, verb);
            return;
        }
        case go::Kind::String:
            print_string(load<go::String>(arg).view(), verb);
            return;
        case go::Kind::Chan:
        case go::Kind::Func:
        case go::Kind::UnsafePointer:
        case go::Kind::Pointer:
            print_pointer(word, t->kind, t->name, verb);
            return;
        default:
            break;
    }
    if (is_byte_slice(t)) {
        auto b = load<go::Slice<std::uint8_t>>(arg);
        // %#v spells an unnamed byte slice []byte.
        print_bytes(view(b), b.ptr == nullptr, verb, t->named() ? t->name : "[]byte");
        return;
    }
    // Without a hook this layer can only name what it cannot print.
    m_buf += "<?";
    m_buf += t->name;
    m_buf += '>';
}

// Each pass copies literal text up to '%', then reads flags, width, precision and verb in that
// order. arg_num is the next operand and carries over between directives, so after %[2]d a plain
// %d takes the third. Mistakes in the format become text in the output, and formatting goes on.
void Printer::printf(std::string_view format, const go::Interface* args, std::size_t n) {
    const std::size_t end = format.size();
    std::size_t arg_num = 0;
    bool after_index = false;  // the previous item was an index like [3]
    bool reordered = false;
    bool good_arg_num = true;
    // Go's argNumber: an optional [n] at format[i]; n is one-based.
    auto arg_number = [&](std::size_t i) -> std::pair<std::size_t, bool> {
        if (i >= end || format[i] != '[') return {i, false};
        // Even a malformed index counts as reordering, which turns off the check for extra
        // operands at the end.
        reordered = true;
        std::size_t close = format.find(']', i + 1);
        // Without a closing bracket, or with nothing after it to form an index, only the '[' is
        // skipped and scanning resumes behind it.
        if (end - i < 3 || close == std::string_view::npos) {
            good_arg_num = false;
            return {i + 1, false};
        }
        // Cutting the text at the bracket but keeping its start leaves num.next comparable with
        // close. Something like [2x] stops early and is rejected.
        Num num = parse_num(format.substr(0, close), i + 1);
        if (!num.present || num.next != close) {
            good_arg_num = false;
            return {close + 1, false};
        }
        // Converts to zero-based, so [3] selects operand 2. For [0] the subtraction wraps round,
        // which is why value is tested as well.
        std::size_t index = static_cast<std::size_t>(num.value) - 1;
        if (num.value >= 1 && index < n) {
            arg_num = index;
            return {close + 1, true};
        }
        good_arg_num = false;
        return {close + 1, true};
    };
    std::size_t i = 0;
    while (i < end) {
        // A bad index spoils only its own directive.
        good_arg_num = true;
        std::size_t lasti = i;
        while (i < end && format[i] != '%') ++i;
        if (i > lasti) m_buf.append(format.substr(lasti, i - lasti));
        if (i >= end) break;
        ++i;  // skip '%'
        spec() = Spec{};
        bool simple = false;  // a plain verb right after the flags
        for (; i < end; ++i) {
            char c = format[i];
            if (c == '#') {
                spec().sharp = true;
            } else if (c == '0') {
                spec().zero = !spec().minus;  // zero padding only to the left
            } else if (c == '+') {
                spec().plus = true;
            } else if (c == '-') {
                spec().minus = true;
                spec().zero = false;
            } else if (c == ' ') {
                spec().space = true;
            } else {
                // Short path for directives such as %d or %+v, with a lowercase ASCII verb right
                // after the flags and an operand left. Everything else, including a verb with no
                // operand, goes through the full parse below.
                if (c >= 'a' && c <= 'z' && arg_num < n) {
                    if (c == 'v') {
                        // For v, '#' and '+' select another style of output. Moving them stops the
                        // number and string formatters from also applying them as a prefix or a
                        // sign.
                        spec().sharp_v = spec().sharp;
                        spec().sharp = false;
                        spec().plus_v = spec().plus;
                        spec().plus = false;
                    }
                    print_arg(args[arg_num], static_cast<char32_t>(c));
                    ++arg_num;
                    ++i;
                    simple = true;
                }
                break;
            }
        }
        if (simple) continue;
        std::tie(i, after_index) = arg_number(i);
        if (i < end && format[i] == '*') {
            ++i;
            IntArg w;
            // The '*' uses up an operand even when it is no usable integer, so the value to print
            // is the one after it.
            if (arg_num < n) w = int_from_arg(args[arg_num++]);
            spec().wid = w.value;
            spec().wid_present = w.ok;
            if (!w.ok) m_buf += "%!(BADWIDTH)";
            // A negative width means left alignment: %*d with -5 and 42 gives 42 and three spaces.
            // Zero padding is dropped because it goes only on the left.
            if (spec().wid < 0) {
                spec().wid = -spec().wid;
                spec().minus = true;
                spec().zero = false;
            }
            after_index = false;
        } else {
            Num w = parse_num(format, i);
            spec().wid = w.value;
            spec().wid_present = w.present;
            i = w.next;
            // An index must stand directly before the '*' or verb it serves, so digits after it
            // make the directive invalid.
            if (after_index && spec().wid_present) good_arg_num = false;  // "%[3]2d"
        }
        if (i + 1 < end && format[i] == '.') {
            ++i;
            if (after_index) good_arg_num = false;  // "%[3].2d"
            std::tie(i, after_index) = arg_number(i);
            if (i < end && format[i] == '*') {
                ++i;
                IntArg p;
                if (arg_num < n) p = int_from_arg(args[arg_num++]);
                spec().prec = p.value;
                spec().prec_present = p.ok;
                // A negative precision from an operand is discarded, which leaves the value at its
                // default precision and adds the BADPREC mark.
                if (spec().prec < 0) {
                    spec().prec = 0;
                    spec().prec_present = false;
                }
                if (!spec().prec_present) m_buf += "%!(BADPREC)";
                after_index = false;
            } else {
                Num p = parse_num(format, i);
                // A point without digits means precision 0, so %.f of 2.7 prints no decimals.
                spec().prec = p.present ? p.value : 0;
                spec().prec_present = true;
                i = p.next;
            }
        }
        // Reads the index of the value itself, as the last one in %[3]*.[2]*[1]f. It is skipped
        // when an index has just been read and not yet used.
        if (!after_index) std::tie(i, after_index) = arg_number(i);
        // Also reached after an oversized number, because parse_num then moves to the end of the
        // format.
        if (i >= end) {
            m_buf += "%!(NOVERB)";
            break;
        }
        // Going through uint8 keeps bytes from 0x80 up positive where char is signed, so the next
        // test can spot a multibyte verb.
        char32_t verb = static_cast<std::uint8_t>(format[i]);
        std::size_t size = 1;
        // A verb outside ASCII is decoded whole, so the error text shows the character and the
        // scan resumes after its last byte.
        if (verb >= 0x80) {
            auto d = utf8::decode(format.substr(i));
            verb = static_cast<char32_t>(d.rune);
            size = static_cast<std::size_t>(d.size);
        }
        i += size;
        if (verb == '%') {
            m_buf += '%';  // takes no operand and ignores width and precision
        } else if (!good_arg_num) {
            // The index error is tested before the operand count, and neither error form uses up
            // an operand.
            m_buf += "%!";
            write_rune(verb);
            m_buf += "(BADINDEX)";
        } else if (arg_num >= n) {
            m_buf += "%!";
            write_rune(verb);
            m_buf += "(MISSING)";
        } else {
            if (verb == 'v') {
                spec().sharp_v = spec().sharp;
                spec().sharp = false;
                spec().plus_v = spec().plus;
                spec().plus = false;
            }
            print_arg(args[arg_num], verb);
            ++arg_num;
        }
    }
    // Operands left over are listed with their types: "%d" with 1 and 2 gives 1%!(EXTRA int=2).
    // With explicit indexes, skipping operands may be intended, so nothing is reported.
    if (!reordered && arg_num < n) {
        // Clears the last directive's width and flags, which would otherwise shape the listed
        // values.
        spec() = Spec{};
        m_buf += "%!(EXTRA ";
        for (std::size_t k = arg_num; k < n; ++k) {
            if (k > arg_num) m_buf += ", ";
            if (args[k].is_nil()) {
                m_buf += "<nil>";
            } else {
                m_buf += args[k].type->name;
                m_buf += '=';
                print_arg(args[k], 'v');
            }
        }
        m_buf += ')';
    }
}

// "a", 1, 2, "b" prints as a1 2b, since only the two numbers are neighbours without a string.
void Printer::print(const go::Interface* args, std::size_t n) {
    bool prev_string = false;
    for (std::size_t k = 0; k < n; ++k) {
        // Decided by kind, so a named string type counts as a string, while a nil operand does
        // not.
        bool is_string = !args[k].is_nil() && args[k].type->kind == go::Kind::String;
        // Spaces go between operands when neither side is a string.
        if (k > 0 && !is_string && !prev_string) m_buf += ' ';
        spec() = Spec{};
        print_arg(args[k], 'v');
        prev_string = is_string;
    }
}

// Unlike print, it puts a space between all operands, strings included, and ends with a newline
// even when there are none.
void Printer::println(const go::Interface* args, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0) m_buf += ' ';
        spec() = Spec{};
        print_arg(args[k], 'v');
    }
    m_buf += '\n';
}

// Each call uses its own Printer, so flags and buffer are not shared between calls, and formatting
// from within a hook can start a fresh one.
go::String sprintf(go::String format, go::Slice<go::Interface> args) {
    Printer p;
    p.printf(format.view(), args.ptr, static_cast<std::size_t>(args.len));
    return make_string(p.out());
}

go::String sprint(go::Slice<go::Interface> args) {
    Printer p;
    p.print(args.ptr, static_cast<std::size_t>(args.len));
    return make_string(p.out());
}

go::String sprintln(go::Slice<go::Interface> args) {
    Printer p;
    p.println(args.ptr, static_cast<std::size_t>(args.len));
    return make_string(p.out());
}

// The text is completed in the Printer's own buffer before b is extended, so operands that refer
// to b's bytes are read before the append.
go::Slice<std::uint8_t> appendf(go::Slice<std::uint8_t> b, go::String format,
                                go::Slice<go::Interface> args) {
    Printer p;
    p.printf(format.view(), args.ptr, static_cast<std::size_t>(args.len));
    return append_bytes(b, p.out());
}

go::Slice<std::uint8_t> append(go::Slice<std::uint8_t> b, go::Slice<go::Interface> args) {
    Printer p;
    p.print(args.ptr, static_cast<std::size_t>(args.len));
    return append_bytes(b, p.out());
}

go::Slice<std::uint8_t> appendln(go::Slice<std::uint8_t> b, go::Slice<go::Interface> args) {
    Printer p;
    p.println(args.ptr, static_cast<std::size_t>(args.len));
    return append_bytes(b, p.out());
}

}  // namespace goi::stdlib::fmt
