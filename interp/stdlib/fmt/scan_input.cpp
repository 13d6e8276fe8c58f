// The inputs of the Scan family, and the values of other packages that
// scanning reports (found in the standard table when first needed, so that
// fmt's registration does not depend on theirs).
#include <cstring>

#include "interp/bind/dynamic.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/fmt/scan.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/strconv/strconv.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::fmt {

namespace {

using bind::Error;

// Gives null when either the package or the name is absent, so each caller has to choose its own
// fallback.
const bind::Symbol* standard_symbol(std::string_view path, std::string_view name) {
    const auto* pkg = standard_symbols().find(path);
    if (!pkg) return nullptr;
    auto it = pkg->symbols.find(name);
    return it == pkg->symbols.end() ? nullptr : &it->second;
}

// *strconv.NumError in Go's layout.
struct NumErrorValue {
    // The order and types of these fields must follow the Go struct (Func, Num, Err), because the
    // object is handed out under the registered NumError type.
    go::String func;
    go::String num;
    Error err;
};

// Reads the variable through its address at each call, so the result is the error value it holds
// now. Without a symbol or address, an error made from the bare name is returned instead.
Error strconv_var(const char* name) {
    const bind::Symbol* s = standard_symbol("strconv", name);
    if (!s || !s->addr) return errors::make(name);
    return *static_cast<Error*>(s->addr);
}

const bind::TypeDesc* rune_reader_sig() {
    static const bind::TypeDesc* sig =
        bind::func_of({}, {bind::basic(go::Kind::Int32), bind::basic(go::Kind::Int), bind::error_desc()});
    return sig;
}
const bind::TypeDesc* unread_sig() {
    static const bind::TypeDesc* sig = bind::func_of({}, {bind::error_desc()});
    return sig;
}

}  // namespace

// Only kRange selects ErrRange; every other code is reported as ErrSyntax. If the NumError type is
// not in the table, the error keeps just its message text.
Error strconv_num_error(const strconv::NumError& e) {
    const bind::Symbol* t = standard_symbol("strconv", "NumError");
    Error cause = e.err == strconv::Err::kRange ? strconv_var("ErrRange") : strconv_var("ErrSyntax");
    if (!t) return errors::make(e.error());
    // The pointer type is resolved on the first call that gets here and reused afterwards.
    static const go::Type* ptr = bind::runtime_type(bind::pointer_to(t->type));
    auto* v = static_cast<NumErrorValue*>(go::alloc(sizeof(NumErrorValue)));
    *v = NumErrorValue{go::String::from(e.func.view()), go::String::from(e.num.view()), cause};
    go::Interface out;
    out.type = ptr;
    out.data = v;
    return out;
}

Error strconv_err_syntax() { return strconv_var("ErrSyntax"); }

// Returns an empty interface when the table has no os.Stdin.
go::Interface os_stdin() {
    const bind::Symbol* s = standard_symbol("os", "Stdin");
    if (!s || !s->addr) return {};
    static const go::Type* t = bind::runtime_type(s->type);
    go::Interface v;
    v.type = t;
    // Copies the pointer stored in the variable, not the variable's address, so the returned
    // interface refers to the file that os.Stdin named at this moment.
    std::memcpy(&v.data, s->addr, sizeof(void*));
    return v;
}

// The type is tested first so that an empty interface yields false without a method lookup. Both
// methods must be found with these exact signatures.
bool is_rune_scanner(const go::Interface& v) {
    return v.type && bind::method_of(v.type, "ReadRune", rune_reader_sig()) &&
           bind::method_of(v.type, "UnreadRune", unread_sig());
}

// ---------------------------------------------------------------------------

Error StringInput::read(Rune* r, go::Int* size) {
    if (m_pos >= m_s.size()) {
        // Clears the step so that an unread after the end does not move back over the final rune.
        m_last = 0;
        return io::eof();
    }
    utf8::Decoded d = utf8::decode(m_s.substr(m_pos));
    *r = d.rune;
    *size = d.size;
    m_last = static_cast<std::size_t>(d.size);
    // For "é", two bytes long, the position goes from 0 to 2 and m_last is 2, so unread returns to
    // 0.
    m_pos += m_last;
    return {};
}

