// The map's table and its lookup, insert and delete, written once as
// templates over the key's operations and instantiated for any key
// (map.cpp), string keys (map_fast_str.cpp) and 8-byte keys
// (map_fast64.cpp). Runtime-internal.
//
// A table holds `cap` entries appended in insertion order; each entry is
//   [u64 hash | kLive] [key] [value]      (0 in the first word: deleted)
// and an index of 2*cap slots (linear probing, no tombstones: deletion
// shifts the following run back). A slot is (hash >> 32) << 32 | (entry + 1),
// 0 when empty, so most mismatches are rejected without touching an entry.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "interp/runtime/errors.h"
#include "interp/runtime/hash_impl.h"
#include "interp/runtime/map.h"
#include "interp/runtime/strings.h"

namespace go {

inline constexpr std::uint64_t kLive = std::uint64_t{1} << 63;

struct MapTable {
    std::uint32_t cap = 0;         // entries it can hold
    std::uint32_t used = 0;        // entries appended (live and deleted)
    std::uint32_t mask = 0;        // index slots - 1
    std::uint8_t* entries = nullptr;
    std::uint64_t* index = nullptr;
};

struct MapObject {
    const Type* type = nullptr;    // map[K]V
    const Type* key = nullptr;
    const Type* value = nullptr;
    MapTable* table = nullptr;     // nullptr until the first insert
    std::int64_t count = 0;        // live entries (len)
    std::uint64_t seed = 0;        // per-map hash seed
    std::uint32_t key_off = 8;     // offsets within an entry
    std::uint32_t value_off = 0;
    std::uint32_t entry_size = 0;
    std::uint32_t epoch = 0;       // number of clears
    std::uint32_t initial_cap = 0; // capacity of the first table
    std::atomic<std::uint8_t> writing{0};  // a write is in progress

