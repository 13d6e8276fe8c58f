// Marshal: Go values to JSON text, driven by their type descriptors.
//
// Addressability decides whether pointer-receiver methods apply: values
// reached through a pointer or a slice are addressable, and so are the
// fields and elements of an addressable struct or array; values in maps and
// interfaces are not. Cycles are caught the way Go catches them: past a
// nesting of kCycleCheckDepth pointers, maps and slices, each reference is
// remembered while it is being written, and meeting one again is the error
// "encountered a cycle via T".
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "interp/runtime/map.h"
#include "interp/stdlib/json/fields.h"
#include "interp/stdlib/json/json.h"
#include "interp/stdlib/strconv/strconv.h"

namespace goi::stdlib::json {

namespace {

constexpr int kCycleCheckDepth = 1000;
// Deeper acyclic nesting is refused rather than allowed to exhaust the C++ stack.
constexpr int kMaxEncodeDepth = 20000;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs each three bytes into 24 bits and emits four 6-bit indexes into kBase64. The bytes of
// "Man" become TWFu; a leftover "M" is shifted to 0x4D0000, giving indexes 19 and 16 and so TQ==,
// and a leftover "Ma" gives TWE=. Zero bytes write just the two quotes.
void write_base64(std::string& out, const std::uint8_t* p, std::size_t n) {
    out += '"';
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        // v holds at most 24 bits, so this top index needs no mask to stay within 63.
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    if (n - i == 1) {
        std::uint32_t v = p[i] << 16;
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += "==";
    } else if (n - i == 2) {
        std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += '=';
    }
    out += '"';
}

// A range test on the enum, so it depends on the signed kinds lying together from Int to Int64;
// the next one needs the same of Uint to Uintptr.
bool is_int_kind(go::Kind k) { return k >= go::Kind::Int && k <= go::Kind::Int64; }
bool is_uint_kind(go::Kind k) { return k >= go::Kind::Uint && k <= go::Kind::Uintptr; }

// The width comes from the type's size, not its kind, so one switch serves fixed-width and
// platform-width integers alike; sizes other than 1, 2 and 4 are read as eight bytes. The narrower
// signed loads are sign-extended on return.
std::int64_t load_int(const go::Type* t, const void* p) {
    switch (t->size) {
        case 1: return *static_cast<const std::int8_t*>(p);
        case 2: return *static_cast<const std::int16_t*>(p);
        case 4: return *static_cast<const std::int32_t*>(p);
        default: return *static_cast<const std::int64_t*>(p);
    }
}

std::uint64_t load_uint(const go::Type* t, const void* p) {
    switch (t->size) {
        case 1: return *static_cast<const std::uint8_t*>(p);
        case 2: return *static_cast<const std::uint16_t*>(p);
        case 4: return *static_cast<const std::uint32_t*>(p);
        default: return *static_cast<const std::uint64_t*>(p);
    }
}

// Go's isEmptyValue for omitempty. Structs are never empty.
bool is_empty(const go::Type* t, const void* p) {
    switch (t->kind) {
        // The length is part of the array type, so [3]int holding only zeros is still written;
        // only a zero-length array counts as empty.
        case go::Kind::Array: return t->len == 0;
        case go::Kind::Map: return go::map_len(*static_cast<const go::Map*>(p)) == 0;
        // The element type given here is irrelevant because only len is read. A non-nil slice of
        // length zero is empty too, though without omitempty it would be written as [] and not
        // null.
        case go::Kind::Slice: return static_cast<const go::Slice<char>*>(p)->len == 0;
        case go::Kind::String: return static_cast<const go::String*>(p)->len == 0;
        case go::Kind::Bool: return !*static_cast<const bool*>(p);
        // Negative zero compares equal to 0 and is left out; NaN does not, so it reaches
        // floating() and fails there.
        case go::Kind::Float32: return *static_cast<const float*>(p) == 0;
        case go::Kind::Float64: return *static_cast<const double*>(p) == 0;
        case go::Kind::Interface: return static_cast<const go::Interface*>(p)->is_nil();
        case go::Kind::Pointer: return *static_cast<void* const*>(p) == nullptr;
        default:
            if (is_int_kind(t->kind)) return load_int(t, p) == 0;
            if (is_uint_kind(t->kind)) return load_uint(t, p) == 0;
            return false;
    }
}

// Serves a single top-level value: marshal builds a new one for each call. Failure travels up as
// false through each frame, with the details kept in m_error, and whatever text was already
// appended stays in m_out.
class Encoder {
  public:
    Encoder(Env& env, std::string& out, bool escape_html) : m_env(env), m_out(out), m_html(escape_html) {}

