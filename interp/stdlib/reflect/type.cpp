// reflect.Type's questions answered from descriptors: names, method sets,
// struct fields through embedding, and Go's assignability, implementation
// and conversion rules between run-time types.
#include "interp/stdlib/reflect/type.h"

#include <cstring>
#include <map>

#include "interp/runtime/itab.h"

namespace goi::stdlib::reflect {

namespace {

// Where a defined type's package qualifier ends in its type string ("main.T",
// "main.G[main.U]"): the last '.' before any type argument list.
std::size_t qualifier_end(std::string_view n) {
    // Cutting at the bracket keeps dots in type arguments out of the search: in main.G[main.U] the
    // result is 4, where a search of the whole string would give 11. Without a bracket the whole
    // string is searched, and without a dot the result is npos.
    std::size_t br = n.find('[');
    std::string_view head = n.substr(0, br);
    std::size_t dot = head.rfind('.');
    return dot;
}

// The range test depends on the order of Kind, with the numeric kinds lying between Bool and
// Complex128.
bool basic_kind(Kind k) {
    return (k >= Kind::Bool && k <= Kind::Complex128) || k == Kind::String ||
           k == Kind::UnsafePointer;
}

}  // namespace

std::string type_name(const Type* t) {
    std::string_view n = t->name;
    // Type arguments stay in the name with their own qualifiers, so main.G[main.U] gives
    // G[main.U]. A name without a dot, such as error, is returned whole.
    if (t->named()) {
        std::size_t dot = qualifier_end(n);
        return std::string(dot == std::string_view::npos ? n : n.substr(dot + 1));
    }
    if (basic_kind(t->kind) && n.find_first_of(" []*(") == std::string_view::npos) {
        if (t->kind == Kind::UnsafePointer) return "Pointer";
        return std::string(n);
    }
    return "";
}

std::string type_pkg_path(const Type* t) {
    std::string_view n = t->name;
    // The descriptor's own path comes first, since the qualifier in a Go type string is the
    // package name and not the full import path. The qualifier is the fallback when no path is
    // recorded.
    if (t->named() && t->pkg_path && t->pkg_path[0]) return t->pkg_path;
    if (t->kind == Kind::UnsafePointer && n == "unsafe.Pointer") return "unsafe";
    if (t->named()) {
        if (n == "error") return "";
        std::size_t dot = qualifier_end(n);
        if (dot != std::string_view::npos) return std::string(n.substr(0, dot));
    }
    return "";
}

ChanDirection chan_dir(const Type* t) {
    std::string_view n = t->name;
    // Only the start of the spelling counts: in `chan (<-chan int)` the arrow belongs to the
    // element, and the result is Both.
    if (n.starts_with("<-chan")) return ChanDirection::Recv;
    if (n.starts_with("chan<-")) return ChanDirection::Send;
    return ChanDirection::Both;
}

std::vector<const go::Method*> exported_methods(const Type* t) {
    std::vector<const go::Method*> out;
    if (!t->methods) return out;
    for (std::int32_t i = 0; i < t->methods->num_methods; ++i) {
        const go::Method& m = t->methods->methods[i];
        // A null or empty pkg_path marks a method as exported. The result points into the
        // descriptor's table and keeps its order.
        if (!m.pkg_path || !m.pkg_path[0]) out.push_back(&m);
    }
    return out;
}

std::int64_t num_method(const Type* t) {
    // An interface counts its whole method list, unexported ones included, while a concrete type
    // counts just the exported ones.
    if (t->kind == Kind::Interface) return interface_info(t)->num_methods;
    return static_cast<std::int64_t>(exported_methods(t).size());
}

std::optional<FieldPath> field_by_name(const Type* t, std::string_view name) {
    return field_by_func(t, [&](std::string_view n) { return n == name; });
}

std::optional<FieldPath> field_by_func(const Type* t,
                                       const std::function<bool(std::string_view)>& match) {
    // Breadth first over embedded structs: the shallowest unique match wins;
    // two at the same depth (or one struct type reached twice) cancel out.
    struct Cand {
        const Type* t;
        std::vector<go::Int> index;
    };
    // Each candidate carries the field indexes that lead to it from t, so a match only has to
    // append its own position.
    std::vector<Cand> level{{t, {}}};
    std::map<const Type*, bool> visited;
    while (!level.empty()) {
        // Counts how often each type occurs at this depth before duplicates are skipped. If struct
        // B is embedded by two routes at one level, it is scanned once, but a match in it adds 2
        // and is ambiguous.
        std::map<const Type*, int> seen;
        for (const Cand& c : level) ++seen[c.t];
        std::vector<Cand> next;
        int count = 0;
        FieldPath found;
        for (const Cand& c : level) {
            // A type seen before was reached at this depth or a shallower one, so scanning it
            // again adds nothing. This also ends the search for types that embed a pointer to
            // themselves.
            if (visited[c.t]) continue;
            visited[c.t] = true;
            const go::StructInfo* info = struct_info(c.t);
            for (std::int32_t i = 0; i < info->num_fields; ++i) {
                const go::FieldInfo& f = info->fields[i];
                if (match(f.name)) {
                    count += seen[c.t];
                    found.index = c.index;
                    found.index.push_back(i);
                    found.field = &f;
                    // A matching embedded field is itself the answer, so its own fields are not
                    // queued.
                    continue;
                }
                if (!f.embedded) continue;
                const Type* ft = f.type;
                // An embedded *T is searched like T; other embedded types that are not structs
                // have no fields to offer.
                if (ft->kind == Kind::Pointer && !ft->named()) ft = ft->elem;
                if (ft->kind != Kind::Struct) continue;
                Cand n{ft, c.index};
                n.index.push_back(i);
                next.push_back(std::move(n));
            }
        }
        if (count == 1) return found;
        // Ambiguity ends the search here, even if a deeper level holds a single match.
        if (count > 1) return std::nullopt;
        level = std::move(next);
    }
    return std::nullopt;
}

bool identical_underlying(const Type* a, const Type* b, bool ignore_tags) {
    if (a == b) return true;
    if (a->kind != b->kind) return false;
    switch (a->kind) {
        case Kind::Pointer:
        case Kind::Slice:
            // Component types are compared by descriptor address, which relies on there being one
            // descriptor per distinct type.
            return a->elem == b->elem;
        case Kind::Array:
            return a->len == b->len && a->elem == b->elem;
        case Kind::Map:
            return a->key == b->key && a->elem == b->elem;
        case Kind::Chan:
            return a->elem == b->elem && chan_dir(a) == chan_dir(b);
        case Kind::Func: {
            const go::FuncInfo *x = func_info(a), *y = func_info(b);
            if (x->num_params != y->num_params || x->num_results != y->num_results ||
                x->variadic != y->variadic)
                return false;
            for (std::int32_t i = 0; i < x->num_params; ++i)
                if (x->params[i] != y->params[i]) return false;
            for (std::int32_t i = 0; i < x->num_results; ++i)
                if (x->results[i] != y->results[i]) return false;
            return true;
        }
        case Kind::Struct: {
            const go::StructInfo *x = struct_info(a), *y = struct_info(b);
            if (x->num_fields != y->num_fields) return false;
            for (std::int32_t i = 0; i < x->num_fields; ++i) {
                const go::FieldInfo &f = x->fields[i], &g = y->fields[i];
                if (std::strcmp(f.name, g.name) != 0 || f.type != g.type ||
                    f.embedded != g.embedded || std::strcmp(f.pkg_path, g.pkg_path) != 0)
                    return false;
                // Assignability counts tags and conversion ignores them, so two structs that
                // differ only in a tag can be converted but not assigned.
                if (!ignore_tags && std::strcmp(f.tag, g.tag) != 0) return false;
            }
            return true;
        }
        case Kind::Interface: {
            const go::InterfaceInfo *x = interface_info(a), *y = interface_info(b);
            if (x->num_methods != y->num_methods) return false;
            // Compares position by position, so both method lists must be in the same order. The
            // func tokens stand for the signatures.
            for (std::int32_t i = 0; i < x->num_methods; ++i)
                if (std::strcmp(x->methods[i].name, y->methods[i].name) != 0 ||
                    x->methods[i].func != y->methods[i].func)
                    return false;
            return true;
        }
        default:
            // Basic kinds: a defined type's underlying type is the predeclared one.
            return true;
    }
}

bool type_implements(const Type* t, const Type* iface) {
    if (iface->kind != Kind::Interface) return false;
    const go::InterfaceInfo* want = interface_info(iface);
    // An interface without methods is implemented by every type, so no method table is consulted.
    if (want->num_methods == 0) return true;
    if (t->kind == Kind::Interface) {
        const go::InterfaceInfo* have = interface_info(t);
        // A single forward walk over both lists, which needs them sorted alike because j does not
        // move back. With have Close, Read, Write and want Read, Write, j stops at 1 and then at
        // 2.
        std::int32_t j = 0;
        for (std::int32_t i = 0; i < want->num_methods; ++i) {
            const go::InterfaceMethod& w = want->methods[i];
            while (j < have->num_methods &&
                   (std::strcmp(have->methods[j].name, w.name) != 0 ||
                    std::strcmp(have->methods[j].pkg_path, w.pkg_path) != 0))
                ++j;
            if (j == have->num_methods || have->methods[j].func != w.func) return false;
        }
        return true;
    }
    return go::implements(iface, t);
}

bool assignable_to(const Type* v, const Type* t) {
    if (v == t) return true;
    if (t->kind == Kind::Interface && type_implements(v, t)) return true;
    // Comes after the interface test, because a named struct may be assigned to a named interface
    // such as error. Otherwise two different named types do not mix, even with equal underlying
    // types.
    if (v->named() && t->named()) return false;
    // A two-way channel may be assigned to a send-only or receive-only one. The check above
    // ensures that at least one of the types is unnamed, as Go requires.
    if (v->kind == Kind::Chan && t->kind == Kind::Chan && chan_dir(v) == ChanDirection::Both &&
        v->elem == t->elem)
        return true;
    // identical_underlying accepts any two basic types of equal kind, so without this exit an int
    // would be assignable to a defined type over int.
    if (basic_kind(v->kind))
        return false;  // distinct basic types never share an underlying type by name
    return identical_underlying(v, t, false);
}

namespace {
bool is_int(Kind k) { return k >= Kind::Int && k <= Kind::Uintptr; }
bool is_float(Kind k) { return k == Kind::Float32 || k == Kind::Float64; }
bool is_complex(Kind k) { return k == Kind::Complex64 || k == Kind::Complex128; }
bool bytes_or_runes(const Type* t) {
    return t->kind == Kind::Slice &&
           (t->elem->kind == Kind::Uint8 || t->elem->kind == Kind::Int32) && !t->elem->named();
}
}  // namespace

bool convertible_to(const Type* v, const Type* t) {
    // Whatever can be assigned can be converted; the tests below add the cases that need an
    // explicit conversion in Go.
    if (assignable_to(v, t)) return true;
    Kind a = v->kind, b = t->kind;
    if ((is_int(a) || is_float(a)) && (is_int(b) || is_float(b))) return true;
    if (is_complex(a) && is_complex(b)) return true;
    // Covers defined types over the same basic kind, and composites whose underlying types match
    // once tags are ignored.
    if (a == b && (basic_kind(a) || identical_underlying(v, t, true))) {
        if (basic_kind(a)) return true;
        return true;
    }
    // Unnamed pointers convert when their targets share an underlying type: *main.A to *main.B
    // works if A and B have the same fields.
    if (a == Kind::Pointer && b == Kind::Pointer && !v->named() && !t->named() &&
        identical_underlying(v->elem, t->elem, true) && v->elem->kind == t->elem->kind)
        return true;
    if (b == Kind::String && (is_int(a) || (a == Kind::Slice && (v->elem->kind == Kind::Uint8 ||
                                                                 v->elem->kind == Kind::Int32))))
        return true;
    if (a == Kind::String && b == Kind::Slice &&
        (t->elem->kind == Kind::Uint8 || t->elem->kind == Kind::Int32))
        return true;
    // Slice to array pointer. Only the element types can be compared here, because the slice's
    // length is a property of the value and not of its type.
    if (a == Kind::Slice && b == Kind::Pointer && t->elem->kind == Kind::Array &&
        t->elem->elem == v->elem)
        return true;
    (void)bytes_or_runes;
    return false;
}

}  // namespace goi::stdlib::reflect
