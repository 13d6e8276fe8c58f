// Raw deflate streams on zlib between script readers and writers: the
// input modes of Source, the inflate and deflate loops, and Go's error
// values for what zlib reports.
#include "interp/stdlib/compress/stream.h"

#include <zlib.h>

#include <cstring>

#include "interp/bind/dynamic.h"
#include "interp/bind/rtype.h"

namespace goi::stdlib::compress {

namespace {

// How input is taken, which decides what happens to bytes beyond the end of the stream: kSeek
// seeks back over them, kPeek leaves them in the reader, kByte does not fetch them, kChunk keeps
// them in the Source.
enum Mode : std::int32_t { kChunk = 0, kByte = 1, kSeek = 2, kPeek = 3 };
constexpr Int kChunkSize = 4096;  // what Go's bufio wrapper reads ahead
constexpr Int kSeekChunk = 32 * 1024;
constexpr Int kOutSize = 32 * 1024;

// zlib's allocations come from the collector; nothing is freed by hand.
voidpf gc_alloc(voidpf, uInt items, uInt size) {
    // Widened before multiplying, since the product of two uInt values could wrap.
    return go::alloc(static_cast<std::size_t>(items) * static_cast<std::size_t>(size));
}
void gc_free(voidpf, voidpf) {}

// zlib uses these hooks during initialisation, so they are set before any inflateInit2 or
// deflateInit2 call.
z_stream* new_stream() {
    auto* zs = static_cast<z_stream*>(go::alloc(sizeof(z_stream)));
    zs->zalloc = &gc_alloc;
    zs->zfree = &gc_free;
    return zs;
}

// One shared value, because deflater_close recognises an already closed stream by comparing with
// it.
const Error& closed_writer() {
    static const Error e = errors::make("flate: closed writer");
    return e;
}

}  // namespace

// Picks the input mode from the methods of the reader's dynamic type. Nothing is read yet.
void source_init(Source* s, io::Reader r) {
    *s = Source{};
    s->r = r;
    const go::Type* t = r.value.type;
    using bind::basic;
    static const bind::TypeDesc* rb_sig = bind::func_of({}, {basic(go::Kind::Uint8), bind::error_desc()});
    static const bind::TypeDesc* seek_sig =
        bind::func_of({basic(go::Kind::Int64), basic(go::Kind::Int)}, {basic(go::Kind::Int64), bind::error_desc()});
    static const bind::TypeDesc* peek_sig =
        bind::func_of({basic(go::Kind::Int)}, {bind::slice_of(basic(go::Kind::Uint8)), bind::error_desc()});
    static const bind::TypeDesc* discard_sig =
        bind::func_of({basic(go::Kind::Int)}, {basic(go::Kind::Int), bind::error_desc()});
    static const bind::TypeDesc* buffered_sig = bind::func_of({}, {basic(go::Kind::Int)});
    // A null type means a nil reader, which falls through to chunk mode. The other methods are
    // looked up only when ReadByte exists, so a reader with Read and Seek but no ReadByte is also
    // read in chunks.
    s->read_byte = t ? bind::method_of(t, "ReadByte", rb_sig) : nullptr;
    if (s->read_byte) {
        s->seek = bind::method_of(t, "Seek", seek_sig);
        s->peek = bind::method_of(t, "Peek", peek_sig);
        s->discard = bind::method_of(t, "Discard", discard_sig);
        s->buffered = bind::method_of(t, "Buffered", buffered_sig);
    }
    // All three are needed: Buffered to size the view, Peek to get it and Discard to consume it.
    bool can_peek = s->peek && s->discard && s->buffered;
    s->mode = s->seek ? kSeek : can_peek ? kPeek : s->read_byte ? kByte : kChunk;
    // Peek mode borrows the reader's own memory and needs no buffer; byte mode needs room for one
    // byte.
    if (s->mode != kPeek) s->buf = make_bytes(s->mode == kSeek ? kSeekChunk : s->mode == kByte ? 1 : kChunkSize);
}

namespace {

// Peek mode: discards what the stream used of the last view, then views
// what the reader has buffered (reading more only when it has nothing).
bool peek_fill(Source* s) {
    using PeekResult = std::tuple<Bytes, Error>;
    // The old view must be discarded before Peek, or the same bytes would be seen again. Fill is
    // reached only with pos at end, so this discards the whole view.
    if (s->end > 0) {
        Int used = s->pos;
        s->pos = s->end = 0;
        (void)bind::call_method<std::tuple<Int, Error>>(s->r.value, s->discard, used);
    }
    Int avail = bind::call_method<Int>(s->r.value, s->buffered);
    // Peek(1) makes the reader fetch data; Buffered is then asked again, so the view takes
    // everything that arrived and not just one byte.
    if (avail <= 0) {
        auto [b, err] = bind::call_method<PeekResult>(s->r.value, s->peek, Int{1});
        if (b.len == 0) {
            s->err = err ? err : io::eof();
            return false;
        }
        avail = bind::call_method<Int>(s->r.value, s->buffered);
    }
    auto [b, err] = bind::call_method<PeekResult>(s->r.value, s->peek, std::max<Int>(avail, 1));
    // A view into the reader, not a copy, so it is valid only until the reader is used again. An
    // error that comes with bytes is ignored here and left for a later Peek.
    s->buf = b;
    s->end = b.len;
    if (b.len == 0) {
        s->err = err ? err : io::eof();
        return false;
    }
    return true;
}

}  // namespace

// Ensures that at least one unread byte lies between pos and end. False means none is left and
// s->err says why. Buffered bytes are handed out before a stored error is reported.
bool source_fill(Source* s) {
    if (s->pos < s->end) return true;
    if (s->err) return false;
    if (s->mode == kPeek) return peek_fill(s);
    s->pos = s->end = 0;
    if (s->mode == kByte) {
        auto [c, err] = bind::call_method<std::tuple<std::uint8_t, Error>>(s->r.value, s->read_byte);
        if (err) {
            s->err = err;
            return false;
        }
        s->buf.ptr[0] = c;
        s->end = 1;
        return true;
    }
    // Up to 100 empty reads, as bufio allows, before giving up.
    for (int tries = 0; tries < 100; ++tries) {
        auto [n, err] = io::read(s->r, s->buf);
        // A script's Read can return any count; one outside the buffer would make later copies run
        // past it.
        if (n < 0 || n > s->buf.len) throw bind::HostPanic("bufio: reader returned negative count from Read");
        s->end = n;
        // Read may return data together with an error. The error is kept and the data served
        // first, so the failure appears on the next fill.
        if (err) s->err = err;
        if (n > 0) return true;
        if (err) return false;
    }
    s->err = errors::make("multiple Read calls return no data or error");
    return false;
}

// Gathers n bytes over as many fills as needed. The inflater reads from the same Source, so
// headers and trailers continue exactly where it stopped.
Error source_read_full(Source* s, std::uint8_t* dst, Int n) {
    Int got = 0;
    while (got < n) {
        // For n = 10, an end of input after 0 bytes gives io.EOF and after 4 bytes unexpected EOF.
        // Other errors pass unchanged.
        if (!source_fill(s)) return got == 0 ? s->err : io::is(s->err, io::eof()) ? io::unexpected_eof() : s->err;
        Int k = std::min(n - got, s->end - s->pos);
        std::memcpy(dst + got, s->buf.ptr + s->pos, static_cast<std::size_t>(k));
        s->pos += k;
        got += k;
    }
    return Error{};
}

// Called at the end of a stream to leave the reader just behind the consumed bytes. The Source
// stays usable: a following trailer is fetched again, or in chunk mode taken from the buffer.
void source_release(Source* s) {
    if (s->mode == kPeek) {
        // The used part of the view leaves the reader; the rest stays in it.
        if (s->pos > 0) (void)bind::call_method<std::tuple<Int, Error>>(s->r.value, s->discard, s->pos);
        s->buf = Bytes{};
        s->pos = s->end = 0;
        return;
    }
    if (s->mode != kSeek || s->pos >= s->end) return;
    // With end = 100 and pos = 60, 40 bytes were read too far, so the reader is moved by -40
    // relative to its current position.
    auto back = static_cast<bind::Int64>(s->end - s->pos);
    s->pos = s->end = 0;
    (void)bind::call_method<std::tuple<bind::Int64, Error>>(s->r.value, s->seek, -back, Int{1});
}

// ---------------------------------------------------------------------------
// Inflate.

void inflater_reset(Inflater* f, Source* src, Bytes dict) {
    // The first use allocates the zlib state, later ones rewind it. Window bits of -15 mean raw
    // deflate with a 32 KiB window and no zlib header or checksum, which the callers handle.
    if (!f->zs) {
        f->zs = new_stream();
        if (inflateInit2(f->zs, -15) != Z_OK) throw bind::HostPanic("flate: cannot start the decompressor");
    } else {
        inflateReset(f->zs);
    }
    f->src = src;
    f->dict = dict;
    f->err = {};
    // Must follow the reset, which forgets the old window. Raw streams never ask for a dictionary,
    // so it is loaded up front.
    if (dict.len > 0) inflateSetDictionary(f->zs, dict.ptr, static_cast<uInt>(dict.len));
}

// Returns as soon as some output exists, so a read may be shorter than p. The final bytes can come
// together with io.EOF, and later calls repeat the stored error.
std::tuple<Int, Error> inflater_read(Inflater* f, Bytes p) {
    if (f->err) return {0, f->err};
    if (p.len == 0) return {0, Error{}};
    Source* s = f->src;
    z_stream* zs = f->zs;
    Int produced = 0;
    for (;;) {
        // A failed fill does not end the loop yet: zlib may still hold output that did not fit
        // into an earlier p, so inflate runs once more with no input.
        bool have = source_fill(s);
        Int avail = s->end - s->pos;
        zs->next_in = s->buf.ptr + s->pos;
        zs->avail_in = static_cast<uInt>(avail);
        // avail_out is a 32-bit uInt, so a huge p is served at most 1 GiB at a time.
        Int room = std::min<Int>(p.len - produced, 1 << 30);
        zs->next_out = p.ptr + produced;
        zs->avail_out = static_cast<uInt>(room);
        int rc = inflate(zs, Z_NO_FLUSH);
        Int consumed = avail - static_cast<Int>(zs->avail_in);
        Int out = room - static_cast<Int>(zs->avail_out);
        s->pos += consumed;
        produced += out;
        zs->next_in = nullptr;  // the buffer may be replaced before the next call
        if (rc == Z_STREAM_END) {
            f->err = io::eof();
            source_release(s);
            return {produced, f->err};
        }
        if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR) {
            f->err = corrupt_input(static_cast<std::int64_t>(zs->total_in));
            return {produced, f->err};
        }
        if (rc == Z_MEM_ERROR) throw bind::HostPanic("flate: out of memory");
        // An error of the source is not reported with the data; it stays in s->err and surfaces on
        // a later call that yields nothing.
        if (produced > 0) return {produced, Error{}};
        // No input left and no progress. Since the end of the deflate stream was not seen, a plain
        // EOF becomes unexpected EOF.
        if (!have && consumed == 0) {
            f->err = io::is(s->err, io::eof()) ? io::unexpected_eof() : s->err;
            return {0, f->err};
        }
    }
}

