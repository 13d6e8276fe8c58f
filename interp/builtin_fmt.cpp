// A small stand-in standard library for scripts until interp/stdlib
// provides the real one: fmt (Print, Println, Printf, Sprint, Sprintln,
// Sprintf, Errorf), errors.New and os.Exit. fmt's %v forms follow Go's for
// basic values, pointers, slices, arrays, maps (sorted keys), structs and
// values with Error or String methods.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "interp/compile/natives.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/map.h"
#include "interp/runtime/scheduler.h"
#include "interp/runtime/strings.h"
#include "interp/symbols.h"
#include "interp/vm/call.h"
#include "interp/vm/goroutine.h"
#include "interp/vm/methods.h"
#include "interp/vm/panic.h"

namespace goi {

namespace {

using vm::Word;

// The flags, width and precision of one formatting directive. sprintf fills it, and Printer passes
// it down unchanged to elements and fields.
struct Flags {
    bool plus_v = false;  // %+v: field names, no signs
    bool plus = false, minus = false, sharp = false, zero = false, space = false;
    // -1 means not given, which must stay apart from 0: %.0f asks for no decimals, while %f falls
    // back to six.
    int width = -1, prec = -1;
};

// Formats a float for %e, %f and %g with a precision. For %g it first prints the scientific form,
// reads the rounded exponent and digits from that text, and then picks the exponent or the fixed
// form.
std::string shortest_float(double v, int bits, char verb = 'g', int prec = -1) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    char buf[512];
    std::to_chars_result r;
    auto fmt_e = [&](int p) {
        // A float32 is narrowed back before printing, so its shortest digits are those of the
        // 32-bit value: 0.1 stays 0.1 and does not become 0.10000000149011612.
        if (bits == 32) {
            float f = static_cast<float>(v);
            return p < 0 ? std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific)
                         : std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific, p);
        }
        return p < 0 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific)
                     : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, p);
    };
    auto fmt_f = [&](int p) {
        if (bits == 32) {
            float f = static_cast<float>(v);
            return p < 0 ? std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed, p);
        }
        return p < 0 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                     : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, p);
    };
    // Without a precision %e and %f use six decimals: 1.5 gives 1.500000e+00.
    if (verb == 'e') {
        r = fmt_e(prec < 0 ? 6 : prec);
        return std::string(buf, r.ptr);
    }
    if (verb == 'f') {
        r = fmt_f(prec < 0 ? 6 : prec);
        return std::string(buf, r.ptr);
    }
    // %g / %v: shortest digits; exponent form when exp < -4 || exp >= eprec.
    r = fmt_e(prec < 0 ? -1 : (prec == 0 ? 0 : prec - 1));
    // For %g the precision counts significant digits, one of which stands before the point, so
    // %.3g asks for two decimals: 1234.5 becomes 1.23e+03.
    std::string e(buf, r.ptr);
    auto epos = e.find('e');
    // The exponent is read after rounding, so 9.99 at two digits counts as 1.0e+01 with exponent
    // 1. atoi accepts the sign and the leading zero.
    int exp = std::atoi(e.c_str() + epos + 1);
    std::string mant = e.substr(0, epos);
    int digits = 0;
    for (char c : mant)
        if (c >= '0' && c <= '9') ++digits;
    int eprec = prec < 0 ? 21 : prec;
    if (prec < 0 && verb == 'v') eprec = 21;
    if (prec < 0) eprec = digits > eprec ? digits : eprec;
    if (prec < 0) eprec = 21;
    // With %.3g, 1234.5 has exponent 3, which reaches the precision, so it prints as 1.23e+03;
    // 123.4 has exponent 2 and takes the fixed form, 123.
    if (exp < -4 || exp >= (prec < 0 ? 21 : eprec)) {
        // Go writes at least two exponent digits.
        if (prec >= 0 && mant.find('.') != std::string::npos) {
            while (mant.back() == '0') mant.pop_back();
            // If only zeros followed the point, the point goes too: 1.00 becomes 1.
            if (mant.back() == '.') mant.pop_back();
        }
        std::string ex = e.substr(epos + 1);
        char sign = ex[0];
        std::string d = ex.substr(1);
        while (d.size() > 2 && d[0] == '0') d.erase(0, 1);
        if (d.size() < 2) d = "0" + d;
        return mant + "e" + sign + d;
    }
    // Fixed form with exactly the significant digits.
    if (prec < 0) {
        r = fmt_f(-1);
        return std::string(buf, r.ptr);
    }
    // Turns significant digits into decimals. For 12.5 with %.4g there are 4 digits and exponent
    // 1, so 4 - 1 - 1 = 2 decimals give 12.50, which is then trimmed to 12.5.
    int decimals = std::max(0, digits - 1 - exp);
    r = fmt_f(decimals);
    std::string f(buf, r.ptr);
    // Zeros are trimmed only behind a point; without this test 100 would shrink to 1.
    if (f.find('.') != std::string::npos) {
        while (f.back() == '0') f.pop_back();
        if (f.back() == '.') f.pop_back();
    }
    return f;
}

