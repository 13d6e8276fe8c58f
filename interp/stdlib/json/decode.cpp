// Unmarshal: JSON text into Go values of a given descriptor. The text is
// checked by the scanner first, so this walk over it needs no syntax
// checks; its recursion is bounded by the scanner's depth limit.
//
// As in Go, a value of the wrong type does not stop decoding: the first
// such error is kept (with the struct and field being filled) and returned
// at the end, while the rest of the input is still stored where it fits.
#include <cstring>
#include <string>
#include <vector>

#include "interp/runtime/map.h"
#include "interp/runtime/slice.h"
#include "interp/stdlib/json/fields.h"
#include "interp/stdlib/json/json.h"
#include "interp/stdlib/json/literal.h"
#include "interp/stdlib/json/scanner.h"
#include "interp/stdlib/strconv/strconv.h"

namespace goi::stdlib::json {

namespace {

// The test is by enumerator order, so it holds only while the signed kinds stay contiguous from
// Int to Int64.
bool is_int_kind(go::Kind k) { return k >= go::Kind::Int && k <= go::Kind::Int64; }
// Also an order test; Uintptr closes the range and so decodes like the other unsigned kinds.
bool is_uint_kind(go::Kind k) { return k >= go::Kind::Uint && k <= go::Kind::Uintptr; }

// A zero-size type still gets one byte, so the request is never for nothing. Types without
// pointers go to memory of their own sort; the rest must come from go::alloc so that the collector
// sees what they refer to.
void* new_value(const go::Type* t) {
    std::size_t n = t->size ? t->size : 1;
    return t->pointer_free() ? go::alloc_atomic(n) : go::alloc(n);
}

// A missing InterfaceInfo counts as having no methods. Decoding can only build a value for an
// empty interface; one with methods gets a type error instead.
bool empty_interface(const go::Type* t) {
    const auto* info = static_cast<const go::InterfaceInfo*>(t->extra);
    return !info || info->num_methods == 0;
}

// Picks the width from the type's size, not its kind. The casts drop high bits silently, so
// callers test int_fits first.
void store_int(const go::Type* t, void* p, std::int64_t v) {
    switch (t->size) {
        case 1: *static_cast<std::int8_t*>(p) = static_cast<std::int8_t>(v); break;
        case 2: *static_cast<std::int16_t*>(p) = static_cast<std::int16_t>(v); break;
        case 4: *static_cast<std::int32_t*>(p) = static_cast<std::int32_t>(v); break;
        default: *static_cast<std::int64_t*>(p) = v;
    }
}

// The unsigned twin of store_int; callers test uint_fits first for the same reason.
void store_uint(const go::Type* t, void* p, std::uint64_t v) {
    switch (t->size) {
        case 1: *static_cast<std::uint8_t*>(p) = static_cast<std::uint8_t>(v); break;
        case 2: *static_cast<std::uint16_t*>(p) = static_cast<std::uint16_t>(v); break;
        case 4: *static_cast<std::uint32_t*>(p) = static_cast<std::uint32_t>(v); break;
        default: *static_cast<std::uint64_t*>(p) = v;
    }
}

bool int_fits(const go::Type* t, std::int64_t v) {
    // Eight-byte types take any int64, and returning here keeps the shift below from reaching the
    // sign bit.
    if (t->size >= 8) return true;
    int bits = static_cast<int>(t->size * 8);
    // For a one-byte type bits is 8 and lim is 128, so -128 to 127 pass and 128 does not.
    std::int64_t lim = std::int64_t{1} << (bits - 1);
    return v >= -lim && v < lim;
}

bool uint_fits(const go::Type* t, std::uint64_t v) {
    // Without this return the shift below would be by 64, which is undefined for a 64-bit value.
    if (t->size >= 8) return true;
    // A one-byte type gives 1 << 8, so 255 passes and 256 does not.
    return v < (std::uint64_t{1} << (t->size * 8));
}

std::string quoted(std::string_view s) {
    std::string q;
    strconv::put_quoted(q, s, '"', strconv::QuoteMode::kPrintable);
    return q;
}

// reflect.Type.Name(): the defined name without its package.
std::string bare_name(const go::Type* t) {
    if (!t->named()) return "";
    std::string_view n = t->name;
    // Type arguments may contain dots of their own, so the package dot is looked for only before
    // the bracket: "main.Box[pkg.T]" gives "Box[pkg.T]". With no bracket, npos makes substr take
    // the whole name.
    std::size_t bracket = n.find('[');
    std::size_t dot = n.substr(0, bracket).rfind('.');
    return std::string(dot == std::string_view::npos ? n : n.substr(dot + 1));
}

// Where a value goes after pointers are followed, or the method to call.
struct Target {
    // The type of what p points to. When has_method is set with on_pointer false, this is a
    // pointer type and p is the address of the pointer word.
    const go::Type* t = nullptr;
    void* p = nullptr;
    bool has_method = false;
    Method method = Method::kUnmarshalJSON;
    // True when the method was found on the pointer to t, so p itself is the receiver; false when
    // t is the type that has the method.
    bool on_pointer = false;
};

// Walks the text once with a single cursor, m_off, writing straight into the destination. run
// starts at value, which picks array, object or literal_store by the first character; each of
// these asks indirect for the real destination, and the first two recurse through value. Empty
// interfaces leave this path for any_value and its helpers, which build fresh values. A false
// return means stop with m_error, while mismatches that need not stop the walk go to m_saved and
// return true.
class Decoder {
  public:
    // Env and options are kept by reference and the text as a view, so all three must outlive the
    // decoder.
    Decoder(Env& env, std::string_view data, const DecodeOptions& opt) : m_env(env), m_data(data), m_opt(opt) {}

