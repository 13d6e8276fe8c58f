// Test support: hand-made descriptors of the types the JSON tests use,
// laid out as the Go compiler lays them out, and the Env that goes with
// them. They live for the whole test program.
#pragma once

#include <gc/gc.h>  // with GC_THREADS: pthread_create registers the thread with the collector
#include <pthread.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "interp/runtime/heap.h"

#include "interp/runtime/type.h"
#include "interp/runtime/value.h"
#include "interp/stdlib/json/json.h"

namespace goi::stdlib::json::testing {

// One field as a test writes it, in Go declaration order. There is no offset here because
// struct_of works it out from the order and the types, so moving an entry changes the layout of
// the struct.
struct FieldSpec {
    const char* name;
    const go::Type* type;
    const char* tag = "";
    bool embedded = false;
    const char* pkg_path = "";  // "main" for an unexported field
};

// Runs f on a thread with a 1 GiB stack (reserved, not committed) and waits
// for it: the 10,000-level nesting cases recurse deeper than a sanitizer
// build's frames fit in the usual 8 MiB.
inline void run_with_big_stack(const std::function<void()>& f) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, std::size_t{1} << 30);
    pthread_t th;
    // The lambda captures nothing, so it converts to the plain function pointer pthread_create
    // takes, and f reaches it through the void* argument.
    auto body = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    // The heap is set up before the thread is created, because under GC_THREADS pthread_create
    // goes through the collector.
    go::heap_init();
    // f is passed by address, not copied. That holds only because the join below keeps this frame
    // alive until the thread has finished.
    if (pthread_create(&th, &attr, body, const_cast<std::function<void()>*>(&f)) != 0) {
        f();  // no thread: run here
    } else {
        pthread_join(th, nullptr);
    }
    pthread_attr_destroy(&attr);
}

// Owns the descriptors it hands out as raw pointers, so a Types must outlive each pointer and each
// Env taken from it. Every builder follows the same steps: add makes a blank descriptor, the
// builder fills in what its kind needs, and install finishes it.
class Types {
  public:
    // Order matters: a builder reads or stores its argument pointers at once. So any comes before
    // map_any and slice_any, uint8 before bytes, bytes before raw, and string before number.
    Types() {
        boolean = basic(go::Kind::Bool, 1, "bool");
        int_ = basic(go::Kind::Int, 8, "int");
        int8 = basic(go::Kind::Int8, 1, "int8");
        uint8 = basic(go::Kind::Uint8, 1, "uint8");
        uint16 = basic(go::Kind::Uint16, 2, "uint16");
        float32 = basic(go::Kind::Float32, 4, "float32");
        float64 = basic(go::Kind::Float64, 8, "float64");
        complex128 = basic(go::Kind::Complex128, 16, "complex128");
        string = basic(go::Kind::String, 16, "string");
        any = install(add("interface {}", go::Kind::Interface, 16, 8));
        map_any = map_of(string, any, "map[string]interface {}");
        slice_any = slice_of(any, "[]interface {}");
        bytes = slice_of(uint8, "[]uint8");
        number = named(string, "json.Number");
        raw = named(bytes, "json.RawMessage");
        func = install(add("func()", go::Kind::Func, 8, 8));
    }

    Env env(Methods* methods = nullptr) const {
        Env e;
        e.methods = methods;
        // The list is positional, so it has to follow the member order of the Env's types.
        e.types = {any, map_any, slice_any, float64, string, boolean, number, raw};
        return e;
    }

