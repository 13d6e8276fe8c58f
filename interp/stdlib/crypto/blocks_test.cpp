// The block functions against the published test vectors (RFC 1321's suite,
// FIPS 180-4's examples, the CRC-32 check value), padded here as the Go
// packages pad; the CRC loops against each other; and the bound packages
// as scripts see them: their Go types and the internal-package rule.
#include "interp/stdlib/crypto/blocks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "interp/bind/importer.h"
#include "interp/runtime/heap.h"
#include "interp/stdlib/crypto/bind.h"
#include "interp/syntax/parser.h"
#include "interp/types/checker.h"

namespace goi::stdlib::crypto {
namespace {

// Builds full message digests out of the bare block functions and compares them, as hex text, with
// known values. pad turns a message into whole blocks, a per-algorithm helper runs them through
// the block function from that algorithm's starting words, and hex prints the resulting state.
// Order governs both the length field and the printing: little-endian for MD5, big-endian for the
// SHA family. The CRC tests build their own tables and hold the eight-table loop to the byte-wise
// one. The last test binds the two host packages into a private symbol table and runs the type
// checker over one-line imports.
enum class Order { kBig, kLittle };

// msg, a 1 bit, zeros, and the bit length in len_bytes bytes, to a whole
// number of blocks.
std::vector<std::uint8_t> pad(const std::string& msg, std::size_t block, std::size_t len_bytes,
                              Order order) {
    std::vector<std::uint8_t> b(msg.begin(), msg.end());
    // 0x80 is the 1 bit with seven zeros behind it, and it goes in even when the message already
    // fills its block. The zeros then run until just len_bytes are left in a block. With 64-byte
    // blocks and an 8-byte length, 55 message bytes give one block, while 56 become 57 after this
    // byte, run on to 120 and end at 128, two blocks.
    b.push_back(0x80);
    while (b.size() % block != block - len_bytes) b.push_back(0);
    std::uint64_t bits = static_cast<std::uint64_t>(msg.size()) * 8;
    for (std::size_t i = 0; i < len_bytes; i++) {
        // For "abc" the length is 24 bits, 0x18: big-endian puts that byte last in the field,
        // little-endian first.
        std::size_t shift = order == Order::kBig ? 8 * (len_bytes - 1 - i) : 8 * i;
        // A 16-byte length field asks for shifts of up to 120, and shifting a 64-bit value by 64
        // or more is undefined, so the upper eight bytes are written as plain zeros.
        b.push_back(shift < 64 ? static_cast<std::uint8_t>(bits >> shift) : 0);
    }
    return b;
}

// Prints n state words as the bytes of a digest. Bytes are picked by shifting, not by reading
// memory, so the text doesn't depend on the host's byte order. The word 0x67452301 comes out as
// "67452301" in big order and "01234567" in little.
template <typename W>
std::string hex(const W* words, int n, Order order) {
    std::string s;
    // Two hex digits and the terminating null.
    char buf[3];
    for (int i = 0; i < n; i++)
        for (std::size_t k = 0; k < sizeof(W); k++) {
            std::size_t shift = order == Order::kBig ? 8 * (sizeof(W) - 1 - k) : 8 * k;
            // The cast matters for 64-bit words: the masked value would still be 64 bits wide,
            // which %02x can't take.
            std::snprintf(buf, sizeof buf, "%02x",
                          static_cast<unsigned>((words[i] >> shift) & 0xff));
            s += buf;
        }
    return s;
}

std::string md5(const std::string& m) {
    // The state is both input and output: md5_blocks folds the blocks into these starting words in
    // place, and what is left in s is the digest.
    std::uint32_t s[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    auto b = pad(m, 64, 8, Order::kLittle);
    md5_blocks(s, b.data(), b.size());
    return hex(s, 4, Order::kLittle);
}

std::string sha1(const std::string& m) {
    std::uint32_t h[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    auto b = pad(m, 64, 8, Order::kBig);
    sha1_blocks(h, b.data(), b.size());
    return hex(h, 5, Order::kBig);
}

std::string sha256(const std::string& m) {
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    auto b = pad(m, 64, 8, Order::kBig);
    sha256_blocks(h, b.data(), b.size());
    return hex(h, 8, Order::kBig);
}

std::string sha512(const std::string& m) {
    std::uint64_t h[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                          0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                          0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
    // SHA-512 differs from the others here in both sizes: 128-byte blocks and a 16-byte length
    // field.
    auto b = pad(m, 128, 16, Order::kBig);
    sha512_blocks(h, b.data(), b.size());
    return hex(h, 8, Order::kBig);
}

// 56 bytes, the shortest length whose padding spills into a second 64-byte block; with SHA-512's
// 128-byte blocks it still fits in one.
const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// 112 bytes, which is the same edge for SHA-512: after the 0x80 byte there is no room for the
// 16-byte length, so the padding runs on to 256 bytes.
const std::string k896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopq"
    "rsmnopqrstnopqrstu";
// Exactly 15625 blocks of 64 bytes, so there the padding forms a block of its own. For 128-byte
// blocks it is 7812 blocks and a half, and the padding fits in the other half.
const std::string kMillion(1000000, 'a');

// The last two messages, 62 and 80 bytes long, pad to two blocks, so state carried from one block
// to the next is covered as well as the single-block case.
TEST(HashBlocks, MD5TestSuite) {
    struct {
        std::string msg, digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(md5(c.msg), c.digest) << c.msg;
}

TEST(HashBlocks, SHAExamples) {
    struct {
        const std::string* msg;
        const char *sha1, *sha256, *sha512;
    } cases[] = {
        {nullptr, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d28"
         "77eec2f63b931bd"
         "47417a81a538327af927da3e"},
        {&k448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
         "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea5"
         "7789ca031ad85c7"
         "a71dd70354ec631238ca3445"},
        {&k896, "a49b2446a02c645bf419f995b67091253a04a259",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec"
         "4b5433ac7d329ee"
         "b6dd26545e96e55b874be909"},
        {&kMillion, "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce"
         "577c31beb009c5c"
         "2c49aa2e4eadb217ad8cc09b"},
    };
    for (const auto& c : cases) {
        // A null msg in the table stands for the empty message.
        std::string m = c.msg ? *c.msg : "";
        // Failures are labelled with the length, as the message itself may be a million
        // characters.
        SCOPED_TRACE(m.size());
        EXPECT_EQ(sha1(m), c.sha1);
        EXPECT_EQ(sha256(m), c.sha256);
        EXPECT_EQ(sha512(m), c.sha512);
    }
    EXPECT_EQ(sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha512("abc"),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba"
              "3c23a3feebbd454d442"
              "3643ce80e2a9ac94fa54ca49f");
}

// Many blocks in one call are the same as one call per block, and a
// trailing partial block is left alone.
TEST(HashBlocks, WholeBlocksOnly) {
    // 740 bytes: eleven 64-byte blocks with 36 bytes over, or five 128-byte blocks with 100 over,
    // so both block sizes see a partial tail.
    std::vector<std::uint8_t> data(128 * 5 + 100);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    std::uint32_t one[8] = {1, 2, 3, 4, 5, 6, 7, 8}, each[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    sha256_blocks(one, data.data(), data.size());
    // Runs eleven times, the last at offset 640; the condition keeps the 36 spare bytes out, which
    // the single call above has to leave out by itself.
    for (std::size_t off = 0; off + 64 <= data.size(); off += 64)
        sha256_blocks(each, data.data() + off, 64);
    EXPECT_EQ(hex(one, 8, Order::kBig), hex(each, 8, Order::kBig));
    std::uint64_t s512[8] = {}, s512b[8] = {};
    sha512_blocks(s512, data.data(), data.size());
    sha512_blocks(s512b, data.data(), 128 * 5);
    EXPECT_EQ(hex(s512, 8, Order::kBig), hex(s512b, 8, Order::kBig));
    // 63 bytes hold no whole block, so these calls must leave the states untouched. The small
    // starting words make that easy to read in the expected text, and big order is used even for
    // MD5 since only the word values matter.
    std::uint32_t m[4] = {1, 2, 3, 4}, h1[5] = {1, 2, 3, 4, 5};
    md5_blocks(m, data.data(), 63);
    sha1_blocks(h1, data.data(), 63);
    sha256_blocks(one, data.data(), 63);
    EXPECT_EQ(hex(m, 4, Order::kBig), "00000001000000020000000300000004");
    EXPECT_EQ(hex(h1, 5, Order::kBig), "0000000100000002000000030000000400000005");
    EXPECT_EQ(hex(one, 8, Order::kBig), hex(each, 8, Order::kBig));
}

// The reflected table of a polynomial, as hash/crc32 builds it.
std::vector<std::uint32_t> crc_table(std::uint32_t poly) {
    std::vector<std::uint32_t> t(256);
    for (std::uint32_t i = 0; i < 256; i++) {
        std::uint32_t c = i;
        // Each round shifts one bit out and folds poly in when that bit was 1. For i = 0x80 seven
        // shifts bring the bit down to 1 and the eighth replaces it with poly, so t[0x80] equals
        // poly.
        for (int j = 0; j < 8; j++) c = (c & 1) ? (c >> 1) ^ poly : c >> 1;
        t[i] = c;
    }
    return t;
}

TEST(HashBlocks, CRC32CheckValuesAndSlicing) {
    const std::string check = "123456789";
    const auto* p = reinterpret_cast<const std::uint8_t*>(check.data());
    for (auto [poly, value] :
         {std::pair{0xedb88320u, 0xcbf43926u}, std::pair{0x82f63b78u, 0xe3069283u}}) {
        auto t = crc_table(poly);
        // The loop works on the raw register, so the complement before and after is done here;
        // without both, the check value wouldn't come out.
        EXPECT_EQ(~crc32_update(~0u, t.data(), p, check.size()), value);
        CRC32Tables s;
        for (int i = 0; i < 256; i++) {
            std::uint32_t c = t[i];
            s[0][i] = c;
            // c carries over from one k to the next: each step runs the previous table's entry
            // through one more zero byte, so s[k] depends on s[k-1] being done first.
            for (int k = 1; k < 8; k++) s[k][i] = c = t[c & 0xff] ^ (c >> 8);
        }
        // Every length and alignment of the eight-byte steps and the tail.
        std::vector<std::uint8_t> data(70);
        std::mt19937 rng(poly);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        // Starts 0 to 7 cover the offsets within an eight-byte step, and lengths from 0 up give
        // tails of 0 to 7 bytes. The register starts from an arbitrary value because the two loops
        // must agree from other states than all ones.
        for (std::size_t start = 0; start < 8; start++)
            for (std::size_t n = 0; start + n <= data.size(); n++)
                ASSERT_EQ(crc32_update_slicing8(0x12345678u, s, data.data() + start, n),
                          crc32_update(0x12345678u, t.data(), data.data() + start, n))
                    << start << " " << n;
    }
}

// The bound packages: Go types, and only crypto/... and hash/crc32/... may
// import them (Go's rule for internal packages).
TEST(HashBlocks, BoundPackagesAreInternal) {
    // A table of these two packages only: building the standard table here
    // would install fmt's hooks, which a fmt test resets.
    go::heap_init();
    go::GcThread gc_thread;
    bind::SymbolTable t;
    bind_hash_blocks(t);
    struct {
        const char *path, *name, *type;
    } types[] = {
        {"crypto/internal/blocks", "MD5Blocks", "func(*[4]uint32, []uint8)"},
        {"crypto/internal/blocks", "SHA1Blocks", "func(*[5]uint32, []uint8)"},
        {"crypto/internal/blocks", "SHA256Blocks", "func(*[8]uint32, []uint8)"},
        {"crypto/internal/blocks", "SHA512Blocks", "func(*[8]uint64, []uint8)"},
        {"hash/crc32/internal/slicing", "Update", "func(uint32, *[256]uint32, []uint8) uint32"},
        {"hash/crc32/internal/slicing", "Update8", "func(uint32, *[8][256]uint32, []uint8) uint32"},
    };
    for (const auto& c : types) {
        const bind::SymbolTable::Package* p = t.find(c.path);
        // Fatal, unlike the type check below, because p is dereferenced next; the same goes for
        // the iterator.
        ASSERT_NE(p, nullptr) << c.path;
        auto it = p->symbols.find(c.name);
        ASSERT_NE(it, p->symbols.end()) << c.name;
        EXPECT_EQ(it->second.type->string(), c.type);
    }

    // An importer qualifies if its path is the part before "/internal" or lies below it, matched
    // by whole path elements from the start. So "crypto" and "crypto/sha256" pass, while
    // "cryptox/y" merely shares letters and "example.com/crypto" has the element in the wrong
    // place.
    struct {
        const char *importer, *path;
        bool allowed;
    } imports[] = {
        {"main", "crypto/internal/blocks", false},
        {"crypto", "crypto/internal/blocks", true},
        {"crypto/sha256", "crypto/internal/blocks", true},
        {"cryptox/y", "crypto/internal/blocks", false},
        {"example.com/crypto", "crypto/internal/blocks", false},
        {"hash/crc32", "hash/crc32/internal/slicing", true},
        {"hash/adler32", "hash/crc32/internal/slicing", false},
        {"crypto/sha256", "hash/crc32/internal/slicing", false},
        {"main", "crypto/sha256x", true},  // no internal element: not found, but no refusal
    };
    for (const auto& c : imports) {
        SCOPED_TRACE(std::string(c.importer) + " imports " + c.path);
        types::TypeContext ctx;
        bind::attach_predeclared(ctx);
        bind::HostImporter host(&t);
        types::CheckOptions opts;
        opts.importer = &host;
        types::Checker checker(ctx, opts);
        syntax::Arena arena;
        syntax::Diagnostics diags;
        std::string src = std::string("package x\n\nimport _ \"") + c.path + "\"\n";
        syntax::File* f = syntax::parse_file(arena, "x.go", src, diags);
        types::Info info;
        // The importer's path is handed over here; the source says "package x" in each case, so
        // the rule can't be judged from the package clause.
        checker.check_files(c.importer, {f}, &info, diags);
        std::string refusal =
            std::string("x.go:3:10: use of internal package ") + c.path + " not allowed";
        // Looks for the refusal alone. Other diagnostics may be present, as with "crypto/sha256x",
        // which this table doesn't hold.
        EXPECT_EQ(diags.text().find(refusal) != std::string::npos, !c.allowed) << diags.text();
    }
}

}  // namespace
}  // namespace goi::stdlib::crypto
