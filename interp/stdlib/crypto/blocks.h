// The compression functions of MD5, SHA-1, SHA-256 and SHA-512 over whole
// blocks, and the table-driven CRC-32 update loops: the inner loops of the
// Go-source hash packages (gosrc/crypto/*, gosrc/hash/crc32), which keep
// their buffering, padding and state marshalling in Go.
//
// Each *_blocks function folds floor(n / block size) whole blocks of p into
// the state words; a trailing partial block is left alone, as the Go
// packages only ever pass whole blocks. The state is in the algorithm's own
// word order (h0 first). Words of the input are big-endian for the SHA
// family and little-endian for MD5.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace goi::stdlib::crypto {

inline constexpr std::size_t kMD5Block = 64;
inline constexpr std::size_t kSHA1Block = 64;
inline constexpr std::size_t kSHA256Block = 64;
inline constexpr std::size_t kSHA512Block = 128;

void md5_blocks(std::uint32_t state[4], const std::uint8_t* p, std::size_t n);
void sha1_blocks(std::uint32_t state[5], const std::uint8_t* p, std::size_t n);
void sha256_blocks(std::uint32_t state[8], const std::uint8_t* p, std::size_t n);
void sha512_blocks(std::uint64_t state[8], const std::uint8_t* p, std::size_t n);

// The reflected (LSB-first) CRC-32 loop over a byte table: crc is the
// running value as the register holds it (complemented by the caller at
// the start and end), the result the register after p.
std::uint32_t crc32_update(std::uint32_t crc, const std::uint32_t table[256], const std::uint8_t* p,
                           std::size_t n);

// The same over eight tables, tables[k][b] being the CRC of byte b followed
// by k zero bytes: eight input bytes per step, the tail byte by byte with
// tables[0]. Gives crc32_update's result for tables[0].
using CRC32Tables = std::array<std::array<std::uint32_t, 256>, 8>;
std::uint32_t crc32_update_slicing8(std::uint32_t crc, const CRC32Tables& tables,
                                    const std::uint8_t* p, std::size_t n);

}  // namespace goi::stdlib::crypto
