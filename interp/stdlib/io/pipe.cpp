// io.Pipe: a synchronous in-memory pipe. A Write hands its slice to the
// reader side and waits until readers have consumed all of it (or the read
// side closed); a Read takes what the pending write offers, waiting for a
// writer when there is none. Waits park the goroutine on the pipe's
// semaphores, blocking the thread in the middle of the operation
// (Scheduler::park_thread), since the results are only known after it.
#include "interp/stdlib/io/pipe.h"

#include <cstring>

#include "interp/stdlib/sync/sync.h"

namespace goi::stdlib::io {

namespace {

void wake(go::Sema* s, std::int32_t* waiting) {
    if (*waiting) {
        *waiting = 0;
        go::sema_release(s);
    }
}

}  // namespace

std::tuple<go::Int, bind::Error> Pipe::write(Bytes b) {
    // Writers take turns: one write's bytes are never interleaved with another's.
    wr_mu.lock(sync::Wait::Here);
    struct Unlock {
        sync::Mutex* m;
        ~Unlock() { m->unlock(); }
    } unlock{&wr_mu};
    {
        sync::SpinLock l(&spin);
        if (!werr.is_nil()) return {0, closed_pipe()};
        if (!rerr.is_nil()) return {0, rerr};
        if (b.len == 0) return {0, bind::Error{}};
        pending = b;
        wake(&readable, &reader_waiting);
        writer_waiting = 1;
    }
    for (;;) {
        sync::acquire(&writable, sync::Wait::Here);
        sync::SpinLock l(&spin);
        go::Int n = b.len - pending.len;
        if (pending.len == 0) {
            pending = Bytes{};
            return {b.len, bind::Error{}};
        }
        if (!rerr.is_nil() || !werr.is_nil()) {
            pending = Bytes{};
            return {n, !rerr.is_nil() ? rerr : closed_pipe()};
        }
        writer_waiting = 1;
    }
}

std::tuple<go::Int, bind::Error> Pipe::read(Bytes p) {
    for (;;) {
        {
            sync::SpinLock l(&spin);
            if (!rerr.is_nil()) return {0, closed_pipe()};
            if (pending.len > 0) {
                go::Int n = std::min(p.len, pending.len);
                if (n > 0) std::memcpy(p.ptr, pending.ptr, static_cast<std::size_t>(n));
                pending = Bytes{pending.ptr + n, pending.len - n, pending.cap - n};
                if (pending.len == 0) wake(&writable, &writer_waiting);
                return {n, bind::Error{}};
            }
            if (!werr.is_nil()) return {0, werr};
            reader_waiting = 1;
        }
        sync::acquire(&readable, sync::Wait::Here);
    }
}

void Pipe::close_read(bind::Error err) {
    sync::SpinLock l(&spin);
    if (rerr.is_nil()) rerr = err.is_nil() ? closed_pipe() : err;
    wake(&writable, &writer_waiting);
    wake(&readable, &reader_waiting);
}

void Pipe::close_write(bind::Error err) {
    sync::SpinLock l(&spin);
    if (werr.is_nil()) werr = err.is_nil() ? eof() : err;
    wake(&readable, &reader_waiting);
    wake(&writable, &writer_waiting);
}

}  // namespace goi::stdlib::io
