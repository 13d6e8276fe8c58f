// The YAML binding's hooks into script code: MarshalYAML, MarshalText and
// IsZero when writing, UnmarshalYAML, UnmarshalText, yaml.Node targets and
// time.Time when reading, all found in the values' method tables by name
// and signature and called through the VM (a panic in a method unwinds to
// the script's caller). Also the error values the package returns.
#include <cstring>

#include "interp/bind/dynamic.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/json/bind_internal.h"
#include "interp/stdlib/strings/host.h"
#include "interp/stdlib/time/time.h"
#include "interp/vm/function.h"
#include "pkg/symbols/bind_yaml_internal.h"
#include "pkg/yaml/encode.h"

namespace corvane::symbols::yaml_bind {

namespace {

using goi::bind::Error;
using goi::stdlib::Bytes;
namespace y = corvane::yaml;
namespace bd = goi::bind;
namespace tm = goi::stdlib::time;

const bd::TypeDesc* bytes_desc() { return bd::slice_of(bd::basic(go::Kind::Uint8)); }

// A null type and a type without a method table both give null, so callers can pass a lookup's
// result straight in and test just the returned pointer.
const go::Method* find(const go::Type* t, const char* name, const bd::TypeDesc* sig) {
    return t && t->methods ? bd::method_of(t, name, sig) : nullptr;
}

const go::Method* marshal_yaml_method(const go::Type* t) {
    // Built on the first call and reused afterwards. It spells func() (interface{}, error); a
    // MarshalYAML with another signature does not count as this hook.
    static const bd::TypeDesc* sig = bd::func_of({}, {bd::any_desc(), bd::error_desc()});
    return find(t, "MarshalYAML", sig);
}
const go::Method* marshal_text_method(const go::Type* t) {
    static const bd::TypeDesc* sig = bd::func_of({}, {bytes_desc(), bd::error_desc()});
    return find(t, "MarshalText", sig);
}
const go::Method* is_zero_method(const go::Type* t) {
    static const bd::TypeDesc* sig = bd::func_of({}, {bd::basic(go::Kind::Bool)});
    return find(t, "IsZero", sig);
}
// Matches the form that takes a *yaml.Node. The obsolete form has the same method name, so the
// signature is what tells the two apart, and a type can satisfy at most one of these lookups.
const go::Method* unmarshal_yaml_method(const go::Type* t) {
    static const bd::TypeDesc* sig =
        bd::func_of({bd::type_desc<ScriptNode*>()}, {bd::error_desc()});
    return find(t, "UnmarshalYAML", sig);
}
// yaml.v2's form, which yaml.v3 still calls: UnmarshalYAML(func(interface{}) error) error.
const go::Method* obsolete_unmarshal_method(const go::Type* t) {
    static const bd::TypeDesc* sig =
        bd::func_of({bd::func_of({bd::any_desc()}, {bd::error_desc()})}, {bd::error_desc()});
    return find(t, "UnmarshalYAML", sig);
}

// The func an obsolete UnmarshalYAML gets: it decodes the node its closure
// captures (a yaml.Node tree, kept alive by the closure) into its argument.
void decode_captured(goi::vm::HostCall& call) {
    bd::guarded([&] {
        // Capture 0 is the node pointer that decode_func stored as a plain word, so it is cast
        // back to the same type here.
        const auto* node = reinterpret_cast<const ScriptNode*>(call.closure->captures()[0]);
        const goi::vm::Word* a = call.args();
        go::Interface v;
        // The interface argument takes two words, the type first and the data second. The error
        // result goes back in the same layout below.
        v.type = reinterpret_cast<const go::Type*>(a[0]);
        v.data = reinterpret_cast<void*>(a[1]);
        // Asking for typed scalars makes the captured tree decode as the document itself would. If
        // the tree is malformed, v is left alone and the failure text becomes the method's
        // returned error.
        auto tree = from_script(node, true);
        Error err =
            tree.ok() ? decode_into(tree.value(), v, false) : error_value(tree.error().message());
        goi::vm::Word* r = call.results();
        r[0] = reinterpret_cast<goi::vm::Word>(err.value.type);
        r[1] = reinterpret_cast<goi::vm::Word>(err.value.data);
    });
}

bd::Func<Error(go::Interface)> decode_func(ScriptNode* node) {
    // The host function is created once and shared; closures made from it differ only in the node
    // word they capture.
    static goi::vm::Function* fn = [] {
        goi::vm::Function* f = goi::vm::new_host_function(
            "yaml.(*decoder).callObsoleteUnmarshaler.func1", &decode_captured, 2, 2);
        // One capture slot, matching the single word passed to new_closure below and the
        // captures()[0] that decode_captured reads.
        f->ncaptures = 1;
        bd::keep_alive(f);
        return f;
    }();
    goi::vm::Word cap = reinterpret_cast<goi::vm::Word>(node);
    return bd::Func<Error(go::Interface)>(goi::vm::new_closure(fn, &cap));
}

const go::Method* unmarshal_text_method(const go::Type* t) {
    static const bd::TypeDesc* sig = bd::func_of({bytes_desc()}, {bd::error_desc()});
    return find(t, "UnmarshalText", sig);
}

// The receiver word a method table's entry takes for the value at p: a
// pointer-shaped value itself, else the value's address.
void* receiver(const go::Type* t, const void* p) {
    // For a pointer type, p is the address of the variable holding the pointer, so the pointer is
    // loaded from it. For a struct stored in place, p itself is what the method receives.
    return t->direct() ? *static_cast<void* const*>(p) : const_cast<void*>(p);
}

const go::Type* time_type() {
    static const go::Type* t = bd::runtime_type_of<tm::Time>();
    return t;
}

// Compares type pointers, so a script type merely defined from time.Time does not match. Further
// levels, such as **time.Time, do not match either.
bool is_time_or_pointer(const go::Type* t) {
    return t == time_type() || (t->kind == go::Kind::Pointer && t->elem == time_type());
}

const go::Type* node_type() {
    static const go::Type* t = bd::runtime_type_of<ScriptNode>();
    return t;
}

const go::Type* type_error_pointer() {
    static const go::Type* t = bd::runtime_type_of<TypeError*>();
    return t;
}

// The failure for a method's error result.
void fail(y::FromGoFailure* f, Error err) {
    // With a nil error the failure stays untouched, so a non-nil err in it later means that a
    // script method reported one.
    if (f && !err.is_nil()) f->err = err.value;
}

// Holds no data, so one object can serve both directions; methods are looked up again from the
// type on each call. The writing hooks search the value's own type and build the receiver with
// receiver(). The unmarshalling hooks search the pointer type, because p is already the address to
// fill and is passed as the receiver unchanged.
class Hooks final : public y::FromGoHooks, public y::ToGoHooks {
  public:
    // --- writing ---
    bool is_node(const go::Type* t) override { return t == node_type(); }

