// The C++ spellings of reflect's Go types as the binding registers them:
// the records scripts read field by field (StructField, Method, ValueError)
// and the named types of basic underlying type (Kind, ChanDir, StructTag).
//
// reflect.Type is an interface; its one implementation is *reflect.rtype,
// whose receiver word is the go::Type descriptor itself, so TypeOf(x) is
// x's dynamic type in an interface and == on Types compares descriptors.
#pragma once

#include <cstdint>

#include "interp/bind/values.h"
#include "interp/runtime/type.h"
#include "interp/stdlib/reflect/value.h"

namespace goi::stdlib::reflect {

// *reflect.rtype's target: never allocated, the address is a go::Type's.
struct RType {
    std::uint64_t opaque;
};
inline const Type* desc(const RType* r) { return reinterpret_cast<const Type*>(r); }

// A reflect.Type interface value (registered as that named interface).
struct TypeI {
    go::Interface v;
};

struct ChanDirT {
    go::Int d;
};
struct StructTag {
    go::String s;
};

struct StructField {
    go::String name;
    go::String pkg_path;
    TypeI type;
    StructTag tag;
    bind::Uintptr offset;
    go::Slice<go::Int> index;
    bool anonymous;
};

struct MethodR {
    go::String name;
    go::String pkg_path;
    TypeI type;
    Value func;
    go::Int index;
};

// *reflect.MapIter: the map Value and the runtime's iterator.
struct MapIterH {
    Value m;
    go::MapIter it;
    bool started;
    bool done;
};

struct SliceHeader {
    bind::Uintptr data;
    go::Int len;
    go::Int cap;
};
struct StringHeader {
    bind::Uintptr data;
    go::Int len;
};

// The reflect.Type of t (nil interface for null).
TypeI type_i(const Type* t);
// The descriptor behind a reflect.Type (null for a nil Type).
const Type* from_type_i(const TypeI& t);

}  // namespace goi::stdlib::reflect
