// Go's fmt scanning: Scan, Scanln, Scanf and their F and S forms, over a
// RuneInput (a string, any io.Reader read one byte at a time, an
// io.RuneScanner used as it is, or the interpreter's os.Stdin).
//
// A Scanner holds one call's state: the runes consumed, the width limit of
// the current operand, whether a newline ends the input (Scanln) or counts
// as space (Scan). Failures unwind as ScanFailure to the entry functions,
// which return them as the call's error with the count of operands stored.
// A script's Scan method receives the Scanner as a fmt.ScanState.
//
//   StringInput in("12 ab");
//   auto [n, err] = fmt::scan_values(in, fmt::ScanMode::kSpace, args);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "interp/bind/package.h"
#include "interp/bind/values.h"
#include "interp/runtime/value.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib::strconv {
struct NumError;
}

namespace goi::stdlib::fmt {

using Rune = std::int32_t;

// Where a scan reads runes. read stores the rune and its size, or returns
// an error (io.EOF at the end); unread puts the last rune back.
class RuneInput {
public:
    virtual ~RuneInput() = default;
    virtual bind::Error read(Rune* r, go::Int* size) = 0;
    virtual void unread() = 0;
};

// A string's runes (Sscan and friends), decoded as Go decodes bad UTF-8.
class StringInput final : public RuneInput {
public:
    explicit StringInput(std::string_view s) : m_s(s) {}
    bind::Error read(Rune* r, go::Int* size) override;
    void unread() override;

private:
    std::string_view m_s;
    std::size_t m_pos = 0;
    std::size_t m_last = 0;  // size of the last rune read, 0 when none
};

// An io.Reader read one byte per Read call, so that nothing beyond the
// scanned text is taken from it (but one rune may be lost between calls).
class ReaderInput final : public RuneInput {
public:
    explicit ReaderInput(go::Interface reader);
    bind::Error read(Rune* r, go::Int* size) override;
    void unread() override;

private:
    bind::Error read_byte(std::uint8_t* b);

    go::Interface m_reader;
    const go::Method* m_read;  // its Read method
    Bytes m_one;               // the one-byte buffer handed to Read
    std::string m_pending;  // bytes read past an invalid sequence
    Rune m_peek = -1;       // the rune unread, or -1
    Rune m_last = -1;       // the last rune read
};

// An io.RuneScanner's own ReadRune and UnreadRune.
class RuneScannerInput final : public RuneInput {
public:
    explicit RuneScannerInput(go::Interface rs);
    bind::Error read(Rune* r, go::Int* size) override;
    void unread() override;

private:
    go::Interface m_rs;
    const go::Method* m_read_rune;    // looked up once per call of the Scan family
    const go::Method* m_unread_rune;
};

// Whether v's dynamic type has ReadRune and UnreadRune (io.RuneScanner).
bool is_rune_scanner(const go::Interface& v);

// Scan / Scanln / Scanf: how newlines count.
enum class ScanMode : std::uint8_t {
    kSpace,  // Scan: newlines are spaces
    kLine,   // Scanln: a newline ends the input
    kFormat  // Scanf: newlines must match the format's
};

std::tuple<go::Int, bind::Error> scan_values(RuneInput& in, ScanMode mode, go::Slice<go::Interface> args);
std::tuple<go::Int, bind::Error> scan_format(RuneInput& in, go::String format, go::Slice<go::Interface> args);

// The fmt.ScanState handle given to Scan methods; valid during the call.
class Scanner;
struct ScanStateHandle {
    Scanner* scanner;

    std::tuple<Rune, go::Int, bind::Error> read_rune();
    bind::Error unread_rune();
    void skip_space();
    std::tuple<go::Slice<std::uint8_t>, bind::Error> token(bool skip_space, bind::Func<bool(Rune)> f);
    std::tuple<go::Int, bool> width();
    std::tuple<go::Int, bind::Error> read(go::Slice<std::uint8_t> b);
};

// Registers Scan ... Fscanf, ScanState, Scanner and the state handle.
void bind_scan(bind::Package& p);

// The descriptions the binding registers: fmt.ScanState and *ss.
void set_scan_types(const bind::TypeDesc* scan_state, const bind::TypeDesc* handle_ptr);

// The errors scanning reports that other packages own: *strconv.NumError
// for a number's syntax or range, strconv.ErrSyntax for a bad quoted
// string (scan_input.cpp, found in the standard table).
bind::Error strconv_num_error(const strconv::NumError& e);
bind::Error strconv_err_syntax();
// os.Stdin as it is now.
go::Interface os_stdin();

}  // namespace goi::stdlib::fmt
