// Descriptors reflect makes at run time (PtrTo, SliceOf, MapOf, ChanOf,
// ArrayOf, FuncOf, method types): laid out as the compiler lays out the
// same types, named in reflect's style, and made once per distinct type for
// the process so that two requests for one type give one descriptor.
//
// A type the program spells has the compiler's descriptor (found through
// compile::compiled_composite); the others are made here, held strongly
// (scanned memory): such a descriptor lives for the process, with the
// component descriptors it names.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "interp/bind/rtype.h"
#include "interp/compile/rtype.h"
#include "interp/runtime/heap.h"
#include "interp/stdlib/reflect/type.h"
#include "interp/stdlib/strconv/strconv.h"
#include "interp/vm/function.h"

namespace goi::stdlib::reflect {

namespace {

using Key = std::string;

std::mutex& table_mutex() {
    static auto* m = new std::mutex();
    return *m;
}

// Descriptors by key; each is kept alive by bind::keep_alive (the map's
// memory is not scanned).
struct Table {
    std::map<Key, go::Type*, std::less<>> by_key;
};
Table& table() {
    static auto* t = new Table();
    return *t;
}

std::string ptr_key(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

go::Type* fresh(const std::string& name, Kind kind, std::size_t size, std::uint32_t align) {
    auto* t = new (go::alloc(sizeof(go::Type))) go::Type();
    t->name = vm::gc_strdup(name.c_str());
    t->kind = kind;
    t->size = size;
    t->align = align;
    return t;
}

template <typename Make>
const Type* intern(const Key& key, Make make) {
    std::lock_guard lock(table_mutex());
    auto& m = table().by_key;
    if (auto it = m.find(key); it != m.end()) return it->second;
    go::Type* t = make();
    bind::keep_alive(t);
    go::install_hash_equal(t);
    m.emplace(key, t);
    return t;
}

// The largest value a made type may have, in bytes (amd64's 48-bit address
// space): larger sizes could not be allocated, and their arithmetic must
// not wrap around.
constexpr std::uint64_t kMaxTypeSize = std::uint64_t{1} << 47;

// The descriptor compiled code uses for this composite, if any.
const Type* compiled(Kind kind, const Type* elem, const Type* key = nullptr, std::int64_t len = 0) {
    compile::CompositeKey k;
    k.kind = kind;
    k.elem = elem;
    k.key = key;
    k.len = len;
    return compile::compiled_composite(k);
}

// A component's name inside a composite one ("func()" needs no parentheses
// after "[]"; a receive-only chan after "chan" does).
std::string elem_name(const Type* e) { return e->name; }

}  // namespace

const Type* pointer_to(const Type* elem) {
    if (const Type* t = compiled(Kind::Pointer, elem)) return t;
    return intern("*" + ptr_key(elem), [&] {
        go::Type* t = fresh("*" + elem_name(elem), Kind::Pointer, 8, 8);
        t->elem = elem;
        t->flags = go::kComparable;
        // A program that never spelled *T knows no pointer methods of T, but
        // T's value methods belong to *T too; for a T boxed by pointer, T's
        // table entries already take a pointer to the value as receiver.
        if (elem->methods && !elem->direct()) t->methods = elem->methods;
        return t;
    });
}

const Type* slice_of(const Type* elem) {
    if (const Type* t = compiled(Kind::Slice, elem)) return t;
    return intern("[]" + ptr_key(elem), [&] {
        go::Type* t = fresh("[]" + elem_name(elem), Kind::Slice, 24, 8);
        t->elem = elem;
        return t;
    });
}

const Type* array_of(const Type* elem, std::int64_t len) {
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(elem->size),
                               static_cast<std::uint64_t>(len), &bytes) ||
        bytes > kMaxTypeSize)
        panic_text("reflect.ArrayOf: array size would exceed virtual address space");
    if (const Type* t = compiled(Kind::Array, elem, nullptr, len)) return t;
    return intern("[" + std::to_string(len) + "]" + ptr_key(elem), [&] {
        go::Type* t = fresh("[" + std::to_string(len) + "]" + elem_name(elem), Kind::Array,
                            elem->size * static_cast<std::size_t>(len), elem->align);
        t->elem = elem;
        t->len = len;
        std::uint8_t f = 0;
        if (len == 0 || elem->pointer_free()) f |= go::kPointerFree;
        if (elem->comparable()) f |= go::kComparable;
        t->flags = f;
        return t;
    });
}

