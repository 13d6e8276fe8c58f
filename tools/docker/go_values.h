// Go-layout values used by the Docker records that interp/runtime does not
// spell itself: a typed view of a Go map word, netip.Addr and
// net.HardwareAddr.
//
// Map<V> is exactly one go::Map word (a real Go map of the runtime, nil when
// null) with typed access for string-keyed maps: every map in the records is
// keyed by a string type (string, network.Port). Its descriptor comes from
// record_types() (record_types.h), which the script bindings may replace with
// the checker's own so that scripts see the records' maps as their types.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "interp/runtime/heap.h"
#include "interp/runtime/map.h"
#include "interp/runtime/value.h"

namespace corvane::tools::docker {

// Allocates a zeroed T (the Go zero value) on the Go heap.
template <typename T>
T* make_zero() {
    return new (go::alloc(sizeof(T))) T{};
}

// The value type of map[K]struct{} (zero bytes in the Go map).
struct Empty {};

template <typename V>
struct Map {
    go::Map map = nullptr;  // nullptr: nil map

    // A new, empty, non-nil map of the given map type (key: a string kind).
    static Map make(const go::Type* map_type) { return Map{go::make_map(map_type, 0)}; }

    bool is_nil() const { return map == nullptr; }
    go::Int len() const { return go::map_len(map); }

    // The value stored under key, or nullptr; valid until the map changes.
    V* find(std::string_view key) const {
        go::String k(reinterpret_cast<const std::uint8_t*>(key.data()),
                     static_cast<go::Int>(key.size()));
        return static_cast<V*>(const_cast<void*>(go::map_lookup_str(map, k)));
    }

    // m[key] = value. The map must not be nil (Go panics there).
    void set(go::String key, const V& value) {
        void* slot = go::map_assign_str(map, key);
        if constexpr (!std::is_empty_v<V>) std::memcpy(slot, &value, sizeof(V));
    }

    // The entries sorted by key, as encoding/json writes them. The pointers
    // are valid until the map changes.
    std::vector<std::pair<go::String, V*>> sorted() const {
        std::vector<std::pair<go::String, V*>> out;
        if (!map) return out;
        go::MapIter it;
        for (go::map_iter_init(&it, map); go::map_iter_next(&it);)
            out.emplace_back(*static_cast<const go::String*>(it.key),
                             static_cast<V*>(const_cast<void*>(it.value)));
        std::sort(out.begin(), out.end(),
                  [](auto& a, auto& b) { return a.first.view() < b.first.view(); });
        return out;
    }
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
