// The scanner of Go's Scan family: operands by their pointer types (or a
// Scan method), verbs, width limits, and the rules of spaces and newlines
// between operands and in Scanf formats.
#include "interp/stdlib/fmt/scan.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "interp/bind/dynamic.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/strconv/strconv.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::fmt {

namespace {

using bind::Error;
using go::Int;

// Lies outside the range of real runes, so is_space and contains both reject it and callers can
// test those before testing for the end.
constexpr Rune kEof = -1;
// Stands for no width given; width() compares against it to report that.
constexpr Int kHugeWidth = Int{1} << 30;

// A scan that cannot go on: err is what the call returns.
struct ScanFailure {
    Error err;
};

// fmt's notion of space: Unicode White_Space.
bool is_space(Rune r) {
    if (r >= 0x10000) return false;
    static constexpr Rune kRanges[][2] = {{0x09, 0x0d}, {0x20, 0x20}, {0x85, 0x85}, {0xa0, 0xa0},
                                          {0x1680, 0x1680}, {0x2000, 0x200a}, {0x2028, 0x2029},
                                          {0x202f, 0x202f}, {0x205f, 0x205f}, {0x3000, 0x3000}};
    // The ranges are in ascending order, so a rune below the start of one cannot be in a later
    // one. 0x200b passes the range ending at 0x200a, is below 0x2028, and is rejected there.
    for (const auto& rg : kRanges) {
        if (r < rg[0]) return false;
        if (r <= rg[1]) return true;
    }
    return false;
}

// Compares whole decoded runes rather than bytes, so set may hold characters beyond ASCII.
bool contains(std::string_view set, Rune r) {
    for (std::size_t i = 0; i < set.size();) {
        utf8::Decoded d = utf8::decode(set.substr(i));
        if (d.rune == r) return true;
        i += static_cast<std::size_t>(d.size);
    }
    return false;
}

// Both stay null until set_scan_types runs; while g_scan_state is null, scan_one does not look for
// Scan methods.
const go::Type* g_handle_ptr_type = nullptr;
const bind::TypeDesc* g_scan_state = nullptr;

constexpr std::string_view kBinary = "01", kOctal = "01234567", kDecimal = "0123456789",
                           kHex = "0123456789aAbBcCdDeEfF", kSign = "+-", kFloatVerbs = "beEfFgGv";

}  // namespace

// Holds the state of one Scan call. scan_all or scan_format walks the operands, scan_one picks the
// reader for each, and the readers collect text in m_buf through get, unread and accept. A failure
// is thrown as ScanFailure from any depth and caught in those two entry points, which return it
// with the number of operands stored so far.
class Scanner {
public:
    Scanner(RuneInput& in, bool nl_is_space, bool nl_is_end)
        : m_in(in), m_nl_is_space(nl_is_space), m_nl_is_end(nl_is_end) {}

    // --- runes ----------------------------------------------------------
    // ScanState.ReadRune: EOF past the operand's width or after Scanln's newline.
    Error read_rune(Rune* r, Int* size) {
        *r = 0;
        *size = 0;
        // Reaching the width limit reports EOF without touching the input or setting m_at_eof, so
        // reading can go on once scan_format raises m_arg_limit again.
        if (m_at_eof || m_count >= m_arg_limit) return io::eof();
        Error err = m_in.read(r, size);
        if (!err) {
            // Widths count runes, not bytes: a two-byte character such as é uses up one.
            ++m_count;
            // The newline itself is still handed to the caller; it is the read after it that gives
            // EOF.
            if (m_nl_is_end && *r == '\n') m_at_eof = true;
        } else if (io::is(err, io::eof())) {
            m_at_eof = true;
        }
        return err;
    }
    // Splits the two ways a read can stop: the end of input becomes kEof, which callers treat as a
    // normal case, and any other error abandons the scan.
    Rune get() {
        Rune r;
        Int size;
        Error err = read_rune(&r, &size);
        if (err) {
            if (io::is(err, io::eof())) return kEof;
            throw ScanFailure{err};
        }
        return r;
    }
    // For places inside a started token or literal, where the end of input is an error rather than
    // a natural stop.
    Rune must_get() {
        Rune r = get();
        if (r == kEof) throw ScanFailure{io::unexpected_eof()};
        return r;
    }
    // Puts back the rune just read, so it must follow a read that delivered one. Clearing m_at_eof
    // matters after Scanln's newline: that rune has to be readable a second time.
    void unread() {
        m_in.unread();
        m_at_eof = false;
        --m_count;
    }
    [[noreturn]] void fail(std::string_view text) { throw ScanFailure{errors::make(text)}; }

