// The JSON syntax state machine (see scanner.h). Each state names what the
// next byte may be; a byte that ends a number or a literal is handed on to
// the end-of-value state, because only the following byte shows where a
// number ends.
#include "interp/stdlib/json/scanner.h"

#include "interp/stdlib/strconv/strconv.h"

namespace goi::stdlib::json {

namespace {

// Checks JSON syntax one byte at a time, with no recursion and no copy of the input. A caller
// counts a byte, passes it to step(), and reads the returned Op; step() dispatches on m_state,
// while m_stack remembers for each open object or array what the value now ending stands for.
// Bytes that open a value go through begin_value(), bytes that follow one through end_value().
// After the last byte eof() must be called, since a top-level number, string or literal is not
// known to be complete until something follows it.
bool is_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool is_hex(std::uint8_t c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// The two quote characters are written out by hand because the rest is quoted for double quotes
// and then rewrapped in single ones.
std::string quote_char(std::uint8_t c) {
    if (c == '\'') return "'\\''";
    if (c == '"') return "'\"'";
    // The byte as a rune, quoted the way strconv.Quote shows it.
    std::string utf8;
    if (c < 0x80) {
        utf8 += static_cast<char>(c);
    } else {
        // Bytes from 0x80 up become the two-byte UTF-8 form of the code point with the same
        // number: 0xE9 gives 0xC3 0xA9.
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    std::string q;
    strconv::put_quoted(q, utf8, '"', strconv::QuoteMode::kPrintable);
    // Swaps the outer double quotes for single ones: a three-character "x" keeps substr(1, 1) and
    // comes back as 'x'.
    return "'" + q.substr(1, q.size() - 2) + "'";
}

// Clears m_end_top and m_err along with the state because eof() looks at both first; a leftover
// from the previous value would decide the result of the next one.
void Scanner::reset() {
    m_state = State::kBeginValue;
    m_stack.clear();
    m_end_top = false;
    m_err = Error();
}

// kError is a sticky state: step() then returns kError without coming back here, so the first
// message and its offset survive until reset(). The offset includes the offending byte, since the
// caller has already counted it.
Op Scanner::error(std::uint8_t c, const char* context) {
    m_state = State::kError;
    m_err = Error::syntax("invalid character " + quote_char(c) + " " + context, m_bytes);
    return Op::kError;
}

// The entry is pushed before the size is tested, so 10000 open containers pass and the 10001st
// fails. No message is recorded here; begin_value() does that, as it has the byte to show.
Op Scanner::push(Parse p) {
    m_stack.push_back(p);
    if (m_stack.size() <= static_cast<std::size_t>(kMaxDepth)) return Op::kContinue;
    return Op::kError;
}

Op Scanner::begin_value(std::uint8_t c) {
    if (is_space(c)) {
        m_state = State::kBeginValue;
        return Op::kSkipSpace;
    }
    switch (c) {
        case '{':
            // The state is set before the push so that error() can still overwrite it with kError
            // when the depth limit is hit.
            m_state = State::kBeginStringOrEmpty;
            if (push(Parse::kObjectKey) == Op::kError) return error(c, "exceeded max depth");
            return Op::kBeginObject;
        case '[':
            m_state = State::kBeginValueOrEmpty;
            if (push(Parse::kArrayValue) == Op::kError) return error(c, "exceeded max depth");
            return Op::kBeginArray;
        case '"': m_state = State::kInString; return Op::kBeginLiteral;
        case '-': m_state = State::kNeg; return Op::kBeginLiteral;
        // A leading zero gets its own state, which accepts no further digit. In [01] the 1
        // therefore reaches end_value() and is refused as "after array element".
        case '0': m_state = State::k0; return Op::kBeginLiteral;
        case 't': m_state = State::kT; return Op::kBeginLiteral;
        case 'f': m_state = State::kF; return Op::kBeginLiteral;
        case 'n': m_state = State::kN; return Op::kBeginLiteral;
        default:
            if (c >= '1' && c <= '9') {
                m_state = State::k1;
                return Op::kBeginLiteral;
            }
            return error(c, "looking for beginning of value");
    }
}

Op Scanner::end_value(std::uint8_t c) {
    if (m_stack.empty()) {
        // The top-level value ended before this byte.
        m_state = State::kEndTop;
        m_end_top = true;
        // Returns kEnd even when the byte is bad, because the value before it is complete. For
        // "1x" the error is only recorded; it surfaces at the next step() or in eof().
        if (!is_space(c)) error(c, "after top-level value");
        return Op::kEnd;
    }
    if (is_space(c)) {
        m_state = State::kEndValue;
        return Op::kSkipSpace;
    }
    // Closing the outermost container sets m_end_top at once, on the bracket itself. The caller
    // still gets kEndObject or kEndArray, so it has to ask end_top() to learn that the whole value
    // is done.
    auto pop = [&] {
        m_stack.pop_back();
        if (m_stack.empty()) {
            m_state = State::kEndTop;
            m_end_top = true;
        } else {
            m_state = State::kEndValue;
        }
    };
    switch (m_stack.back()) {
        case Parse::kObjectKey:
            if (c == ':') {
                // The top entry is replaced, not pushed, so the stack depth counts open
                // containers. For {"a":1,"b":2} the one entry goes key, value, key, value and is
                // then popped.
                m_stack.back() = Parse::kObjectValue;
                m_state = State::kBeginValue;
                return Op::kObjectKey;
            }
            return error(c, "after object key");
        case Parse::kObjectValue:
            if (c == ',') {
                m_stack.back() = Parse::kObjectKey;
                // Goes to kBeginString, not kBeginStringOrEmpty, so {"a":1,} is refused at the
                // brace.
                m_state = State::kBeginString;
                return Op::kObjectValue;
            }
            if (c == '}') {
                pop();
                return Op::kEndObject;
            }
            return error(c, "after object key:value pair");
        case Parse::kArrayValue:
            if (c == ',') {
                // Plain kBeginValue does not accept ']', which is what rejects [1,].
                m_state = State::kBeginValue;
                return Op::kArrayValue;
            }
            if (c == ']') {
                pop();
                return Op::kEndArray;
            }
            return error(c, "after array element");
    }
    return error(c, "");
}

// After the last letter the state is kEndValue, so the literal's end is reported with the
// following byte. In "trux" the x fails against the wanted 'e'.
Op Scanner::literal_byte(std::uint8_t c, std::uint8_t want, State next, const char* context) {
    if (c != want) return error(c, context);
    if (next == State::kEndValue) {
        m_state = State::kEndValue;
    } else {
        m_state = next;
    }
    return Op::kContinue;
}

Op Scanner::step(std::uint8_t c) {
    switch (m_state) {
        case State::kBeginValueOrEmpty:
            // White space must be taken here and not by begin_value(), which would move to
            // kBeginValue and make "[ ]" an error.
            if (is_space(c)) return Op::kSkipSpace;
            if (c == ']') return end_value(c);
            return begin_value(c);
        case State::kBeginValue: return begin_value(c);
        case State::kBeginStringOrEmpty:
            if (is_space(c)) return Op::kSkipSpace;
            if (c == '}') {
                // An empty object has no key to finish, so the entry is switched to kObjectValue;
                // otherwise end_value() would demand a ':' instead of accepting '}'.
                m_stack.back() = Parse::kObjectValue;
                return end_value(c);
            }
            [[fallthrough]];
        case State::kBeginString:
            if (is_space(c)) {
                m_state = State::kBeginString;
                return Op::kSkipSpace;
            }
            if (c == '"') {
                m_state = State::kInString;
                return Op::kBeginLiteral;
            }
            return error(c, "looking for beginning of object key string");
        case State::kEndValue: return end_value(c);
        case State::kEndTop:
            if (!is_space(c)) error(c, "after top-level value");
            return Op::kEnd;
        case State::kInString:
            if (c == '"') {
                // Keys and string values share this path; end_value() tells them apart by the top
                // of m_stack.
                m_state = State::kEndValue;
                return Op::kContinue;
            }
            if (c == '\\') {
                m_state = State::kInStringEsc;
                return Op::kContinue;
            }
            // Raw control bytes below 0x20 are refused, while bytes from 0x80 up pass without any
            // UTF-8 check.
            if (c < 0x20) return error(c, "in string literal");
            return Op::kContinue;
        case State::kInStringEsc:
            switch (c) {
                case 'b': case 'f': case 'n': case 'r': case 't': case '\\': case '/': case '"':
                    m_state = State::kInString;
                    return Op::kContinue;
                case 'u': m_state = State::kInStringEscU; return Op::kContinue;
                default: return error(c, "in string escape code");
            }
        case State::kInStringEscU:
        case State::kInStringEscU1:
        case State::kInStringEscU12:
        case State::kInStringEscU123:
            if (!is_hex(c)) return error(c, "in \\u hexadecimal character escape");
            m_state = m_state == State::kInStringEscU123 ? State::kInString
                                                          : static_cast<State>(static_cast<int>(m_state) + 1);
            return Op::kContinue;
        case State::kNeg:
            if (c == '0') {
                m_state = State::k0;
                return Op::kContinue;
            }
            if (c >= '1' && c <= '9') {
                m_state = State::k1;
                return Op::kContinue;
            }
            return error(c, "in numeric literal");
        case State::k1:
            if (is_digit(c)) return Op::kContinue;
            // Past its digits, a number starting with 1 to 9 may continue just as one starting
            // with 0 does.
            [[fallthrough]];
        case State::k0:
            if (c == '.') {
                m_state = State::kDot;
                return Op::kContinue;
            }
            if (c == 'e' || c == 'E') {
                m_state = State::kE;
                return Op::kContinue;
            }
            return end_value(c);
        case State::kDot:
            if (is_digit(c)) {
                m_state = State::kDot0;
                return Op::kContinue;
            }
            return error(c, "after decimal point in numeric literal");
        case State::kDot0:
            if (is_digit(c)) return Op::kContinue;
            if (c == 'e' || c == 'E') {
                m_state = State::kE;
                return Op::kContinue;
            }
            return end_value(c);
        case State::kE:
            if (c == '+' || c == '-') {
                m_state = State::kESign;
                return Op::kContinue;
            }
            // The sign is optional but allowed once: 1e5 and 1e+5 pass, 1e+-5 fails in kESign.
            [[fallthrough]];
        case State::kESign:
            if (is_digit(c)) {
                m_state = State::kE0;
                return Op::kContinue;
            }
            return error(c, "in exponent of numeric literal");
        case State::kE0:
            if (is_digit(c)) return Op::kContinue;
            return end_value(c);
        case State::kT: return literal_byte(c, 'r', State::kTr, "in literal true (expecting 'r')");
        case State::kTr: return literal_byte(c, 'u', State::kTru, "in literal true (expecting 'u')");
        case State::kTru: return literal_byte(c, 'e', State::kEndValue, "in literal true (expecting 'e')");
        case State::kF: return literal_byte(c, 'a', State::kFa, "in literal false (expecting 'a')");
        case State::kFa: return literal_byte(c, 'l', State::kFal, "in literal false (expecting 'l')");
        case State::kFal: return literal_byte(c, 's', State::kFals, "in literal false (expecting 's')");
        case State::kFals: return literal_byte(c, 'e', State::kEndValue, "in literal false (expecting 'e')");
        case State::kN: return literal_byte(c, 'u', State::kNu, "in literal null (expecting 'u')");
        case State::kNu: return literal_byte(c, 'l', State::kNul, "in literal null (expecting 'l')");
        case State::kNul: return literal_byte(c, 'l', State::kEndValue, "in literal null (expecting 'l')");
        case State::kError: return Op::kError;
    }
    return Op::kError;
}

Op Scanner::eof() {
    // Comes before the m_end_top test because both can be set: after "1 x" the value has ended,
    // yet the x left an error.
    if (!m_err.ok()) return Op::kError;
    if (m_end_top) return Op::kEnd;
    // A pending number ends at the end of input; anything else is cut short.
    step(' ');
    // The space also completes a top-level string or literal whose last byte has been read. Inside
    // an open string it is ordinary content, so "abc without its closing quote falls through to
    // the error below, as does empty input.
    if (m_end_top) return Op::kEnd;
    if (m_err.ok()) m_err = Error::syntax("unexpected end of JSON input", m_bytes);
    return Op::kError;
}

Error check_valid(std::string_view data) {
    Scanner s;
    for (char ch : data) {
        s.add_bytes(1);
        // kEnd does not stop the loop: trailing white space keeps returning it, and a bad trailing
        // byte is caught by a later step or by eof(). For "1x" eof() reports the x at offset 2.
        if (s.step(static_cast<std::uint8_t>(ch)) == Op::kError) return s.err();
    }
    if (s.eof() == Op::kError) return s.err();
    return {};
}

bool valid(std::string_view data) { return check_valid(data).ok(); }

}  // namespace goi::stdlib::json