// %v of floats: %g with the shortest representation, exponent at >= 21.
std::string format_float_v(double v, int bits) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    // 64 bytes are enough, since the fixed form is used only for exponents from -4 to 5 and the
    // shortest form of a double has at most 17 digits.
    char buf[64];
    auto r = bits == 32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v), std::chars_format::scientific)
                        : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string e(buf, r.ptr);
    auto epos = e.find('e');
    int exp = std::atoi(e.c_str() + epos + 1);
    // The callers pass 32 or 64 bits, so the exponent form starts at 6: 123456 prints as 123456
    // and 1234567 as 1.234567e+06. On the small side 0.0001 stays fixed and 0.00001 becomes 1e-05.
    if (exp < -4 || exp >= 21 || (exp >= 6 && bits != 0)) {
        std::string mant = e.substr(0, epos);
        std::string ex = e.substr(epos + 1);
        char sign = ex[0];
        std::string d = ex.substr(1);
        while (d.size() > 2 && d[0] == '0') d.erase(0, 1);
        if (d.size() < 2) d = "0" + d;
        return mant + "e" + sign + d;
    }
    r = bits == 32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v), std::chars_format::fixed)
                   : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// Puts the text in double quotes for %q. It works byte by byte, and bytes from 0x80 up pass
// through unchanged, so UTF-8 text stays readable.
std::string quote(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                // Other control bytes become two hex digits after \x: the byte 27 is written \x1b.
                if (c < 0x20 || c == 0x7f) {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\x%02x", c);
                    out += b;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Builds the text of operands in out. arg handles one operand and its special verbs, value walks
// the type recursively, and integer, floating and pad finish the single pieces. Parts that must be
// measured or sorted before they are joined are made in a Printer of their own on the same stack.
class Printer {
public:
    explicit Printer(vm::Stack& st) : m_st(st) {}
    std::string out;

    // Calls a method M() string of the value (data word as receiver).
    bool call_string_method(const go::Interface& v, const char* name, std::string* res) {
        // Returns false when there is no such method, which lets the caller try the next name or
        // fall back to the plain form.
        if (!v.type) return false;
        const vm::Function* fn = vm::find_method(v.type, name);
        if (!fn) return false;
        Word arg = reinterpret_cast<Word>(v.data);
        Word r[2] = {0, 0};
        // A call that ends other than by returning still counts as handled: res stays empty and
        // the caller neither tries another method nor prints the fields.
        if (vm::call_function(m_st, fn->closure, &arg, 1, r, 2) != vm::Exit::Returned) return true;
        // The returned string arrives as two words, pointer and length, and is copied out into
        // res.
        go::String s{reinterpret_cast<const std::uint8_t*>(r[0]), static_cast<std::int64_t>(r[1])};
        *res = s.str();
        return true;
    }

    // Appends the value of type t stored at p; p is the address of the value, even for pointers
    // and interfaces. depth is 0 for the operand itself and grows by one for each level of
    // nesting.
    void value(const go::Type* t, const void* p, char verb, const Flags& f, int depth) {
        if (!t) {
            out += "<nil>";
            return;
        }
        // Methods count only for %v and %s without #. Error is tried before String, so a type that
        // has both prints its error text. From nesting level 10 on, values print in their plain
        // form.
        if (depth < 10 && (verb == 'v' || verb == 's') && !f.sharp) {
            // The method call needs an interface's data word. A direct type holds its value in
            // that word, so it is loaded from p; for other types the word is the address p itself,
            // without a copy.
            go::Interface iv = t->direct() ? go::Interface{t, *static_cast<void* const*>(p)}
                                           : go::Interface{t, const_cast<void*>(p)};
            std::string s;
            if (call_string_method(iv, "Error", &s) || call_string_method(iv, "String", &s)) {
                out += s;
                return;
            }
        }
        switch (t->kind) {
            case go::Kind::Bool: out += *static_cast<const bool*>(p) ? "true" : "false"; return;
            case go::Kind::Int:
            case go::Kind::Int64: integer(*static_cast<const std::int64_t*>(p), true, verb, f); return;
            case go::Kind::Int32: integer(*static_cast<const std::int32_t*>(p), true, verb, f); return;
            case go::Kind::Int16: integer(*static_cast<const std::int16_t*>(p), true, verb, f); return;
            case go::Kind::Int8: integer(*static_cast<const std::int8_t*>(p), true, verb, f); return;
            case go::Kind::Uint:
            case go::Kind::Uint64:
            case go::Kind::Uintptr:
                // The cast keeps the bits, and the false tells integer to read them as unsigned,
                // so the largest uint64 does not print as -1.
                integer(static_cast<std::int64_t>(*static_cast<const std::uint64_t*>(p)), false, verb, f);
                return;
            case go::Kind::Uint32: integer(*static_cast<const std::uint32_t*>(p), false, verb, f); return;
            case go::Kind::Uint16: integer(*static_cast<const std::uint16_t*>(p), false, verb, f); return;
            case go::Kind::Uint8: integer(*static_cast<const std::uint8_t*>(p), false, verb, f); return;
            case go::Kind::Float64: floating(*static_cast<const double*>(p), 64, verb, f); return;
            case go::Kind::Float32: floating(*static_cast<const float*>(p), 32, verb, f); return;
            case go::Kind::Complex128: {
                auto* c = static_cast<const double*>(p);
                // The sign of the imaginary part joins the halves: 1 and 2 give (1+2i), while 1
                // and -2 give (1-2i) because the negative part brings its own minus.
                out += "(";
                floating(c[0], 64, verb, f);
                if (!(c[1] < 0) && !std::isnan(c[1])) out += "+";
                floating(c[1], 64, verb, f);
                out += "i)";
                return;
            }
            case go::Kind::Complex64: {
                auto* c = static_cast<const float*>(p);
                out += "(";
                floating(c[0], 32, verb, f);
                if (!(c[1] < 0)) out += "+";
                floating(c[1], 32, verb, f);
                out += "i)";
                return;
            }
            case go::Kind::String: {
                auto* s = static_cast<const go::String*>(p);
                if (verb == 'q') out += quote(s->view());
                else if (verb == 'x') {
                    // Two lowercase hex digits for each byte: "hi" gives 6869.
                    for (unsigned char c : s->view()) {
                        char b[4];
                        std::snprintf(b, sizeof b, "%02x", c);
                        out += b;
                    }
                } else out += s->view();
                return;
            }
            case go::Kind::Pointer:
                // Only a pointer given as the operand itself is followed, as in &{1 2}. Deeper
                // pointers print as addresses, so a list whose nodes point back to each other ends
                // here.
                if (depth == 0 && *static_cast<void* const*>(p) && t->elem &&
                    (t->elem->kind == go::Kind::Struct || t->elem->kind == go::Kind::Array ||
                     t->elem->kind == go::Kind::Slice || t->elem->kind == go::Kind::Map) && verb == 'v') {
                    out += "&";
                    value(t->elem, *static_cast<void* const*>(p), verb, f, depth + 1);
                    return;
                }
                [[fallthrough]];
            case go::Kind::Chan:
            case go::Kind::Func:
            case go::Kind::UnsafePointer: {
                void* v = *static_cast<void* const*>(p);
                if (!v) {
                    out += t->kind == go::Kind::Pointer && verb == 'v' ? "<nil>" : "0x0";
                    if (t->kind == go::Kind::Func) {
                        // Takes back the three characters 0x0 written just above, so a nil func
                        // reads <nil>.
                        out.resize(out.size() - 3);
                        out += "<nil>";
                    }
                    return;
                }
                char b[32];
                std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(v)));
                out += b;
                return;
            }
            case go::Kind::Interface: {
                auto* iv = static_cast<const go::Interface*>(p);
                if (!iv->type) {
                    out += "<nil>";
                    return;
                }
                // Goes on with the dynamic type. The extra level means that a pointer held in a
                // nested interface prints as an address.
                value(iv->type, iv->value_ptr(), verb, f, depth + 1);
                return;
            }
            case go::Kind::Slice:
            case go::Kind::Array: {
                const void* base = p;
                std::int64_t n = t->len;
                if (t->kind == go::Kind::Slice) {
                    // The element type named here does not matter: only the pointer and the length
                    // are read, and they lie in the same place in a slice of anything.
                    auto* s = static_cast<const go::Slice<std::uint8_t>*>(p);
                    base = s->ptr;
                    n = s->len;
                    // %s treats a byte slice as text, so it must leave before the bracketed list
                    // is begun.
                    if (verb == 's' && t->elem->kind == go::Kind::Uint8) {
                        out.append(reinterpret_cast<const char*>(s->ptr), static_cast<std::size_t>(s->len));
                        return;
                    }
                }
                out += "[";
                for (std::int64_t i = 0; i < n; ++i) {
                    if (i) out += " ";
                    // Elements lie one after another, so the address moves by the element size
                    // from the type, not by a C++ type.
                    value(t->elem, static_cast<const char*>(base) + i * t->elem->size, verb, f, depth + 1);
                }
                out += "]";
                return;
            }
            case go::Kind::Map: {
                auto m = *static_cast<const go::Map*>(p);
                out += "map[";
                go::MapIter it;
                go::map_iter_init(&it, m);
                std::vector<std::pair<std::string, std::string>> kv;
                // Each entry is held as its key's number, its key text and its value text, in the
                // order the sort compares them.
                std::vector<std::pair<std::pair<double, std::string>, std::string>> sorted;
                while (go::map_iter_next(&it)) {
                    // Key and value go into separate printers, because iteration order is not the
                    // printed order and the texts must wait for the sort.
                    Printer kp(m_st), vp(m_st);
                    kp.value(t->key, it.key, verb, f, depth + 1);
                    vp.value(t->elem, it.value, verb, f, depth + 1);
                    // Numeric keys of the kinds listed sort by value, so 2 comes before 10, which
                    // plain text would reverse. Other kinds keep 0 here and are ordered by their
                    // text.
                    double num = 0;
                    switch (t->key->kind) {
                        case go::Kind::Int: case go::Kind::Int64: num = static_cast<double>(*static_cast<const std::int64_t*>(it.key)); break;
                        case go::Kind::Int32: num = *static_cast<const std::int32_t*>(it.key); break;
                        case go::Kind::Float64: num = *static_cast<const double*>(it.key); break;
                        default: break;
                    }
                    sorted.push_back({{num, kp.out}, vp.out});
                }
                std::sort(sorted.begin(), sorted.end());
                for (std::size_t i = 0; i < sorted.size(); ++i) {
                    if (i) out += " ";
                    out += sorted[i].first.second + ":" + sorted[i].second;
                }
                out += "]";
                return;
            }
            case go::Kind::Struct: {
                auto* info = static_cast<const go::StructInfo*>(t->extra);
                out += "{";
                // A struct type without field information prints as {}.
                for (std::int32_t i = 0; info && i < info->num_fields; ++i) {
                    if (i) out += " ";
                    // %+v puts the name in front of each field, as in {A:1 B:x}, at nested levels
                    // too because f is passed on.
                    if (f.plus_v) out += std::string(info->fields[i].name) + ":";
                    value(info->fields[i].type, static_cast<const char*>(p) + info->fields[i].offset, verb, f,
                          depth + 1);
                }
                out += "}";
                return;
            }
            default: out += "?"; return;
        }
    }

    // Appends s, filled up to the width. A text that is already as wide, or a width of -1, is
    // appended as it is.
    void pad(std::string s, const Flags& f) {
        int w = f.width;
        int n = 0;
        // Counts characters, not bytes, by skipping UTF-8 continuation bytes: é takes two bytes
        // but one column.
        for (unsigned char c : s)
            if ((c & 0xc0) != 0x80) ++n;
        if (w > n) {
            // Minus wins over zero and fills with spaces on the right. Otherwise zeros go between
            // sign and digits: %05d of -42 has width 5 and 3 characters, so two zeros give -0042.
            std::string p(static_cast<std::size_t>(w - n), f.zero && !f.minus ? '0' : ' ');
            if (f.minus) s += std::string(static_cast<std::size_t>(w - n), ' ');
            else if (f.zero && !s.empty() && (s[0] == '-' || s[0] == '+')) s = s.substr(0, 1) + p + s.substr(1);
            else s = p + s;
        }
        out += s;
    }

    // Formats the magnitude and adds the sign afterwards, so the number bases share one path: %x
    // of -255 gives -ff. With is_signed false the 64 bits are taken as unsigned.
    void integer(std::int64_t v, bool is_signed, char verb, const Flags& f) {
        std::string s;
        std::uint64_t u = static_cast<std::uint64_t>(v);
        bool neg = is_signed && v < 0;
        // Negated as unsigned, where wrapping is defined: the smallest int64 gives
        // 9223372036854775808, which a signed negation could not hold.
        if (neg) u = 0 - u;
        char b[80];
        switch (verb) {
            case 'x': std::snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(u)); s = b; break;
            case 'X': std::snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(u)); s = b; break;
            case 'o': std::snprintf(b, sizeof b, "%llo", static_cast<unsigned long long>(u)); s = b; break;
            case 'b': {
                // The loop below writes nothing for zero, so zero gets its digit here. For 5 the
                // loop puts 1, 0 and 1 in front in turn, giving 101.
                if (u == 0) s = "0";
                while (u) {
                    s.insert(s.begin(), static_cast<char>('0' + (u & 1)));
                    u >>= 1;
                }
                break;
            }
            case 'c': {
                std::uint8_t buf[4];
                // The number is taken as a code point and written as one to four bytes of UTF-8.
                // Width still applies, but the early return skips precision and sign.
                int n = go::encode_rune(buf, static_cast<std::int32_t>(v));
                s.assign(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
                pad(s, f);
                return;
            }
            case 'q': {
                std::uint8_t buf[4];
                int n = go::encode_rune(buf, static_cast<std::int32_t>(v));
                s = "'" + std::string(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n)) + "'";
                pad(s, f);
                return;
            }
            default: s = std::to_string(u); break;
        }
        // Precision is the least number of digits, so the zeros must go in before the prefix and
        // the sign: %.5d of -42 gives -00042.
        if (f.prec >= 0 && static_cast<int>(s.size()) < f.prec) s = std::string(static_cast<std::size_t>(f.prec) - s.size(), '0') + s;
        // The prefix comes ahead of the sign step, so -255 with %#x reads -0xff.
        if (f.sharp && (verb == 'x')) s = "0x" + s;
        if (neg) s = "-" + s;
        else if (f.plus) s = "+" + s;
        pad(s, f);
    }

    // Picks the number format and then adds the sign and the width. %v, and %g without a
    // precision, share the shortest form, so they agree.
    void floating(double v, int bits, char verb, const Flags& f) {
        std::string s;
        if (verb == 'v' || (verb == 'g' && f.prec < 0)) s = format_float_v(v, bits);
        else if (verb == 'e' || verb == 'f' || verb == 'g') s = shortest_float(v, bits, verb, f.prec);
        else s = format_float_v(v, bits);
        // Text that has a sign keeps it, which covers +Inf; %+.2f of 3.14159 gives +3.14.
        if (f.plus && !s.empty() && s[0] != '-' && s[0] != '+') s = "+" + s;
        pad(s, f);
    }

    // Entry point for one operand, used by both sprint and sprintf. It settles what depends on the
    // interface itself and leaves the value inside to value.
    void arg(const go::Interface& a, char verb, const Flags& f) {
        // %T needs only the type and has an answer for a nil interface too, so it comes ahead of
        // the nil test.
        if (verb == 'T') {
            pad(a.type ? a.type->name : "<nil>", f);
            return;
        }
        if (verb == 'p') {
            char b[32];
            std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(a.data)));
            pad(b, f);
            return;
        }
        if (!a.type) {
            // A nil interface has no type to dispatch on, so it is answered here: <nil> for %v,
            // and %!d(<nil>) for %d.
            pad(verb == 'v' || verb == 's' ? "<nil>" : "%!" + std::string(1, verb) + "(<nil>)", f);
            return;
        }
        if (f.width >= 0 || f.plus) {
            Printer p(m_st);
            Flags g = f;
            // With the width taken out, the text is made first and padded once as a whole: %6v of
            // true gives two spaces and true.
            g.width = -1;
            p.value(a.type, a.value_ptr(), verb, g, 0);
            if (a.type->kind == go::Kind::Float64 || a.type->kind == go::Kind::Int || a.type->kind == go::Kind::String ||
                a.type->kind == go::Kind::Float32) {
                Printer q(m_st);
                q.value(a.type, a.value_ptr(), verb, f, 0);
                out += q.out;
                return;
            }
            pad(p.out, f);
            return;
        }
        value(a.type, a.value_ptr(), verb, f, 0);
    }

    // Where Error and String methods run. Held by reference, so the stack must outlive the
    // printer.
    vm::Stack& m_st;
};