    void skip_space() {
        for (;;) {
            Rune r = get();
            if (r == kEof) return;
            // A carriage return before a newline is dropped so that the newline decides on the
            // next turn; a lone one counts as an ordinary space below.
            if (r == '\r' && peek("\n")) continue;
            if (r == '\n') {
                if (m_nl_is_space) continue;
                fail("unexpected newline");
            }
            if (!is_space(r)) {
                unread();
                return;
            }
        }
    }
    // Reads runes while f accepts them into the token buffer.
    template <typename F>
    const std::string& token(bool skip, F f) {
        if (skip) skip_space();
        for (;;) {
            Rune r = get();
            if (r == kEof) break;
            if (!f(r)) {
                unread();
                break;
            }
            utf8::append(m_buf, r);
        }
        return m_buf;
    }
    // With keep set, a match goes into m_buf and a mismatch is put back. Without it, neither
    // happens: the rune is gone even on a mismatch, so callers of that form must give up when it
    // returns false.
    bool consume(std::string_view ok, bool keep) {
        Rune r = get();
        if (r == kEof) return false;
        if (contains(ok, r)) {
            if (keep) utf8::append(m_buf, r);
            return true;
        }
        if (keep) unread();
        return false;
    }
    bool accept(std::string_view ok) { return consume(ok, true); }
    // Looks at the next rune without using it up. At the end of input there is nothing to put
    // back, hence the test before unread.
    bool peek(std::string_view ok) {
        Rune r = get();
        if (r != kEof) unread();
        return r != kEof && contains(ok, r);
    }
    // Called before an operand is read, so that input which ends there gives plain EOF, while an
    // end in the middle of an operand gives the unexpected form through must_get.
    void not_eof() {
        if (get() == kEof) throw ScanFailure{io::eof()};
        unread();
    }
    void ok_verb(Rune verb, std::string_view verbs, std::string_view type) {
        if (contains(verbs, verb)) return;
        std::string text = "bad verb '%";
        utf8::append(text, verb);
        fail(text + "' for " + std::string(type));
    }

    std::string& buffer() { return m_buf; }
    // A failure met inside a Scan method where it cannot unwind (SkipSpace):
    // the input ends for the method, and the scan fails once it returns.
    void set_pending(Error e) {
        // The first failure wins. Ending the input as well makes the Scan method's following reads
        // return EOF.
        if (!m_pending) m_pending = e;
        m_at_eof = true;
    }
    std::tuple<Int, bool> width() const {
        if (m_max_width == kHugeWidth) return {0, false};
        return {m_max_width, true};
    }

    // --- values ---------------------------------------------------------
    bool scan_bool(Rune verb) {
        skip_space();
        not_eof();
        ok_verb(verb, "tv", "boolean");
        auto bad = [&] { throw ScanFailure{errors::make("syntax error scanning boolean")}; };
        switch (get()) {
            case '0': return false;
            case '1': return true;
            case 't':
            case 'T':
                // A lone t is already true, but once an r follows the word must be completed: tru
                // fails, while for tx the x stays unread. The f case works the same way.
                if (accept("rR") && (!accept("uU") || !accept("eE"))) bad();
                return true;
            case 'f':
            case 'F':
                if (accept("aA") && (!accept("lL") || !accept("sS") || !accept("eE"))) bad();
                return false;
            default: return false;
        }
    }

