// strings.Reader and bytes.Reader, one implementation over both sources.
#include "interp/stdlib/strings/reader.h"

#include <cstring>

#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib {

namespace {

// Implements a read cursor over a string or a byte slice with one template, the data() overloads
// hiding the difference between the sources. i is the next byte to read, and prev_rune is where
// the last rune began, or -1 when there is none to unread. read_rune sets prev_rune, unread_rune
// uses it up, and the other calls that move the cursor clear it. Failures come back as codes,
// which each package's reader_err_text turns into its own wording.
const std::uint8_t* data(const go::String& s) { return s.ptr; }
const std::uint8_t* data(const Bytes& b) { return b.ptr; }

go::Int copy_out(Bytes dst, const std::uint8_t* src, std::int64_t n) {
    go::Int k = std::min<go::Int>(dst.len, n);
    if (k > 0) std::memmove(dst.ptr, src, static_cast<std::size_t>(k));
    return k;
}

}  // namespace

template <typename Src>
go::Int BasicReader<Src>::len() const {
    // seek may leave i past the end, which would otherwise give a negative length.
    return i >= s.len ? 0 : static_cast<go::Int>(s.len - i);
}

template <typename Src>
std::tuple<go::Int, ReaderErr> BasicReader<Src>::read(Bytes b) {
    // This check comes before prev_rune is cleared, so a read at the end does not cancel a pending
    // unread_rune. An empty b also gets kEOF here.
    if (i >= s.len) return {0, ReaderErr::kEOF};
    prev_rune = -1;
    go::Int n = copy_out(b, data(s) + i, s.len - i);
    i += n;
    return {n, ReaderErr::kNil};
}

template <typename Src>
std::tuple<go::Int, ReaderErr> BasicReader<Src>::read_at(Bytes b, std::int64_t off) const {
    if (off < 0) return {0, ReaderErr::kNegativeOffset};
    if (off >= s.len) return {0, ReaderErr::kEOF};
    go::Int n = copy_out(b, data(s) + off, s.len - off);
    // A short copy reports kEOF along with its bytes: 4 bytes wanted at offset 3 of 5 give 2 and
    // kEOF. Filling b exactly gives kNil, even at the very end.
    return {n, n < b.len ? ReaderErr::kEOF : ReaderErr::kNil};
}

template <typename Src>
std::tuple<std::uint8_t, ReaderErr> BasicReader<Src>::read_byte() {
    prev_rune = -1;
    if (i >= s.len) return {0, ReaderErr::kEOF};
    return {data(s)[i++], ReaderErr::kNil};
}

template <typename Src>
ReaderErr BasicReader<Src>::unread_byte() {
    // Depends on the position only, so it works after any operation, including a seek.
    if (i <= 0) return ReaderErr::kUnreadByteAtStart;
    prev_rune = -1;
    --i;
    return ReaderErr::kNil;
}

template <typename Src>
std::tuple<std::int32_t, go::Int, ReaderErr> BasicReader<Src>::read_rune() {
    if (i >= s.len) {
        prev_rune = -1;
        return {0, 0, ReaderErr::kEOF};
    }
    // Saved before i advances, so unread_rune can return there without knowing the rune's width.
    prev_rune = static_cast<go::Int>(i);
    auto d = utf8::decode(data(s) + i, s.len - i);
    i += d.size;
    return {d.rune, d.size, ReaderErr::kNil};
}

template <typename Src>
ReaderErr BasicReader<Src>::unread_rune() {
    // Tested first, so a new reader reports being at the start rather than a missing read_rune.
    if (i <= 0) return ReaderErr::kUnreadRuneAtStart;
    if (prev_rune < 0) return ReaderErr::kUnreadRuneNotRune;
    i = prev_rune;
    prev_rune = -1;
    return ReaderErr::kNil;
}

template <typename Src>
std::tuple<std::int64_t, ReaderErr> BasicReader<Src>::seek(std::int64_t offset, go::Int whence) {
    // Cleared before the checks, so even a failed seek cancels a pending unread_rune, though i
    // stays where it was.
    prev_rune = -1;
    std::int64_t abs;
    switch (whence) {
        case 0:
            abs = offset;
            break;
        case 1:
            abs = i + offset;
            break;
        case 2:
            // Counts from the end: with 10 bytes, an offset of -3 gives position 7.
            abs = s.len + offset;
            break;
        default:
            return {0, ReaderErr::kInvalidWhence};
    }
    if (abs < 0) return {0, ReaderErr::kNegativePosition};
    i = abs;  // past the end is allowed; reads then give EOF
    return {abs, ReaderErr::kNil};
}

// The member definitions are in this .cpp, so these instantiations are what other files link
// against; a new source type needs its own line here.
template struct BasicReader<go::String>;
template struct BasicReader<Bytes>;

namespace {

const char* reader_err(ReaderErr e, bool bytes) {
    switch (e) {
        case ReaderErr::kNil:
            return "";
        case ReaderErr::kEOF:
            return "EOF";
        case ReaderErr::kNegativeOffset:
            return bytes ? "bytes.Reader.ReadAt: negative offset"
                         : "strings.Reader.ReadAt: negative offset";
        case ReaderErr::kUnreadByteAtStart:
            return bytes ? "bytes.Reader.UnreadByte: at beginning of slice"
                         : "strings.Reader.UnreadByte: at beginning of string";
        case ReaderErr::kUnreadRuneAtStart:
            return bytes ? "bytes.Reader.UnreadRune: at beginning of slice"
                         : "strings.Reader.UnreadRune: at beginning of string";
        case ReaderErr::kUnreadRuneNotRune:
            return bytes ? "bytes.Reader.UnreadRune: previous operation was not ReadRune"
                         : "strings.Reader.UnreadRune: previous operation was not ReadRune";
        case ReaderErr::kInvalidWhence:
            return bytes ? "bytes.Reader.Seek: invalid whence"
                         : "strings.Reader.Seek: invalid whence";
        case ReaderErr::kNegativePosition:
            return bytes ? "bytes.Reader.Seek: negative position"
                         : "strings.Reader.Seek: negative position";
    }
    // Reached only for a value outside the enumerators handled above.
    return "";
}

template <typename R, typename Src>
R* make_reader(Src s) {
    auto* r = static_cast<R*>(go::alloc(sizeof(R)));
    // go::alloc runs no constructor, so the fields are set by hand; a prev_rune of 0 would count
    // as a rune to unread.
    r->s = s;
    r->i = 0;
    r->prev_rune = -1;
    return r;
}

}  // namespace

namespace strings {
Reader* new_reader(go::String s) { return make_reader<Reader>(s); }
const char* reader_err_text(ReaderErr e) { return reader_err(e, false); }
}  // namespace strings

namespace bytes {
Reader* new_reader(Bytes b) { return make_reader<Reader>(b); }
const char* reader_err_text(ReaderErr e) { return reader_err(e, true); }
}  // namespace bytes

}  // namespace goi::stdlib