    y::Node node(const void* p, y::FromGoFailure* failure) override {
        // The false keeps styles, tags, anchors and aliases for the encoder instead of resolving
        // scalars and expanding aliases.
        auto r = from_script(static_cast<const ScriptNode*>(p), false);
        if (r.ok()) return std::move(r).value();
        if (failure) failure->text = r.error().message();
        // A placeholder result: marshal_text sees the failure text and returns an error before
        // this node would be encoded.
        return y::Node::null();
    }

    Marshal marshal_method(const go::Type* t) override {
        // Must come before the lookups: time.Time has a MarshalText method, which would otherwise
        // be chosen for it. After that, the order gives MarshalYAML precedence over MarshalText.
        if (is_time_or_pointer(t)) return Marshal::kNone;
        if (marshal_yaml_method(t)) return Marshal::kYAML;
        if (marshal_text_method(t)) return Marshal::kText;
        return Marshal::kNone;
    }

    go::Interface marshal_yaml(const go::Type* t, const void* p,
                               y::FromGoFailure* failure) override {
        // Precondition: marshal_method answered kYAML for t, so this lookup finds the method.
        const go::Method* m = marshal_yaml_method(t);
        auto [v, err] = call<std::tuple<go::Interface, Error>>(m, receiver(t, p));
        fail(failure, err);
        // v is returned even when the method failed; the error recorded in failure takes
        // precedence over it.
        return v;
    }

    std::string marshal_text(const go::Type* t, const void* p, y::FromGoFailure* failure) override {
        const go::Method* m = marshal_text_method(t);
        auto [b, err] = call<std::tuple<Bytes, Error>>(m, receiver(t, p));
        fail(failure, err);
        return std::string(goi::stdlib::view(b));
    }

    // A three-way answer: -1 when the type has no IsZero method, so the caller must decide by
    // itself, else 1 for zero and 0 for not zero.
    int is_zero(const go::Type* t, const void* p) override {
        const go::Method* m = is_zero_method(t);
        if (!m) return -1;
        return call<bool>(m, receiver(t, p)) ? 1 : 0;
    }

    // --- reading ---

    bool has_unmarshal_yaml(const go::Type* t) override {
        // The lookup uses *t because a Go pointer type's method set holds methods with pointer and
        // value receivers alike, whereas t alone would lack the pointer ones that unmarshallers
        // normally use.
        const go::Type* pt = goi::stdlib::json_bind::known_pointer(t);
        return unmarshal_yaml_method(pt) || obsolete_unmarshal_method(pt);
    }
    bool has_unmarshal_text(const go::Type* t) override {
        return unmarshal_text_method(goi::stdlib::json_bind::known_pointer(t)) != nullptr;
    }