    std::int64_t scan_rune(int bits) {
        not_eof();
        std::int64_t r = get();
        int shift = 64 - bits;
        // Shifting up and back keeps the low bits with sign extension. For 8 bits, é (233) comes
        // back as -23 and is rejected. scan_uint uses this too, so %c into a uint8 accepts values
        // up to 127.
        if (shift > 0 && ((r << shift) >> shift) != r) {
            std::string text = "overflow on character value ";
            utf8::append(text, static_cast<Rune>(r));
            fail(text);
        }
        return r;
    }

    // The base and digits of an integer verb.
    int base_of(Rune verb, std::string_view* digits) {
        ok_verb(verb, "bdoUxXv", "integer");
        switch (verb) {
            case 'b': *digits = kBinary; return 2;
            case 'o': *digits = kOctal; return 8;
            case 'x':
            case 'X':
            case 'U': *digits = kHex; return 16;
            default: *digits = kDecimal; return 10;
        }
    }
    // After %v's sign: 0b, 0o, 0x or a leading 0 pick the digits (base 0
    // lets ParseInt read the prefix); underscores are allowed.
    bool base_prefix(int* base, std::string* digits) {
        *base = 0;
        // Without a leading 0 the digits are decimal, but base stays 0, since that is the base in
        // which ParseInt accepts underscores.
        if (!peek("0")) {
            *digits = std::string(kDecimal) + "_";
            return false;
        }
        // The 0 and the base letter are kept in m_buf for the parser. 0x1F arrives whole and gives
        // 31; 017 gets the octal digits and gives 15. Returning true tells number that a digit has
        // been seen, so a bare 0 is complete.
        accept("0");
        if (peek("bB")) {
            consume("bB", true);
            *digits = std::string(kBinary) + "_";
        } else if (peek("oO")) {
            consume("oO", true);
            *digits = std::string(kOctal) + "_";
        } else if (peek("xX")) {
            consume("xX", true);
            *digits = std::string(kHex) + "_";
        } else {
            *digits = std::string(kOctal) + "_";
        }
        return true;
    }
    std::string number(std::string_view digits, bool have_digits) {
        if (!have_digits) {
            not_eof();
            if (!accept(digits)) fail("expected integer");
        }
        while (accept(digits)) {
        }
        // This is the whole token, including a sign or prefix that the caller accepted into m_buf
        // earlier.
        return m_buf;
    }
    // Reads the text first, parses it at 64 bits and then checks that it fits in bits. %c takes
    // another path before any space is skipped, because a space is a valid character.
    std::int64_t scan_int(Rune verb, int bits) {
        if (verb == 'c') return scan_rune(bits);
        skip_space();
        not_eof();
        std::string_view d;
        int base = base_of(verb, &d);
        std::string digits(d);
        bool have = false;
        if (verb == 'U') {
            // U and + are checked but not kept, so U+1F600 leaves 1F600 for the base 16 parse.
            if (!consume("U", false) || !consume("+", false)) fail("bad unicode format ");
        } else {
            accept(kSign);
            if (verb == 'v') have = base_prefix(&base, &digits);
        }
        std::string tok = number(digits, have);
        auto [v, err] = strconv::parse_int(make_string(tok), base, 64);
        if (!err.ok()) throw ScanFailure{strconv_num_error(err)};
        int shift = 64 - bits;
        // For an int8, 300 shifted up by 56 and back is 44, which differs from 300, so the token
        // is reported instead of being stored truncated.
        if (shift > 0 && ((v << shift) >> shift) != v) fail("integer overflow on token " + tok);
        return v;
    }
    std::uint64_t scan_uint(Rune verb, int bits) {
        if (verb == 'c') return static_cast<std::uint64_t>(scan_rune(bits));
        skip_space();
        not_eof();
        std::string_view d;
        int base = base_of(verb, &d);
        std::string digits(d);
        bool have = false;
        if (verb == 'U') {
            if (!consume("U", false) || !consume("+", false)) fail("bad unicode format ");
        } else if (verb == 'v') {
            have = base_prefix(&base, &digits);
        }
        std::string tok = number(digits, have);
        auto [v, err] = strconv::parse_uint(make_string(tok), base, 64);
        if (!err.ok()) throw ScanFailure{strconv_num_error(err)};
        int shift = 64 - bits;
        // The shift back is unsigned here, so a uint8 takes 255 and rejects 256, which would come
        // back as 0.
        if (shift > 0 && ((v << shift) >> shift) != v) fail("unsigned integer overflow on token " + tok);
        return v;
    }

