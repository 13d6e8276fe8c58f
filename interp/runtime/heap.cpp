// The Go heap on the Boehm collector, and its stress switch.
#include "interp/runtime/heap.h"

#include <gc/gc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "interp/runtime/errors.h"
#include "interp/runtime/goroutine.h"

namespace go {

namespace {

std::once_flag g_init_once;
std::atomic<std::uint64_t> g_stress_every{0};  // 0: stress off
std::atomic<std::uint64_t> g_alloc_count{0};

// On a goroutine the program ends with Go's fatal error (the scheduler
// catches go::Fatal) and the process lives on; elsewhere the process ends.
[[noreturn]] void out_of_memory() {
    if (current_goroutine()) throw Fatal{"runtime: out of memory"};
    std::fputs("fatal error: runtime: out of memory\n", stderr);
    std::abort();
}

// With GOI_GC_STRESS=N every N-th allocation collects first, so a pointer
// that the collector cannot see is freed early and the fault shows at once.
inline void maybe_stress() {
    auto every = g_stress_every.load(std::memory_order_relaxed);
    if (every != 0 && g_alloc_count.fetch_add(1, std::memory_order_relaxed) % every == 0)
        GC_gcollect();
}

}  // namespace

constexpr std::size_t kInitialHeapBytes = 16u << 20;

void heap_init() {
    std::call_once(g_init_once, [] {
        // At most two parallel markers (GC_MARKERS in the environment still
        // decides): more only add wake-ups on big heaps of small objects,
        // such as 100,000 goroutines, and thread start-up to short programs;
        // binary trees and map-heavy programs run no faster with four.
        unsigned cpus = std::thread::hardware_concurrency();
        GC_set_markers_count(cpus == 0 ? 1 : (cpus < 2 ? cpus : 2));
        GC_INIT();
        // Start from a heap of 16 MiB (unless GC_INITIAL_HEAP_SIZE says
        // otherwise): the collector's default of a few hundred KiB makes a
        // program that allocates many short-lived objects over a small live
        // set (heap cells of addressed locals) collect thousands of times,
        // each stopping every thread. Go's own minimum heap target is 4 MiB.
        if (!std::getenv("GC_INITIAL_HEAP_SIZE")) GC_expand_hp(kInitialHeapBytes);
        // The collector's warnings (a repeated very large allocation, say)
        // are not the program's output: a script's standard error stays its own.
        GC_set_warn_proc([](char*, GC_word) {});
        GC_allow_register_threads();
        if (const char* s = std::getenv("GOI_GC_STRESS"); s && *s) {
            long n = std::strtol(s, nullptr, 10);
            if (n > 0) g_stress_every.store(static_cast<std::uint64_t>(n));
        }
    });
}

void* alloc(std::size_t size) {
    heap_init();
    maybe_stress();
    void* p = GC_MALLOC(size == 0 ? 1 : size);
    if (!p) out_of_memory();
    return p;  // GC_MALLOC clears the memory
}

void* alloc_atomic(std::size_t size) {
    heap_init();
    maybe_stress();
    void* p = GC_MALLOC_ATOMIC(size == 0 ? 1 : size);
    if (!p) out_of_memory();
    std::memset(p, 0, size);
    return p;
}

void* alloc_uncollectable(std::size_t size) {
    heap_init();
    void* p = GC_MALLOC_UNCOLLECTABLE(size == 0 ? 1 : size);
    if (!p) out_of_memory();
    return p;
}

void free_uncollectable(void* p) {
    if (p) GC_FREE(p);
}

void collect() {
    heap_init();
    GC_gcollect();
}

std::uint64_t collections() {
    heap_init();
    return GC_get_gc_no();
}

GcThread::GcThread() : m_registered(false) {
    heap_init();
    if (GC_thread_is_registered()) return;
    GC_stack_base sb;
    if (GC_get_stack_base(&sb) != GC_SUCCESS) {
        std::fputs("fatal error: runtime: cannot find thread stack\n", stderr);
        std::abort();
    }
    m_registered = GC_register_my_thread(&sb) == GC_SUCCESS;
}

GcThread::~GcThread() {
    if (m_registered) GC_unregister_my_thread();
}

}  // namespace go
