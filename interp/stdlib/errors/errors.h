// Go's errors package over interface values: New, Is, As, Unwrap, Join,
// and the error values other packages make (errors.New's *errors.errorString).
// Is, As and Unwrap call the Is, As and Unwrap methods of script error
// types through their method tables.
#pragma once

#include <string_view>

#include "interp/bind/symbol_table.h"
#include "interp/bind/values.h"

namespace goi::stdlib::errors {

using bind::Error;

// *errors.errorString.
struct ErrorString {
    go::String s;
    go::String error() const { return s; }
};

// *errors.joinError: what Join returns.
struct JoinError {
    go::Slice<Error> errs;
    go::String error() const;
    go::Slice<Error> unwrap() const { return errs; }
};

Error make(std::string_view text);  // errors.New with a C++ text
Error new_error(go::String text);   // errors.New
bool is(Error err, Error target);
bool as(Error err, go::Interface target);  // panics as Go's for a bad target
Error unwrap(Error err);
Error join(go::Slice<Error> errs);

// The errors package ("errors/errors").
void bind_errors(bind::SymbolTable& t);

}  // namespace goi::stdlib::errors
