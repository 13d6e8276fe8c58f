// strings.Reader and bytes.Reader against what Go 1.19 prints for the same
// calls (noted beside each step).
#include <gtest/gtest.h>

#include "interp/stdlib/strings/reader.h"

namespace gs = goi::stdlib;
namespace st = goi::stdlib::strings;
using gs::ReaderErr;

namespace {

// Returns std::string so that EXPECT_EQ compares the characters of a message, where two char
// pointers would be compared by address.
std::string text(ReaderErr e) { return st::reader_err_text(e); }

}  // namespace

// One reader runs through the whole sequence, so each expectation depends on the position the
// calls before it left. The source is 6 bytes but 5 runes, since U+00E9 takes the two bytes C3 A9.
TEST(Reader, ReadUnreadSeek) {
    st::Reader* r = st::new_reader(go::String::from("h\xc3\xa9llo"));
    EXPECT_EQ(r->len(), 6);
    EXPECT_EQ(r->size(), 6);
    // At position 0 the at-beginning error wins, although no rune has been read yet either.
    EXPECT_EQ(text(r->unread_rune()), "strings.Reader.UnreadRune: at beginning of string");
    EXPECT_EQ(text(r->unread_byte()), "strings.Reader.UnreadByte: at beginning of string");
    EXPECT_EQ(r->read_rune(), std::make_tuple(104, go::Int{1}, ReaderErr::kNil));  // 104 1 <nil> 5
    EXPECT_EQ(r->len(), 5);
    EXPECT_EQ(r->read_rune(), std::make_tuple(233, go::Int{2}, ReaderErr::kNil));
    EXPECT_EQ(r->unread_rune(), ReaderErr::kNil);
    // The first unread_rune used up the remembered rune. The position is now 1, so the complaint
    // is about the previous operation and not about the beginning.
    EXPECT_EQ(text(r->unread_rune()),
              "strings.Reader.UnreadRune: previous operation was not ReadRune");
    EXPECT_EQ(r->len(), 5);
    EXPECT_EQ(r->read_byte(),
              std::make_tuple(std::uint8_t{195}, ReaderErr::kNil));  // 195 <nil> <nil> 5
    EXPECT_EQ(r->unread_byte(), ReaderErr::kNil);
    EXPECT_EQ(r->len(), 5);
    gs::Bytes p = gs::make_bytes(4);
    EXPECT_EQ(r->read(p), std::make_tuple(go::Int{4}, ReaderErr::kNil));  // 4 <nil> éll
    EXPECT_EQ(gs::view(p), "\xc3\xa9ll");
    // Offset 3 leaves three bytes for a four-byte buffer, so the short count comes with EOF. The
    // fourth byte of p is not checked.
    EXPECT_EQ(r->read_at(p, 3), std::make_tuple(go::Int{3}, ReaderErr::kEOF));  // 3 EOF llo
    EXPECT_EQ(gs::view(p).substr(0, 3), "llo");
    EXPECT_EQ(text(std::get<1>(r->read_at(p, -1))), "strings.Reader.ReadAt: negative offset");
    EXPECT_EQ(std::get<1>(r->read_at(p, 10)), ReaderErr::kEOF);
    // Two back from the end is 6 - 2 = 4, which leaves 2 bytes unread.
    EXPECT_EQ(r->seek(-2, 2), std::make_tuple(std::int64_t{4}, ReaderErr::kNil));  // 4 <nil> 2
    EXPECT_EQ(r->len(), 2);
    EXPECT_EQ(text(std::get<1>(r->seek(1, 7))), "strings.Reader.Seek: invalid whence");
    // From position 4, an offset of -10 would land on -6.
    EXPECT_EQ(text(std::get<1>(r->seek(-10, 1))), "strings.Reader.Seek: negative position");
    // Seeking past the end is allowed. len() then gives 0 rather than a negative number, and reads
    // report EOF.
    EXPECT_EQ(r->seek(100, 0), std::make_tuple(std::int64_t{100}, ReaderErr::kNil));  // 100 <nil> 0
    EXPECT_EQ(r->len(), 0);
    EXPECT_EQ(std::get<1>(r->read(p)), ReaderErr::kEOF);
    EXPECT_EQ(r->read_rune(), std::make_tuple(0, go::Int{0}, ReaderErr::kEOF));
    // The failed read_rune left no rune to step back over, and position 100 is not the beginning.
    EXPECT_EQ(r->unread_rune(), ReaderErr::kUnreadRuneNotRune);
}

TEST(Reader, BytesReaderInvalidUtf8) {
    // The literal is split because "\xffa" would be read as one longer hex escape.
    auto* br =
        goi::stdlib::bytes::new_reader(gs::make_bytes(std::string_view("\xff"
                                                                       "a")));
    // An invalid byte reads as U+FFFD with width 1, so a single unread_byte brings the reader back
    // to 0.
    EXPECT_EQ(br->read_rune(), std::make_tuple(0xFFFD, go::Int{1}, ReaderErr::kNil));
    EXPECT_EQ(br->unread_byte(), ReaderErr::kNil);
    EXPECT_STREQ(goi::stdlib::bytes::reader_err_text(br->unread_byte()),
                 "bytes.Reader.UnreadByte: at beginning of slice");
}
