// The streaming Decoder (with the Token API's state machine) and Encoder.
#include "interp/stdlib/json/stream.h"

namespace goi::stdlib::json {

namespace {

// Reads and writes a stream of JSON values. The decoder keeps unread input in m_buf from m_scanp
// on; read_value() uses the scanner to find where a value stops, and decode_value() then cuts that
// text out and decodes it. token() walks the same buffer piece by piece, with m_state and m_stack
// recording the place inside open arrays and objects, so decode() and token() calls can be mixed.
// The encoder marshals a value, adds a newline, optionally indents, and writes the result in one
// call.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool non_space(std::string_view s) {
    for (char c : s)
        if (!is_space(c)) return true;
    return false;
}

}  // namespace

// Moves the unread bytes to the front, so indexes into m_buf held by a caller are stale
// afterwards. The room doubles the buffer once it holds 512 bytes: 100 unread bytes grow to 612,
// 1024 to 2048. Data and an error can come back from the same read, so callers look at the new
// bytes before the error.
Error StreamDecoder::refill() {
    // Drop what was used, then read at least 512 more bytes' worth of room.
    if (m_scanp > 0) {
        m_scanned += static_cast<std::int64_t>(m_scanp);
        m_buf.erase(0, m_scanp);
        m_scanp = 0;
    }
    std::size_t old = m_buf.size();
    std::size_t room = old < 512 ? 512 : old;
    m_buf.resize(old + room);
    Error err;
    std::size_t n = m_reader.read(m_buf.data() + old, room, err);
    m_buf.resize(old + n);
    return err;
}

// Finds the end of the next value in the buffer, reading more as needed.
Error StreamDecoder::read_value(std::size_t& n) {
    // The same scanner serves value after value, so what the last one left, including an error on
    // the byte after it, is dropped here.
    m_scan.reset();
    std::size_t scanp = m_scanp;
    Error err;
    for (;;) {
        for (; scanp < m_buf.size(); ++scanp) {
            m_scan.add_bytes(1);
            Op op = m_scan.step(static_cast<std::uint8_t>(m_buf[scanp]));
            if (op == Op::kEnd) {
                // The end shows one byte late: that byte belongs to what follows.
                m_scan.add_bytes(-1);
                // n is measured from m_scanp and so includes leading white space. With "12 34" the
                // space at index 2 gives n = 2 and stays in the buffer for the next call.
                n = scanp - m_scanp;
                return {};
            }
            if (op == Op::kEndObject || op == Op::kEndArray) {
                if (m_scan.end_top()) {
                    // A bracket belongs to its value, hence the + 1: for [1] the ']' is at index 2
                    // and n is 3. Returning at once avoids waiting for another byte from the
                    // reader.
                    n = scanp + 1 - m_scanp;
                    return {};
                }
            }
            if (op == Op::kError) {
                // Syntax errors are kept in m_err, and later decode calls return them without
                // reading on.
                m_err = m_scan.err();
                return m_err;
            }
        }
        if (!err.ok()) {
            if (err.kind == Error::Kind::kEOF) {
                // At the end of input a space stands in for the missing next byte, which completes
                // a number, string or literal that ran up to the end.
                if (m_scan.step(' ') == Op::kEnd) {
                    n = scanp - m_scanp;
                    return {};
                }
                // Plain kEOF remains when only white space was left, meaning the stream ended
                // between values; "[1" becomes kUnexpectedEOF instead.
                if (non_space(m_buf)) err.kind = Error::Kind::kUnexpectedEOF;
            }
            m_err = err;
            return err;
        }
        // refill() shifts the buffer, so the position is saved relative to m_scanp. With m_scanp 5
        // and scanp 9, used is 4 and scanning resumes at index 4, without feeding the scanner any
        // byte twice.
        std::size_t used = scanp - m_scanp;
        err = refill();
        scanp = m_scanp + used;
    }
}