    std::uint8_t* entry(MapTable* t, std::uint32_t i) const { return t->entries + std::size_t{i} * entry_size; }
};

// Table management (map.cpp).
MapTable* map_new_table(MapObject* m, std::uint32_t cap);
// Makes room for one more entry: a new table (grown, or compacted when many
// entries are deleted). The old table is left intact for iterators.
void map_restructure(MapObject* m);

// The writing flag, taken for the whole change.
class MapWriteGuard {
public:
    explicit MapWriteGuard(MapObject* m) : m_map(m) {
        if (m->writing.exchange(1, std::memory_order_acquire)) raise(ErrorCode::ConcurrentMapWrites);
    }
    ~MapWriteGuard() { m_map->writing.store(0, std::memory_order_release); }
    MapWriteGuard(const MapWriteGuard&) = delete;
    MapWriteGuard& operator=(const MapWriteGuard&) = delete;

private:
    MapObject* m_map;
};

inline void map_check_read(MapObject* m) {
    if (m->writing.load(std::memory_order_relaxed)) raise(ErrorCode::ConcurrentMapReadWrite);
}

// Key operations for the templates.
struct GenericKeyOps {
    using Arg = const void*;
    static std::uint64_t hash(MapObject* m, Arg k) { return m->key->hash(m->key, k, m->seed); }
    static bool equal(MapObject* m, const std::uint8_t* stored, Arg k) { return m->key->equal(m->key, stored, k); }
    static void store(MapObject* m, std::uint8_t* dst, Arg k) { std::memcpy(dst, k, m->key->size); }
};

struct StrKeyOps {
    using Arg = String;
    static std::uint64_t hash(MapObject* m, Arg k) { return string_hash(k, m->seed); }
    static bool equal(MapObject*, const std::uint8_t* stored, Arg k) {
        String s;
        std::memcpy(&s, stored, sizeof s);
        return s.len == k.len && (s.ptr == k.ptr || std::memcmp(s.ptr, k.ptr, static_cast<std::size_t>(k.len)) == 0);
    }
    static void store(MapObject*, std::uint8_t* dst, Arg k) { std::memcpy(dst, &k, sizeof k); }
};

struct Word64KeyOps {
    using Arg = std::uint64_t;
    static std::uint64_t hash(MapObject* m, Arg k) { return hash_impl::hash_word(k, m->seed); }
    static bool equal(MapObject*, const std::uint8_t* stored, Arg k) {
        std::uint64_t s;
        std::memcpy(&s, stored, 8);
        return s == k;
    }
    static void store(MapObject*, std::uint8_t* dst, Arg k) { std::memcpy(dst, &k, 8); }
};

inline std::uint64_t map_slot(std::uint64_t h, std::uint32_t entry) {
    return (h & 0xFFFFFFFF00000000ULL) | (std::uint64_t{entry} + 1);
}

// Finds key k (hash h) in table t: the index slot's position, or -1.
template <typename Ops>
inline std::int64_t map_find(MapObject* m, MapTable* t, std::uint64_t h, typename Ops::Arg k) {
    std::uint32_t i = static_cast<std::uint32_t>(h) & t->mask;
    std::uint64_t tag = h & 0xFFFFFFFF00000000ULL;
    for (;;) {
        std::uint64_t s = t->index[i];
        if (s == 0) return -1;
        if ((s & 0xFFFFFFFF00000000ULL) == tag) {
            std::uint8_t* e = m->entry(t, static_cast<std::uint32_t>(s) - 1);
            if (Ops::equal(m, e + m->key_off, k)) return i;
        }
        i = (i + 1) & t->mask;
    }
}

template <typename Ops>
const void* map_lookup_t(MapObject* m, typename Ops::Arg k) {
    if (!m) {
        // A nil map holds nothing, but an unhashable key still panics.
        return nullptr;
    }
    map_check_read(m);
    // Acquire: a racing writer publishes a rebuilt table with release.
    MapTable* t = __atomic_load_n(&m->table, __ATOMIC_ACQUIRE);
    if (!t || m->count == 0) {
        if constexpr (std::is_same_v<Ops, GenericKeyOps>) (void)Ops::hash(m, k);
        return nullptr;
    }
    std::uint64_t h = Ops::hash(m, k) | kLive;
    std::int64_t i = map_find<Ops>(m, t, h, k);
    if (i < 0) return nullptr;
    return m->entry(t, static_cast<std::uint32_t>(t->index[i]) - 1) + m->value_off;
}

template <typename Ops>
void* map_assign_t(MapObject* m, typename Ops::Arg k) {
    if (!m) raise(ErrorCode::NilMapAssign);
    std::uint64_t h = Ops::hash(m, k) | kLive;  // may panic: before taking the flag
    MapWriteGuard guard(m);
    MapTable* t = m->table;
    if (t) {
        std::int64_t i = map_find<Ops>(m, t, h, k);
        if (i >= 0) return m->entry(t, static_cast<std::uint32_t>(t->index[i]) - 1) + m->value_off;
    }
    if (!t || t->used == t->cap) {
        map_restructure(m);
        t = m->table;
    }
    std::uint32_t n = t->used++;
    std::uint8_t* e = m->entry(t, n);
    std::memcpy(e, &h, 8);
    Ops::store(m, e + m->key_off, k);
    std::uint32_t i = static_cast<std::uint32_t>(h) & t->mask;
    while (t->index[i]) i = (i + 1) & t->mask;
    t->index[i] = map_slot(h, n);
    ++m->count;
    return e + m->value_off;
}

// Removes index slot i by shifting the rest of its probe run back.
void map_unlink_slot(MapObject* m, MapTable* t, std::uint32_t i);

template <typename Ops>
void map_delete_t(MapObject* m, typename Ops::Arg k) {
    if (!m) return;
    std::uint64_t h = Ops::hash(m, k) | kLive;
    MapWriteGuard guard(m);
    MapTable* t = m->table;
    if (!t || m->count == 0) return;
    std::int64_t i = map_find<Ops>(m, t, h, k);
    if (i < 0) return;
    std::uint32_t n = static_cast<std::uint32_t>(t->index[i]) - 1;
    map_unlink_slot(m, t, static_cast<std::uint32_t>(i));
    // Clear the whole entry: marks it deleted and drops what it pointed to.
    std::memset(m->entry(t, n), 0, m->entry_size);
    --m->count;
}

}  // namespace go
