// Registration of package encoding/json ("encoding/json/json") in a symbol
// table; call after the strings/bytes, strconv and io packages (its
// signatures name *bytes.Buffer and io.Reader, and Number's methods return
// strconv's errors).
#pragma once

#include "interp/bind/symbol_table.h"

namespace goi::stdlib {

void bind_json(bind::SymbolTable& t);

}  // namespace goi::stdlib
