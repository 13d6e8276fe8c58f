// strings.Reader and bytes.Reader in Go's layout: reading, unreading and
// seeking over an immutable source, with Go's error texts. WriteTo, which
// calls an io.Writer, belongs to the binding.
#pragma once

#include <tuple>

#include "interp/runtime/value.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib {

// The error results of Reader methods.
enum class ReaderErr : std::uint8_t {
    kNil,
    kEOF,                // io.EOF
    kNegativeOffset,     // "<pkg>.Reader.ReadAt: negative offset"
    kUnreadByteAtStart,  // "<pkg>.Reader.UnreadByte: at beginning of <string|slice>"
    kUnreadRuneAtStart,  // "<pkg>.Reader.UnreadRune: at beginning of <string|slice>"
    kUnreadRuneNotRune,  // "<pkg>.Reader.UnreadRune: previous operation was not ReadRune"
    kInvalidWhence,      // "<pkg>.Reader.Seek: invalid whence"
    kNegativePosition,   // "<pkg>.Reader.Seek: negative position"
};

// The Reader over Src (go::String for strings.Reader, Bytes for bytes.Reader).
template <typename Src>
struct BasicReader {
    Src s;
    std::int64_t i = 0;      // read position
    go::Int prev_rune = -1;  // start of the last rune read, or -1

    go::Int len() const;                         // Len(): unread bytes
    std::int64_t size() const { return s.len; }  // Size()
    std::tuple<go::Int, ReaderErr> read(Bytes b);
    std::tuple<go::Int, ReaderErr> read_at(Bytes b, std::int64_t off) const;
    std::tuple<std::uint8_t, ReaderErr> read_byte();
    ReaderErr unread_byte();
    std::tuple<std::int32_t, go::Int, ReaderErr> read_rune();
    ReaderErr unread_rune();
    // whence: 0 io.SeekStart, 1 io.SeekCurrent, 2 io.SeekEnd.
    std::tuple<std::int64_t, ReaderErr> seek(std::int64_t offset, go::Int whence);
    void reset(Src src) { *this = BasicReader{src, 0, -1}; }
};

namespace strings {
using Reader = BasicReader<go::String>;
static_assert(sizeof(Reader) == 32);
Reader* new_reader(go::String s);  // strings.NewReader
const char* reader_err_text(ReaderErr e);
}  // namespace strings

namespace bytes {
using Reader = BasicReader<Bytes>;
static_assert(sizeof(Reader) == 40);
Reader* new_reader(Bytes b);  // bytes.NewReader
const char* reader_err_text(ReaderErr e);
}  // namespace bytes

}  // namespace goi::stdlib
