// bytes.Buffer in Go's layout, with Go's growth (a first 64-byte array,
// sliding the contents down when half the capacity is free, else doubling
// to the allocator's size class), its read/unread state machine and its
// panic texts. ReadFrom and WriteTo, which call io interfaces, belong to the
// binding; errors come back as BufferErr for it to map to io.EOF and the
// package's error values.
#pragma once

#include <tuple>

#include "interp/runtime/value.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib::bytes {

using go::Int;

// The error results of Buffer methods.
enum class BufferErr : std::uint8_t {
    kNil,
    kEOF,         // io.EOF
    kUnreadRune,  // "bytes.Buffer: UnreadRune: previous operation was not a successful ReadRune"
    kUnreadByte,  // "bytes.Buffer: UnreadByte: previous operation was not a successful read"
};
const char* buffer_err_text(BufferErr e);

struct Buffer {
    Bytes buf;                  // contents are buf[off:len(buf)]
    Int off = 0;                // read position
    std::int8_t last_read = 0;  // Go's readOp: -1 read, 0 invalid, 1..4 rune width

    Bytes bytes() const;        // Bytes()
    go::String string() const;  // String(); the binding gives "<nil>" for a nil *Buffer
    Int len() const;            // Len()
    Int cap() const;            // Cap()
    void truncate(Int n);       // panics "bytes.Buffer: truncation out of range"
    void reset();
    void grow(Int n);  // panics "bytes.Buffer.Grow: negative count"
    std::tuple<Int, BufferErr> write(Bytes p);
    std::tuple<Int, BufferErr> write_string(go::String s);
    BufferErr write_byte(std::uint8_t c);
    std::tuple<Int, BufferErr> write_rune(std::int32_t r);
    std::tuple<Int, BufferErr> read(Bytes p);
    Bytes next(Int n);
    std::tuple<std::uint8_t, BufferErr> read_byte();
    std::tuple<std::int32_t, Int, BufferErr> read_rune();
    BufferErr unread_rune();
    BufferErr unread_byte();
    std::tuple<Bytes, BufferErr> read_bytes(std::uint8_t delim);
    std::tuple<go::String, BufferErr> read_string(std::uint8_t delim);

  private:
    bool empty() const { return buf.len <= off; }
    // Makes room for n more bytes and returns where they start.
    Int grow_by(Int n);
    std::tuple<Bytes, BufferErr> read_slice(std::uint8_t delim);
};
static_assert(sizeof(Buffer) == 40);

Buffer* new_buffer(Bytes buf);            // bytes.NewBuffer
Buffer* new_buffer_string(go::String s);  // bytes.NewBufferString

}  // namespace goi::stdlib::bytes
