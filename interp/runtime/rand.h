// The runtime's cheap random numbers: map seeds and iteration starts, select's
// case order, NaN hashes. Per thread, seeded from the OS; not for secrets.
#pragma once

#include <cstdint>

namespace go {

std::uint64_t fastrand64();

// Uniform in [0, n) for n > 0.
inline std::uint32_t fastrand_n(std::uint32_t n) {
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(fastrand64() >> 32) * n) >> 32);
}

}  // namespace go
