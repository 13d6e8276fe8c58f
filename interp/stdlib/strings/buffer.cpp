// bytes.Buffer.
#include "interp/stdlib/strings/buffer.h"

#include <cstring>
#include <limits>

#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::bytes {

namespace {

// Implements a growable byte queue: writes append at buf.len, reads advance off, and the unread
// bytes lie between the two. Each write method goes through grow_by, which makes room and already
// extends buf.len, so the caller must fill or give back that space. Reads record in last_read what
// can be undone, and the unread methods consume that record, so only one step back is possible.
// Slices from bytes() and next() point into the array and hold their contents only until the
// buffer is changed.
constexpr Int kSmallBufferSize = 64;
constexpr std::int8_t kOpRead = -1;
constexpr std::int8_t kOpInvalid = 0;

Bytes alloc_bytes(Int len, Int cap) {
    return {static_cast<std::uint8_t*>(go::alloc_atomic(static_cast<std::size_t>(cap))), len, cap};
}

}  // namespace

const char* buffer_err_text(BufferErr e) {
    switch (e) {
        case BufferErr::kNil:
            return "";
        case BufferErr::kEOF:
            return "EOF";
        case BufferErr::kUnreadRune:
            return "bytes.Buffer: UnreadRune: previous operation was not a successful ReadRune";
        case BufferErr::kUnreadByte:
            return "bytes.Buffer: UnreadByte: previous operation was not a successful read";
    }
    return "";
}

Bytes Buffer::bytes() const {
    if (buf.ptr == nullptr) return {};
    return {buf.ptr + off, buf.len - off, buf.cap - off};
}

go::String Buffer::string() const { return make_string(view(bytes())); }
Int Buffer::len() const { return buf.len - off; }
Int Buffer::cap() const { return buf.cap; }

void Buffer::truncate(Int n) {
    // Zero goes through reset, which also gives back the consumed prefix. Otherwise n counts
    // unread bytes, so off is added: with off 3, truncate(2) sets buf.len to 5.
    if (n == 0) {
        reset();
        return;
    }
    last_read = kOpInvalid;
    if (n < 0 || n > len()) panic_value("bytes.Buffer: truncation out of range");
    buf.len = off + n;
}

// Keeps the array, so the capacity survives and later writes reuse it.
void Buffer::reset() {
    buf.len = 0;
    off = 0;
    last_read = kOpInvalid;
}

Int Buffer::grow_by(Int n) {
    Int m = len();
    if (m == 0 && off != 0) reset();  // empty: start over at the front
    if (n <= buf.cap - buf.len) {
        Int at = buf.len;
        buf.len += n;
        return at;
    }
    if (buf.ptr == nullptr && n <= kSmallBufferSize) {
        buf = alloc_bytes(n, kSmallBufferSize);
        return 0;
    }
    Int c = buf.cap;
    // Sliding requires m + n to fit in half the capacity, so at least half the array is free
    // afterwards and small writes don't each trigger a move. With c = 64 and m = 10, n = 20 slides
    // (the limit is 22) and n = 23 allocates.
    if (n <= c / 2 - m) {
        // Slide the unread bytes down rather than allocate.
        std::memmove(buf.ptr, buf.ptr + off, static_cast<std::size_t>(m));
    } else if (c > std::numeric_limits<Int>::max() - c - n) {
        // The test subtracts from the maximum instead of adding, so it can't overflow itself.
        panic_value("bytes.Buffer: too large");
    } else {
        // Go sizes for the unread bytes plus the consumed prefix plus n, at
        // least twice the capacity past the read position.
        Int want = std::max(m + off + n, 2 * (c - off));
        Bytes nb = alloc_bytes(0, go::grown_capacity(0, want, 1));
        if (m > 0) std::memcpy(nb.ptr, buf.ptr + off, static_cast<std::size_t>(m));
        buf = nb;
    }
    // Both the slide and the new array put the unread bytes at the front. off changes only now
    // because both copies read from the old position.
    off = 0;
    buf.len = m + n;
    return m;
}

void Buffer::grow(Int n) {
    if (n < 0) panic_value("bytes.Buffer.Grow: negative count");
    Int m = grow_by(n);
    // grow_by counted the n bytes as contents; this takes them back and leaves only the capacity.
    // m is an array index, not the unread length.
    buf.len = m;
}

std::tuple<Int, BufferErr> Buffer::write(Bytes p) {
    last_read = kOpInvalid;
    Int m = grow_by(p.len);
    if (p.len > 0) std::memmove(buf.ptr + m, p.ptr, static_cast<std::size_t>(p.len));
    return {p.len, BufferErr::kNil};
}

std::tuple<Int, BufferErr> Buffer::write_string(go::String s) {
    last_read = kOpInvalid;
    Int m = grow_by(s.len);
    if (s.len > 0) std::memmove(buf.ptr + m, s.ptr, static_cast<std::size_t>(s.len));
    return {s.len, BufferErr::kNil};
}

BufferErr Buffer::write_byte(std::uint8_t c) {
    last_read = kOpInvalid;
    Int m = grow_by(1);
    buf.ptr[m] = c;
    return BufferErr::kNil;
}