    // Writes the value; false on failure, with the error in error().
    bool value(const go::Type* t, const void* p, bool addressable, bool quoted) {
        // Counts each value() frame, including structs, arrays and interfaces, which enter() does
        // not count. A struct pointing to itself uses two frames per pointer, so enter() reports
        // that cycle near depth 2000, well before this limit.
        if (++m_depth > kMaxEncodeDepth) return too_deep(t);
        bool ok = dispatch(t, p, addressable, quoted);
        --m_depth;
        return ok;
    }
    Error& error() { return m_error; }

  private:
    // Not inlined, so the Error and its string live in a frame of their own and not in the
    // recursive frames, which are repeated at each nesting level. The same holds for the other
    // noinline helpers that build errors.
    [[gnu::noinline]] bool too_deep(const go::Type* t) {
        Error e;
        e.kind = Error::Kind::kUnsupportedValue;
        e.msg = std::string("value nested too deeply via ") + t->name;
        return fail(std::move(e));
    }
    [[gnu::noinline]] bool fail(Error e) {
        m_error = std::move(e);
        return false;
    }
    // False whenever the environment has no method table. call_marshal and key_name use
    // m_env.methods without a null check, which holds because they do so only after has or has_ptr
    // has returned true.
    bool has(const go::Type* t, Method m) {
        return m_env.methods && may_have_methods(t, false) && m_env.methods->has(t, m);
    }
    bool has_ptr(const go::Type* t, Method m) {
        return m_env.methods && may_have_methods(t, true) && m_env.methods->has_on_pointer(t, m);
    }

    // The order of the tests decides the output: interfaces are unwrapped first, then raw
    // messages, then marshaling methods, and only then the kind. A method therefore overrides the
    // built-in form of its type. Expects t to be non-null and p to point at a value of that type.
    bool dispatch(const go::Type* t, const void* p, bool addressable, bool quoted) {
        if (t->kind == go::Kind::Interface) {
            const auto* i = static_cast<const go::Interface*>(p);
            if (i->is_nil()) {
                m_out += "null";
                return true;
            }
            // The dynamic value starts afresh through value(), so it gets its own method lookup
            // and depth count. The quoted option is dropped here and does not reach what the
            // interface holds.
            return value(i->type, i->value_ptr(), false, false);
        }
        // Matched by type identity, so it needs no method table.
        if (t == m_env.types.raw_message && t) return raw_message(t, p);
        // MarshalJSON is tried with both receiver forms before MarshalText is considered, so a
        // type with a value MarshalJSON and a pointer MarshalText uses the JSON one.
        if (addressable && has_ptr(t, Method::kMarshalJSON)) return call_marshal(t, p, true, Method::kMarshalJSON);
        if (has(t, Method::kMarshalJSON)) return call_marshal(t, p, false, Method::kMarshalJSON);
        if (addressable && has_ptr(t, Method::kMarshalText)) return call_marshal(t, p, true, Method::kMarshalText);
        if (has(t, Method::kMarshalText)) return call_marshal(t, p, false, Method::kMarshalText);
        // Only booleans, numbers and strings honour quoted, and pointers pass it on to their
        // target; structs, maps, slices and arrays ignore it. A quoted true is written as "true"
        // with its quotes.
        switch (t->kind) {
            case go::Kind::Bool: {
                bool v = *static_cast<const bool*>(p);
                if (quoted) m_out += '"';
                m_out += v ? "true" : "false";
                if (quoted) m_out += '"';
                return true;
            }
            case go::Kind::Float32: return floating(*static_cast<const float*>(p), 32, quoted);
            case go::Kind::Float64: return floating(*static_cast<const double*>(p), 64, quoted);
            case go::Kind::String: return string(t, *static_cast<const go::String*>(p), quoted);
            case go::Kind::Struct: return record(t, p, addressable);
            case go::Kind::Map: return map(t, *static_cast<const go::Map*>(p));
            // The header is read as a byte slice whatever the element type is; slice() takes the
            // real element type and stride from t.
            case go::Kind::Slice: return slice(t, *static_cast<const go::Slice<std::uint8_t>*>(p));
            case go::Kind::Array: return array(t, p, addressable);
            case go::Kind::Pointer: return pointer(t, *static_cast<void* const*>(p), quoted);
            default:
                if (is_int_kind(t->kind) || is_uint_kind(t->kind)) {
                    if (quoted) m_out += '"';
                    if (is_int_kind(t->kind))
                        m_out += std::to_string(load_int(t, p));
                    else
                        m_out += std::to_string(load_uint(t, p));
                    if (quoted) m_out += '"';
                    return true;
                }
                return fail(unsupported_type(t));
        }
    }

