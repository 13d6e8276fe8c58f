// fmt's printing of what the basic printer leaves open: the Error, String
// and GoString methods of dynamic types (called through their method
// tables), %w in Errorf, and composite values read through their go::Type
// descriptors: structs ({1 2}, {A:1 B:2}, main.T{A:1, B:2}), arrays and
// slices, maps with sorted keys, and &{...} for a pointer to one of these
// at the top level.
#pragma once

#include "interp/bind/values.h"
#include "interp/stdlib/fmt/print.h"

namespace goi::stdlib::fmt {

// Installs the hook (idempotent).
void install_value_hook();

// Errorf's %w bookkeeping for the calling thread: while wrapping is on, the
// first %w operand that is an error is recorded and printed as %v.
void begin_wrapping();
// Ends wrapping; the recorded error (nil when none).
bind::Error end_wrapping();

}  // namespace goi::stdlib::fmt