// Skips white space but leaves the byte it finds unread, with m_scanp on it; callers that accept
// it advance m_scanp themselves. Errors are returned without being stored in m_err.
Error StreamDecoder::peek(char& c) {
    Error err;
    for (;;) {
        for (std::size_t i = m_scanp; i < m_buf.size(); ++i) {
            if (is_space(m_buf[i])) continue;
            m_scanp = i;
            c = m_buf[i];
            return {};
        }
        if (!err.ok()) return err;
        err = refill();
    }
}

bool StreamDecoder::value_allowed() const {
    return m_state == TokenState::kTopValue || m_state == TokenState::kArrayStart ||
           m_state == TokenState::kArrayValue || m_state == TokenState::kObjectValue;
}

// Called once a value has been consumed, so that a separator or closing bracket is due next. At
// top level the state stays as it is, because values there follow each other without separators.
void StreamDecoder::value_end() {
    if (m_state == TokenState::kArrayStart || m_state == TokenState::kArrayValue)
        m_state = TokenState::kArrayComma;
    else if (m_state == TokenState::kObjectValue)
        m_state = TokenState::kObjectComma;
}

// A Decode in the middle of a token stream first passes the separator.
Error StreamDecoder::prepare_for_decode() {
    // For [1,2], after token() returns '[', the first decode leaves kArrayComma and the second
    // passes the ',' here. kObjectComma is not handled: a key has to come next, so a decode there
    // is refused as not at the beginning of a value.
    if (m_state == TokenState::kArrayComma || m_state == TokenState::kObjectColon) {
        char c = 0;
        Error err = peek(c);
        if (!err.ok()) return err;
        bool array = m_state == TokenState::kArrayComma;
        if (c != (array ? ',' : ':'))
            return Error::syntax(array ? "expected comma after array element" : "expected colon after object key",
                                 input_offset());
        ++m_scanp;
        m_state = array ? TokenState::kArrayValue : TokenState::kObjectValue;
    }
    return {};
}

Error StreamDecoder::decode_value(const go::Type* t, void* p) {
    if (!m_err.ok()) return m_err;
    Error err = prepare_for_decode();
    if (!err.ok()) return err;
    if (!value_allowed()) return Error::syntax("not at beginning of value", input_offset());
    std::size_t n = 0;
    err = read_value(n);
    if (!err.ok()) return err;
    std::string value = m_buf.substr(m_scanp, n);
    // The value is consumed before decoding, and value_end() runs whatever the outcome, so after a
    // type error the next call starts at the following value.
    m_scanp += n;
    // A type error leaves the stream usable, so it is not kept.
    err = decode_into(m_env, value, t, p, m_opt);
    value_end();
    return err;
}

Error StreamDecoder::decode(go::Interface v) {
    if (!m_err.ok()) return m_err;
    if (v.is_nil() || v.type->kind != go::Kind::Pointer || !v.data) {
        // Go reads the value first and then reports the bad target.
        Error err = prepare_for_decode();
        if (!err.ok()) return err;
        if (!value_allowed()) return Error::syntax("not at beginning of value", input_offset());
        std::size_t n = 0;
        err = read_value(n);
        if (!err.ok()) return err;
        m_scanp += n;
        value_end();
        Error inv;
        inv.kind = Error::Kind::kInvalidUnmarshal;
        inv.type = v.type;
        return inv;
    }
    // The target type is the pointer type itself, so its storage is a local word holding the
    // pointer, and the address of that word is passed.
    void* word = v.data;
    return decode_value(v.type, &word);
}

// A comma counts as more, since it is still unread when this is called between elements. An error
// from peek(), end of input included, gives false.
bool StreamDecoder::more() {
    char c = 0;
    Error err = peek(c);
    return err.ok() && c != ']' && c != '}';
}

Error StreamDecoder::token_error(char c) {
    const char* context = " looking for beginning of value";
    switch (m_state) {
        case TokenState::kArrayComma: context = " after array element"; break;
        case TokenState::kObjectKey: context = " looking for beginning of object key string"; break;
        case TokenState::kObjectStart: context = ""; break;  // Go gives no context here
        case TokenState::kObjectColon: context = " after object key"; break;
        case TokenState::kObjectComma: context = " after object key:value pair"; break;
        default: break;
    }
    return Error::syntax("invalid character " + quote_char(static_cast<std::uint8_t>(c)) + context, input_offset());
}