// Rebuilds the variadic ...interface{} slice from its three argument words. The elements are not
// copied; an empty call has length 0, and the loops over it do nothing.
go::Slice<go::Interface> slice_arg(const Word* a) {
    go::Slice<go::Interface> s;
    s.ptr = reinterpret_cast<go::Interface*>(a[0]);
    s.len = static_cast<std::int64_t>(a[1]);
    s.cap = static_cast<std::int64_t>(a[2]);
    return s;
}

bool is_stringish(const go::Interface& v) { return v.type && v.type->kind == go::Kind::String; }

std::string sprint(vm::Stack& st, go::Slice<go::Interface> args, bool ln) {
    Printer p(st);
    for (std::int64_t i = 0; i < args.len; ++i) {
        // Println puts a space between all operands, Print only between two that are both not
        // strings: Print(1, 2) gives 1 2, but Print("a", 1) gives a1.
        if (i > 0 && (ln || (!is_stringish(args[i]) && !is_stringish(args[i - 1])))) p.out += " ";
        p.arg(args[i], 'v', Flags{});
    }
    if (ln) p.out += "\n";
    return p.out;
}

// Walks the format once, copying plain text and handing one operand to each verb. A directive is
// read as flags, width, precision and verb, in that order. Mismatched operand counts do not fail;
// they leave a note in the text, as Go does.
std::string sprintf(vm::Stack& st, std::string_view fmt, go::Slice<go::Interface> args) {
    Printer p(st);
    // Index of the next unused operand. Verbs and stars both advance it, and what remains at the
    // end is reported as extra.
    std::int64_t ai = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            p.out += c;
            continue;
        }
        Flags f;
        ++i;
        // Flags may come in any order and repeat. A 0 here is the zero flag, since the width is
        // read only afterwards: %05d sets zero and then width 5.
        for (; i < fmt.size(); ++i) {
            char d = fmt[i];
            if (d == '+') f.plus = true;
            else if (d == '-') f.minus = true;
            else if (d == '#') f.sharp = true;
            else if (d == '0') f.zero = true;
            else if (d == ' ') f.space = true;
            else break;
        }
        auto num = [&](int* out) {
            // A star takes the number from the operands, so %*d uses two of them: first the width,
            // then the value.
            if (i < fmt.size() && fmt[i] == '*') {
                if (ai < args.len && args[ai].type && args[ai].type->kind == go::Kind::Int)
                    *out = static_cast<int>(*static_cast<const std::int64_t*>(args[ai].data));
                ++ai;
                ++i;
                return;
            }
            // Stays -1 if there are no digits, and then *out keeps what the caller put there: -1
            // for the width, 0 for the precision after a bare point.
            int n = -1;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                n = (n < 0 ? 0 : n * 10) + (fmt[i] - '0');
                ++i;
            }
            if (n >= 0) *out = n;
        };
        num(&f.width);
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            // A point without digits means precision 0, so %.f of 2.7 gives 3.
            f.prec = 0;
            num(&f.prec);
        }
        // The format ended inside a directive: "50%" gives 50%!(NOVERB).
        if (i >= fmt.size()) {
            p.out += "%!(NOVERB)";
            break;
        }
        char verb = fmt[i];
        // With %v the plus asks for field names, so it is moved to plus_v; left in place, it would
        // also put a + on each number in the struct.
        if (verb == 'v' && f.plus) {
            f.plus = false;
            f.plus_v = true;
        }
        // %% uses no operand, so it must be handled before the check for missing ones.
        if (verb == '%') {
            p.out += '%';
            continue;
        }
        // "%d %d" with the single operand 1 gives 1 %!d(MISSING).
        if (ai >= args.len) {
            p.out += "%!" + std::string(1, verb) + "(MISSING)";
            continue;
        }
        p.arg(args[ai++], verb, f);
    }
    // Unused operands are listed with their types: "%d" with 1 and "a" gives 1%!(EXTRA string=a).
    if (ai < args.len) {
        p.out += "%!(EXTRA ";
        for (std::int64_t k = ai; k < args.len; ++k) {
            if (k > ai) p.out += ", ";
            p.out += args[k].type ? args[k].type->name : "<nil>";
            p.out += "=";
            p.arg(args[k], 'v', Flags{});
        }
        p.out += ")";
    }
    return p.out;
}

