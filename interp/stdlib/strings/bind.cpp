// Packages strings and bytes as scripts see them: the cores of this folder
// under their Go names, with their error results as Go error values
// (io.EOF where Go returns it).
#include "interp/bind/adapt.h"
#include "interp/bind/package.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/strings/buffer.h"
#include "interp/stdlib/strings/bytes.h"
#include "interp/stdlib/strings/reader.h"
#include "interp/stdlib/strings/strings.h"

namespace goi::stdlib {

namespace {

using bind::Error;
using bind::Int64;
using go::Int;

// Maps a reader's error code to a Go error value. End of file must be the shared io.EOF value,
// since scripts compare against it with ==; a new error with the same text would not be equal. The
// flag picks the text because strings and bytes word their messages separately.
Error reader_error(ReaderErr e, bool bytes_pkg) {
    if (e == ReaderErr::kNil) return {};
    if (e == ReaderErr::kEOF) return io::eof();
    return errors::make(bytes_pkg ? bytes::reader_err_text(e) : strings::reader_err_text(e));
}

// The same mapping for bytes.Buffer, which has its own code type and a single set of texts.
Error buffer_error(bytes::BufferErr e) {
    if (e == bytes::BufferErr::kNil) return {};
    if (e == bytes::BufferErr::kEOF) return io::eof();
    return errors::make(bytes::buffer_err_text(e));
}

// The Reader methods of strings.Reader and bytes.Reader.
template <typename R, typename Src>
void reader_methods(bind::TypeBuilder<R>& b, bool bytes_pkg) {
    // R is the reader class and Src is what Reset accepts: a string for strings.Reader, a byte
    // slice for bytes.Reader. The lambdas capture bytes_pkg by value because they are stored in
    // the binding and can run after this function has returned.
    b.method("Len", &R::len)
        .method("Size", [](R* r) { return static_cast<Int64>(r->size()); })
        .method("Read", [bytes_pkg](R* r, Bytes p) {
            // The count is passed on together with the error instead of being dropped on failure,
            // as Go's io.Reader contract lets a read deliver bytes and an error at once.
            auto [n, e] = r->read(p);
            return std::make_tuple(n, reader_error(e, bytes_pkg));
        })
        .method("ReadAt", [bytes_pkg](R* r, Bytes p, Int64 off) {
            auto [n, e] = r->read_at(p, off);
            // A short ReadAt shows why both results matter: the caller needs the number of bytes
            // copied as well as the reason for stopping.
            return std::make_tuple(n, reader_error(e, bytes_pkg));
        })
        .method("ReadByte", [bytes_pkg](R* r) {
            auto [c, e] = r->read_byte();
            return std::make_tuple(c, reader_error(e, bytes_pkg));
        })
        .method("UnreadByte", [bytes_pkg](R* r) { return reader_error(r->unread_byte(), bytes_pkg); })
        .method("ReadRune", [bytes_pkg](R* r) {
            // Three results in Go's order: the rune, its width in bytes and the error. The width
            // tells an encoded U+FFFD, three bytes wide, from an invalid byte, which is reported
            // as the same rune with width 1.
            auto [c, n, e] = r->read_rune();
            return std::make_tuple(c, n, reader_error(e, bytes_pkg));
        })
        .method("UnreadRune", [bytes_pkg](R* r) { return reader_error(r->unread_rune(), bytes_pkg); })
        .method("Seek", [bytes_pkg](R* r, Int64 off, Int whence) {
            auto [n, e] = r->seek(off, whence);
            // Go declares the new offset as int64, not int, so the cast makes the script see the
            // right result type; Size does the same.
            return std::make_tuple(static_cast<Int64>(n), reader_error(e, bytes_pkg));
        })
        .method("Reset", [](R* r, Src s) { r->reset(s); });
}

// Moves a C++ value to the Go heap so that its pointer can be handed to a script after the local
// original is gone.
template <typename T>
T* heap_copy(const T& v) {
    // go::alloc is asked only for sizeof(T) bytes, so the object is then copy-constructed in
    // place. Nothing here runs its destructor, so T should not depend on one for cleanup.
    auto* p = static_cast<T*>(go::alloc(sizeof(T)));
    new (p) T(v);
    return p;
}

void bind_strings_package(bind::SymbolTable& t) {
    namespace s = strings;
    bind::Package p(t, "strings/strings");
    // The Builder writes are wrapped because Go declares an error result for them. Each wrapper
    // keeps only the count from the core's tuple and adds an empty Error, which scripts see as
    // nil; WriteByte has no count and returns just that nil. The methods without an error result
    // are bound directly.
    p.type<s::Builder>("Builder")
        .field("addr", &s::Builder::addr)
        .field("buf", &s::Builder::buf)
        .method("String", &s::Builder::string)
        .method("Len", &s::Builder::len)
        .method("Cap", &s::Builder::cap)
        .method("Reset", &s::Builder::reset)
        .method("Grow", &s::Builder::grow)
        .method("Write", [](s::Builder* b, Bytes d) { return std::make_tuple(std::get<0>(b->write(d)), Error{}); })
        .method("WriteByte", [](s::Builder* b, std::uint8_t c) { b->write_byte(c); return Error{}; })
        .method("WriteRune", [](s::Builder* b, std::int32_t r) { return std::make_tuple(std::get<0>(b->write_rune(r)), Error{}); })
        .method("WriteString", [](s::Builder* b, go::String x) { return std::make_tuple(std::get<0>(b->write_string(x)), Error{}); });
    {
        // The type builder needs a name because reader_methods takes it by non-const reference,
        // which a temporary cannot bind to. The braces limit r to this registration.
        auto r = p.type<s::Reader>("Reader");
        reader_methods<s::Reader, go::String>(r, false);
    }
    p.type<s::Replacer>("Replacer").method("Replace", &s::Replacer::replace);
    p.func("NewReader", &s::new_reader);
    // The variadic arguments arrive as one slice of alternating old and new strings. The Replacer
    // is built as a temporary, so heap_copy is needed before a pointer to it can be returned.
    p.variadic("NewReplacer", [](go::Slice<go::String> oldnew) { return heap_copy(s::Replacer(oldnew)); });
    // From here on the functions have no error result to translate, so the cores are bound by
    // address without wrappers. The string is the name scripts call; a misspelled one still
    // compiles and shows up only when a script looks it up.
    p.func("Clone", &s::clone);
    p.func("Compare", &s::compare);
    p.func("Contains", &s::contains);
    p.func("ContainsAny", &s::contains_any);
    p.func("ContainsRune", &s::contains_rune);
    p.func("Count", &s::count);
    p.func("Cut", &s::cut);
    p.func("EqualFold", &s::equal_fold);
    p.func("Fields", &s::fields);
    p.func("FieldsFunc", &s::fields_func);
    p.func("HasPrefix", &s::has_prefix);
    p.func("HasSuffix", &s::has_suffix);
    p.func("Index", &s::index);
    p.func("IndexAny", &s::index_any);
    p.func("IndexByte", &s::index_byte);
    p.func("IndexFunc", &s::index_func);
    p.func("IndexRune", &s::index_rune);
    p.func("Join", &s::join);
    p.func("LastIndex", &s::last_index);
    p.func("LastIndexAny", &s::last_index_any);
    p.func("LastIndexByte", &s::last_index_byte);
    p.func("LastIndexFunc", &s::last_index_func);
    p.func("Map", &s::map);
    p.func("Repeat", &s::repeat);
    p.func("Replace", &s::replace);
    p.func("ReplaceAll", &s::replace_all);
    p.func("Split", &s::split);
    p.func("SplitAfter", &s::split_after);
    p.func("SplitAfterN", &s::split_after_n);
    p.func("SplitN", &s::split_n);
    p.func("Title", &s::title);
    p.func("ToLower", &s::to_lower);
    p.func("ToTitle", &s::to_title);
    p.func("ToUpper", &s::to_upper);
    p.func("ToValidUTF8", &s::to_valid_utf8);
    // The Special variants take a case table as an extra first argument in Go, so they are
    // separate entries rather than options of ToUpper, ToLower and ToTitle.
    p.func("ToUpperSpecial", &s::to_upper_special);
    p.func("ToLowerSpecial", &s::to_lower_special);
    p.func("ToTitleSpecial", &s::to_title_special);
    p.func("Trim", &s::trim);
    p.func("TrimFunc", &s::trim_func);
    p.func("TrimLeft", &s::trim_left);
    p.func("TrimLeftFunc", &s::trim_left_func);
    p.func("TrimPrefix", &s::trim_prefix);
    p.func("TrimRight", &s::trim_right);
    p.func("TrimRightFunc", &s::trim_right_func);
    p.func("TrimSpace", &s::trim_space);
    p.func("TrimSuffix", &s::trim_suffix);
}

// Follows the layout of bind_strings_package, with functions over byte slices. A function added to
// one package usually needs its counterpart in the other, but the sets differ: Equal and Runes are
// registered only here, Builder and Replacer only there.
void bind_bytes_package(bind::SymbolTable& t) {
    namespace b = bytes;
    bind::Package p(t, "bytes/bytes");
    // String is registered through nil_method because Go defines it on a nil *Buffer, where it
    // returns "<nil>". Its lambda therefore tests the pointer before using it, while the lambdas
    // given to plain method use their pointer without a test.
    p.type<b::Buffer>("Buffer")
        .field("buf", &b::Buffer::buf)
        .field("off", &b::Buffer::off)
        .field("lastRead", &b::Buffer::last_read)
        .method("Bytes", &b::Buffer::bytes)
        .nil_method("String", [](b::Buffer* x) { return x ? x->string() : go::String::from("<nil>"); })
        .method("Len", &b::Buffer::len)
        .method("Cap", &b::Buffer::cap)
        .method("Truncate", &b::Buffer::truncate)
        .method("Reset", &b::Buffer::reset)
        .method("Grow", &b::Buffer::grow)
        .method("Write", [](b::Buffer* x, Bytes d) {
            // Unlike the Builder wrappers, the Buffer ones translate the core's error code through
            // buffer_error instead of assuming success.
            auto [n, e] = x->write(d);
            return std::make_tuple(n, buffer_error(e));
        })
        .method("WriteString", [](b::Buffer* x, go::String d) {
            auto [n, e] = x->write_string(d);
            return std::make_tuple(n, buffer_error(e));
        })
        .method("WriteByte", [](b::Buffer* x, std::uint8_t c) { return buffer_error(x->write_byte(c)); })
        .method("WriteRune", [](b::Buffer* x, std::int32_t r) {
            auto [n, e] = x->write_rune(r);
            return std::make_tuple(n, buffer_error(e));
        })
        .method("Read", [](b::Buffer* x, Bytes d) {
            // Reading from a drained buffer is the case where kEOF becomes io.EOF, the value on
            // which script read loops stop.
            auto [n, e] = x->read(d);
            return std::make_tuple(n, buffer_error(e));
        })
        .method("Next", &b::Buffer::next)
        .method("ReadByte", [](b::Buffer* x) {
            auto [c, e] = x->read_byte();
            return std::make_tuple(c, buffer_error(e));
        })
        .method("ReadRune", [](b::Buffer* x) {
            auto [r, n, e] = x->read_rune();
            return std::make_tuple(r, n, buffer_error(e));
        })
        .method("UnreadRune", [](b::Buffer* x) { return buffer_error(x->unread_rune()); })
        .method("UnreadByte", [](b::Buffer* x) { return buffer_error(x->unread_byte()); })
        .method("ReadBytes", [](b::Buffer* x, std::uint8_t delim) {
            // The data is returned along with the error. If the delimiter is missing, Go's
            // contract is to return what was left together with io.EOF, so discarding r on error
            // would lose the final unterminated piece.
            auto [r, e] = x->read_bytes(delim);
            return std::make_tuple(r, buffer_error(e));
        })
        .method("ReadString", [](b::Buffer* x, std::uint8_t delim) {
            auto [r, e] = x->read_string(delim);
            return std::make_tuple(r, buffer_error(e));
        });
    {
        auto r = p.type<b::Reader>("Reader");
        // Passing true selects the bytes wording for reader errors; Bytes as Src makes Reset take
        // a slice where the strings version takes a string.
        reader_methods<b::Reader, Bytes>(r, true);
    }
    p.func("NewBuffer", &b::new_buffer);
    p.func("NewBufferString", &b::new_buffer_string);
    p.func("NewReader", &b::new_reader);
    // MinRead is registered as a constant, not a variable, so scripts can use it in constant
    // expressions such as array lengths.
    p.constant("MinRead", constant::Value::make_int64(512));
    p.func("Compare", &b::compare);
    p.func("Contains", &b::contains);
    p.func("ContainsAny", &b::contains_any);
    p.func("ContainsRune", &b::contains_rune);
    p.func("Count", &b::count);
    p.func("Cut", &b::cut);
    p.func("Equal", &b::equal);
    p.func("EqualFold", &b::equal_fold);
    p.func("Fields", &b::fields);
    p.func("FieldsFunc", &b::fields_func);
    p.func("HasPrefix", &b::has_prefix);
    p.func("HasSuffix", &b::has_suffix);
    p.func("Index", &b::index);
    p.func("IndexAny", &b::index_any);
    p.func("IndexByte", &b::index_byte);
    p.func("IndexFunc", &b::index_func);
    p.func("IndexRune", &b::index_rune);
    p.func("Join", &b::join);
    p.func("LastIndex", &b::last_index);
    p.func("LastIndexAny", &b::last_index_any);
    p.func("LastIndexByte", &b::last_index_byte);
    p.func("LastIndexFunc", &b::last_index_func);
    p.func("Map", &b::map);
    p.func("Repeat", &b::repeat);
    p.func("Replace", &b::replace);
    p.func("ReplaceAll", &b::replace_all);
    p.func("Runes", &b::runes);
    p.func("Split", &b::split);
    p.func("SplitAfter", &b::split_after);
    p.func("SplitAfterN", &b::split_after_n);
    p.func("SplitN", &b::split_n);
    p.func("Title", &b::title);
    p.func("ToLower", &b::to_lower);
    p.func("ToTitle", &b::to_title);
    p.func("ToUpper", &b::to_upper);
    p.func("ToValidUTF8", &b::to_valid_utf8);
    p.func("ToUpperSpecial", &b::to_upper_special);
    p.func("ToLowerSpecial", &b::to_lower_special);
    p.func("ToTitleSpecial", &b::to_title_special);
    p.func("Trim", &b::trim);
    p.func("TrimFunc", &b::trim_func);
    p.func("TrimLeft", &b::trim_left);
    p.func("TrimLeftFunc", &b::trim_left_func);
    p.func("TrimPrefix", &b::trim_prefix);
    p.func("TrimRight", &b::trim_right);
    p.func("TrimRightFunc", &b::trim_right_func);
    p.func("TrimSpace", &b::trim_space);
    p.func("TrimSuffix", &b::trim_suffix);
}

}  // namespace

// The entry point of this file, with external linkage unlike the helpers above. One call registers
// both packages in the same symbol table, so bytes needs no separate registration call.
void bind_strings(bind::SymbolTable& t) {
    bind_strings_package(t);
    bind_bytes_package(t);
}

}  // namespace goi::stdlib