    // A float's text: not checked here beyond its shape; ParseFloat judges it.
    std::string float_token() {
        // Clearing first lets scan_complex call this twice in a row, once for each part, with no
        // text left over from the part before.
        m_buf.clear();
        // A word that breaks off, such as na, is not put back: its letters stay in m_buf and
        // become part of the text that convert_float has to parse.
        if (accept("nN") && accept("aA") && accept("nN")) return m_buf;
        accept(kSign);
        if (accept("iI") && accept("nN") && accept("fF")) return m_buf;
        std::string digits = std::string(kDecimal) + "_";
        std::string_view exp = "eEpP";
        if (accept("0") && accept("xX")) {
            digits = std::string(kHex) + "_";
            // In hex, e is a digit, so p alone can start the exponent.
            exp = "pP";
        }
        while (accept(digits)) {
        }
        if (accept(".")) {
            while (accept(digits)) {
            }
        }
        if (accept(exp)) {
            accept(kSign);
            while (accept("0123456789_")) {
            }
        }
        return m_buf;
    }
    // A decimal mantissa may carry a binary exponent ("1.5p3").
    double convert_float(const std::string& s, int bits) {
        std::size_t p = s.find('p');
        if (p != std::string::npos && s.find_first_of("xX") == std::string::npos) {
            // For 1.5p3 the mantissa 1.5 and the exponent 3 are parsed apart and ldexp gives 1.5 *
            // 8 = 12. An x in the text means a hex float, whose p the parser reads itself.
            auto [f, err] = strconv::parse_float(make_string(s.substr(0, p)), bits);
            if (!err.ok()) {
                // The parser saw just the part before the p; putting the whole token back makes
                // the error quote what was in the input.
                err.num = make_string(s);
                throw ScanFailure{strconv_num_error(err)};
            }
            auto [e, err2] = strconv::atoi(make_string(s.substr(p + 1)));
            if (!err2.ok()) {
                err2.num = make_string(s);
                throw ScanFailure{strconv_num_error(err2)};
            }
            return std::ldexp(f, static_cast<int>(e));
        }
        auto [f, err] = strconv::parse_float(make_string(s), bits);
        if (!err.ok()) throw ScanFailure{strconv_num_error(err)};
        return f;
    }
    // Reads forms such as 1+2i or (1+2i). For the latter, re is 1, sign is + and im is 2; each
    // float_token call clears the buffer, so the bracket and the sign do not end up in the next
    // number.
    std::pair<double, double> scan_complex(Rune verb, int bits) {
        ok_verb(verb, kFloatVerbs, "complex");
        skip_space();
        not_eof();
        auto bad = [&] { throw ScanFailure{errors::make("syntax error scanning complex number")}; };
        bool parens = accept("(");
        std::string re = float_token();
        m_buf.clear();
        // The sign between the parts is required, so a plain 3 is not accepted as a complex
        // number.
        if (!accept("+-")) bad();
        std::string sign = m_buf;
        std::string im = float_token();
        if (!accept("i")) bad();
        if (parens && !accept(")")) bad();
        // bits is the size of the whole value, so each part is converted at half of it: 64 for
        // complex128. The sign is joined back on before parsing.
        return {convert_float(re, bits / 2), convert_float(sign + im, bits / 2)};
    }

