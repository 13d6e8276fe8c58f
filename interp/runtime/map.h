// Go maps on the collector's heap, for any comparable key type (hash and
// equality from the key's descriptor), with string and 8-byte fast paths
// (map_fast_str.cpp, map_fast64.cpp) the compiler picks by key type.
//
// Layout: entries are kept densely in insertion order (hash, key, value, in
// the key's and value's Go layout) with an open-addressing index over them.
// A restructure (growth, compaction, clear) builds a new table and leaves the
// old one to running iterators, which then look each key up again, so Go's
// iteration rules hold: an entry deleted before it is reached is not
// produced, an entry added during iteration may or may not be, no entry is
// produced twice. Iteration starts at a random entry and wraps around.
//
// NaN keys: every insertion of NaN makes a new entry (NaN != NaN); lookups
// never find one; delete cannot remove one; clear removes all.
//
// Concurrency: as in Go, maps are not safe for concurrent writes, and a write
// that overlaps another raises the fatal error "concurrent map writes" (a
// read overlapping a write "concurrent map read and map write"), best effort.
// A racy program never corrupts the process: a writer holds the map's
// writing flag (taken atomically) for the whole change.
//
// Pointers returned for values stay valid until the next change of the map;
// the VM copies from them (lookup) or into them (assign) at once.
#pragma once

#include <cstdint>

#include "interp/runtime/type.h"
#include "interp/runtime/value.h"

namespace go {

struct MapObject;
using Map = MapObject*;  // a Go map value: one word, nil == nullptr
struct MapTable;

// make(map[K]V, hint). map_type is the Kind::Map descriptor (key: K, elem: V);
// a negative hint is treated as 0 (as Go does for a non-constant hint).
Map make_map(const Type* map_type, std::int64_t hint = 0);

std::int64_t map_len(Map m);          // 0 for nil
const Type* map_type(Map m);

// m[key]: a pointer to the value, or nullptr when absent (also for a nil map).
// Raises "hash of unhashable type T" for an interface key holding an
// uncomparable dynamic type.
const void* map_lookup(Map m, const void* key);

// A nil map knows no key type, but Go hashes the key of a lookup or delete on
// a nil map anyway, so an interface key holding an uncomparable value panics
// ("hash of unhashable type T"). The VM calls this on the nil-map path when
// the key type is or contains an interface; no effect for other keys.
void map_check_key(const Type* key_type, const void* key);

// m[key] = ...: a pointer to the value slot (zeroed when the key is new) to
// store into at once. Raises NilMapAssign for a nil map.
void* map_assign(Map m, const void* key);

// delete(m, key); no effect when absent or m is nil.
void map_delete(Map m, const void* key);

// clear(m).
void map_clear(Map m);

// Fast paths for string keys and for 8-byte keys without padding or floats
// (int, int64, uint, uint64, uintptr, pointers, chans): same contracts.
const void* map_lookup_str(Map m, String key);
void* map_assign_str(Map m, String key);
void map_delete_str(Map m, String key);
const void* map_lookup64(Map m, std::uint64_t key);
void* map_assign64(Map m, std::uint64_t key);
void map_delete64(Map m, std::uint64_t key);

// Which fast path a key type may use.
enum class MapKeyPath : std::uint8_t { Generic, Str, Word64 };
MapKeyPath map_key_path(const Type* key_type);

// A range over a map. It lives where the GC scans it (a VM frame); its size
// is fixed so the compiler can reserve slots for it.
struct MapIter {
    Map map = nullptr;
    MapTable* table = nullptr;    // the table iteration started on
    const void* key = nullptr;    // after map_iter_next: the current key
    const void* value = nullptr;  // after map_iter_next: the current value
    std::uint32_t start = 0;      // random first entry
    std::uint32_t pos = 0;        // next entry to look at
    std::uint32_t wrapped = 0;    // 0: from start to the end; 1: from 0 up to start
    std::uint32_t epoch = 0;      // map's clear count at the start
};

void map_iter_init(MapIter* it, Map m);
// Advances; false at the end. key/value point into the map (valid until the
// map next changes; the VM copies them out).
bool map_iter_next(MapIter* it);

}  // namespace go
