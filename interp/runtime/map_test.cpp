// Maps: every key kind through the descriptor and the fast paths, against a
// reference model; Go's iteration guarantees under deletion, insertion and
// growth; NaN keys; nil maps; the concurrent-write check.
#include "interp/runtime/map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>

#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/map_impl.h"
#include "interp/runtime/strings.h"
#include "interp/runtime/test_types.h"

namespace go {
namespace {

testing::TestTypes& types() {
    static testing::TestTypes t;
    return t;
}

std::int64_t get_int(Map m, std::int64_t k) {
    const void* v = map_lookup64(m, static_cast<std::uint64_t>(k));
    return v ? *static_cast<const std::int64_t*>(v) : -1;
}

// Random inserts, overwrites and deletes against std::unordered_map, through
// the fast path and the generic path alternately (they must agree on hashes).
TEST(Map, MatchesReferenceModelForIntKeys) {
    const Type* i64 = types().int64();
    Map m = make_map(types().map_of(i64, i64, "map[int64]int64"));
    ASSERT_EQ(map_key_path(i64), MapKeyPath::Word64);
    std::unordered_map<std::int64_t, std::int64_t> ref;
    std::mt19937_64 rng(7);
    for (int step = 0; step < 200000; ++step) {
        std::int64_t k = static_cast<std::int64_t>(rng() % 5000) - 2500;
        int op = static_cast<int>(rng() % 10);
        bool generic = step & 1;
        if (op < 6) {
            std::int64_t v = static_cast<std::int64_t>(rng() % 1000000);
            void* slot = generic ? map_assign(m, &k) : map_assign64(m, static_cast<std::uint64_t>(k));
            *static_cast<std::int64_t*>(slot) = v;
            ref[k] = v;
        } else if (op < 9) {
            if (generic) map_delete(m, &k);
            else map_delete64(m, static_cast<std::uint64_t>(k));
            ref.erase(k);
        } else {
            const void* v = generic ? map_lookup(m, &k) : map_lookup64(m, static_cast<std::uint64_t>(k));
            auto it = ref.find(k);
            ASSERT_EQ(v != nullptr, it != ref.end()) << "key " << k;
            if (v) {
                ASSERT_EQ(*static_cast<const std::int64_t*>(v), it->second);
            }
        }
        ASSERT_EQ(map_len(m), static_cast<std::int64_t>(ref.size()));
    }
    std::map<std::int64_t, std::int64_t> seen;
    MapIter it;
    for (map_iter_init(&it, m); map_iter_next(&it);) {
        auto k = *static_cast<const std::int64_t*>(it.key);
        EXPECT_TRUE(seen.emplace(k, *static_cast<const std::int64_t*>(it.value)).second) << "twice: " << k;
    }
    std::map<std::int64_t, std::int64_t> want(ref.begin(), ref.end());
    EXPECT_EQ(seen, want);
}

TEST(Map, StringKeysFastAndGenericAgree) {
    const Type* str = types().string();
    const Type* i64 = types().int64();
    Map m = make_map(types().map_of(str, i64, "map[string]int64"));
    for (int i = 0; i < 3000; ++i) {
        String k = String::from("key-" + std::to_string(i));
        *static_cast<std::int64_t*>(map_assign_str(m, k)) = i;
    }
    for (int i = 0; i < 3000; i += 7) {
        String k = String::from("key-" + std::to_string(i));  // a different pointer, same bytes
        const void* v = map_lookup(m, &k);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*static_cast<const std::int64_t*>(v), i);
        map_delete(m, &k);
        EXPECT_EQ(map_lookup_str(m, k), nullptr);
    }
    EXPECT_EQ(map_len(m), 3000 - 429);
    EXPECT_EQ(map_lookup_str(m, String::from("")), nullptr);
    *static_cast<std::int64_t*>(map_assign_str(m, String())) = 5;
    EXPECT_EQ(*static_cast<const std::int64_t*>(map_lookup_str(m, String::from(""))), 5);
}

// Key kinds through the descriptor: which keys are the same entry.
TEST(Map, KeyEqualityPerKind) {
    auto& T = types();
    const Type* i64 = T.int64();
    const Type* f64 = T.float64();
    const Type* any = T.any();
    const Type* str = T.string();
    const Type* padded = T.struct_of({{"a", T.int8()}, {"s", str}, {"_", T.int64()}}, "main.P");
    const Type* arr = T.array_of(f64, 2, "[2]float64");

    // Floats: +0 and -0 are one key.
    Map mf = make_map(T.map_of(f64, i64, "map[float64]int64"));
    double pz = 0.0, nz = -0.0;
    *static_cast<std::int64_t*>(map_assign(mf, &pz)) = 1;
    *static_cast<std::int64_t*>(map_assign(mf, &nz)) = 2;
    EXPECT_EQ(map_len(mf), 1);
    EXPECT_EQ(*static_cast<const std::int64_t*>(map_lookup(mf, &pz)), 2);

    // Structs: padding bytes and blank fields do not matter.
    Map ms = make_map(T.map_of(padded, i64, "map[main.P]int64"));
    alignas(8) unsigned char a[32], b[32];
    std::memset(a, 0xAA, sizeof a);
    std::memset(b, 0x55, sizeof b);
    for (auto* p : {a, b}) {
        p[0] = 3;
        String s = String::from("same");
        std::memcpy(p + 8, &s, sizeof s);
    }
    *static_cast<std::int64_t*>(map_assign(ms, a)) = 1;
    *static_cast<std::int64_t*>(map_assign(ms, b)) = 2;
    EXPECT_EQ(map_len(ms), 1);

    // Arrays of floats: -0 == +0 element-wise.
    Map ma = make_map(T.map_of(arr, i64, "map[[2]float64]int64"));
    double x[2] = {1.5, 0.0}, y[2] = {1.5, -0.0};
    *static_cast<std::int64_t*>(map_assign(ma, x)) = 1;
    EXPECT_NE(map_lookup(ma, y), nullptr);

    // Interfaces: same dynamic type and value; 1 (int64) and "1" differ.
    Map mi = make_map(T.map_of(any, i64, "map[interface {}]int64"));
    std::int64_t one = 1;
    String s1 = String::from("1");
    Interface k1 = Interface::box(i64, &one), k2 = Interface::box(i64, &one), k3 = Interface::box(str, &s1);
    Interface nil_key;
    *static_cast<std::int64_t*>(map_assign(mi, &k1)) = 1;
    *static_cast<std::int64_t*>(map_assign(mi, &k2)) = 2;
    *static_cast<std::int64_t*>(map_assign(mi, &k3)) = 3;
    *static_cast<std::int64_t*>(map_assign(mi, &nil_key)) = 4;
    EXPECT_EQ(map_len(mi), 3);
    EXPECT_EQ(*static_cast<const std::int64_t*>(map_lookup(mi, &k1)), 2);
    EXPECT_EQ(*static_cast<const std::int64_t*>(map_lookup(mi, &nil_key)), 4);

    // An uncomparable dynamic type panics, for lookup as for assignment.
    Slice<std::int64_t> sl;
    Interface bad = Interface::box(T.slice_of(i64, "[]int64"), &sl);
    for (int op = 0; op < 2; ++op) {
        try {
            if (op == 0) (void)map_lookup(mi, &bad);
            else (void)map_assign(mi, &bad);
            ADD_FAILURE() << "no panic";
        } catch (const Panic& p) {
            std::string text;
            ASSERT_TRUE(runtime_error_text(p.value, &text));
            EXPECT_EQ(text, "runtime error: hash of unhashable type []int64");
        }
    }
    // The failed write left the map usable (the writing flag was released).
    *static_cast<std::int64_t*>(map_assign(mi, &k3)) = 5;
    EXPECT_EQ(map_len(mi), 3);
}

TEST(Map, NaNKeys) {
    auto& T = types();
    Map m = make_map(T.map_of(T.float64(), T.int64(), "map[float64]int64"));
    double nan = std::nan("");
    for (int i = 0; i < 3; ++i) *static_cast<std::int64_t*>(map_assign(m, &nan)) = i;
    EXPECT_EQ(map_len(m), 3);           // each NaN insert is a new entry
    EXPECT_EQ(map_lookup(m, &nan), nullptr);
    map_delete(m, &nan);                // cannot remove a NaN
    EXPECT_EQ(map_len(m), 3);
    int produced = 0;
    MapIter it;
    for (map_iter_init(&it, m); map_iter_next(&it);) {
        EXPECT_TRUE(std::isnan(*static_cast<const double*>(it.key)));
        ++produced;
    }
    EXPECT_EQ(produced, 3);
    map_clear(m);
    EXPECT_EQ(map_len(m), 0);
}

TEST(Map, NilMap) {
    Map m = nullptr;
    EXPECT_EQ(map_len(m), 0);
    EXPECT_EQ(map_lookup64(m, 1), nullptr);
    EXPECT_EQ(map_lookup_str(m, String::from("x")), nullptr);
    map_delete64(m, 1);
    map_clear(m);
    MapIter it;
    map_iter_init(&it, m);
    EXPECT_FALSE(map_iter_next(&it));
    // Lookups on a nil map still hash an interface key, as Go does.
    const Type* any = types().any();
    Slice<std::int64_t> sl;
    Interface bad = Interface::box(types().slice_of(types().int64(), "[]int64"), &sl);
    try {
        map_check_key(any, &bad);
        ADD_FAILURE() << "no panic";
    } catch (const Panic& p) {
        std::string text;
        ASSERT_TRUE(runtime_error_text(p.value, &text));
        EXPECT_EQ(text, "runtime error: hash of unhashable type []int64");
    }
    std::int64_t one = 1;
    Interface good = Interface::box(types().int64(), &one);
    map_check_key(any, &good);
    try {
        map_assign_str(m, String::from("x"));
        ADD_FAILURE() << "no panic";
    } catch (const Panic& p) {
        std::string text;
        ASSERT_TRUE(runtime_error_text(p.value, &text));
        EXPECT_EQ(text, "assignment to entry in nil map");
    }
}

Map int_map(int n) {
    const Type* i64 = types().int64();
    Map m = make_map(types().map_of(i64, i64, "map[int64]int64"));
    for (int i = 0; i < n; ++i) *static_cast<std::int64_t*>(map_assign64(m, static_cast<std::uint64_t>(i))) = i;
    return m;
}

// Go's rules: deleted-before-reached entries are not produced; nothing is
// produced twice; entries present throughout are produced exactly once, even
// when insertions during the loop grow the table.
TEST(Map, IterationUnderDeletionInsertionAndGrowth) {
    for (int n : {5, 100, 1000}) {
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(::testing::Message() << "n " << n << " variant " << variant);
            Map m = int_map(n);
            std::set<std::int64_t> deleted, produced;
            std::int64_t next_new = 1000000;
            MapIter it;
            int steps = 0;
            for (map_iter_init(&it, m); map_iter_next(&it); ++steps) {
                std::int64_t k = *static_cast<const std::int64_t*>(it.key);
                EXPECT_EQ(*static_cast<const std::int64_t*>(it.value), k >= 1000000 ? -k : k);
                EXPECT_FALSE(deleted.count(k)) << "deleted key produced: " << k;
                EXPECT_TRUE(produced.insert(k).second) << "produced twice: " << k;
                if (variant == 0 || variant == 2) {
                    // Delete some key not produced yet.
                    std::int64_t victim = (k * 7 + 3) % n;
                    if (!produced.count(victim) && !deleted.count(victim)) {
                        map_delete64(m, static_cast<std::uint64_t>(victim));
                        deleted.insert(victim);
                    }
                }
                if (variant == 1 || variant == 2) {
                    // Insert several new keys: forces growth of the table.
                    for (int j = 0; j < 3; ++j, ++next_new)
                        *static_cast<std::int64_t*>(map_assign64(m, static_cast<std::uint64_t>(next_new))) = -next_new;
                }
                ASSERT_LT(steps, 10 * n + 100);
            }
            for (std::int64_t k = 0; k < n; ++k)
                if (!deleted.count(k)) {
                    EXPECT_TRUE(produced.count(k)) << "missed " << k;
                }
        }
    }
}

