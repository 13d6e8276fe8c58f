// bytes.Buffer against what Go 1.19 prints for the same calls (the Go
// program is in the comments beside each step).
#include <gtest/gtest.h>

#include "interp/stdlib/strings/buffer.h"

namespace by = goi::stdlib::bytes;
using by::BufferErr;

namespace {

// Checks contents, capacities, error texts and panics of the buffer by running fixed call
// sequences and comparing each step with the expected Go output. The steps within a test share one
// buffer, so each expectation depends on the calls before it, and inserting or reordering a call
// changes the later numbers.
go::String gs(const char* s) { return go::String::from(s); }
std::string text(BufferErr e) { return by::buffer_err_text(e); }

}  // namespace

TEST(Buffer, ReadWriteAndUnread) {
    by::Buffer b;
    (void)b.write_string(gs("hello"));
    EXPECT_EQ(b.len(), 5);  // 5 64 hello
    EXPECT_EQ(b.cap(), 64);
    EXPECT_EQ(b.string().str(), "hello");
    (void)b.write(goi::stdlib::make_bytes(100));
    // 5 + 100 bytes don't fit in 64, so grow_by asks for max(105, 2 * 64) = 128.
    EXPECT_EQ(b.len(), 105);  // 105 128
    EXPECT_EQ(b.cap(), 128);
    auto p = goi::stdlib::make_bytes(3);
    auto [n, err] = b.read(p);
    EXPECT_EQ(n, 3);  // 3 <nil> hel
    EXPECT_EQ(err, BufferErr::kNil);
    EXPECT_EQ(goi::stdlib::view(p), "hel");
    EXPECT_EQ(b.unread_byte(), BufferErr::kNil);
    // The first unread cleared last_read, so a second in a row must fail.
    EXPECT_EQ(text(b.unread_byte()),
              "bytes.Buffer: UnreadByte: previous operation was not a successful read");
    // 105 bytes less 3 read plus 1 unread.
    EXPECT_EQ(b.len(), 103);
    auto [r, size, rerr] = b.read_rune();
    // The read position is 2 after the unread, so the next rune is the first 'l' of "hello", code
    // 108.
    EXPECT_EQ(r, 108);  // 108 1 <nil> <nil> <UnreadRune error>
    EXPECT_EQ(size, 1);
    EXPECT_EQ(rerr, BufferErr::kNil);
    EXPECT_EQ(b.unread_rune(), BufferErr::kNil);
    EXPECT_EQ(text(b.unread_rune()),
              "bytes.Buffer: UnreadRune: previous operation was not a successful ReadRune");

    b.reset();
    (void)b.write_rune(0xE9);
    (void)b.write_rune(0x1F600);
    (void)b.write_byte('\n');
    (void)b.write_string(gs("line2\nrest"));
    auto [r2, size2, e2] = b.read_rune();
    EXPECT_EQ(r2, 233);  // 233 2 <nil> 17
    EXPECT_EQ(size2, 2);
    EXPECT_EQ(b.unread_rune(), BufferErr::kNil);
    // 2 bytes for U+00E9, 4 for U+1F600, 1 newline and 10 for the last string, all unread again.
    EXPECT_EQ(b.len(), 17);
    auto [s, se] = b.read_string('\n');
    EXPECT_EQ(s.str(), "\xc3\xa9\xf0\x9f\x98\x80\n");
    EXPECT_EQ(se, BufferErr::kNil);
    auto [l1, le1] = b.read_bytes('\n');
    EXPECT_EQ(goi::stdlib::view(l1), "line2\n");
    auto [l2, le2] = b.read_bytes('\n');
    EXPECT_EQ(goi::stdlib::view(l2), "rest");  // "rest" EOF 0
    EXPECT_EQ(le2, BufferErr::kEOF);
    EXPECT_EQ(b.len(), 0);
    auto [l3, le3] = b.read_bytes('\n');
    // Compares the pointer because an empty result here must be nil, not just of length zero.
    EXPECT_EQ(l3.ptr, nullptr);  // "" EOF true (nil)
    EXPECT_EQ(le3, BufferErr::kEOF);
    EXPECT_EQ(std::get<1>(b.read(p)), BufferErr::kEOF);                     // 0 EOF
    // An empty destination gets no error even at the end of the buffer.
    EXPECT_EQ(std::get<1>(b.read(goi::stdlib::Bytes{})), BufferErr::kNil);  // 0 <nil>
}

TEST(Buffer, GrowthFollowsGo) {
    by::Buffer d;
    std::string caps;
    for (int i = 0; i < 10; ++i) {
        (void)d.write_string(gs("0123456789abcdef0123456789abcdef"));
        caps += std::to_string(d.cap()) + " ";
    }
    // Each write adds 32 bytes, so the capacity doubles at the 3rd, 5th and 9th writes, when 96,
    // 160 and 288 bytes are needed.
    EXPECT_EQ(caps, "64 64 128 128 256 256 256 256 512 512 ");

    by::Buffer* c = by::new_buffer_string(gs("abcdefgh"));
    EXPECT_EQ(goi::stdlib::view(c->next(3)), "abc");
    EXPECT_EQ(c->len(), 5);
    c->truncate(2);
    EXPECT_EQ(c->string().str(), "de");
    c->grow(1000);
    EXPECT_EQ(c->len(), 2);  // 2 1024
    // The 2 unread bytes, 3 consumed and 1000 requested make 1005, which is rounded up to 1024.
    EXPECT_EQ(c->cap(), 1024);

    // An emptied buffer starts over at the front of its array.
    by::Buffer* e = by::new_buffer(
        goi::stdlib::Bytes{static_cast<std::uint8_t*>(go::alloc_atomic(200)), 0, 200});
    (void)e->write_string(gs("x"));
    (void)e->read_byte();
    (void)e->write_string(gs("yz"));
    EXPECT_EQ(e->len(), 2);  // 2 200 yz
    // An unchanged 200 shows that no new array was made.
    EXPECT_EQ(e->cap(), 200);
    EXPECT_EQ(e->string().str(), "yz");
}

TEST(Buffer, Panics) {
    by::Buffer b;
    (void)b.write_string(gs("abc"));
    try {
        // One more than the 3 unread bytes, the smallest count out of range.
        b.truncate(4);
        FAIL() << "no panic";
    } catch (const goi::stdlib::HostPanic& p) {
        EXPECT_STREQ(p.what(), "bytes.Buffer: truncation out of range");
    }
    try {
        b.grow(-1);
        FAIL() << "no panic";
    } catch (const goi::stdlib::HostPanic& p) {
        EXPECT_STREQ(p.what(), "bytes.Buffer.Grow: negative count");
    }
}