    [[gnu::noinline]] static Error unsupported_type(const go::Type* t) {
        Error e;
        e.kind = Error::Kind::kUnsupportedType;
        e.type = t;
        return e;
    }

    static Error marshaler_error(const go::Type* t, const char* func) {
        Error e;
        e.kind = Error::Kind::kMarshaler;
        e.type = t;
        e.source_func = func;
        return e;
    }

    // Runs the Go method and writes its result. p is the address of the value in both cases, and
    // on_pointer says whether the method takes that address or the value as its receiver. An error
    // returned by the method is stored as cause, while output rejected by compact is stored as
    // inner.
    [[gnu::noinline]] bool call_marshal(const go::Type* t, const void* p, bool on_pointer, Method m) {
        // A nil pointer receiver writes null without calling the method.
        if (!on_pointer && t->kind == go::Kind::Pointer && *static_cast<void* const*>(p) == nullptr) {
            m_out += "null";
            return true;
        }
        MethodResult r = m_env.methods->call(m, t, const_cast<void*>(p), on_pointer, {});
        const char* func = m == Method::kMarshalJSON ? "MarshalJSON" : "MarshalText";
        if (!r.err.is_nil()) {
            Error e = marshaler_error(t, func);
            e.cause = r.err;
            e.cause_text = m_env.methods->error_text(r.err);
            return fail(std::move(e));
        }
        if (m == Method::kMarshalText) {
            // Text from MarshalText is arbitrary, so it is escaped and written as a JSON string;
            // MarshalJSON output is already JSON and goes through compact instead.
            write_string(m_out, r.out, m_html);
            return true;
        }
        Error c = compact(m_out, r.out, m_html);
        if (!c.ok()) {
            Error e = marshaler_error(t, func);
            e.inner = std::make_shared<const Error>(std::move(c));
            return fail(std::move(e));
        }
        return true;
    }

    [[gnu::noinline]] bool raw_message(const go::Type* t, const void* p) {
        // A nil RawMessage is null; an empty one is not JSON.
        const auto* s = static_cast<const go::Slice<std::uint8_t>*>(p);
        if (!s->ptr) {
            m_out += "null";
            return true;
        }
        Error c = compact(m_out, {reinterpret_cast<const char*>(s->ptr), static_cast<std::size_t>(s->len)}, m_html);
        if (!c.ok()) {
            Error e = marshaler_error(t, "MarshalJSON");
            e.inner = std::make_shared<const Error>(std::move(c));
            return fail(std::move(e));
        }
        return true;
    }