    const go::Type* basic(go::Kind k, std::size_t size, const char* name) {
        // Alignment is the size, capped at 8: uint16 gets 2, while the 16-byte string and
        // complex128 get 8.
        go::Type* t = add(name, k, size, static_cast<std::uint32_t>(size > 8 ? 8 : size));
        // Of the kinds made here only a string holds a pointer, to its bytes.
        if (k != go::Kind::String) t->flags |= go::kPointerFree;
        return install(t);
    }
    // Copies the layout and the element, key, length and extra data of the underlying type, so
    // json.Number stays a 16-byte string and differs by name and the kNamed flag. Each call makes
    // a new descriptor, even for a name used before.
    const go::Type* named(const go::Type* under, const char* name) {
        go::Type* t = add(name, under->kind, under->size, under->align);
        t->flags = under->flags | go::kNamed;
        t->elem = under->elem;
        t->key = under->key;
        t->len = under->len;
        t->extra = under->extra;
        return install(t);
    }
    const go::Type* pointer_to(const go::Type* e, const char* name) {
        go::Type* t = add(name, go::Kind::Pointer, 8, 8);
        t->elem = e;
        return install(t);
    }
    const go::Type* slice_of(const go::Type* e, const char* name) {
        // Three words: data pointer, length and capacity.
        go::Type* t = add(name, go::Kind::Slice, 24, 8);
        t->elem = e;
        return install(t);
    }
    const go::Type* array_of(const go::Type* e, std::int64_t n, const char* name) {
        go::Type* t = add(name, go::Kind::Array, e->size * static_cast<std::size_t>(n), e->align);
        t->elem = e;
        t->len = n;
        if (e->pointer_free()) t->flags |= go::kPointerFree;
        return install(t);
    }
    const go::Type* map_of(const go::Type* k, const go::Type* v, const char* name) {
        go::Type* t = add(name, go::Kind::Map, 8, 8);
        t->key = k;
        t->elem = v;
        return install(t);
    }
    // Lays the fields out in order, each at the next multiple of its alignment, then pads the end.
    // For bool, int, uint8 the offsets are 0, 8 and 16, and the end at 17 is rounded up to a size
    // of 24 with alignment 8.
    const go::Type* struct_of(std::vector<FieldSpec> specs, const char* name) {
        auto& fs = m_fields.emplace_back();
        std::size_t off = 0, align = 1;
        bool pf = true;
        for (auto& s : specs) {
            // Rounds up to the field's alignment: offset 1 with alignment 8 gives (1 + 7) / 8 * 8
            // = 8.
            off = (off + s.type->align - 1) / s.type->align * s.type->align;
            go::FieldInfo f;
            f.name = s.name;
            f.type = s.type;
            f.offset = off;
            f.tag = s.tag;
            f.embedded = s.embedded;
            f.pkg_path = s.pkg_path;
            fs.push_back(f);
            off += s.type->size;
            if (s.type->align > align) align = s.type->align;
            pf = pf && s.type->pointer_free();
        }
        auto& info = m_structs.emplace_back();
        // Taken only after the last push_back, since a growing vector moves its elements and would
        // leave this pointer dangling.
        info.fields = fs.data();
        info.num_fields = static_cast<std::int32_t>(fs.size());
        go::Type* t = add(name, go::Kind::Struct, (off + align - 1) / align * align,
                          static_cast<std::uint32_t>(align));
        t->extra = &info;
        if (pf) t->flags |= go::kPointerFree;
        // A dot anywhere in the name, as in a package-qualified one, marks the type as named, so
        // the name of an unnamed struct must not contain one.
        if (std::string(name).find('.') != std::string::npos) t->flags |= go::kNamed;
        return install(t);
    }

    const go::Type *boolean, *int_, *int8, *uint8, *uint16, *float32, *float64, *complex128, *string, *any,
        *map_any, *slice_any, *bytes, *number, *raw, *func;

  private:
    go::Type* add(const char* name, go::Kind k, std::size_t size, std::uint32_t align) {
        m_names.emplace_back(name);
        go::Type& t = m_types.emplace_back();
        t.name = m_names.back().c_str();
        t.kind = k;
        t.size = size;
        t.align = align ? align : 1;
        return &t;
    }
    // Comes last in each builder, when the size, flags and element types that describe the value
    // are in place.
    const go::Type* install(go::Type* t) {
        go::install_hash_equal(t);
        return t;
    }
    // Deques, because emplace_back on them leaves references to existing elements valid.
    // Descriptors point at each other, at their names and at their field tables, and vectors would
    // move all of these as they grow.
    std::deque<go::Type> m_types;
    std::deque<std::string> m_names;
    std::deque<std::vector<go::FieldInfo>> m_fields;
    std::deque<go::StructInfo> m_structs;
};

}  // namespace goi::stdlib::json::testing
