// yaml::Node trees into Go values, driven by run-time type descriptors (see
// to_go.h). Errors are collected per node, as yaml.v3 collects them.
#include "pkg/yaml/to_go.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "interp/runtime/map.h"
#include "pkg/yaml/decode.h"
#include "pkg/yaml/from_go.h"
#include "pkg/yaml/utf8.h"

namespace corvane::yaml {

namespace {

// Converts a parsed YAML node tree into memory laid out by a Go type descriptor. to_go() makes one
// Decoder, whose value() deals with nesting depth, nulls, script methods, pointers and interfaces
// before handing over to scalar(), sequence() or mapping(), which call value() again for the
// parts. Interface targets go through any(), which recurses by itself and boxes what it builds.
// Misfits are collected in m_result.errors while decoding continues, but the first fatal error
// makes later value() calls return at once. For structs, collect_keys() flattens the inline fields
// and walk() turns a key's field path into an address.
bool is_int_kind(go::Kind k) { return k >= go::Kind::Int && k <= go::Kind::Int64; }
bool is_uint_kind(go::Kind k) { return k >= go::Kind::Uint && k <= go::Kind::Uintptr; }

void* new_value(const go::Type* t) {
    // A type of size zero still asks for one byte, so the allocation request is never empty.
    std::size_t n = t->size ? t->size : 1;
    return t->pointer_free() ? go::alloc_atomic(n) : go::alloc(n);
}

bool int_fits(const go::Type* t, std::int64_t v) {
    // Eight-byte types leave early because the shift below would overflow int64. For one byte the
    // limit is 128, which admits -128 to 127.
    if (t->size >= 8) return true;
    std::int64_t lim = std::int64_t{1} << (t->size * 8 - 1);
    return v >= -lim && v < lim;
}

bool uint_fits(const go::Type* t, std::uint64_t v) {
    // The size test must come first: shifting a 64-bit one by 64 is undefined. For two bytes the
    // bound is 65536, so 65535 is the largest value that fits.
    return t->size >= 8 || v < (std::uint64_t{1} << (t->size * 8));
}

void store_int(const go::Type* t, void* p, std::int64_t v) {
    // The width comes from the descriptor's size, not its kind, so int and int64 share the default
    // branch. Callers check int_fits() first, which is why the narrowing casts lose nothing.
    switch (t->size) {
        case 1: *static_cast<std::int8_t*>(p) = static_cast<std::int8_t>(v); break;
        case 2: *static_cast<std::int16_t*>(p) = static_cast<std::int16_t>(v); break;
        case 4: *static_cast<std::int32_t*>(p) = static_cast<std::int32_t>(v); break;
        default: *static_cast<std::int64_t*>(p) = v;
    }
}

void store_uint(const go::Type* t, void* p, std::uint64_t v) {
    switch (t->size) {
        case 1: *static_cast<std::uint8_t*>(p) = static_cast<std::uint8_t>(v); break;
        case 2: *static_cast<std::uint16_t*>(p) = static_cast<std::uint16_t>(v); break;
        case 4: *static_cast<std::uint32_t*>(p) = static_cast<std::uint32_t>(v); break;
        default: *static_cast<std::uint64_t*>(p) = v;
    }
}

const char* short_tag(const Node& n) {
    switch (n.kind()) {
        case Node::Kind::Null: return "!!null";
        case Node::Kind::Bool: return "!!bool";
        case Node::Kind::Int:
        case Node::Kind::Uint: return "!!int";
        case Node::Kind::Float: return "!!float";
        case Node::Kind::String: return "!!str";
        case Node::Kind::Binary: return "!!binary";
        case Node::Kind::Timestamp: return "!!timestamp";
        case Node::Kind::Sequence: return "!!seq";
        case Node::Kind::Mapping: return "!!map";
    }
    return "!!str";
}

std::string lower(std::string_view s) {
    std::string out(s);
    // Only ASCII capitals change, so FooBar becomes foobar while the bytes of other letters stay
    // as they are.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The value of key in a struct tag, as reflect.StructTag.Lookup reads it.
bool tag_lookup(std::string_view tag, std::string_view key, std::string& out) {
    while (!tag.empty()) {
        while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
        std::size_t i = 0;
        // The cast matters where char is signed: bytes from 0x80 up would otherwise compare below
        // a space and end the name.
        while (i < tag.size() && static_cast<unsigned char>(tag[i]) > ' ' && tag[i] != ':' && tag[i] != '"')
            ++i;
        // A name must be followed directly by a colon and an opening quote. Anything else ends the
        // whole lookup, so pairs after a malformed one are not found.
        if (i == 0 || i + 1 >= tag.size() || tag[i] != ':' || tag[i + 1] != '"') return false;
        std::string_view name = tag.substr(0, i);
        tag.remove_prefix(i + 1);
        // The tag now begins with the opening quote, hence the start at 1. In the tag json:"a"
        // yaml:"b,inline" the first round consumes json:"a" and the second yields b,inline.
        std::size_t j = 1;
        std::string value;
        for (; j < tag.size() && tag[j] != '"'; ++j) {
            // The backslash is dropped and the character after it taken literally, so an escaped
            // quote does not end the value.
            if (tag[j] == '\\' && j + 1 < tag.size()) ++j;
            value += tag[j];
        }
        if (j >= tag.size()) return false;
        tag.remove_prefix(j + 1);
        if (name == key) {
            out = value;
            return true;
        }
    }
    return false;
}

// One key of a struct's mapping: the field reached through inline structs.
struct StructKey {
    std::string key;
    // Fields from the outermost struct down to the keyed one. Each offset is relative to the
    // struct that holds the field, so walk() must apply them in this order.
    std::vector<const go::FieldInfo*> path;
};

struct StructKeys {
    std::vector<StructKey> keys;
    std::vector<const go::FieldInfo*> inline_map;  // path to the ",inline" map field, empty when none
};

// Appends the keys of t to out, descending into inline structs. The path is one shared stack: on
// return it is as the caller left it, and each stored key holds its own copy.
void collect_keys(const go::Type* t, std::vector<const go::FieldInfo*>& path, StructKeys& out) {
    const auto* info = static_cast<const go::StructInfo*>(t->extra);
    if (!info) return;
    for (int i = 0; i < info->num_fields; ++i) {
        const go::FieldInfo& f = info->fields[i];
        if (f.pkg_path && *f.pkg_path) continue;  // unexported
        std::string tag;
        std::string key;
        bool inline_ = false;
        // A tag without any colon counts as the yaml tag itself, so a bare name,inline works like
        // yaml:"name,inline". The comma expression assigns the tag inside the condition and makes
        // that branch true.
        if (tag_lookup(f.tag ? f.tag : "", "yaml", tag) ||
            (f.tag && *f.tag && std::strchr(f.tag, ':') == nullptr && (tag = f.tag, true))) {
            // Only the exact tag - skips the field. With -, (a trailing comma) the key is the dash
            // itself.
            if (tag == "-") continue;
            std::size_t comma = tag.find(',');
            key = tag.substr(0, comma);
            // Each round compares the option between two commas. For a,flow,inline the key is a,
            // then flow is passed over and inline sets the flag; options other than inline have no
            // effect here.
            while (comma != std::string::npos) {
                std::size_t next = tag.find(',', comma + 1);
                if (tag.compare(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1,
                                "inline") == 0)
                    inline_ = true;
                comma = next;
            }
        }
        path.push_back(&f);
        if (inline_ && f.type->kind == go::Kind::Struct) {
            collect_keys(f.type, path, out);
        } else if (inline_ && f.type->kind == go::Kind::Pointer && f.type->elem->kind == go::Kind::Struct) {
            collect_keys(f.type->elem, path, out);
        } else if (inline_ && f.type->kind == go::Kind::Map) {
            out.inline_map = path;
        } else {
            // An inline option on a field that is no struct, struct pointer or map lands here too,
            // and the field is then an ordinary key.
            out.keys.push_back({key.empty() ? lower(f.name) : key, path});
        }
        path.pop_back();
    }
}

class Decoder {
  public:
    explicit Decoder(const ToGoOptions& o) : m_opt(o) {}

    // Decodes n into (t, p); false when it did not fit (reported).
    // via_pointer: p was reached through a pointer, where yaml.v3 takes a
    // yaml.Node target for a plain struct.
    bool value(const Node& n, const go::Type* t, void* p, int depth, bool via_pointer = false) {
        if (depth > 10000) {
            fatal("yaml: exceeded max depth of 10000");
            return false;
        }
        // Once a fatal error is set, further calls do nothing, so the loops over items and pairs
        // need no check of their own after each element.
        if (!m_result.fatal.empty()) return false;
        // Only defined types and structs can be yaml.Node or have methods.
        ToGoHooks* hooks = m_opt.hooks && (t->named() || t->kind == go::Kind::Struct) ? m_opt.hooks : nullptr;
        // This comes before the null test, so a yaml.Node target receives a null node as well
        // instead of being left alone.
        if (hooks && !via_pointer && t->kind != go::Kind::Pointer && hooks->is_node(t)) {
            hooks->store_node(t, p, n);
            return true;
        }
        if (const Presentation* pr = n.presentation(); pr && !pr->invalid.empty()) {
            fatal(pr->invalid);
            return false;
        }
        // Handling null before the hooks and pointers means that script methods are not called for
        // it, and that a nil pointer stays nil rather than gaining a fresh target.
        if (n.is_null()) return null(t, p);
        if (hooks && t->kind != go::Kind::Pointer && t->kind != go::Kind::Interface) {
            // UnmarshalYAML wins over UnmarshalText when a type has both, and it receives
            // sequences and mappings too. Pointer targets were held back above, so they reach the
            // hooks one level down with the element type.
            if (hooks->has_unmarshal_yaml(t)) return outcome(hooks->unmarshal_yaml(t, p, n));
            // A timestamp fills a time.Time directly; other scalars go to
            // UnmarshalText, which time.Time has too.
            if (n.kind() == Node::Kind::Timestamp && hooks->is_time(t) && hooks->store_time(t, p, n)) return true;
            if (n.is_scalar() && hooks->has_unmarshal_text(t)) {
                HookOutcome o = hooks->unmarshal_text(t, p, n.text());
                o.type_errors.clear();  // any error of UnmarshalText stops decoding
                return outcome(std::move(o));
            }
        }
        if (t->kind == go::Kind::Pointer) {
            void*& target = *static_cast<void**>(p);
            // A pointer that is already set keeps its target, so decoding updates the existing
            // value and other holders of that pointer see the change.
            if (!target) target = new_value(t->elem);
            return value(n, t->elem, target, depth + 1, true);
        }
        if (t->kind == go::Kind::Interface) {
            auto* iface = static_cast<go::Interface*>(p);
            const auto* info = static_cast<const go::InterfaceInfo*>(t->extra);
            // An interface with methods cannot be filled, since the decoder has no way to choose a
            // concrete type for it.
            if (info && info->num_methods > 0) return type_error(n, t);
            *iface = any(n, depth);
            return m_result.fatal.empty();
        }
        switch (n.kind()) {
            case Node::Kind::Mapping: return mapping(n, t, p, depth);
            case Node::Kind::Sequence: return sequence(n, t, p, depth);
            default: return scalar(n, t, p);
        }
    }

    ToGoResult take() { return std::move(m_result); }

  private:
    void fatal(std::string text) {
        // The first fatal error is kept; later ones are dropped.
        if (m_result.fatal.empty()) m_result.fatal = std::move(text);
    }

    bool outcome(HookOutcome o) {
        if (!o.err.is_nil() && o.type_errors.empty()) {
            // Text and cause are set together under one test, so fatal_cause belongs to the same
            // error as the text. An error that came with TypeError lines skips this branch and is
            // treated as an ordinary misfit.
            if (m_result.fatal.empty()) {
                m_result.fatal = o.err_text;
                m_result.fatal_cause = o.err;
            }
            return false;
        }
        for (std::string& e : o.type_errors) m_result.errors.push_back(std::move(e));
        // The loop moved the strings out but not the vector, so its size still tells whether there
        // were errors.
        return o.type_errors.empty();
    }

    bool type_error(const Node& n, const go::Type* t) {
        std::string value;
        if (n.kind() != Node::Kind::Sequence && n.kind() != Node::Kind::Mapping) {
            // A !!binary value as written (Base64), any other as its text.
            const std::string v = n.kind() == Node::Kind::Binary ? base64_encode(n.text()) : n.text();
            // More than ten bytes are cut to seven and three dots: abcdefghijk is shown as
            // abcdefg..., while abcdefghij appears whole.
            value = v.size() > 10 ? " `" + v.substr(0, 7) + "...`" : " `" + v + "`";
        }
        m_result.errors.push_back("line " + std::to_string(n.line()) + ": cannot unmarshal " + short_tag(n) + value +
                                  " into " + t->name);
        // The result is always false, so callers can report and fail in one return statement.
        return false;
    }

    static bool null(const go::Type* t, void* p) {
        // Null counts as a fit for other kinds as well, and their memory is left untouched. As
        // sequence() clears its scratch element first, a null in a []int therefore gives a zero
        // element instead of being dropped.
        switch (t->kind) {
            case go::Kind::Interface:
            case go::Kind::Pointer:
            case go::Kind::Map:
            case go::Kind::Slice: std::memset(p, 0, t->size); break;
            default: break;
        }
        return true;
    }

    bool scalar(const Node& n, const go::Type* t, void* p) {

        // This must precede the integer handling, because a Duration is an int64 by kind and would
        // otherwise accept bare numbers. An integer node such as 5 is a misfit here; a text such
        // as 1m30s is needed.
        if (t->kind == go::Kind::Int64 && std::strcmp(t->name, "time.Duration") == 0) {
            std::int64_t ns = 0;
            if (n.kind() == Node::Kind::String && parse_duration(n.text(), ns)) {
                *static_cast<std::int64_t*>(p) = ns;
                return true;
            }
            return type_error(n, t);
        }
        Node::Kind k = n.kind();
        switch (t->kind) {
            case go::Kind::String:
                if (k == Node::Kind::Sequence || k == Node::Kind::Mapping) return type_error(n, t);
                *static_cast<go::String*>(p) = go::String::from(n.text());
                return true;
            case go::Kind::Bool:
                if (k == Node::Kind::Bool) {
                    *static_cast<bool*>(p) = n.as_bool();
                    return true;
                }
                // The resolver leaves these words as texts, so they become truth values only when
                // the target asks for a bool. The spelling must match exactly: yes and YES work,
                // yES is a misfit.
                if (k == Node::Kind::String) {
                    static constexpr std::string_view kTrue[] = {"y", "Y", "yes", "Yes", "YES", "on", "On", "ON"};
                    static constexpr std::string_view kFalse[] = {"n", "N", "no", "No", "NO", "off", "Off", "OFF"};
                    for (auto w : kTrue)
                        if (n.text() == w) return *static_cast<bool*>(p) = true, true;
                    for (auto w : kFalse)
                        if (n.text() == w) return *static_cast<bool*>(p) = false, true;
                }
                return type_error(n, t);
            case go::Kind::Float32:
            case go::Kind::Float64: {
                double d;
                // Integers are accepted for float targets, but beyond 2^53 a double cannot hold
                // every one of them, so large values may be rounded.
                if (k == Node::Kind::Int) {
                    d = static_cast<double>(n.as_int());
                } else if (k == Node::Kind::Uint) {
                    d = static_cast<double>(n.as_uint());
                } else if (k == Node::Kind::Float) {
                    d = n.as_float();
                } else {
                    return type_error(n, t);
                }
                if (t->kind == go::Kind::Float32)
                    *static_cast<float*>(p) = static_cast<float>(d);
                else
                    *static_cast<double*>(p) = d;
                return true;
            }
            default: break;
        }
        // Floats are cut toward zero, so 3.9 is stored as 3 and -3.9 as -3. The range test runs on
        // the truncated value: for an int8, 127.9 fits and 128.0 does not.
        if (is_int_kind(t->kind)) {
            if (k == Node::Kind::Int && int_fits(t, n.as_int())) {
                store_int(t, p, n.as_int());
                return true;
            }
            if (k == Node::Kind::Float && n.as_float() <= 9.223372036854775807e18 &&
                n.as_float() >= -9.223372036854775808e18 && int_fits(t, static_cast<std::int64_t>(n.as_float()))) {
                store_int(t, p, static_cast<std::int64_t>(n.as_float()));
                return true;
            }
            return type_error(n, t);
        }
        if (is_uint_kind(t->kind)) {
            // The sign is tested before the cast, since -1 would otherwise turn into the largest
            // uint64 and pass for a 64-bit target.
            if (k == Node::Kind::Int && n.as_int() >= 0 && uint_fits(t, static_cast<std::uint64_t>(n.as_int()))) {
                store_uint(t, p, static_cast<std::uint64_t>(n.as_int()));
                return true;
            }
            if (k == Node::Kind::Uint && uint_fits(t, n.as_uint())) {
                store_uint(t, p, n.as_uint());
                return true;
            }
            // The sign test applies before truncation, so -0.5 is a misfit although it would be
            // cut to 0.
            if (k == Node::Kind::Float && n.as_float() >= 0 && n.as_float() <= 1.8446744073709551615e19 &&
                uint_fits(t, static_cast<std::uint64_t>(n.as_float()))) {
                store_uint(t, p, static_cast<std::uint64_t>(n.as_float()));
                return true;
            }
            return type_error(n, t);
        }
        return type_error(n, t);
    }

    bool sequence(const Node& n, const go::Type* t, void* p, int depth) {
        const auto& items = n.content();
        if (t->kind == go::Kind::Array) {
            // A wrong length is fatal and stops the whole decoding, unlike an element that does
            // not fit.
            if (static_cast<std::int64_t>(items.size()) != t->len) {
                fatal("yaml: invalid array: want " + std::to_string(t->len) + " elements but got " +
                      std::to_string(items.size()));
                return false;
            }
            // Results are ignored because array positions are fixed: a misfit is reported, the
            // element keeps its place, and the ones after it do not shift as they do in a slice.
            for (std::size_t i = 0; i < items.size(); ++i)
                value(items[i], t->elem, static_cast<char*>(p) + i * t->elem->size, depth + 1);
            return true;
        }
        if (t->kind != go::Kind::Slice) return type_error(n, t);
        const go::Type* et = t->elem;
        // An empty sequence still gets a one-byte block, so the slice has a base address and
        // differs from the nil slice that null leaves.
        std::size_t bytes = items.size() * et->size;
        char* base = static_cast<char*>(et->pointer_free() ? go::alloc_atomic(bytes ? bytes : 1)
                                                           : go::alloc(bytes ? bytes : 1));
        // The char element type only gives access to the slice header; length and capacity count
        // elements of et, hence the explicit multiplication by its size. Decoding 1, x, 3 into
        // []int ends with length 2, capacity 3 and the contents 1, 3.
        auto* s = static_cast<go::Slice<char>*>(p);
        *s = {base, 0, static_cast<go::Int>(items.size())};
        // Elements that do not fit are dropped, the rest close up.
        void* scratch = new_value(et);
        for (const Node& item : items) {
            // Clearing is essential when elements hold pointers: value() reuses a pointer that is
            // set, so without it the second element would be decoded into the first one's target.
            std::memset(scratch, 0, et->size);
            if (value(item, et, scratch, depth + 1)) {
                std::memcpy(base + static_cast<std::size_t>(s->len) * et->size, scratch, et->size);
                ++s->len;
            }
        }
        return true;
    }

    // A mapping that still holds merge keys (a yaml.Node's) with them applied.
    const Node* merged(const Node& n, Node& scratch) {
        // Without merge keys the node itself is returned and nothing is copied. Otherwise the
        // result lives in the caller's scratch, which must outlast the returned pointer; a null
        // return means that a fatal error is set.
        if (!has_merge_keys(n)) return &n;
        auto r = apply_merges(n);
        if (!r.ok()) {
            fatal(r.error().message());
            return nullptr;
        }
        scratch = std::move(r).value();
        return &scratch;
    }

    bool mapping(const Node& raw, const go::Type* t, void* p, int depth) {
        Node scratch;
        const Node* np = merged(raw, scratch);
        if (!np) return false;
        const Node& n = *np;
        if (t->kind == go::Kind::Struct) return record(n, t, p, depth);
        if (t->kind != go::Kind::Map) return type_error(n, t);
        go::Map& m = *static_cast<go::Map*>(p);
        // A map that already exists is kept and added to, so entries whose keys are absent from
        // the YAML survive.
        if (!m) m = go::make_map(t);
        return fill_map(n, t, m, 0, depth);
    }

    bool fill_map(const Node& n, const go::Type* t, go::Map m, std::size_t from, int depth) {
        // One key and one element buffer serve all pairs, so both are cleared per pair; a leftover
        // pointer would make two entries share a target.
        void* key = new_value(t->key);
        void* elem = new_value(t->elem);
        for (std::size_t i = from; i < n.size(); ++i) {
            std::memset(key, 0, t->key->size);
            std::memset(elem, 0, t->elem->size);
            const Node& kn = n.key_at(i);
            bool ok;
            // Going around value() matters for null keys, which it would leave as an empty string,
            // and for string types with script methods, which are not called here.
            if (t->key->kind == go::Kind::String && kn.is_scalar()) {
                // Any scalar key reads as its text into a string key.
                *static_cast<go::String*>(key) = go::String::from(kn.text());
                ok = true;
            } else {
                ok = value(kn, t->key, key, depth + 1);
            }
            // With an unusable key the value is not decoded either, so misfits inside it are not
            // reported.
            if (!ok) continue;
            if (value(n.value_at(i), t->elem, elem, depth + 1)) {
                // The slot is taken only after the value has been decoded, so a misfit creates no
                // entry and leaves an existing one as it was. A fitting value replaces the old
                // element whole, as elem started from zero.
                void* slot = go::map_assign(m, key);
                std::memcpy(slot, elem, t->elem->size);
            }
        }
        return true;
    }

    bool record(const Node& n, const go::Type* t, void* p, int depth) {
        // The insertion succeeds once per type, so a struct repeated in a long list has its tags
        // checked a single time per decoding. Without hooks the check is skipped.
        if (m_opt.hooks && m_checked.insert(t).second) {
            std::string problem = struct_tag_problem(t);
            if (!problem.empty()) {
                fatal(problem);
                m_result.panic = true;
                return false;
            }
        }
        StructKeys keys;
        std::vector<const go::FieldInfo*> path;
        collect_keys(t, path, keys);
        for (std::size_t i = 0; i < n.size(); ++i) {
            const Node& kn = n.key_at(i);
            const std::string& name = kn.text();
            const StructKey* found = nullptr;
            // The search does not stop at a hit, so among equal keys the one collected last is
            // used.
            for (const StructKey& k : keys.keys)
                if (k.key == name) found = &k;
            if (found) {
                // Inline pointers are allocated here, only when a key leads through them. If the
                // mapping has no such key, the pointer stays as it was.
                auto [ft, fp] = walk(found->path, t, p);
                value(n.value_at(i), ft, fp, depth + 1);
            } else if (!keys.inline_map.empty()) {
                auto [mt, mp] = walk(keys.inline_map, t, p);
                go::Map& m = *static_cast<go::Map*>(mp);
                if (!m) m = go::make_map(mt);
                // Wrapping the pair in a mapping of its own lets fill_map() apply the usual key
                // conversion and misfit rules to it.
                Node single = Node::mapping();
                single.add(kn, n.value_at(i));
                fill_map(single, mt, m, 0, depth);
            } else if (m_opt.known_fields) {
                m_result.errors.push_back("line " + std::to_string(kn.line()) + ": field " + name +
                                          " not found in type " + t->name);
            }
        }
        return true;
    }

    // The field at the end of an inline path, allocating inline pointers.
    static std::pair<const go::Type*, void*> walk(const std::vector<const go::FieldInfo*>& path,
                                                  const go::Type* t, void* p) {
        for (const go::FieldInfo* f : path) {
            // The pointer is followed before the next offset is added, not after the last one. For
            // a path of Base (a *T) and ID, Base's pointer is loaded or allocated and ID's offset
            // added to it, whereas a final pointer field is returned unfollowed, for value() to
            // treat null itself.
            if (t->kind == go::Kind::Pointer) {
                void*& target = *static_cast<void**>(p);
                if (!target) target = new_value(t->elem);
                p = target;
            }
            p = static_cast<char*>(p) + f->offset;
            t = f->type;
        }
        return {t, p};
    }

    go::Interface box_text(const Node& n) {
        go::String s = go::String::from(n.text());
        return go::Interface::box(m_opt.types.string, &s);
    }

    // The value interface{} gets for a node.
    go::Interface any(const Node& n, int depth) {
        const ToGoTypes& ty = m_opt.types;
        // The check is repeated from value() because nested items reach this method directly.
        if (const Presentation* pr = n.presentation(); pr && !pr->invalid.empty()) {
            fatal(pr->invalid);
            return {};
        }
        switch (n.kind()) {
            case Node::Kind::Null: return {};
            case Node::Kind::Bool: {
                bool b = n.as_bool();
                return go::Interface::box(ty.boolean, &b);
            }
            case Node::Kind::Int: {
                std::int64_t v = n.as_int();
                return go::Interface::box(ty.int_, &v);
            }
            case Node::Kind::Uint: {
                std::uint64_t v = n.as_uint();
                return go::Interface::box(ty.uint64, &v);
            }
            case Node::Kind::Float: {
                double v = n.as_float();
                return go::Interface::box(ty.float64, &v);
            }
            case Node::Kind::Timestamp:
                if (m_opt.hooks) {
                    go::Interface tv = m_opt.hooks->time_value(n);
                    if (!tv.is_nil()) return tv;
                }
                return box_text(n);
            case Node::Kind::String:
            case Node::Kind::Binary: return box_text(n);
            case Node::Kind::Sequence: {
                std::size_t count = n.content().size();
                // Interfaces hold pointers, so this uses the general allocator and not the
                // pointer-free one. An empty sequence gives an empty slice, not nil.
                auto* items = static_cast<go::Interface*>(go::alloc((count ? count : 1) * sizeof(go::Interface)));
                for (std::size_t i = 0; i < count; ++i) items[i] = any(n.content()[i], depth + 1);
                go::Slice<go::Interface> s{items, static_cast<go::Int>(count), static_cast<go::Int>(count)};
                return go::Interface::box(ty.slice_any, &s);
            }
            case Node::Kind::Mapping: {
                Node scratch;
                const Node* mp = merged(n, scratch);
                if (!mp) return {};
                return any_mapping(*mp, depth);
            }
        }
        return {};
    }

    go::Interface any_mapping(const Node& n, int depth) {
        const ToGoTypes& ty = m_opt.types;
        // One key that is not a text changes the type of the whole map: a: 1 with 2: b gives
        // map[interface{}]interface{}. An empty mapping keeps string keys.
        bool all_strings = true;
        for (std::size_t i = 0; i < n.size(); ++i)
            if (n.key_at(i).kind() != Node::Kind::String) all_strings = false;
        const go::Type* mt = all_strings ? ty.map_str : ty.map_any;
        go::Map m = go::make_map(mt);
        for (std::size_t i = 0; i < n.size() && m_result.fatal.empty(); ++i) {
            go::Interface v = any(n.value_at(i), depth + 1);
            if (!m_result.fatal.empty()) break;
            if (all_strings) {
                *static_cast<go::Interface*>(go::map_assign_str(m, go::String::from(n.key_at(i).text()))) = v;
            } else {
                go::Interface k = any(n.key_at(i), depth + 1);
                // A sequence or mapping as key becomes a slice or map, which Go cannot hash, so it
                // must be refused before the assignment. A null key has no type and passes as nil.
                if (k.type && !k.type->comparable()) {
                    fatal("yaml: invalid map key: " + std::string(short_tag(n.key_at(i))));
                    return {};
                }
                *static_cast<go::Interface*>(go::map_assign(m, &k)) = v;
            }
        }
        return go::Interface::box(mt, &m);
    }

    // Held by reference, so the options must outlive the decoder; to_go() keeps both within one
    // call.
    const ToGoOptions& m_opt;
    ToGoResult m_result;
    std::unordered_set<const go::Type*> m_checked;  // struct types whose tags passed struct_tag_problem
};

}  // namespace

std::string ToGoResult::text() const {
    // A fatal error hides the misfits collected before it, though they remain in errors.
    if (!fatal.empty()) return fatal;
    if (errors.empty()) return "";
    std::string out = "yaml: unmarshal errors:";
    for (const std::string& e : errors) out += "\n  " + e;
    return out;
}

ToGoResult to_go(const Node& n, const go::Type* t, void* p, const ToGoOptions& options) {
    Decoder d(options);
    // The returned flag can be ignored because each failure is already recorded in the result.
    d.value(n, t, p, 0);
    return d.take();
}

bool parse_duration(std::string_view s, std::int64_t& ns) {
    // [-+]?([0-9]*(\.[0-9]*)?[a-z]+)+, or "0".
    bool neg = false;
    // The sign is read once and covers the sum, so -1m30s is minus 90 seconds. A sign further on
    // becomes part of a unit name and fails the lookup.
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    // Zero is the one number allowed without a unit; 5 alone fails because its empty unit is not
    // in the table.
    if (s == "0") {
        ns = 0;
        return true;
    }
    if (s.empty()) return false;
    struct Unit {
        std::string_view name;
        std::uint64_t ns;
    };
    // The micro prefix has two Unicode code points, the micro sign and the Greek letter mu, and
    // both are listed as UTF-8 bytes.
    static constexpr Unit kUnits[] = {
        {"ns", 1}, {"us", 1000}, {"\xC2\xB5s", 1000}, {"\xCE\xBCs", 1000}, {"ms", 1000000},
        {"s", 1000000000}, {"m", 60000000000}, {"h", 3600000000000},
    };
    double total = 0;
    while (!s.empty()) {
        std::size_t i = 0;
        std::uint64_t whole = 0;
        bool digits = false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // The bound leaves room for any next digit, so multiplying by ten and adding at most 9
            // cannot wrap around.
            if (whole > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return false;
            whole = whole * 10 + static_cast<std::uint64_t>(s[i] - '0');
            ++i;
            digits = true;
        }
        double frac = 0, scale = 1;
        if (i < s.size() && s[i] == '.') {
            ++i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                scale /= 10;
                frac += (s[i] - '0') * scale;
                ++i;
                digits = true;
            }
        }
        // Digits may stand on either side of the point, so 1.s and .5s pass, while a lone point or
        // a bare unit does not.
        if (!digits) return false;
        // A unit runs up to the next digit or point, which splits 1h30m into h and m without any
        // separator.
        std::size_t u = i;
        while (u < s.size() && s[u] != '.' && (s[u] < '0' || s[u] > '9')) ++u;
        std::string_view unit = s.substr(i, u - i);
        const Unit* found = nullptr;
        for (const Unit& k : kUnits)
            if (k.name == unit) found = &k;
        if (!found) return false;
        // For 1.5h the whole part is 1 and the fraction 0.5, giving 1.5 times 3600000000000
        // nanoseconds. Units may repeat and come in any order, as they are simply added up.
        total += (static_cast<double>(whole) + frac) * static_cast<double>(found->ns);
        if (total > 9.223372036854775807e18) return false;
        s.remove_prefix(u);
    }
    // The output is written only on success, so after a false result ns still holds what the
    // caller put there.
    ns = static_cast<std::int64_t>(std::llround(neg ? -total : total));
    return true;
}

}  // namespace corvane::yaml