    std::string quoted() {
        not_eof();
        Rune q = get();
        // A back-quoted string is taken literally up to the next back quote, with no escapes and
        // with newlines allowed. The quotes themselves are left out of the result.
        if (q == '`') {
            for (;;) {
                Rune r = must_get();
                if (r == q) break;
                utf8::append(m_buf, r);
            }
            return m_buf;
        }
        if (q != '"') fail("expected quoted string");
        // Both double quotes are kept in m_buf because unquote expects a complete literal; it also
        // checks and resolves the escapes.
        m_buf.push_back('"');
        for (;;) {
            Rune r = must_get();
            utf8::append(m_buf, r);
            // Only the rune right after a backslash can be a quote that
            // does not end the string.
            if (r == '\\') utf8::append(m_buf, must_get());
            else if (r == '"') break;
        }
        auto [s, err] = strconv::unquote(make_string(m_buf));
        if (err != strconv::Err::kNil) throw ScanFailure{strconv_err_syntax()};
        return s.str();
    }
    static int hex_digit(Rune r) {
        if (r >= '0' && r <= '9') return r - '0';
        if (r >= 'a' && r <= 'f') return r - 'a' + 10;
        if (r >= 'A' && r <= 'F') return r - 'A' + 10;
        return -1;
    }
    std::string hex_string() {
        not_eof();
        for (;;) {
            Rune r1 = get();
            if (r1 == kEof) break;
            int hi = hex_digit(r1);
            if (hi < 0) {
                unread();
                break;
            }
            // Digits come in pairs, so 6869 gives hi. Input that ends after the first digit of a
            // pair is an unexpected EOF, while a non-digit in first position just ends the string.
            int lo = hex_digit(must_get());
            if (lo < 0) fail("illegal hex digit");
            m_buf.push_back(static_cast<char>(hi << 4 | lo));
        }
        if (m_buf.empty()) fail("no hex data for %x string");
        return m_buf;
    }
    std::string convert_string(Rune verb) {
        ok_verb(verb, "svqxX", "string");
        skip_space();
        not_eof();
        if (verb == 'q') return quoted();
        if (verb == 'x' || verb == 'X') return hex_string();
        // Plain strings run to the next space, to the end of input or to the operand's width,
        // whichever comes first.
        return token(true, [](Rune r) { return !is_space(r); });
    }

    // One operand: its Scan method, or by the kind its pointer points to.
    void scan_one(Rune verb, const go::Interface& arg);

    // --- whole calls ----------------------------------------------------
    std::tuple<Int, Error> scan_all(go::Slice<go::Interface> args) {
        Int done = 0;
        try {
            for (const go::Interface& a : args) {
                scan_one('v', a);
                ++done;
            }
            // Scanln requires its line to end after the last operand: spaces may follow, anything
            // else fails. If an operand already used up the newline, get returns kEof at once.
            if (m_nl_is_end) {
                for (;;) {
                    Rune r = get();
                    if (r == '\n' || r == kEof) break;
                    if (!is_space(r)) fail("expected newline");
                }
            }
        } catch (ScanFailure& f) {
            return {done, f.err};
        }
        return {done, Error{}};
    }

    std::tuple<Int, Error> scan_format(std::string_view format, go::Slice<go::Interface> args);

private:
    Int advance(std::string_view format);

    RuneInput& m_in;
    std::string m_buf;  // the token being read
    Int m_count = 0;    // runes consumed
    // Set by the end of input, by Scanln's newline and by set_pending; while it is set, read_rune
    // returns EOF without asking m_in.
    bool m_at_eof = false;
    bool m_nl_is_space;
    bool m_nl_is_end;
    Int m_arg_limit = kHugeWidth;  // m_count may not pass this for the current operand
    // The value m_arg_limit goes back to between operands.
    Int m_limit = kHugeWidth;
    Int m_max_width = kHugeWidth;  // the current operand's width
    Error m_pending;               // see set_pending
};

namespace {

template <typename T>
void store(void* p, T v) {
    // Runs after the value has been scanned, so a nil pointer raises with the operand's text
    // already used up. T must be exactly as large as the variable p points to.
    if (!p) go::raise(go::ErrorCode::NilDereference);
    std::memcpy(p, &v, sizeof(T));
}

std::string type_name(const go::Type* t) { return t ? t->name : "nil"; }

}  // namespace

