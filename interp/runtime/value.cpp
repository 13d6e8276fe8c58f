// Boxing of values into interfaces.
#include "interp/runtime/value.h"

#include <cstring>

namespace go {

// With a null t the result is a nil interface and value is never read; a zero-sized type still
// gets an allocation but copies nothing.
Interface Interface::box(const Type* t, const void* value) {
    Interface i;
    i.type = t;
    if (!t) return i;
    if (t->direct()) {
        std::memcpy(&i.data, value, sizeof(void*));
        return i;
    }
    void* copy = t->pointer_free() ? alloc_atomic(t->size) : alloc(t->size);
    if (t->size) std::memcpy(copy, value, t->size);
    i.data = copy;
    return i;
}

}  // namespace go
