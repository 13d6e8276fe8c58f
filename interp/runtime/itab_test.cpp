// Method tables for interfaces, and the assertion panics' texts (recorded
// from Go).
#include "interp/runtime/itab.h"

#include <gtest/gtest.h>

#include <tuple>

#include "interp/runtime/errors.h"
#include "interp/runtime/test_types.h"

namespace go {
namespace {

// Builds type descriptors by hand so that get_itab and raise_assertion run without a compiled
// program. The descriptors point at one another and at arrays inside the object, so a copied
// Fixture would still refer to the original. Each test makes its own, and the itabs built during
// it hang off that fixture's types.
struct Fixture {
    testing::TestTypes T;
    const Type* sig = nullptr;    // func()
    const Type* sig2 = nullptr;   // func() int, a different signature
    Type iface_i, iface_j, iface_any, concrete, pointer;
    InterfaceMethod i_methods[1], j_methods[2];
    InterfaceInfo i_info, j_info, any_info;
    Method t_methods[2];
    MethodTable t_table;
    // Only the addresses matter: they end up in fns and are compared there, never called.
    int fn_m = 1, fn_z = 2;

    Fixture() {
        Type* f = const_cast<Type*>(T.basic(Kind::Func, 8, "func()"));
        sig = f;
        sig2 = T.basic(Kind::Func, 8, "func() int");
        i_methods[0] = {"M", "", sig};
        // Method lists must be sorted by name, since build_itab walks both lists once and never
        // steps back.
        j_methods[0] = {"M", "", sig};
        j_methods[1] = {"N", "", sig};
        i_info = {i_methods, 1};
        j_info = {j_methods, 2};
        // The tuples hold pointers, so the loop writes to the members themselves.
        for (auto [t, name, info] : {std::tuple{&iface_i, "main.I", &i_info}, std::tuple{&iface_j, "main.J", &j_info},
                                     std::tuple{&iface_any, "interface {}", &any_info}}) {
            t->kind = Kind::Interface;
            t->size = 16;
            t->name = name;
            t->extra = info;
        }
        // main.T has M() and z() (unexported, sorts after upper case).
        t_methods[0] = {"M", "", sig, &fn_m};
        t_methods[1] = {"z", "main", sig, &fn_z};
        t_table = {t_methods, 2};
        concrete.kind = Kind::Struct;
        concrete.name = "main.T";
        concrete.methods = &t_table;
        // Has no method table, so the walk fails at the first method an interface asks for.
        pointer.kind = Kind::Pointer;
        pointer.name = "*main.T";
        pointer.elem = &concrete;
    }
};

std::string assertion_text(const Type* iface, const Type* have, const Type* want) {
    try {
        raise_assertion(iface, have, want);
    } catch (const Panic& p) {
        std::string text;
        EXPECT_TRUE(runtime_error_text(p.value, &text));
        EXPECT_STREQ(p.value.type->name, "*runtime.TypeAssertionError");
        return text;
    }
    return "(no panic)";
}

TEST(Itab, BuildsTablesAndCachesThem) {
    Fixture f;
    const Itab* a = get_itab(&f.iface_i, &f.concrete);
    ASSERT_EQ(a->missing, nullptr);
    ASSERT_EQ(a->num_methods, 1);
    EXPECT_EQ(a->fns[0], &f.fn_m);
    // Pointer equality shows that the second call found the listed itab instead of building
    // another.
    EXPECT_EQ(get_itab(&f.iface_i, &f.concrete), a);  // cached
    EXPECT_TRUE(implements(&f.iface_i, &f.concrete));
    EXPECT_TRUE(implements(&f.iface_any, &f.concrete));
    // M matches at index 0; for N the walk passes M and stops at z, which sorts after it, so N is
    // missing. This failed itab is cached too.
    EXPECT_FALSE(implements(&f.iface_j, &f.concrete));
    EXPECT_STREQ(get_itab(&f.iface_j, &f.concrete)->missing, "N");
    EXPECT_FALSE(implements(&f.iface_i, &f.pointer));  // no methods on *T here
    EXPECT_FALSE(implements(&f.iface_i, nullptr));
    // Same name, different signature: not implemented.
    InterfaceMethod other[1] = {{"M", "", f.sig2}};
    InterfaceInfo other_info{other, 1};
    // The cache is searched by interface address, so this copy gets its own itab despite sharing
    // the name main.I.
    Type iface_k = f.iface_i;
    iface_k.extra = &other_info;
    iface_k.itab_cache = nullptr;
    EXPECT_FALSE(implements(&iface_k, &f.concrete));
}

TEST(Itab, AssertionTextsMatchGo) {
    Fixture f;
    struct Case {
        const Type* iface;
        const Type* have;
        const Type* want;
        const char* text;
    };
    Type other_t = f.concrete;  // a different type with the same name
    // An itab list belongs to one dynamic type, so the copy starts with an empty one.
    other_t.itab_cache = nullptr;
    // With a nil value, an interface target gives the plain word "interface", while a concrete
    // target gives the static type's name.
    const Case cases[] = {
        {&f.iface_any, nullptr, &f.iface_i, "interface conversion: interface is nil, not main.I"},
        {&f.iface_i, &f.concrete, &f.iface_j, "interface conversion: main.T is not main.J: missing method N"},
        {&f.iface_i, &f.concrete, &f.pointer, "interface conversion: main.I is main.T, not *main.T"},
        {&f.iface_any, nullptr, &f.concrete, "interface conversion: interface {} is nil, not main.T"},
        {&f.iface_any, &other_t, &f.concrete,
         "interface conversion: interface {} is main.T, not main.T (types from different scopes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(assertion_text(c.iface, c.have, c.want), c.text);
}

}  // namespace
}  // namespace go
