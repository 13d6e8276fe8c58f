// Go values to yaml::Node, driven by run-time type descriptors.
#include "pkg/yaml/from_go.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "interp/runtime/duration.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/map.h"
#include "interp/stdlib/time/time.h"
#include "pkg/yaml/encode.h"

namespace corvane::yaml {

namespace {

// The parsed yaml tag of a struct field.
struct FieldTag {
    std::string key;  // empty: the lower-cased field name
    bool skip = false, omitempty = false, inline_ = false, flow = false;
};

// The value of key in a struct tag `k1:"v1" k2:"v2"`, or nullopt.
bool tag_lookup(std::string_view tag, std::string_view key, std::string& out) {
    // Each pass takes one key:"value" pair off the front. For json:"x" yaml:"a,flow" with key
    // yaml, the first pass reads and drops the json pair and the second stores a,flow in out.
    while (!tag.empty()) {
        while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
        std::size_t i = 0;
        while (i < tag.size() && tag[i] > ' ' && tag[i] != ':' && tag[i] != '"' && tag[i] != 0x7f)
            ++i;
        // The length test comes first so that tag[i] and tag[i + 1] are in range. A part that is
        // not a name directly followed by :" ends the whole search, even if a well-formed pair
        // comes later.
        if (i == 0 || i + 1 >= tag.size() || tag[i] != ':' || tag[i + 1] != '"') return false;
        std::string_view name = tag.substr(0, i);
        // The rest now begins at the opening quote, which is why j starts at 1.
        tag.remove_prefix(i + 1);
        // Quoted value with backslash escapes.
        std::size_t j = 1;
        std::string value;
        for (; j < tag.size() && tag[j] != '"'; ++j) {
            // Stepping over the backslash keeps an escaped quote from ending the value; the
            // character after it is taken as it stands.
            if (tag[j] == '\\' && j + 1 < tag.size()) ++j;
            value += tag[j];
        }
        if (j >= tag.size()) return false;
        tag.remove_prefix(j + 1);
        if (name == key) {
            // out is written on a match alone. An empty value still counts as found, so callers
            // can tell it from a missing key.
            out = value;
            return true;
        }
    }
    return false;
}

// Splits a raw struct tag into key and flags. A null tag, or one with other keys but no yaml key
// such as json:"x", gives the defaults. Unknown flags are passed over silently here; check_fields
// is what reports them.
FieldTag parse_field_tag(const char* tag) {
    FieldTag ft;
    std::string v;
    if (!tag) return ft;
    // An old-style tag without any "key:" is the yaml tag itself.
    if (!tag_lookup(tag, "yaml", v)) {
        if (!*tag || std::strchr(tag, ':')) return ft;
        v = tag;
    }
    // Just the bare dash leaves the field out. With "-," the comma is found at 1, the key becomes
    // "-" and the field is written under that name.
    if (v == "-") {
        ft.skip = true;
        return ft;
    }
    std::size_t comma = v.find(',');
    // Without a comma, substr takes the whole text. With ",omitempty" the key is empty and
    // add_fields falls back to the field name.
    ft.key = v.substr(0, comma);
    // comma stands on the separator before the current flag. For "a,omitempty,flow" it is 1, then
    // 11, giving the flags omitempty and flow, and then npos ends the loop.
    while (comma != std::string::npos) {
        std::size_t next = v.find(',', comma + 1);
        std::string flag = v.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        if (flag == "omitempty") ft.omitempty = true;
        else if (flag == "inline") ft.inline_ = true;
        else if (flag == "flow") ft.flow = true;
        comma = next;
    }
    return ft;
}

// Changes ASCII letters alone; bytes of multi-byte UTF-8 characters pass through as they are.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Compares the raw representation, so a floating-point negative zero does not count as zero here.
// Zero bytes of length count as all zero.
bool all_zero_bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

// format_float spells infinities and NaN the YAML way, so part translates them to Go's words. The
// parts 1 and -2 give "(1-2i)", and 1 and 2 give "(1+2i)".
std::string complex_text(double re, double im, bool bits32) {
    auto part = [&](double v) {
        std::string s = format_float(v, bits32);
        if (s == ".inf") return std::string("+Inf");
        if (s == "-.inf") return std::string("-Inf");
        if (s == ".nan") return std::string("NaN");
        return s;
    };
    std::string imag = part(im);
    // The imaginary part needs a sign to separate it from the real one. A positive number or NaN
    // has none yet, while an infinity already got its own from part.
    if (imag[0] != '-' && imag[0] != '+') imag = "+" + imag;
    return "(" + part(re) + imag + "i)";
}

// struct_tag_problem's walk: the keys of t's fields (inline structs
// included) gathered in keys.
std::string check_fields(const go::Type* t, const go::Type* outer, std::vector<std::string>& keys, bool& inline_map) {
    // The walk is depth first and stops at the first problem; an empty result means none. keys and
    // inline_map are shared by all levels, because inlined fields end up in the same mapping as
    // the outer ones. t is the struct being walked, outer the one the check began with, which
    // clash messages name.
    const auto* info = static_cast<const go::StructInfo*>(t->extra);
    for (std::int32_t i = 0; info && i < info->num_fields; ++i) {
        const go::FieldInfo& f = info->fields[i];
        if (f.pkg_path && *f.pkg_path && !f.embedded) continue;
        std::string tag;
        // Finds the tag text by the same rule as parse_field_tag, including the old style without
        // any colon. The two must agree, or the check would judge other keys than those written.
        if (!f.tag || !tag_lookup(f.tag, "yaml", tag)) {
            tag.clear();
            if (f.tag && *f.tag && !std::strchr(f.tag, ':')) tag = f.tag;
        }
        if (tag == "-") continue;
        bool inline_ = false;
        std::size_t comma = tag.find(',');
        if (comma != std::string::npos) {
            for (std::size_t at = comma; at != std::string::npos;) {
                std::size_t next = tag.find(',', at + 1);
                std::string flag = tag.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
                if (flag == "inline") inline_ = true;
                else if (flag != "omitempty" && flag != "flow")
                    return "unsupported flag \"" + flag + "\" in tag \"" + tag + "\" of type " + t->name;
                at = next;
            }
        }
        std::string key = tag.substr(0, comma);
        // An inlined field has no key of its own, so each branch below leaves the key part of the
        // tag unused.
        if (inline_) {
            const go::Type* ft = f.type;
            // One inline map is allowed across the whole flattened struct. Its keys are known only
            // from the value, so none are recorded here; add_fields compares them while writing.
            if (ft->kind == go::Kind::Map) {
                if (inline_map) return std::string("multiple ,inline maps in struct ") + outer->name;
                if (ft->key->kind != go::Kind::String)
                    return std::string("option ,inline needs a map with string keys in struct ") + outer->name;
                inline_map = true;
                continue;
            }
            // One pointer level is looked through, as in add_fields; a pointer to a pointer is
            // refused by the next test.
            if (ft->kind == go::Kind::Pointer && ft->elem->kind == go::Kind::Struct) ft = ft->elem;
            if (ft->kind != go::Kind::Struct) return "option ,inline may only be used on a struct or map field";
            std::string p = check_fields(ft, outer, keys, inline_map);
            if (!p.empty()) return p;
            continue;
        }
        // The default name is filled in before comparing, so an untagged field Name clashes with
        // another field tagged "name".
        if (key.empty()) key = lower(f.name);
        for (const std::string& k : keys)
            if (k == key) return "duplicated key '" + key + "' in struct " + outer->name;
        keys.push_back(key);
    }
    return "";
}

// Walks one value recursively and builds its Node tree. value() settles special types and scalars
// and passes the rest to other(), whose helpers call value() again for each part with a greater
// depth. The options are held by reference and must outlive the converter. The path and the set of
// checked types are state of a single conversion.
class Converter {
public:
    // Hooks and refusals take effect only when there is a failure object to write to. This keeps
    // the rule that m_hooks or m_refusals being set means m_options.failure is not null, which
    // record() and add_fields() rely on when they dereference it.
    explicit Converter(const FromGoOptions& o)
        : m_options(o), m_hooks(o.failure ? o.hooks : nullptr), m_refusals(o.failure && o.refusals) {}

