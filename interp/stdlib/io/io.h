// Package io's values and helpers that other packages use: the sentinel
// errors (io.EOF is what Buffer and Reader return at the end of their
// data), and calls of the Read and Write methods of any Reader or Writer
// value, a script's or a host type's, through its method table.
#pragma once

#include <string_view>
#include <tuple>

#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib::io {

// io.EOF, io.ErrUnexpectedEOF, io.ErrShortWrite, io.ErrShortBuffer (the
// very values scripts compare against).
bind::Error eof();
bind::Error unexpected_eof();
bind::Error short_write();
bind::Error short_buffer();
bind::Error closed_pipe();

// Whether err is that very value.
bool is(const bind::Error& err, const bind::Error& sentinel);

// An io.Writer value: any value with Write([]byte) (int, error).
struct Writer {
    go::Interface value;
};
// An io.Reader value: any value with Read([]byte) (int, error).
struct Reader {
    go::Interface value;
};

// w.Write(data): the method of w's dynamic type (script or host); data is
// copied into a fresh []byte. write_bytes passes b itself.
std::tuple<go::Int, bind::Error> write(const Writer& w, std::string_view data);
std::tuple<go::Int, bind::Error> write_bytes(const Writer& w, Bytes b);
// r.Read(p).
std::tuple<go::Int, bind::Error> read(const Reader& r, Bytes p);

// io.ReadAll, io.ReadAtLeast, io.Copy (through a 32 KiB buffer), io.CopyN,
// io.WriteString (the writer's WriteString method when it has one).
std::tuple<Bytes, bind::Error> read_all(const Reader& r);
std::tuple<go::Int, bind::Error> read_at_least(const Reader& r, Bytes buf, go::Int min);
std::tuple<bind::Int64, bind::Error> copy(const Writer& dst, const Reader& src, Bytes buf);
std::tuple<bind::Int64, bind::Error> copy_n(const Writer& dst, const Reader& src, bind::Int64 n);
std::tuple<go::Int, bind::Error> write_string(const Writer& w, go::String s);

}  // namespace goi::stdlib::io
