// json.Decoder and json.Encoder over reader and writer interfaces that the
// binding implements with the script's io.Reader and io.Writer.
//
//   json::StreamDecoder dec(env, reader);
//   json::Error err = dec.decode(target);   // kEOF at the end of the stream
//
// The decoder reads ahead into its buffer; Buffered() is what it read but
// did not use. A syntax error or a reader error is kept and returned by
// every later call, as Go does; a type error is not (the stream is still
// in step).
//
// Both classes may hold a Go error value (a reader's or writer's), so the
// binding keeps them in memory the collector scans (go::alloc and
// placement new), not on the C++ heap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interp/stdlib/json/json.h"
#include "interp/stdlib/json/scanner.h"

namespace goi::stdlib::json {

class Reader {
  public:
    virtual ~Reader() = default;
    // Reads up to n bytes into buf; the count, and kEOF or kReader (cause
    // set) when the reader returned an error with them.
    virtual std::size_t read(char* buf, std::size_t n, Error& err) = 0;
};

class Writer {
  public:
    virtual ~Writer() = default;
    // Writes all of data; a kReader-kind error (cause set) on failure.
    virtual Error write(std::string_view data) = 0;
};

// A json.Token: a Delim ('[', ']', '{', '}') or a value: bool, float64,
// Number, string or nil, boxed with the Env's descriptors.
struct Token {
    char delim = 0;  // non-zero: a Delim
    go::Interface value;
};

class StreamDecoder {
  public:
    StreamDecoder(Env& env, Reader& reader) : m_env(env), m_reader(reader) {}

    void use_number() { m_opt.use_number = true; }
    void disallow_unknown_fields() { m_opt.disallow_unknown_fields = true; }

    // Decode(v): v must hold a non-nil pointer.
    Error decode(go::Interface v);
    // Whether another element or value follows in the current array or object.
    bool more();
    // Token(): the next token; kEOF at the end of input.
    Error token(Token& out);
    // Buffered(): the unread part of the buffer.
    std::string_view buffered() const { return std::string_view(m_buf).substr(m_scanp); }
    // InputOffset(): bytes of input before the current position.
    std::int64_t input_offset() const { return m_scanned + static_cast<std::int64_t>(m_scanp); }

  private:
    enum class TokenState : std::uint8_t {
        kTopValue,
        kArrayStart,
        kArrayValue,
        kArrayComma,
        kObjectStart,
        kObjectKey,
        kObjectColon,
        kObjectValue,
        kObjectComma,
    };

    Error read_value(std::size_t& n);
    Error refill();
    Error peek(char& c);
    Error prepare_for_decode();
    bool value_allowed() const;
    void value_end();
    Error token_error(char c);
    Error decode_value(const go::Type* t, void* p);

    Env& m_env;
    Reader& m_reader;
    DecodeOptions m_opt;
    std::string m_buf;
    std::size_t m_scanp = 0;     // start of unread data in m_buf
    std::int64_t m_scanned = 0;  // bytes dropped from the front of m_buf
    Scanner m_scan;
    Error m_err;  // sticky: syntax or reader error
    TokenState m_state = TokenState::kTopValue;
    std::vector<TokenState> m_stack;
};

class StreamEncoder {
  public:
    StreamEncoder(Env& env, Writer& writer) : m_env(env), m_writer(writer) {}

    void set_escape_html(bool on) { m_opt.escape_html = on; }
    void set_indent(std::string prefix, std::string indent) {
        m_opt.prefix = std::move(prefix);
        m_opt.indent = std::move(indent);
    }
    // Encode(v): the value's JSON and a newline, written in one call.
    Error encode(go::Interface v);

  private:
    Env& m_env;
    Writer& m_writer;
    EncodeOptions m_opt;
    Error m_err;  // sticky: a write error
};

}  // namespace goi::stdlib::json
