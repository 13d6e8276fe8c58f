// Channel internals shared by chan.cpp and select.cpp; not for use outside
// the runtime.
//
// A blocked send or receive is a Waiter in the channel's sendq or recvq. A
// select parks with one Waiter per case; the first channel operation that
// claims the goroutine (select_done 0 -> 1) wins, and the other waiters are
// skipped by whoever finds them and unlinked by select_unlink before the
// goroutine runs again.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#include "interp/runtime/chan.h"

namespace go {

// A short spin lock: channel critical sections run no script code and are a
// few dozen instructions, so spinning (then yielding) beats a futex.
struct SpinLock {
    std::atomic<std::uint8_t> v{0};
    void lock() {
        for (int spins = 0; v.exchange(1, std::memory_order_acquire);) {
            while (v.load(std::memory_order_relaxed)) {
                if (++spins < 64)
                    __builtin_ia32_pause();
                else
                    std::this_thread::yield();
            }
        }
    }
    void unlock() { v.store(0, std::memory_order_release); }
};

struct Waiter {
    Goroutine* g = nullptr;
    void* elem = nullptr;       // send: the value; receive: the destination (may be null)
    Chan* chan = nullptr;
    Waiter* next = nullptr;
    Waiter* prev = nullptr;
    std::int32_t case_index = -1;  // select: the case; -1 for a plain operation
    bool is_select = false;
    bool send = false;          // waits in sendq (else recvq)
    bool linked = false;        // in a queue (under the channel's lock)
};

struct WaitQueue {
    Waiter* first = nullptr;
    Waiter* last = nullptr;

    void push(Waiter* w) {
        w->next = nullptr;
        w->prev = last;
        if (last) last->next = w; else first = w;
        last = w;
        w->linked = true;
    }
    void remove(Waiter* w) {
        if (w->prev) w->prev->next = w->next; else first = w->next;
        if (w->next) w->next->prev = w->prev; else last = w->prev;
        w->next = w->prev = nullptr;
        w->linked = false;
    }
    // The first waiter that can still be woken: plain ones always, select ones
    // when this claims their goroutine. Skipped waiters are unlinked.
    Waiter* dequeue() {
        while (Waiter* w = first) {
            remove(w);
            if (!w->is_select) return w;
            std::uint32_t expect = 0;
            if (__atomic_compare_exchange_n(&w->g->select_done, &expect, 1, false, __ATOMIC_ACQ_REL,
                                            __ATOMIC_ACQUIRE))
                return w;
        }
        return nullptr;
    }
};

struct Chan {
    SpinLock lock;
    bool closed = false;
    const Type* type = nullptr;     // chan T
    std::size_t elem_size = 0;
    std::int64_t cap = 0;
    std::int64_t count = 0;         // buffered values
    std::int64_t sendx = 0;         // next slot to fill
    std::int64_t recvx = 0;         // next slot to take
    std::uint8_t* buf = nullptr;    // cap * elem_size bytes
    WaitQueue recvq;
    WaitQueue sendq;

    std::uint8_t* slot(std::int64_t i) { return buf + i * static_cast<std::int64_t>(elem_size); }
};

// A blocking operation needs a goroutine to park; host code without one
// must use the non-blocking forms. Reaching here is a bug in the caller.
[[noreturn]] void blocking_without_goroutine();

inline void copy_elem(Chan* c, void* dst, const void* src) {
    if (dst && c->elem_size) std::memcpy(dst, src, c->elem_size);
}

inline void zero_elem(Chan* c, void* dst) {
    if (dst && c->elem_size) std::memset(dst, 0, c->elem_size);
}

// Completes a waiting receiver w with the value at src (the lock is held).
inline void deliver_to_receiver(Chan* c, Waiter* w, const void* src) {
    copy_elem(c, w->elem, src);
    w->g->wait.ok = true;
    w->g->wait.selected = w->case_index;
}

// Takes a value for a receiver from a waiting sender w (the lock is held):
// unbuffered, straight from the sender; buffered (and full), from the head of
// the buffer, with the sender's value appended at the tail.
inline void take_from_sender(Chan* c, Waiter* w, void* dst) {
    if (c->cap == 0) {
        copy_elem(c, dst, w->elem);
    } else {
        copy_elem(c, dst, c->slot(c->recvx));
        copy_elem(c, c->slot(c->recvx), w->elem);
        if (++c->recvx == c->cap) c->recvx = 0;
        c->sendx = c->recvx;
    }
    w->g->wait.ok = true;
    w->g->wait.selected = w->case_index;
}

// Buffer operations (the lock is held).
inline void buffer_put(Chan* c, const void* src) {
    copy_elem(c, c->slot(c->sendx), src);
    if (++c->sendx == c->cap) c->sendx = 0;
    ++c->count;
}

inline void buffer_take(Chan* c, void* dst) {
    copy_elem(c, dst, c->slot(c->recvx));
    zero_elem(c, c->slot(c->recvx));  // let the collector free what it pointed to
    if (++c->recvx == c->cap) c->recvx = 0;
    --c->count;
}

}  // namespace go
