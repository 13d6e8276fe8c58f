// Random (version 4, RFC 4122 variant) UUIDs in canonical text form.
#pragma once

#include <string>

namespace corvane::state {

// 36 characters, lower-case hexadecimal, 8-4-4-4-12. Reads the kernel's
// random source; aborts the process if it cannot (there is no sound job id
// without it).
std::string new_uuid_v4();

}  // namespace corvane::state