std::tuple<Int, BufferErr> Buffer::write_rune(std::int32_t r) {
    // The unsigned cast makes a negative r large, so it goes to encode instead of being cut to one
    // byte.
    if (static_cast<std::uint32_t>(r) < utf8::kRuneSelf) {
        (void)write_byte(static_cast<std::uint8_t>(r));
        return {1, BufferErr::kNil};
    }
    last_read = kOpInvalid;
    // The width is known only after encoding, so the maximum is reserved and buf.len then cut
    // back: U+00E9 keeps 2 bytes.
    Int m = grow_by(utf8::kUtfMax);
    int n = utf8::encode(buf.ptr + m, r);
    buf.len = m + n;
    return {n, BufferErr::kNil};
}

std::tuple<Int, BufferErr> Buffer::read(Bytes p) {
    last_read = kOpInvalid;
    if (empty()) {
        reset();
        if (p.len == 0) return {0, BufferErr::kNil};
        return {0, BufferErr::kEOF};
    }
    Int n = std::min(p.len, len());
    std::memmove(p.ptr, buf.ptr + off, static_cast<std::size_t>(n));
    off += n;
    // A zero-length read leaves nothing to unread.
    if (n > 0) last_read = kOpRead;
    return {n, BufferErr::kNil};
}

Bytes Buffer::next(Int n) {
    last_read = kOpInvalid;
    Int m = len();
    if (n > m) n = m;
    Bytes data{buf.ptr ? buf.ptr + off : nullptr, n, buf.cap - off};
    off += n;
    if (n > 0) last_read = kOpRead;
    return data;
}

std::tuple<std::uint8_t, BufferErr> Buffer::read_byte() {
    if (empty()) {
        reset();
        return {0, BufferErr::kEOF};
    }
    std::uint8_t c = buf.ptr[off++];
    last_read = kOpRead;
    return {c, BufferErr::kNil};
}

std::tuple<std::int32_t, Int, BufferErr> Buffer::read_rune() {
    if (empty()) {
        reset();
        return {0, 0, BufferErr::kEOF};
    }
    auto d = utf8::decode(buf.ptr + off, buf.len - off);
    off += d.size;
    // A positive width marks a rune read, which both unread methods accept.
    last_read = static_cast<std::int8_t>(d.size);
    return {d.rune, d.size, BufferErr::kNil};
}

BufferErr Buffer::unread_rune() {
    if (last_read <= kOpInvalid) return BufferErr::kUnreadRune;
    // grow can slide the contents and zero off while last_read stays set; this test keeps off from
    // going negative.
    if (off >= last_read) off -= last_read;
    last_read = kOpInvalid;
    return BufferErr::kNil;
}

BufferErr Buffer::unread_byte() {
    // Accepts a rune read too, but then steps back one byte, not the whole rune.
    if (last_read == kOpInvalid) return BufferErr::kUnreadByte;
    last_read = kOpInvalid;
    if (off > 0) --off;
    return BufferErr::kNil;
}

std::tuple<Bytes, BufferErr> Buffer::read_slice(std::uint8_t delim) {
    const void* p = off < buf.len
                        ? std::memchr(buf.ptr + off, delim, static_cast<std::size_t>(buf.len - off))
                        : nullptr;
    // end is an index from the start of the array, one past the delimiter, or buf.len when there
    // is none.
    Int end = p ? static_cast<const std::uint8_t*>(p) - buf.ptr + 1 : buf.len;
    Bytes line{buf.ptr ? buf.ptr + off : nullptr, end - off, buf.cap - off};
    off = end;
    last_read = kOpRead;
    return {line, p ? BufferErr::kNil : BufferErr::kEOF};
}

std::tuple<Bytes, BufferErr> Buffer::read_bytes(std::uint8_t delim) {
    auto [slice, err] = read_slice(delim);
    // With no bytes read the result is nil, as append_bytes returns its base unchanged.
    return {append_bytes(Bytes{}, view(slice)), err};  // a copy, as append([]byte(nil), ...)
}

std::tuple<go::String, BufferErr> Buffer::read_string(std::uint8_t delim) {
    auto [slice, err] = read_slice(delim);
    return {make_string(view(slice)), err};
}

Buffer* new_buffer(Bytes b) {
    auto* buffer = static_cast<Buffer*>(go::alloc(sizeof(Buffer)));
    // The buffer adopts b's array without copying, so writes land in the caller's memory while
    // capacity lasts. off and last_read are not assigned, so this relies on go::alloc returning
    // zeroed memory.
    buffer->buf = b;
    return buffer;
}

Buffer* new_buffer_string(go::String s) {
    auto* buffer = static_cast<Buffer*>(go::alloc(sizeof(Buffer)));
    // []byte(s) rounds its capacity up to the allocator's size class.
    buffer->buf = alloc_bytes(s.len, go::grown_capacity(0, s.len, 1));
    if (s.len > 0) std::memcpy(buffer->buf.ptr, s.ptr, static_cast<std::size_t>(s.len));
    return buffer;
}

}  // namespace goi::stdlib::bytes
