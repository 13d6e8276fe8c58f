// Opcode bodies over the runtime's slices, strings and maps. A go::Panic the
// runtime throws becomes the stack's pending panic; go::Fatal (concurrent map
// writes) passes through.
#include "interp/vm/runtime_ops.h"

#include "interp/runtime/errors.h"
#include "interp/runtime/map.h"
#include "interp/runtime/slice.h"
#include "interp/runtime/strings.h"
#include "interp/vm/opcode.h"
#include "interp/vm/panic.h"

namespace goi::vm::ops {

namespace {

inline std::uint32_t A(Word w) { return word_a(w); }
inline std::uint32_t B(Word w) { return word_b(w); }
inline std::uint32_t C(Word w) { return word_c(w); }
// x is the instruction's second word holding a type pointer. Which type it points to depends on
// the opcode: append reads it as the element type, the map operations as the map type, whose key
// and elem describe the slots.
inline const go::Type* T(Word x) { return reinterpret_cast<const go::Type*>(x); }

// A string fills two consecutive slots, pointer then length. The result shares the bytes and
// copies nothing.
inline go::String str(const Word* r) {
    return {reinterpret_cast<const std::uint8_t*>(r[0]), static_cast<go::Int>(r[1])};
}
inline void put_str(Word* r, go::String s) {
    r[0] = reinterpret_cast<Word>(s.ptr);
    r[1] = static_cast<Word>(s.len);
}
// A slice fills three consecutive slots: pointer, length, capacity. put_slice writes the same
// layout.
inline go::AnySlice slice(const Word* r) {
    return {reinterpret_cast<void*>(r[0]), static_cast<std::int64_t>(r[1]),
            static_cast<std::int64_t>(r[2])};
}
inline void put_slice(Word* r, go::AnySlice s) {
    r[0] = reinterpret_cast<Word>(s.ptr);
    r[1] = static_cast<Word>(s.len);
    r[2] = static_cast<Word>(s.cap);
}
template <typename T>
inline void put_slice(Word* r, go::Slice<T> s) {
    r[0] = reinterpret_cast<Word>(s.ptr);
    r[1] = static_cast<Word>(s.len);
    r[2] = static_cast<Word>(s.cap);
}
// A map is one slot holding the handle. A zero slot gives a null handle, passed on to the runtime
// unchecked.
inline go::Map map_at(const Word* r) { return reinterpret_cast<go::Map>(r[0]); }

// Runs body; a Go panic from the runtime becomes pending on st.
template <typename Body>
inline bool guard(Stack& st, Body&& body) {
    // The result tells the caller whether to go on: false means a panic is now pending on st.
    // Exceptions of other types are not caught here.
    try {
        body();
        return true;
    } catch (const go::Panic& p) {
        raise(st, p.value);
        return false;
    }
}

}  // namespace

bool make_slice(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] {
        put_slice(R + A(w), go::make_slice(T(x), static_cast<std::int64_t>(R[B(w)]),
                                           static_cast<std::int64_t>(R[C(w)])));
    });
}

// The old slice header is read by value and the new one written only after the runtime returns, so
// A may equal B, as in s = append(s, x). If the runtime throws, R[A:] keeps its old contents.
bool append(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] {
        // The element sits in slots R[C:] (or in memory, for large ones).
        put_slice(R + A(w), go::append_slice(T(x), slice(R + B(w)), value_addr(T(x), R + C(w)), 1));
    });
}

// Only the pointer and length of the source are read, never its capacity, so a two-slot string
// fits as the source too.
bool append_slice(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] {
        const Word* src = R + C(w);
        put_slice(R + A(w), go::append_slice(T(x), slice(R + B(w)), reinterpret_cast<void*>(src[0]),
                                             static_cast<std::int64_t>(src[1])));
    });
}

// The operations that ignore their Stack run without guard and always return true; an exception
// from the runtime would leave them unconverted.
bool copy(Stack&, Word* R, Word w, Word x) {
    const Word* src = R + C(w);
    R[A(w)] = static_cast<Word>(go::copy_slice(T(x), slice(R + B(w)),
                                               reinterpret_cast<const void*>(src[0]),
                                               static_cast<std::int64_t>(src[1])));
    return true;
}

bool bytes_to_str(Stack&, Word* R, Word w, Word) {
    const Word* s = R + B(w);
    put_str(R + A(w), go::bytes_to_string(reinterpret_cast<const std::uint8_t*>(s[0]),
                                          static_cast<std::int64_t>(s[1])));
    return true;
}

bool str_to_bytes(Stack&, Word* R, Word w, Word) {
    put_slice(R + A(w), go::string_to_bytes(str(R + B(w))));
    return true;
}

bool runes_to_str(Stack&, Word* R, Word w, Word) {
    const Word* s = R + B(w);
    put_str(R + A(w), go::runes_to_string(reinterpret_cast<const std::int32_t*>(s[0]),
                                          static_cast<std::int64_t>(s[1])));
    return true;
}

bool str_to_runes(Stack&, Word* R, Word w, Word) {
    put_slice(R + A(w), go::string_to_runes(str(R + B(w))));
    return true;
}

// The full 64-bit value goes to the runtime. Narrowing it to 32 bits first would turn 0x100000041
// into 0x41, the letter A.
bool rune_to_str(Stack&, Word* R, Word w, Word) {
    put_str(R + A(w), go::rune_to_string(static_cast<std::int64_t>(R[B(w)])));
    return true;
}