    // The order of the tests matters: the node hook, time.Duration and time.Time come before
    // marshal methods, and those before the plain kinds, so each earlier form wins over the later
    // ones. p is the address of the value itself; for a pointer type that is the address of the
    // pointer.
    Node value(const go::Type* t, const void* p, int depth) {
        // The root has depth 0, so a value at depth kMaxDepth is still written and the next level
        // down becomes null.
        if (depth > kMaxDepth) return unrepresentable("nesting too deep");
        // Once a failure is recorded, the remaining values turn into null without being read or
        // having methods called. The tree is then incomplete, and the caller has to look at the
        // failure object.
        if (failed()) return Node::null();
        if (m_hooks && t->kind == go::Kind::Struct && t->named() && m_hooks->is_node(t))
            return m_hooks->node(p, m_options.failure);
        // The kind is tested as well as the name, so that another type of the same name is not
        // read as a 64-bit count. 1500000000 gives "1.5s".
        if (std::strcmp(t->name, "time.Duration") == 0 && t->kind == go::Kind::Int64)
            return Node::string(go::format_duration(*static_cast<const std::int64_t*>(p)));
        // A point in time: RFC 3339 with as many fractional digits as needed.
        if (std::strcmp(t->name, "time.Time") == 0 && t->kind == go::Kind::Struct &&
            t->size == sizeof(goi::stdlib::time::Time))
            return Node::timestamp(goi::stdlib::time::format(
                *static_cast<const goi::stdlib::time::Time*>(p), "2006-01-02T15:04:05.999999999Z07:00"));
        if (m_hooks && t->methods) {
            // A nil pointer is written as null without calling its method, which might dereference
            // it.
            if (t->kind == go::Kind::Pointer && !*static_cast<const void* const*>(p)) return Node::null();
            switch (m_hooks->marshal_method(t)) {
                case FromGoHooks::Marshal::kYAML: {
                    // The returned value goes through value() again, so its own methods and
                    // special forms apply too. Raising the depth ends the recursion when a method
                    // keeps returning a value that has the same method.
                    go::Interface v = m_hooks->marshal_yaml(t, p, m_options.failure);
                    if (failed() || v.is_nil()) return Node::null();
                    return value(v.type, v.value_ptr(), depth + 1);
                }
                case FromGoHooks::Marshal::kText: return Node::string(m_hooks->marshal_text(t, p, m_options.failure));
                case FromGoHooks::Marshal::kNone: break;
            }
        }
        // Each case reads exactly as many bytes as the kind occupies. Int, Uint and Uintptr are
        // read as 64-bit words, so the descriptors must describe them with that size.
        switch (t->kind) {
            case go::Kind::Bool: return Node::boolean(*static_cast<const bool*>(p));
            case go::Kind::Int: case go::Kind::Int64: return Node::integer(*static_cast<const std::int64_t*>(p));
            case go::Kind::Int8: return Node::integer(*static_cast<const std::int8_t*>(p));
            case go::Kind::Int16: return Node::integer(*static_cast<const std::int16_t*>(p));
            case go::Kind::Int32: return Node::integer(*static_cast<const std::int32_t*>(p));
            case go::Kind::Uint: case go::Kind::Uint64: case go::Kind::Uintptr:
                return Node::uinteger(*static_cast<const std::uint64_t*>(p));
            case go::Kind::Uint8: return Node::uinteger(*static_cast<const std::uint8_t*>(p));
            case go::Kind::Uint16: return Node::uinteger(*static_cast<const std::uint16_t*>(p));
            case go::Kind::Uint32: return Node::uinteger(*static_cast<const std::uint32_t*>(p));
            case go::Kind::Float32: return Node::floating(*static_cast<const float*>(p), true);
            case go::Kind::Float64: return Node::floating(*static_cast<const double*>(p));
            case go::Kind::Complex64:
            case go::Kind::Complex128:
                // yaml.v3 has no form for complex numbers; the report shows Go's text.
                if (m_refusals) return unrepresentable(std::string(t->name) + " value");
                return complex_node(t, p);
            default: return other(t, p, depth);
        }
    }

