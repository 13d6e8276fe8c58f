// Package compress/zlib: the zlib framing (a two-byte header, an optional
// dictionary checksum, a big-endian Adler-32 trailer) over the raw deflate
// engines, with Go's errors (ErrHeader, ErrChecksum, ErrDictionary).
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/compress/bind.h"
#include "interp/stdlib/compress/stream.h"

namespace goi::stdlib::compress {

namespace {

// Reading checks the header, hands the same Source on to the inflater and, when the deflate data
// ends, takes four trailer bytes from that Source to compare with a running Adler-32. Writing
// mirrors this: nothing reaches the io.Writer before the first Write, Flush or Close, which emits
// the header; deflate output follows, and Close appends the trailer. Reader and Writer each keep a
// sticky err that is tested before their engine is used and that Reset clears. Both digests start
// at 1, the Adler-32 of no bytes.
struct Sentinels {
    Error checksum, dictionary, header;
};
// The static outlives every call, which bind_zlib relies on when it registers the addresses of the
// fields. The reader returns these same values, so what a script gets is what it finds in
// zlib.ErrHeader and the others.
Sentinels& sentinels() {
    static Sentinels s{errors::make("zlib: invalid checksum"), errors::make("zlib: invalid dictionary"),
                       errors::make("zlib: invalid header")};
    return s;
}

// Widening comes before the shift: a bare byte promotes to int, where 0x80 << 24 does not fit.
std::uint32_t be32(const std::uint8_t* b) {
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

// *zlib.reader, what NewReader returns.
struct Reader {
    // The inflater is given this field's address, so a Reader must stay where it was allocated.
    Source src;
    Inflater inf;
    Error err;
    std::uint32_t digest;
};

// An end of input inside the header or trailer means a truncated stream, so io.EOF is turned into
// io.ErrUnexpectedEOF; other errors pass through unchanged.
Error no_eof(Error e) { return io::is(e, io::eof()) ? io::unexpected_eof() : e; }

// On failure the error is also left in z->err, which stops reader_read from touching an inflater
// that was not restarted.
Error reader_reset(Reader* z, io::Reader r, Bytes dict) {
    source_init(&z->src, r);
    z->err = {};
    z->digest = 1;
    std::uint8_t h[4];
    if (Error e = source_read_full(&z->src, h, 2)) return z->err = no_eof(e);
    unsigned hv = unsigned{h[0]} << 8 | h[1];
    // The low nibble must be 8 (deflate), the high nibble at most 7 (a 32 KB window), and the two
    // bytes as a big-endian number a multiple of 31. For 78 9c that is 0x789c = 30876 = 31 * 996,
    // so it is accepted.
    if ((h[0] & 0x0f) != 8 || (h[0] >> 4) > 7 || hv % 31 != 0) return z->err = sentinels().header;
    bool have_dict = (h[1] & 0x20) != 0;
    if (have_dict) {
        std::uint8_t c[4];
        if (Error e = source_read_full(&z->src, c, 4)) return z->err = no_eof(e);
        // NewReader passes an empty dictionary, whose checksum is 1, so a stream that names a real
        // dictionary fails here with ErrDictionary.
        if (be32(c) != adler32_update(1, dict.ptr, dict.len)) return z->err = sentinels().dictionary;
    }
    inflater_reset(&z->inf, &z->src, dict);
    return Error{};
}

std::tuple<Int, Error> reader_read(Reader* z, Bytes p) {
    if (z->err) return {0, z->err};
    auto [n, err] = inflater_read(&z->inf, p);
    // The digest is updated before err is looked at, because the last bytes can arrive together
    // with io.EOF.
    z->digest = adler32_update(z->digest, p.ptr, n);
    // Storing io.EOF here makes later reads return (0, io.EOF) without reading the trailer again;
    // the failures below overwrite it.
    z->err = err;
    if (!io::is(err, io::eof())) return {n, err};
    std::uint8_t c[4];
    if (Error e = source_read_full(&z->src, c, 4)) {
        z->err = no_eof(e);
        return {n, z->err};
    }
    // Release waits until the trailer is consumed, so that a seekable reader ends up just after
    // the whole zlib stream and not in front of its checksum.
    source_release(&z->src);
    if (be32(c) != z->digest) {
        z->err = sentinels().checksum;
        return {n, z->err};
    }
    return {n, io::eof()};
}

// *zlib.Writer.
struct Writer {
    io::Writer w;
    Int level;
    Bytes dict;
    // Null until the first header has been written, then kept across Reset so that the engine is
    // reused.
    Deflater* comp;
    Error err;
    std::uint32_t digest;
    bool wrote_header;
};

// The flag is set before anything is written, so a failed header is not retried; callers store the
// result in z->err, which also keeps them from using a comp that was never created.
Error write_header(Writer* z) {
    z->wrote_header = true;
    std::uint8_t h[6] = {0x78, 0};
    // The top two bits of the second byte tell a reader roughly how hard the compressor tried,
    // from 0 (fastest) to 3 (levels 7 to 9).
    switch (z->level) {
        case -2: case 0: case 1: h[1] = 0 << 6; break;
        case 2: case 3: case 4: case 5: h[1] = 1 << 6; break;
        case 6: case -1: h[1] = 2 << 6; break;
        default: h[1] = 3 << 6; break;
    }
    if (z->dict.ptr) h[1] |= 1 << 5;
    // The low five bits are still zero here and take whatever makes the header a multiple of 31.
    // At level -1 the bytes are 78 80: 0x7880 % 31 is 3, so 28 is added and the second byte
    // becomes 9c. A remainder of 0 adds 31, which still fits in five bits.
    h[1] = static_cast<std::uint8_t>(h[1] + (31 - ((unsigned{h[0]} << 8) + h[1]) % 31));
    if (auto [n, e] = io::write(z->w, std::string_view(reinterpret_cast<char*>(h), 2)); e) return e;
    if (z->dict.ptr) {
        std::uint32_t a = adler32_update(1, z->dict.ptr, z->dict.len);
        std::uint8_t c[4] = {static_cast<std::uint8_t>(a >> 24), static_cast<std::uint8_t>(a >> 16),
                             static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a)};
        if (auto [n, e] = io::write(z->w, std::string_view(reinterpret_cast<char*>(c), 4)); e) return e;
    }
    if (!z->comp) z->comp = deflater_new(z->w, z->level, z->dict);
    z->digest = 1;
    return Error{};
}

// Only the level can fail here, which is why NewWriter may drop the error for its fixed -1. No
// output is produced yet.
std::tuple<Writer*, Error> new_writer(io::Writer w, Int level, Bytes dict) {
    if (!valid_level(level))
        return {nullptr, errors::make("zlib: invalid compression level: " + std::to_string(level))};
    auto* z = heap_new<Writer>();
    z->w = w;
    z->level = level;
    z->dict = dict;
    z->digest = 1;
    return {z, Error{}};
}

std::tuple<Int, Error> writer_write(Writer* z, Bytes p) {
    if (!z->wrote_header) z->err = write_header(z);
    if (z->err) return {0, z->err};
    // An empty write has still emitted the header by this point.
    if (p.len == 0) return {0, Error{}};
    auto [n, err] = deflater_write(z->comp, p);
    if (err) {
        z->err = err;
        return {n, err};
    }
    z->digest = adler32_update(z->digest, p.ptr, p.len);
    return {n, Error{}};
}

Error writer_close(Writer* z) {
    if (!z->wrote_header) z->err = write_header(z);
    if (z->err) return z->err;
    // The deflater must finish first, since its last output has to precede the checksum.
    if ((z->err = deflater_close(z->comp))) return z->err;
    std::uint32_t a = z->digest;
    std::uint8_t c[4] = {static_cast<std::uint8_t>(a >> 24), static_cast<std::uint8_t>(a >> 16),
                         static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a)};
    auto [n, e] = io::write(z->w, std::string_view(reinterpret_cast<char*>(c), 4));
    z->err = e;
    return e;
}

}  // namespace