// Stores a Go copy of s in two result words, pointer and then length, so the C++ string may go
// away afterwards.
void put_string(Word* r, const std::string& s) {
    go::String g = go::String::from(s);
    r[0] = reinterpret_cast<Word>(g.ptr);
    r[1] = static_cast<Word>(g.len);
}

// Both fmt.Errorf and errors.New make their errors here: the text as a Go string, boxed under the
// runtime's plain error type.
go::Interface make_error(const std::string& text) {
    go::String s = go::String::from(text);
    return go::Interface::box(go::runtime_error_type(go::ErrorClass::Plain), &s);
}

// Reads a string argument from its two words without copying the bytes.
go::String str_arg(const Word* a) {
    return {reinterpret_cast<const std::uint8_t*>(a[0]), static_cast<std::int64_t>(a[1])};
}

void fmt_println(vm::HostCall& c) {
    std::string s = sprint(*c.stack, slice_arg(c.args()), true);
    compile::write_stdout(s);
    // Fetched after formatting, because a String method run by sprint is a nested call and may
    // move the stack the slots lie on.
    Word* r = c.results();
    r[0] = s.size();
    // The error result is an interface of two words, type and data; both zero is a nil error.
    r[1] = r[2] = 0;
}
void fmt_print(vm::HostCall& c) {
    std::string s = sprint(*c.stack, slice_arg(c.args()), false);
    compile::write_stdout(s);
    Word* r = c.results();
    r[0] = s.size();
    r[1] = r[2] = 0;
}
void fmt_printf(vm::HostCall& c) {
    Word* a = c.args();
    // The format string takes words 0 and 1, so the operand slice starts at word 2.
    std::string s = sprintf(*c.stack, str_arg(a).view(), slice_arg(a + 2));
    compile::write_stdout(s);
    // a is set anew, since the formatting may have moved the stack.
    a = c.results();
    a[0] = s.size();
    a[1] = a[2] = 0;
}
void fmt_sprintf(vm::HostCall& c) {
    Word* a = c.args();
    std::string s = sprintf(*c.stack, str_arg(a).view(), slice_arg(a + 2));
    put_string(c.results(), s);
}
void fmt_sprint(vm::HostCall& c) { put_string(c.results(), sprint(*c.stack, slice_arg(c.args()), false)); }
void fmt_sprintln(vm::HostCall& c) { put_string(c.results(), sprint(*c.stack, slice_arg(c.args()), true)); }
void fmt_errorf(vm::HostCall& c) {
    Word* a = c.args();
    std::string s = sprintf(*c.stack, str_arg(a).view(), slice_arg(a + 2));
    go::Interface e = make_error(s);
    Word* r = c.results();
    // An interface result is returned as its type word followed by its data word.
    r[0] = reinterpret_cast<Word>(e.type);
    r[1] = reinterpret_cast<Word>(e.data);
}
void errors_new(vm::HostCall& c) {
    go::Interface e = make_error(str_arg(c.args()).str());
    Word* r = c.results();
    r[0] = reinterpret_cast<Word>(e.type);
    r[1] = reinterpret_cast<Word>(e.data);
}
void os_exit(vm::HostCall& c) {
    auto code = static_cast<int>(static_cast<std::int64_t>(c.args()[0]));
    go::Goroutine* g = c.stack->goroutine();
    if (g && g->sched) {
        // The exit is reported to the scheduler as an ending with its code, and this function
        // itself does not call exit.
        g->sched->end({go::Ending::Exited, "os.Exit(" + std::to_string(code) + ")", code});
        // Nothing runs after os.Exit: the goroutine parks for good.
        vm::park_after_host(*c.stack);
    }
}