  private:
    // Both complex kinds are laid out as the real part followed directly by the imaginary part, as
    // floats for Complex64 and doubles for Complex128.
    Node complex_node(const go::Type* t, const void* p) {
        switch (t->kind) {
            case go::Kind::Complex64: {
                const float* c = static_cast<const float*>(p);
                return Node::string(complex_text(c[0], c[1], true));
            }
            default: {
                const double* c = static_cast<const double*>(p);
                return Node::string(complex_text(c[0], c[1], false));
            }
        }
    }

    // Handles strings, references and composites. Pointers, slices and maps go through guarded()
    // because a cycle has to pass through one of them.
    Node other(const go::Type* t, const void* p, int depth) {
        switch (t->kind) {
            case go::Kind::String: return Node::string(static_cast<const go::String*>(p)->str());
            case go::Kind::Pointer: {
                const void* target = *static_cast<const void* const*>(p);
                if (!target) return Node::null();
                return guarded(target, t, [&] { return value(t->elem, target, depth + 1); });
            }
            case go::Kind::Interface: {
                const auto* i = static_cast<const go::Interface*>(p);
                if (i->is_nil()) return Node::null();
                // An interface needs no guard of its own, since any cycle through it also crosses
                // a guarded reference.
                return value(i->type, i->value_ptr(), depth + 1);
            }
            case go::Kind::Slice: {
                // Only ptr and len are used, so the element type named here does not matter;
                // sequence() takes the stride from t->elem.
                const auto* s = static_cast<const go::Slice<char>*>(p);
                if (!s->ptr) return Node::sequence();  // a nil slice is written as []
                return guarded(s->ptr, t, [&] { return sequence(t->elem, s->ptr, s->len, depth); });
            }
            // Array elements lie directly at p, so there is no separate address to guard.
            case go::Kind::Array: return sequence(t->elem, p, t->len, depth);
            case go::Kind::Map: {
                go::Map m = *static_cast<const go::Map*>(p);
                if (!m) return Node::mapping();  // a nil map is written as {}
                return guarded(m, t, [&] { return mapping(t, m, depth); });
            }
            case go::Kind::Struct: return record(t, p, depth);
            case go::Kind::Func: return unrepresentable(std::string(t->name) + " value");
            case go::Kind::Chan: return unrepresentable(std::string(t->name) + " value");
            case go::Kind::UnsafePointer: return unrepresentable("unsafe.Pointer value");
            default: return unrepresentable(std::string("value of type ") + t->name);
        }
    }

private:
    // Reports the reason if a callback is set. The conversion goes on afterwards, unlike with a
    // failure, which stops it.
    Node unrepresentable(const std::string& reason) {
        if (m_options.unrepresentable) m_options.unrepresentable(reason);
        return Node::null();
    }