    void store_node(const go::Type*, void* p, const y::Node& n) override {
        *static_cast<ScriptNode*>(p) = *to_script(n, false);
    }

    y::HookOutcome unmarshal_yaml(const go::Type* t, void* p, const y::Node& n) override {
        const go::Type* pt = goi::stdlib::json_bind::known_pointer(t);
        // p needs no receiver() here, being already the *t the method expects. When this lookup
        // fails the func form is assumed, so has_unmarshal_yaml must have been true for t.
        if (const go::Method* m = unmarshal_yaml_method(pt))
            return outcome(call<Error, ScriptNode*>(m, p, to_script(n, false)));
        const go::Method* m = obsolete_unmarshal_method(pt);
        return outcome(
            call<Error, bd::Func<Error(go::Interface)>>(m, p, decode_func(to_script(n, false))));
    }

    y::HookOutcome unmarshal_text(const go::Type* t, void* p, std::string_view text) override {
        const go::Method* m = unmarshal_text_method(goi::stdlib::json_bind::known_pointer(t));
        Error err = call<Error, Bytes>(m, p, goi::stdlib::make_bytes(text));
        return outcome(err);
    }

    bool is_time(const go::Type* t) override { return t == time_type(); }

    bool store_time(const go::Type*, void* p, const y::Node& n) override {
        tm::Time out;
        // Parsing goes into a local, so text that fits no layout returns false and leaves the
        // target unchanged.
        if (!parse_time(n.text(), &out)) return false;
        *static_cast<tm::Time*>(p) = out;
        return true;
    }

    go::Interface time_value(const y::Node& n) override {
        tm::Time out;
        // Text that is no timestamp gives a nil interface.
        if (!parse_time(n.text(), &out)) return {};
        return go::Interface::box(time_type(), &out);
    }

  private:
    // R and A must spell the method's signature without its receiver, which goes in front as a
    // plain pointer. Nothing here compares them with m, so the match rests on the signature used
    // in the lookup that found m.
    template <typename R, typename... A>
    static R call(const go::Method* m, void* recv, A... a) {
        const auto* fn = static_cast<const goi::vm::Function*>(m->fn);
        return bd::Func<R(void*, A...)>(fn->closure)(recv, a...);
    }

    // Sorts a method's error into two kinds. A *TypeError with lines is unpacked into type_errors
    // and err stays nil, so the lines can join those of the surrounding decode. Another error, or
    // a *TypeError without lines, is passed on as err with its text.
    static y::HookOutcome outcome(Error err) {
        y::HookOutcome o;
        if (err.is_nil()) return o;
        if (err.value.type == type_error_pointer()) {
            const auto* te = static_cast<const TypeError*>(err.value.data);
            for (go::Int i = 0; te && i < te->errors.len; ++i)
                o.type_errors.push_back(te->errors.ptr[i].str());
            if (!o.type_errors.empty()) return o;
        }
        o.err = err.value;
        o.err_text = bd::error_text(err).str();
        return o;
    }