void Scanner::scan_one(Rune verb, const go::Interface& arg) {
    m_buf.clear();
    if (g_scan_state && arg.type) {
        // Built once, from the g_scan_state of the first call that gets here, so set_scan_types
        // has to run before that.
        static const bind::TypeDesc* sig =
            bind::func_of({g_scan_state, bind::basic(go::Kind::Int32)}, {bind::error_desc()});
        if (const go::Method* m = bind::method_of(arg.type, "Scan", sig)) {
            // Allocated apart from the stack because the Scan method may keep the handle. Its
            // scanner pointer is cleared on both ways out, after which a kept handle reports EOF
            // instead of reaching a Scanner that is gone.
            auto* h = static_cast<ScanStateHandle*>(go::alloc(sizeof(ScanStateHandle)));
            h->scanner = this;
            go::Interface state;
            state.type = g_handle_ptr_type;
            state.data = h;
            Error err;
            try {
                err = bind::call_method<Error>(arg, m, state, verb);
            } catch (...) {
                h->scanner = nullptr;
                throw;
            }
            h->scanner = nullptr;
            // A failure kept from SkipSpace goes ahead of whatever the method returned, since the
            // method had no way to see it.
            if (m_pending) {
                Error e = m_pending;
                m_pending = Error{};
                throw ScanFailure{e};
            }
            // EOF from inside a Scan method means its operand was cut short, so the caller gets
            // the unexpected form.
            if (err) throw ScanFailure{io::is(err, io::eof()) ? io::unexpected_eof() : err};
            return;
        }
    }
    if (!arg.type || arg.type->kind != go::Kind::Pointer) fail("type not a pointer: " + type_name(arg.type));
    const go::Type* elem = arg.type->elem;
    void* p = arg.data;
    // A declared type carries its package in its name, as in main.Celsius, while float64 has no
    // dot.
    const bool plain = elem->name && std::strchr(elem->name, '.') == nullptr;
    // The choice goes by kind, so a pointer to a declared type over int is scanned like *int.
    switch (elem->kind) {
        case go::Kind::Bool: store(p, scan_bool(verb)); return;
        case go::Kind::Int: store(p, scan_int(verb, 64)); return;
        case go::Kind::Int8: store(p, static_cast<std::int8_t>(scan_int(verb, 8))); return;
        case go::Kind::Int16: store(p, static_cast<std::int16_t>(scan_int(verb, 16))); return;
        case go::Kind::Int32: store(p, static_cast<std::int32_t>(scan_int(verb, 32))); return;
        case go::Kind::Int64: store(p, scan_int(verb, 64)); return;
        case go::Kind::Uint:
        case go::Kind::Uint64:
        case go::Kind::Uintptr: store(p, scan_uint(verb, 64)); return;
        case go::Kind::Uint8: store(p, static_cast<std::uint8_t>(scan_uint(verb, 8))); return;
        case go::Kind::Uint16: store(p, static_cast<std::uint16_t>(scan_uint(verb, 16))); return;
        case go::Kind::Uint32: store(p, static_cast<std::uint32_t>(scan_uint(verb, 32))); return;
        case go::Kind::Float32:
        case go::Kind::Float64: {
            int bits = elem->kind == go::Kind::Float32 ? 32 : 64;
            // Only *float32 and *float64 themselves check the verb.
            if (plain) ok_verb(verb, kFloatVerbs, elem->name);
            skip_space();
            not_eof();
            double f = convert_float(float_token(), bits);
            if (bits == 32) store(p, static_cast<float>(f));
            else store(p, f);
            return;
        }
        case go::Kind::Complex64: {
            auto [re, im] = scan_complex(verb, 64);
            // Go lays out a complex value as the real part followed by the imaginary part, which
            // the array reproduces.
            store(p, std::array<float, 2>{static_cast<float>(re), static_cast<float>(im)});
            return;
        }
        case go::Kind::Complex128: {
            auto [re, im] = scan_complex(verb, 128);
            store(p, std::array<double, 2>{re, im});
            return;
        }
        case go::Kind::String: store(p, make_string(convert_string(verb))); return;
        case go::Kind::Slice:
            // Of the slices, just those with uint8 elements can be scanned; they take the same
            // verbs and text as a string.
            if (elem->elem && elem->elem->kind == go::Kind::Uint8) {
                store(p, make_bytes(convert_string(verb)));
                return;
            }
            break;
        default: break;
    }
    fail("can't scan type: " + type_name(arg.type));
}

