// Wrapper records of interface types: for an interface I of a host package,
// the record type "_I" whose first field IValue holds the value it stands
// for and whose field W<M> holds, for each exported method M of I, a func
// with M's signature; the record's methods (on the pointer) call those
// fields. Its Go name is "_" + the import path with "/", "." and "-" made
// "_" + "_" + I ("_encoding_json_Marshaler"); the table lists it as "_I".
//
// Host code here takes script values where an interface is expected as
// interface values and calls their methods through the method tables
// (dynamic.h), so a value that crosses into host code and back keeps its
// dynamic type and identity without a wrapper; the records are what
// scripts and re-exporting tables name, and a script may fill one itself.
#pragma once

#include <string>
#include <string_view>

#include "interp/bind/package.h"

namespace goi::bind {

// Go's host name of the wrapper of interface `name` in package `path`.
std::string wrapper_name(std::string_view path, std::string_view name);

// Declares the wrapper of the interface iface (a named interface of p's
// package) and adds it to p as "_" + its name.
const TypeDesc* add_wrapper(Package& p, const TypeDesc* iface);

}  // namespace goi::bind
