// The YAML package as scripts see it ("gopkg.in/yaml.v3/yaml", 27 symbols):
// Marshal, Unmarshal, NewEncoder, NewDecoder; Decoder, Encoder, Node (with
// Kind, Style and their constants, bind_yaml_node.cpp), TypeError; the
// interfaces IsZeroer, Marshaler, Unmarshaler with their wrapper records.
// Values are written and read by the core (pkg/yaml); script methods are
// reached through bind_yaml_hooks.cpp.
//
// Where this differs from yaml.v3: comments are placed by layout (head above a key or item, line after it,
// foot before a blank line, the document's head before one), which covers
// yaml.v3's common placements but not all; a cyclic value is an error
// instead of a stack overflow; and the encoder keeps the texts that
// yaml.v3 writes so that they do not read back (see pkg/yaml/encode.h).
#include <gc/gc.h>

#include <cstring>
#include <new>

#include "interp/bind/dynamic.h"
#include "interp/bind/rtype.h"
#include "interp/bind/wrapper.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/time/time.h"
#include "pkg/symbols/bind.h"
#include "pkg/symbols/bind_yaml_internal.h"
#include "pkg/yaml/decode.h"

namespace corvane::symbols {

namespace {

using goi::bind::Error;
using goi::stdlib::Bytes;
namespace y = corvane::yaml;
namespace bd = goi::bind;
namespace io = goi::stdlib::io;
using namespace yaml_bind;

go::String type_error_text(TypeError* e) {
    std::string out = "yaml: unmarshal errors:";
    for (go::Int i = 0; i < e->errors.len; ++i) out += "\n  " + e->errors.ptr[i].str();
    return go::String::from(out);
}

// Documents are read with their presentation: yaml.Node targets and
// UnmarshalYAML methods see styles, tags, anchors and merge keys.
y::DecodeOptions first_document() {
    y::DecodeOptions o;
    o.max_documents = 1;
    o.presentation = true;
    return o;
}

Error unmarshal(Bytes data, go::Interface v) {
    auto docs = y::decode(goi::stdlib::view(data), first_document());
    if (!docs.ok()) return error_value(docs.error().message());
    if (docs.value().empty()) return {};
    return decode_into(docs.value()[0], v, false);
}

// Decoding straight into a yaml.Node: the document node itself, with its
// presentation.
bool into_node(go::Interface v) {
    return v.type && v.type->kind == go::Kind::Pointer && v.data &&
           v.type->elem == bd::runtime_type_of<ScriptNode>();
}

Error unmarshal_node(std::string_view text, ScriptNode* out) {
    auto docs = y::decode(text, first_document());
    if (!docs.ok()) return error_value(docs.error().message());
    if (!docs.value().empty()) *out = *to_script(docs.value()[0], true);
    return {};
}

std::tuple<Bytes, Error> marshal(go::Interface v) {
    auto [text, err] = marshal_text(v, 4, false);
    if (!err.is_nil()) return {Bytes{}, err};
    return {goi::stdlib::make_bytes(text), Error{}};
}

// The stream reader: the script's reader is read as the parser needs text,
// so each Decode reads only as far as its document (and the parser's
// look-ahead).
struct DecoderState {
    go::Interface reader;
    std::unique_ptr<y::DocumentStream> stream;
    bool eof = false;

    // One Read of the script's reader into buf.
    size_t read(char* buf, size_t n, std::string* error) {
        while (!eof) {
            Bytes b = goi::stdlib::make_bytes(static_cast<go::Int>(n));
            auto [got, err] = io::read(io::Reader{reader}, b);
            if (got < 0 || static_cast<size_t>(got) > n)
                throw bd::HostPanic("yaml: invalid Read count");
            if (got > 0) std::memcpy(buf, b.ptr, static_cast<size_t>(got));
            if (!err.is_nil()) {
                if (io::is(err, io::eof())) {
                    eof = true;
                } else {
                    *error = bd::error_text(err).str();
                    return 0;
                }
            }
            if (got > 0 || eof) return static_cast<size_t>(got);
        }
        return 0;
    }
};

struct Decoder {
    DecoderState* state;
    bool known_fields;
    // Unexported fields of the types that decoding into interface{} makes:
    // importing the package realises them with the descriptors the decoder
    // boxes with, so that scripts' type assertions to them succeed.
    go::Map any_map;
    go::Map str_map;
    go::Slice<go::Interface> any_slice;
    goi::stdlib::time::Time time;

    Error decode(go::Interface v) {
        if (!state) go::raise(go::ErrorCode::NilDereference);
        DecoderState& s = *state;
        if (!s.stream) {
            DecoderState* st = state;
            s.stream = std::make_unique<y::DocumentStream>(
                [st](char* buf, size_t n, std::string* error) { return st->read(buf, n, error); },
                true);
        }
        y::Node doc;
        auto more = s.stream->next(&doc);
        if (!more.ok()) return error_value(more.error().message());
        if (!more.value()) return io::eof();
        if (into_node(v)) {
            *static_cast<ScriptNode*>(v.data) = *to_script(doc, true);
            return {};
        }
        return decode_into(doc, v, known_fields);
    }
    void set_known_fields(bool on) { known_fields = on; }
};

struct EncoderState {
    io::Writer writer;
    int indent = 4;
    bool started = false;  // a document was written: later ones start with "---"
    bool closed = false;
};

struct Encoder {
    EncoderState* state;

