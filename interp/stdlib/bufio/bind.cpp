// Package bufio: Scanner (with ScanLines, ScanWords, ScanRunes, ScanBytes
// or a script SplitFunc, Buffer and Go's errors), Reader (Read, ReadByte,
// UnreadByte, ReadRune, UnreadRune, ReadString, ReadBytes, ReadSlice,
// ReadLine, Peek, Buffered, Discard) and Writer (Write, WriteString,
// WriteByte, WriteRune, Flush, Buffered, Available, Size) over any
// io.Reader or io.Writer. The package's split functions are run directly
// when a Scanner uses them; a script's is called through its func value.
#include "interp/stdlib/bufio/bind.h"

#include <cstring>

#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib {

namespace {

using bind::Error;
using go::Int;

// Fields are filled by position in sentinels(), so a new error has to go in at the same place in
// both lists.
struct Sentinels {
    Error too_long, negative_advance, advance_too_far, bad_read_count, final_token, buffer_full, negative_count,
        invalid_unread_byte, invalid_unread_rune;
};
// Built on the first call and kept for the life of the program. bind_bufio() exports the address
// of each field as a package variable, and the code here returns or tests those same fields.
Sentinels& sentinels() {
    static Sentinels s{errors::make("bufio.Scanner: token too long"),
                       errors::make("bufio.Scanner: SplitFunc returns negative advance count"),
                       errors::make("bufio.Scanner: SplitFunc returns advance count beyond input"),
                       errors::make("bufio.Scanner: Read returned impossible count"),
                       errors::make("final token"),
                       errors::make("bufio: buffer full"),
                       errors::make("bufio: negative count"),
                       errors::make("bufio: invalid use of UnreadByte"),
                       errors::make("bufio: invalid use of UnreadRune")};
    return s;
}

// Default limit on the Scanner's buffer, not on the token alone: the line terminator has to fit in
// these bytes too, unless input ends first.
constexpr Int kMaxTokenSize = 64 * 1024;
constexpr Int kStartBufSize = 4096;
constexpr int kMaxEmptyReads = 100;

// Like Go's b[from:to]: shares the memory of b, and the capacity runs on to the end of b's
// capacity instead of stopping at to. Nothing is range checked, so callers must pass 0 <= from <=
// to.
Bytes sub(Bytes b, Int from, Int to) { return Bytes{b.ptr + from, to - from, b.cap - from}; }

// ---------------------------------------------------------------------------
// Split functions.

using SplitResult = std::tuple<Int, Bytes, Error>;

// Takes a decoded code point, not a raw byte: 0x85 and 0xA0 count as space here, yet the same
// values also occur as continuation bytes inside longer runes.
bool is_space(std::uint32_t r) {
    if (r <= 0xFF) return r == ' ' || (r >= '\t' && r <= '\r') || r == 0x85 || r == 0xA0;
    if (r >= 0x2000 && r <= 0x200a) return true;
    return r == 0x1680 || r == 0x2028 || r == 0x2029 || r == 0x202f || r == 0x205f || r == 0x3000;
}

// One UTF-8 rune at the front of p: its value and width (U+FFFD, 1 when
// invalid); full: whether p holds enough bytes to tell.
std::uint32_t decode(const std::uint8_t* p, Int n, Int* width, bool* full) {
    *full = true;
    // Reads p[0] unconditionally, so n must be at least 1.
    std::uint8_t c = p[0];
    if (c < 0x80) {
        *width = 1;
        return c;
    }
    // Sequence length from the lead byte. Continuation bytes and 0xC0/0xC1, which could only start
    // overlong forms, give 0; bytes above 0xF4 fall into the 3 case and are rejected by the next
    // test.
    int need = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (need == 0 || c > 0xF4) {
        *width = 1;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte. For E2 82 AC, need is 3, the mask is 0x0F and r
    // starts as 2; the loop then makes it 0x82 and finally 0x20AC.
    std::uint32_t r = c & (0xFF >> (need + 1));
    for (int i = 1; i < need; ++i) {
        // Running out of bytes is reported only when all bytes so far were valid. E2 82 alone
        // gives full = false, while E2 41 fails the range check below and stays full, since more
        // input could not repair it.
        if (i >= n) {
            *full = false;
            *width = 1;
            return 0xFFFD;
        }
        std::uint8_t b = p[i];
        std::uint8_t lo = 0x80, hi = 0xBF;
        // The second byte has a narrower range after four lead bytes: E0 and F0 would otherwise
        // allow overlong forms, ED surrogates, and F4 values above 0x10FFFF.
        if (i == 1) {
            if (c == 0xE0) lo = 0xA0;
            else if (c == 0xED) hi = 0x9F;
            else if (c == 0xF0) lo = 0x90;
            else if (c == 0xF4) hi = 0x8F;
        }
        if (b < lo || b > hi) {
            *width = 1;
            return 0xFFFD;
        }
        r = r << 6 | (b & 0x3F);
    }
    *width = need;
    return r;
}

// Split function for lines: the token leaves out the newline and one '\r' before it, while the
// advance covers both. For "ab\r\ncd" the newline is at 3, so the advance is 4 and the token "ab".
// A zero advance with a null token asks scan() for more data.
SplitResult scan_lines(Bytes data, bool at_eof) {
    if (at_eof && data.len == 0) return {0, Bytes{}, Error{}};
    auto drop_cr = [](Bytes b) {
        if (b.len > 0 && b.ptr[b.len - 1] == '\r') --b.len;
        return b;
    };
    // A blank line gives a token of length 0 whose pointer is still set; scan() tests the pointer,
    // so blank lines are delivered and not mistaken for "need more data".
    if (const void* nl = data.len ? std::memchr(data.ptr, '\n', static_cast<std::size_t>(data.len)) : nullptr) {
        Int i = static_cast<const std::uint8_t*>(nl) - data.ptr;
        return {i + 1, drop_cr(sub(data, 0, i)), Error{}};
    }
    // The last line may lack its newline; at the end of input whatever is left becomes the token.
    if (at_eof) return {data.len, drop_cr(data), Error{}};
    return {0, Bytes{}, Error{}};
}

// Split function for words: skips leading space, then runs to the next space and consumes that one
// as well. For "  hi there" start is 2, the space is found at 4, the advance is 5 and the token is
// "hi".
SplitResult scan_words(Bytes data, bool at_eof) {
    Int start = 0, width = 0;
    bool full = true;
    for (; start < data.len; start += width)
        if (!is_space(decode(data.ptr + start, data.len - start, &width, &full))) break;
    for (Int i = start; i < data.len; i += width) {
        if (is_space(decode(data.ptr + i, data.len - i, &width, &full))) return {i + width, sub(data, start, i), Error{}};
    }
    if (at_eof && data.len > start) return {data.len, sub(data, start, data.len), Error{}};
    // No complete word yet. Advancing by start drops the leading space already seen, so that it
    // doesn't take up buffer room while the rest of the word is read.
    return {start, Bytes{}, Error{}};
}

// Split function for single runes. It reads data.ptr[0] when not at the end of input, which relies
// on scan() calling a split function with empty data only once an error or EOF is recorded.
SplitResult scan_runes(Bytes data, bool at_eof) {
    if (at_eof && data.len == 0) return {0, Bytes{}, Error{}};
    if (data.ptr[0] < 0x80) return {1, sub(data, 0, 1), Error{}};
    Int width = 0;
    bool full = true;
    decode(data.ptr, data.len, &width, &full);
    // A width above 1 means a valid sequence, including a properly encoded U+FFFD. Width 1 at this
    // point is either a bad byte or a sequence cut off by the end of data.
    if (width > 1) return {width, sub(data, 0, width), Error{}};
    if (!at_eof && !full) return {0, Bytes{}, Error{}};
    // Each bad byte becomes an encoded U+FFFD while the advance is only 1, so a truncated E2 82 at
    // the end of input yields two such tokens. The three bytes are allocated once and shared by
    // later calls.
    static Bytes error_rune = [] {
        Bytes b = make_bytes(std::string_view("\xEF\xBF\xBD"));
        return b;
    }();
    return {1, error_rune, Error{}};
}

SplitResult scan_bytes(Bytes data, bool at_eof) {
    if (at_eof && data.len == 0) return {0, Bytes{}, Error{}};
    return {1, sub(data, 0, 1), Error{}};
}

using SplitFn = SplitResult (*)(Bytes, bool);
// Func values of the four package split functions, filled in by bind_bufio() and used by
// scanner_split() to recognise them.
const vm::Function* g_split_fns[4];
// The order is shared with names in bind_bufio(), g_split_fns and Scanner::builtin; an entry moved
// in one place has to move in the others.
constexpr SplitFn kSplits[4] = {&scan_lines, &scan_words, &scan_runes, &scan_bytes};

// ---------------------------------------------------------------------------
// Scanner.

struct Scanner {
    io::Reader r;
    bind::Func<SplitResult(Bytes, bool)> split;  // null: builtin[kind]
    Bytes buf;
    Bytes token;
    Error err;
    // empties counts successive empty tokens returned without progress after the reader has ended;
    // max_token caps the growth of buf.
    Int start, end, max_token, empties;
    std::int32_t builtin;  // index into kSplits when split is null
    bool scan_called, done;
};

// The first real error sticks, but EOF gives way to a later one, so an error raised by the split
// function on the final data still reaches Err().
void set_err(Scanner* s, Error e) {
    if (s->err.is_nil() || io::is(s->err, io::eof())) s->err = e;
}

SplitResult run_split(Scanner* s, Bytes data, bool at_eof) {
    if (s->split.is_nil()) return kSplits[s->builtin](data, at_eof);
    return s->split(data, at_eof);
}

// Alternates between offering the unread window to the split function and reading more, until a
// token appears or input ends. A recorded read error doesn't stop it at once: the split function
// first gets to use up the remaining bytes with at_eof set.
bool scan(Scanner* s) {
    if (s->done) return false;
    s->scan_called = true;
    for (;;) {
        // With an error recorded, the split function is called even on an empty window, which
        // gives it the chance to emit a closing token.
        if (s->end > s->start || !s->err.is_nil()) {
            auto [advance, token, err] = run_split(s, sub(s->buf, s->start, s->end), !s->err.is_nil());
            if (!err.is_nil()) {
                // The final-token error is a signal to stop, not a failure: its token is
                // delivered, err is left alone, and done makes the next call return false.
                if (io::is(err, sentinels().final_token)) {
                    s->token = token;
                    s->done = true;
                    return true;
                }
                set_err(s, err);
                return false;
            }
            // A script's split function can return any number, so the advance is checked against
            // the window before start moves; otherwise start could leave the range up to end.
            if (advance < 0) {
                set_err(s, sentinels().negative_advance);
                return false;
            }
            if (advance > s->end - s->start) {
                set_err(s, sentinels().advance_too_far);
                return false;
            }
            // The advance applies even when the token is null, which is how scan_words() discards
            // leading space.
            s->start += advance;
            s->token = token;
            if (token.ptr) {
                // Before the end of input, or with a positive advance, the count restarts. After
                // it, a split function that keeps returning tokens with zero advance would loop
                // for good, so the 101st in a row panics.
                if (s->err.is_nil() || advance > 0) {
                    s->empties = 0;
                } else if (++s->empties > kMaxEmptyReads) {
                    throw bind::HostPanic("bufio.Scan: too many empty tokens without progressing");
                }
                return true;
            }
        }
        if (!s->err.is_nil()) {
            s->start = s->end = 0;
            return false;
        }
        // Slides the unread bytes to the front when the buffer has no room at its end or more than
        // half of it is already consumed. This frees space before growth is considered.
        if (s->start > 0 && (s->end == s->buf.len || s->start > s->buf.len / 2)) {
            std::memmove(s->buf.ptr, s->buf.ptr + s->start, static_cast<std::size_t>(s->end - s->start));
            s->end -= s->start;
            s->start = 0;
        }
        // Still full after the slide means that start was 0 and the whole buffer is one unfinished
        // token. With the defaults it grows 4096, 8192, 16384, 32768, 65536; a full buffer at the
        // limit ends the scan with too_long.
        if (s->end == s->buf.len) {
            if (s->buf.len >= s->max_token) {
                set_err(s, sentinels().too_long);
                return false;
            }
            Int size = s->buf.len ? s->buf.len * 2 : kStartBufSize;
            if (size > s->max_token) size = s->max_token;
            Bytes nb = make_bytes(size);
            if (s->end > s->start) std::memcpy(nb.ptr, s->buf.ptr + s->start, static_cast<std::size_t>(s->end - s->start));
            s->buf = nb;
            s->end -= s->start;
            s->start = 0;
        }
        for (int loop = 0;;) {
            auto [n, err] = io::read(s->r, sub(s->buf, s->end, s->buf.len));
            // The count comes from an arbitrary reader and must fit the space offered, or end
            // would pass the buffer.
            if (n < 0 || s->buf.len - s->end < n) {
                set_err(s, sentinels().bad_read_count);
                break;
            }
            // Counted before the error is looked at, because a reader may return data together
            // with EOF.
            s->end += n;
            if (!err.is_nil()) {
                set_err(s, err);
                break;
            }
            if (n > 0) {
                s->empties = 0;
                break;
            }
            // A read of 0 bytes without an error is legal, so it is retried; the 101st in a row
            // becomes an error instead of an endless loop.
            if (++loop > kMaxEmptyReads) {
                set_err(s, errors::make("multiple Read calls return no data or error"));
                break;
            }
        }
    }
}

// Must come before the first scan(). Passing one of the package's own functions is detected by its
// closure and stored as an index, so run_split() calls the C++ code directly; any other function
// is kept as a func value.
void scanner_split(Scanner* s, bind::Func<SplitResult(Bytes, bool)> f) {
    if (s->scan_called) throw bind::HostPanic("Split called after Scan");
    for (int i = 0; i < 4; ++i) {
        if (g_split_fns[i] && f.closure() == g_split_fns[i]->closure) {
            s->split = {};
            s->builtin = i;
            return;
        }
    }
    s->split = f;
}

// ---------------------------------------------------------------------------
// Reader.

struct Reader {
    io::Reader rd;
    Bytes buf;
    Int r, w;
    Error err;
    // What UnreadByte and UnreadRune restore; -1 means there is nothing to undo.
    Int last_byte, last_rune_size;
};

// Hands over the pending error and clears it, so it is reported once and a later call goes back to
// the underlying reader.
Error read_err(Reader* b) {
    Error e = b->err;
    b->err = {};
    return e;
}

// Reads a new chunk into the buffer (at least one Read that returns data
// or an error, up to 100 empty reads).
void fill(Reader* b) {
    // Moves the unread bytes to the front, so callers must not keep absolute positions in buf
    // across a fill(), and slices handed out earlier may change.
    if (b->r > 0) {
        std::memmove(b->buf.ptr, b->buf.ptr + b->r, static_cast<std::size_t>(b->w - b->r));
        b->w -= b->r;
        b->r = 0;
    }
    // Callers have to make sure there is room: they call fill() only when fewer than buf.len bytes
    // are unread.
    if (b->w >= b->buf.len) throw bind::HostPanic("bufio: tried to fill full buffer");
    for (int i = kMaxEmptyReads; i > 0; --i) {
        auto [n, err] = io::read(b->rd, sub(b->buf, b->w, b->buf.len));
        if (n < 0) throw bind::HostPanic("bufio: reader returned negative count from Read");
        b->w += n;
        if (!err.is_nil()) {
            b->err = err;
            return;
        }
        if (n > 0) return;
    }
    b->err = errors::make("multiple Read calls return no data or error");
}

// Does at most one read on the underlying reader and may return fewer bytes than p holds. Buffered
// bytes go out first; a pending error is returned only when none are left.
std::tuple<Int, Error> reader_read(Reader* b, Bytes p) {
    if (p.len == 0) {
        if (b->w > b->r) return {0, Error{}};
        return {0, read_err(b)};
    }
    if (b->r == b->w) {
        if (!b->err.is_nil()) return {0, read_err(b)};
        // With an empty buffer and a request at least as large as it, the data goes straight into
        // p, saving a copy. last_byte is recorded because the byte never passes through buf.
        if (p.len >= b->buf.len) {
            auto [n, err] = io::read(b->rd, p);
            if (n > 0) {
                b->last_byte = p.ptr[n - 1];
                b->last_rune_size = -1;
            }
            return {n, err};
        }
        b->r = b->w = 0;
        auto [n, err] = io::read(b->rd, b->buf);
        if (n == 0) return {0, err};
        b->w += n;
        // An error that came along with data is kept for the next call, since this one returns the
        // bytes with no error.
        b->err = err;
    }
    Int n = std::min(p.len, b->w - b->r);
    std::memcpy(p.ptr, b->buf.ptr + b->r, static_cast<std::size_t>(n));
    b->r += n;
    b->last_byte = b->buf.ptr[b->r - 1];
    b->last_rune_size = -1;
    return {n, Error{}};
}

std::tuple<std::uint8_t, Error> reader_read_byte(Reader* b) {
    b->last_rune_size = -1;
    while (b->r == b->w) {
        if (!b->err.is_nil()) return {0, read_err(b)};
        fill(b);
    }
    std::uint8_t c = b->buf.ptr[b->r++];
    b->last_byte = c;
    return {c, Error{}};
}

// Fills until the front holds a whole rune, then decodes it. An invalid or cut-off sequence gives
// U+FFFD with size 1, so just one byte is consumed.
std::tuple<std::int32_t, Int, Error> reader_read_rune(Reader* b) {
    // Four bytes are enough for any rune, so decoding ahead is needed only with fewer. The loop
    // ends when the bytes settle the question, an error is pending or the buffer is full.
    while (b->r + 4 > b->w) {
        bool full = true;
        Int width = 0;
        if (b->w > b->r) decode(b->buf.ptr + b->r, b->w - b->r, &width, &full);
        if (b->w > b->r && full) break;
        if (!b->err.is_nil() || b->w - b->r >= b->buf.len) break;
        fill(b);
    }
    b->last_rune_size = -1;
    if (b->r == b->w) return {0, 0, read_err(b)};
    Int size = 1;
    bool full = true;
    std::uint32_t r = b->buf.ptr[b->r];
    if (r >= 0x80) r = decode(b->buf.ptr + b->r, b->w - b->r, &size, &full);
    b->r += size;
    b->last_byte = b->buf.ptr[b->r - 1];
    b->last_rune_size = size;
    return {static_cast<std::int32_t>(r), size, Error{}};
}

// The bytes up to and including delim within the buffer (ReadSlice).
std::tuple<Bytes, Error> reader_read_slice(Reader* b, std::uint8_t delim) {
    Int s = 0;
    for (;;) {
        // s is the number of unread bytes already searched, counted from r, so each round looks
        // only at new data. Being relative to r, it stays right when fill() slides the buffer.
        const void* at = b->w > b->r + s ? std::memchr(b->buf.ptr + b->r + s, delim, static_cast<std::size_t>(b->w - b->r - s)) : nullptr;
        if (at) {
            Int i = static_cast<const std::uint8_t*>(at) - (b->buf.ptr + b->r);
            Bytes line = sub(b->buf, b->r, b->r + i + 1);
            b->r += i + 1;
            if (line.len > 0) b->last_byte = line.ptr[line.len - 1], b->last_rune_size = -1;
            return {line, Error{}};
        }
        // Input ended without the delimiter: the rest is returned together with the error.
        if (!b->err.is_nil()) {
            Bytes line = sub(b->buf, b->r, b->w);
            b->r = b->w;
            if (line.len > 0) b->last_byte = line.ptr[line.len - 1], b->last_rune_size = -1;
            return {line, read_err(b)};
        }
        // Only possible with r at 0 and w at buf.len, so the whole buffer is the fragment. It is
        // marked consumed and returned with buffer_full, which reader_read_bytes() and
        // reader_read_line() take as "more follows".
        if (b->w - b->r >= b->buf.len) {
            b->r = b->w;
            Bytes line = b->buf;
            b->last_byte = line.ptr[line.len - 1];
            b->last_rune_size = -1;
            return {line, sentinels().buffer_full};
        }
        s = b->w - b->r;
        fill(b);
    }
}

// ReadBytes: whole lines of any length, copied.
std::tuple<Bytes, Error> reader_read_bytes(Reader* b, std::uint8_t delim) {
    std::string acc;
    for (;;) {
        auto [frag, err] = reader_read_slice(b, delim);
        acc.append(reinterpret_cast<const char*>(frag.ptr), static_cast<std::size_t>(frag.len));
        // buffer_full only means that the line is longer than the buffer, so collecting goes on;
        // any other result, nil included, ends it with what has been gathered.
        if (!io::is(err, sentinels().buffer_full)) return {make_bytes(acc), err};
    }
}

// Returns a line without its ending; the bool is true when the line did not fit and continues in
// the next call. The slice points into buf, so a later read may overwrite it.
std::tuple<Bytes, bool, Error> reader_read_line(Reader* b) {
    auto [line, err] = reader_read_slice(b, '\n');
    if (io::is(err, sentinels().buffer_full)) {
        // A '\r' at the very end of a full buffer may be half of "\r\n". It is put back, so that
        // the next call sees it next to the '\n' and can strip both.
        if (line.len > 0 && line.ptr[line.len - 1] == '\r') {
            --b->r;
            --line.len;
        }
        return {line, true, Error{}};
    }
    if (line.len == 0) {
        if (!err.is_nil()) line = Bytes{};
        return {line, false, err};
    }
    // A last line without a newline arrives with an error; it is dropped here because data and an
    // error are not returned together.
    err = {};
    if (line.ptr[line.len - 1] == '\n') {
        Int drop = 1;
        if (line.len > 1 && line.ptr[line.len - 2] == '\r') drop = 2;
        line.len -= drop;
    }
    return {line, false, err};
}

// Returns up to n bytes without moving r. The slice points into buf. Asking for more than the
// buffer can hold gives what is there plus buffer_full; a short result otherwise carries the
// pending read error.
std::tuple<Bytes, Error> reader_peek(Reader* b, Int n) {
    if (n < 0) return {Bytes{}, sentinels().negative_count};
    // Peeking may slide the buffer through fill(), so a preceding read can no longer be undone.
    b->last_byte = -1;
    b->last_rune_size = -1;
    while (b->w - b->r < n && b->w - b->r < b->buf.len && b->err.is_nil()) fill(b);
    if (n > b->buf.len) return {sub(b->buf, b->r, b->w), sentinels().buffer_full};
    Error err;
    Int avail = b->w - b->r;
    if (avail < n) {
        n = avail;
        err = read_err(b);
        if (err.is_nil()) err = sentinels().buffer_full;
    }
    return {sub(b->buf, b->r, b->r + n), err};
}

// ---------------------------------------------------------------------------
// Writer.

struct Writer {
    io::Writer wr;
    Bytes buf;
    Int n;
    Error err;
};

Error writer_flush(Writer* b) {
    if (!b->err.is_nil()) return b->err;
    if (b->n == 0) return {};
    auto [n, err] = io::write_bytes(b->wr, sub(b->buf, 0, b->n));
    // A writer that takes fewer bytes without giving an error is treated as failed, so the loss is
    // not silent.
    if (n < b->n && err.is_nil()) err = io::short_write();
    if (!err.is_nil()) {
        // After a partial write the unwritten tail moves to the front, so Buffered still counts
        // what was not accepted.
        if (n > 0 && n < b->n) std::memmove(b->buf.ptr, b->buf.ptr + n, static_cast<std::size_t>(b->n - n));
        b->n -= n;
        b->err = err;
        return err;
    }
    b->n = 0;
    return {};
}

// Copies p into the buffer, flushing whenever it fills, and returns how many bytes of p were
// taken. With 4096 bytes of buffer, 4000 of them used, and a 200-byte p, 96 fill it up, a flush
// empties it and the other 104 stay buffered.
std::tuple<Int, Error> writer_write(Writer* b, std::string_view p) {
    Int nn = 0;
    while (static_cast<Int>(p.size()) > b->buf.len - b->n && b->err.is_nil()) {
        Int k = 0;
        if (b->n == 0) {
            // Large write, empty buffer: write directly.
            auto [n, err] = io::write(b->wr, p);
            k = n;
            b->err = err;
        } else {
            k = b->buf.len - b->n;
            std::memcpy(b->buf.ptr + b->n, p.data(), static_cast<std::size_t>(k));
            b->n += k;
            // The result needs no check here: a failure is stored in b->err, which ends the loop
            // and is returned below.
            writer_flush(b);
        }
        nn += k;
        p.remove_prefix(static_cast<std::size_t>(k));
    }
    if (!b->err.is_nil()) return {nn, b->err};
    std::memcpy(b->buf.ptr + b->n, p.data(), p.size());
    b->n += static_cast<Int>(p.size());
    return {nn + static_cast<Int>(p.size()), Error{}};
}

// Copies a value into go::alloc memory, so that the pointer given to the script outlives this
// call.
template <typename T>
T* heap(const T& v) {
    auto* p = static_cast<T*>(go::alloc(sizeof(T)));
    *p = v;
    return p;
}

Reader* new_reader(io::Reader r, Int size) {
    // The 16-byte minimum keeps room for a whole rune in reader_read_rune() and for the step back
    // in reader_read_line().
    if (size < 16) size = 16;
    return heap(Reader{r, make_bytes(size), 0, 0, Error{}, -1, -1});
}

Writer* new_writer(io::Writer w, Int size) {
    if (size <= 0) size = 4096;
    return heap(Writer{w, make_bytes(size), 0, Error{}});
}

}  // namespace

// Registers the package's symbols in t. It also fills g_split_fns, without which scanner_split()
// would treat the package's split functions like a script's.
void bind_bufio(bind::SymbolTable& t) {
    bind::Package p(t, "bufio/bufio");
    Sentinels& s = sentinels();
    p.var("ErrTooLong", &s.too_long);
    p.var("ErrNegativeAdvance", &s.negative_advance);
    p.var("ErrAdvanceTooFar", &s.advance_too_far);
    p.var("ErrBadReadCount", &s.bad_read_count);
    p.var("ErrFinalToken", &s.final_token);
    p.var("ErrBufferFull", &s.buffer_full);
    p.var("ErrNegativeCount", &s.negative_count);
    p.var("ErrInvalidUnreadByte", &s.invalid_unread_byte);
    p.var("ErrInvalidUnreadRune", &s.invalid_unread_rune);
    p.constant("MaxScanTokenSize", constant::Value::make_int64(kMaxTokenSize));
    const char* names[4] = {"ScanLines", "ScanWords", "ScanRunes", "ScanBytes"};
    for (int i = 0; i < 4; ++i) {
        bind::BoundFn b = bind::bind_function(kSplits[i]);
        // The same function object is remembered and published, so a script passing
        // bufio.ScanWords hands back a closure that scanner_split() can match.
        g_split_fns[i] = p.make_function(std::string("bufio.") + names[i], b);
        t.add("bufio/bufio", names[i], bind::Symbol::function(b.signature, g_split_fns[i]));
    }
    p.type_symbol("SplitFunc", bind::type_desc<bind::Func<SplitResult(Bytes, bool)>>());

    p.type<Scanner>("Scanner")
        .method("Scan", &scan)
        .method("Text", [](Scanner* s) { return make_string(view(s->token)); })
        .method("Bytes", [](Scanner* s) { return s->token; })
        .method("Err", [](Scanner* s) { return io::is(s->err, io::eof()) ? Error{} : s->err; })
        .method("Split", &scanner_split)
        .method("Buffer", [](Scanner* s, Bytes buf, Int max) {
            if (s->scan_called) throw bind::HostPanic("Buffer called after Scan");
            // Uses the full capacity and ignores the length: a slice of length 0 and capacity 1024
            // gives a 1024-byte buffer. It is replaced by a larger one only while it is smaller
            // than max.
            s->buf = Bytes{buf.ptr, buf.cap, buf.cap};
            s->max_token = max;
        });
    p.func("NewScanner", [](io::Reader r) {
        // Only two fields are set; the rest depend on go::alloc returning zeroed memory. Zero
        // there means an empty buffer, no error, a null split and builtin 0, which is scan_lines.
        auto* s = static_cast<Scanner*>(go::alloc(sizeof(Scanner)));
        s->r = r;
        s->max_token = kMaxTokenSize;
        return s;
    });

    p.type<Reader>("Reader")
        .method("Read", &reader_read)
        .method("ReadByte", &reader_read_byte)
        .method("UnreadByte", [](Reader* b) {
            // Refused when there is no byte to restore, or when unread data starts at position 0
            // and leaves no room in front of it.
            if (b->last_byte < 0 || (b->r == 0 && b->w > 0)) return sentinels().invalid_unread_byte;
            if (b->r > 0) --b->r;
            else b->w = 1;
            // The byte is written back, not just uncovered, because after a direct read into the
            // caller's slice it was never in buf. In that case r and w may both be 0, and w = 1
            // makes room for it.
            b->buf.ptr[b->r] = static_cast<std::uint8_t>(b->last_byte);
            b->last_byte = -1;
            b->last_rune_size = -1;
            return Error{};
        })
        .method("ReadRune", &reader_read_rune)
        .method("UnreadRune", [](Reader* b) {
            // Valid only straight after a successful ReadRune, since the other read methods set
            // last_rune_size to -1. The bytes are still in buf, so moving r back is enough.
            if (b->last_rune_size < 0 || b->r < b->last_rune_size) return sentinels().invalid_unread_rune;
            b->r -= b->last_rune_size;
            b->last_byte = -1;
            b->last_rune_size = -1;
            return Error{};
        })
        .method("ReadSlice", &reader_read_slice)
        .method("ReadBytes", &reader_read_bytes)
        .method("ReadString", [](Reader* b, std::uint8_t delim) {
            auto [bytes, err] = reader_read_bytes(b, delim);
            return std::make_tuple(make_string(view(bytes)), err);
        })
        .method("ReadLine", &reader_read_line)
        .method("Peek", &reader_peek)
        .method("Buffered", [](Reader* b) { return b->w - b->r; })
        .method("Size", [](Reader* b) { return b->buf.len; })
        .method("Discard", [](Reader* b, Int n) {
            if (n < 0) return std::make_tuple(Int{0}, sentinels().negative_count);
            Int remain = n;
            for (;;) {
                // Drops what is buffered, then refills until n bytes are gone. If an error comes
                // first, the count actually skipped is returned with it: 10 asked with 7 available
                // gives 7 and the error.
                Int skip = std::min(b->w - b->r, remain);
                b->r += skip;
                remain -= skip;
                if (remain == 0) return std::make_tuple(n, Error{});
                if (!b->err.is_nil()) return std::make_tuple(n - remain, read_err(b));
                fill(b);
            }
        })
        .method("Reset", [](Reader* b, io::Reader r) {
            *b = Reader{r, b->buf, 0, 0, Error{}, -1, -1};
        });
    p.func("NewReader", [](io::Reader r) { return new_reader(r, 4096); })
        .func("NewReaderSize", [](io::Reader r, Int size) { return new_reader(r, size); });

    p.type<Writer>("Writer")
        .method("Write", [](Writer* b, Bytes d) { return writer_write(b, view(d)); })
        .method("WriteString", [](Writer* b, go::String d) { return writer_write(b, d.view()); })
        .method("WriteByte", [](Writer* b, std::uint8_t c) {
            char ch = static_cast<char>(c);
            return std::get<1>(writer_write(b, std::string_view(&ch, 1)));
        })
        .method("WriteRune", [](Writer* b, std::int32_t r) {
            std::string enc;
            auto u = static_cast<std::uint32_t>(r);
            // Surrogates and values above 0x10FFFF have no valid encoding and are written as
            // U+FFFD. Negative runes land here too, as the cast makes them very large.
            if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
            // Picks 1 to 4 bytes by magnitude, six payload bits in each continuation byte; 0x20AC
            // becomes E2 82 AC.
            if (u < 0x80) enc += static_cast<char>(u);
            else if (u < 0x800) enc += static_cast<char>(0xC0 | u >> 6), enc += static_cast<char>(0x80 | (u & 0x3F));
            else if (u < 0x10000)
                enc += static_cast<char>(0xE0 | u >> 12), enc += static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                    enc += static_cast<char>(0x80 | (u & 0x3F));
            else
                enc += static_cast<char>(0xF0 | u >> 18), enc += static_cast<char>(0x80 | ((u >> 12) & 0x3F)),
                    enc += static_cast<char>(0x80 | ((u >> 6) & 0x3F)), enc += static_cast<char>(0x80 | (u & 0x3F));
            return writer_write(b, enc);
        })
        .method("Flush", &writer_flush)
        .method("Buffered", [](Writer* b) { return b->n; })
        .method("Available", [](Writer* b) { return b->buf.len - b->n; })
        .method("Size", [](Writer* b) { return b->buf.len; })
        .method("Reset", [](Writer* b, io::Writer w) {
            // Keeps the buffer but discards bytes not yet flushed, and clears the sticky error so
            // that the Writer can be used again.
            b->wr = w;
            b->n = 0;
            b->err = {};
        });
    p.func("NewWriter", [](io::Writer w) { return new_writer(w, 4096); })
        .func("NewWriterSize", [](io::Writer w, Int size) { return new_writer(w, size); });
}

}  // namespace goi::stdlib