bool str_next(Stack& st, Word* R, Word w, Word) {
    go::String s = str(R + B(w));
    auto i = static_cast<std::int64_t>(R[C(w)]);
    // One unsigned comparison covers both ends: i = -1 becomes 2^64-1, which is at least any
    // length. An index equal to the length fails as well, so decode_rune gets at least one byte.
    if (static_cast<std::uint64_t>(i) >= static_cast<std::uint64_t>(s.len)) {
        raise(st, bounds_error(BoundsCode::Index, i, s.len));
        return false;
    }
    go::DecodedRune d = go::decode_rune(s.ptr + i, s.len - i);
    R[A(w)] = static_cast<Word>(static_cast<std::int64_t>(d.rune));
    // This slot receives the rune's width, not the next index; the loop has to add it to i.
    R[A(w) + 1] = static_cast<Word>(d.size);
    return true;
}

// C is the number of strings itself, not a register. With C = 3 the operands are the six slots
// R[B] to R[B+5], viewed in place as an array of go::String, which the assertion on the size makes
// possible.
bool str_concat_n(Stack&, Word* R, Word w, Word) {
    static_assert(sizeof(go::String) == 2 * sizeof(Word));
    put_str(R + A(w), go::concat_n(reinterpret_cast<const go::String*>(R + B(w)),
                                   static_cast<int>(C(w))));
    return true;
}

bool make_map(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] {
        R[A(w)] = reinterpret_cast<Word>(go::make_map(T(x), static_cast<std::int64_t>(R[B(w)])));
    });
}

namespace {

// Copies a looked-up value (or the zero value) into R[A:]; true when found.
inline bool deliver(const go::Type* map_type, const void* v, Word* dst) {
    // A null v means the key is absent. The destination is still filled, so no stale value stays
    // in its slots.
    const go::Type* et = map_type->elem;
    if (v) {
        load_value(et, v, dst);
        return true;
    }
    zero_value(et, dst);
    return false;
}

}  // namespace

bool map_index(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] { deliver(T(x), go::map_lookup(map_at(R + B(w)), value_addr(T(x)->key, R + C(w))), R + A(w)); });
}

bool map_index_ok(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] {
        bool ok = deliver(T(x), go::map_lookup(map_at(R + B(w)), value_addr(T(x)->key, R + C(w))), R + A(w));
        // The flag follows the value, whose width varies: a two-slot string element puts it in
        // R[A+2].
        R[A(w) + slot_words(T(x)->elem)] = ok;
    });
}

bool map_index_str(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] {
        deliver(T(x), go::map_lookup_str(map_at(R + B(w)), str(R + C(w))), R + A(w));
    });
}

// The key is the raw slot, passed by value without going through value_addr.
bool map_index64(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] { deliver(T(x), go::map_lookup64(map_at(R + B(w)), R[C(w)]), R + A(w)); });
}

// Operands shift against the lookups: A is the map, B the key, C the value. The runtime returns
// the address of the element, which is filled at once; if it throws, store_value is skipped.
bool map_assign(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] {
        void* p = go::map_assign(map_at(R + A(w)), value_addr(T(x)->key, R + B(w)));
        store_value(T(x)->elem, p, R + C(w));
    });
}

bool map_assign_str(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] {
        void* p = go::map_assign_str(map_at(R + A(w)), str(R + B(w)));
        store_value(T(x)->elem, p, R + C(w));
    });
}

bool map_assign64(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] {
        void* p = go::map_assign64(map_at(R + A(w)), R[B(w)]);
        store_value(T(x)->elem, p, R + C(w));
    });
}

bool map_delete(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] { go::map_delete(map_at(R + A(w)), value_addr(T(x)->key, R + B(w))); });
}

bool map_len(Stack&, Word* R, Word w, Word) {
    R[A(w)] = static_cast<Word>(go::map_len(map_at(R + B(w))));
    return true;
}

bool map_clear(Stack& st, Word* R, Word w, Word) {
    return guard(st, [&] { go::map_clear(map_at(R + A(w))); });
}

static_assert(sizeof(go::MapIter) == 6 * sizeof(Word), "MapIterInit reserves six slots");

// The iterator lives in the registers R[A] to R[A+5] themselves, so nothing else may use these
// slots until the loop is over.
bool map_iter_init(Stack&, Word* R, Word w, Word) {
    go::map_iter_init(reinterpret_cast<go::MapIter*>(R + A(w)), map_at(R + B(w)));
    return true;
}

// Returning true means only that no panic is pending; whether an entry was found is in R[C]. At
// the end the key and value slots are left untouched. The value follows the key, so a two-slot
// string key puts it at R[A+2].
bool map_iter_next(Stack& st, Word* R, Word w, Word x) {
    return guard(st, [&] {
        auto* it = reinterpret_cast<go::MapIter*>(R + B(w));
        bool more = go::map_iter_next(it);
        R[C(w)] = more;
        if (!more) return;
        const go::Type* mt = T(x);
        load_value(mt->key, it->key, R + A(w));
        load_value(mt->elem, it->value, R + A(w) + slot_words(mt->key));
    });
}

}  // namespace goi::vm::ops