    // bits must be the width of the original type even though f is a double. The float32 0.1
    // widens to about 0.100000001490, and only with bits at 32 does the shortest form come out as
    // 0.1.
    [[gnu::noinline]] bool floating(double f, int bits, bool quoted) {
        if (std::isnan(f) || std::isinf(f)) {
            Error e;
            e.kind = Error::Kind::kUnsupportedValue;
            strconv::put_float(e.msg, f, 'g', -1, bits);
            return fail(std::move(e));
        }
        if (quoted) m_out += '"';
        double a = std::fabs(f);
        char fmt = 'f';
        // Zero is below 1e-6 and would otherwise take the exponent form.
        if (a != 0) {
            // A float32 is compared in its own precision: 1e-6f widened to double is slightly less
            // than 1e-6, so a double comparison would switch that value to the exponent form.
            if (bits == 64 ? (a < 1e-6 || a >= 1e21)
                           : (static_cast<float>(a) < 1e-6f || static_cast<float>(a) >= 1e21f))
                fmt = 'e';
        }
        // Marks where this number begins, so the length test below keeps the look back at four
        // characters from reaching text written earlier.
        std::size_t start = m_out.size();
        strconv::put_float(m_out, f, fmt, -1, bits);
        if (fmt == 'e') {
            // e-07 becomes e-7, as JavaScript writes it.
            std::size_t n = m_out.size() - start;
            // 1e-07 ends in e, -, 0, 7, and dropping the 0 gives 1e-7. 1e-10 has a 1 in that
            // place, 1e+21 has a plus, and 1e-100 has its e further left, so all three stay as
            // they are.
            if (n >= 4 && m_out[m_out.size() - 4] == 'e' && m_out[m_out.size() - 3] == '-' &&
                m_out[m_out.size() - 2] == '0') {
                m_out.erase(m_out.size() - 2, 1);
            }
        }
        if (quoted) m_out += '"';
        return true;
    }

    [[gnu::noinline]] bool string(const go::Type* t, go::String s, bool quoted) {
        if (t == m_env.types.number) {
            // An empty number is written as 0. Other text is copied to the output unescaped, so it
            // has to pass is_valid_number first or it could break the surrounding JSON.
            std::string_view num = s.len == 0 ? std::string_view("0") : s.view();
            if (!is_valid_number(num)) {
                std::string q;
                strconv::put_quoted(q, num, '"', strconv::QuoteMode::kPrintable);
                return fail(Error::text_error("json: invalid number literal " + q));
            }
            if (quoted) m_out += '"';
            m_out += num;
            if (quoted) m_out += '"';
            return true;
        }
        if (quoted) {
            // The string is encoded twice: a becomes "a" in inner, then "\"a\"" in the output. The
            // HTML setting is applied on the first pass, so the second is given false.
            std::string inner;
            write_string(inner, s.view(), m_html);
            write_string(m_out, inner, false);
            return true;
        }
        write_string(m_out, s.view(), m_html);
        return true;
    }

    // Remembers a reference while it is written, once nesting is deep enough
    // for a cycle to be likely; false when it is already being written.
    bool enter(const void* ref, std::int64_t len) {
        // The level goes up even when the insert below fails. On false the caller must go to
        // cycle(), which lowers it again, and must not call leave(), since that would erase the
        // entry belonging to the outer frame still writing this reference.
        if (++m_ref_level <= kCycleCheckDepth) return true;
        return m_seen.insert({ref, len}).second;
    }
    void leave(const void* ref, std::int64_t len) {
        // Compares the level before lowering it, which is the value enter() tested. Level 1001 is
        // thus both inserted and erased, while level 1000 never touches the set.
        if (m_ref_level-- > kCycleCheckDepth) m_seen.erase({ref, len});
    }
    [[gnu::noinline]] bool cycle(const go::Type* t) {
        --m_ref_level;
        Error e;
        e.kind = Error::Kind::kUnsupportedValue;
        e.msg = std::string("encountered a cycle via ") + t->name;
        return fail(std::move(e));
    }

    bool pointer(const go::Type* t, const void* target, bool quoted) {
        if (!target) {
            m_out += "null";
            return true;
        }
        // The length slot of the key doubles as a tag: -1 for pointers, -2 for maps, and the real
        // length for slices. A pointer to an array's first element and a slice starting there
        // share an address but do not match each other.
        if (!enter(target, -1)) return cycle(t);
        bool ok = value(t->elem, target, true, quoted);
        leave(target, -1);
        return ok;
    }

