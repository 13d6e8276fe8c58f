// The standard library's table, filled once.
#include "interp/stdlib/register.h"

#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/json/bind_json.h"

namespace goi::stdlib {

const bind::SymbolTable& standard_symbols() {
    static const bind::SymbolTable table = [] {
        bind::SymbolTable t;
        errors::bind_errors(t);
        bind_io(t);
        bind_unicode(t);  // before strings: its case tables appear in strings' signatures
        bind_strings(t);
        bind_strconv(t);
        bind_math(t);
        bind_fmt(t);
        bind_json(t);
        return t;
    }();
    return table;
}

}  // namespace goi::stdlib
