// The system's own symbol table and its initialisers, called in order.
#include "pkg/symbols/symbols.h"

#include <mutex>

#include "pkg/symbols/bind.h"
#include "pkg/symbols/bind_docker.h"
#include "pkg/symbols/bind_git.h"

namespace corvane::symbols {

namespace {

goi::bind::SymbolTable g_symbols;
std::once_flag g_once;

// The toolbox: the handle-making functions and SetLogger, each bound to no
// object; the handle types add no symbol (scripts cannot name them).
void bind_tools(goi::bind::SymbolTable& t) {
    goi::bind::Package tools(t, "corvane/tools/tools");
    bind_docker_types(tools);       // Docker, SetLogger
    bind_tool_placeholders(tools);  // CloudFormation, Terraform, AWS
    bind_git_types(tools);          // Git
}

}  // namespace

const goi::bind::SymbolTable& init_symbols() {
    std::call_once(g_once, [] {
        bind_exec(g_symbols);
        bind_tools(g_symbols);
        bind_uuid(g_symbols);
        bind_mergo(g_symbols);
        bind_json_reexport(g_symbols);
        bind_tfexec(g_symbols);
        bind_yaml(g_symbols);
    });
    return g_symbols;
}

const goi::bind::SymbolTable& Symbols() { return g_symbols; }

}  // namespace corvane::symbols
