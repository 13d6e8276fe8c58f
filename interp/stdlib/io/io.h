// Package io's values that other packages return (io.EOF).
#pragma once

#include <string_view>
#include <tuple>

#include "interp/stdlib/errors/errors.h"

namespace goi::stdlib::io {

// io.EOF (the very value scripts compare against).
bind::Error eof();

// An io.Writer value: any value with Write([]byte) (int, error).
struct Writer {
    go::Interface value;
};

// w.Write(data): the method of w's dynamic type (script or host).
std::tuple<go::Int, bind::Error> write(const Writer& w, std::string_view data);

}  // namespace goi::stdlib::io
