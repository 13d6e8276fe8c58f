// io.Pipe's shared state (pipe.cpp). Zero memory is an open pipe.
#pragma once

#include <tuple>

#include "interp/runtime/sema.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/sync/sync.h"

namespace goi::stdlib::io {

struct Pipe {
    std::uint32_t spin;
    std::int32_t reader_waiting, writer_waiting;
    std::int32_t unused;
    Bytes pending;       // what the current write still offers
    bind::Error rerr;    // read side closed (the error writers get)
    bind::Error werr;    // write side closed (the error readers get: EOF by default)
    go::Sema readable, writable;
    sync::Mutex wr_mu;   // one write at a time

    std::tuple<go::Int, bind::Error> write(Bytes b);
    std::tuple<go::Int, bind::Error> read(Bytes p);
    void close_read(bind::Error err);
    void close_write(bind::Error err);
};

}  // namespace goi::stdlib::io
