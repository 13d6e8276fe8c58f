// Go-layout values used by the Docker records that have no counterpart in
// interp/runtime yet: a map word, netip.Addr and net.HardwareAddr.
//
// Map<V> is one word, as a Go map is. Until the runtime's own map exists it
// points to a collector-allocated table of (key, value) entries kept in
// insertion order; a null word is a nil map. Keys are Go strings (every map
// in the records is keyed by a string type: string, network.Port). Lookups
// are linear: these maps hold a handful of entries.
#pragma once

#include <cstdint>
#include <new>
#include <string_view>

#include "interp/runtime/heap.h"
#include "interp/runtime/value.h"

namespace corvane::tools::docker {

// Allocates a zeroed T (the Go zero value) on the Go heap.
template <typename T>
T* make_zero() {
    return new (go::alloc(sizeof(T))) T{};
}

// The value type of map[K]struct{}.
struct Empty {};

template <typename V>
struct MapEntry {
    go::String key;
    V value;
};

template <typename V>
struct MapTable {
    go::Slice<MapEntry<V>> entries;  // insertion order; len = number of keys
};

template <typename V>
struct Map {
    MapTable<V>* table = nullptr;  // nullptr: nil map

    // A new, empty, non-nil map.
    static Map make() { return Map{make_zero<MapTable<V>>()}; }

    bool is_nil() const { return table == nullptr; }
    go::Int len() const { return table ? table->entries.len : 0; }

    // The value stored under key, or nullptr.
    V* find(std::string_view key) const {
        if (!table) return nullptr;
        for (auto& e : table->entries)
            if (e.key.view() == key) return &e.value;
        return nullptr;
    }

    // Stores value under key, replacing an earlier value. The map must not
    // be nil (Go panics there; callers make it first).
    void set(go::String key, V value) {
        if (V* v = find(key.view())) {
            *v = value;
            return;
        }
        auto& es = table->entries;
        if (es.len == es.cap) {
            go::Int cap = es.cap ? es.cap * 2 : 4;
            auto* p = static_cast<MapEntry<V>*>(go::alloc(sizeof(MapEntry<V>) * cap));
            for (go::Int i = 0; i < es.len; ++i) p[i] = es.ptr[i];
            es.ptr = p;
            es.cap = cap;
        }
        es.ptr[es.len++] = MapEntry<V>{key, value};
    }

    MapEntry<V>* begin() const { return table ? table->entries.begin() : nullptr; }
    MapEntry<V>* end() const { return table ? table->entries.end() : nullptr; }
};
static_assert(sizeof(Map<go::String>) == 8);

// Appends v to s, growing it on the Go heap as Go's append does.
template <typename T>
void append(go::Slice<T>& s, const T& v) {
    if (s.len == s.cap) {
        go::Int cap = s.cap ? s.cap * 2 : 4;
        auto* p = static_cast<T*>(go::alloc(sizeof(T) * cap));
        for (go::Int i = 0; i < s.len; ++i) p[i] = s.ptr[i];
        s.ptr = p;
        s.cap = cap;
    }
    s.ptr[s.len++] = v;
}

// net/netip.Addr: a 128-bit address and a zone word, 24 bytes as in Go.
// z is nullptr for the zero Addr, &kAddrZ4 for IPv4, &kAddrZ6 for IPv6
// without zone, and otherwise points to a go::String holding the zone. IPv4
// addresses are stored as IPv4-mapped IPv6 (::ffff:a.b.c.d), as Go does.
struct NetipAddr {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    const void* z = nullptr;

    bool is_valid() const { return z != nullptr; }
    bool is4() const;
    bool operator==(const NetipAddr& o) const;
};
static_assert(sizeof(NetipAddr) == 24);
extern const go::String kAddrZ4;
extern const go::String kAddrZ6;

// net.HardwareAddr is a []byte.
using HardwareAddr = go::Slice<std::uint8_t>;

}  // namespace corvane::tools::docker
