// Package io as scripts see it: the interfaces, the sentinel errors, and
// the helpers (ReadAll, ReadFull, ReadAtLeast, Copy, CopyN, CopyBuffer,
// WriteString) and wrappers (LimitReader, MultiReader, MultiWriter,
// TeeReader, NopCloser, Discard, SectionReader) over any Reader or Writer.
#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/io/pipe.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib {

namespace io {

namespace {
// Registers package io for scripts: its interfaces, sentinel errors, wrapper types and helper
// functions. The sentinels live in one static object, which the C++ accessors read and the script
// variables are bound to by address, so both sides compare against the same errors. Each wrapper
// holds the Reader or Writer it was given and adds its own rule when forwarding a call. bind_io
// describes the interfaces first, because later method and function signatures refer to them, and
// its constructors place wrappers on the collected heap before handing them to scripts.
struct Sentinels {
    bind::Error eof, unexpected_eof, short_write, short_buffer, no_progress, closed_pipe;
};
Sentinels& sentinels() {
    static Sentinels s{errors::make("EOF"),
                       errors::make("unexpected EOF"),
                       errors::make("short write"),
                       errors::make("short buffer"),
                       errors::make("multiple Read calls return no data or error"),
                       errors::make("io: read/write on closed pipe")};
    return s;
}
}  // namespace

bind::Error eof() { return sentinels().eof; }
bind::Error unexpected_eof() { return sentinels().unexpected_eof; }
bind::Error short_write() { return sentinels().short_write; }
bind::Error short_buffer() { return sentinels().short_buffer; }
bind::Error closed_pipe() { return sentinels().closed_pipe; }

}  // namespace io

namespace {

using bind::Error;
using bind::Int64;
using go::Int;

// *io.LimitedReader.
struct LimitedReader {
    io::Reader r;
    Int64 n;
    std::tuple<Int, Error> read(Bytes p) {
        // A used-up or negative limit ends the stream without touching the underlying reader.
        if (n <= 0) return {0, io::eof()};
        // With n at 5 and a buffer of 8, the request shrinks to 5. If the reader then delivers 3,
        // n drops to 2. The cast cannot lose bits, because n is below p.len here.
        if (p.len > n) p.len = static_cast<Int>(n);
        auto [k, err] = io::read(r, p);
        n -= k;
        return {k, err};
    }
};

struct MultiReader {
    go::Slice<io::Reader> readers;
    std::tuple<Int, Error> read(Bytes p) {
        while (readers.len > 0) {
            auto [n, err] = io::read(readers[0], p);
            if (io::is(err, io::eof())) {
                // The finished reader is dropped by moving the slice's start, so later calls begin
                // at the next one. Clearing the error hides the inner EOF: data that arrived with
                // it is returned with a nil error, and without data the loop tries the next
                // reader.
                readers = {readers.ptr + 1, readers.len - 1, readers.cap - 1};
                err = {};
            }
            if (n > 0 || err) {
                if (io::is(err, io::eof()) && readers.len > 0) err = {};
                return {n, err};
            }
        }
        // Reached only when no readers are left, which also covers a MultiReader built from none.
        return {0, io::eof()};
    }
};

struct MultiWriter {
    go::Slice<io::Writer> writers;
    std::tuple<Int, Error> write(Bytes p) {
        for (Int i = 0; i < writers.len; ++i) {
            auto [n, err] = io::write_bytes(writers[i], p);
            // The first failure stops the loop. Writers before it have already received the data,
            // and those after it get nothing.
            if (err) return {n, err};
            // A writer that accepts fewer bytes without giving an error still counts as failed, so
            // the success result below means that each writer took all of p.
            if (n != p.len) return {n, io::short_write()};
        }
        return {p.len, Error{}};
    }
};

struct TeeReader {
    io::Reader r;
    io::Writer w;
    std::tuple<Int, Error> read(Bytes p) {
        auto [n, err] = io::read(r, p);
        if (n > 0) {
            // Only the n bytes just read are passed on, with the capacity cut to n as well, so the
            // writer's slice does not extend into the unread rest of p.
            auto [wn, werr] = io::write_bytes(w, Bytes{p.ptr, n, n});
            // A write error takes the place of the read's result, including an EOF that came with
            // the data, and the count becomes what the writer took.
            if (werr) return {wn, werr};
        }
        return {n, err};
    }
};

struct PipeReader {
    // Shared with the PipeWriter made by the same Pipe call. The two ends are separate types so
    // that each offers only its own methods.
    io::Pipe* p;
};
struct PipeWriter {
    io::Pipe* p;
};

struct NopCloser {
    io::Reader r;
};

struct Discard {
    std::uint8_t unused;
};

// *io.SectionReader over a ReaderAt.
struct SectionReader {
    go::Interface r;
    // All three are absolute positions in r. The section covers base up to but not including
    // limit, and off is the next position for Read. Seek keeps off at or above base but may move
    // it past limit.
    Int64 base, off, limit;
};

std::tuple<Int, Error> read_at(const go::Interface& r, Bytes p, Int64 off) {
    // Looked up by name alone. The signature is ensured where the section is made, since
    // NewSectionReader is declared to scripts as taking a ReaderAt.
    const go::Method* m = bind::method_of(r.type, "ReadAt");
    if (!m) go::raise(go::ErrorCode::NilDereference);
    return bind::call_method<std::tuple<Int, Error>>(r, m, p, off);
}

template <typename T>
T* heap(const T& v) {
    // The result is handed to scripts, so it must outlive the native call that makes it. The copy
    // is shallow: readers and writers inside v stay shared.
    auto* p = static_cast<T*>(go::alloc(sizeof(T)));
    *p = v;
    return p;
}

template <typename T>
go::Slice<T> copy_slice(go::Slice<T> s) {
    // An empty input gives a null pointer and no allocation. Capacity equals length, so no spare
    // room is carried over from the source.
    go::Slice<T> out{s.len ? static_cast<T*>(go::alloc(sizeof(T) * static_cast<std::size_t>(s.len))) : nullptr, s.len, s.len};
    for (Int i = 0; i < s.len; ++i) out.ptr[i] = s[i];
    return out;
}

}  // namespace