TEST(Map, ClearDuringIterationStopsIt) {
    Map m = int_map(50);
    MapIter it;
    map_iter_init(&it, m);
    ASSERT_TRUE(map_iter_next(&it));
    map_clear(m);
    *static_cast<std::int64_t*>(map_assign64(m, 7)) = 7;
    EXPECT_FALSE(map_iter_next(&it));
    EXPECT_EQ(get_int(m, 7), 7);
}

TEST(Map, IterationOrderVaries) {
    Map m = int_map(16);
    std::set<std::int64_t> firsts;
    for (int i = 0; i < 200; ++i) {
        MapIter it;
        map_iter_init(&it, m);
        ASSERT_TRUE(map_iter_next(&it));
        firsts.insert(*static_cast<const std::int64_t*>(it.key));
    }
    EXPECT_GT(firsts.size(), 4u);
}

TEST(Map, CompactionKeepsEntries) {
    Map m = int_map(64);
    // Churn: delete and re-insert many times; the table must not grow
    // without bound and must keep every live entry.
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 32; ++i) map_delete64(m, static_cast<std::uint64_t>(i));
        for (int i = 0; i < 32; ++i) *static_cast<std::int64_t*>(map_assign64(m, static_cast<std::uint64_t>(i))) = i + round;
    }
    EXPECT_EQ(map_len(m), 64);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(get_int(m, i), i < 32 ? i + 199 : i);
    EXPECT_LE(m->table->cap, 256u);
}

