// The YAML package's script binding.
#include "pkg/symbols/bind.h"

namespace corvane::symbols {

void bind_yaml(goi::bind::SymbolTable&) {}

}  // namespace corvane::symbols