const Type* map_of(const Type* key, const Type* elem) {
    if (const Type* t = compiled(Kind::Map, elem, key)) return t;
    return intern("map[" + ptr_key(key) + "]" + ptr_key(elem), [&] {
        go::Type* t =
            fresh("map[" + std::string(key->name) + "]" + elem_name(elem), Kind::Map, 8, 8);
        t->key = key;
        t->elem = elem;
        return t;
    });
}

const Type* chan_of(ChanDirection dir, const Type* elem) {
    if (const Type* t = compiled(Kind::Chan, elem, nullptr, static_cast<std::int64_t>(dir)))
        return t;
    std::string k = "chan" + std::to_string(static_cast<int>(dir)) + " " + ptr_key(elem);
    return intern(k, [&] {
        std::string e = elem->name;
        std::string name;
        switch (dir) {
            case ChanDirection::Recv:
                name = "<-chan " + e;
                break;
            case ChanDirection::Send:
                name = "chan<- " + e;
                break;
            default:
                // "chan (<-chan int)": otherwise it would read as chan<- chan int.
                name = e.starts_with("<-chan") ? "chan (" + e + ")" : "chan " + e;
                break;
        }
        go::Type* t = fresh(name, Kind::Chan, 8, 8);
        t->elem = elem;
        t->flags = go::kComparable;
        return t;
    });
}

const Type* func_of(const std::vector<const Type*>& in, const std::vector<const Type*>& out,
                    bool variadic) {
    {
        std::vector<const Type*> all(in);
        all.insert(all.end(), out.begin(), out.end());
        go::FuncInfo fi;
        fi.params = all.data();
        fi.results = all.data() + in.size();
        fi.num_params = static_cast<std::int32_t>(in.size());
        fi.num_results = static_cast<std::int32_t>(out.size());
        fi.variadic = variadic;
        compile::CompositeKey k;
        k.kind = Kind::Func;
        k.func = &fi;
        if (const Type* t = compile::compiled_composite(k)) return t;
    }
    std::string k = variadic ? "func...(" : "func(";
    for (const Type* p : in) k += ptr_key(p) + ",";
    k += ")(";
    for (const Type* r : out) k += ptr_key(r) + ",";
    k += ")";
    return intern(k, [&] {
        std::string name = "func(";
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (i) name += ", ";
            if (variadic && i + 1 == in.size())
                name += "..." + std::string(in[i]->elem->name);
            else
                name += in[i]->name;
        }
        name += ")";
        if (out.size() == 1) name += " " + std::string(out[0]->name);
        if (out.size() > 1) {
            name += " (";
            for (std::size_t i = 0; i < out.size(); ++i)
                name += (i ? ", " : "") + std::string(out[i]->name);
            name += ")";
        }
        go::Type* t = fresh(name, Kind::Func, 8, 8);
        auto n = in.size() + out.size();
        auto* ps = static_cast<const Type**>(go::alloc(sizeof(void*) * (n + 1)));
        for (std::size_t i = 0; i < in.size(); ++i) ps[i] = in[i];
        for (std::size_t i = 0; i < out.size(); ++i) ps[in.size() + i] = out[i];
        auto* info = static_cast<go::FuncInfo*>(go::alloc(sizeof(go::FuncInfo)));
        info->params = ps;
        info->results = ps + in.size();
        info->num_params = static_cast<std::int32_t>(in.size());
        info->num_results = static_cast<std::int32_t>(out.size());
        info->variadic = variadic;
        t->extra = info;
        return t;
    });
}

