// The Package builder's type-erased half: host functions, the registry of
// host types, and the layout of a host type's underlying struct.
#include "interp/bind/package.h"

#include "interp/bind/lazy_packages.h"

#include "interp/bind/rtype.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace goi::bind {

namespace {

// Keyed by the type_info object itself, not its name: two classes of the
// same name in anonymous namespaces of different files are different host
// types, and some compilers give their type_infos equal names.
std::mutex g_registry_mutex;
// A function-local static is built on first use, so registration also works while other globals
// are still being initialised. Callers must hold g_registry_mutex for as long as they use the map.
std::unordered_map<const std::type_info*, TypeDesc*>& registry() {
    static std::unordered_map<const std::type_info*, TypeDesc*> r;
    return r;
}

[[noreturn]] void die(const std::string& msg) {
    std::fprintf(stderr, "bind: %s\n", msg.c_str());
    std::abort();
}

// Blank fields covering [from, to): bytes up to a word boundary, then
// unsafe.Pointer words (so that the collector and the allocator treat the
// memory as possibly holding pointers), then bytes.
void pad(std::vector<FieldDesc>& out, std::size_t from, std::size_t to, const std::string& pkg) {
    // Appends one blank field of type t at offset at. The callers below pass ascending offsets, so
    // out stays in layout order.
    auto add = [&](const TypeDesc* t, std::size_t at) {
        FieldDesc f;
        f.name = "_";
        f.type = t;
        f.offset = at;
        f.pkg_path = pkg;
        out.push_back(f);
    };
    std::size_t at = from;
    // Rounds up to the next multiple of 8, then clamps to the end of the gap. From 4 to 30 the
    // first word starts at 8; from 1 to 3 the clamp gives 3, so the whole gap becomes [2]uint8 and
    // no words follow.
    std::size_t word_start = (at + 7) / 8 * 8;
    if (word_start > to) word_start = to;
    if (word_start > at) add(array_of(basic(go::Kind::Uint8), static_cast<std::int64_t>(word_start - at)), at);
    at = word_start;
    // Continuing with 4 to 30: (30 - 8) / 8 gives two pointer words up to 24, and the last six
    // bytes become [6]uint8.
    std::size_t words = (to - at) / 8;
    if (words > 0) add(array_of(basic(go::Kind::UnsafePointer), static_cast<std::int64_t>(words)), at);
    at += words * 8;
    if (to > at) add(array_of(basic(go::Kind::Uint8), static_cast<std::int64_t>(to - at)), at);
}

}  // namespace

// Looks the type up, and on a miss fills every library and looks once more before aborting. The
// registry lock is dropped in between because fills call register_type, which takes the same
// non-recursive mutex; holding it across the fill or the wait would deadlock.
const TypeDesc* registered_type(const std::type_info& t, const char* cpp_name) {
    const TypeDesc* found = nullptr;
    {
        std::lock_guard lock(g_registry_mutex);
        auto it = registry().find(&t);
        if (it != registry().end()) found = it->second;
    }
    if (found) {
        // Registered, but perhaps by a fill still describing it.
        LazyPackages::wait_for_other_fills();
        return found;
    }
    // A lazily filled library may not have registered it yet.
    LazyPackages::fill_every_library();
    std::lock_guard lock(g_registry_mutex);
    auto it = registry().find(&t);
    if (it == registry().end())
        die(std::string("C++ type ") + cpp_name + " is used in a Go signature but not registered");
    return it->second;
}

// emplace leaves an existing entry alone, so the result differs from d when the type was already
// registered. Package::declare compares the two to decide whether its builder may describe the
// type.
const TypeDesc* register_type(const std::type_info& t, TypeDesc* d) {
    std::lock_guard lock(g_registry_mutex);
    return registry().emplace(&t, d).first->second;
}

// Unlike registered_type, this neither fills libraries nor aborts. Null tells Package::declare
// that it may create the descriptor.
TypeDesc* mutable_registered(const std::type_info& t) {
    std::lock_guard lock(g_registry_mutex);
    auto it = registry().find(&t);
    return it == registry().end() ? nullptr : it->second;
}

