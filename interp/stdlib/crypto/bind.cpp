// The block functions as the Go-source hash packages call them:
//
//   package blocks  // crypto/internal/blocks
//   func MD5Blocks(s *[4]uint32, p []byte)
//   func SHA1Blocks(h *[5]uint32, p []byte)
//   func SHA256Blocks(h *[8]uint32, p []byte)
//   func SHA512Blocks(h *[8]uint64, p []byte)
//
//   package slicing  // hash/crc32/internal/slicing
//   func Update(crc uint32, tab *[256]uint32, p []byte) uint32
//   func Update8(crc uint32, tabs *[8][256]uint32, p []byte) uint32
//
// A *Blocks call folds the whole blocks of p into the state; the CRC
// functions take and return the register without the outer complements.
#include "interp/stdlib/crypto/bind.h"

#include <array>

#include "interp/bind/package.h"
#include "interp/runtime/errors.h"
#include "interp/stdlib/crypto/blocks.h"
#include "interp/stdlib/strings/host.h"

namespace goi::stdlib {

namespace {

namespace cr = stdlib::crypto;

// The state pointer is dereferenced in Go's callers too; nil stays Go's
// run-time error rather than a host crash.
template <typename T>
T* checked(T* p) {
    if (!p) go::raise(go::ErrorCode::NilDereference);
    return p;
}

std::size_t length(Bytes p) { return static_cast<std::size_t>(p.len); }

// A CRC table is only read for input bytes: Go's Update(crc, nil, nil) is crc.
template <typename T>
T* table_for(T* tab, Bytes p) {
    return p.len > 0 ? checked(tab) : tab;
}

}  // namespace

void bind_hash_blocks(bind::SymbolTable& t) {
    bind::Package b(t, "crypto/internal/blocks/blocks");
    b.func("MD5Blocks", [](std::array<std::uint32_t, 4>* s,
                           Bytes p) { cr::md5_blocks(checked(s)->data(), p.ptr, length(p)); })
        .func("SHA1Blocks", [](std::array<std::uint32_t, 5>* h,
                               Bytes p) { cr::sha1_blocks(checked(h)->data(), p.ptr, length(p)); })
        .func("SHA256Blocks",
              [](std::array<std::uint32_t, 8>* h, Bytes p) {
                  cr::sha256_blocks(checked(h)->data(), p.ptr, length(p));
              })
        .func("SHA512Blocks", [](std::array<bind::Uint64, 8>* h, Bytes p) {
            // bind::Uint64 (Go's uint64) is another C++ type than std::uint64_t.
            std::uint64_t state[8];
            for (int i = 0; i < 8; i++) state[i] = (*checked(h))[i];
            cr::sha512_blocks(state, p.ptr, length(p));
            for (int i = 0; i < 8; i++) (*h)[i] = state[i];
        });

    bind::Package s(t, "hash/crc32/internal/slicing/slicing");
    s.func("Update", [](std::uint32_t crc, std::array<std::uint32_t, 256>* tab, Bytes p) {
         return p.len > 0 ? cr::crc32_update(crc, table_for(tab, p)->data(), p.ptr, length(p))
                          : crc;
     }).func("Update8", [](std::uint32_t crc, cr::CRC32Tables* tabs, Bytes p) {
        return p.len > 0 ? cr::crc32_update_slicing8(crc, *table_for(tabs, p), p.ptr, length(p))
                         : crc;
    });
}

}  // namespace goi::stdlib
