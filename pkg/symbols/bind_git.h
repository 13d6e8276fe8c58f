// Script binding of the Git handle: the type `g` of package "corvane/tools"
// that scripts hold but cannot name, a plain record of three texts in Go
// layout, with User, Email and Token (each "func(string) *tools.g", chaining
// on the very handle) and Clone, Add, Commit and Push, whose errors carry the
// Git client's text unchanged.
//
//   goi::bind::Package tools(table, "corvane/tools/tools");
//   corvane::symbols::bind_git_types(tools);   // `g`, and Git: "func() *tools.g"
//
// The toolbox's own git::G keeps its texts in C++ strings, which a Go value
// cannot hold; each operation copies the handle's texts into a G for the
// call. The token stays in the handle and that short-lived copy only.
#pragma once

#include "interp/bind/package.h"
#include "interp/runtime/value.h"

namespace corvane::symbols {

// tools.g as scripts hold it (fields in Go order, all empty at first).
struct GitHandle {
    go::String user;   // basic-auth user; commit author and committer name
    go::String email;  // commit author and committer e-mail
    go::String token;  // basic-auth password; sent only to Git remotes
};

// The package function Git: a new handle on the Go heap, every field empty.
GitHandle* new_git();

// Registers `g` with its methods under tools' package ("corvane/tools"),
// once per process, and adds the package function Git (new_git) to tools
// on every call.
void bind_git_types(goi::bind::Package& tools);

}  // namespace corvane::symbols
