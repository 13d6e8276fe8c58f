// Map entry points for 8-byte keys without padding or floats (int, int64,
// uint64, uintptr, pointers, channels): one-word hash and comparison.
#include "interp/runtime/map_impl.h"

namespace go {

const void* map_lookup64(Map m, std::uint64_t key) { return map_lookup_t<Word64KeyOps>(m, key); }
void* map_assign64(Map m, std::uint64_t key) { return map_assign_t<Word64KeyOps>(m, key); }
void map_delete64(Map m, std::uint64_t key) { map_delete_t<Word64KeyOps>(m, key); }

}  // namespace go