// Matches the literal part of the format against the input. Returns the offset of the next verb's
// %, the full length when the format is used up, or -1 on a mismatch, with the offending rune put
// back.
Int Scanner::advance(std::string_view format) {
    std::size_t i = 0;
    while (i < format.size()) {
        utf8::Decoded d = utf8::decode(format.substr(i));
        Rune fc = d.rune;
        if (is_space(fc)) {
            // A run of spaces in the format: its newlines must meet newlines
            // in the input (after any spaces); spaces after the last newline
            // take the spaces that follow it; spaces alone need at least one
            // space in the input, or its end.
            int newlines = 0;
            bool trailing = false;
            while (i < format.size() && is_space(fc)) {
                if (fc == '\n') {
                    ++newlines;
                    trailing = false;
                } else {
                    trailing = true;
                }
                i += static_cast<std::size_t>(d.size);
                d = utf8::decode(format.substr(i));
                fc = d.rune;
            }
            for (int j = 0; j < newlines; ++j) {
                // Each newline in the format skips spaces up to a newline in the input; the end of
                // the input also satisfies it.
                Rune in = get();
                while (is_space(in) && in != '\n') in = get();
                if (in != '\n' && in != kEof) fail("newline in format does not match input");
            }
            if (trailing) {
                Rune in = get();
                if (newlines == 0) {
                    // With no newline in the run, at least one space must be there: the format "a
                    // b" does not match the input ab.
                    if (!is_space(in) && in != kEof) fail("expected space in input to match format");
                    if (in == '\n') fail("newline in input does not match format");
                }
                while (is_space(in) && in != '\n') in = get();
                // The rune that ended the run belongs to what comes next. It may be a newline,
                // which this loop does not skip.
                if (in != kEof) unread();
            }
            continue;
        }
        if (fc == '%') {
            if (i + 1 == format.size()) fail("missing verb: % at end of format string");
            // Stops in front of a verb without reading input, so scan_format can handle its width
            // and operand.
            if (format[i + 1] != '%') return static_cast<Int>(i);
            i += 1;  // %% is a literal %
        }
        Rune in = must_get();
        if (fc != in) {
            unread();
            return -1;
        }
        i += static_cast<std::size_t>(fc == '%' ? 1 : d.size);
    }
    return static_cast<Int>(i);
}

std::tuple<Int, Error> Scanner::scan_format(std::string_view format, go::Slice<go::Interface> args) {
    Int done = 0;
    try {
        const std::size_t end = format.empty() ? 0 : format.size() - 1;
        std::size_t i = 0;
        while (!format.empty() && i <= end) {
            // For x=%d the first call returns 2 and skips the literal text; the next starts at the
            // % and returns 0, which leads on to the verb below.
            Int w = advance(format.substr(i));
            if (w > 0) {
                i += static_cast<std::size_t>(w);
                continue;
            }
            if (format[i] != '%') {
                if (w < 0) fail("input does not match format");
                break;  // the input ended; too many operands is reported below
            }
            ++i;
            // An operand's width: digits before the verb (not the last byte).
            bool has_width = false;
            Int width = 0;
            std::size_t j = i;
            // In %12d, end is 3, so the digits at 1 and 2 give width 12. In %5 the 5 is the last
            // byte and is taken as the verb.
            while (j < end && format[j] >= '0' && format[j] <= '9') {
                if (width > 1000000) {
                    has_width = false;
                    j = end;
                    break;
                }
                width = width * 10 + (format[j] - '0');
                has_width = true;
                ++j;
            }
            if (i >= end && !has_width) j = end;
            i = j;
            m_max_width = has_width ? width : kHugeWidth;
            utf8::Decoded d = utf8::decode(format.substr(i));
            Rune verb = d.rune;
            std::size_t verb_at = i;
            i += static_cast<std::size_t>(d.size);
            // Spaces are skipped before the limit is set, so they do not count towards the width.
            // %c skips none, as a space may be the character wanted.
            if (verb != 'c') skip_space();
            // A percent sign with a width, such as %5%, gets here. It matches one % in the input
            // and uses no operand.
            if (verb == '%') {
                skip_space();
                not_eof();
                if (!accept("%")) fail("missing literal %");
                continue;
            }
            m_arg_limit = m_limit;
            // With %3d on two spaces and 12345, m_count is 2 after the spaces and the limit
            // becomes 5, so the operand is 123 and 45 stays for what follows.
            if (m_count + m_max_width < m_arg_limit) m_arg_limit = m_count + m_max_width;
            if (done >= args.len) fail("too few operands for format '%" + std::string(format.substr(verb_at)) + "'");
            scan_one(verb, args.ptr[done]);
            ++done;
            // Lifts the width again, so the literal text and spaces before the next verb are read
            // without a limit.
            m_arg_limit = m_limit;
        }
        // The operands before the extra ones have already been stored, and done reports how many.
        if (done < args.len) fail("too many operands");
    } catch (ScanFailure& f) {
        return {done, f.err};
    }
    return {done, Error{}};
}

