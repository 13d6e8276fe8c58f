// The word mixer under every hash, shared by hash.cpp and the map's fast
// paths so that both compute the same hash for the same key. Runtime-internal.
#pragma once

#include <cstdint>

namespace go::hash_impl {

inline constexpr std::uint64_t kK0 = 0x9E3779B97F4A7C15ULL;
inline constexpr std::uint64_t kK1 = 0xC2B2AE3D27D4EB4FULL;
inline constexpr std::uint64_t kK2 = 0x165667B19E3779F9ULL;
inline constexpr std::uint64_t kK3 = 0xD6E8FEB86659FD93ULL;

// 64x64 -> 128 multiply folded to 64 bits.
inline std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

// The hash of one machine word (integers, pointers, channels).
inline std::uint64_t hash_word(std::uint64_t x, std::uint64_t seed) {
    return mix(mix(x ^ kK1, seed ^ kK2), kK3);
}

}  // namespace go::hash_impl
