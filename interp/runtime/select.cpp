// select: poll the cases in a random order with every channel locked (in
// address order, so two selects never deadlock), take the first ready case,
// else the default, else park on all channels at once.
#include <algorithm>
#include <vector>

#include "interp/runtime/chan.h"
#include "interp/runtime/chan_internal.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/rand.h"
#include "interp/runtime/scheduler.h"

namespace go {

namespace {

// Small arrays on the stack for the usual few cases.
template <typename T, int N = 8>
struct SmallArray {
    T inline_items[N];
    std::vector<T> heap;
    T* items;
    explicit SmallArray(int n) : items(inline_items) {
        if (n > N) {
            heap.resize(static_cast<std::size_t>(n));
            items = heap.data();
        }
    }
    T& operator[](int i) { return items[i]; }
};

struct LockSet {
    Chan** chans;
    int n = 0;
    void lock_all() {
        for (int i = 0; i < n; ++i) chans[i]->lock.lock();
    }
    void unlock_all() {
        for (int i = n - 1; i >= 0; --i) chans[i]->lock.unlock();
    }
};

void wake(Waiter* w) { w->g->sched->ready(w->g); }

}  // namespace

ChanStatus select(Goroutine* g, const SelectCase* cases, int n, bool has_default, int* chosen,
                  bool* recv_ok) {
    // Poll order: a uniformly random permutation (Fisher-Yates).
    SmallArray<int> order(n);
    for (int i = 0; i < n; ++i) {
        int j = static_cast<int>(fastrand_n(static_cast<std::uint32_t>(i + 1)));
        order[i] = order[j];
        order[j] = i;
    }
    // Lock order: distinct non-nil channels by address.
    SmallArray<Chan*> chans(n);
    LockSet locks{chans.items, 0};
    for (int i = 0; i < n; ++i)
        if (cases[i].chan) chans[locks.n++] = cases[i].chan;
    std::sort(chans.items, chans.items + locks.n);
    locks.n = static_cast<int>(std::unique(chans.items, chans.items + locks.n) - chans.items);

    locks.lock_all();
    for (int k = 0; k < n; ++k) {
        int i = order[k];
        const SelectCase& sc = cases[i];
        Chan* c = sc.chan;
        if (!c) continue;
        if (sc.send) {
            if (c->closed) {
                locks.unlock_all();
                raise(ErrorCode::SendOnClosed);
            }
            if (Waiter* w = c->recvq.dequeue()) {
                deliver_to_receiver(c, w, sc.elem);
                locks.unlock_all();
                wake(w);
                *chosen = i;
                return ChanStatus::Done;
            }
            if (c->count < c->cap) {
                buffer_put(c, sc.elem);
                locks.unlock_all();
                *chosen = i;
                return ChanStatus::Done;
            }
        } else {
            if (Waiter* w = c->sendq.dequeue()) {
                take_from_sender(c, w, sc.elem);
                locks.unlock_all();
                wake(w);
                *chosen = i;
                if (recv_ok) *recv_ok = true;
                return ChanStatus::Done;
            }
            if (c->count > 0) {
                buffer_take(c, sc.elem);
                locks.unlock_all();
                *chosen = i;
                if (recv_ok) *recv_ok = true;
                return ChanStatus::Done;
            }
            if (c->closed) {
                zero_elem(c, sc.elem);
                locks.unlock_all();
                *chosen = i;
                if (recv_ok) *recv_ok = false;
                return ChanStatus::Done;
            }
        }
    }
    if (has_default) {
        locks.unlock_all();
        *chosen = -1;
        return ChanStatus::Done;
    }
    if (!g) {
        locks.unlock_all();
        blocking_without_goroutine();
    }
    // Park on every channel. The waiters live on the heap: the channels'
    // queues and the goroutine point to them while it sleeps.
    int live = 0;
    for (int i = 0; i < n; ++i)
        if (cases[i].chan) ++live;
    g->wait = WaitResult{};
    __atomic_store_n(&g->select_done, 0u, __ATOMIC_RELEASE);
    if (live == 0) {
        locks.unlock_all();
        return ChanStatus::Parked;  // select {} or only nil channels: forever
    }
    auto* ws = static_cast<Waiter*>(alloc(sizeof(Waiter) * static_cast<std::size_t>(live)));
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const SelectCase& sc = cases[i];
        if (!sc.chan) continue;
        Waiter* w = new (&ws[k++]) Waiter();
        w->g = g;
        w->elem = sc.elem;
        w->chan = sc.chan;
        w->case_index = i;
        w->is_select = true;
        w->send = sc.send;
        (sc.send ? sc.chan->sendq : sc.chan->recvq).push(w);
    }
    g->waiters = ws;
    g->num_waiters = live;
    locks.unlock_all();
    return ChanStatus::Parked;
}

void select_unlink(Goroutine* g) {
    Waiter* ws = g->waiters;
    for (int i = 0; i < g->num_waiters; ++i) {
        Waiter* w = &ws[i];
        Chan* c = w->chan;
        c->lock.lock();
        if (w->linked) (w->send ? c->sendq : c->recvq).remove(w);
        c->lock.unlock();
    }
    g->waiters = nullptr;
    g->num_waiters = 0;
}

}  // namespace go
