// Package compress/flate: NewReader/NewReaderDict (an io.ReadCloser that is
// also a Resetter), NewWriter/NewWriterDict (*Writer with Write, Flush,
// Close, Reset), the level constants, the error types and the Reader and
// Resetter interfaces.
#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/compress/bind.h"
#include "interp/stdlib/compress/stream.h"

namespace goi::stdlib {

namespace compress {

namespace {

// flate.CorruptInputError: the offset in the input where the stream went bad.
struct CorruptInputError {
    // Taken from zlib's total_in when inflate fails, so it counts compressed bytes consumed since
    // the last reset, not bytes fetched from the reader. The type is registered with underlying
    // int64, so this must stay the single field.
    bind::Int64 offset;
};

// flate.InternalError (a string) and the deprecated *ReadError and
// *WriteError, which this package never returns but scripts may name.
struct InternalError {
    // The sole field, because the type is registered with underlying string.
    go::String text;
};
struct ReadError {
    bind::Int64 offset;
    Error err;
};
struct WriteError {
    bind::Int64 offset;
    Error err;
};

// Shared by ReadError and WriteError. With offset 12 and what "read" the text is "flate: read
// error at offset 12: " followed by the text of Err; a nil Err raises a nil dereference, as
// calling Error on it would in Go.
template <typename E>
go::String offset_error_text(const char* what, const E* e) {
    std::string s = std::string("flate: ") + what + " error at offset " + std::to_string(e->offset) + ": ";
    if (e->err) s += bind::error_text(e->err).view();
    else go::raise(go::ErrorCode::NilDereference);
    return go::String::from(s);
}

// *flate.decompressor, what NewReader returns.
struct Decompressor {
    // The inflater keeps a pointer to this field, so a Decompressor has to stay at one address and
    // must not be copied.
    Source src;
    Inflater inf;
};

// *flate.Writer.
struct Writer {
    // Holds the zlib state, the output buffer and the sticky error; the Writer itself adds nothing
    // to it.
    Deflater* d;
};

// Builds the source first, then points the inflater at it. Nothing is read from r here, so a bad
// stream shows up at the first Read.
Decompressor* new_decompressor(io::Reader r, Bytes dict) {
    auto* f = heap_new<Decompressor>();
    source_init(&f->src, r);
    inflater_reset(&f->inf, &f->src, dict);
    return f;
}

// The level is checked before anything is allocated, because deflater_new throws a host panic when
// zlib refuses its parameters, whereas a script expects an ordinary error and a nil Writer.
std::tuple<Writer*, Error> new_writer(io::Writer w, Int level, Bytes dict) {
    if (!valid_level(level))
        return {nullptr, errors::make("flate: invalid compression level " + std::to_string(level) +
                                      ": want value in range [-2, 9]")};
    auto* zw = heap_new<Writer>();
    zw->d = deflater_new(w, level, dict);
    return {zw, Error{}};
}

}  // namespace

// Boxed as the registered type, not as a plain text error, so that a script can assert
// CorruptInputError and convert it to its offset. inflater_read calls this.
Error corrupt_input(std::int64_t offset) { return Error(bind::box(CorruptInputError{offset})); }

void bind_flate(bind::SymbolTable& t) {
    using bind::basic;
    bind::Package p(t, "compress/flate/flate");
    p.constant("NoCompression", constant::Value::make_int64(0));
    p.constant("BestSpeed", constant::Value::make_int64(1));
    p.constant("BestCompression", constant::Value::make_int64(9));
    // Passed to zlib unchanged, while -2 is translated to a strategy by init_deflate.
    p.constant("DefaultCompression", constant::Value::make_int64(-1));
    p.constant("HuffmanOnly", constant::Value::make_int64(-2));

    p.type<CorruptInputError>("CorruptInputError", basic(go::Kind::Int64))
        .value_method("Error", [](CorruptInputError e) {
            return go::String::from("flate: corrupt input before offset " + std::to_string(e.offset));
        });

    p.type<InternalError>("InternalError", basic(go::Kind::String))
        .value_method("Error", [](InternalError e) {
            return go::String::from("flate: internal error: " + std::string(e.text.view()));
        });
    p.type<ReadError>("ReadError")
        .field("Offset", &ReadError::offset)
        .field("Err", &ReadError::err)
        .method("Error", [](ReadError* e) { return offset_error_text("read", e); });
    p.type<WriteError>("WriteError")
        .field("Offset", &WriteError::offset)
        .field("Err", &WriteError::err)
        .method("Error", [](WriteError* e) { return offset_error_text("write", e); });

    const bind::TypeDesc* bytes = bind::slice_of(basic(go::Kind::Uint8));
    const bind::TypeDesc* err = bind::error_desc();
    const bind::TypeDesc* reader = bind::type_desc<io::Reader>();
    // Method signatures are spelled out with descriptors, since no C++ type stands behind these
    // two interfaces.
    p.interface("Reader", {{"Read", bind::func_of({bytes}, {basic(go::Kind::Int), err})},
                           {"ReadByte", bind::func_of({}, {basic(go::Kind::Uint8), err})}});
    p.interface("Resetter", {{"Reset", bind::func_of({reader, bytes}, {err})}});

    p.handle<Decompressor>("decompressor")
        .method("Read", [](Decompressor* f, Bytes b) { return inflater_read(&f->inf, b); })
        .method("Close", [](Decompressor* f) { return inflater_close(&f->inf); })
        .method("Reset", [](Decompressor* f, io::Reader r, Bytes dict) {
            // A fresh Source drops buffered input and any stored read error of the old reader;
            // inflater_reset then clears the inflate error and reuses the zlib allocation. The
            // dictionary is replaced too, so an empty one removes the previous one.
            source_init(&f->src, r);
            inflater_reset(&f->inf, &f->src, dict);
            return Error{};
        });
    const bind::TypeDesc* read_closer = bind::foreign("io", "io", "ReadCloser");
    // The lambda returns a boxed value, which does not say that the result is an io.ReadCloser, so
    // the signature is set by hand before the function is added. NewReaderDict does the same.
    bind::BoundFn nr = bind::bind_function([](io::Reader r) { return bind::box(new_decompressor(r, Bytes{})); });
    nr.signature = bind::func_of({reader}, {read_closer});
    p.add_function("NewReader", nr);
    bind::BoundFn nrd =
        bind::bind_function([](io::Reader r, Bytes dict) { return bind::box(new_decompressor(r, dict)); });
    nrd.signature = bind::func_of({reader, bytes}, {read_closer});
    p.add_function("NewReaderDict", nrd);

    p.type<Writer>("Writer")
        .method("Write", [](Writer* w, Bytes b) { return deflater_write(w->d, b); })
        .method("Flush", [](Writer* w) { return deflater_flush(w->d); })
        .method("Close", [](Writer* w) { return deflater_close(w->d); })
        .method("Reset", [](Writer* w, io::Writer dst) { deflater_reset(w->d, dst); });
    p.func("NewWriter", [](io::Writer w, Int level) { return new_writer(w, level, Bytes{}); })
        .func("NewWriterDict", [](io::Writer w, Int level, Bytes dict) { return new_writer(w, level, dict); });
}

}  // namespace compress

void bind_compress(bind::SymbolTable& t) {
    compress::bind_flate(t);
    compress::bind_zlib(t);
    compress::bind_gzip(t);
}

}  // namespace goi::stdlib
