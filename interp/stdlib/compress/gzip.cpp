// Package compress/gzip: the gzip framing (RFC 1952 header with Go's
// Header fields, CRC-32 and size trailer, multistream input) over the raw
// deflate engines, with Go's errors and texts.
#include <typeindex>

#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/compress/bind.h"
#include "interp/stdlib/compress/stream.h"
#include "interp/stdlib/time/time.h"

namespace goi::stdlib::compress {

namespace {

namespace tm = goi::stdlib::time;

// Scripts compare against these values, so each failure must return the same object that bind_gzip
// exposes as a variable, not a newly made error.
struct Sentinels {
    Error checksum, header;
};
// Built on first use and kept for the life of the process, which keeps the addresses given to
// p.var valid.
Sentinels& sentinels() {
    static Sentinels s{errors::make("gzip: invalid checksum"), errors::make("gzip: invalid header")};
    return s;
}

// Bits of the FLG byte. Reader and writer must handle the optional fields in the order extra,
// name, comment, header CRC, which is not announced anywhere else in the stream.
constexpr std::uint8_t kFlagText = 1, kFlagHdrCrc = 2, kFlagExtra = 4, kFlagName = 8, kFlagComment = 16;

// gzip.Header, in Go's field order.
struct Header {
    go::String comment;
    Bytes extra;
    tm::Time mod_time;
    go::String name;
    std::uint8_t os;
};

// Kept apart from Reader and reset in place, because inf points at src inside the same object.
// Copying a Reader copies just the pointer, so both copies share one stream position.
struct ReaderState {
    Source src;
    Inflater inf;
    // Sticky: once set, including to io.EOF, reader_read returns it until a reset.
    Error err;
    // digest is the CRC of the header while read_header runs and of the decompressed data
    // afterwards. size counts decompressed bytes modulo 2^32, as the trailer does.
    std::uint32_t digest, size;
    bool multistream;
};

// *gzip.Reader: the embedded Header, then the state.
struct Reader {
    Header header;
    ReaderState* st;
};

// Little-endian load: bytes 78 56 34 12 give 0x12345678. Each byte is widened to unsigned first,
// so the shift by 24 cannot overflow a signed int.
std::uint32_t le32(const std::uint8_t* b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

// Used once part of a header or trailer was expected, where a clean end of input means truncation.
Error no_eof(Error e) { return io::is(e, io::eof()) ? io::unexpected_eof() : e; }

// A NUL-terminated Latin-1 string of the header, as UTF-8.
Error read_string(ReaderState* z, go::String* out) {
    std::string raw;
    for (;;) {
        // The terminator must come within 512 bytes, so the longest accepted string has 511
        // characters; this also bounds memory on input without a NUL.
        if (raw.size() >= 512) return sentinels().header;
        std::uint8_t c;
        if (Error e = source_read_full(&z->src, &c, 1)) return e;
        // The NUL is hashed as well, since the header CRC covers it.
        z->digest = crc32_update(z->digest, &c, 1);
        if (c == 0) break;
        raw += static_cast<char>(c);
    }
    std::string utf8;
    // Each Latin-1 byte is its own code point: 0xE9 becomes the two bytes C3 A9, while bytes below
    // 0x80 are copied.
    for (unsigned char c : raw) {
        if (c < 0x80) utf8 += static_cast<char>(c);
        else utf8 += static_cast<char>(0xC0 | c >> 6), utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    *out = go::String::from(utf8);
    return Error{};
}

// Reads one member header into hdr and leaves z ready to inflate its body. The digest must follow
// each byte read, in order, for the optional CRC check to match.
Error read_header(ReaderState* z, Header* hdr) {
    *hdr = Header{};
    std::uint8_t b[10];
    // Returned without no_eof on purpose: no byte at all yields io.EOF, which tells reader_read
    // that the previous member was the last. A partial header already comes back as unexpected
    // EOF.
    if (Error e = source_read_full(&z->src, b, 10)) return e;
    if (b[0] != 0x1f || b[1] != 0x8b || b[2] != 8) return sentinels().header;
    std::uint8_t flg = b[3];
    // Zero means no timestamp and leaves mod_time at its zero value. The unsigned 32-bit value is
    // widened to 64 bits, so large times stay positive.
    if (std::int64_t t = le32(b + 4); t > 0) hdr->mod_time = tm::unix_time(t, 0);
    hdr->os = b[9];
    z->digest = crc32_update(0, b, 10);
    if (flg & kFlagExtra) {
        std::uint8_t l[2];
        if (Error e = source_read_full(&z->src, l, 2)) return no_eof(e);
        z->digest = crc32_update(z->digest, l, 2);
        // Little-endian length, at most 65535: bytes 05 01 give 5 + 256 = 261.
        Bytes data = make_bytes(Int{l[0]} | Int{l[1]} << 8);
        if (Error e = source_read_full(&z->src, data.ptr, data.len)) return no_eof(e);
        z->digest = crc32_update(z->digest, data.ptr, data.len);
        hdr->extra = data;
    }
    if (flg & kFlagName)
        if (Error e = read_string(z, &hdr->name)) return no_eof(e);
    if (flg & kFlagComment)
        if (Error e = read_string(z, &hdr->comment)) return no_eof(e);
    if (flg & kFlagHdrCrc) {
        std::uint8_t c[2];
        if (Error e = source_read_full(&z->src, c, 2)) return no_eof(e);
        // Compares the low 16 bits of the CRC of everything before these two bytes, which is why c
        // is not fed into the digest.
        if ((unsigned{c[0]} | unsigned{c[1]} << 8) != (z->digest & 0xffff)) return sentinels().header;
    }
    (void)kFlagText;
    // From here the digest covers the decompressed data, so the header's value has to go before
    // the first read.
    z->digest = 0;
    inflater_reset(&z->inf, &z->src, Bytes{});
    return Error{};
}

// Also serves NewReader, so opening a reader already consumes the first header and can fail. A
// zero Reader gets its state here, which makes Reset valid on it.
Error reader_reset(Reader* r, io::Reader src) {
    if (!r->st) r->st = heap_new<ReaderState>();
    ReaderState* z = r->st;
    // The inflater is carried over the wipe so that its zlib allocation is reused; read_header
    // resets it once the new header is accepted.
    Inflater keep = z->inf;
    *z = ReaderState{};
    z->inf = keep;
    // Every reset turns multistream back on, so a script that wants single members must call
    // Multistream(false) again.
    z->multistream = true;
    source_init(&z->src, src);
    z->err = read_header(z, &r->header);
    return z->err;
}

// Inflates into p and, at the end of a member, checks the trailer and moves on to the next header.
// With members "abc" and "de" fully buffered and a large p, the first call returns 3 and no error,
// the second 2 and io.EOF.
std::tuple<Int, Error> reader_read(Reader* r, Bytes p) {
    ReaderState* z = r->st;
    if (!z) go::raise(go::ErrorCode::NilDereference);
    if (z->err) return {0, z->err};
    Int n = 0;
    // Repeats only after a member that gave no bytes in this call, so that an empty member does
    // not surface as a zero-byte read.
    while (n == 0) {
        auto [k, err] = inflater_read(&z->inf, p);
        n = k;
        z->err = err;
        z->digest = crc32_update(z->digest, p.ptr, n);
        z->size += static_cast<std::uint32_t>(n);
        // Ordinary data, a failure, or an empty p, which gives 0 and no error, ends the call here;
        // only the end of the deflate body goes on to the trailer.
        if (!io::is(err, io::eof())) return {n, err};
        std::uint8_t t[8];
        if (Error e = source_read_full(&z->src, t, 8)) {
            z->err = no_eof(e);
            return {n, z->err};
        }
        // Gives back input fetched beyond the trailer where the reader allows it, so that after
        // the last member it stands right behind the gzip data.
        source_release(&z->src);
        // The trailer holds the CRC first and the size second, both little-endian. The data
        // already placed in p is still reported with the checksum error.
        if (le32(t) != z->digest || le32(t + 4) != z->size) {
            z->err = sentinels().checksum;
            return {n, z->err};
        }
        z->digest = z->size = 0;
        // z->err still holds io.EOF from the inflater, so later reads keep returning it until
        // Reset.
        if (!z->multistream) return {n, io::eof()};
        z->err = {};
        // Later headers go to a scratch value, so the Reader's visible Header stays that of the
        // first member.
        Header ignored;
        // A clean end of input stores io.EOF here, which ends the whole stream; bytes after the
        // trailer that are no gzip header give ErrHeader.
        if ((z->err = read_header(z, &ignored))) return {n, z->err};
    }
    return {n, Error{}};
}

struct WriterState {
    io::Writer w;
    Int level;
    // Null until write_header succeeds for the first time, then kept across resets.
    Deflater* comp;
    Error err;
    std::uint32_t digest, size;
    bool wrote_header, closed;
};

// *gzip.Writer: the embedded Header (written at the first Write, Flush or
// Close), then the state.
struct Writer {
    Header header;
    WriterState* st;
};

// Writes nothing, which leaves the script free to fill in the Header before the first Write, Flush
// or Close. 255 is the RFC 1952 value for an unknown system.
Writer* new_writer(io::Writer w, Int level) {
    auto* z = heap_new<Writer>();
    z->header.os = 255;
    z->st = heap_new<WriterState>();
    z->st->w = w;
    z->st->level = level;
    return z;
}

Error write_raw(WriterState* z, std::string_view b) { return std::get<1>(io::write(z->w, b)); }

// A header string in Latin-1, NUL-terminated; Go refuses NUL and runes
// above U+00FF.
Error write_string(WriterState* z, go::String s) {
    std::string out;
    std::string_view v = s.view();
    for (std::size_t i = 0; i < v.size();) {
        auto c = static_cast<unsigned char>(v[i]);
        std::uint32_t r;
        std::size_t w = 1;
        if (c < 0x80) r = c;
        else if (c >= 0xC2 && c <= 0xDF && i + 1 < v.size() && (static_cast<unsigned char>(v[i + 1]) & 0xC0) == 0x80)
            r = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(v[i + 1]) & 0x3Fu), w = 2;
        else r = 0xFFFD;  // invalid, or a rune beyond Latin-1
        if (r == 0 || r > 0xff) return errors::make("gzip.Write: non-Latin-1 header string");
        out += static_cast<char>(r);
        i += w;
    }
    if (Error e = write_raw(z, out)) return e;
    return write_raw(z, std::string_view("\0", 1));
}

// Called at most once per stream; wrote_header is set before any output, and callers store a
// failure in z->err, so a broken header is not started again.
Error write_header(Writer* zw) {
    WriterState* z = zw->st;
    const Header& h = zw->header;
    z->wrote_header = true;
    std::uint8_t b[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0};
    // Goes by the pointer, not the length, so a non-null empty Extra is still written as a field
    // of length 0. The body below must use the same test.
    if (h.extra.ptr) b[3] |= kFlagExtra;
    if (h.name.len) b[3] |= kFlagName;
    if (h.comment.len) b[3] |= kFlagComment;
    if (tm::unix_sec(h.mod_time) > 0 || (tm::unix_sec(h.mod_time) == 0 && h.mod_time.nsec > 0)) {
        auto t = static_cast<std::uint32_t>(tm::unix_sec(h.mod_time));
        b[4] = static_cast<std::uint8_t>(t), b[5] = static_cast<std::uint8_t>(t >> 8);
        b[6] = static_cast<std::uint8_t>(t >> 16), b[7] = static_cast<std::uint8_t>(t >> 24);
    }
    // The XFL hint of RFC 1952: 2 for the strongest compression, 4 for the fastest.
    if (z->level == 9) b[8] = 2;
    else if (z->level == 1) b[8] = 4;
    b[9] = h.os;
    if (Error e = write_raw(z, std::string_view(reinterpret_cast<char*>(b), 10))) return e;
    if (h.extra.ptr) {
        if (h.extra.len > 0xffff) return errors::make("gzip.Write: Extra data is too large");
        char l[2] = {static_cast<char>(h.extra.len & 0xff), static_cast<char>(h.extra.len >> 8)};
        if (Error e = write_raw(z, std::string_view(l, 2))) return e;
        if (Error e = std::get<1>(io::write_bytes(z->w, h.extra))) return e;
    }
    if (h.name.len)
        if (Error e = write_string(z, h.name)) return e;
    if (h.comment.len)
        if (Error e = write_string(z, h.comment)) return e;
    // After a reset the compressor already exists and writer_reset has pointed it at the new
    // destination, so it is created only the first time.
    if (!z->comp) z->comp = deflater_new(z->w, z->level, Bytes{});
    return Error{};
}

// A Writer that did not come from new_writer has no state; its methods raise a nil dereference.
WriterState* state(Writer* zw) {
    if (!zw->st) go::raise(go::ErrorCode::NilDereference);
    return zw->st;
}

std::tuple<Int, Error> writer_write(Writer* zw, Bytes p) {
    WriterState* z = state(zw);
    if (z->err) return {0, z->err};
    if (!z->wrote_header)
        if ((z->err = write_header(zw))) return {0, z->err};
    // Both values cover the uncompressed input and are needed by the trailer. Adding modulo 2^32
    // matches the size field of the format.
    z->size += static_cast<std::uint32_t>(p.len);
    z->digest = crc32_update(z->digest, p.ptr, p.len);
    // closed is not tested here: after a successful Close the deflater itself refuses with "flate:
    // closed writer".
    auto [n, err] = deflater_write(z->comp, p);
    z->err = err;
    return {n, err};
}

Error writer_flush(Writer* zw) {
    WriterState* z = state(zw);
    if (z->err) return z->err;
    if (z->closed) return Error{};
    if (!z->wrote_header)
        if ((z->err = write_header(zw))) return z->err;
    return z->err = deflater_flush(z->comp);
}

// Writes the header if none was written, ends the deflate stream, then appends the trailer.
// Closing an unused Writer therefore still gives a complete empty member. The destination is not
// closed.
Error writer_close(Writer* zw) {
    WriterState* z = state(zw);
    if (z->err) return z->err;
    if (z->closed) return Error{};
    z->closed = true;
    if (!z->wrote_header)
        if ((z->err = write_header(zw))) return z->err;
    // Has to come before the trailer, as it pushes the last compressed bytes out of the deflater.
    if ((z->err = deflater_close(z->comp))) return z->err;
    std::uint8_t t[8];
    // Little-endian, CRC in bytes 0 to 3 and size in 4 to 7, mirroring the check in reader_read.
    for (int i = 0; i < 4; ++i) {
        t[i] = static_cast<std::uint8_t>(z->digest >> (8 * i));
        t[4 + i] = static_cast<std::uint8_t>(z->size >> (8 * i));
    }
    return z->err = write_raw(z, std::string_view(reinterpret_cast<char*>(t), 8));
}

void writer_reset(Writer* zw, io::Writer w) {
    WriterState* z = state(zw);
    Deflater* comp = z->comp;
    // Retargets the old compressor before the state is wiped, which saves a new zlib allocation.
    // Level is kept; Header fields return to their defaults and must be set again by the script.
    if (comp) deflater_reset(comp, w);
    Int level = z->level;
    *z = WriterState{};
    z->w = w;
    z->level = level;
    z->comp = comp;
    zw->header = Header{};
    zw->header.os = 255;
}

// Marks the Header field of a registered struct as embedded, so that its
// fields are promoted (zr.Name).
template <typename T>
void embed_header() {
    // Must run after the type and its Header field are registered; if the type is not found
    // nothing changes.
    if (bind::TypeDesc* d = bind::mutable_registered(typeid(T))) {
        auto* s = const_cast<bind::TypeDesc*>(d->underlying);
        for (auto& f : s->fields)
            if (f.name == "Header") f.embedded = true;
    }
}

}  // namespace

void bind_gzip(bind::SymbolTable& t) {
    bind::Package p(t, "compress/gzip/gzip");
    p.constant("NoCompression", constant::Value::make_int64(0));
    p.constant("BestSpeed", constant::Value::make_int64(1));
    p.constant("BestCompression", constant::Value::make_int64(9));
    p.constant("DefaultCompression", constant::Value::make_int64(-1));
    p.constant("HuffmanOnly", constant::Value::make_int64(-2));
    Sentinels& s = sentinels();
    p.var("ErrChecksum", &s.checksum);
    p.var("ErrHeader", &s.header);

    p.type<Header>("Header")
        .field("Comment", &Header::comment)
        .field("Extra", &Header::extra)
        .field("ModTime", &Header::mod_time)
        .field("Name", &Header::name)
        .field("OS", &Header::os);

    p.type<Reader>("Reader")
        .field("Header", &Reader::header)
        .method("Read", &reader_read)
        .method("Close", [](Reader* r) {
            if (!r->st) go::raise(go::ErrorCode::NilDereference);
            return inflater_close(&r->st->inf);
        })
        .method("Reset", &reader_reset)
        .method("Multistream", [](Reader* r, bool ok) {
            if (!r->st) go::raise(go::ErrorCode::NilDereference);
            r->st->multistream = ok;
        });
    embed_header<Reader>();
    p.func("NewReader", [](io::Reader src) {
        auto* r = heap_new<Reader>();
        // On a bad first header the Reader is dropped and a nil one returned with the error.
        if (Error e = reader_reset(r, src)) return std::make_tuple(static_cast<Reader*>(nullptr), e);
        return std::make_tuple(r, Error{});
    });

    p.type<Writer>("Writer")
        .field("Header", &Writer::header)
        .method("Write", &writer_write)
        .method("Flush", &writer_flush)
        .method("Close", &writer_close)
        .method("Reset", &writer_reset);
    embed_header<Writer>();
    p.func("NewWriter", [](io::Writer w) { return new_writer(w, -1); })
        .func("NewWriterLevel", [](io::Writer w, Int level) {
            if (!valid_level(level))
                return std::make_tuple(static_cast<Writer*>(nullptr),
                                       errors::make("gzip: invalid compression level: " + std::to_string(level)));
            return std::make_tuple(new_writer(w, level), Error{});
        });
}

}  // namespace goi::stdlib::compress
