// Package encoding/json as scripts see it ("encoding/json/json"): the
// functions over the codec (json.h), Number, RawMessage, Delim, Token, the
// Marshaler and Unmarshaler interfaces with their wrapper records, the
// error types (bind_errors.cpp) and the streams (bind_stream.cpp).
#include "interp/stdlib/json/bind_json.h"
#include "interp/stdlib/register.h"

#include "interp/bind/rtype.h"
#include "interp/bind/wrapper.h"
#include "interp/vm/methods.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/json/bind_internal.h"
#include "interp/stdlib/strings/buffer.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/time/value_methods.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib {

namespace {

using bind::Error;
using bind::Int64;
namespace jb = json_bind;

// Holds just the string, so its memory matches the string type it is registered over in bind_json.
// RawMessage and Delim follow the same rule with a byte slice and an int32; an extra field would
// break the match.
struct Number {
    go::String s;
};

struct RawMessage {
    Bytes b;
};

struct Delim {
    std::int32_t r;
};

// strconv.ParseFloat and ParseInt as the table holds them (their errors
// are strconv's *NumError values).
const vm::Function* g_parse_float = nullptr;
// Both pointers are set by bind_json and stay null when strconv is not in the standard table.
// Number's methods test for that and return an error.
const vm::Function* g_parse_int = nullptr;

// A missing package or name gives null, which leaves the caller to decide what to do without the
// function.
const vm::Function* function(const bind::SymbolTable& t, const char* pkg, const char* name) {
    const auto* p = t.find(pkg);
    if (!p) return nullptr;
    auto it = p->symbols.find(name);
    return it == p->symbols.end() ? nullptr : it->second.fn;
}

std::tuple<double, Error> number_float64(Number n) {
    if (!g_parse_float) return {0, errors::make("strconv.ParseFloat is not bound")};
    return bind::Func<std::tuple<double, Error>(go::String, go::Int)>(g_parse_float->closure)(n.s, 64);
}

// Base 10 and 64 bits: a Number such as "1.5" or "1e3" is an error here although Float64 accepts
// it.
std::tuple<Int64, Error> number_int64(Number n) {
    if (!g_parse_int) return {0, errors::make("strconv.ParseInt is not bound")};
    return bind::Func<std::tuple<Int64, Error>(go::String, go::Int, go::Int)>(g_parse_int->closure)(n.s, 10, 64);
}

Bytes bytes_of(std::string_view s) { return make_bytes(s); }

// Raises the panic a nil *bytes.Buffer would cause in Go. Compact and Indent call it only after
// the codec succeeded, so bad JSON with a nil dst returns the syntax error and does not panic.
bytes::Buffer* checked(bytes::Buffer* b) {
    if (!b) go::raise(go::ErrorCode::NilDereference);
    return b;
}

// The root type is learnt first, or methods declared on *T would not be found for T values inside
// v. A nil v has a null type, at which the walk simply stops. Output is built in a local string
// and copied out at the end, so a failure returns a nil slice and no partial text.
std::tuple<Bytes, Error> marshal(go::Interface v, const json::EncodeOptions& opt) {
    jb::learn_pointers(v.type);
    std::string out;
    json::Error e = json::marshal(jb::env(), v, out, opt);
    if (!e.ok()) return {Bytes{}, jb::to_go_error(e)};
    return {bytes_of(out), Error{}};
}

}  // namespace

namespace json_bind {
// Delim is local to this file, so the other parts of the binding get its descriptor through this
// function.
const go::Type* delim_type() { return bind::runtime_type_of<Delim>(); }
}  // namespace json_bind

