// Registration of package path/filepath ("path/filepath/filepath"); call
// after bind_os (the walks pass os.FileInfo and os.DirEntry values).
#pragma once

#include "interp/bind/symbol_table.h"

namespace goi::stdlib {

void bind_filepath(bind::SymbolTable& t);

}  // namespace goi::stdlib
