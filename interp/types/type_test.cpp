// The type representation without the checker: interning, type strings in
// both spellings, linux/amd64 layout, lookup through embedding, method sets,
// and the type-level predicates.
#include <gtest/gtest.h>

#include "interp/types/context.h"
#include "interp/types/lookup.h"
#include "interp/types/predicates.h"
#include "interp/types/sizes.h"

namespace goi::types {
namespace {

// Each test works against its own TypeContext and its own package main, because gtest builds a new
// fixture object per test; a "T" or "MyInt" declared in one test cannot collide with another's.
// The helpers build types directly through the context. Most identity checks compare pointers, so
// both sides of a comparison have to come from the same ctx.
class TypesTest : public ::testing::Test {
protected:
    const Type* B(BasicKind k) { return ctx.basic(k); }
    const Type* Int() { return B(BasicKind::Int); }
    const Type* Str() { return B(BasicKind::String); }
    // A variadic signature takes its last parameter already wrapped as a slice: Sig({Int(),
    // ctx.slice(Str())}, {}, true) stands for func(int, ...string).
    const Signature* Sig(std::vector<const Type*> params, std::vector<const Type*> results,
                         bool variadic = false) {
        return ctx.signature(ctx.tuple(std::move(params)), ctx.tuple(std::move(results)), variadic);
    }
    // type name underlying, declared in pkg
    Named* Def(Package* p, const char* name, const Type* underlying) {
        // The TypeName has to exist first because new_named takes it. The underlying type is set
        // afterwards, the same order that lets a recursive type refer to itself before it is
        // complete.
        TypeName* tn = ctx.make<TypeName>(p, ctx.intern(name), nullptr);
        Named* n = ctx.new_named(tn);
        n->set_underlying(underlying);
        p->scope()->insert(tn);
        return n;
    }
    // A pointer receiver is stated twice, in the type of the receiver variable and in the
    // set_pointer_recv flag, and the two must agree. The method belongs to the package that
    // declares recv, which need not be main.
    Func* Method(Named* recv, const char* name, const Signature* sig, bool ptr) {
        Func* f = ctx.new_method(recv->obj()->pkg(), name, sig);
        // The cast gives both arms of the conditional the common type const Type*.
        Var* r = ctx.make<Var>(recv->obj()->pkg(), ctx.intern("r"),
                               ptr ? static_cast<const Type*>(ctx.pointer(recv)) : recv);
        f->set_recv(r);
        if (ptr) f->set_pointer_recv();
        recv->add_method(f);
        return f;
    }
    // Fields are stamped with package main, which matters for unexported names. A test that needs
    // another package overwrites pkg or writes out a FieldSpec itself.
    FieldSpec F(const char* name, const Type* t, bool embedded = false, const char* tag = "") {
        return FieldSpec{name, t, embedded, tag, main, {}, {}};
    }

