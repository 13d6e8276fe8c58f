// The JSON scanner: a byte-at-a-time state machine that checks JSON syntax
// and tells its callers where values begin and end. Valid, Compact, Indent
// and the streaming Decoder run on it; its errors are Go's SyntaxError
// texts ("invalid character 'x' looking for beginning of value").
//
// Nesting deeper than kMaxDepth is refused ("exceeded max depth"), so the
// decoder's recursion over checked data is bounded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interp/stdlib/json/json.h"

namespace goi::stdlib::json {

inline constexpr int kMaxDepth = 10000;

// What one byte did.
enum class Op : std::uint8_t {
    kContinue,      // inside a literal, or an uninteresting byte
    kBeginLiteral,  // the first byte of a string, number, true, false or null
    kBeginObject,   // '{'
    kObjectKey,     // the ':' after a key
    kObjectValue,   // the ',' after a value in an object
    kEndObject,     // '}' (the byte itself, which ends a value)
    kBeginArray,    // '['
    kArrayValue,    // the ',' after an array element
    kEndArray,      // ']'
    kSkipSpace,     // white space between tokens
    kEnd,           // the top-level value ended before this byte (a number's end)
    kError,         // see err()
};

class Scanner {
  public:
    Scanner() { reset(); }

    // Forgets the state (not the byte count); ready for a new top-level value.
    void reset();

    // Feeds one byte. The caller counts the byte first (add_bytes).
    Op step(std::uint8_t c);
    // The end of input: kEnd when a complete value was read, else kError.
    Op eof();

    const Error& err() const { return m_err; }
    bool end_top() const { return m_end_top; }
    // Bytes counted so far; SyntaxError offsets are this count.
    std::int64_t bytes() const { return m_bytes; }
    void add_bytes(std::int64_t n) { m_bytes += n; }
    void set_bytes(std::int64_t n) { m_bytes = n; }

  private:
    enum class State : std::uint8_t {
        kBeginValueOrEmpty,   // after '['
        kBeginValue,
        kBeginStringOrEmpty,  // after '{'
        kBeginString,         // after ',' in an object
        kEndValue,
        kEndTop,
        kInString,
        kInStringEsc,
        kInStringEscU,
        kInStringEscU1,
        kInStringEscU12,
        kInStringEscU123,
        kNeg,
        k1,
        k0,
        kDot,
        kDot0,
        kE,
        kESign,
        kE0,
        kT, kTr, kTru,
        kF, kFa, kFal, kFals,
        kN, kNu, kNul,
        kError,
    };
    enum class Parse : std::uint8_t { kObjectKey, kObjectValue, kArrayValue };

    Op begin_value(std::uint8_t c);
    Op end_value(std::uint8_t c);
    Op push(Parse p);
    Op error(std::uint8_t c, const char* context);
    Op literal_byte(std::uint8_t c, std::uint8_t want, State next, const char* context);

    State m_state = State::kBeginValue;
    std::vector<Parse> m_stack;
    bool m_end_top = false;
    Error m_err;
    std::int64_t m_bytes = 0;
};

// Go's quoteChar: how a byte is shown in an error ('x', '\'', '"', '\x01').
std::string quote_char(std::uint8_t c);

// Checks that data is one JSON value (with white space around it).
Error check_valid(std::string_view data);

}  // namespace goi::stdlib::json
