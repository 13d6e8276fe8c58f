// Test support: hand-made type descriptors, as the checker would make them.
// They live for the whole test program.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "interp/runtime/type.h"
#include "interp/runtime/value.h"

namespace go::testing {

// Builds descriptors in three steps: add creates a named, otherwise default Type, the public
// method fills it in, and done finishes it and returns a const pointer. The object owns all it
// hands out, so it must outlive the descriptors and whatever refers to them.
class TestTypes {
public:
    const Type* basic(Kind k, std::size_t size, const char* name) {
        Type& t = add(name);
        t.size = size;
        // Alignment equals the size up to a cap of 8, so a 16-byte string or complex128 is aligned
        // to 8; a zero size gets 1 because struct_of divides by the alignment.
        t.align = static_cast<std::uint32_t>(size == 0 ? 1 : (size > 8 ? 8 : size));
        t.kind = k;
        // Among the basic kinds a string is the one treated as holding a pointer, so storage for
        // its elements must be scanned.
        t.flags = (k == Kind::String) ? 0 : kPointerFree;
        return done(t);
    }
    const Type* int64() { return basic(Kind::Int64, 8, "int64"); }
    const Type* int32() { return basic(Kind::Int32, 4, "int32"); }
    const Type* int8() { return basic(Kind::Int8, 1, "int8"); }
    const Type* float64() { return basic(Kind::Float64, 8, "float64"); }
    const Type* float32() { return basic(Kind::Float32, 4, "float32"); }
    const Type* complex128() { return basic(Kind::Complex128, 16, "complex128"); }
    const Type* string() { return basic(Kind::String, 16, "string"); }
    // The pointer-free flag stays unset here, as it does for slices and maps, so arrays and
    // structs containing one are not pointer-free either.
    const Type* any() {
        Type& t = add("interface {}");
        t.size = 16;
        t.align = 8;
        t.kind = Kind::Interface;
        return done(t);
    }
    const Type* slice_of(const Type* e, const char* name) {
        Type& t = add(name);
        // The size of a slice header, the same 24 bytes as AnySlice, whatever the element type.
        t.size = 24;
        t.align = 8;
        t.kind = Kind::Slice;
        t.elem = e;
        return done(t);
    }
    const Type* array_of(const Type* e, std::int64_t n, const char* name) {
        Type& t = add(name);
        t.size = e->size * static_cast<std::size_t>(n);
        t.align = e->align;
        t.kind = Kind::Array;
        t.elem = e;
        t.len = n;
        // An array is pointer-free exactly when its element is.
        if (e->pointer_free()) t.flags |= kPointerFree;
        return done(t);
    }
    const Type* map_of(const Type* k, const Type* v, const char* name) {
        Type& t = add(name);
        t.size = 8;
        t.align = 8;
        t.kind = Kind::Map;
        t.key = k;
        t.elem = v;
        return done(t);
    }
    // A struct with Go's layout of the given fields.
    const Type* struct_of(std::initializer_list<std::pair<const char*, const Type*>> fields, const char* name) {
        auto& fs = m_fields.emplace_back();
        std::size_t off = 0, align = 1;
        bool pf = true;
        for (auto& [fname, ft] : fields) {
            // Rounds the offset up to the field's alignment: an int64 after an int8 starts at (1 +
            // 8 - 1) / 8 * 8 = 8.
            off = (off + ft->align - 1) / ft->align * ft->align;
            FieldInfo f;
            f.name = fname;
            f.type = ft;
            f.offset = off;
            fs.push_back(f);
            off += ft->size;
            if (ft->align > align) align = ft->align;
            // One field with pointers is enough to make the whole struct need scanning.
            pf = pf && ft->pointer_free();
        }
        auto& info = m_structs.emplace_back();
        // The address is taken only after the last push_back, since a growing vector may move its
        // elements.
        info.fields = fs.data();
        info.num_fields = static_cast<std::int32_t>(fs.size());
        Type& t = add(name);
        // Pads the end so that array elements stay aligned: an int64 followed by an int8 ends at 9
        // and gets size 16.
        t.size = (off + align - 1) / align * align;
        t.align = static_cast<std::uint32_t>(align);
        t.kind = Kind::Struct;
        t.extra = &info;
        if (pf) t.flags |= kPointerFree;
        return done(t);
    }

private:
    Type& add(const char* name) {
        // The name is copied into the object, so the caller's string may go away while t.name
        // stays valid.
        m_names.emplace_back(name);
        Type& t = m_types.emplace_back();
        t.name = m_names.back().c_str();
        return t;
    }
    // Has to come last, so that install_hash_equal is given a descriptor whose kind, size and
    // parts are already set.
    const Type* done(Type& t) {
        install_hash_equal(&t);
        return &t;
    }
    // A deque does not move its elements when it grows at the end, so pointers to earlier types,
    // names and struct infos stay valid; a vector would break them.
    std::deque<Type> m_types;
    std::deque<std::string> m_names;
    std::deque<std::vector<FieldInfo>> m_fields;
    std::deque<StructInfo> m_structs;
};

}  // namespace go::testing