    // The two outcomes are exclusive: after a stop only m_error is returned, even if m_saved was
    // set earlier. The context is added to m_error here, which works because object does not
    // restore it on the false path.
    Error run(const go::Type* t, void* p, bool settable) {
        skip_space();
        if (!value(t, p, settable)) return with_context(std::move(m_error));
        return std::move(m_saved);
    }

  private:
    // --- reading the checked text ---
    void skip_space() {
        // Unlike most reads in this class, this loop tests the end of the text, since space may
        // follow the last token.
        while (m_off < m_data.size()) {
            char c = m_data[m_off];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
            ++m_off;
        }
    }
    // The literal at m_off, which it passes.
    std::string_view literal() {
        // Returns a view into m_data with any quotes still on it. Callers must stand on the first
        // character of a string, number, true, false or null.
        std::size_t start = m_off;
        if (m_data[m_off] == '"') {
            ++m_off;
            while (m_data[m_off] != '"') m_off += m_data[m_off] == '\\' ? 2 : 1;
            ++m_off;
        } else {
            // Numbers and words have no closing mark, so they run to a delimiter or, for a
            // top-level value, to the end of the text.
            while (m_off < m_data.size()) {
                char c = m_data[m_off];
                if (c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
                ++m_off;
            }
        }
        return m_data.substr(start, m_off - start);
    }
    // Passes the value at m_off.
    void skip_value() {
        // Needs m_off on the value's first character and leaves it just past the last one, storing
        // nothing.
        char c = m_data[m_off];
        if (c != '{' && c != '[') {
            (void)literal();
            return;
        }
        int depth = 0;
        // Counts both bracket kinds in one depth, which is enough because the text is already
        // known to be balanced.
        do {
            char d = m_data[m_off];
            // Strings are passed whole so that brackets inside them are not counted. The continue
            // goes to the loop condition, which holds because depth is at least 1 here.
            if (d == '"') {
                (void)literal();
                continue;
            }
            if (d == '{' || d == '[') ++depth;
            if (d == '}' || d == ']') --depth;
            ++m_off;
        } while (depth > 0);
    }
    // Gives the exact source text of a value, inner spaces included, for UnmarshalJSON and raw
    // messages.
    std::string_view value_text() {
        std::size_t start = m_off;
        skip_value();
        return m_data.substr(start, m_off - start);
    }

    // --- errors ---
    [[gnu::noinline]] bool fail(Error e) {
        // Always returns false, so a caller can record the error and unwind in one return
        // statement.
        m_error = std::move(e);
        return false;
    }
    Error with_context(Error e) {
        // Only type errors carry a struct and field; every other kind passes through unchanged.
        if (e.kind == Error::Kind::kUnmarshalType && (m_ctx_struct || !m_ctx_fields.empty())) {
            // The struct is the innermost one being filled, while the field is the whole path from
            // the top, so "Addr" then "City" gives "Addr.City".
            e.struct_name = m_ctx_struct ? bare_name(m_ctx_struct) : "";
            std::string joined;
            for (std::size_t i = 0; i < m_ctx_fields.size(); ++i) {
                if (i) joined += '.';
                joined += m_ctx_fields[i];
            }
            e.field = joined;
        }
        return e;
    }
    void save(Error e) {
        // Context is attached now rather than at the end, because object resets it after each
        // member. Later errors are dropped.
        if (m_saved.ok()) m_saved = with_context(std::move(e));
    }
    // Records the mismatch and returns; the caller still has to move past the value and return
    // true so that the walk goes on.
    [[gnu::noinline]] void type_error(const char* what, const go::Type* t, std::size_t offset) {
        Error e;
        e.kind = Error::Kind::kUnmarshalType;
        e.value = what;
        e.type = t;
        e.offset = static_cast<std::int64_t>(offset);
        save(std::move(e));
    }
    void type_error(const std::string& what, const go::Type* t, std::size_t offset) {
        type_error(what.c_str(), t, offset);
    }
    Error invalid_string_use(std::string_view item, const go::Type* t) {
        return Error::text_error("json: invalid use of ,string struct tag, trying to unmarshal " + quoted(item) +
                                 " into " + t->name);
    }
    // Keeps the script's error value along with its text, which is rendered now through the same
    // method table.
    Error method_error(go::Error err) {
        Error e;
        e.kind = Error::Kind::kMethod;
        e.cause = err;
        e.cause_text = m_env.methods->error_text(err);
        return e;
    }
    [[gnu::noinline]] bool call(const Target& tg, std::string_view arg) {
        // The argument depends on the method: UnmarshalJSON gets the JSON text as written,
        // UnmarshalText the string with quotes and escapes removed. An error from the method stops
        // the whole decode.
        MethodResult r = m_env.methods->call(tg.method, tg.t, tg.p, tg.on_pointer, arg);
        if (!r.err.is_nil()) return fail(method_error(r.err));
        return true;
    }

    // A null method table means that no type has methods. may_have_methods is asked before the
    // table, so a type it rules out costs no lookup.
    bool has(const go::Type* t, Method m) {
        return m_env.methods && may_have_methods(t, false) && m_env.methods->has(t, m);
    }
    // Asks about methods callable through a pointer to t, for values whose address is known.
    bool has_ptr(const go::Type* t, Method m) {
        return m_env.methods && may_have_methods(t, true) && m_env.methods->has_on_pointer(t, m);
    }

    // Follows pointers (allocating nil ones) and non-nil pointers held in
    // interfaces, stopping at a method to call; for null, at the first
    // pointer that can be set to nil.
    [[gnu::noinline]] Target indirect(const go::Type* t, void* p, bool settable, bool decoding_null) {
        Target tg;
        // Raw messages are recognised before any method lookup, so their text is copied by
        // raw_store instead of calling into a method. has_method stays false; callers compare tg.t
        // with the same descriptor.
        if (t == m_env.types.raw_message && t) {
            tg.t = t;
            tg.p = p;
            return tg;
        }
        // A named value is reached here by address, so methods on its pointer apply although no
        // pointer appears in the type. Pointers and interfaces are left to the loop.
        if (t->kind != go::Kind::Pointer && t->kind != go::Kind::Interface && t->named()) {
            if (has_ptr(t, Method::kUnmarshalJSON)) return {t, p, true, Method::kUnmarshalJSON, true};
            // For null only UnmarshalJSON is considered; UnmarshalText is passed over here and in
            // the loop.
            if (!decoding_null && has_ptr(t, Method::kUnmarshalText))
                return {t, p, true, Method::kUnmarshalText, true};
        }
        for (;;) {
            if (t->kind == go::Kind::Interface) {
                auto* iface = static_cast<go::Interface*>(p);
                // A pointer already in an interface is decoded through, not replaced. For null
                // this is done only if it points to another pointer: an interface holding *int is
                // itself cleared, while one holding **int is entered so that the inner *int
                // becomes nil.
                if (!iface->is_nil() && iface->type->kind == go::Kind::Pointer && iface->data &&
                    (!decoding_null || iface->type->elem->kind == go::Kind::Pointer)) {
                    t = iface->type;
                    // The interface's data word serves as the pointer variable for the next round.
                    // It is marked not settable, so null goes through it rather than clearing it.
                    p = &iface->data;
                    settable = false;
                    continue;
                }
            }
            if (t->kind != go::Kind::Pointer) break;
            // Stopping here leaves the target on the pointer word itself, which literal_store then
            // zeroes.
            if (decoding_null && settable) break;
            void*& target = *static_cast<void**>(p);
            if (t->elem->kind == go::Kind::Interface && target) {
                auto* inner = static_cast<go::Interface*>(target);
                // Catches an interface that holds a pointer to itself, as after v = &v. Following
                // it would come back to the same place for ever, so the interface becomes the
                // target.
                if (inner->type == t && inner->data == target) {
                    t = t->elem;
                    p = target;
                    break;
                }
            }
            // Allocation comes before the method checks so that a method on the pointer type gets
            // a non-nil receiver.
            if (!target) target = new_value(t->elem);
            if (has(t, Method::kUnmarshalJSON)) return {t, p, true, Method::kUnmarshalJSON, false};
            if (!decoding_null && has(t, Method::kUnmarshalText)) return {t, p, true, Method::kUnmarshalText, false};
            if (t->elem == m_env.types.raw_message && t->elem) {
                tg.t = t->elem;
                tg.p = target;
                return tg;
            }
            t = t->elem;
            p = target;
            // Whatever a pointer leads to can be assigned, so from the second level on null may
            // set a pointer to nil.
            settable = true;
        }
        tg.t = t;
        tg.p = p;
        return tg;
    }

    // --- values ---
    bool value(const go::Type* t, void* p, bool settable) {
        char c = m_data[m_off];
        // A null type means there is nowhere to store, as for an unknown field or an element past
        // a fixed array. The value must still be passed so that m_off reaches the next separator.
        if (!t) {
            skip_value();
            return true;
        }
        if (c == '[') return array(t, p, settable);
        if (c == '{') return object(t, p, settable);
        // The literal is read before the call, so literal_store finds m_off already past it.
        return literal_store(literal(), t, p, settable, false);
    }

    // Copies the bytes into collector memory, because text is a view of the caller's input. Empty
    // text still gets one byte, which keeps the pointer usable.
    [[gnu::noinline]] bool raw_store(const Target& tg, std::string_view text) {
        auto* s = static_cast<go::Slice<std::uint8_t>*>(tg.p);
        auto* b = static_cast<std::uint8_t*>(go::alloc_atomic(text.size() ? text.size() : 1));
        std::memcpy(b, text.data(), text.size());
        *s = {b, static_cast<go::Int>(text.size()), static_cast<go::Int>(text.size())};
        return true;
    }

    bool array(const go::Type* t, void* p, bool settable) {
        std::size_t start = m_off;
        Target tg = indirect(t, p, settable, false);
        // The tg.t test keeps an unset raw_message descriptor from matching a null type.
        if (tg.t == m_env.types.raw_message && tg.t) return raw_store(tg, value_text());
        if (tg.has_method) {
            if (tg.method == Method::kUnmarshalJSON) return call(tg, value_text());
            // UnmarshalText takes only strings, so an array is a mismatch. The reported type is
            // the declared one, before pointers were followed, and the offset is just past the
            // opening bracket.
            type_error("array", t, start + 1);
            skip_value();
            return true;
        }
        t = tg.t;
        p = tg.p;
        if (t->kind == go::Kind::Interface) {
            // No concrete type can be chosen for an interface with methods, so the array is
            // skipped.
            if (!empty_interface(t)) {
                type_error("array", t, start + 1);
                skip_value();
                return true;
            }
            go::Interface v = array_interface();
            *static_cast<go::Interface*>(p) = v;
            return true;
        }
        if (t->kind != go::Kind::Array && t->kind != go::Kind::Slice) {
            type_error("array", t, start + 1);
            skip_value();
            return true;
        }
        const go::Type* et = t->elem;
        // Viewed as a slice of char so that pointer arithmetic is in bytes; len and cap still
        // count elements. For a fixed array s must not be touched.
        auto* s = static_cast<go::Slice<char>*>(p);
        bool is_slice = t->kind == go::Kind::Slice;
        std::int64_t len = is_slice ? s->len : t->len;
        std::int64_t i = 0;
        ++m_off;  // [
        skip_space();
        if (m_data[m_off] == ']') {
            ++m_off;
        } else {
            for (;;) {
                void* elem = nullptr;
                if (is_slice) {
                    if (i >= s->cap) {
                        // Grows by half with a floor of 4, so capacities run 0, 4, 6, 9, 13. An
                        // existing backing array is reused until it is full.
                        std::int64_t cap = s->cap + s->cap / 2;
                        if (cap < 4) cap = 4;
                        std::size_t bytes = static_cast<std::size_t>(cap) * et->size;
                        char* np = static_cast<char*>(et->pointer_free() ? go::alloc_atomic(bytes ? bytes : 1)
                                                                         : go::alloc(bytes ? bytes : 1));
                        if (s->len) std::memcpy(np, s->ptr, static_cast<std::size_t>(s->len) * et->size);
                        s->ptr = np;
                        s->cap = cap;
                    }
                    // The length follows the index only when it passes the old length, so elements
                    // already there are decoded into in place.
                    if (i >= s->len) s->len = i + 1;
                    len = s->len;
                    elem = s->ptr + static_cast<std::size_t>(i) * et->size;
                } else if (i < len) {
                    elem = static_cast<char*>(p) + static_cast<std::size_t>(i) * et->size;
                }
                // For a fixed array elem stays null once i reaches its length, so in [1,2,3]
                // decoded into two elements the 3 is read and dropped.
                if (!value(elem ? et : nullptr, elem, true)) return false;
                ++i;
                skip_space();
                // Passes the comma or the closing bracket; the checked text allows nothing else
                // here.
                char c = m_data[m_off++];
                if (c == ']') break;
                skip_space();
            }
        }
        // Fewer elements came than the destination had. A slice is cut to i, while a fixed array
        // keeps its size and has its tail zeroed: one value into three elements clears the last
        // two.
        if (i < len) {
            if (is_slice) {
                s->len = i;
            } else {
                std::memset(static_cast<char*>(p) + static_cast<std::size_t>(i) * et->size, 0,
                            static_cast<std::size_t>(len - i) * et->size);
            }
        }
        // An empty JSON array gives an empty slice with a non-null pointer, distinct from null,
        // which zeroes the slice.
        if (i == 0 && is_slice) *s = {static_cast<char*>(go::alloc_atomic(1)), 0, 0};
        return true;
    }

    bool object(const go::Type* t, void* p, bool settable) {
        std::size_t start = m_off;
        Target tg = indirect(t, p, settable, false);
        if (tg.t == m_env.types.raw_message && tg.t) return raw_store(tg, value_text());
        if (tg.has_method) {
            if (tg.method == Method::kUnmarshalJSON) return call(tg, value_text());
            type_error("object", t, start + 1);
            skip_value();
            return true;
        }
        t = tg.t;
        p = tg.p;
        if (t->kind == go::Kind::Interface) {
            if (!empty_interface(t)) {
                type_error("object", t, start + 1);
                skip_value();
                return true;
            }
            *static_cast<go::Interface*>(p) = object_interface();
            return true;
        }
        const std::vector<Field>* fields = nullptr;
        void* elem = nullptr;
        if (t->kind == go::Kind::Map) {
            const go::Type* kt = t->key;
            // JSON keys are strings, so a map key must be a string, an integer kind, or a type
            // that parses text itself. This is tested before the map is made, so a mismatch leaves
            // a nil map nil.
            if (kt->kind != go::Kind::String && !is_int_kind(kt->kind) && !is_uint_kind(kt->kind) &&
                !has_ptr(kt, Method::kUnmarshalText)) {
                type_error("object", t, start + 1);
                skip_value();
                return true;
            }
            auto& m = *static_cast<go::Map*>(p);
            // An existing map is kept and added to; only a nil one is replaced.
            if (!m) m = go::make_map(t);
            // One scratch element serves all members; map_store copies it into the map before the
            // next use.
            elem = new_value(t->elem);
        } else if (t->kind == go::Kind::Struct) {
            fields = &struct_fields(t);
        } else {
            type_error("object", t, start + 1);
            skip_value();
            return true;
        }
        // The outer context is noted here and put back after each member, so errors in one member
        // never carry the name of another.
        const go::Type* orig_struct = m_ctx_struct;
        std::size_t orig_fields = m_ctx_fields.size();
        ++m_off;  // {
        skip_space();
        if (m_data[m_off] == '}') {
            ++m_off;
            return true;
        }
        std::string key;
        for (;;) {
            // Kept for map_store, which reports a bad key at its own place instead of after the
            // value.
            std::size_t key_start = m_off;
            std::string_view item = literal();
            unquote(item, key);
            const go::Type* sub_t = nullptr;
            void* sub_p = nullptr;
            bool destring = false;
            if (fields) {
                const Field* f = find_field(*fields, key);
                if (f) {
                    sub_t = t;
                    sub_p = p;
                    destring = f->quoted;
                    bool can_set = true;
                    // The path leads through embedded structs to the field, adding an offset per
                    // step. A pointer met on the way is followed, and allocated if nil, before the
                    // next offset is added.
                    for (const go::FieldInfo* step : f->path) {
                        if (sub_t->kind == go::Kind::Pointer) {
                            void*& target = *static_cast<void**>(sub_p);
                            if (!target) {
                                // A nil pointer in an unexported field may not be filled in. The
                                // error is saved and sub_t cleared, so the member's value is
                                // skipped and decoding goes on.
                                if (!can_set) {
                                    save(Error::text_error(
                                        std::string("json: cannot set embedded pointer to unexported struct: ") +
                                        sub_t->elem->name));
                                    sub_t = nullptr;
                                    destring = false;
                                    break;
                                }
                                target = new_value(sub_t->elem);
                            }
                            sub_p = target;
                            sub_t = sub_t->elem;
                        }
                        sub_p = static_cast<char*>(sub_p) + step->offset;
                        sub_t = step->type;
                        // A non-empty pkg_path marks an unexported field; the flag matters if the
                        // next step finds that field to be a nil pointer.
                        can_set = !step->pkg_path || !*step->pkg_path;
                    }
                    m_ctx_fields.push_back(f->name);
                    m_ctx_struct = t;
                } else if (m_opt.disallow_unknown_fields) {
                    save(Error::text_error("json: unknown field " + quoted(key)));
                }
            } else {
                // Each map value starts from zero, so nothing leaks in from the previous member or
                // from an entry already under that key.
                std::memset(elem, 0, t->elem->size);
                sub_t = t->elem;
                sub_p = elem;
            }
            skip_space();
            ++m_off;  // :
            skip_space();
            // When there is no destination even a ,string field takes the other branch, where
            // value skips it.
            if (destring && sub_t) {
                if (!value_quoted(sub_t, sub_p)) return false;
            } else {
                if (!value(sub_t, sub_p, true)) return false;
            }
            if (!fields) {
                if (!map_store(t, *static_cast<go::Map*>(p), item, key, elem, key_start)) return false;
            }
            // Reached only when the member did not stop decoding; on a false return the path stays
            // in place for run to report.
            m_ctx_fields.resize(orig_fields);
            m_ctx_struct = orig_struct;
            skip_space();
            char c = m_data[m_off++];
            if (c == '}') break;
            skip_space();
        }
        return true;
    }

    [[gnu::noinline]] bool map_store(const go::Type* t, go::Map m, std::string_view item, const std::string& key, void* elem,
                    std::size_t key_start) {
        const go::Type* kt = t->key;
        // String and integer keys are built in this zeroed stack buffer; only keys with
        // UnmarshalText need collector memory.
        alignas(16) unsigned char small[16] = {};
        void* kp = small;
        // Tested before the key's kind, so a string or integer type with its own UnmarshalText
        // uses that. It gets item, still quoted, because literal_store takes the quotes off
        // itself.
        if (has_ptr(kt, Method::kUnmarshalText)) {
            kp = new_value(kt);
            if (!literal_store(item, kt, kp, true, true)) return false;
        } else if (kt->kind == go::Kind::String) {
            *static_cast<go::String*>(kp) = go::String::from(key);
        } else if (is_int_kind(kt->kind)) {
            auto [n, err] = strconv::parse_int(go::String::from(key), 10, 64);
            // A key that does not parse or fit is saved as an error and its entry dropped, but
            // decoding goes on: "300" for a one-byte signed key parses to 300 and fails int_fits.
            if (!err.ok() || !int_fits(kt, n)) {
                type_error("number " + key, kt, key_start + 1);
                return true;
            }
            store_int(kt, kp, n);
        } else {
            auto [n, err] = strconv::parse_uint(go::String::from(key), 10, 64);
            if (!err.ok() || !uint_fits(kt, n)) {
                type_error("number " + key, kt, key_start + 1);
                return true;
            }
            store_uint(kt, kp, n);
        }
        void* slot = go::map_assign(m, kp);
        // Copies the element bytes out of the scratch value, which the next member will overwrite.
        std::memcpy(slot, elem, t->elem->size);
        return true;
    }

    // A ,string field: the value must be a string holding a literal.
    [[gnu::noinline]] bool value_quoted(const go::Type* t, void* p) {
        char c = m_data[m_off];
        if (c == '{' || c == '[') {
            skip_value();
            save(Error::text_error(
                std::string("json: invalid use of ,string struct tag, trying to unmarshal unquoted value into ") +
                t->name));
            return true;
        }
        std::string_view item = literal();
        // A bare null is accepted without quotes and treated as in any other field.
        if (item[0] == 'n') return literal_store("null", t, p, true, false);
        if (item[0] != '"') {
            save(Error::text_error(
                std::string("json: invalid use of ,string struct tag, trying to unmarshal unquoted value into ") +
                t->name));
            return true;
        }
        std::string inner;
        unquote(item, inner);
        // The inner text was never seen by the scanner, so from_quoted is set to make
        // literal_store check it. "12" with its quotes arrives as 12, and a string field needs a
        // second, escaped pair of quotes inside.
        return literal_store(inner, t, p, true, true);
    }

    [[gnu::noinline]] bool literal_store(std::string_view item, const go::Type* t, void* p, bool settable, bool from_quoted) {
        // Callers have already passed the literal, so this is the offset just after it, which is
        // where type errors point.
        std::size_t end = m_off;
        // Only an empty string in a ,string field gets here, since a literal in checked text has
        // at least one character.
        if (item.empty()) {
            save(invalid_string_use(item, t));
            return true;
        }
        // In checked text only null begins with n. Quoted text may be another word, which is
        // caught further down.
        bool is_null = item[0] == 'n';
        Target tg = indirect(t, p, settable, is_null);
        if (tg.t == m_env.types.raw_message && tg.t && !from_quoted) return raw_store(tg, item);
        if (tg.has_method) {
            // UnmarshalJSON accepts any literal and gets it untouched, quotes included.
            if (tg.method == Method::kUnmarshalJSON) return call(tg, item);
            if (item[0] != '"') {
                if (from_quoted) {
                    save(invalid_string_use(item, t));
                    return true;
                }
                const char* what = item[0] == 'n' ? "null" : (item[0] == 't' || item[0] == 'f') ? "bool" : "number";
                type_error(what, t, end);
                return true;
            }
            std::string s;
            if (!unquote(item, s)) return fail(invalid_string_use(item, t));
            return call(tg, s);
        }
        const go::Type* vt = tg.t;
        void* vp = tg.p;
        char c = item[0];
        if (c == 'n') {
            // Only the first letter was tested so far, so a quoted word such as "nope" is turned
            // away here.
            if (from_quoted && item != "null") {
                save(invalid_string_use(item, vt));
                return true;
            }
            // Null clears only kinds that have a nil. Others keep what they held, so null into an
            // int holding 5 leaves 5.
            switch (vt->kind) {
                case go::Kind::Interface:
                case go::Kind::Pointer:
                case go::Kind::Map:
                case go::Kind::Slice: std::memset(vp, 0, vt->size); break;
                default: break;
            }
            return true;
        }
        if (c == 't' || c == 'f') {
            bool v = c == 't';
            // As with null, quoted text must be the whole word and not merely start with its first
            // letter.
            if (from_quoted && item != "true" && item != "false") {
                save(invalid_string_use(item, vt));
                return true;
            }
            if (vt->kind == go::Kind::Bool) {
                *static_cast<bool*>(vp) = v;
            } else if (vt->kind == go::Kind::Interface && empty_interface(vt)) {
                *static_cast<go::Interface*>(vp) = go::Interface::box(m_env.types.boolean, &v);
            } else if (from_quoted && vt->kind != go::Kind::Interface) {
                save(invalid_string_use(item, vt));
            } else {
                type_error("bool", vt, end);
            }
            return true;
        }
        if (c == '"') {
            std::string s;
            if (!unquote(item, s)) {
                if (from_quoted) return fail(invalid_string_use(item, vt));
                return true;
            }
            switch (vt->kind) {
                case go::Kind::Slice: {
                    // Strings go into byte slices as base64; any other slice is a mismatch.
                    if (vt->elem->kind != go::Kind::Uint8) {
                        type_error("string", vt, end);
                        return true;
                    }
                    std::string bytes;
                    std::int64_t bad = 0;
                    if (!base64_decode(s, bytes, bad)) {
                        Error e;
                        e.kind = Error::Kind::kBase64;
                        // This offset comes from base64_decode, so it counts within the decoded
                        // string and not within the JSON text.
                        e.offset = bad;
                        save(std::move(e));
                        return true;
                    }
                    // At least one byte is allocated, so an empty string gives an empty slice with
                    // a non-null pointer.
                    auto* b = static_cast<std::uint8_t*>(go::alloc_atomic(bytes.size() ? bytes.size() : 1));
                    std::memcpy(b, bytes.data(), bytes.size());
                    auto n = static_cast<go::Int>(bytes.size());
                    *static_cast<go::Slice<std::uint8_t>*>(vp) = {b, n, n};
                    return true;
                }
                case go::Kind::String:
                    // A Number holds text but promises a numeric literal, so other content stops
                    // decoding instead of being saved as a mismatch.
                    if (vt == m_env.types.number && !is_valid_number(s))
                        return fail(Error::text_error("json: invalid number literal, trying to unmarshal " +
                                                 quoted(item) + " into Number"));
                    *static_cast<go::String*>(vp) = go::String::from(s);
                    return true;
                case go::Kind::Interface:
                    if (empty_interface(vt)) {
                        go::String gs = go::String::from(s);
                        *static_cast<go::Interface*>(vp) = go::Interface::box(m_env.types.string, &gs);
                    } else {
                        type_error("string", vt, end);
                    }
                    return true;
                default: type_error("string", vt, end); return true;
            }
        }
        // A number.
        if (c != '-' && (c < '0' || c > '9')) return fail(invalid_string_use(item, vt));
        std::string s(item);
        if (vt->kind == go::Kind::Interface) {
            go::Interface n;
            // The number is converted before the interface is examined, so one that cannot be
            // converted is reported as a float64 error. It is already saved, hence the true.
            if (!convert_number(s, n, end)) return true;
            if (!empty_interface(vt)) {
                type_error("number", vt, end);
                return true;
            }
            *static_cast<go::Interface*>(vp) = n;
            return true;
        }
        if (is_int_kind(vt->kind)) {
            auto [n, err] = strconv::parse_int(go::String::from(s), 10, 64);
            // Parsing is always at 64 bits and the narrower limit applied afterwards, so 300 for a
            // one-byte type parses and then fails. The destination keeps its old value.
            if (!err.ok() || !int_fits(vt, n)) {
                type_error("number " + s, vt, end);
                return true;
            }
            store_int(vt, vp, n);
            return true;
        }
        if (is_uint_kind(vt->kind)) {
            auto [n, err] = strconv::parse_uint(go::String::from(s), 10, 64);
            if (!err.ok() || !uint_fits(vt, n)) {
                type_error("number " + s, vt, end);
                return true;
            }
            store_uint(vt, vp, n);
            return true;
        }
        if (vt->kind == go::Kind::Float32 || vt->kind == go::Kind::Float64) {
            // The width goes to parse_float so that range is judged for the destination, before
            // the cast to float below.
            int bits = vt->kind == go::Kind::Float32 ? 32 : 64;
            auto [f, err] = strconv::parse_float(go::String::from(s), bits);
            if (!err.ok()) {
                type_error("number " + s, vt, end);
                return true;
            }
            if (bits == 32)
                *static_cast<float*>(vp) = static_cast<float>(f);
            else
                *static_cast<double*>(vp) = f;
            return true;
        }
        // The number's own text is kept with no conversion, so no digits are lost.
        if (vt->kind == go::Kind::String && vt == m_env.types.number) {
            *static_cast<go::String*>(vp) = go::String::from(s);
            return true;
        }
        // The same mismatch is a stop when it comes from a ,string field, but only a saved error
        // otherwise.
        if (from_quoted) return fail(invalid_string_use(item, vt));
        type_error("number", vt, end);
        return true;
    }

    // --- interface{} values ---
    bool convert_number(const std::string& s, go::Interface& out, std::size_t end) {
        // With this option the text is boxed as a Number, so digits that a float64 cannot hold
        // survive.
        if (m_opt.use_number) {
            go::String gs = go::String::from(s);
            out = go::Interface::box(m_env.types.number, &gs);
            return true;
        }
        auto [f, err] = strconv::parse_float(go::String::from(s), 64);
        if (!err.ok()) {
            // The error is saved here and out left untouched; false tells the caller only that
            // there is no value.
            type_error("number " + s, m_env.types.float64, end);
            return false;
        }
        out = go::Interface::box(m_env.types.float64, &f);
        return true;
    }

    [[gnu::noinline]] go::Interface any_scalar(char c) {
        std::string_view item = literal();
        switch (c) {
            // Null becomes a nil interface.
            case 'n': return {};
            case 't':
            case 'f': {
                bool v = c == 't';
                return go::Interface::box(m_env.types.boolean, &v);
            }
            case '"': {
                std::string s;
                unquote(item, s);
                go::String gs = go::String::from(s);
                return go::Interface::box(m_env.types.string, &gs);
            }
            default: {
                go::Interface n;
                // The result can be ignored: on failure n stays nil and the error is already in
                // m_saved.
                convert_number(std::string(item), n, m_off);
                return n;
            }
        }
    }

    // This branch has no way to stop decoding. An unconvertible number is its one error, and that
    // is saved, so array_interface and object_interface return plain values.
    go::Interface any_value() {
        char c = m_data[m_off];
        if (c == '[') return array_interface();
        if (c == '{') return object_interface();
        return any_scalar(c);
    }

    go::Interface array_interface() {
        go::Slice<go::Interface> s;
        // Gives the empty array a non-null pointer. The slot is not counted in cap, so the first
        // element takes the growth path.
        s.ptr = static_cast<go::Interface*>(go::alloc(sizeof(go::Interface)));
        ++m_off;
        skip_space();
        if (m_data[m_off] == ']') {
            ++m_off;
        } else {
            for (;;) {
                if (s.len == s.cap) {
                    go::Int cap = go::grown_capacity(s.cap, s.len + 1, sizeof(go::Interface));
                    // Interfaces hold pointers, so the elements must be in memory the collector
                    // scans.
                    auto* np = static_cast<go::Interface*>(go::alloc(static_cast<std::size_t>(cap) * sizeof(go::Interface)));
                    if (s.len) std::memcpy(np, s.ptr, static_cast<std::size_t>(s.len) * sizeof(go::Interface));
                    s.ptr = np;
                    s.cap = cap;
                }
                // The slice is local to this call, so nested arrays met inside any_value cannot
                // move it.
                s.ptr[s.len] = any_value();
                ++s.len;
                skip_space();
                if (m_data[m_off++] == ']') break;
                skip_space();
            }
        }
        return go::Interface::box(m_env.types.slice_any, &s);
    }

    go::Interface object_interface() {
        go::Map m = go::make_map(m_env.types.map_any);
        ++m_off;
        skip_space();
        if (m_data[m_off] == '}') {
            ++m_off;
        } else {
            std::string key;
            for (;;) {
                unquote(literal(), key);
                skip_space();
                ++m_off;
                skip_space();
                // The value is complete before the map slot is asked for, so no slot pointer is
                // held while nested values are built.
                go::Interface v = any_value();
                void* slot = go::map_assign_str(m, go::String::from(key));
                *static_cast<go::Interface*>(slot) = v;
                skip_space();
                if (m_data[m_off++] == '}') break;
                skip_space();
            }
        }
        return go::Interface::box(m_env.types.map_any, &m);
    }

    Env& m_env;
    // Must have passed the scanner: most reads through m_off make no end test.
    std::string_view m_data;
    const DecodeOptions& m_opt;
    // Shared by every method; each leaves it just past the text it consumed.
    std::size_t m_off = 0;
    Error m_saved;  // the first type error, returned at the end
    Error m_error;  // the error that stopped decoding
    const go::Type* m_ctx_struct = nullptr;  // the struct whose field is being decoded
    std::vector<std::string> m_ctx_fields;   // the JSON names of the fields on the way down
};

}  // namespace

// Does not check the text, so callers must have done so. Passing false for settable makes a
// top-level null go through the outer pointer instead of clearing it.
Error decode_into(Env& env, std::string_view data, const go::Type* t, void* p, const DecodeOptions& opt) {
    Decoder d(env, data, opt);
    return d.run(t, p, false);
}

Error unmarshal(Env& env, std::string_view data, go::Interface v, const DecodeOptions& opt) {
    // The whole text is checked before anything is stored, so a syntax error leaves the
    // destination as it was.
    Error e = check_valid(data);
    if (!e.ok()) return e;
    // There must be a non-nil pointer to write through. The error carries the type given, which is
    // null for a nil interface.
    if (v.is_nil() || v.type->kind != go::Kind::Pointer || !v.data) {
        Error inv;
        inv.kind = Error::Kind::kInvalidUnmarshal;
        inv.type = v.type;
        return inv;
    }
    // The pointer is copied to a local word because decoding expects the address of a pointer
    // variable. With a **int, null passes this word and sets the *int behind it to nil.
    void* word = v.data;
    return decode_into(env, data, v.type, &word, opt);
}

}  // namespace goi::stdlib::json