// Unsynchronised writers: Go's check reports "concurrent map writes"; the
// process must not crash, and the map must stay consistent.
TEST(Map, ConcurrentWritesAreDetected) {
    bool detected = false;
    for (int attempt = 0; attempt < 20 && !detected; ++attempt) {
        Map m = int_map(0);
        std::atomic<bool> fatal{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([m, t, &fatal] {
                GcThread gc;
                try {
                    for (int i = 0; i < 200000 && !fatal.load(std::memory_order_relaxed); ++i)
                        *static_cast<std::int64_t*>(map_assign64(m, static_cast<std::uint64_t>(i * 4 + t))) = i;
                } catch (const Fatal& f) {
                    EXPECT_EQ(f.message, "concurrent map writes");
                    fatal = true;
                }
            });
        }
        for (auto& th : threads) th.join();
        detected = fatal.load();
        // Whatever got in is findable.
        MapIter it;
        std::int64_t n = 0;
        for (map_iter_init(&it, m); map_iter_next(&it); ++n)
            EXPECT_NE(map_lookup64(m, *static_cast<const std::uint64_t*>(it.key)), nullptr);
        EXPECT_EQ(n, map_len(m));
    }
    EXPECT_TRUE(detected);
}

// A racy program: readers look up while a writer grows the map. Go may stop
// such a program with "concurrent map read and map write"; what must never
// happen is a crash or a value that was never stored.
TEST(Map, RacingReadersNeverSeeCorruption) {
    Map m = int_map(0);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, detected{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&, t] {
            GcThread gc;
            std::mt19937_64 rng(static_cast<unsigned>(t));
            while (!stop.load(std::memory_order_relaxed)) {
                std::uint64_t k = rng() % 200000;
                try {
                    const void* v = map_lookup64(m, k);
                    if (v) {
                        std::int64_t x = *static_cast<const std::int64_t*>(v);
                        if (x != 0 && x != static_cast<std::int64_t>(k) * 2) bad.fetch_add(1);
                    }
                } catch (const Fatal& f) {
                    EXPECT_EQ(f.message, "concurrent map read and map write");
                    detected.fetch_add(1);
                }
            }
        });
    }
    for (std::int64_t k = 0; k < 200000; ++k)
        *static_cast<std::int64_t*>(map_assign64(m, static_cast<std::uint64_t>(k))) = k * 2;
    stop = true;
    for (auto& th : readers) th.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(map_len(m), 200000);
    for (std::int64_t k = 0; k < 200000; k += 997) EXPECT_EQ(get_int(m, k), k * 2);
}

}  // namespace
}  // namespace go
