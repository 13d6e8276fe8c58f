// fmt's printing of what the basic printer leaves open: the Error, String
// and GoString methods of dynamic types (called through their method
// tables), %w in Errorf, and composite values read through their go::Type
// descriptors: structs ({1 2}, {A:1 B:2}, main.T{A:1, B:2}), arrays and
// slices, maps with sorted keys, and &{...} for a pointer to one of these
// at the top level.
#pragma once

#include <tuple>

#include "interp/bind/type_desc.h"
#include "interp/bind/values.h"
#include "interp/stdlib/fmt/print.h"

namespace goi::stdlib::fmt {

// Installs the hook (idempotent).
void install_value_hook();

// fmt.State as scripts see it: the printer of the value being formatted,
// handed to a Formatter's Format method. Valid during that call only (a
// State kept past it writes nothing and reports no flags).
struct State {
    Printer* printer;

    std::tuple<go::Int, bind::Error> write(go::Slice<std::uint8_t> b);
    std::tuple<go::Int, bool> width() const;
    std::tuple<go::Int, bool> precision() const;
    bool flag(go::Int c) const;
};

// The descriptions of fmt.State (the interface) and *State, which Format
// methods are matched and called with; set by the fmt binding.
void set_state_types(const bind::TypeDesc* state_iface, const bind::TypeDesc* state_ptr);

// Errorf's %w bookkeeping for the calling thread: while wrapping is on, the
// first %w operand that is an error is recorded and printed as %v.
void begin_wrapping();
// Ends wrapping; the recorded error (nil when none).
bind::Error end_wrapping();

}  // namespace goi::stdlib::fmt