    // ctx must stay declared ahead of main: members are initialised in declaration order, and
    // main's initialiser calls into ctx.
    TypeContext ctx;
    Package* main = ctx.new_package("main", "main");
};

// EXPECT_EQ on pointers compares addresses, so building a type twice and getting equal results
// shows that the second call returned the first object. The EXPECT_NE lines mostly change a single
// component to show that it takes part in identity.
TEST_F(TypesTest, IdenticalTypesAreOneObject) {
    EXPECT_EQ(ctx.slice(Str()), ctx.slice(Str()));
    EXPECT_EQ(ctx.map(Str(), ctx.slice(Int())), ctx.map(Str(), ctx.slice(Int())));
    EXPECT_NE(ctx.array(3, Int()), ctx.array(4, Int()));
    EXPECT_NE(ctx.chan(ChanDir::Send, Int()), ctx.chan(ChanDir::Both, Int()));
    EXPECT_EQ(Sig({Int()}, {Str()}), Sig({Int()}, {Str()}));
    // Both parameter lists are []int; just the variadic flag separates func(...int) from
    // func([]int).
    EXPECT_NE(Sig({ctx.slice(Int())}, {}, true), Sig({ctx.slice(Int())}, {}, false));
    EXPECT_EQ(ctx.struct_type({F("X", Int(), false, "json:\"x\"")}),
              ctx.struct_type({F("X", Int(), false, "json:\"x\"")}));
    EXPECT_NE(ctx.struct_type({F("X", Int(), false, "a")}), ctx.struct_type({F("X", Int())}));
    // Unexported field names of different packages differ; exported ones do not.
    Package* other = ctx.new_package("example.com/other", "other");
    // Copying the spec and changing pkg alone leaves the package as the sole difference between
    // the two fields.
    FieldSpec x = F("x", Int());
    FieldSpec y = x;
    y.pkg = other;
    EXPECT_NE(ctx.struct_type({x}), ctx.struct_type({y}));
    FieldSpec big = F("X", Int());
    FieldSpec big2 = big;
    big2.pkg = other;
    EXPECT_EQ(ctx.struct_type({big}), ctx.struct_type({big2}));
    // Interfaces are identical when their method sets are, however written.
    Func* m1 = ctx.new_method(main, "M", Sig({}, {}));
    // m1 and m2 are separate Func objects with equal name and signature, so the lookup of an
    // existing interface cannot depend on the address of its methods.
    Func* m2 = ctx.new_method(main, "M", Sig({}, {}));
    const Interface* i1 = ctx.interface_type({m1}, {});
    EXPECT_EQ(i1, ctx.interface_type({m2}, {}));
    // With no methods of its own, an interface that embeds i1 has the method set {M}, which is
    // i1's, so i1 itself comes back.
    EXPECT_EQ(i1, ctx.interface_type({}, {i1}));
    EXPECT_EQ(ctx.interface_type({}, {}), ctx.empty_interface());
    // byte and rune are uint8 and int32.
    EXPECT_EQ(ctx.universe()->lookup("byte")->type(), B(BasicKind::Uint8));
    EXPECT_EQ(ctx.universe()->lookup("rune")->type(), B(BasicKind::Int32));
    // Defined types are distinct even with one underlying type.
    EXPECT_NE(Def(main, "A", Int()), Def(main, "B", Int()));
}

// Each row is printed twice: relative to main in the default style, then in the Reflect style with
// no relative package.
TEST_F(TypesTest, TypeStrings) {
    const Type* iface_any = ctx.empty_interface();
    // The tag's value is json:"x" with plain quotes. Printing quotes the whole tag and escapes the
    // inner quotes, hence the doubled escaping in the expected strings.
    const Type* tagged = ctx.struct_type({F("X", Int(), false, "json:\"x\"")});
    Named* t = Def(main, "T", ctx.struct_type({F("a", Int()), F("b", Str())}));
    // A second package gives a type that keeps its qualifier in both columns, unlike T, which
    // loses "main." in the checker column.
    Package* time = ctx.new_package("time", "time");
    Named* dur = Def(time, "Duration", B(BasicKind::Int64));
    Func* read = ctx.new_method(main, "Read", Sig({ctx.slice(B(BasicKind::Uint8))}, {Int(), ctx.error_type()}));
    Func* close = ctx.new_method(main, "Close", Sig({}, {ctx.error_type()}));
    // Read is passed before Close on purpose for the expected strings: the checker spelling keeps
    // this order, while the reflect spelling follows the method set, where Close comes first.
    const Interface* rc = ctx.interface_type({read, close}, {});
    struct Case {
        const Type* t;
        const char* checker;  // relative to main
        const char* reflect;
    };
    const Case cases[] = {
        {iface_any, "any", "interface {}"},
        {Sig({Str()}, {iface_any}), "func(string) any", "func(string) interface {}"},
        {ctx.map(Str(), Int()), "map[string]int", "map[string]int"},
        {tagged, "struct{X int \"json:\\\"x\\\"\"}", "struct { X int \"json:\\\"x\\\"\" }"},
        {ctx.struct_type({}), "struct{}", "struct {}"},
        {t, "T", "main.T"},
        {ctx.pointer(dur), "*time.Duration", "*time.Duration"},
        {Sig({Int(), ctx.slice(Str())}, {Int(), ctx.error_type()}, true), "func(int, ...string) (int, error)",
         "func(int, ...string) (int, error)"},
        {ctx.chan(ChanDir::Both, ctx.chan(ChanDir::Recv, Int())), "chan (<-chan int)", "chan (<-chan int)"},
        {ctx.chan(ChanDir::Send, Int()), "chan<- int", "chan<- int"},
        {ctx.array(3, ctx.slice(B(BasicKind::Float64))), "[3][]float64", "[3][]float64"},
        {rc, "interface{Read([]uint8) (int, error); Close() error}",
         "interface { Close() error; Read([]uint8) (int, error) }"},
        {ctx.struct_type({F("T", t, true)}), "struct{T}", "struct { main.T }"},
        {B(BasicKind::UntypedFloat), "untyped float", "untyped float"},
        {ctx.error_type(), "error", "error"},
        {ctx.tuple({Int(), Str()}), "(int, string)", "(int, string)"},
    };
    for (const Case& c : cases) {
        // The default style argument is in use here, so changing that default in the declaration
        // would break this column.
        EXPECT_EQ(c.t->string(main), c.checker);
        EXPECT_EQ(c.t->string(nullptr, TypeStyle::Reflect), c.reflect);
    }
    // No package equals a null relative package, so even main's own types are qualified.
    EXPECT_EQ(t->string(nullptr), "main.T");
}

TEST_F(TypesTest, SizesAndOffsets) {
    struct Case {
        const Type* t;
        std::int64_t size, align;
    };
    // a sits at 0, b needs 8-byte alignment and moves to 8, c follows at 16 and ends at 18;
    // rounding up to the alignment of 8 gives 24.
    const Type* s1 = ctx.struct_type({F("a", B(BasicKind::Bool)), F("b", B(BasicKind::Int64)), F("c", B(BasicKind::Int16))});
    // The int32 ends at 4, yet the expected size is 8: a zero-size last field is padded so that
    // its address stays within the object, and the result is rounded up to the alignment of 4.
    const Type* zero_last = ctx.struct_type({F("a", B(BasicKind::Int32)), F("z", ctx.struct_type({}))});
    // complex64 aligns like its float32 halves, so c goes to offset 4 rather than 8 and the struct
    // ends at 12.
    const Type* c64 = ctx.struct_type({F("a", B(BasicKind::Uint8)), F("c", B(BasicKind::Complex64))});
    const Case cases[] = {
        {Int(), 8, 8},
        {Str(), 16, 8},
        {ctx.slice(Int()), 24, 8},
        {ctx.empty_interface(), 16, 8},
        {ctx.map(Str(), Int()), 8, 8},
        {Sig({}, {}), 8, 8},
        {B(BasicKind::Complex64), 8, 4},
        {B(BasicKind::Complex128), 16, 8},
        {s1, 24, 8},
        {zero_last, 8, 4},
        {ctx.struct_type({}), 0, 1},
        {ctx.array(0, Int()), 0, 8},
        {ctx.array(5, B(BasicKind::Int16)), 10, 2},
        {c64, 12, 4},
        {Def(main, "S", s1), 24, 8},
    };
    for (const Case& c : cases) {
        // The type string in the failure message identifies the table row, as the loop would
        // otherwise report the same source line for each.
        EXPECT_EQ(size_of(c.t), c.size) << c.t->string();
        EXPECT_EQ(align_of(c.t), c.align) << c.t->string();
    }
    EXPECT_EQ(field_offsets(s1->as<Struct>()), (std::vector<std::int64_t>{0, 8, 16}));
    EXPECT_EQ(field_offsets(c64->as<Struct>()), (std::vector<std::int64_t>{0, 4}));
    // INT64_MAX elements of 8 bytes do not fit in int64. The result -1 marks that, so callers have
    // to test the sign before using a size.
    EXPECT_EQ(size_of(ctx.array(INT64_MAX, Int())), -1);
}

TEST_F(TypesTest, LookupPromotionAndAmbiguity) {
    // type Inner struct{ X int }; func (*Inner) M(); func (Inner) V()
    Named* inner = Def(main, "Inner", ctx.struct_type({F("X", Int())}));
    Method(inner, "M", Sig({}, {}), true);
    Method(inner, "V", Sig({}, {}), false);
    // type Other struct{ X int }
    Named* other = Def(main, "Other", ctx.struct_type({F("X", Int())}));
    // type Outer struct{ *Inner; Y int }
    Named* outer = Def(main, "Outer", ctx.struct_type({F("Inner", ctx.pointer(inner), true), F("Y", Int())}));
    // type Both struct{ Inner; Other }: X is ambiguous at depth 1
    Named* both = Def(main, "Both", ctx.struct_type({F("Inner", inner, true), F("Other", other, true)}));
    // type Shadow struct{ Inner; X string }: the shallower X wins
    Named* shadow = Def(main, "Shadow", ctx.struct_type({F("Inner", inner, true), F("X", Str())}));

    // The index path {0, 0} reads as field 0 of Outer, the embedded *Inner, then field 0 of Inner,
    // which is X. indirect is set because the path passes through a pointer.
    Selection s = lookup_field_or_method(ctx, outer, "X", main);
    EXPECT_EQ(s.kind, Selection::Kind::Field);
    EXPECT_EQ(s.index, (std::vector<int>{0, 0}));
    EXPECT_TRUE(s.indirect);
    s = lookup_field_or_method(ctx, outer, "M", main);
    EXPECT_EQ(s.kind, Selection::Kind::Method);
    EXPECT_FALSE(s.needs_pointer);  // reached through *Inner
    // On a plain Inner value M is still found, but needs_pointer tells the caller that an address
    // has to be taken. Starting from *Inner clears it.
    s = lookup_field_or_method(ctx, inner, "M", main);
    EXPECT_TRUE(s.needs_pointer);
    EXPECT_FALSE(lookup_field_or_method(ctx, ctx.pointer(inner), "M", main).needs_pointer);
    EXPECT_EQ(lookup_field_or_method(ctx, both, "X", main).kind, Selection::Kind::Ambiguous);
    // Ambiguity is decided per name: Inner and Other clash on X at the same depth, but V exists on
    // Inner alone and is still promoted.
    EXPECT_EQ(lookup_field_or_method(ctx, both, "V", main).kind, Selection::Kind::Method);
    s = lookup_field_or_method(ctx, shadow, "X", main);
    EXPECT_EQ(s.kind, Selection::Kind::Field);
    // Checking the type matters, as Inner.X would also be reported as a field; string shows that
    // Shadow's own X was chosen.
    EXPECT_EQ(s.obj->type(), Str());
    EXPECT_EQ(lookup_field_or_method(ctx, outer, "Nope", main).kind, Selection::Kind::NotFound);
    // Unexported names from another package are not found.
    Package* other_pkg = ctx.new_package("p", "p");
    // The spec is written out because F would stamp the field with main and make it visible there.
    Named* hidden = Def(other_pkg, "H", ctx.struct_type({FieldSpec{"x", Int(), false, "", other_pkg, {}, {}}}));
    EXPECT_EQ(lookup_field_or_method(ctx, hidden, "x", main).kind, Selection::Kind::NotFound);
    EXPECT_EQ(lookup_field_or_method(ctx, hidden, "x", other_pkg).kind, Selection::Kind::Field);

    // Method sets: Inner has V; *Inner has M and V; Outer (embeds *Inner) has both.
    EXPECT_EQ(method_set(ctx, inner).size(), 1u);
    EXPECT_EQ(method_set(ctx, ctx.pointer(inner)).size(), 2u);
    EXPECT_EQ(method_set(ctx, outer).size(), 2u);
}

// T has M on its pointer receiver and N(int) on its value receiver. The three interfaces hold one
// method each, so each failure has a single possible cause; an empty cause means the interface is
// satisfied.
TEST_F(TypesTest, InterfaceSatisfaction) {
    Named* t = Def(main, "T", ctx.struct_type({}));
    Method(t, "M", Sig({}, {}), true);
    Method(t, "N", Sig({Int()}, {}), false);
    const Interface* im = ctx.interface_type({ctx.new_method(main, "M", Sig({}, {}))}, {});
    const Interface* in = ctx.interface_type({ctx.new_method(main, "N", Sig({Str()}, {}))}, {});
    const Interface* io = ctx.interface_type({ctx.new_method(main, "O", Sig({}, {}))}, {});
    EXPECT_EQ(missing_method_cause(ctx, t, im, main), "(method M has pointer receiver)");
    EXPECT_EQ(missing_method_cause(ctx, ctx.pointer(t), im, main), "");
    EXPECT_EQ(missing_method_cause(ctx, t, in, main),
              "(wrong type for method N)\n\t\thave N(int)\n\t\twant N(string)");
    EXPECT_EQ(missing_method_cause(ctx, t, io, main), "(missing method O)");
    std::string cause;
    // assignable_type passes the reason out through its optional last argument, with the same text
    // as missing_method_cause.
    EXPECT_FALSE(assignable_type(ctx, t, im, main, &cause));
    EXPECT_EQ(cause, "(method M has pointer receiver)");
    EXPECT_TRUE(assignable_type(ctx, ctx.pointer(t), im, main));
    EXPECT_TRUE(assignable_type(ctx, t, ctx.empty_interface(), main));
    // Embedded interfaces merge method sets; a conflicting duplicate is reported.
    std::string err;
    // im brings in M() while the explicit method is M(int). The same name with different
    // signatures is a conflict, and it is reported through err, so the returned interface is not
    // looked at.
    ctx.interface_type({ctx.new_method(main, "M", Sig({Int()}, {}))}, {im}, &err);
    EXPECT_EQ(err, "duplicate method M");
}

TEST_F(TypesTest, AssignConvertCompare) {
    // MyInt shares int's underlying type, but int itself counts as a named type, so assignment
    // between them fails and conversion works.
    Named* myint = Def(main, "MyInt", Int());
    Named* myslice = Def(main, "MySlice", ctx.slice(Int()));
    const Type* ch = ctx.chan(ChanDir::Both, Int());
    EXPECT_TRUE(assignable_type(ctx, ctx.slice(Int()), myslice, main));  // one side unnamed
    EXPECT_FALSE(assignable_type(ctx, Int(), myint, main));             // both named
    // A bidirectional channel may be narrowed to one direction; the next check shows that the
    // direction cannot be widened again.
    EXPECT_TRUE(assignable_type(ctx, ch, ctx.chan(ChanDir::Recv, Int()), main));
    EXPECT_FALSE(assignable_type(ctx, ctx.chan(ChanDir::Recv, Int()), ch, main));
    EXPECT_TRUE(convertible_type(ctx, Int(), myint, main));
    EXPECT_TRUE(convertible_type(ctx, B(BasicKind::Float64), B(BasicKind::Uint8), main));
    EXPECT_TRUE(convertible_type(ctx, Int(), Str(), main));
    // []int32 is []rune, the form Go allows for strings. A slice of int has the wrong element type
    // and is refused below.
    EXPECT_TRUE(convertible_type(ctx, Str(), ctx.slice(B(BasicKind::Int32)), main));
    EXPECT_FALSE(convertible_type(ctx, Str(), ctx.slice(Int()), main));
    // The slice's length is unknown at the type level, so this answers only whether the conversion
    // is allowed, not whether it will succeed at run time.
    EXPECT_TRUE(convertible_type(ctx, ctx.slice(Int()), ctx.pointer(ctx.array(4, Int())), main));
    EXPECT_TRUE(convertible_type(ctx, ctx.pointer(Int()), B(BasicKind::UnsafePointer), main));
    // Go requires the step through unsafe.Pointer; a direct pointer to uintptr conversion is
    // refused.
    EXPECT_FALSE(convertible_type(ctx, ctx.pointer(Int()), B(BasicKind::Uintptr), main));
    // Struct tags are ignored in conversions.
    EXPECT_TRUE(convertible_type(ctx, ctx.struct_type({F("X", Int(), false, "a")}),
                                 ctx.struct_type({F("X", Int(), false, "b")}), main));
    EXPECT_TRUE(comparable(ctx.struct_type({F("X", Int()), F("I", ctx.empty_interface())})));
    // An interface field can be compared with ==, but the comparison may panic at run time when
    // the dynamic type is not comparable, so the strict predicate rejects it.
    EXPECT_FALSE(strictly_comparable(ctx.struct_type({F("I", ctx.empty_interface())})));
    EXPECT_FALSE(comparable(ctx.array(2, ctx.slice(Int()))));
    EXPECT_FALSE(comparable(ctx.map(Int(), Int())));
    EXPECT_TRUE(has_nil(ctx.map(Int(), Int())));
    EXPECT_FALSE(has_nil(ctx.array(1, Int())));
}

// The construction order follows the recursion: type parameters first, then the instance List[T]
// used inside the body, then the underlying struct that refers to it, then the method.
TEST_F(TypesTest, GenericsSubstitution) {
    // type List[T any] struct { next *List[T]; val T }
    TypeName* tn = ctx.make<TypeName>(main, ctx.intern("List"), nullptr);
    Named* list = ctx.new_named(tn);
    TypeName* tpn = ctx.make<TypeName>(main, ctx.intern("T"), nullptr);
    TypeParam* tp = ctx.new_type_param(tpn, 0);
    tp->set_constraint(ctx.empty_interface());
    list->set_type_params({tp});
    // List instantiated with its own T stands for the self reference in next. It is made while
    // List still has no underlying type, so instantiate must accept an incomplete generic type.
    const Named* self = ctx.instantiate(list, {tp});
    list->set_underlying(ctx.struct_type({F("next", ctx.pointer(self)), F("val", tp)}));
    Method(list, "Get", Sig({}, {tp}), true);

    // Substituting T = int turns val into int and next into *List[int]. The latter must be a
    // pointer to this same li, otherwise expanding the recursive type would not close on itself.
    const Named* li = ctx.instantiate(list, {Int()});
    EXPECT_EQ(li, ctx.instantiate(list, {Int()}));
    EXPECT_EQ(li->string(main), "List[int]");
    EXPECT_EQ(li->string(nullptr, TypeStyle::Reflect), "main.List[int]");
    const Struct* s = li->underlying()->as<Struct>();
    // ASSERT stops the test here because the next lines dereference s.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->field(1)->type(), Int());
    EXPECT_EQ(s->field(0)->type(), ctx.pointer(li));
    Selection get = lookup_field_or_method(ctx, ctx.pointer(li), "Get", main);
    ASSERT_EQ(get.kind, Selection::Kind::Method);
    // The method was declared as func() T; lookup through the instance must return it with T
    // replaced.
    EXPECT_EQ(get.obj->type()->string(main), "func() int");
    EXPECT_EQ(size_of(li), 16);

    // Constraint satisfaction: [T ~int | ~string]
    Named* myint = Def(main, "MyInt", Int());
    // The true in each term is the tilde, so MyInt qualifies through its underlying int, while
    // float64 matches neither term.
    const Interface* c = ctx.implicit_interface(ctx.union_type({{true, Int()}, {true, Str()}}));
    // The verdict comes through ok and the explanation through the return value, so each call
    // checks ok separately.
    bool ok = false;
    EXPECT_EQ(satisfies_cause(ctx, myint, c, main, &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(satisfies_cause(ctx, B(BasicKind::Float64), c, main, &ok), "(float64 missing in ~int | ~string)");
    EXPECT_FALSE(ok);
    // comparable is a named type, so its interface has to be taken from the underlying type first.
    // The cause is ignored; only the verdict is tested.
    satisfies_cause(ctx, ctx.slice(Int()), ctx.comparable_type()->underlying()->as<Interface>(), main, &ok);
    EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace goi::types
