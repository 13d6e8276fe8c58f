// The block functions of MD5 (RFC 1321), SHA-1, SHA-256 and SHA-512
// (FIPS 180-4), and the CRC-32 table loops, in portable C++: byte order is
// handled by explicit shifts, so the code is the same on any host.
#include "interp/stdlib/crypto/blocks.h"

#include <bit>

namespace goi::stdlib::crypto {

namespace {

// These functions fold whole message blocks into a caller-owned hash state, or bytes into a CRC
// register. The hash functions share one pattern: copy the state, expand a block into schedule
// words, run the rounds on working variables, add those back to the copy, and store it at the end.
// Leftover bytes short of a block are ignored, so buffering, padding and the length field are up
// to the caller. Nothing is kept between calls, and a message can be fed in several calls as long
// as each hash call ends on a block boundary.
std::uint32_t load_be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Bytes 01 02 03 04 give 0x04030201. The CRC loop depends on this order too, since it puts the
// first byte in the low bits.
std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
std::uint64_t load_be64(const std::uint8_t* p) {
    return std::uint64_t{load_be32(p)} << 32 | load_be32(p + 4);
}

// SHA-256's round constants: the first 32 bits of the fractional parts of
// the cube roots of the first 64 primes.
constexpr std::uint32_t kK256[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u,
    0xab1c5ed5u, 0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu,
    0x9bdc06a7u, 0xc19bf174u, 0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu,
    0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau, 0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u,
    0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u, 0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu,
    0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u, 0xa2bfe8a1u, 0xa81a664bu,
    0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u, 0x19a4c116u,
    0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u,
    0xc67178f2u,
};

// SHA-512's: the first 64 bits of the same for the first 80 primes.
constexpr std::uint64_t kK512[80] = {
    0x428a2f98d728ae22ull, 0x7137449123ef65cdull, 0xb5c0fbcfec4d3b2full, 0xe9b5dba58189dbbcull,
    0x3956c25bf348b538ull, 0x59f111f1b605d019ull, 0x923f82a4af194f9bull, 0xab1c5ed5da6d8118ull,
    0xd807aa98a3030242ull, 0x12835b0145706fbeull, 0x243185be4ee4b28cull, 0x550c7dc3d5ffb4e2ull,
    0x72be5d74f27b896full, 0x80deb1fe3b1696b1ull, 0x9bdc06a725c71235ull, 0xc19bf174cf692694ull,
    0xe49b69c19ef14ad2ull, 0xefbe4786384f25e3ull, 0x0fc19dc68b8cd5b5ull, 0x240ca1cc77ac9c65ull,
    0x2de92c6f592b0275ull, 0x4a7484aa6ea6e483ull, 0x5cb0a9dcbd41fbd4ull, 0x76f988da831153b5ull,
    0x983e5152ee66dfabull, 0xa831c66d2db43210ull, 0xb00327c898fb213full, 0xbf597fc7beef0ee4ull,
    0xc6e00bf33da88fc2ull, 0xd5a79147930aa725ull, 0x06ca6351e003826full, 0x142929670a0e6e70ull,
    0x27b70a8546d22ffcull, 0x2e1b21385c26c926ull, 0x4d2c6dfc5ac42aedull, 0x53380d139d95b3dfull,
    0x650a73548baf63deull, 0x766a0abb3c77b2a8ull, 0x81c2c92e47edaee6ull, 0x92722c851482353bull,
    0xa2bfe8a14cf10364ull, 0xa81a664bbc423001ull, 0xc24b8b70d0f89791ull, 0xc76c51a30654be30ull,
    0xd192e819d6ef5218ull, 0xd69906245565a910ull, 0xf40e35855771202aull, 0x106aa07032bbd1b8ull,
    0x19a4c116b8d2d0c8ull, 0x1e376c085141ab53ull, 0x2748774cdf8eeb99ull, 0x34b0bcb5e19b48a8ull,
    0x391c0cb3c5c95a63ull, 0x4ed8aa4ae3418acbull, 0x5b9cca4f7763e373ull, 0x682e6ff3d6b2b8a3ull,
    0x748f82ee5defb2fcull, 0x78a5636f43172f60ull, 0x84c87814a1f0ab72ull, 0x8cc702081a6439ecull,
    0x90befffa23631e28ull, 0xa4506cebde82bde9ull, 0xbef9a3f7b2c67915ull, 0xc67178f2e372532bull,
    0xca273eceea26619cull, 0xd186b8c721c0c207ull, 0xeada7dd6cde0eb1eull, 0xf57d4f7fee6ed178ull,
    0x06f067aa72176fbaull, 0x0a637dc5a2c898a6ull, 0x113f9804bef90daeull, 0x1b710b35131c471bull,
    0x28db77f523047d84ull, 0x32caab7b40c72493ull, 0x3c9ebe0a15c9bebcull, 0x431d67c49c100d4cull,
    0x4cc5d4becb3e42b6ull, 0x597f299cfc657e2aull, 0x5fcb6fab3ad6faecull, 0x6c44198c4a475817ull,
};

// MD5's additive constants, floor(2^32 * |sin(i)|) for i = 1..64, and the
// left rotations of each round (four per group of sixteen steps).
constexpr std::uint32_t kMD5T[64] = {
    0xd76aa478u, 0xe8c7b756u, 0x242070dbu, 0xc1bdceeeu, 0xf57c0fafu, 0x4787c62au, 0xa8304613u,
    0xfd469501u, 0x698098d8u, 0x8b44f7afu, 0xffff5bb1u, 0x895cd7beu, 0x6b901122u, 0xfd987193u,
    0xa679438eu, 0x49b40821u, 0xf61e2562u, 0xc040b340u, 0x265e5a51u, 0xe9b6c7aau, 0xd62f105du,
    0x02441453u, 0xd8a1e681u, 0xe7d3fbc8u, 0x21e1cde6u, 0xc33707d6u, 0xf4d50d87u, 0x455a14edu,
    0xa9e3e905u, 0xfcefa3f8u, 0x676f02d9u, 0x8d2a4c8au, 0xfffa3942u, 0x8771f681u, 0x6d9d6122u,
    0xfde5380cu, 0xa4beea44u, 0x4bdecfa9u, 0xf6bb4b60u, 0xbebfbc70u, 0x289b7ec6u, 0xeaa127fau,
    0xd4ef3085u, 0x04881d05u, 0xd9d4d039u, 0xe6db99e5u, 0x1fa27cf8u, 0xc4ac5665u, 0xf4292244u,
    0x432aff97u, 0xab9423a7u, 0xfc93a039u, 0x655b59c3u, 0x8f0ccc92u, 0xffeff47du, 0x85845dd1u,
    0x6fa87e4fu, 0xfe2ce6e0u, 0xa3014314u, 0x4e0811a1u, 0xf7537e82u, 0xbd3af235u, 0x2ad7d2bbu,
    0xeb86d391u,
};
// Indexed by group and then by step modulo 4: step 21 is in group 1 at position 1, so it rotates
// by 9.
constexpr int kMD5Shift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

// With n below one block the loop does not run and the state is stored back unchanged. For n = 150
// two blocks are consumed and the last 22 bytes are left out.
void md5_blocks(std::uint32_t state[4], const std::uint8_t* p, std::size_t n) {
    std::uint32_t a0 = state[0], b0 = state[1], c0 = state[2], d0 = state[3];
    for (; n >= kMD5Block; n -= kMD5Block, p += kMD5Block) {
        std::uint32_t x[16];
        for (int i = 0; i < 16; i++) x[i] = load_le32(p + 4 * i);
        // The chaining values a0 to d0 stay untouched during the rounds, because they are added
        // back afterwards.
        std::uint32_t a = a0, b = b0, c = c0, d = d0;
        for (int i = 0; i < 64; i++) {
            // Each group of sixteen steps has its own mixing function and
            // its own order of the message words.
            std::uint32_t f;
            int g;
            switch (i >> 4) {
                case 0:
                    // A bitwise choice: where b has a 1 the bit comes from c, elsewhere from d.
                    f = (b & c) | (~b & d);
                    g = i;
                    break;
                case 1:
                    f = (d & b) | (~d & c);
                    // The mask is a modulo 16, so the words are visited in the order 1, 6, 11, 0
                    // and so on: i = 16 gives 81 & 15 = 1, i = 17 gives 86 & 15 = 6.
                    g = (5 * i + 1) & 15;
                    break;
                case 2:
                    f = b ^ c ^ d;
                    // Starts at word 5 and advances by 3: i = 32 gives 101 & 15 = 5, i = 33 gives
                    // 104 & 15 = 8.
                    g = (3 * i + 5) & 15;
                    break;
                default:
                    f = c ^ (b | ~d);
                    // Starts at word 0 and advances by 7, as i = 48 gives 336 & 15 = 0.
                    g = (7 * i) & 15;
                    break;
            }
            // Must be computed before the registers move, as it needs the old a and an f made from
            // the old b, c and d. Unsigned addition wraps modulo 2^32, as MD5 requires.
            std::uint32_t t = a + f + kMD5T[i] + x[g];
            a = d;
            d = c;
            c = b;
            // b still holds its old value here, already copied to c, so this gives the old b plus
            // the rotated sum.
            b += std::rotl(t, kMD5Shift[i >> 4][i & 3]);
        }
        // Adding the block's input state back makes the step hard to invert and chains this block
        // to the next.
        a0 += a;
        b0 += b;
        c0 += c;
        d0 += d;
    }
    state[0] = a0;
    state[1] = b0;
    state[2] = c0;
    state[3] = d0;
}

// Works on a local copy of the state, which is written back once after the last whole block.
void sha1_blocks(std::uint32_t state[5], const std::uint8_t* p, std::size_t n) {
    std::uint32_t h[5] = {state[0], state[1], state[2], state[3], state[4]};
    for (; n >= kSHA1Block; n -= kSHA1Block, p += kSHA1Block) {
        // The message schedule as a ring of sixteen words.
        std::uint32_t w[16];
        for (int i = 0; i < 16; i++) w[i] = load_be32(p + 4 * i);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; i++) {
            std::uint32_t wi;
            if (i < 16) {
                wi = w[i];
            } else {
                // Sixteen words are enough because the recurrence looks back no further than 16
                // steps. Slot i & 15 still holds word i - 16 when it is read, and is then
                // overwritten with word i. At i = 16 the slots read are 13, 8, 2 and 0, and slot 0
                // receives the result.
                wi = std::rotl(w[(i - 3) & 15] ^ w[(i - 8) & 15] ^ w[(i - 14) & 15] ^ w[i & 15], 1);
                w[i & 15] = wi;
            }
            std::uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5a827999u;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ed9eba1u;
            } else if (i < 60) {
                // A bitwise majority: a bit is set when at least two of b, c and d have it set.
                f = (b & c) | (b & d) | (c & d);
                k = 0x8f1bbcdcu;
            } else {
                f = b ^ c ^ d;
                k = 0xca62c1d6u;
            }
            // Uses all five old registers, so it has to precede the shifts below.
            std::uint32_t t = std::rotl(a, 5) + f + e + k + wi;
            // The moves run from e back to a so that each register is read before it is
            // overwritten; reversing them would spread one value through all five.
            e = d;
            d = c;
            c = std::rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    for (int i = 0; i < 5; i++) state[i] = h[i];
}

namespace {

// SHA-256 and SHA-512 are one compression function (FIPS 180-4, 6.2 and
// 6.4) over different words: 32-bit words, 64 rounds, 64-byte blocks, or
// 64-bit words, 80 rounds, 128-byte blocks, each with its own rotations.
struct Sha256Words {
    using Word = std::uint32_t;
    static constexpr int kRounds = 64;
    static constexpr std::size_t kBlock = kSHA256Block;
    // The first two entries are rotations but the third is a plain right shift, unlike in kE and
    // kA, where all three rotate. sha2_blocks applies them by position, so their order matters.
    static constexpr int kS0[3] = {7, 18, 3}, kS1[3] = {17, 19, 10};  // message schedule
    static constexpr int kE[3] = {6, 11, 25}, kA[3] = {2, 13, 22};    // rounds
    static Word load(const std::uint8_t* p) { return load_be32(p); }
    // The table must hold kRounds entries, since the round loop indexes it by round number.
    static const Word* constants() { return kK256; }
};

struct Sha512Words {
    using Word = std::uint64_t;
    static constexpr int kRounds = 80;
    // A block is sixteen words, here 16 * 8 = 128 bytes; loading the schedule depends on that
    // relation.
    static constexpr std::size_t kBlock = kSHA512Block;
    static constexpr int kS0[3] = {1, 8, 7}, kS1[3] = {19, 61, 6};
    static constexpr int kE[3] = {14, 18, 41}, kA[3] = {28, 34, 39};
    static Word load(const std::uint8_t* p) { return load_be64(p); }
    static const Word* constants() { return kK512; }
};

// S supplies the word type, sizes, rotations, loader and constants, so both hashes run the same
// loops. Word must be unsigned: the sums wrap at its width, and the right shifts in the schedule
// must bring in zeros.
template <typename S>
void sha2_blocks(typename S::Word state[8], const std::uint8_t* p, std::size_t n) {
    using Word = typename S::Word;
    const Word* k = S::constants();
    Word h[8];
    for (int i = 0; i < 8; i++) h[i] = state[i];
    for (; n >= S::kBlock; n -= S::kBlock, p += S::kBlock) {
        // The schedule is expanded in full before the rounds, which takes 64 * 4 = 256 bytes of
        // stack for SHA-256 and 80 * 8 = 640 for SHA-512.
        Word w[S::kRounds];
        // The stride follows the word size: word 3 starts at byte 12 for SHA-256 and at byte 24
        // for SHA-512.
        for (int i = 0; i < 16; i++) w[i] = S::load(p + sizeof(Word) * i);
        for (int i = 16; i < S::kRounds; i++) {
            Word s0 = std::rotr(w[i - 15], S::kS0[0]) ^ std::rotr(w[i - 15], S::kS0[1]) ^ (w[i - 15] >> S::kS0[2]);
            Word s1 = std::rotr(w[i - 2], S::kS1[0]) ^ std::rotr(w[i - 2], S::kS1[1]) ^ (w[i - 2] >> S::kS1[2]);
            // Looks only at earlier entries, the nearest being i - 2, so filling in ascending
            // order is enough. Entry 16 combines entries 0, 1, 9 and 14.
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        Word a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < S::kRounds; i++) {
            // Both temporaries are taken from the old registers before any of them moves. The term
            // in e, f and g picks f's bit where e has a 1 and g's elsewhere.
            Word t1 = hh + (std::rotr(e, S::kE[0]) ^ std::rotr(e, S::kE[1]) ^ std::rotr(e, S::kE[2])) +
                      ((e & f) ^ (~e & g)) + k[i] + w[i];
            // The term in a, b and c is a bitwise majority; with XOR, three set bits still give 1.
            Word t2 = (std::rotr(a, S::kA[0]) ^ std::rotr(a, S::kA[1]) ^ std::rotr(a, S::kA[2])) +
                      ((a & b) ^ (a & c) ^ (b & c));
            hh = g;
            g = f;
            f = e;
            // The order matters here: e has already been saved into f, and d must be read before
            // the next line replaces it.
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The working variables are added to the block's input state, which then serves as the
        // input of the next block.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += hh;
    }
    for (int i = 0; i < 8; i++) state[i] = h[i];
}

}  // namespace

void sha256_blocks(std::uint32_t state[8], const std::uint8_t* p, std::size_t n) {
    sha2_blocks<Sha256Words>(state, p, n);
}

void sha512_blocks(std::uint64_t state[8], const std::uint8_t* p, std::size_t n) {
    sha2_blocks<Sha512Words>(state, p, n);
}

// Each byte is combined with the low byte of the register, the table gives the effect of those
// eight bits, and the rest moves down. From a register of 0xffffffff, a zero byte yields
// table[0xff] ^ 0x00ffffff. No bytes leave crc as it was, and the result can be passed back in to
// continue with more data.
std::uint32_t crc32_update(std::uint32_t crc, const std::uint32_t table[256], const std::uint8_t* p,
                           std::size_t n) {
    for (std::size_t i = 0; i < n; i++) crc = table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

// Gives the same register as crc32_update with tables[0], provided that the other seven tables
// were derived from that one.
std::uint32_t crc32_update_slicing8(std::uint32_t crc, const CRC32Tables& tables,
                                    const std::uint8_t* p, std::size_t n) {
    for (; n >= 8; n -= 8, p += 8) {
        // The register absorbs four bytes; those four and the next four are
        // each carried over the bytes that follow them by their table.
        crc ^= load_le32(p);
        // A table's index is the number of bytes in the group that follow its byte: p[0], in the
        // low bits of the register, has seven after it and uses tables[7], while p[7] has none and
        // uses tables[0]. The old register is fully absorbed by the first four bytes, so the last
        // four are looked up directly.
        crc = tables[7][crc & 0xff] ^ tables[6][(crc >> 8) & 0xff] ^ tables[5][(crc >> 16) & 0xff] ^
              tables[4][crc >> 24] ^ tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^
              tables[0][p[7]];
    }
    // At most seven bytes remain for the bytewise loop: an input of 20 takes two rounds of eight
    // and leaves four.
    return crc32_update(crc, tables[0].data(), p, n);
}

}  // namespace goi::stdlib::crypto
