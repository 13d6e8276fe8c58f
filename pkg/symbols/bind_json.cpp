// The JSON package re-exported with the system's own wrapper types.
#include "pkg/symbols/bind.h"

namespace corvane::symbols {

void bind_json_reexport(goi::bind::SymbolTable&) {}

}  // namespace corvane::symbols