Error StreamDecoder::token(Token& out) {
    out = Token();
    for (;;) {
        char c = 0;
        Error err = peek(c);
        if (!err.ok()) return err;
        switch (c) {
            case '[':
            case '{':
                if (!value_allowed()) return token_error(c);
                ++m_scanp;
                // Saves the state outside the bracket, which says what the finished container will
                // be there. In {"a":[1]} the '[' saves kObjectValue; at ']' it is restored and
                // value_end() turns it into kObjectComma.
                m_stack.push_back(m_state);
                m_state = c == '[' ? TokenState::kArrayStart : TokenState::kObjectStart;
                out.delim = c;
                return {};
            case ']':
            case '}': {
                // The start and comma states are the ones where a close is legal, so [1,] fails in
                // kArrayValue. They are entered after a push, so m_stack has an entry to pop.
                bool ok = c == ']' ? (m_state == TokenState::kArrayStart || m_state == TokenState::kArrayComma)
                                   : (m_state == TokenState::kObjectStart || m_state == TokenState::kObjectComma);
                if (!ok) return token_error(c);
                ++m_scanp;
                m_state = m_stack.back();
                m_stack.pop_back();
                value_end();
                out.delim = c;
                return {};
            }
            case ':':
                if (m_state != TokenState::kObjectColon) return token_error(c);
                ++m_scanp;
                m_state = TokenState::kObjectValue;
                // Separators yield no token; the loop goes on to the one behind them.
                continue;
            case ',':
                if (m_state == TokenState::kArrayComma) {
                    ++m_scanp;
                    m_state = TokenState::kArrayValue;
                    continue;
                }
                if (m_state == TokenState::kObjectComma) {
                    ++m_scanp;
                    m_state = TokenState::kObjectKey;
                    continue;
                }
                return token_error(c);
            default: {
                if (c == '"' && (m_state == TokenState::kObjectStart || m_state == TokenState::kObjectKey)) {
                    // An object key: decoded as a string, then a colon is due.
                    TokenState saved = m_state;
                    // The key goes through decode_value(), which would refuse it in a key state.
                    // kTopValue lets it pass, and value_end() leaves that state alone; the saved
                    // state is put back so that a failed key does not change the position.
                    m_state = TokenState::kTopValue;
                    go::String key;
                    err = decode_value(m_env.types.string, &key);
                    m_state = saved;
                    if (!err.ok()) return err;
                    m_state = TokenState::kObjectColon;
                    out.value = go::Interface::box(m_env.types.string, &key);
                    return {};
                }
                if (!value_allowed()) return token_error(c);
                go::Interface v;
                // Strings, numbers and literals are decoded whole as an any value. decode_value()
                // also runs value_end(), so the state needs no update here.
                err = decode_value(m_env.types.any, &v);
                if (!err.ok()) return err;
                out.value = v;
                return {};
            }
        }
    }
}

Error StreamEncoder::encode(go::Interface v) {
    if (!m_err.ok()) return m_err;
    std::string flat;
    EncodeOptions compact_opt;
    compact_opt.escape_html = m_opt.escape_html;
    Error err = marshal(m_env, v, flat, compact_opt);
    // A marshalling failure happens before anything is written and is not kept, so the next value
    // can still be encoded.
    if (!err.ok()) return err;
    flat += '\n';
    std::string out;
    if (!m_opt.prefix.empty() || !m_opt.indent.empty()) {
        err = indent(out, flat, m_opt.prefix, m_opt.indent);
        if (!err.ok()) return err;
    } else {
        out.swap(flat);
    }
    err = m_writer.write(out);
    // A write error is kept, and later encode calls return it without writing again.
    if (!err.ok()) m_err = err;
    return err;
}

}  // namespace goi::stdlib::json
