// Run-time helpers that compiled code calls through CallNative: slices,
// maps, string conversions, print/println. Each takes its arguments in the
// slots at `a` and writes its results there (the layouts are given per
// function). None parks or calls script code; failures raise Go panics.
//
// Output of print/println goes to the stream registered for the running
// goroutine's scheduler (one per interpreter instance), else to fd 2.
#pragma once

#include <string_view>

#include "interp/runtime/scheduler.h"
#include "interp/vm/stack.h"

namespace goi::compile {

using vm::Word;

// Where an interpreter's standard streams go.
class Streams {
public:
    virtual ~Streams() = default;
    virtual void write_out(std::string_view s) = 0;
    virtual void write_err(std::string_view s) = 0;
};

// Registers (or, with null, removes) the streams of a scheduler's programs.
void register_streams(const go::Scheduler* s, Streams* streams);
// The streams of the calling goroutine's interpreter, or null.
Streams* current_streams();
// Writes to the current interpreter's stdout/stderr (fd 1/2 without one).
void write_stdout(std::string_view s);
void write_stderr(std::string_view s);

namespace native {
// Copies a value of type t from memory to slots (extending sub-word scalars).
void to_slots(const go::Type* t, const void* src, Word* dst);

void make_slice(vm::Stack&, Word* a);      // a0 elem, a1 len, a2 cap -> a0:3
void append_values(vm::Stack&, Word* a);   // a0 elem, a1:3 slice, a4 n, a5.. n values of ew slots -> a0:3
void append_slice(vm::Stack&, Word* a);    // a0 elem, a1:3 dst, a4:3 src -> a0:3
void append_string(vm::Stack&, Word* a);   // a0 elem(byte), a1:3 dst, a4:2 string -> a0:3
void copy_slice(vm::Stack&, Word* a);      // a0 elem, a1:3 dst, a4:3 src -> a0 n
void copy_string(vm::Stack&, Word* a);     // a0 elem, a1:3 dst, a4:2 src -> a0 n
void slice_to_array_ptr(vm::Stack&, Word* a);  // a0 len wanted, a1:3 slice -> a0 pointer
void slice_to_array(vm::Stack&, Word* a);      // the same for a conversion to an array value
void make_map(vm::Stack&, Word* a);        // a0 map type, a1 hint -> a0
void map_index(vm::Stack&, Word* a);       // a0 map type, a1 map, a2.. key -> a0.. value, a[vw] ok
void map_assign(vm::Stack&, Word* a);      // a0 map type, a1 map, a2.. key -> a0 pointer to value
void map_delete(vm::Stack&, Word* a);      // a0 map type, a1 map, a2.. key
void map_len(vm::Stack&, Word* a);         // a0 map -> a0
void map_clear(vm::Stack&, Word* a);       // a0 map
void map_iter_init(vm::Stack&, Word* a);   // a0 map -> a0:6 iterator
void map_iter_next(vm::Stack&, Word* a);   // a0:6 iterator -> a6 ok, a7.. key, then value
void str_from_rune(vm::Stack&, Word* a);   // a0 rune -> a0:2
void str_from_bytes(vm::Stack&, Word* a);  // a0:3 -> a0:2
void bytes_from_str(vm::Stack&, Word* a);  // a0:2 -> a0:3
void runes_from_str(vm::Stack&, Word* a);  // a0:2 -> a0:3
void str_from_runes(vm::Stack&, Word* a);  // a0:3 -> a0:2
void str_decode(vm::Stack&, Word* a);      // a0:2 string, a2 index -> a3 rune, a4 next index
void min_f64(vm::Stack&, Word* a);         // a0, a1 -> a0 (NaN and -0 as Go's min)
void max_f64(vm::Stack&, Word* a);
void min_f32(vm::Stack&, Word* a);
void max_f32(vm::Stack&, Word* a);
void clear_slice(vm::Stack&, Word* a);     // a0 elem, a1:3 slice
void box_from_memory(vm::Stack&, Word* a); // a0 type, a1 pointer to a value -> a0 pointer to a heap copy

void print_int(vm::Stack&, Word* a);
void print_uint(vm::Stack&, Word* a);
void print_float(vm::Stack&, Word* a);
void print_float32(vm::Stack&, Word* a);
void print_complex(vm::Stack&, Word* a);
void print_complex64(vm::Stack&, Word* a);
void print_bool(vm::Stack&, Word* a);
void print_string(vm::Stack&, Word* a);
void print_pointer(vm::Stack&, Word* a);
void print_iface(vm::Stack&, Word* a);
void print_slice(vm::Stack&, Word* a);
void print_space(vm::Stack&, Word* a);
void print_nl(vm::Stack&, Word* a);
}  // namespace native

// Go's print formats: a float as "+1.000000e+000", NaN, +Inf.
std::string print_float_text(double v);

}  // namespace goi::compile