void StringInput::unread() {
    m_pos -= m_last;
    // A second unread in a row then moves nothing.
    m_last = 0;
}

ReaderInput::ReaderInput(go::Interface reader)
    : m_reader(reader), m_read(bind::method_of(reader.type, "Read")), m_one(make_bytes(1)) {}

Error ReaderInput::read_byte(std::uint8_t* b) {
    // Bytes handed back by an earlier decode precede whatever the reader still holds, so they are
    // used up first to keep the stream in order.
    if (!m_pending.empty()) {
        *b = static_cast<std::uint8_t>(m_pending[0]);
        m_pending.erase(0, 1);
        return {};
    }
    if (!m_read) go::raise(go::ErrorCode::NilDereference);
    // io.ReadFull of one byte: Read until it yields the byte or fails.
    for (;;) {
        auto [n, err] = bind::call_method<std::tuple<go::Int, Error>>(m_reader, m_read, m_one);
        // A byte that arrives together with an error is delivered and the error is not kept; a
        // later Read has to report it again. No byte and no error means another try.
        if (n >= 1) {
            *b = m_one.ptr[0];
            return {};
        }
        if (err) return err;
    }
}

Error ReaderInput::read(Rune* r, go::Int* size) {
    if (m_peek >= 0) {
        *r = m_peek;
        *size = utf8::rune_len(m_peek);
        m_last = m_peek;
        m_peek = -1;
        return {};
    }
    std::uint8_t buf[utf8::kUtfMax];
    // A failure here, io.EOF included, is returned unchanged, as no byte of a new rune has been
    // taken.
    if (Error err = read_byte(&buf[0])) return err;
    go::Int n = 1;
    if (buf[0] >= utf8::kRuneSelf) {
        // Takes one byte at a time until the sequence can be decoded: E2 82 AC needs three rounds
        // in all, and nothing after AC is read.
        while (n < utf8::kUtfMax && !utf8::full(buf, n)) {
            Error err = read_byte(&buf[n]);
            if (err) {
                // Input that ends inside a sequence is not an error yet: the bytes gathered so far
                // are decoded below.
                if (io::is(err, io::eof())) break;
                return err;
            }
            ++n;
        }
    }
    utf8::Decoded d = utf8::decode(buf, n);
    // Returns bytes that were read but do not belong to the decoded rune. With E2 41, n is 2 and
    // the bad E2 takes size 1, so 41 goes to m_pending and the next read gives 'A'. Inserting at
    // the front keeps these bytes ahead of later ones already waiting.
    if (d.size < n) m_pending.insert(0, reinterpret_cast<const char*>(buf + d.size), static_cast<std::size_t>(n - d.size));
    *r = d.rune;
    *size = d.size;
    m_last = d.rune;
    return {};
}

void ReaderInput::unread() {
    if (m_last >= 0) m_peek = m_last;
    // Only one rune can be put back; a repeated call leaves m_peek as it is.
    m_last = -1;
}

RuneScannerInput::RuneScannerInput(go::Interface rs)
    : m_rs(rs),
      m_read_rune(bind::method_of(rs.type, "ReadRune", rune_reader_sig())),
      m_unread_rune(bind::method_of(rs.type, "UnreadRune", unread_sig())) {}

Error RuneScannerInput::read(Rune* r, go::Int* size) {
    if (!m_read_rune) go::raise(go::ErrorCode::NilDereference);
    auto [rr, sz, err] = bind::call_method<std::tuple<Rune, go::Int, Error>>(m_rs, m_read_rune);
    *r = rr;
    *size = sz;
    // The rune and size are stored even when there is an error, so callers should check the error
    // before using them.
    return err;
}

// RuneInput::unread has no result, so an error from the script's UnreadRune is dropped here.
void RuneScannerInput::unread() {
    if (!m_unread_rune) go::raise(go::ErrorCode::NilDereference);
    (void)bind::call_method<Error>(m_rs, m_unread_rune);
}

}  // namespace goi::stdlib::fmt
