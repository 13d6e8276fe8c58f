// The Terraform-driving package's script binding.
#include "pkg/symbols/bind.h"

namespace corvane::symbols {

void bind_tfexec(goi::bind::SymbolTable&) {}

}  // namespace corvane::symbols