    [[gnu::noinline]] bool record(const go::Type* t, const void* p, bool addressable) {
        // Holds the character due before the next member: the brace for the first one written, a
        // comma after that. Fields may be skipped, so the loop index could not tell which is
        // first.
        char next = '{';
        for (const Field& f : struct_fields(t)) {
            const go::Type* ct = t;
            const char* cp = static_cast<const char*>(p);
            bool addr = addressable;
            bool skip = false;
            // Walks from the outer struct to a promoted field, adding one offset per step. A
            // pointer is followed only when another step remains, so a final field that is itself
            // a pointer is left for value() to handle.
            for (const go::FieldInfo* step : f.path) {
                if (ct->kind == go::Kind::Pointer) {
                    cp = *reinterpret_cast<const char* const*>(cp);
                    if (!cp) {
                        skip = true;  // a field of a nil embedded pointer is left out
                        break;
                    }
                    // Memory behind an embedded pointer is addressable even when the outer struct
                    // is not, so pointer-receiver methods apply to fields found through it.
                    addr = true;
                }
                cp += step->offset;
                ct = step->type;
            }
            if (skip) continue;
            // Has to come before anything is written, because the separator and key are not taken
            // back.
            if (f.omit_empty && is_empty(ct, cp)) continue;
            m_out += next;
            next = ',';
            // The prepared key text must carry its own quotes and colon, as neither is written
            // here.
            m_out += m_html ? f.key_html : f.key_plain;
            if (!value(ct, cp, addr, f.quoted)) return false;
        }
        // No member was written if next is still the brace, so the opening brace is added here and
        // the result is {}.
        if (next == '{') m_out += '{';
        m_out += '}';
        return true;
    }

    [[gnu::noinline]] bool map(const go::Type* t, go::Map m) {
        const go::Type* kt = t->key;
        bool key_ok = kt->kind == go::Kind::String || is_int_kind(kt->kind) || is_uint_kind(kt->kind) ||
                      has(kt, Method::kMarshalText);
        // Tested before the nil check, so a map type with an unusable key fails even when the map
        // is nil.
        if (!key_ok) return fail(unsupported_type(t));
        if (!m) {
            m_out += "null";
            return true;
        }
        if (!enter(m, -2)) return cycle(t);
        struct Entry {
            std::string key;
            const void* value;
        };
        std::vector<Entry> entries;
        entries.reserve(static_cast<std::size_t>(go::map_len(m)));
        // Map values are copied out (a MarshalJSON call may change the map)
        // into one collected block that this frame keeps alive.
        std::size_t esize = t->elem->size ? t->elem->size : 1;
        // Fixes the number of slots in the block. The loop stops at n even if a key's MarshalText
        // adds entries to the map, which would otherwise push the copies past the end.
        std::size_t n = static_cast<std::size_t>(go::map_len(m));
        // The extra byte keeps the request above zero for an empty map, so that the access to
        // block[0] at the end is valid.
        char* volatile block = static_cast<char*>(t->elem->pointer_free() ? go::alloc_atomic(n * esize + 1)
                                                                            : go::alloc(n * esize + 1));
        go::MapIter it;
        go::map_iter_init(&it, m);
        std::size_t k = 0;
        while (go::map_iter_next(&it) && k < n) {
            // The value is copied before MarshalText runs on the key, which
            // may change the map.
            Entry en;
            char* copy = block + k * esize;
            if (t->elem->size) std::memcpy(copy, it.value, t->elem->size);
            en.value = copy;
            if (!key_name(kt, it.key, en.key)) {
                leave(m, -2);
                return false;
            }
            entries.push_back(std::move(en));
            ++k;
        }
        // Orders by the bytes of the finished key text, so integer keys 2 and 10 come out as "10"
        // and then "2". Keys whose MarshalText gives the same text are all written, in no fixed
        // order among themselves.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        m_out += '{';
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i) m_out += ',';
            write_string(m_out, entries[i].key, m_html);
            m_out += ':';
            // Addresses in the block belong to copies, not to the map, so the elements are passed
            // as not addressable.
            if (!value(t->elem, entries[i].value, false, false)) {
                leave(m, -2);
                return false;
            }
        }
        m_out += '}';
        leave(m, -2);
        block[0] = block[0];  // keeps the block referenced from this frame to here
        return true;
    }

