// The byte-level functions of encoding/json: Compact, Indent, HTMLEscape,
// and the texts of the package's errors.
#include <string>

#include "interp/stdlib/json/json.h"
#include "interp/stdlib/json/scanner.h"

namespace goi::stdlib::json {

namespace {

// Rewrites JSON text byte by byte and builds error values with their messages. compact and indent
// feed a Scanner that classifies each byte and finds syntax errors, and both take back what they
// appended when it reports one. html_escape changes the same characters as compact's escaping but
// does not check the syntax. is_valid_number tests a number literal by itself, without the
// Scanner.
constexpr char kHex[] = "0123456789abcdef";

// U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
bool line_separator_at(std::string_view s, std::size_t i) {
    // Needs i inside s; the length test comes before the two later bytes are read. Clearing the
    // lowest bit turns A9 into A8, so one comparison covers both separators.
    return static_cast<std::uint8_t>(s[i]) == 0xE2 && i + 2 < s.size() &&
           static_cast<std::uint8_t>(s[i + 1]) == 0x80 &&
           (static_cast<std::uint8_t>(s[i + 2]) & ~1u) == 0xA8;
}

void newline(std::string& dst, std::string_view prefix, std::string_view indent, int depth) {
    dst += '\n';
    dst += prefix;
    for (int i = 0; i < depth; ++i) dst += indent;
}

}  // namespace

Error Error::syntax(std::string msg, std::int64_t offset) {
    Error e;
    e.kind = Kind::kSyntax;
    e.msg = std::move(msg);
    e.offset = offset;
    return e;
}

Error Error::text_error(std::string msg) {
    Error e;
    e.kind = Kind::kText;
    e.msg = std::move(msg);
    return e;
}

std::string Error::text() const {
    switch (kind) {
        case Kind::kNil: return "";
        case Kind::kSyntax: return msg;
        case Kind::kUnmarshalType:
            // One of the two names is enough to select the struct field wording.
            if (!struct_name.empty() || !field.empty())
                return "json: cannot unmarshal " + value + " into Go struct field " + struct_name + "." + field +
                       " of type " + type->name;
            return "json: cannot unmarshal " + value + " into Go value of type " + type->name;
        case Kind::kInvalidUnmarshal:
            // No type at all means a nil interface was passed. A pointer type falls through to the
            // last return, which words it as a nil pointer.
            if (!type) return "json: Unmarshal(nil)";
            if (type->kind != go::Kind::Pointer) return std::string("json: Unmarshal(non-pointer ") + type->name + ")";
            return std::string("json: Unmarshal(nil ") + type->name + ")";
        case Kind::kUnsupportedType: return std::string("json: unsupported type: ") + type->name;
        case Kind::kUnsupportedValue: return "json: unsupported value: " + msg;
        case Kind::kMarshaler:
            // An empty source_func reads as MarshalJSON, and a nested error's text is preferred to
            // cause_text.
            return "json: error calling " + (source_func.empty() ? std::string("MarshalJSON") : source_func) +
                   " for type " + type->name + ": " + (inner ? inner->text() : cause_text);
        case Kind::kMethod:
        case Kind::kReader: return cause_text;
        case Kind::kText: return msg;
        case Kind::kBase64: return "illegal base64 data at input byte " + std::to_string(offset);
        case Kind::kEOF: return "EOF";
        case Kind::kUnexpectedEOF: return "unexpected EOF";
    }
    return msg;
}

Error compact(std::string& dst, std::string_view src, bool escape_html) {
    // dst may already hold text, so a failure cuts it back to this length instead of clearing it.
    std::size_t orig = dst.size();
    Scanner scan;
    std::size_t start = 0;
    for (std::size_t i = 0; i < src.size(); ++i) {
        auto c = static_cast<std::uint8_t>(src[i]);
        // These characters are legal only inside JSON strings. An escape written for one elsewhere
        // is removed again by the resize below, once the scanner has reported the error.
        if (escape_html && (c == '<' || c == '>' || c == '&')) {
            dst.append(src.substr(start, i - start));
            dst += "\\u00";
            dst += kHex[c >> 4];
            dst += kHex[c & 0xF];
            start = i + 1;
        }
        if (escape_html && line_separator_at(src, i)) {
            dst.append(src.substr(start, i - start));
            dst += "\\u202";
            dst += kHex[static_cast<std::uint8_t>(src[i + 2]) & 0xF];
            // start jumps past all three bytes while i still visits the last two, because the
            // scanner must see every byte. start can therefore be ahead of i, which the guarded
            // append below allows for.
            start = i + 3;
        }
        Op op = scan.step(c);
        // Ops from kSkipSpace upwards are not copied: the run before the byte is flushed and start
        // moves past it.
        if (op >= Op::kSkipSpace) {
            if (op == Op::kError) break;
            if (start < i) dst.append(src.substr(start, i - start));
            start = i + 1;
        }
    }
    // Also catches input that stops in the middle of a value, which no single step reports.
    if (scan.eof() == Op::kError) {
        dst.resize(orig);
        return scan.err();
    }
    if (start < src.size()) dst.append(src.substr(start));
    return {};
}

Error indent(std::string& dst, std::string_view src, std::string_view prefix, std::string_view indent) {
    std::size_t orig = dst.size();
    Scanner scan;
    bool need_indent = false;
    int depth = 0;
    for (char ch : src) {
        auto c = static_cast<std::uint8_t>(ch);
        scan.add_bytes(1);
        Op op = scan.step(c);
        if (op == Op::kSkipSpace) continue;
        if (op == Op::kError) break;
        // The first content after an opening bracket brings the line break and the deeper level
        // that were held back there.
        if (need_indent && op != Op::kEndObject && op != Op::kEndArray) {
            need_indent = false;
            ++depth;
            newline(dst, prefix, indent, depth);
        }
        // Copied before the switch, so a comma or brace inside a string gets no line break.
        if (op == Op::kContinue) {
            dst += ch;
            continue;
        }
        switch (c) {
            case '{':
            case '[':
                // Empty collections stay "{}" and "[]": the line break waits for content.
                need_indent = true;
                dst += ch;
                break;
            case ',':
                dst += ch;
                newline(dst, prefix, indent, depth);
                break;
            case ':':
                dst += ch;
                dst += ' ';
                break;
            case '}':
            case ']':
                // Still set means nothing followed the opening bracket, so depth was not raised
                // and must not be lowered: "[ ]" becomes "[]".
                if (need_indent) {
                    need_indent = false;
                } else {
                    --depth;
                    newline(dst, prefix, indent, depth);
                }
                dst += ch;
                break;
            default: dst += ch;
        }
    }
    if (scan.eof() == Op::kError) {
        dst.resize(orig);
        return scan.err();
    }
    return {};
}

void html_escape(std::string& dst, std::string_view src) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < src.size(); ++i) {
        auto c = static_cast<std::uint8_t>(src[i]);
        if (c == '<' || c == '>' || c == '&') {
            dst.append(src.substr(start, i - start));
            dst += "\\u00";
            dst += kHex[c >> 4];
            dst += kHex[c & 0xF];
            start = i + 1;
        }
        if (line_separator_at(src, i)) {
            dst.append(src.substr(start, i - start));
            dst += "\\u202";
            dst += kHex[static_cast<std::uint8_t>(src[i + 2]) & 0xF];
            // The loop still visits the two skipped bytes, but neither matches a test here, so
            // start stays ahead until i catches up.
            start = i + 3;
        }
    }
    dst.append(src.substr(start));
}

bool is_valid_number(std::string_view s) {
    std::size_t i = 0, n = s.size();
    if (n == 0) return false;
    if (s[i] == '-') {
        if (++i == n) return false;
    }
    auto digit = [&](std::size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
    // A leading zero stands alone: for "01" i stops at 1 and the final comparison fails.
    if (s[i] == '0') {
        ++i;
    } else if (s[i] >= '1' && s[i] <= '9') {
        while (digit(i)) ++i;
    } else {
        return false;
    }
    // The dot is taken only with a digit behind it, so "1." stops at the dot and is rejected.
    if (i + 1 < n && s[i] == '.' && digit(i + 1)) {
        i += 2;
        while (digit(i)) ++i;
    }
    // "1e" fails this test for want of another byte and is rejected at the end; "1e+" is rejected
    // after the sign.
    if (i + 1 < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (s[i] == '+' || s[i] == '-') {
            if (++i == n) return false;
        }
        while (digit(i)) ++i;
    }
    return i == n;
}

}  // namespace goi::stdlib::json
