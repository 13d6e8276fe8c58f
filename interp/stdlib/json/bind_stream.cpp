// json.Decoder and json.Encoder over the script's io.Reader and io.Writer:
// the codec's streams (stream.h) live in collector memory that the host
// records' one word points to, with adapters calling Read and Write
// through the values' method tables.
#include <gc/gc.h>

#include <cstddef>
#include <new>

#include "interp/bind/dynamic.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/json/bind_internal.h"
#include "interp/stdlib/json/stream.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/strings/reader.h"

namespace goi::stdlib::json_bind {

namespace {

using bind::Error;
using bind::Int64;

bool same(const Error& a, const Error& b) { return a.value.type == b.value.type && a.value.data == b.value.data; }

json::Error passed_on(Error err) {
    json::Error e;
    e.kind = json::Error::Kind::kReader;
    e.cause = err.value;
    e.cause_text = bind::error_text(err).str();
    return e;
}

class ScriptReader final : public json::Reader {
  public:
    explicit ScriptReader(go::Interface r) : m_r(r) {}

    std::size_t read(char* buf, std::size_t n, json::Error& err) override {
        static const bind::TypeDesc* sig = bind::func_of(
            {bind::slice_of(bind::basic(go::Kind::Uint8))}, {bind::basic(go::Kind::Int), bind::error_desc()});
        const go::Method* m = bind::method_of(m_r.type, "Read", sig);
        if (!m) go::raise(go::ErrorCode::NilDereference);
        Bytes b = make_bytes(static_cast<go::Int>(n));
        auto [got, e] = bind::call_method<std::tuple<go::Int, Error>>(m_r, m, b);
        if (got < 0 || static_cast<std::size_t>(got) > n) throw bind::HostPanic("json: invalid Read count");
        if (got > 0) std::memcpy(buf, b.ptr, static_cast<std::size_t>(got));
        if (!e.is_nil()) {
            if (same(e, io::eof())) err.kind = json::Error::Kind::kEOF;
            else err = passed_on(e);
        }
        return static_cast<std::size_t>(got);
    }

  private:
    go::Interface m_r;
};

class ScriptWriter final : public json::Writer {
  public:
    explicit ScriptWriter(go::Interface w) : m_w{w} {}

    json::Error write(std::string_view data) override {
        auto [n, err] = io::write(m_w, data);
        (void)n;
        return err.is_nil() ? json::Error{} : passed_on(err);
    }

  private:
    io::Writer m_w;
};

// The codec objects hold Go values (the reader, sticky errors), so they
// live in scanned memory; a finalizer runs their destructors when the
// collector frees them, which releases their C++-heap buffers (a decoder's
// buffer grows to the largest value it read).
struct DecoderState {
    ScriptReader reader;
    json::StreamDecoder dec;
    explicit DecoderState(go::Interface r) : reader(r), dec(env(), reader) {}
};

struct EncoderState {
    ScriptWriter writer;
    json::StreamEncoder enc;
    explicit EncoderState(go::Interface w) : writer(w), enc(env(), writer) {}
};

struct Decoder {
    DecoderState* state;
    // Unexported fields of the types that decoding into interface{} makes:
    // importing the package realises them with the descriptors the decoder
    // boxes with, so that scripts' type assertions to them succeed.
    go::Map any_map;
    go::Slice<go::Interface> any_slice;

    json::StreamDecoder& dec() {
        // A zero Decoder (not made by NewDecoder) has no reader, as in Go.
        if (!state) go::raise(go::ErrorCode::NilDereference);
        return state->dec;
    }
    Error decode(go::Interface v) {
        learn_pointers(v.type);
        return to_go_error(dec().decode(v));
    }
    bool more() { return dec().more(); }
    std::tuple<TokenValue, Error> token() {
        json::Token t;
        json::Error e = dec().token(t);
        if (!e.ok()) return {TokenValue{}, to_go_error(e)};
        if (t.delim) {
            std::int32_t r = t.delim;
            return {TokenValue{go::Interface::box(delim_type(), &r)}, Error{}};
        }
        return {TokenValue{t.value}, Error{}};
    }
    go::Interface buffered() { return bind::box(bytes::new_reader(make_bytes(dec().buffered()))); }
    Int64 input_offset() { return dec().input_offset(); }
    void use_number() { dec().use_number(); }
    void disallow_unknown_fields() { dec().disallow_unknown_fields(); }
};

struct Encoder {
    EncoderState* state;

    json::StreamEncoder& enc() {
        if (!state) go::raise(go::ErrorCode::NilDereference);
        return state->enc;
    }
    Error encode(go::Interface v) {
        learn_pointers(v.type);
        return to_go_error(enc().encode(v));
    }
    void set_indent(go::String prefix, go::String indent) { enc().set_indent(prefix.str(), indent.str()); }
    void set_escape_html(bool on) { enc().set_escape_html(on); }
};

template <typename T>
void destroy_state(void* obj, void*) {
    static_cast<T*>(obj)->~T();
}

template <typename T, typename A>
T* make_state(A arg) {
    void* mem = go::alloc(sizeof(T));
    T* state = new (mem) T(arg);
    GC_register_finalizer_no_order(mem, &destroy_state<T>, nullptr, nullptr, nullptr);
    return state;
}

}  // namespace

void bind_streams(bind::Package& p) {
    {
        auto b = p.type<Decoder>("Decoder");
        bind::TypeDesc* d = bind::mutable_registered(typeid(Decoder));
        bind::FieldDesc m, s;
        m.name = "anyMap";
        m.type = bind::map_of(bind::basic(go::Kind::String), bind::any_desc());
        m.offset = offsetof(Decoder, any_map);
        m.pkg_path = d->pkg_path;
        s.name = "anySlice";
        s.type = bind::slice_of(bind::any_desc());
        s.offset = offsetof(Decoder, any_slice);
        s.pkg_path = d->pkg_path;
        d->fields.push_back(m);
        d->fields.push_back(s);
        b.method("Decode", &Decoder::decode)
        .method("More", &Decoder::more)
        .method("Token", &Decoder::token)
        .method("Buffered", &Decoder::buffered)
        .method("InputOffset", &Decoder::input_offset)
        .method("UseNumber", &Decoder::use_number)
            .method("DisallowUnknownFields", &Decoder::disallow_unknown_fields);
    }
    // Buffered returns an io.Reader (the bytes.Reader's interface words).
    const bind::TypeDesc* reader = bind::foreign("io", "io", "Reader");
    bind::TypeDesc* dd = bind::mutable_registered(typeid(Decoder));
    for (bind::MethodDesc& m : dd->methods)
        if (m.name == "Buffered") m.signature = bind::func_of({}, {reader});
    p.type<Encoder>("Encoder")
        .method("Encode", &Encoder::encode)
        .method("SetIndent", &Encoder::set_indent)
        .method("SetEscapeHTML", &Encoder::set_escape_html);

    bind::BoundFn nd = bind::bind_function([](go::Interface r) -> Decoder* {
        auto* d = static_cast<Decoder*>(go::alloc(sizeof(Decoder)));
        d->state = make_state<DecoderState>(r);
        return d;
    });
    nd.signature = bind::func_of({reader}, {bind::type_desc<Decoder*>()});
    p.add_function("NewDecoder", nd);
    p.func("NewEncoder", [](io::Writer w) -> Encoder* {
        auto* e = static_cast<Encoder*>(go::alloc(sizeof(Encoder)));
        e->state = make_state<EncoderState>(w.value);
        return e;
    });
}

}  // namespace goi::stdlib::json_bind
