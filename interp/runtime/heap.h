// The Go heap: every Go-visible object is allocated here, from the Boehm
// collector. Pointer-free data (string bytes, []byte, numeric arrays) uses the
// atomic allocator, which the collector does not scan.
//
// Invariant: a pointer to a collected object is never kept only in memory the
// collector does not scan. Host structures that hold Go values use
// go::GcAllocator (std containers) or go::alloc'ed storage.
//
// Threads: every thread that touches Go values must be known to the
// collector; a thread not started by the runtime holds a go::GcThread for its
// lifetime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace go {

// Starts the collector; idempotent and safe from any thread. Reads
// GOI_GC_STRESS (a number N > 0: collect after every N-th allocation) once.
void heap_init();

// Zeroed memory the collector scans for pointers. Never returns null: on an
// exhausted heap a goroutine's program ends with Go's fatal error
// "runtime: out of memory" (go::Fatal is thrown); elsewhere the process aborts.
void* alloc(std::size_t size);

// Zeroed memory that holds no pointers (the collector does not scan it).
void* alloc_atomic(std::size_t size);

// Memory the collector scans but never frees; for roots held by host code
// (global tables, the state store) that outlive any reference from Go.
void* alloc_uncollectable(std::size_t size);
void free_uncollectable(void* p);

// Forces a full collection.
void collect();

// Number of collections since start; tests use it to prove they ran.
std::uint64_t collections();

// Registers the current thread with the collector for the object's lifetime,
// so that Go pointers on its stack and in its registers keep objects alive.
// No effect on a thread that is already registered (the main thread).
class GcThread {
public:
    GcThread();
    ~GcThread();
    GcThread(const GcThread&) = delete;
    GcThread& operator=(const GcThread&) = delete;

private:
    bool m_registered;  // true when this object did the registration
};

// A standard allocator over collector memory that the collector scans and
// never frees on its own (uncollectable): std containers that hold Go values
// (maps of the state store, the job's globals) use it, so their nodes keep
// the values alive while the container does.
template <typename T>
struct GcAllocator {
    using value_type = T;
    GcAllocator() noexcept = default;
    template <typename U>
    GcAllocator(const GcAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(alloc_uncollectable(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { free_uncollectable(p); }
    template <typename U>
    bool operator==(const GcAllocator<U>&) const noexcept { return true; }
};

}  // namespace go
