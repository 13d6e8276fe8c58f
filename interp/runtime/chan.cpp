// Channels: send, receive, close, with Go's direct hand-off between a sender
// and a waiting receiver and FIFO buffering otherwise. Blocking operations
// park through the scheduler's contract (scheduler.h); the goroutine that
// completes a waiter does the copy and then readies it.
#include "interp/runtime/chan.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "interp/runtime/chan_internal.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"

namespace go {

namespace {

// Each operation takes the channel's lock and tries the ways it can finish at once: a waiting
// peer, the buffer, then, for a receive, the closed state. A blocking call that finds none queues
// the goroutine's waiter and returns Parked; the try forms return false instead. Whoever later
// completes that waiter copies the value, fills in g->wait and unlocks before waking the
// goroutine. Close releases both queues in the same way.
constexpr std::uint64_t kMaxAlloc = std::uint64_t{1} << 48;

// A goroutine blocks in one plain operation at a time, so one record is kept and reused. The
// caller sets elem and chan; push resets the links.
Waiter* own_waiter(Goroutine* g) {
    if (!g->own_waiter) g->own_waiter = new (alloc(sizeof(Waiter))) Waiter();
    Waiter* w = g->own_waiter;
    w->g = g;
    w->case_index = -1;
    w->is_select = false;
    return w;
}

// Call this last: once ready, the goroutine may block again and refill the same waiter, so w must
// not be touched afterwards.
void wake(Waiter* w) { w->g->sched->ready(w->g); }

}  // namespace

void blocking_without_goroutine() {
    std::fputs("fatal error: internal: blocking channel operation outside a goroutine\n", stderr);
    std::abort();
}

Chan* make_chan(const Type* chan_type, std::int64_t size) {
    const Type* elem = chan_type->elem;
    std::size_t esize = elem ? elem->size : 0;
    // The negative test comes first so that the cast is sound, and dividing avoids overflow in the
    // product. With 8-byte elements the largest size is 2^48 / 8 = 2^45.
    if (size < 0 || (esize && static_cast<std::uint64_t>(size) > kMaxAlloc / esize)) raise(ErrorCode::MakeChanSize);
    auto* c = new (alloc(sizeof(Chan))) Chan();
    c->type = chan_type;
    c->elem_size = esize;
    c->cap = size;
    // Zero-size elements need no storage: buf stays null and copy_elem does nothing, while count
    // and cap still decide when a send blocks.
    if (size > 0 && esize > 0) {
        std::size_t bytes = esize * static_cast<std::size_t>(size);
        c->buf = static_cast<std::uint8_t*>(elem->pointer_free() ? alloc_atomic(bytes) : alloc(bytes));
    }
    return c;
}

ChanStatus chan_send(Goroutine* g, Chan* c, const void* value) {
    if (!c) {
        if (!g) blocking_without_goroutine();
        return ChanStatus::Parked;  // blocks forever
    }
    c->lock.lock();
    if (c->closed) {
        // The lock has no scope guard, so it is released by hand before raise leaves the function.
        c->lock.unlock();
        raise(ErrorCode::SendOnClosed);
    }
    // A receiver queues only after finding the buffer empty, so handing over directly overtakes no
    // buffered value.
    if (Waiter* w = c->recvq.dequeue()) {
        deliver_to_receiver(c, w, value);
        c->lock.unlock();
        wake(w);
        return ChanStatus::Done;
    }
    if (c->count < c->cap) {
        buffer_put(c, value);
        c->lock.unlock();
        return ChanStatus::Done;
    }
    if (!g) {
        c->lock.unlock();
        blocking_without_goroutine();
    }
    Waiter* w = own_waiter(g);
    w->elem = const_cast<void*>(value);
    w->chan = c;
    // Reset before the waiter is queued and the lock released; from then on another thread may
    // write the outcome here.
    g->wait = WaitResult{};
    c->sendq.push(w);
    c->lock.unlock();
    return ChanStatus::Parked;
}

ChanStatus chan_recv(Goroutine* g, Chan* c, void* dst, bool* ok) {
    if (!c) {
        if (!g) blocking_without_goroutine();
        return ChanStatus::Parked;  // blocks forever
    }
    c->lock.lock();
    // A waiting sender means the channel is unbuffered or full. With cap 2 holding 10, 20 and a
    // sender waiting with 30, the receiver gets 10, 30 takes the freed slot and count stays 2.
    if (Waiter* w = c->sendq.dequeue()) {
        take_from_sender(c, w, dst);
        c->lock.unlock();
        wake(w);
        if (ok) *ok = true;
        return ChanStatus::Done;
    }
    if (c->count > 0) {
        buffer_take(c, dst);
        c->lock.unlock();
        if (ok) *ok = true;
        return ChanStatus::Done;
    }
    // Tested after the buffer, so values sent before the close are still delivered.
    if (c->closed) {
        c->lock.unlock();
        zero_elem(c, dst);
        if (ok) *ok = false;
        return ChanStatus::Done;
    }
    if (!g) {
        c->lock.unlock();
        blocking_without_goroutine();
    }
    Waiter* w = own_waiter(g);
    w->elem = dst;
    w->chan = c;
    g->wait = WaitResult{};
    c->recvq.push(w);
    c->lock.unlock();
    return ChanStatus::Parked;
}

bool chan_try_send(Chan* c, const void* value) {
    if (!c) return false;
    c->lock.lock();
    if (c->closed) {
        c->lock.unlock();
        raise(ErrorCode::SendOnClosed);
    }
    if (Waiter* w = c->recvq.dequeue()) {
        deliver_to_receiver(c, w, value);
        c->lock.unlock();
        wake(w);
        return true;
    }
    if (c->count < c->cap) {
        buffer_put(c, value);
        c->lock.unlock();
        return true;
    }
    c->lock.unlock();
    return false;
}

bool chan_try_recv(Chan* c, void* dst, bool* ok) {
    if (!c) return false;
    c->lock.lock();
    if (Waiter* w = c->sendq.dequeue()) {
        take_from_sender(c, w, dst);
        c->lock.unlock();
        wake(w);
        if (ok) *ok = true;
        return true;
    }
    if (c->count > 0) {
        buffer_take(c, dst);
        c->lock.unlock();
        if (ok) *ok = true;
        return true;
    }
    if (c->closed) {
        c->lock.unlock();
        zero_elem(c, dst);
        if (ok) *ok = false;
        return true;
    }
    c->lock.unlock();
    return false;
}

void chan_close(Chan* c) {
    if (!c) raise(ErrorCode::CloseOfNil);
    c->lock.lock();
    if (c->closed) {
        c->lock.unlock();
        raise(ErrorCode::CloseOfClosed);
    }
    // Set under the lock that also covers the draining below, so nobody can queue behind it and be
    // missed.
    c->closed = true;
    // Everyone waiting is released: receivers with the zero value, senders to
    // panic when they run. Collected first, readied after the unlock.
    Waiter* woken = nullptr;
    while (Waiter* w = c->recvq.dequeue()) {
        zero_elem(c, w->elem);
        w->g->wait.ok = false;
        w->g->wait.selected = w->case_index;
        // dequeue has unlinked the waiter, so its next field is free to chain the private list.
        w->next = woken;
        woken = w;
    }
    while (Waiter* w = c->sendq.dequeue()) {
        w->g->wait.ok = false;
        w->g->wait.selected = w->case_index;
        w->next = woken;
        woken = w;
    }
    c->lock.unlock();
    while (woken) {
        Waiter* w = woken;
        // Read before wake, because the woken goroutine may reuse the record and overwrite next.
        woken = w->next;
        w->next = nullptr;
        wake(w);
    }
}

std::int64_t chan_len(const Chan* c) {
    // Read without the lock, so it is a snapshot; values held by blocked senders are not counted.
    return c ? __atomic_load_n(&c->count, __ATOMIC_RELAXED) : 0;
}

std::int64_t chan_cap(const Chan* c) { return c ? c->cap : 0; }

const Type* chan_type(const Chan* c) { return c ? c->type : nullptr; }

}  // namespace go
