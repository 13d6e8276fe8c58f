// The io helpers over any Reader and Writer: loops of Read and Write calls
// with Go's rules for short writes, EOF and invalid counts.
#include "interp/stdlib/io/io.h"

#include <string>

#include "interp/bind/dynamic.h"

namespace goi::stdlib::io {

namespace {

const bind::Error& invalid_write() {
    static const bind::Error e = errors::make("invalid write result");
    return e;
}

// Finds the method by name in the value's dynamic type. A value without one raises a nil
// dereference panic instead of returning an error.
std::tuple<go::Int, bind::Error> call_rw(const go::Interface& v, const char* name, Bytes b) {
    const go::Method* m = bind::method_of(v.type, name);
    if (!m) go::raise(go::ErrorCode::NilDereference);
    return bind::call_method<std::tuple<go::Int, bind::Error>>(v, m, b);
}

}  // namespace

// Compares the interface's two words, not the text, so an error that merely reads "EOF" does not
// match.
bool is(const bind::Error& err, const bind::Error& sentinel) {
    return err.value.type == sentinel.value.type && err.value.data == sentinel.value.data;
}

std::tuple<go::Int, bind::Error> write(const Writer& w, std::string_view data) {
    return write_bytes(w, make_bytes(data));
}

std::tuple<go::Int, bind::Error> write_bytes(const Writer& w, Bytes b) { return call_rw(w.value, "Write", b); }

std::tuple<go::Int, bind::Error> read(const Reader& r, Bytes p) { return call_rw(r.value, "Read", p); }

std::tuple<Bytes, bind::Error> read_all(const Reader& r) {
    Bytes b = make_bytes(512);
    b.len = 0;
    for (;;) {
        if (b.len == b.cap) {
            // Grow as append(b, 0) would, keeping the length.
            go::Int len = b.len;
            // The explicit length matters: a plain "\0" literal would make an empty view and
            // append nothing. The next read overwrites the added byte.
            b = append_bytes(b, std::string_view("\0", 1));
            b.len = len;
        }
        Bytes room{b.ptr + b.len, b.cap - b.len, b.cap - b.len};
        auto [n, err] = read(r, room);
        // Checked before b.len moves. With 500 of 512 bytes filled the reader is offered 12, so a
        // count of 20 reports [:520] with capacity 512.
        if (n < 0 || n > room.len)
            throw bind::HostRuntimeError("slice bounds out of range [:" + std::to_string(b.len + n) +
                                         "] with capacity " + std::to_string(b.cap));
        b.len += n;
        // Bytes that came with the error are already counted. EOF is the normal end here and
        // becomes nil.
        if (err) return {b, is(err, eof()) ? bind::Error{} : err};
    }
}

std::tuple<go::Int, bind::Error> read_at_least(const Reader& r, Bytes buf, go::Int min) {
    if (buf.len < min) return {0, short_buffer()};
    go::Int n = 0;
    bind::Error err;
    while (n < min && !err) {
        auto [nn, e] = read(r, Bytes{buf.ptr + n, buf.len - n, buf.cap - n});
        n += nn;
        err = e;
    }
    // Having enough bytes wins over an error from the last read. With min 4, EOF after 3 bytes is
    // unexpected, while EOF after none stays EOF.
    if (n >= min) err = {};
    else if (n > 0 && is(err, eof())) err = unexpected_eof();
    return {n, err};
}

std::tuple<bind::Int64, bind::Error> copy(const Writer& dst, const Reader& src, Bytes buf) {
    if (buf.len == 0) buf = make_bytes(32 * 1024);
    bind::Int64 written = 0;
    for (;;) {
        auto [nr, er] = read(src, buf);
        // Written before er is looked at, so data returned together with EOF is not lost.
        if (nr > 0) {
            auto [nw, ew] = write_bytes(dst, Bytes{buf.ptr, nr, nr});
            // An impossible count adds nothing to written, and the writer's own error is preferred
            // to the generic one.
            if (nw < 0 || nr < nw) {
                nw = 0;
                if (!ew) ew = invalid_write();
            }
            written += nw;
            if (ew) return {written, ew};
            if (nr != nw) return {written, short_write()};
        }
        if (er) return {written, is(er, eof()) ? bind::Error{} : er};
    }
}

std::tuple<bind::Int64, bind::Error> copy_n(const Writer& dst, const Reader& src, bind::Int64 n) {
    Bytes buf = make_bytes(32 * 1024);
    bind::Int64 written = 0;
    while (written < n) {
        // Asks for no more than is left, so src is not drained past n: for 40000 bytes, full reads
        // take 32768 and then 7232.
        go::Int want = static_cast<go::Int>(std::min<bind::Int64>(buf.len, n - written));
        auto [nr, er] = read(src, Bytes{buf.ptr, want, want});
        if (nr > 0) {
            auto [nw, ew] = write_bytes(dst, Bytes{buf.ptr, nr, nr});
            if (nw < 0 || nr < nw) {
                nw = 0;
                if (!ew) ew = invalid_write();
            }
            written += nw;
            if (ew) return {written, ew};
            if (nr != nw) return {written, short_write()};
        }
        if (er) {
            // An error that arrives with the last wanted byte is dropped. EOF any earlier is
            // returned, unlike in copy.
            if (written == n) return {n, bind::Error{}};
            return {written, is(er, eof()) ? eof() : er};
        }
    }
    return {written, bind::Error{}};
}

std::tuple<go::Int, bind::Error> write_string(const Writer& w, go::String s) {
    if (const go::Method* m = bind::method_of(w.value.type, "WriteString")) {
        // The lookup went by name alone, so a WriteString that does not take one string and return
        // two results falls back to Write.
        const go::FuncInfo* sig = bind::signature_of(m);
        if (sig && sig->num_params == 1 && sig->params[0]->kind == go::Kind::String && sig->num_results == 2)
            return bind::call_method<std::tuple<go::Int, bind::Error>>(w.value, m, s);
    }
    return write(w, s.view());
}

}  // namespace goi::stdlib::io
