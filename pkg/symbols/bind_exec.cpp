// The command-execution package as the system table offers it:
// "os/exec/exec" with exactly Command, CommandContext and LookPath. They
// are the interpreter's own os/exec functions (interp/stdlib/exec), so the
// *exec.Cmd they hand out has the package's fields and methods, and its
// failures are the package's error values; scripts hold those types but
// cannot name them, since the table has no symbol for them.
#include "interp/stdlib/exec/bind.h"
#include "pkg/symbols/bind.h"

namespace corvane::symbols {

namespace bind = goi::bind;

const bind::TypeDesc* context_type() { return goi::stdlib::exec::context_type(); }

exec::Context* script_context(const go::Interface& ctx) {
    return goi::stdlib::exec::script_context(ctx);
}

bind::Error context_err(const go::Interface& ctx) { return goi::stdlib::exec::context_err(ctx); }

void bind_exec(bind::SymbolTable& t) {
    // Building the package's table registers its types and the core's
    // stream hooks (which the Terraform runner uses too).
    const auto* pkg = goi::stdlib::exec_symbols().find("os/exec");
    if (!pkg) return;
    for (const char* name : {"Command", "CommandContext", "LookPath"}) {
        auto it = pkg->symbols.find(name);
        if (it != pkg->symbols.end()) t.add(kExecKey, name, it->second);
    }
}

}  // namespace corvane::symbols
