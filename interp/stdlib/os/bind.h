// Registration of packages os ("os/os") and syscall's Errno
// ("syscall/syscall"); call after bind_time (FileInfo.ModTime).
#pragma once

#include <string>
#include <vector>

#include "interp/bind/symbol_table.h"
#include "interp/runtime/value.h"

namespace goi::stdlib {

void bind_os(bind::SymbolTable& t);

// os.Args: the variable's cell (the process's arguments until set), for
// the interpreter to fill from its options.
go::Slice<go::String>* os_args_cell();
void set_os_args(const std::vector<std::string>& args);

}  // namespace goi::stdlib
