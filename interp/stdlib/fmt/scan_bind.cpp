// The Scan family as scripts see it: fmt.Scan* over the interpreter's
// os.Stdin, Sscan* over strings, Fscan* over any io.Reader (its own
// ReadRune and UnreadRune when it has them), and the ScanState and Scanner
// interfaces.
#include "interp/bind/rtype.h"
#include "interp/stdlib/fmt/scan.h"
#include "interp/stdlib/io/io.h"

namespace goi::stdlib::fmt {

namespace {

using bind::Error;
using go::Int;
using Args = go::Slice<go::Interface>;

// Runs f over the input that suits r and returns what f returns. The input is a local of this
// function, so f must finish with it before returning and must not keep a reference to it.
template <typename F>
std::tuple<Int, Error> with_reader(const go::Interface& r, F f) {
    // Tested first because a rune put back through the reader's own UnreadRune stays with that
    // reader for the next call, whereas one put back into a ReaderInput is gone once that object
    // is destroyed.
    if (is_rune_scanner(r)) {
        RuneScannerInput in(r);
        return f(in);
    }
    ReaderInput in(r);
    return f(in);
}

// os.Stdin is looked up again on each call, so a script that assigns to it affects the next scan.
// The ReaderInput lasts for this call only.
std::tuple<Int, Error> stdin_scan(ScanMode mode, Args a) {
    ReaderInput in(os_stdin());
    return scan_values(in, mode, a);
}

}  // namespace

void bind_scan(bind::Package& p) {
    using bind::basic;
    const bind::TypeDesc* integer = basic(go::Kind::Int);
    const bind::TypeDesc* rune = basic(go::Kind::Int32);
    const bind::TypeDesc* boolean = basic(go::Kind::Bool);
    const bind::TypeDesc* bytes = bind::slice_of(basic(go::Kind::Uint8));
    const bind::TypeDesc* err = bind::error_desc();
    // Built before Scanner, whose Scan method takes this type as its first parameter. The binding
    // test compares the method names in this order.
    const bind::TypeDesc* state = p.interface(
        "ScanState", {{"Read", bind::func_of({bytes}, {integer, err})},
                      {"ReadRune", bind::func_of({}, {rune, integer, err})},
                      {"SkipSpace", bind::func_of({}, {})},
                      {"Token", bind::func_of({boolean, bind::func_of({rune}, {boolean})}, {bytes, err})},
                      {"UnreadRune", bind::func_of({}, {err})},
                      {"Width", bind::func_of({}, {integer, boolean})}});
    p.interface("Scanner", {{"Scan", bind::func_of({state, rune}, {err})}});
    p.handle<ScanStateHandle>("ss")
        .method("Read", &ScanStateHandle::read)
        .method("ReadRune", &ScanStateHandle::read_rune)
        .method("SkipSpace", &ScanStateHandle::skip_space)
        .method("Token", &ScanStateHandle::token)
        .method("UnreadRune", &ScanStateHandle::unread_rune)
        .method("Width", &ScanStateHandle::width);
    // Comes after both registrations, since it hands over the interface and the pointer type of
    // the handle registered just above.
    set_scan_types(state, bind::pointer_to(bind::type_desc<ScanStateHandle>()));

    p.variadic("Scan", [](Args a) { return stdin_scan(ScanMode::kSpace, a); });
    p.variadic("Scanln", [](Args a) { return stdin_scan(ScanMode::kLine, a); });
    p.variadic("Scanf", [](go::String format, Args a) {
        ReaderInput in(os_stdin());
        return scan_format(in, format, a);
    });
    // The StringInput holds only a view of s; the parameter s stays in scope until the scan has
    // returned.
    p.variadic("Sscan", [](go::String s, Args a) {
        StringInput in(s.view());
        return scan_values(in, ScanMode::kSpace, a);
    });
    p.variadic("Sscanln", [](go::String s, Args a) {
        StringInput in(s.view());
        return scan_values(in, ScanMode::kLine, a);
    });
    p.variadic("Sscanf", [](go::String s, go::String format, Args a) {
        StringInput in(s.view());
        return scan_format(in, format, a);
    });
    p.variadic("Fscan", [](io::Reader r, Args a) {
        // Capturing a by reference works because with_reader calls the lambda before it returns
        // and does not store it.
        return with_reader(r.value, [&](RuneInput& in) { return scan_values(in, ScanMode::kSpace, a); });
    });
    p.variadic("Fscanln", [](io::Reader r, Args a) {
        return with_reader(r.value, [&](RuneInput& in) { return scan_values(in, ScanMode::kLine, a); });
    });
    p.variadic("Fscanf", [](io::Reader r, go::String format, Args a) {
        return with_reader(r.value, [&](RuneInput& in) { return scan_format(in, format, a); });
    });
}

}  // namespace goi::stdlib::fmt