// Closing after the end or in the middle of a stream succeeds; only a real stored error is
// returned. The source reader is not closed.
Error inflater_close(Inflater* f) {
    if (io::is(f->err, io::eof())) return Error{};
    return f->err;
}

// ---------------------------------------------------------------------------
// Deflate.

namespace {

void init_deflate(Deflater* d) {
    int level = static_cast<int>(d->level);
    int strategy = Z_DEFAULT_STRATEGY;
    // zlib has no level -2, so Huffman-only coding is chosen through the strategy instead. Level
    // -1 is passed on as zlib's own default.
    if (level == -2) {
        level = 1;
        strategy = Z_HUFFMAN_ONLY;
    }
    // As on the inflate side, -15 selects raw deflate without header or trailer.
    if (deflateInit2(d->zs, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
        throw bind::HostPanic("flate: cannot start the compressor");
    if (d->dict.len > 0) deflateSetDictionary(d->zs, d->dict.ptr, static_cast<uInt>(d->dict.len));
}

// Writes what the output buffer holds; false on a write error (kept).
bool emit(Deflater* d) {
    // With a 32768-byte buffer and avail_out at 32000, 768 bytes are pending. The buffer is marked
    // empty before the write, so bytes of a failed write are not sent again.
    Int n = d->out.len - static_cast<Int>(d->zs->avail_out);
    d->zs->next_out = d->out.ptr;
    d->zs->avail_out = static_cast<uInt>(d->out.len);
    if (n == 0) return true;
    auto [wn, err] = io::write_bytes(d->w, Bytes{d->out.ptr, n, n});
    // A writer that takes fewer bytes without an error would otherwise lose data silently.
    if (!err && wn != n) err = io::short_write();
    if (err) {
        d->err = err;
        return false;
    }
    return true;
}

// Runs deflate with flush over data until it has taken all of it (and, for
// a flush, until the output is complete).
Error run(Deflater* d, const std::uint8_t* data, Int n, int flush) {
    z_stream* zs = d->zs;
    zs->next_in = const_cast<std::uint8_t*>(data);
    zs->avail_in = static_cast<uInt>(n);
    for (;;) {
        int rc = deflate(zs, flush);
        if (rc == Z_STREAM_ERROR) throw bind::HostPanic("flate: internal error: compressor state");
        bool full = zs->avail_out == 0;
        // Plain writes go out only when the buffer is full, which keeps small writes together; a
        // flush or finish writes whatever there is.
        if (full || flush != Z_NO_FLUSH) {
            if (!emit(d)) break;
        }
        // Finishing takes as many rounds as the pending output needs, and only Z_STREAM_END proves
        // that the final block is complete.
        if (flush == Z_FINISH) {
            if (rc == Z_STREAM_END) break;
            continue;
        }
        // A full buffer may mean that zlib has more to give, so all input being taken is not
        // enough to stop.
        if (zs->avail_in == 0 && !full) break;
    }
    zs->next_in = nullptr;
    return d->err;
}

}  // namespace

// The level must already be valid, as init_deflate throws otherwise. The dictionary is stored
// because deflater_reset has to load it again.
Deflater* deflater_new(io::Writer w, Int level, Bytes dict) {
    auto* d = heap_new<Deflater>();
    d->zs = new_stream();
    d->w = w;
    d->level = level;
    if (dict.len > 0) d->dict = make_bytes(view(dict));
    d->out = make_bytes(kOutSize);
    init_deflate(d);
    // emit computes the pending count from avail_out, so it must start equal to the buffer length.
    d->zs->next_out = d->out.ptr;
    d->zs->avail_out = static_cast<uInt>(d->out.len);
    return d;
}

void deflater_reset(Deflater* d, io::Writer w) {
    d->w = w;
    d->err = {};
    // Keeps the level and strategy but drops the dictionary, which is why it is loaded again
    // below. Clearing err above makes a closed or failed deflater usable.
    deflateReset(d->zs);
    if (d->dict.len > 0) deflateSetDictionary(d->zs, d->dict.ptr, static_cast<uInt>(d->dict.len));
    d->zs->next_out = d->out.ptr;
    d->zs->avail_out = static_cast<uInt>(d->out.len);
}

// On success all bytes were accepted, though they may still sit in zlib or the output buffer until
// a flush or close. After a failure the count is 0 even if earlier pieces went through.
std::tuple<Int, Error> deflater_write(Deflater* d, Bytes data) {
    if (d->err) return {0, d->err};
    Int done = 0;
    while (done < data.len) {
        Int k = std::min<Int>(data.len - done, 1 << 30);
        if (run(d, data.ptr + done, k, Z_NO_FLUSH)) return {0, d->err};
        done += k;
    }
    return {data.len, Error{}};
}

Error deflater_flush(Deflater* d) {
    if (d->err) return d->err;
    // Z_SYNC_FLUSH ends the current block on a byte boundary, so a reader can decode everything
    // written so far while the stream stays open.
    return run(d, nullptr, 0, Z_SYNC_FLUSH);
}

// A second close returns no error, whereas an earlier write error is returned and the stream is
// left unfinished.
Error deflater_close(Deflater* d) {
    if (io::is(d->err, closed_writer())) return Error{};
    if (d->err) return d->err;
    if (Error e = run(d, nullptr, 0, Z_FINISH)) return e;
    // Set only after a successful finish; it makes later writes and flushes fail.
    d->err = closed_writer();
    return Error{};
}

// Start with 0 and feed each result back in. Lengths are split because zlib takes a 32-bit count.
// With n = 0 zlib is not called, which matters for a null p: its crc32 would then return the
// initial value and lose the running one.
std::uint32_t crc32_update(std::uint32_t crc, const std::uint8_t* p, Int n) {
    while (n > 0) {
        uInt k = static_cast<uInt>(std::min<Int>(n, 1 << 30));
        crc = static_cast<std::uint32_t>(::crc32(crc, p, k));
        p += k;
        n -= k;
    }
    return crc;
}

// Works like crc32_update, but an Adler-32 checksum starts from 1, not 0.
std::uint32_t adler32_update(std::uint32_t adler, const std::uint8_t* p, Int n) {
    while (n > 0) {
        uInt k = static_cast<uInt>(std::min<Int>(n, 1 << 30));
        adler = static_cast<std::uint32_t>(::adler32(adler, p, k));
        p += k;
        n -= k;
    }
    return adler;
}

}  // namespace goi::stdlib::compress