    // The timestamp forms a YAML document may use.
    static bool parse_time(const std::string& text, tm::Time* out) {
        // Tried in order, and the first fit wins. Single-digit fields in Go layouts accept one or
        // two digits, so 2001-2-3 and 2001-02-03 both fail the first three layouts and match the
        // last. Text without a zone is read as UTC.
        static const char* kLayouts[] = {"2006-1-2T15:4:5.999999999Z07:00",
                                         "2006-1-2t15:4:5.999999999Z07:00",
                                         "2006-1-2 15:4:5.999999999", "2006-1-2"};
        for (const char* layout : kLayouts) {
            tm::Parsed r = tm::parse(layout, text, tm::utc(), tm::local());
            if (r.ok) {
                *out = r.t;
                return true;
            }
        }
        return false;
    }
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

// decode_into reads this at the start of a call, so set_to_go_types affects the decodes that begin
// after it.
y::ToGoTypes g_types;

}  // namespace

y::FromGoHooks& from_go_hooks() { return hooks(); }
y::ToGoHooks& to_go_hooks() { return hooks(); }
const y::ToGoTypes& to_go_types() { return g_types; }
void set_to_go_types(const y::ToGoTypes& t) { g_types = t; }

Error type_error(std::vector<std::string> lines) {
    auto* te = static_cast<TypeError*>(go::alloc(sizeof(TypeError)));
    // Room for at least one string is requested, so an empty list does not ask for zero bytes;
    // length and capacity below still say 0.
    auto* items = static_cast<go::String*>(
        go::alloc((lines.empty() ? 1 : lines.size()) * sizeof(go::String)));
    for (std::size_t i = 0; i < lines.size(); ++i) items[i] = go::String::from(lines[i]);
    te->errors = {items, static_cast<go::Int>(lines.size()), static_cast<go::Int>(lines.size())};
    return bd::box(te);
}

// Turns a flat failure text back into structured errors. The head followed by "a\n  b" gives a
// *TypeError with the two lines "a" and "b"; text without the head becomes a plain error.
Error error_value(const std::string& text) {
    constexpr std::string_view kHead = "yaml: unmarshal errors:\n  ";
    if (!std::string_view(text).starts_with(kHead)) return goi::stdlib::errors::make(text);
    std::vector<std::string> lines;
    std::size_t at = kHead.size();
    while (true) {
        std::size_t next = text.find("\n  ", at);
        lines.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        // Skips the three characters of the separator, a newline and two spaces. A newline without
        // two spaces after it does not split and stays inside its line.
        at = next + 3;
    }
    return type_error(std::move(lines));
}

Error decode_into(const y::Node& n, go::Interface v, bool known_fields) {
    constexpr const char* kUnaddressable = "reflect: reflect.Value.Set using unaddressable value";
    // A nil interface has no type to decode into, so this has to precede the uses of v.type below.
    if (v.is_nil()) throw bd::HostPanic("reflect: call of reflect.Value.Type on zero Value");
    // Runs before the core starts, because the unmarshalling hooks ask known_pointer for pointer
    // types during the walk.
    goi::stdlib::json_bind::learn_pointers(v.type);
    y::ToGoOptions o;
    o.types = g_types;
    o.known_fields = known_fields;
    o.hooks = &hooks();
    const go::Type* t = v.type;
    void* p;
    // A typed nil pointer is not settable either: it takes the scratch branch with t still the
    // pointer type.
    bool settable = t->kind == go::Kind::Pointer && v.data;
    if (settable) {
        t = t->elem;
        p = v.data;
    } else {
        // Not a pointer: what does not fit is reported, a map is filled in
        // place, and storing anything else fails as reflect's Set does.
        p = go::alloc(t->size ? t->size : 1);
        // Copying a map copies just its reference, so entries stored through the copy appear in
        // the caller's map.
        std::memcpy(p, v.value_ptr(), t->size);
    }
    // The results are checked in order of weight: a panic, a fatal failure, the collected type
    // errors, and last the unaddressable case. A type mismatch on a non-pointer is therefore
    // returned as an error instead of panicking.
    y::ToGoResult r = y::to_go(n, t, p, o);
    if (r.panic) throw bd::HostPanic(r.fatal);
    // When a script error caused the failure, that value itself is returned, keeping its type and
    // identity; otherwise an error is rebuilt from the text.
    if (!r.fatal.empty())
        return r.fatal_cause.is_nil() ? error_value(r.fatal) : Error(r.fatal_cause);
    if (!r.errors.empty()) return type_error(std::move(r.errors));
    // A non-pointer passes in two cases: a non-nil map given a mapping, or a null node, which
    // stores nothing. An int given the scalar 7 panics.
    if (!settable && !(t->kind == go::Kind::Map && v.data && n.kind() == y::Node::Kind::Mapping) &&
        !n.is_null())
        throw bd::HostPanic(kUnaddressable);
    return {};
}

std::tuple<std::string, Error> marshal_text(go::Interface v, int indent, bool document_start) {
    y::FromGoFailure failure;
    std::string cannot;
    y::FromGoOptions o;
    o.hooks = &hooks();
    o.failure = &failure;
    o.refusals = true;
    // Keeps the first reason; later ones are dropped.
    o.unrepresentable = [&cannot](const std::string& reason) {
        if (cannot.empty()) cannot = reason;
    };
    y::Node n = y::from_go(v, o);
    // The node is encoded only once these checks have passed, since after a failure it may hold
    // placeholders. A method's own error value comes before failure text, so the script gets back
    // the error it returned.
    if (failure.panic) throw bd::HostPanic(failure.text);
    if (!failure.err.is_nil()) return {"", Error(failure.err)};
    if (!failure.text.empty()) return {"", error_value(failure.text)};
    if (!cannot.empty()) {
        // The six characters cut off are " value": the reason "func() value" panics with "cannot
        // marshal type: func()". Other reasons become ordinary errors.
        if (cannot.ends_with(" value"))
            throw bd::HostPanic("cannot marshal type: " + cannot.substr(0, cannot.size() - 6));
        return {"", error_value("yaml: cannot marshal value: " + cannot)};
    }
    y::EncodeOptions eo;
    eo.indent = indent;
    eo.document_start = document_start;
    auto text = y::encode(n, eo);
    if (!text.ok()) return {"", error_value(text.error().message())};
    return {std::move(text).value(), {}};
}

}  // namespace corvane::symbols::yaml_bind