void rt_gosched(vm::HostCall& c) { vm::yield_after_host(*c.stack); }
void rt_gc(vm::HostCall&) { go::collect(); }
// Stands behind runtime functions that have no effect here, such as LockOSThread and SetFinalizer.
// They keep their Go signatures, so scripts that call them still compile.
void rt_nop(vm::HostCall&) {}
void rt_goexit(vm::HostCall& c) { vm::raise_goexit(*c.stack); }
// Reports the number of workers and does not read its argument, so a script cannot change the
// count. Without a scheduler the answer is 1.
void rt_gomaxprocs(vm::HostCall& c) {
    go::Goroutine* g = c.stack->goroutine();
    c.results()[0] = static_cast<Word>(g && g->sched ? g->sched->workers() : 1);
}
void rt_numgoroutine(vm::HostCall& c) {
    go::Goroutine* g = c.stack->goroutine();
    c.results()[0] = static_cast<Word>(g && g->sched ? g->sched->goroutine_count() : 1);
}
void rt_numcpu(vm::HostCall& c) {
    // The standard library may answer 0 when the count is unknown; scripts then get 1.
    unsigned n = std::thread::hardware_concurrency();
    c.results()[0] = n ? n : 1;
}

// os.Args: one process-wide cell, filled by set_os_args.
go::Slice<go::String>* os_args_cell() {
    // Uncollectable, so it lasts for the process and keeps the argument array it points to alive.
    // Its address is put into the symbol table, so new arguments must be written into this cell
    // rather than into a new one.
    static auto* cell = static_cast<go::Slice<go::String>*>(go::alloc_uncollectable(sizeof(go::Slice<go::String>)));
    return cell;
}

