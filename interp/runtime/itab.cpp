// Interface method tables and type-assertion failures.
#include "interp/runtime/itab.h"

#include <cstring>

#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"

namespace go {

namespace {

// Go orders method sets by name, then package path (for unexported names).
int compare_method(const char* an, const char* ap, const char* bn, const char* bp) {
    int c = std::strcmp(an, bn);
    return c ? c : std::strcmp(ap, bp);
}

const Itab* build_itab(const Type* iface, const Type* t) {
    const auto* ii = static_cast<const InterfaceInfo*>(iface->extra);
    std::int32_t n = ii ? ii->num_methods : 0;
    // Collectable: reachable from the type's itab_cache, it lives as long as
    // the type does.
    auto* tab = new (alloc(sizeof(Itab) + sizeof(void*) * static_cast<std::size_t>(n))) Itab();
    auto* fns = reinterpret_cast<const void**>(tab + 1);
    tab->iface = iface;
    tab->type = t;
    tab->num_methods = n;
    tab->fns = fns;
    const MethodTable* mt = t->methods;
    std::int32_t j = 0, m = mt ? mt->num_methods : 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const InterfaceMethod& im = ii->methods[i];
        while (j < m && compare_method(mt->methods[j].name, mt->methods[j].pkg_path, im.name, im.pkg_path) < 0) ++j;
        // One type world: identical signatures are the same descriptor.
        if (j < m && compare_method(mt->methods[j].name, mt->methods[j].pkg_path, im.name, im.pkg_path) == 0 &&
            mt->methods[j].func == im.func) {
            fns[i] = mt->methods[j].fn;
            continue;
        }
        tab->missing = im.name;
        break;
    }
    return tab;
}

}  // namespace

const Itab* get_itab(const Type* iface, const Type* t) {
    auto* head = reinterpret_cast<const Itab* const*>(&t->itab_cache);
    const Itab* first = __atomic_load_n(head, __ATOMIC_ACQUIRE);
    for (const Itab* p = first; p; p = p->next)
        if (p->iface == iface) return p;
    Itab* tab = const_cast<Itab*>(build_itab(iface, t));
    // Push; on a race another thread's equal itab may also be in the list,
    // which is harmless.
    const Itab* expect = first;
    do {
        tab->next = expect;
    } while (!__atomic_compare_exchange_n(const_cast<const Itab**>(head), &expect, tab, true, __ATOMIC_ACQ_REL,
                                          __ATOMIC_ACQUIRE));
    return tab;
}

bool implements(const Type* iface, const Type* t) { return t && !get_itab(iface, t)->missing; }

void raise_assertion(const Type* iface, const Type* have, const Type* want) {
    if (want->kind == Kind::Interface) {
        if (!have) raise(ErrorCode::AssertNil, {"interface", want->name});
        const Itab* tab = get_itab(want, have);
        raise(ErrorCode::AssertMissingMethod, {have->name, want->name, tab->missing ? tab->missing : "?"});
    }
    const char* in = iface ? iface->name : "interface";
    if (!have) raise(ErrorCode::AssertNil, {in, want->name});
    if (std::strcmp(have->name, want->name) == 0)
        raise(ErrorCode::AssertWrongTypeSameName, {in, have->name, want->name});
    raise(ErrorCode::AssertWrongType, {in, have->name, want->name});
}

}  // namespace go
