// Searching method tables, and the call-site caches over them.
#include "interp/vm/methods.h"

#include <algorithm>
#include <cstring>

#include "interp/runtime/heap.h"
#include "interp/runtime/itab.h"

namespace goi::vm {

namespace {

// Two routes lead from a dynamic type to a function: a binary search of its method table by name
// and package path, and the runtime's itab, indexed by the site's method position.
// resolve_method_slow takes the itab route when the site has an interface type, and leaves its
// result in the site's cache, where the inline resolve_method looks first. The search depends on
// the order make_method_table sorts into, so both must compare names first and package paths
// second.
int compare_method(const go::Method& m, std::string_view name, std::string_view pkg) {
    int c = std::string_view(m.name).compare(name);
    if (c != 0) return c;
    return std::string_view(m.pkg_path).compare(pkg);
}

}  // namespace

const Function* find_method(const go::Type* t, std::string_view name, std::string_view pkg_path) {
    const go::MethodTable* mt = t->methods;
    if (!mt) return nullptr;
    std::int32_t lo = 0, hi = mt->num_methods;
    while (lo < hi) {
        std::int32_t mid = (lo + hi) / 2;
        int c = compare_method(mt->methods[mid], name, pkg_path);
        if (c == 0) return static_cast<const Function*>(mt->methods[mid].fn);
        if (c < 0) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

const char* missing_method(const go::Type* t, const go::Type* iface) {
    // An interface type without method info demands nothing, so no itab is requested for it.
    if (!iface->extra) return nullptr;
    return go::get_itab(iface, t)->missing;  // cached per type by the runtime
}

MethodSite* new_method_site(const char* name, const char* pkg_path) {
    auto* s = new (go::alloc(sizeof(MethodSite))) MethodSite();
    s->name = gc_strdup(name);
    s->pkg_path = gc_strdup(pkg_path);
    s->cache.store(nullptr, std::memory_order_relaxed);
    return s;
}

MethodSite* new_method_site(const go::Type* iface, std::int32_t index) {
    auto* info = static_cast<const go::InterfaceInfo*>(iface->extra);
    const go::InterfaceMethod& m = info->methods[index];
    MethodSite* s = new_method_site(m.name, m.pkg_path);
    s->iface = iface;
    s->index = index;
    return s;
}

AssertSite* new_assert_site(const go::Type* source, const go::Type* target) {
    auto* s = static_cast<AssertSite*>(go::alloc(sizeof(AssertSite)));
    s->source = source;
    s->target = target;
    return s;
}

const Function* resolve_method_slow(MethodSite* site, const go::Type* t) {
    const Function* fn;
    if (site->iface) {
        const go::Itab* itab = go::get_itab(site->iface, t);
        // A failed lookup returns before either cache is touched, so a site holds only itabs that
        // have the method.
        if (itab->missing) return nullptr;
        // The counter's low bit alternates 0, 1, 0, 1, so each miss replaces the entry the
        // previous miss left alone.
        std::uint32_t v = site->victim.fetch_add(1, std::memory_order_relaxed) & 1;
        site->itabs[v].store(itab, std::memory_order_release);
        return static_cast<const Function*>(itab->fns[site->index]);
    } else {
        fn = find_method(t, site->name, site->pkg_path);
    }
    if (!fn) return nullptr;
    // Entries are immutable; racing sites simply keep whichever store won.
    auto* ne = static_cast<MethodCacheEntry*>(go::alloc(sizeof(MethodCacheEntry)));
    ne->type = t;
    ne->fn = fn;
    // The release store comes after both fields are filled; the acquire load in resolve_method
    // then never sees a half-written entry.
    site->cache.store(ne, std::memory_order_release);
    return fn;
}

const go::MethodTable* make_method_table(const go::Method* methods, std::int32_t n) {
    // With n of 0, room for one element is still requested, so the allocation size is never zero.
    auto* ms = static_cast<go::Method*>(go::alloc(sizeof(go::Method) * (n ? n : 1)));
    std::copy(methods, methods + n, ms);
    std::sort(ms, ms + n, [](const go::Method& a, const go::Method& b) {
        int c = std::strcmp(a.name, b.name);
        return c != 0 ? c < 0 : std::strcmp(a.pkg_path, b.pkg_path) < 0;
    });
    auto* mt = static_cast<go::MethodTable*>(go::alloc(sizeof(go::MethodTable)));
    mt->methods = ms;
    mt->num_methods = n;
    return mt;
}

}  // namespace goi::vm