// ---------------------------------------------------------------------------

std::tuple<Int, Error> scan_values(RuneInput& in, ScanMode mode, go::Slice<go::Interface> args) {
    // The Scanner lives for this one call. In kSpace newlines are skipped like spaces, in kLine a
    // newline ends the input, and with neither flag a newline in front of an operand is an error.
    Scanner s(in, mode == ScanMode::kSpace, mode == ScanMode::kLine);
    return s.scan_all(args);
}

std::tuple<Int, Error> scan_format(RuneInput& in, go::String format, go::Slice<go::Interface> args) {
    // With both flags off, skip_space fails on a newline, so newlines in the input have to be
    // matched by newlines in the format.
    Scanner s(in, false, false);
    return s.scan_format(format.view(), args);
}

// Gives scan_one what it needs to find Scan methods and to build their state argument: the
// interface type for the signature, and the handle's pointer type for the value passed.
void set_scan_types(const bind::TypeDesc* scan_state, const bind::TypeDesc* handle_ptr) {
    g_scan_state = scan_state;
    g_handle_ptr_type = bind::runtime_type(handle_ptr);
}

// ScanState's methods, for a script's Scan method. Failures come back as
// errors; SkipSpace has no error result, so its failure is kept and ends
// the scan once the Scan method returns.
std::tuple<Rune, Int, Error> ScanStateHandle::read_rune() {
    if (!scanner) return {0, 0, io::eof()};
    Rune r;
    Int size;
    // Goes through the Scanner rather than straight to the input, so the operand's width also
    // limits what a Scan method can read.
    Error err = scanner->read_rune(&r, &size);
    return {r, size, err};
}

Error ScanStateHandle::unread_rune() {
    if (scanner) scanner->unread();
    return {};
}

void ScanStateHandle::skip_space() {
    if (!scanner) return;
    try {
        scanner->skip_space();
    } catch (ScanFailure& f) {
        scanner->set_pending(f.err);
    }
}

std::tuple<Bytes, Error> ScanStateHandle::token(bool skip, bind::Func<bool(Rune)> f) {
    if (!scanner) return {Bytes{}, io::eof()};
    // The buffer may still hold an earlier token of the same Scan method, and the Scanner's token
    // function appends.
    scanner->buffer().clear();
    try {
        // A nil f means the default rule, a run of non-space runes.
        const std::string& tok = f.is_nil() ? scanner->token(skip, [](Rune r) { return !is_space(r); })
                                            : scanner->token(skip, [&](Rune r) { return f(r); });
        return {make_bytes(tok), Error{}};
    } catch (ScanFailure& e) {
        return {Bytes{}, e.err};
    }
}

std::tuple<Int, bool> ScanStateHandle::width() {
    if (!scanner) return {0, false};
    return scanner->width();
}

// Leaves the buffer untouched and returns the error each time; a Scan method has to read through
// read_rune, which keeps the rune count and the width right.
std::tuple<Int, Error> ScanStateHandle::read(Bytes) {
    return {0, errors::make("ScanState's Read should not be called. Use ReadRune")};
}

}  // namespace goi::stdlib::fmt