    // Writes a referenced value unless it is already being written further
    // up: then the reference closes a cycle and becomes null.
    template <typename F>
    Node guarded(const void* address, const go::Type* t, F write) {
        // The type is compared too, because a pointer to a struct and a pointer to its first field
        // hold the same address without forming a cycle.
        for (const auto& [a, ty] : m_path)
            if (a == address && ty == t) return unrepresentable("cycle");
        m_path.emplace_back(address, t);
        Node n = write();
        // Only references still being written stay on the path. A value reached twice from
        // siblings is therefore written out twice, not taken for a cycle.
        m_path.pop_back();
        return n;
    }

    Node sequence(const go::Type* elem, const void* base, std::int64_t len, int depth) {
        Node seq = Node::sequence();
        const char* b = static_cast<const char*>(base);
        // Elements lie elem->size bytes apart. A length of zero yields an empty sequence.
        for (std::int64_t i = 0; i < len; ++i)
            seq.push(value(elem, b + static_cast<std::size_t>(i) * elem->size, depth + 1));
        return seq;
    }

    // Map iteration has no fixed order, so both paths sort before returning: by the written keys
    // normally, by the underlying key values when the key type has methods.
    Node mapping(const go::Type* t, go::Map m, int depth) {
        Node out = Node::mapping();
        // A script still running (past its deadline) may write the map while
        // it is read; the runtime then raises Go's fatal "concurrent map
        // iteration and map write", which must not end the host.
        try {
            go::MapIter it;
            go::map_iter_init(&it, m);
            if (m_hooks && t->key->methods) {
                // Keys written through their methods are ordered by their own values.
                std::vector<std::pair<Node, std::pair<Node, Node>>> entries;
                while (go::map_iter_next(&it)) {
                    // With the hooks switched off, value() yields the key's underlying value,
                    // which is used for sorting alone. They must be back before the next line,
                    // which converts the key and element as they are to be written. Integer keys 2
                    // and 10 whose method writes words are thus ordered as 2, 10.
                    FromGoHooks* hooks = m_hooks;
                    m_hooks = nullptr;
                    Node raw = value(t->key, it.key, depth + 1);
                    m_hooks = hooks;
                    entries.push_back({std::move(raw), {value(t->key, it.key, depth + 1), value(t->elem, it.value, depth + 1)}});
                }
                std::stable_sort(entries.begin(), entries.end(),
                                 [](const auto& a, const auto& b) { return key_less(a.first, b.first); });
                for (auto& e : entries) out.add(std::move(e.second.first), std::move(e.second.second));
                return out;
            }
            while (go::map_iter_next(&it))
                out.add(value(t->key, it.key, depth + 1), value(t->elem, it.value, depth + 1));
        } catch (const go::Fatal& f) {
            // The entries gathered so far are dropped; a map that changed under the reader becomes
            // null as a whole, not a partial mapping.
            return unrepresentable("map changed while it was read (" + f.message + ")");
        } catch (const go::Panic&) {
            return unrepresentable("map changed while it was read");
        }
        // Natural order puts item2 before item10.
        out.sort_keys();
        return out;
    }