void os_getenv(vm::HostCall& c) {
    // Copied because getenv needs a terminating zero, which a Go string does not carry.
    std::string k = str_arg(c.args()).str();
    const char* v = std::getenv(k.c_str());
    // An unset variable gives the same result as an empty one.
    put_string(c.results(), v ? v : "");
}

using types::BasicKind;
using types::TypeContext;

const types::Type* any_slice(TypeContext& c) { return c.slice(c.empty_interface()); }

// The table lives in memory the collector does not scan; its functions are
// kept alive from an uncollectable root array.
const vm::Function* keep(const vm::Function* f) {
    // Room for 256 functions, so the table must stay within that. The counter has no lock: keep is
    // called only from make_table, which builtin_symbols runs once.
    static void** roots = static_cast<void**>(go::alloc_uncollectable(sizeof(void*) * 256));
    static int n = 0;
    if (n < 256) roots[n++] = const_cast<vm::Function*>(f);
    return f;
}

// Builds the symbols by package, keyed by import path and package name, as in fmt/fmt. Each
// function pairs a host function with a recipe for its type, and the word counts given to
// new_host_function must agree with that type.
SymbolTable make_table() {
    SymbolTable t;
    // Returns a recipe, not a type: types belong to a TypeContext, so the signature is built when
    // a context asks for it. The lists are captured by copy because they are gone by then.
    auto sig = [](std::vector<std::function<const types::Type*(TypeContext&)>> ps,
                  std::vector<std::function<const types::Type*(TypeContext&)>> rs, bool variadic) {
        return [ps, rs, variadic](TypeContext& c, types::Package*) -> const types::Type* {
            std::vector<const types::Type*> p, r;
            for (auto& f : ps) p.push_back(f(c));
            for (auto& f : rs) r.push_back(f(c));
            return c.signature(c.tuple(p), c.tuple(r), variadic);
        };
    };
    auto str = [](TypeContext& c) -> const types::Type* { return c.basic(BasicKind::String); };
    auto int_ = [](TypeContext& c) -> const types::Type* { return c.basic(BasicKind::Int); };
    auto err = [](TypeContext& c) -> const types::Type* { return c.error_type(); };
    auto anys = [](TypeContext& c) -> const types::Type* { return any_slice(c); };
    auto& fmt = t["fmt/fmt"];
    // Three argument words for the slice, and three result words: one for the int and two for the
    // error.
    fmt["Println"] = Symbol::func(keep(vm::new_host_function("fmt.Println", fmt_println, 3, 3)), sig({anys}, {int_, err}, true));
    fmt["Print"] = Symbol::func(keep(vm::new_host_function("fmt.Print", fmt_print, 3, 3)), sig({anys}, {int_, err}, true));
    // The format string adds two words to the slice's three, which makes five.
    fmt["Printf"] = Symbol::func(keep(vm::new_host_function("fmt.Printf", fmt_printf, 5, 3)), sig({str, anys}, {int_, err}, true));
    fmt["Sprintf"] = Symbol::func(keep(vm::new_host_function("fmt.Sprintf", fmt_sprintf, 5, 2)), sig({str, anys}, {str}, true));
    fmt["Sprint"] = Symbol::func(keep(vm::new_host_function("fmt.Sprint", fmt_sprint, 3, 2)), sig({anys}, {str}, true));
    fmt["Sprintln"] = Symbol::func(keep(vm::new_host_function("fmt.Sprintln", fmt_sprintln, 3, 2)), sig({anys}, {str}, true));
    fmt["Errorf"] = Symbol::func(keep(vm::new_host_function("fmt.Errorf", fmt_errorf, 5, 2)), sig({str, anys}, {err}, true));
    fmt["Stringer"] = Symbol::type_name([](TypeContext& c, types::Package* pkg) -> const types::Type* {
        // The named type is made first and completed last, because its method has to refer to it
        // before the interface exists.
        auto* obj = c.make<types::TypeName>(pkg, c.intern("Stringer"), nullptr);
        types::Named* n = c.new_named(obj);
        obj->set_type(n);
        const types::Type* str = c.basic(BasicKind::String);
        types::Func* m = c.new_method(pkg, "String", c.signature(c.empty_tuple(), c.tuple({str}), false));
        const types::Interface* it = c.interface_type({m}, {});
        m->set_iface(n);
        n->set_underlying(it);
        return n;
    });
    t["errors/errors"]["New"] = Symbol::func(keep(vm::new_host_function("errors.New", errors_new, 2, 2)), sig({str}, {err}, false));
    auto none = [](TypeContext& c) -> const types::Type* { return c.empty_interface(); };
    auto& rt = t["runtime/runtime"];
    rt["Gosched"] = Symbol::func(keep(vm::new_host_function("runtime.Gosched", rt_gosched, 0, 0)), sig({}, {}, false));
    rt["GC"] = Symbol::func(keep(vm::new_host_function("runtime.GC", rt_gc, 0, 0)), sig({}, {}, false));
    rt["Breakpoint"] = Symbol::func(keep(vm::new_host_function("runtime.Breakpoint", rt_nop, 0, 0)), sig({}, {}, false));
    rt["LockOSThread"] = Symbol::func(keep(vm::new_host_function("runtime.LockOSThread", rt_nop, 0, 0)), sig({}, {}, false));
    rt["UnlockOSThread"] = Symbol::func(keep(vm::new_host_function("runtime.UnlockOSThread", rt_nop, 0, 0)), sig({}, {}, false));
    rt["Goexit"] = Symbol::func(keep(vm::new_host_function("runtime.Goexit", rt_goexit, 0, 0)), sig({}, {}, false));
    rt["KeepAlive"] = Symbol::func(keep(vm::new_host_function("runtime.KeepAlive", rt_nop, 2, 0)), sig({none}, {}, false));
    // Two interface arguments of two words each make four.
    rt["SetFinalizer"] = Symbol::func(keep(vm::new_host_function("runtime.SetFinalizer", rt_nop, 4, 0)), sig({none, none}, {}, false));
    rt["GOMAXPROCS"] = Symbol::func(keep(vm::new_host_function("runtime.GOMAXPROCS", rt_gomaxprocs, 1, 1)), sig({int_}, {int_}, false));
    rt["NumGoroutine"] = Symbol::func(keep(vm::new_host_function("runtime.NumGoroutine", rt_numgoroutine, 0, 1)), sig({}, {int_}, false));
    rt["NumCPU"] = Symbol::func(keep(vm::new_host_function("runtime.NumCPU", rt_numcpu, 0, 1)), sig({}, {int_}, false));
    // Untyped, so a script can use these constants with its own string types without a conversion.
    auto untyped_str = [](TypeContext& c) -> const types::Type* { return c.basic(BasicKind::UntypedString); };
    rt["Compiler"] = Symbol::constant(constant::Value::make_string("gc"), [untyped_str](TypeContext& c, types::Package*) { return untyped_str(c); });
    rt["GOOS"] = Symbol::constant(constant::Value::make_string("linux"), [untyped_str](TypeContext& c, types::Package*) { return untyped_str(c); });
    rt["GOARCH"] = Symbol::constant(constant::Value::make_string("amd64"), [untyped_str](TypeContext& c, types::Package*) { return untyped_str(c); });
    rt["Error"] = Symbol::type_name([](TypeContext& c, types::Package* pkg) -> const types::Type* {
        auto* obj = c.make<types::TypeName>(pkg, c.intern("Error"), nullptr);
        types::Named* n = c.new_named(obj);
        obj->set_type(n);
        // The interface has this one method of its own and takes in error, so a value must have
        // both RuntimeError and Error.
        types::Func* m = c.new_method(pkg, "RuntimeError", c.signature(c.empty_tuple(), c.empty_tuple(), false));
        m->set_iface(n);
        n->set_underlying(c.interface_type({m}, {c.error_type()}));
        return n;
    });
    t["os/os"]["Getenv"] = Symbol::func(keep(vm::new_host_function("os.Getenv", os_getenv, 2, 2)), sig({str}, {str}, false));
    // The symbol refers to the cell itself, so arguments set after the table was built are still
    // seen.
    t["os/os"]["Args"] = Symbol::variable(os_args_cell(), [](TypeContext& c, types::Package*) -> const types::Type* {
        return c.slice(c.basic(BasicKind::String));
    });
    t["os/os"]["Exit"] = Symbol::func(keep(vm::new_host_function("os.Exit", os_exit, 1, 0)), sig({int_}, {}, false));
    return t;
}

}  // namespace

void set_os_args(const std::vector<std::string>& args) {
    // Done here and in builtin_symbols, as either may be the first to need the heap.
    go::heap_init();
    // One element more than needed, so an empty list does not ask for zero bytes.
    auto* strs = static_cast<go::String*>(go::alloc(sizeof(go::String) * (args.size() + 1)));
    for (std::size_t i = 0; i < args.size(); ++i) strs[i] = go::String::from(args[i]);
    go::Slice<go::String>* cell = os_args_cell();
    // Replaces the earlier arguments. The words are written one by one without a lock, so no
    // script should be reading os.Args at that time.
    cell->ptr = strs;
    cell->len = cell->cap = static_cast<std::int64_t>(args.size());
}

const SymbolTable& builtin_symbols() {
    // Built on the first call; C++ makes other threads wait until it is ready. The table is not
    // freed, so references to it stay valid until the process ends.
    static const SymbolTable* table = [] {
        go::heap_init();
        return new SymbolTable(make_table());
    }();
    return *table;
}

}  // namespace goi
