// Package sync's primitives as Go values: zero memory is a ready Mutex,
// RWMutex, WaitGroup or Once. Waiting parks the goroutine on a runtime
// semaphore (go::Sema), never an OS mutex that would block a worker
// thread; short critical sections on the values' own state use a spin
// word. Misuse ends the program with Go's fatal errors ("sync: unlock of
// unlocked mutex") or panics with Go's texts ("sync: negative WaitGroup
// counter").
//
// Parking: a wait that is the operation's last step parks once the host
// call returns (vm::park_after_host); a wait in the middle of one (Once.Do
// before it calls f, Cond.Wait before it relocks) blocks the thread until
// the wake-up (Scheduler::park_thread). Off a goroutine (C++ callers) waits
// spin.
#pragma once

#include <cstdint>

#include "interp/runtime/sema.h"

namespace goi::stdlib::sync {

enum class Wait { AfterCall, Here };

// Takes one unit of s for the calling goroutine (see above).
void acquire(go::Sema* s, Wait w);

struct Mutex {
    std::int32_t state;  // goroutines holding or wanting the lock
    std::int32_t unused;
    go::Sema sema;       // one unit per hand-over
    void lock(Wait w = Wait::AfterCall);
    void unlock();
    bool try_lock();
};

struct RWMutex {
    std::uint32_t spin;
    std::int32_t readers;          // active readers
    std::int32_t writer;           // 1: a writer holds it
    std::int32_t waiting_writers;
    std::int32_t waiting_readers;
    std::int32_t unused;
    go::Sema writer_sema, reader_sema;
    void lock();
    void unlock();
    void rlock();
    void runlock();
    bool try_lock();
    bool try_rlock();
};

struct WaitGroup {
    std::uint32_t spin;
    std::int32_t waiters;
    std::int64_t counter;
    go::Sema sema;
    void add(std::int64_t delta);
    void wait();
};

// A spin word's lock, for the values' short critical sections.
class SpinLock {
public:
    explicit SpinLock(std::uint32_t* word);
    ~SpinLock();
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

private:
    std::uint32_t* m_word;
};

}  // namespace goi::stdlib::sync
