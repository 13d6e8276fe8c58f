// held_value: what a printer gets for a boxed reflect.Value.
#include "interp/stdlib/reflect/held.h"

#include <gtest/gtest.h>

#include "interp/bind/rtype.h"
#include "interp/stdlib/reflect/value.h"
#include "interp/stdlib/register.h"

namespace goi::stdlib::reflect {
namespace {

TEST(ReflectHeld, BoxedValueYieldsWhatItHolds) {
    (void)standard_symbols();  // registers reflect.Value
    go::Int three = 3;
    Value v = value_of(bind::box(three));
    // The box is built by hand from the descriptor of Value and the address of v, so its dynamic
    // type is Value and not the int inside.
    go::Interface boxed = go::Interface::box(bind::runtime_type_of<Value>(), &v);
    go::Interface inner;
    ASSERT_TRUE(held_value(boxed, &inner));
    EXPECT_EQ(inner.type, bind::runtime_type_of<go::Int>());
    EXPECT_EQ(*static_cast<const go::Int*>(inner.data), 3);

    Value zero;
    go::Interface boxed_zero = go::Interface::box(bind::runtime_type_of<Value>(), &zero);
    // Preloading inner with a non-nil value makes the nil check below prove that held_value
    // overwrote it.
    inner = bind::box(three);
    ASSERT_TRUE(held_value(boxed_zero, &inner));
    EXPECT_TRUE(inner.is_nil());

    // Neither a plain int nor a nil interface has Value as its dynamic type.
    EXPECT_FALSE(held_value(bind::box(three), &inner));
    EXPECT_FALSE(held_value(go::Interface{}, &inner));
}

}  // namespace
}  // namespace goi::stdlib::reflect