    Node record(const go::Type* t, const void* p, int depth) {
        // insert() reports true only for a type not seen before, so the tags of a struct type are
        // checked once per conversion, however many values of it occur.
        if (m_refusals && m_checked.insert(t).second) {
            std::string problem = struct_tag_problem(t);
            if (!problem.empty()) {
                // Setting text is what makes failed() true, so every later call of value() returns
                // null. The panic flag tells the caller that this is not an error returned by a
                // method.
                m_options.failure->text = problem;
                m_options.failure->panic = true;
                return Node::null();
            }
        }
        Node out = Node::mapping();
        add_fields(out, t, p, depth);
        return out;
    }

    // Appends to a mapping handed in by the caller, so that the fields of an inlined struct land
    // among the outer ones at the place where the inlined field is declared.
    void add_fields(Node& out, const go::Type* t, const void* p, int depth) {
        const auto* info = static_cast<const go::StructInfo*>(t->extra);
        if (!info) return;
        for (std::int32_t i = 0; i < info->num_fields; ++i) {
            const go::FieldInfo& f = info->fields[i];
            if (f.pkg_path && *f.pkg_path) continue;  // unexported
            FieldTag tag = parse_field_tag(f.tag);
            if (tag.skip) continue;
            const void* fp = static_cast<const char*>(p) + f.offset;
            // Tested ahead of inlining, so an empty field carrying both flags adds nothing.
            if (tag.omitempty && is_zero(f.type, fp)) continue;
            if (tag.inline_) {
                if (f.type->kind == go::Kind::Struct) {
                    add_fields(out, f.type, fp, depth + 1);
                    continue;
                }
                if (f.type->kind == go::Kind::Pointer && f.type->elem->kind == go::Kind::Struct) {
                    // A nil pointer to an inlined struct adds no keys at all, not even a null.
                    if (const void* target = *static_cast<const void* const*>(fp))
                        add_fields(out, f.type->elem, target, depth + 1);
                    continue;
                }
                if (f.type->kind == go::Kind::Map) {
                    // Going through value() gives the inlined map its usual key order and cycle
                    // guard; the entries are then copied into out one by one.
                    Node inner = value(f.type, fp, depth + 1);
                    for (std::size_t k = 0; k < inner.size(); ++k) {
                        // Keys are compared by their text with everything already in out, which
                        // includes fields of structs inlined earlier. Without refusals no
                        // comparison takes place.
                        if (m_refusals) {
                            for (std::size_t j = 0; j < out.size(); ++j)
                                if (out.key_at(j).text() == inner.key_at(k).text()) {
                                    m_options.failure->text = "cannot have key \"" + inner.key_at(k).text() +
                                                              "\" in inlined map: conflicts with struct field";
                                    m_options.failure->panic = true;
                                    return;
                                }
                        }
                        out.add(inner.key_at(k), inner.value_at(k));
                    }
                    continue;
                }
            }
            // An inline flag on any other kind of field has no effect here, and the field is
            // written under its own key.
            Node v = value(f.type, fp, depth + 1);
            if (tag.flow) v.set_flow(true);
            out.add(Node::string(tag.key.empty() ? lower(f.name) : tag.key), std::move(v));
        }
    }

