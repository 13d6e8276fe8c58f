// The engines under compress/flate, compress/gzip and compress/zlib: raw
// deflate streams on zlib, read from a script's io.Reader and written to a
// script's io.Writer. The gzip and zlib framings (headers, checksums) are
// done by their packages over these.
//
// zlib's state is allocated on the collector's heap (its zalloc hook), so a
// reader or writer that a script drops without Close is reclaimed like any
// Go value; nothing here owns memory outside the collector. Every record is
// trivially copyable and lives on the Go heap, reached from the Go object
// that scripts hold.
#pragma once

#include <cstdint>

#include "interp/stdlib/io/io.h"

typedef struct z_stream_s z_stream;

namespace goi::stdlib::compress {

using bind::Error;
using go::Int;

// Input drawn from an io.Reader. Go's decompressors read a ByteReader one
// byte at a time so that they stop exactly at the end of the stream; this
// reads chunks where it can give the unread rest back (a ByteReader that can
// Seek: bytes.Reader, strings.Reader), looks into the buffer of one that can
// Peek and Discard (bufio.Reader) and discards only what was used, reads
// single bytes through ReadByte from other ByteReaders, and buffered chunks
// from plain Readers (where Go's bufio wrapper reads ahead too).
struct Source {
    io::Reader r;
    const go::Method* read_byte;  // modes kByte, kSeek, kPeek
    const go::Method* seek;       // mode kSeek
    const go::Method* peek;       // mode kPeek: Peek, Discard, Buffered
    const go::Method* discard;
    const go::Method* buffered;
    Bytes buf;     // kPeek: the reader's own buffer, as Peek returned it
    Int pos, end;  // unread bytes: buf[pos:end]
    Error err;     // the reader's error, reported once buf is drained
    std::int32_t mode;
};

// Starts s on r (any previous state dropped).
void source_init(Source* s, io::Reader r);
// Makes unread bytes available; false when none are and the reader has
// failed (s->err says why: io.EOF at the end).
bool source_fill(Source* s);
// Reads exactly n bytes into dst: nil, io.EOF (none read) or
// io.ErrUnexpectedEOF (some), or the reader's error.
Error source_read_full(Source* s, std::uint8_t* dst, Int n);
// Gives buffered bytes back to a seekable reader, which is then positioned
// just after what the stream consumed.
void source_release(Source* s);

// flate.CorruptInputError's value for an offset.
Error corrupt_input(std::int64_t offset);

// A raw deflate decompressor.
struct Inflater {
    z_stream* zs;
    Source* src;
    Bytes dict;
    Error err;  // sticky: io.EOF at the end of the stream, or the failure
};

// Starts (or restarts) the inflater on src with an optional dictionary.
void inflater_reset(Inflater* f, Source* src, Bytes dict);
// Decompressed bytes into p, as flate's Read: (n, io.EOF) at the end.
std::tuple<Int, Error> inflater_read(Inflater* f, Bytes p);
// flate's Close: nil after the end (or before an error), else the error.
Error inflater_close(Inflater* f);

// A raw deflate compressor writing to an io.Writer.
struct Deflater {
    z_stream* zs;
    io::Writer w;
    Bytes out;
    Bytes dict;
    Error err;  // sticky; "flate: closed writer" after Close
    Int level;
};

// Whether level is one of Go's ([-2, 9]).
inline bool valid_level(Int level) { return level >= -2 && level <= 9; }
// A compressor at a valid level with an optional dictionary.
Deflater* deflater_new(io::Writer w, Int level, Bytes dict);
// Discards state, writing to w next (the dictionary kept).
void deflater_reset(Deflater* d, io::Writer w);
std::tuple<Int, Error> deflater_write(Deflater* d, Bytes data);
Error deflater_flush(Deflater* d);
Error deflater_close(Deflater* d);

// The CRC-32 (IEEE) and Adler-32 checksums, continued.
std::uint32_t crc32_update(std::uint32_t crc, const std::uint8_t* p, Int n);
std::uint32_t adler32_update(std::uint32_t adler, const std::uint8_t* p, Int n);

template <typename T>
T* heap_new() {
    return static_cast<T*>(go::alloc(sizeof(T)));  // zeroed
}

}  // namespace goi::stdlib::compress
