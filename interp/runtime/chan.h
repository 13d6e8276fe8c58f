// Go channels and select on the collector's heap.
//
// Semantics are Go's: an unbuffered send hands the value straight to a waiting
// receiver; a buffered channel is a FIFO ring; a nil channel blocks forever;
// receiving from a closed channel yields the buffered values, then zero values
// with ok == false; sending on or closing a closed channel, and closing a nil
// channel, panic (go::Panic, errors.h). Select picks uniformly at random among
// the ready cases, takes the default case when none is ready, and otherwise
// parks on every channel at once.
//
// Blocking follows the parking contract of scheduler.h: an operation that
// cannot complete registers the goroutine and returns ChanStatus::Parked; the
// VM then returns RunResult::Parked. When the goroutine runs again the
// operation has completed and g->wait holds its outcome:
//
//   send       g->wait.ok == false: the channel was closed meanwhile; the VM
//              raises ErrorCode::SendOnClosed.
//   receive    the value is in *dst; g->wait.ok is the comma-ok result.
//   select     g->wait.selected is the case index; for a receive case
//              g->wait.ok as above, for a send case as for send.
//
// Pointers given to a parking operation (the value to send, the receive
// destination) must stay valid until the goroutine runs again: point into the
// goroutine's frame stack, not into the C++ stack. The SelectCase array itself
// is copied and may live anywhere.
//
// g may be nullptr (host code outside any goroutine) only for operations
// that cannot block (a select with a default case, or one known to be
// ready); blocking without a goroutine aborts as an internal error.
//
// Threads: all operations are thread-safe; each channel has its own lock.
#pragma once

#include <cstdint>

#include "interp/runtime/goroutine.h"
#include "interp/runtime/type.h"
#include "interp/runtime/value.h"

namespace go {

struct Chan;  // a Go channel value is a Chan* (one word, nil == nullptr)

enum class ChanStatus : std::uint8_t {
    Done,    // completed now
    Parked,  // g is parked; the VM returns RunResult::Parked
};

// make(chan T, size). chan_type is the Kind::Chan descriptor (elem: T).
// Raises ErrorCode::MakeChanSize for a negative or too large size.
Chan* make_chan(const Type* chan_type, std::int64_t size);

// c <- *value. A nil c parks forever. Raises SendOnClosed.
ChanStatus chan_send(Goroutine* g, Chan* c, const void* value);

// *dst = <-c (dst may be nullptr to discard). On Done, *ok (if not null) is
// the comma-ok result. A nil c parks forever.
ChanStatus chan_recv(Goroutine* g, Chan* c, void* dst, bool* ok);

// Non-blocking forms (select with a default case, timers, host code):
// true when the value was sent / a value or the closed state was received.
// chan_try_send raises SendOnClosed.
bool chan_try_send(Chan* c, const void* value);
bool chan_try_recv(Chan* c, void* dst, bool* ok);

// close(c). Raises CloseOfNil, CloseOfClosed.
void chan_close(Chan* c);

std::int64_t chan_len(const Chan* c);  // 0 for nil
std::int64_t chan_cap(const Chan* c);  // 0 for nil
const Type* chan_type(const Chan* c);  // the Kind::Chan descriptor it was made with

// One case of a select statement. A nil chan case never proceeds.
struct SelectCase {
    Chan* chan = nullptr;
    void* elem = nullptr;  // send: the value to send; receive: destination or nullptr
    bool send = false;
};

// select over cases[0..n). With has_default and no case ready, returns Done
// with *chosen == -1. On Done, *chosen is the case index and *recv_ok the
// comma-ok result of a receive case. Raises SendOnClosed when a send case on a
// closed channel is chosen. With n == 0 and no default the goroutine parks
// forever (select {}).
ChanStatus select(Goroutine* g, const SelectCase* cases, int n, bool has_default, int* chosen,
                  bool* recv_ok);

// Called by the scheduler before a goroutine parked in select runs again:
// removes its waiter records from the channels that did not fire.
void select_unlink(Goroutine* g);

}  // namespace go