void bind_zlib(bind::SymbolTable& t) {
    using bind::basic;
    bind::Package p(t, "compress/zlib/zlib");
    p.constant("NoCompression", constant::Value::make_int64(0));
    p.constant("BestSpeed", constant::Value::make_int64(1));
    p.constant("BestCompression", constant::Value::make_int64(9));
    p.constant("DefaultCompression", constant::Value::make_int64(-1));
    p.constant("HuffmanOnly", constant::Value::make_int64(-2));
    Sentinels& s = sentinels();
    p.var("ErrChecksum", &s.checksum);
    p.var("ErrDictionary", &s.dictionary);
    p.var("ErrHeader", &s.header);

    const bind::TypeDesc* bytes = bind::slice_of(basic(go::Kind::Uint8));
    const bind::TypeDesc* err = bind::error_desc();
    const bind::TypeDesc* reader = bind::type_desc<io::Reader>();
    p.interface("Resetter", {{"Reset", bind::func_of({reader, bytes}, {err})}});

    p.handle<Reader>("reader")
        .method("Read", &reader_read)
        .method("Close", [](Reader* z) {
            // io.EOF is the normal end of a stream and does not count as a failure of Close.
            if (z->err && !io::is(z->err, io::eof())) return z->err;
            z->err = inflater_close(&z->inf);
            return z->err;
        })
        .method("Reset", &reader_reset);
    const bind::TypeDesc* read_closer = bind::foreign("io", "io", "ReadCloser");
    auto open = [](io::Reader r, Bytes dict) {
        auto* z = heap_new<Reader>();
        // A bad header yields a nil interface along with the error, so the script never holds the
        // half-started reader.
        if (Error e = reader_reset(z, r, dict)) return std::make_tuple(go::Interface{}, e);
        return std::make_tuple(bind::box(z), Error{});
    };
    bind::BoundFn nr = bind::bind_function([open](io::Reader r) { return open(r, Bytes{}); });
    // The bound C++ function returns a bare go::Interface, so the io.ReadCloser result is declared
    // by hand.
    nr.signature = bind::func_of({reader}, {read_closer, err});
    p.add_function("NewReader", nr);
    bind::BoundFn nrd = bind::bind_function(open);
    nrd.signature = bind::func_of({reader, bytes}, {read_closer, err});
    p.add_function("NewReaderDict", nrd);

    p.type<Writer>("Writer")
        .method("Write", &writer_write)
        .method("Flush", [](Writer* z) {
            if (!z->wrote_header) z->err = write_header(z);
            if (z->err) return z->err;
            return z->err = deflater_flush(z->comp);
        })
        .method("Close", &writer_close)
        .method("Reset", [](Writer* z, io::Writer w) {
            z->w = w;
            // Before the first header there is no engine to reset; write_header will create one on
            // the new writer. Level and dictionary carry over either way.
            if (z->comp) deflater_reset(z->comp, w);
            z->digest = 1;
            z->err = {};
            z->wrote_header = false;
        });
    p.func("NewWriter", [](io::Writer w) { return std::get<0>(new_writer(w, -1, Bytes{})); })
        .func("NewWriterLevel", [](io::Writer w, Int level) { return new_writer(w, level, Bytes{}); })
        .func("NewWriterLevelDict", &new_writer);
}

}  // namespace goi::stdlib::compress