void finish_host_type(TypeDesc* d, std::size_t size, std::size_t align) {
    // With an explicit underlying type there is no struct to lay out, so declared fields are
    // discarded and only the size is compared.
    if (d->underlying) {
        d->fields.clear();
        if (d->underlying->size() != size)
            die("host type " + d->pkg_name + "." + d->name + ": underlying type " +
                d->underlying->string() + " has another size than the C++ class");
        return;
    }
    std::vector<FieldDesc> declared = std::move(d->fields);
    d->fields.clear();
    // Fields may be declared in any order, but the single pass below needs ascending offsets to
    // find gaps and overlaps by comparing with end alone.
    std::sort(declared.begin(), declared.end(),
              [](const FieldDesc& a, const FieldDesc& b) { return a.offset < b.offset; });
    std::vector<FieldDesc> laid;
    std::size_t end = 0;
    for (const FieldDesc& f : declared) {
        // For an int at 0 and a double at 8, end is 4 after the first field, so pad fills 4 to 8.
        // The second field ends at 16, which is the class size, and no tail is added.
        if (f.offset < end || f.offset % f.type->align() != 0)
            die("host type " + d->pkg_name + "." + d->name + ": field " + f.name +
                " overlaps another or is misaligned for Go");
        if (f.offset > end) pad(laid, end, f.offset, d->pkg_path);
        laid.push_back(f);
        end = f.offset + f.type->size();
    }
    if (end < size) pad(laid, end, size, d->pkg_path);
    const TypeDesc* s = struct_of(std::move(laid));
    // Padding can raise the alignment: two undeclared 4-byte ints become one pointer word of
    // alignment 8, more than the class's 4, and the registration aborts. A lower Go alignment is
    // accepted.
    if (s->size() != size || (size > 0 && s->align() > align))
        die("host type " + d->pkg_name + "." + d->name + ": Go layout of " + s->string() +
            " does not match the C++ class");
    d->underlying = s;
}

Package::Package(SymbolTable& table, std::string_view key) : m_table(table), m_key(key) {
    table.package(key);
    // A malformed key leaves path and name empty and raises no error here.
    if (auto parts = SymbolTable::split_key(key); parts.ok()) {
        m_path = parts.value().first;
        m_name = parts.value().second;
    }
}

// Creates the function object without adding a symbol, so methods and wrappers can use it too. The
// name passed in is already qualified.
const vm::Function* Package::make_function(std::string_view go_name, const BoundFn& b) const {
    const vm::Function* fn = vm::new_host_function(std::string(go_name).c_str(), b.thunk, b.param_words,
                                                   b.result_words, b.data);
    keep_alive(fn);
    return fn;
}

Package& Package::add_function(std::string_view name, const BoundFn& b) {
    // The function object carries the qualified name, such as tool.SumCalls, while the symbol is
    // stored under the bare one.
    const vm::Function* fn = make_function(m_name + "." + std::string(name), b);
    m_table.add(m_key, name, Symbol::function(b.signature, fn));
    return *this;
}

Package& Package::type_symbol(std::string_view name, const TypeDesc* t) {
    m_table.add(m_key, name, Symbol::type_name(t));
    return *this;
}

// Makes a new descriptor on each call and does not enter it in the C++ type registry, so later
// signatures must use the returned pointer to mean this same type.
const TypeDesc* Package::interface(std::string_view name, const std::vector<MethodSpec>& methods) {
    std::vector<MethodDesc> ms;
    for (const MethodSpec& m : methods) {
        MethodDesc d;
        d.name = m.name;
        d.signature = m.signature;
        d.pointer_receiver = false;
        ms.push_back(d);
    }
    TypeDesc* d = declare_named(m_path, m_name, std::string(name));
    d->underlying = interface_of(std::move(ms));
    m_table.add(m_key, name, Symbol::type_name(d));
    return d;
}

Package& Package::rune_constant(std::string_view name, std::int32_t r) {
    Symbol s = Symbol::constant(nullptr, constant::Value::make_int64(r));
    // The value is stored as a plain integer with no type. This flag is what separates it from an
    // untyped integer constant, whose default type in Go is int rather than rune.
    s.untyped_rune = true;
    m_table.add(m_key, name, std::move(s));
    return *this;
}

Package& Package::constant(std::string_view name, constant::Value v, const TypeDesc* type) {
    m_table.add(m_key, name, Symbol::constant(type, std::move(v)));
    return *this;
}

}  // namespace goi::bind
