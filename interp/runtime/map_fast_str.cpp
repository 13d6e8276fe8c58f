// Map entry points for string keys: the hash and comparison inlined.
#include "interp/runtime/map_impl.h"

namespace go {

const void* map_lookup_str(Map m, String key) { return map_lookup_t<StrKeyOps>(m, key); }
void* map_assign_str(Map m, String key) { return map_assign_t<StrKeyOps>(m, key); }
void map_delete_str(Map m, String key) { map_delete_t<StrKeyOps>(m, key); }

}  // namespace go
