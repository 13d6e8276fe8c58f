// Maps: creation, table growth and compaction, clear, iteration with Go's
// guarantees, and the entry points for any key type. The probing itself is
// in map_impl.h, shared with the fast paths.
#include "interp/runtime/map.h"

#include <cstring>

#include "interp/runtime/heap.h"
#include "interp/runtime/map_impl.h"
#include "interp/runtime/rand.h"

namespace go {

namespace {

constexpr std::uint32_t kMinCap = 8;
constexpr std::int64_t kMaxHintCap = 1 << 20;  // a larger hint is only a hint
constexpr std::uint32_t kMaxCap = 1u << 31;

std::uint32_t align_up(std::uint32_t n, std::uint32_t a) { return (n + a - 1) / a * a; }

}  // namespace

Map make_map(const Type* map_type, std::int64_t hint) {
    auto* m = new (alloc(sizeof(MapObject))) MapObject();
    m->type = map_type;
    m->key = map_type->key;
    m->value = map_type->elem;
    m->seed = fastrand64();
    std::uint32_t ksize = static_cast<std::uint32_t>(m->key->size);
    std::uint32_t vsize = static_cast<std::uint32_t>(m->value->size);
    std::uint32_t valign = m->value->align ? m->value->align : 1;
    m->key_off = 8;
    m->value_off = align_up(8 + ksize, valign);
    m->entry_size = align_up(m->value_off + vsize, 8);
    std::uint32_t cap = kMinCap;
    if (hint > kMaxHintCap) hint = kMaxHintCap;
    while (cap < hint) cap <<= 1;
    m->initial_cap = cap;
    return m;
}

std::int64_t map_len(Map m) { return m ? m->count : 0; }

const Type* map_type(Map m) { return m ? m->type : nullptr; }

MapKeyPath map_key_path(const Type* key) {
    if (key->kind == Kind::String) return MapKeyPath::Str;
    if (key->size == 8 && (key->flags & kRegularMem)) return MapKeyPath::Word64;
    return MapKeyPath::Generic;
}

MapTable* map_new_table(MapObject* m, std::uint32_t cap) {
    auto* t = new (alloc(sizeof(MapTable))) MapTable();
    t->cap = cap;
    std::size_t slots = std::size_t{cap} * 2;
    t->mask = static_cast<std::uint32_t>(slots - 1);
    std::size_t bytes = std::size_t{cap} * m->entry_size;
    bool scan = !m->key->pointer_free() || !m->value->pointer_free();
    t->entries = static_cast<std::uint8_t*>(scan ? alloc(bytes) : alloc_atomic(bytes));
    t->index = static_cast<std::uint64_t*>(alloc_atomic(slots * sizeof(std::uint64_t)));
    return t;
}

void map_restructure(MapObject* m) {
    MapTable* old = m->table;
    if (!old) {
        __atomic_store_n(&m->table, map_new_table(m, m->initial_cap), __ATOMIC_RELEASE);
        return;
    }
    // Many deleted entries: compact at the same size; else double.
    std::uint32_t cap = old->cap;
    if (static_cast<std::uint64_t>(m->count) * 2 > old->cap) {
        if (cap >= kMaxCap) raise(ErrorCode::OutOfMemory);
        cap *= 2;
    }
    MapTable* t = map_new_table(m, cap);
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < old->used; ++i) {
        const std::uint8_t* e = m->entry(old, i);
        std::uint64_t h;
        std::memcpy(&h, e, 8);
        if (!(h & kLive)) continue;
        std::memcpy(m->entry(t, n), e, m->entry_size);
        std::uint32_t s = static_cast<std::uint32_t>(h) & t->mask;
        while (t->index[s]) s = (s + 1) & t->mask;
        t->index[s] = map_slot(h, n);
        ++n;
    }
    t->used = n;
    // Published complete (release), so even a racing reader sees a whole
    // table; the old one stays as it was, for running iterators.
    __atomic_store_n(&m->table, t, __ATOMIC_RELEASE);
}

void map_unlink_slot(MapObject* m, MapTable* t, std::uint32_t i) {
    std::uint32_t mask = t->mask;
    std::uint32_t j = i;
    for (;;) {
        j = (j + 1) & mask;
        std::uint64_t s = t->index[j];
        if (!s) break;
        std::uint64_t h;
        std::memcpy(&h, m->entry(t, static_cast<std::uint32_t>(s) - 1), 8);
        std::uint32_t home = static_cast<std::uint32_t>(h) & mask;
        // The slot at j may move to i unless its home lies cyclically in (i, j].
        bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays) continue;
        t->index[i] = s;
        i = j;
    }
    t->index[i] = 0;
}

void map_clear(Map m) {
    if (!m) return;
    MapWriteGuard guard(m);
    m->table = nullptr;
    m->count = 0;
    ++m->epoch;
}

void map_check_key(const Type* key_type, const void* key) {
    if (key_type->hash && !(key_type->flags & kRegularMem)) (void)key_type->hash(key_type, key, 0);
}

const void* map_lookup(Map m, const void* key) { return map_lookup_t<GenericKeyOps>(m, key); }
void* map_assign(Map m, const void* key) { return map_assign_t<GenericKeyOps>(m, key); }
void map_delete(Map m, const void* key) { map_delete_t<GenericKeyOps>(m, key); }

void map_iter_init(MapIter* it, Map m) {
    *it = MapIter{};
    it->map = m;
    if (!m || !m->table || m->count == 0) return;
    MapTable* t = m->table;
    it->table = t;
    it->start = t->used ? fastrand_n(t->used) : 0;
    it->pos = it->start;
    it->epoch = m->epoch;
}

bool map_iter_next(MapIter* it) {
    MapTable* t = it->table;
    if (!t) return false;
    MapObject* m = it->map;
    if (m->writing.load(std::memory_order_relaxed)) raise(ErrorCode::ConcurrentMapIterWrite);
    if (m->epoch != it->epoch) {
        it->table = nullptr;  // cleared: nothing more to produce
        return false;
    }
    for (;;) {
        if (!it->wrapped) {
            if (it->pos >= t->used) {
                it->wrapped = 1;
                it->pos = 0;
                continue;
            }
        } else if (it->pos >= it->start) {
            it->table = nullptr;
            return false;
        }
        const std::uint8_t* e = m->entry(t, it->pos++);
        std::uint64_t h;
        std::memcpy(&h, e, 8);
        if (!(h & kLive)) continue;
        const std::uint8_t* key = e + m->key_off;
        if (t == m->table) {
            it->key = key;
            it->value = e + m->value_off;
            return true;
        }
        // The map moved to a new table since iteration began: the entry counts
        // only if the map still has the key, with its current value.
        if (const void* v = map_lookup(m, key)) {
            it->key = key;
            it->value = v;
            return true;
        }
        if (!m->key->equal(m->key, key, key)) {
            // NaN: never found by lookup, and never deleted but by clear.
            it->key = key;
            it->value = e + m->value_off;
            return true;
        }
    }
}

}  // namespace go