const Type* struct_of(const std::vector<StructFieldSpec>& fields) {
    {
        GcVector<go::FieldInfo> fs(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            fs[i].name = fields[i].name.c_str();
            fs[i].type = fields[i].type;
            fs[i].tag = fields[i].tag.c_str();
            fs[i].pkg_path = fields[i].pkg_path.c_str();
            fs[i].embedded = fields[i].embedded;
        }
        go::StructInfo info;
        info.fields = fs.data();
        info.num_fields = static_cast<std::int32_t>(fs.size());
        compile::CompositeKey k;
        k.kind = Kind::Struct;
        k.fields = &info;
        // Go's StructOf keeps its own types for embedded fields.
        bool embeds = std::any_of(fields.begin(), fields.end(),
                                  [](const StructFieldSpec& f) { return f.embedded; });
        if (!embeds)
            if (const Type* t = compile::compiled_composite(k)) return t;
    }
    std::string k = "struct{";
    for (const StructFieldSpec& f : fields)
        k += f.name + (f.embedded ? "!" : " ") + ptr_key(f.type) + " " + f.tag + ";" + f.pkg_path +
             ";";
    k += "}";
    return intern(k, [&] {
        std::string name = fields.empty() ? "struct {}" : "struct { ";
        std::size_t off = 0, align = 1;
        bool pointer_free = true, comparable = true;
        auto* fs = static_cast<go::FieldInfo*>(
            go::alloc(sizeof(go::FieldInfo) * (fields.empty() ? 1 : fields.size())));
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const StructFieldSpec& f = fields[i];
            std::size_t a = f.type->align ? f.type->align : 1;
            off = (off + a - 1) / a * a;
            align = std::max(align, a);
            fs[i].name = vm::gc_strdup(f.name.c_str());
            fs[i].type = f.type;
            fs[i].offset = off;
            fs[i].tag = vm::gc_strdup(f.tag.c_str());
            fs[i].pkg_path = vm::gc_strdup(f.pkg_path.c_str());
            fs[i].embedded = f.embedded;
            off += f.type->size;
            if (off > kMaxTypeSize)
                panic_text("reflect.StructOf: struct size would exceed virtual address space");
            pointer_free = pointer_free && f.type->pointer_free();
            comparable = comparable && f.type->comparable();
            if (i) name += "; ";
            name += f.name + " " + f.type->name;
            if (!f.tag.empty()) {
                name += " ";
                strconv::put_quoted(name, f.tag, '"', strconv::QuoteMode::kPrintable);
            }
        }
        if (!fields.empty()) name += " }";
        // A zero-size last field gets a byte, so its address stays inside.
        if (!fields.empty() && fields.back().type->size == 0 && off > 0) ++off;
        off = (off + align - 1) / align * align;
        go::Type* t = fresh(name, Kind::Struct, off, static_cast<std::uint32_t>(align));
        auto* info = static_cast<go::StructInfo*>(go::alloc(sizeof(go::StructInfo)));
        info->fields = fs;
        info->num_fields = static_cast<std::int32_t>(fields.size());
        t->extra = info;
        std::uint8_t fl = 0;
        if (pointer_free) fl |= go::kPointerFree;
        if (comparable) fl |= go::kComparable;
        t->flags = fl;
        return t;
    });
}

const Type* method_type(const Type* recv, const Type* sig_token) {
    const go::FuncInfo* f = func_info(sig_token);
    std::vector<const Type*> in, out;
    if (recv) in.push_back(recv);
    for (std::int32_t i = 0; i < f->num_params; ++i) in.push_back(f->params[i]);
    for (std::int32_t i = 0; i < f->num_results; ++i) out.push_back(f->results[i]);
    return func_of(in, out, f->variadic);
}

}  // namespace goi::stdlib::reflect