void bind_json(bind::SymbolTable& t) {
    // Looked up in the standard table even when t is a different one, so strconv must already be
    // registered there.
    g_parse_float = function(standard_symbols(), "strconv", "ParseFloat");
    g_parse_int = function(standard_symbols(), "strconv", "ParseInt");
    bind::Package p(t, "encoding/json/json");
    const bind::TypeDesc* bytes_t = bind::slice_of(bind::basic(go::Kind::Uint8));

    // Carries each type's method functions out of its block, because finish_value_methods runs
    // after the builder and the collector have gone out of scope.
    std::vector<const vm::Function*> values;
    {
        auto b = p.type<Number>("Number", bind::basic(go::Kind::String));
        ValueMethods<Number> m(p, b, "Number");
        m.def("String", +[](Number n) { return n.s; });
        m.def("Float64", &number_float64);
        m.def("Int64", &number_int64);
        values = m.values();
    }
    finish_value_methods<Number>(values);
    {
        auto b = p.type<Delim>("Delim", bind::basic(go::Kind::Int32));
        ValueMethods<Delim> m(p, b, "Delim");
        // string(d): the rune's UTF-8 (U+FFFD for an invalid one).
        m.def("String", +[](Delim d) { return go::String::from(view(utf8::append_rune(Bytes{}, d.r))); });
        values = m.values();
    }
    finish_value_methods<Delim>(values);
    {
        auto b = p.type<RawMessage>("RawMessage", bytes_t);
        ValueMethods<RawMessage> m(p, b, "RawMessage");
        m.def("MarshalJSON", +[](RawMessage r) -> std::tuple<Bytes, Error> {
            // Tests the pointer and not the length: a nil message encodes as null, while an empty
            // non-nil one is returned as it stands.
            if (!r.b.ptr) return {make_bytes(std::string_view("null")), Error{}};
            return {r.b, Error{}};
        });
        values = m.values();
        // UnmarshalJSON has a pointer receiver: *m = append((*m)[0:0], data...).
        b.method("UnmarshalJSON", [](RawMessage* r, Bytes data) -> Error {
            // Length 0 with the old capacity lets the append reuse the storage. With capacity 64,
            // 20 new bytes overwrite the first 20 in place, and other slices of that array see the
            // change. The data is copied, so the message does not hold on to the caller's slice.
            Bytes head{r->b.ptr, 0, r->b.cap};
            r->b = append_bytes(head, view(data));
            return {};
        });
    }
    {
        // MarshalJSON is RawMessage's value method; UnmarshalJSON stays *RawMessage's.
        bind::TypeDesc* d = bind::mutable_registered(typeid(RawMessage));
        const go::Type* pt = bind::runtime_type(bind::pointer_to(d));
        auto* vt = const_cast<go::Type*>(bind::runtime_type(d));
        // The value type's table is built from the single MarshalJSON entry of the pointer type's
        // table. Taking the whole table would make a plain RawMessage satisfy Unmarshaler too.
        for (std::int32_t i = 0; pt->methods && i < pt->methods->num_methods; ++i)
            if (std::string_view(pt->methods->methods[i].name) == "MarshalJSON")
                vt->methods = vm::make_method_table(&pt->methods->methods[i], 1);
        // Index 0 is MarshalJSON only because it is defined before UnmarshalJSON above; keep that
        // order.
        d->methods[0].pointer_receiver = false;
        d->methods[0].fn = values[0];
    }

    const bind::TypeDesc* token = p.type<jb::TokenValue>("Token", bind::interface_of({})).desc();
    bind::add_wrapper(p, token);
    const bind::TypeDesc* marshal_sig = bind::func_of({}, {bytes_t, bind::error_desc()});
    const bind::TypeDesc* unmarshal_sig = bind::func_of({bytes_t}, {bind::error_desc()});
    bind::add_wrapper(p, p.interface("Marshaler", {{"MarshalJSON", marshal_sig}}));
    bind::add_wrapper(p, p.interface("Unmarshaler", {{"UnmarshalJSON", unmarshal_sig}}));

    jb::bind_errors(p);
    jb::bind_streams(p);

    // Filled in only now because the descriptors of Number and RawMessage are looked up by C++
    // type, after their declarations above.
    json::Types types;
    types.any = bind::runtime_type_of<go::Interface>();
    types.map_any = bind::runtime_type(bind::map_of(bind::basic(go::Kind::String), bind::any_desc()));
    types.slice_any = bind::runtime_type_of<go::Slice<go::Interface>>();
    types.float64 = bind::runtime_type_of<double>();
    types.string = bind::runtime_type_of<go::String>();
    types.boolean = bind::runtime_type_of<bool>();
    types.number = bind::runtime_type_of<Number>();
    types.raw_message = bind::runtime_type_of<RawMessage>();
    jb::set_types(types);

    p.func("Marshal", [](go::Interface v) { return marshal(v, {}); });
    p.func("MarshalIndent", [](go::Interface v, go::String prefix, go::String indent) {
        json::EncodeOptions opt;
        opt.prefix = prefix.str();
        opt.indent = indent.str();
        return marshal(v, opt);
    });
    p.func("Unmarshal", [](Bytes data, go::Interface v) -> Error {
        // As in marshal, the walk from v's type must come before the codec asks for methods.
        jb::learn_pointers(v.type);
        return jb::to_go_error(json::unmarshal(jb::env(), view(data), v));
    });
    p.func("Valid", [](Bytes data) { return json::valid(view(data)); });
    p.func("Compact", [](bytes::Buffer* dst, Bytes src) -> Error {
        // Collected apart from dst, so invalid input leaves the buffer as it was. Indent does the
        // same.
        std::string out;
        json::Error e = json::compact(out, view(src));
        if (e.ok()) checked(dst)->write_string(go::String::from(out));
        return jb::to_go_error(e);
    });
    p.func("Indent", [](bytes::Buffer* dst, Bytes src, go::String prefix, go::String indent) -> Error {
        std::string out;
        json::Error e = json::indent(out, view(src), prefix.view(), indent.view());
        if (e.ok()) checked(dst)->write_string(go::String::from(out));
        return jb::to_go_error(e);
    });
    p.func("HTMLEscape", [](bytes::Buffer* dst, Bytes src) {
        std::string out;
        json::html_escape(out, view(src));
        // There is no error result to return, so the text is appended without a test and a nil dst
        // panics here.
        checked(dst)->write_string(go::String::from(out));
    });
}

}  // namespace goi::stdlib