void bind_io(bind::SymbolTable& t) {
    using bind::basic;
    bind::Package p(t, "io/io");
    const bind::TypeDesc* bytes = bind::slice_of(basic(go::Kind::Uint8));
    const bind::TypeDesc* integer = basic(go::Kind::Int);
    const bind::TypeDesc* i64 = basic(go::Kind::Int64);
    const bind::TypeDesc* err = bind::error_desc();
    const bind::TypeDesc* rw = bind::func_of({bytes}, {integer, err});
    const bind::TypeDesc* close = bind::func_of({}, {err});
    // The tag is a typed null pointer that only carries T into the lambda and is never
    // dereferenced. Going through p.type ties the C++ type to the description, which type_desc
    // needs for Reader and Writer further down.
    auto iface_type = [&](auto* tag, const char* name, std::vector<bind::MethodDesc> ms) {
        using T = std::remove_pointer_t<decltype(tag)>;
        p.type<T>(name, bind::interface_of(std::move(ms)));
    };
    auto md = [](const char* name, const bind::TypeDesc* sig) {
        bind::MethodDesc m;
        m.name = name;
        m.signature = sig;
        m.pointer_receiver = false;
        return m;
    };
    iface_type(static_cast<io::Reader*>(nullptr), "Reader", {md("Read", rw)});
    iface_type(static_cast<io::Writer*>(nullptr), "Writer", {md("Write", rw)});
    p.interface("Closer", {{"Close", close}});
    p.interface("ReadWriter", {{"Read", rw}, {"Write", rw}});
    // Kept because the NopCloser function names this description as its result type.
    const bind::TypeDesc* read_closer = p.interface("ReadCloser", {{"Close", close}, {"Read", rw}});
    p.interface("WriteCloser", {{"Close", close}, {"Write", rw}});
    p.interface("ReadWriteCloser", {{"Close", close}, {"Read", rw}, {"Write", rw}});
    p.interface("StringWriter", {{"WriteString", bind::func_of({basic(go::Kind::String)}, {integer, err})}});
    p.interface("ByteReader", {{"ReadByte", bind::func_of({}, {basic(go::Kind::Uint8), err})}});
    p.interface("ByteWriter", {{"WriteByte", bind::func_of({basic(go::Kind::Uint8)}, {err})}});
    p.interface("ByteScanner", {{"ReadByte", bind::func_of({}, {basic(go::Kind::Uint8), err})},
                                {"UnreadByte", bind::func_of({}, {err})}});
    p.interface("RuneReader", {{"ReadRune", bind::func_of({}, {basic(go::Kind::Int32), integer, err})}});
    p.interface("RuneScanner", {{"ReadRune", bind::func_of({}, {basic(go::Kind::Int32), integer, err})},
                                {"UnreadRune", bind::func_of({}, {err})}});
    const bind::TypeDesc* seek = bind::func_of({i64, integer}, {i64, err});
    p.interface("Seeker", {{"Seek", seek}});
    p.interface("ReadSeeker", {{"Read", rw}, {"Seek", seek}});
    p.interface("ReadWriteSeeker", {{"Read", rw}, {"Seek", seek}, {"Write", rw}});
    p.interface("WriteSeeker", {{"Seek", seek}, {"Write", rw}});
    const bind::TypeDesc* rw_at = bind::func_of({bytes, i64}, {integer, err});
    const bind::TypeDesc* reader_at = p.interface("ReaderAt", {{"ReadAt", rw_at}});
    p.interface("WriterAt", {{"WriteAt", rw_at}});
    // Depends on Reader having been registered above, since the description is fetched by C++
    // type. WriterTo depends on Writer in the same way.
    p.interface("ReaderFrom", {{"ReadFrom", bind::func_of({bind::type_desc<io::Reader>()}, {i64, err})}});
    p.interface("WriterTo", {{"WriteTo", bind::func_of({bind::type_desc<io::Writer>()}, {i64, err})}});
    p.constant("SeekStart", constant::Value::make_int64(0));
    p.constant("SeekCurrent", constant::Value::make_int64(1));
    p.constant("SeekEnd", constant::Value::make_int64(2));
    io::Sentinels& s = io::sentinels();
    // The variables are bound to the fields of the static object, so the addresses stay valid for
    // as long as the table is in use.
    p.var("EOF", &s.eof);
    p.var("ErrUnexpectedEOF", &s.unexpected_eof);
    p.var("ErrShortWrite", &s.short_write);
    p.var("ErrShortBuffer", &s.short_buffer);
    p.var("ErrNoProgress", &s.no_progress);
    p.var("ErrClosedPipe", &s.closed_pipe);

    p.type<LimitedReader>("LimitedReader")
        .field("R", &LimitedReader::r)
        .field("N", &LimitedReader::n)
        .method("Read", &LimitedReader::read);
    p.handle<MultiReader>("multiReader").method("Read", &MultiReader::read);
    // WriteString turns the string into bytes once and goes through write, so the rules on errors
    // and short writes hold for both methods.
    p.handle<MultiWriter>("multiWriter")
        .method("Write", &MultiWriter::write)
        .method("WriteString", [](MultiWriter* w, go::String s) { return w->write(make_bytes(s.view())); });
    p.handle<TeeReader>("teeReader").method("Read", &TeeReader::read);
    // Read is forwarded, while Close reports success without telling the wrapped reader, which
    // stays open.
    p.handle<NopCloser>("nopCloser")
        .method("Read", [](NopCloser* c, Bytes b) { return io::read(c->r, b); })
        .method("Close", [](NopCloser*) { return Error{}; });
    p.handle<Discard>("discard")
        .method("Write", [](Discard*, Bytes b) { return std::make_tuple(b.len, Error{}); })
        .method("WriteString", [](Discard*, go::String s) { return std::make_tuple(s.len, Error{}); });
    p.type<SectionReader>("SectionReader")
        .method("Read", [](SectionReader* r, Bytes b) {
            // Covers an empty section as well as an offset that Seek has moved past the end, so
            // the subtraction below is always positive.
            if (r->off >= r->limit) return std::make_tuple(Int{0}, io::eof());
            // With limit 30 and off 25, an 8-byte buffer is cut to 5, which keeps the read inside
            // the section.
            if (Int64 max = r->limit - r->off; b.len > max) b.len = static_cast<Int>(max);
            auto [n, e] = read_at(r->r, b, r->off);
            // The position advances by the bytes delivered even when an error came with them, so a
            // retry does not return the same data twice.
            r->off += n;
            return std::make_tuple(n, e);
        })
        .method("ReadAt", [](SectionReader* r, Bytes b, Int64 off) {
            // Here off is relative to the section, so it is checked against the size before base
            // is added. The Read position is neither used nor moved.
            if (off < 0 || off >= r->limit - r->base) return std::make_tuple(Int{0}, io::eof());
            off += r->base;
            if (Int64 max = r->limit - off; b.len > max) {
                b.len = static_cast<Int>(max);
                auto [n, e] = read_at(r->r, b, off);
                // The buffer reached past the section, so even a complete read of the remainder
                // has to report EOF. With base 10, limit 30 and off 15, an 8-byte buffer reads 5
                // bytes from position 25 and returns 5 with EOF. An error from the underlying
                // reader is kept.
                if (!e) e = io::eof();
                return std::make_tuple(n, e);
            }
            return read_at(r->r, b, off);
        })
        .method("Seek", [](SectionReader* r, Int64 offset, Int whence) {
            // Static, so each failed Seek returns the same error value and not a fresh one.
            static const Error bad_whence = errors::make("Seek: invalid whence");
            static const Error bad_offset = errors::make("Seek: invalid offset");
            // Each case turns offset into an absolute position. With base 10 and limit 30, an
            // offset of -5 from the end becomes 25, and the caller gets back 15, relative to the
            // section.
            if (whence == 1) offset += r->off;
            else if (whence == 2) offset += r->limit;
            else if (whence == 0) offset += r->base;
            else return std::make_tuple(Int64{0}, bad_whence);
            // Only the lower bound is checked. A position past limit is accepted, and the next
            // Read then returns EOF. A rejected Seek leaves the old position in place.
            if (offset < r->base) return std::make_tuple(Int64{0}, bad_offset);
            r->off = offset;
            return std::make_tuple(offset - r->base, Error{});
        })
        .method("Size", [](SectionReader* r) { return r->limit - r->base; });

    p.type<PipeReader>("PipeReader")
        .method("Read", [](PipeReader* r, Bytes b) { return r->p->read(b); })
        .method("Close", [](PipeReader* r) {
            // Passes a nil error on to the Pipe, whereas CloseWithError passes the script's own.
            // Both report success to the caller whatever state the pipe is in.
            r->p->close_read(Error{});
            return Error{};
        })
        .method("CloseWithError", [](PipeReader* r, Error e) {
            r->p->close_read(e);
            return Error{};
        });
    p.type<PipeWriter>("PipeWriter")
        .method("Write", [](PipeWriter* w, Bytes b) { return w->p->write(b); })
        .method("Close", [](PipeWriter* w) {
            w->p->close_write(Error{});
            return Error{};
        })
        .method("CloseWithError", [](PipeWriter* w, Error e) {
            w->p->close_write(e);
            return Error{};
        });
    p.func("Pipe", [] {
        // No constructor runs, so a Pipe has to be usable in the state in which go::alloc returns
        // its memory. Both ends point to this one object.
        auto* pipe = static_cast<io::Pipe*>(go::alloc(sizeof(io::Pipe)));
        return std::make_tuple(heap(PipeReader{pipe}), heap(PipeWriter{pipe}));
    });

    Discard* discard = heap(Discard{0});
    // Static because the table is given its address, which must stay valid after bind_io returns.
    static io::Writer discard_writer{bind::box(discard)};
    p.var("Discard", &discard_writer);

    // ReadFull is ReadAtLeast with the minimum set to the buffer's length, and Copy is CopyBuffer
    // with a nil buffer. The only buffer refused is one that is non-nil but empty, which would
    // have no room to copy through; a nil one is passed on. MultiReader and MultiWriter copy their
    // argument slice, so a script that later changes the slice it passed does not change the
    // wrapper.
    p.func("ReadAll", &io::read_all)
        .func("ReadFull", [](io::Reader r, Bytes b) { return io::read_at_least(r, b, b.len); })
        .func("ReadAtLeast", &io::read_at_least)
        .func("Copy", [](io::Writer w, io::Reader r) { return io::copy(w, r, Bytes{}); })
        .func("CopyBuffer", [](io::Writer w, io::Reader r, Bytes buf) {
            if (buf.ptr && buf.len == 0) throw bind::HostPanic("empty buffer in CopyBuffer");
            return io::copy(w, r, buf);
        })
        .func("CopyN", &io::copy_n)
        .func("WriteString", &io::write_string)
        .func("LimitReader", [](io::Reader r, Int64 n) { return io::Reader{bind::box(heap(LimitedReader{r, n}))}; })
        .variadic("MultiReader", [](go::Slice<io::Reader> rs) { return io::Reader{bind::box(heap(MultiReader{copy_slice(rs)}))}; })
        .variadic("MultiWriter", [](go::Slice<io::Writer> ws) { return io::Writer{bind::box(heap(MultiWriter{copy_slice(ws)}))}; })
        .func("TeeReader", [](io::Reader r, io::Writer w) { return io::Reader{bind::box(heap(TeeReader{r, w}))}; });
    bind::BoundFn nop = bind::bind_function([](io::Reader r) { return bind::box(heap(NopCloser{r})); });
    // The lambda returns a plain interface value, from which the binder could not tell that
    // scripts should see a ReadCloser, so the signature is given by hand.
    nop.signature = bind::func_of({bind::type_desc<io::Reader>()}, {read_closer});
    p.add_function("NopCloser", nop);
    bind::BoundFn section = bind::bind_function([](go::Interface r, Int64 off, Int64 n) {
        // Reading starts at the section's beginning, so base and off are equal. An offset of 10
        // and a length of 20 give base 10, off 10 and limit 30.
        return heap(SectionReader{r, off, off, off + n});
    });
    // The lambda takes any interface value, so this signature is what restricts the argument to a
    // ReaderAt. SectionReader must already be registered for its pointer type to be described
    // here.
    section.signature = bind::func_of({reader_at, i64, i64}, {bind::pointer_to(bind::type_desc<SectionReader>())});
    p.add_function("NewSectionReader", section);
}

}  // namespace goi::stdlib