    bool failed() const { return m_options.failure && m_options.failure->failed(); }

    // Whether a field's value counts as empty for omitempty: what its
    // IsZero method says (a nil pointer or interface is empty), else the
    // zero number, false, nil, length 0, or a struct whose exported fields
    // are all empty. Arrays never are.
    bool is_zero(const go::Type* t, const void* p) {
        // A method's verdict comes first. A negative result means there is no IsZero method, and
        // the rules by kind below decide.
        if (m_hooks && t->methods) {
            if (t->kind == go::Kind::Pointer && !*static_cast<const void* const*>(p)) return true;
            int z = m_hooks->is_zero(t, p);
            if (z >= 0) return z != 0;
        }
        switch (t->kind) {
            // Length decides, so an empty slice that is not nil is left out as well.
            case go::Kind::Slice: return static_cast<const go::Slice<char>*>(p)->len == 0;
            case go::Kind::Map: return go::map_len(*static_cast<const go::Map*>(p)) == 0;
            case go::Kind::String: return static_cast<const go::String*>(p)->len == 0;
            // A numeric comparison also treats -0.0 as empty, which comparing bytes would not.
            case go::Kind::Float32: return *static_cast<const float*>(p) == 0;
            case go::Kind::Float64: return *static_cast<const double*>(p) == 0;
            case go::Kind::Interface: {
                const auto* i = static_cast<const go::Interface*>(p);
                if (i->is_nil()) return true;
                // A value inside an interface is empty only if its own IsZero says so; an
                // interface holding the integer 0 is kept, since -1 is not 1.
                if (m_hooks && i->type->methods) return m_hooks->is_zero(i->type, i->value_ptr()) == 1;
                return false;
            }
            case go::Kind::Array: return false;
            case go::Kind::Func:
            case go::Kind::Chan:
            case go::Kind::Pointer:
            case go::Kind::UnsafePointer: return *static_cast<const void* const*>(p) == nullptr;
            case go::Kind::Struct: {
                // time.Time without hooks: its own IsZero (all its fields are unexported).
                if (!m_hooks && std::strcmp(t->name, "time.Time") == 0) return all_zero_bytes(p, t->size);
                const auto* info = static_cast<const go::StructInfo*>(t->extra);
                // Unexported fields are passed over, so a struct without exported fields counts as
                // empty.
                for (std::int32_t i = 0; info && i < info->num_fields; ++i) {
                    const go::FieldInfo& f = info->fields[i];
                    if (f.pkg_path && *f.pkg_path) continue;
                    if (!is_zero(f.type, static_cast<const char*>(p) + f.offset)) return false;
                }
                return true;
            }
            // Covers booleans, integers and complex numbers, whose zero is all zero bytes.
            default: return all_zero_bytes(p, t->size);
        }
    }

    const FromGoOptions& m_options;
    // Null when no methods may be called; mapping() also clears it for a moment while it reads a
    // raw key.
    FromGoHooks* m_hooks;
    bool m_refusals;
    std::unordered_set<const go::Type*> m_checked;  // struct types whose tags passed struct_tag_problem
    std::vector<std::pair<const void*, const go::Type*>> m_path;  // references being written
};

}  // namespace

// Starts the walk with no keys seen and no inline map. t must be a struct type, because its extra
// data is read as StructInfo.
std::string struct_tag_problem(const go::Type* t) {
    std::vector<std::string> keys;
    bool inline_map = false;
    return check_fields(t, t, keys, inline_map);
}

// Each call makes its own Converter, so cycle tracking and tag checks never carry over from one
// conversion to the next.
Node from_go(const go::Type* t, const void* p, const FromGoOptions& options) {
    if (!t) return Node::null();
    Converter c(options);
    return c.value(t, p, 0);
}

// v is this function's own copy and lives until the conversion returns, so the address from
// value_ptr() stays usable throughout.
Node from_go(go::Interface v, const FromGoOptions& options) {
    if (v.is_nil()) return Node::null();
    return from_go(v.type, v.value_ptr(), options);
}

}  // namespace corvane::yaml
