// The standard library's table, filled once.
#include "interp/stdlib/register.h"

#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/bufio/bind.h"
#include "interp/stdlib/compress/bind.h"
#include "interp/stdlib/context/bind.h"
#include "interp/stdlib/crypto/bind.h"
#include "interp/stdlib/json/bind_json.h"
#include "interp/stdlib/os/bind.h"
#include "interp/stdlib/path/filepath/bind.h"
#include "interp/stdlib/reflect/bind.h"
#include "interp/stdlib/regexp/bind.h"
#include "interp/stdlib/sync/bind.h"
#include "interp/stdlib/time/bind.h"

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
        // time before os and context; os before path/filepath; io before bufio.
        bind_time(t);
        bind_os(t);  // also syscall's Errno and io/fs
        bind_filepath(t);
        bind_sync(t);
        bind_atomic(t);
        bind_context(t);
        bind_bufio(t);
        bind_compress(t);  // after io and time
        bind_json(t);
        bind_reflect(t);
        bind_regexp(t);
        bind_hash_blocks(t);
        return t;
    }();
    return table;
}

}  // namespace goi::stdlib
