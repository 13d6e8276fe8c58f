// What the parts of the encoding/json binding share: the one Env of the
// process (script methods through method tables and the VM), json::Error
// records made Go error values, and the streams' registration.
#pragma once

#include "interp/bind/package.h"
#include "interp/bind/values.h"
#include "interp/stdlib/json/json.h"

namespace goi::stdlib::json_bind {

// json.Token as host code spells it: any value (a Delim, bool, float64,
// Number, string or nil).
struct TokenValue {
    go::Interface value;
};

// The descriptor of json.Delim.
const go::Type* delim_type();

// The process's Env: its Methods call script methods; its types are filled
// by set_types once the package's own types are declared.
json::Env& env();
void set_types(const json::Types& types);

// Records the pointer types reachable from t (fields, elements, keys), so
// that methods of *T are found for values of T met inside t: a descriptor
// does not lead to its pointer type. Call with every root type handed in.
void learn_pointers(const go::Type* t);
// The pointer type learnt for t, or null (also once it has been freed).
const go::Type* known_pointer(const go::Type* t);

// The error value for a failure (nil for none).
bind::Error to_go_error(const json::Error& e);

// Declares the error types (SyntaxError ... MarshalerError) in p; after_io
// lookups (io.ErrUnexpectedEOF) use t.
void bind_errors(bind::Package& p);

// Declares Decoder and Encoder and the functions NewDecoder, NewEncoder.
void bind_streams(bind::Package& p);

}  // namespace goi::stdlib::json_bind
