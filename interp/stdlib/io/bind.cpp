// Package io as far as the packages bound so far need it: the interfaces
// and the sentinel error values (io.EOF is what Buffer and Reader return at
// the end of their data).
#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/register.h"

namespace goi::stdlib {

namespace io {

namespace {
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

std::tuple<go::Int, bind::Error> write(const Writer& w, std::string_view data) {
    static const bind::TypeDesc* sig = bind::func_of({bind::slice_of(bind::basic(go::Kind::Uint8))},
                                                     {bind::basic(go::Kind::Int), bind::error_desc()});
    const go::Method* m = bind::method_of(w.value.type, "Write", sig);
    if (!m) go::raise(go::ErrorCode::NilDereference);
    Bytes b = make_bytes(data);
    return bind::call_method<std::tuple<go::Int, bind::Error>>(w.value, m, b);
}

}  // namespace io

void bind_io(bind::SymbolTable& t) {
    using bind::basic;
    bind::Package p(t, "io/io");
    const bind::TypeDesc* bytes = bind::slice_of(basic(go::Kind::Uint8));
    const bind::TypeDesc* integer = basic(go::Kind::Int);
    const bind::TypeDesc* err = bind::error_desc();
    const bind::TypeDesc* rw = bind::func_of({bytes}, {integer, err});
    const bind::TypeDesc* close = bind::func_of({}, {err});
    p.interface("Reader", {{"Read", rw}});
    {
        bind::MethodDesc write;
        write.name = "Write";
        write.signature = rw;
        write.pointer_receiver = false;
        p.type<io::Writer>("Writer", bind::interface_of({write}));
    }
    p.interface("Closer", {{"Close", close}});
    p.interface("ReadWriter", {{"Read", rw}, {"Write", rw}});
    p.interface("ReadCloser", {{"Close", close}, {"Read", rw}});
    p.interface("WriteCloser", {{"Close", close}, {"Write", rw}});
    p.interface("ReadWriteCloser", {{"Close", close}, {"Read", rw}, {"Write", rw}});
    p.interface("StringWriter",
                {{"WriteString", bind::func_of({basic(go::Kind::String)}, {integer, err})}});
    p.interface("ByteReader", {{"ReadByte", bind::func_of({}, {basic(go::Kind::Uint8), err})}});
    p.interface("ByteWriter", {{"WriteByte", bind::func_of({basic(go::Kind::Uint8)}, {err})}});
    p.interface("RuneReader",
                {{"ReadRune", bind::func_of({}, {basic(go::Kind::Int32), integer, err})}});
    p.interface("Seeker", {{"Seek", bind::func_of({basic(go::Kind::Int64), integer},
                                                  {basic(go::Kind::Int64), err})}});
    p.constant("SeekStart", constant::Value::make_int64(0));
    p.constant("SeekCurrent", constant::Value::make_int64(1));
    p.constant("SeekEnd", constant::Value::make_int64(2));
    io::Sentinels& s = io::sentinels();
    p.var("EOF", &s.eof);
    p.var("ErrUnexpectedEOF", &s.unexpected_eof);
    p.var("ErrShortWrite", &s.short_write);
    p.var("ErrShortBuffer", &s.short_buffer);
    p.var("ErrNoProgress", &s.no_progress);
    p.var("ErrClosedPipe", &s.closed_pipe);
}

}  // namespace goi::stdlib
