// The standard library's table: groups of packages, each filled the first
// time a program imports one of its packages.
#include "interp/stdlib/register.h"

#include "interp/bind/lazy_packages.h"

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

// Declares the library's groups once, then serves them through a symbol table that looks packages
// up lazily. Here the bind functions are only handed over as pointers; a lookup through
// standard_symbols() or require_packages() is what runs them. Both go through this function, so
// they share one library and a group filled for one is filled for the other.
const bind::LazyPackages& standard_library() {
    // Allocated once and never deleted, so references stay valid even during static destruction at
    // exit.
    static const bind::LazyPackages* lib = [] {
        auto* l = new bind::LazyPackages();
        // A group's needs are the groups whose host types its signatures use.
        l->group({"errors/errors"}, &errors::bind_errors);
        // group() returns the number that later groups list as a need, so a group must be declared
        // before those that depend on it.
        int io = l->group({"io/io"}, &bind_io);
        int unicode = l->group({"unicode/unicode", "unicode/utf16/utf16", "unicode/utf8/utf8"}, &bind_unicode);
        // Needs unicode because signatures such as strings.ToUpperSpecial take
        // []unicode.CaseRange.
        int strings = l->group({"bytes/bytes", "strings/strings"}, &bind_strings, {unicode});
        int strconv = l->group({"strconv/strconv"}, &bind_strconv);
        l->group({"math/bits/bits", "math/math"}, &bind_math);
        l->group({"fmt/fmt"}, &bind_fmt, {io});
        int time = l->group({"time/time"}, &bind_time);
        int os = l->group({"io/fs/fs", "os/os", "syscall/syscall"}, &bind_os, {time});
        l->group({"path/filepath/filepath"}, &bind_filepath, {os});
        l->group({"sync/sync"}, &bind_sync);
        l->group({"sync/atomic/atomic"}, &bind_atomic);
        l->group({"context/context"}, &bind_context, {time});
        l->group({"bufio/bufio"}, &bind_bufio, {io});
        // Importing compress/gzip therefore fills three groups: this one, io and time.
        l->group({"compress/flate/flate", "compress/gzip/gzip", "compress/zlib/zlib"}, &bind_compress, {io, time});
        l->group({"encoding/json/json"}, &bind_json, {io, strings, strconv});
        l->group({"reflect/reflect"}, &bind_reflect);
        l->group({"regexp/regexp", "regexp/syntax/syntax"}, &bind_regexp);
        l->group({"crypto/internal/blocks/blocks", "hash/crc32/internal/slicing/slicing"}, &bind_hash_blocks);
        return l;
    }();
    return *lib;
}

const bind::SymbolTable& standard_symbols() {
    static const bind::SymbolTable* table = [] {
        auto* t = new bind::SymbolTable();
        t->add_lazy(standard_library());
        return t;
    }();
    return *table;
}

void require_packages(std::initializer_list<std::string_view> paths) {
    // The result is dropped because the lookup itself does the filling. Paths are plain import
    // paths, "math/bits" rather than the key "math/bits/bits".
    for (std::string_view path : paths) (void)standard_library().find(path);
}

}  // namespace goi::stdlib