    // Turns a key into its member name, unescaped, since map() sorts on it before write_string
    // escapes it. A string kind wins over MarshalText, and the integer branch at the end relies on
    // map() having already refused other kinds.
    [[gnu::noinline]] bool key_name(const go::Type* kt, const void* k, std::string& out) {
        if (kt->kind == go::Kind::String) {
            out = static_cast<const go::String*>(k)->str();
            return true;
        }
        if (has(kt, Method::kMarshalText)) {
            // A nil pointer key succeeds without a call and leaves out as the caller passed it,
            // which for a new Entry is the empty string.
            if (kt->kind == go::Kind::Pointer && *static_cast<void* const*>(k) == nullptr) return true;
            MethodResult r = m_env.methods->call(Method::kMarshalText, kt, const_cast<void*>(k), false, {});
            if (!r.err.is_nil()) {
                std::string text = m_env.methods->error_text(r.err);
                std::string q1, q2;
                strconv::put_quoted(q1, kt->name, '"', strconv::QuoteMode::kPrintable);
                strconv::put_quoted(q2, text, '"', strconv::QuoteMode::kPrintable);
                return fail(Error::text_error("json: encoding error for type " + q1 + ": " + q2));
            }
            out = std::move(r.out);
            return true;
        }
        out = is_int_kind(kt->kind) ? std::to_string(load_int(kt, k)) : std::to_string(load_uint(kt, k));
        return true;
    }

    [[gnu::noinline]] bool slice(const go::Type* t, go::Slice<std::uint8_t> s) {
        if (!s.ptr) {
            m_out += "null";
            return true;
        }
        const go::Type* et = t->elem;
        // Base64 applies only when the byte element type has no marshaling method in either
        // receiver form; a named byte type with MarshalText is written as an array of its texts.
        // Bytes hold no references, so this path returns without enter().
        if (et->kind == go::Kind::Uint8 && !has_ptr(et, Method::kMarshalJSON) &&
            !has_ptr(et, Method::kMarshalText) && !has(et, Method::kMarshalJSON) &&
            !has(et, Method::kMarshalText)) {
            write_base64(m_out, s.ptr, static_cast<std::size_t>(s.len));
            return true;
        }
        // The length is part of the key, so a shorter slice of the same array nested inside a
        // longer one is not taken for a cycle.
        if (!enter(s.ptr, s.len)) return cycle(t);
        bool ok = elements(et, s.ptr, s.len, true);
        leave(s.ptr, s.len);
        return ok;
    }

    // Needs no enter(): an array's elements are stored inline, so it cannot contain itself without
    // a pointer, map or slice in between, and those are checked.
    bool array(const go::Type* t, const void* p, bool addressable) {
        return elements(t->elem, p, t->len, addressable);
    }

    bool elements(const go::Type* et, const void* base, std::int64_t n, bool addressable) {
        m_out += '[';
        const char* b = static_cast<const char*>(base);
        for (std::int64_t i = 0; i < n; ++i) {
            if (i) m_out += ',';
            if (!value(et, b + static_cast<std::size_t>(i) * et->size, addressable, false)) return false;
        }
        m_out += ']';
        return true;
    }

    Env& m_env;
    std::string& m_out;
    bool m_html;
    Error m_error;
    // Counts open value() calls, whereas m_ref_level counts only the pointers, maps and slices
    // being written; the two are compared with different limits.
    int m_depth = 0;
    int m_ref_level = 0;
    std::set<std::pair<const void*, std::int64_t>> m_seen;
};

}  // namespace

Error marshal(Env& env, const go::Type* t, const void* p, std::string& out, const EncodeOptions& opt) {
    if (!t) {
        out += "null";
        return {};
    }
    // With no prefix or indent the text goes straight into out, so a failure partway leaves the
    // partial text there.
    if (opt.prefix.empty() && opt.indent.empty()) {
        Encoder enc(env, out, opt.escape_html);
        if (!enc.value(t, p, false, false)) return std::move(enc.error());
        return {};
    }
    // Indenting works on the finished compact text, so a failed encoding leaves out untouched
    // here.
    std::string flat;
    Encoder enc(env, flat, opt.escape_html);
    if (!enc.value(t, p, false, false)) return std::move(enc.error());
    return indent(out, flat, opt.prefix, opt.indent);
}

// Passes on the interface's dynamic type and value. The top-level value is not addressable, so a
// pointer-receiver method applies to it only if the interface holds a pointer.
Error marshal(Env& env, go::Interface v, std::string& out, const EncodeOptions& opt) {
    if (v.is_nil()) {
        out += "null";
        return {};
    }
    return marshal(env, v.type, v.value_ptr(), out, opt);
}

}  // namespace goi::stdlib::json