    EncoderState& s() {
        if (!state) go::raise(go::ErrorCode::NilDereference);
        return *state;
    }
    Error encode(go::Interface v) {
        EncoderState& e = s();
        if (e.closed) return error_value("yaml: expected nothing after STREAM-END");
        auto [text, err] = marshal_text(v, e.indent, e.started);
        if (!err.is_nil()) return err;
        e.started = true;
        auto [n, werr] = io::write(e.writer, text);
        (void)n;
        return werr;
    }
    // The indent takes effect for the stream's first document only, as the
    // emitter's layout is fixed once it has started.
    void set_indent(go::Int spaces) {
        if (spaces < 0) throw bd::HostPanic("yaml: cannot indent to a negative number of spaces");
        EncoderState& e = s();
        if (!e.started) e.indent = static_cast<int>(spaces);
    }
    Error close() {
        s().closed = true;
        return {};
    }
};

template <typename T>
void destroy_state(void* obj, void*) {
    static_cast<T*>(obj)->~T();
}

template <typename T>
T* make_state() {
    void* mem = go::alloc(sizeof(T));
    T* state = new (mem) T();
    GC_register_finalizer_no_order(mem, &destroy_state<T>, nullptr, nullptr, nullptr);
    return state;
}

void add_hidden(bd::TypeDesc* d, const char* name, const bd::TypeDesc* t, std::size_t offset) {
    bd::FieldDesc f;
    f.name = name;
    f.type = t;
    f.offset = offset;
    f.pkg_path = d->pkg_path;
    d->fields.push_back(f);
}

}  // namespace

void bind_yaml(bd::SymbolTable& t) {
    goi::stdlib::require_packages({"io", "time"});
    bd::Package p(t, "gopkg.in/yaml.v3/yaml");
    bind_node(p);
    const bd::TypeDesc* node_ptr = bd::type_desc<ScriptNode*>();

    p.type<TypeError>("TypeError")
        .field("Errors", &TypeError::errors)
        .method("Error", &type_error_text);

    bd::add_wrapper(
        p, p.interface("IsZeroer", {{"IsZero", bd::func_of({}, {bd::basic(go::Kind::Bool)})}}));
    bd::add_wrapper(
        p, p.interface("Marshaler",
                       {{"MarshalYAML", bd::func_of({}, {bd::any_desc(), bd::error_desc()})}}));
    bd::add_wrapper(p, p.interface("Unmarshaler", {{"UnmarshalYAML",
                                                    bd::func_of({node_ptr}, {bd::error_desc()})}}));

    const bd::TypeDesc* any_map = bd::map_of(bd::any_desc(), bd::any_desc());
    const bd::TypeDesc* str_map = bd::map_of(bd::basic(go::Kind::String), bd::any_desc());
    {
        auto b = p.type<Decoder>("Decoder");
        bd::TypeDesc* d = bd::mutable_registered(typeid(Decoder));
        add_hidden(d, "anyMap", any_map, offsetof(Decoder, any_map));
        add_hidden(d, "strMap", str_map, offsetof(Decoder, str_map));
        add_hidden(d, "anySlice", bd::slice_of(bd::any_desc()), offsetof(Decoder, any_slice));
        add_hidden(d, "time", bd::type_desc<goi::stdlib::time::Time>(), offsetof(Decoder, time));
        b.method("Decode", &Decoder::decode).method("KnownFields", &Decoder::set_known_fields);
    }
    p.type<Encoder>("Encoder")
        .method("Encode", &Encoder::encode)
        .method("SetIndent", &Encoder::set_indent)
        .method("Close", &Encoder::close);

    y::ToGoTypes types;
    types.any = bd::runtime_type_of<go::Interface>();
    types.map_str = bd::runtime_type(str_map);
    types.map_any = bd::runtime_type(any_map);
    types.slice_any = bd::runtime_type_of<go::Slice<go::Interface>>();
    types.int_ = bd::runtime_type_of<go::Int>();
    types.uint64 = bd::runtime_type_of<bd::Uint64>();
    types.float64 = bd::runtime_type_of<double>();
    types.string = bd::runtime_type_of<go::String>();
    types.boolean = bd::runtime_type_of<bool>();
    set_to_go_types(types);

    p.func("Marshal", &marshal);
    p.func("Unmarshal", [](Bytes data, go::Interface v) -> Error {
        if (into_node(v))
            return unmarshal_node(goi::stdlib::view(data), static_cast<ScriptNode*>(v.data));
        return unmarshal(data, v);
    });
    const bd::TypeDesc* reader = bd::foreign("io", "io", "Reader");
    bd::BoundFn nd = bd::bind_function([](go::Interface r) -> Decoder* {
        auto* d = static_cast<Decoder*>(go::alloc(sizeof(Decoder)));
        d->state = make_state<DecoderState>();
        d->state->reader = r;
        return d;
    });
    nd.signature = bd::func_of({reader}, {bd::type_desc<Decoder*>()});
    p.add_function("NewDecoder", nd);
    p.func("NewEncoder", [](io::Writer w) -> Encoder* {
        auto* e = static_cast<Encoder*>(go::alloc(sizeof(Encoder)));
        e->state = make_state<EncoderState>();
        e->state->writer = w;
        return e;
    });
}

}  // namespace corvane::symbols
