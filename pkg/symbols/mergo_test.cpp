// Merges on hand-made type descriptors, against what the package does: the
// results of github.com/imdario/mergo 0.3.12 under Go 1.19 for what that
// version has, and the measured v1 results for WithoutDereference.
#include "pkg/symbols/mergo.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "interp/runtime/map.h"
#include "interp/runtime/test_types.h"

namespace corvane::symbols::mergo {
namespace {

using go::Kind;

// Descriptors the checker would make, including pointers, unexported and
// embedded fields, which the shared test helper does not offer.
class Types {
    // Declared first: the members below are made from them.
    std::deque<go::Type> m_types;
    // Descriptors point to each other and to these lists. A deque never moves its elements when it
    // grows at the end, so those pointers stay good as types are added.
    std::deque<std::vector<go::FieldInfo>> m_fields;
    std::deque<go::StructInfo> m_infos;

  public:
    struct Field {
        const char* name;
        const go::Type* type;
        bool exported = true;
        bool embedded = false;
    };

    go::testing::TestTypes basics;
    const go::Type* int_ = basics.basic(Kind::Int, 8, "int");
    const go::Type* bool_ = basics.basic(Kind::Bool, 1, "bool");
    const go::Type* float_ = basics.float64();
    const go::Type* string_ = basics.string();
    const go::Type* any = basics.any();
    const go::Type* ints = basics.slice_of(int_, "[]int");
    const go::Type* strings = basics.slice_of(string_, "[]string");
    const go::Type* arr2 = basics.array_of(int_, 2, "[2]int");
    const go::Type* map_si = basics.map_of(string_, int_, "map[string]int");
    const go::Type* map_sa = basics.map_of(string_, any, "map[string]interface {}");
    const go::Type* ptr_int = pointer(int_, "*int");
    const go::Type* ptr_bool = pointer(bool_, "*bool");

    // elem may be null at first and be filled in by set_elem, which is how a type that refers to
    // itself is built.
    const go::Type* pointer(const go::Type* elem, const char* name) {
        go::Type& t = m_types.emplace_back();
        t.size = 8;
        t.align = 8;
        t.kind = Kind::Pointer;
        t.elem = elem;
        t.name = name;
        go::install_hash_equal(&t);
        return &t;
    }
    // Completes a pointer made before its element (a self-referencing type).
    void set_elem(const go::Type* ptr, const go::Type* elem) {
        const_cast<go::Type*>(ptr)->elem = elem;
    }

    // Lays the fields out as a C++ compiler does for the matching host struct. Each offset is
    // rounded up to the field's alignment: after a bool at 0, an int of alignment 8 goes to (1 +
    // 7) / 8 * 8 = 8. The total size is then rounded up to the largest alignment.
    const go::Type* record(std::initializer_list<Field> fields, const char* name) {
        auto& fs = m_fields.emplace_back();
        std::size_t off = 0, align = 1;
        for (const Field& f : fields) {
            off = (off + f.type->align - 1) / f.type->align * f.type->align;
            go::FieldInfo fi;
            fi.name = f.name;
            fi.type = f.type;
            fi.offset = off;
            // The two marks the merger reads: a non-empty package path makes a field unexported,
            // and the embedded flag makes a struct's own fields count.
            fi.pkg_path = f.exported ? "" : "main";
            fi.embedded = f.embedded;
            fs.push_back(fi);
            off += f.type->size;
            align = std::max<std::size_t>(align, f.type->align);
        }
        auto& info = m_infos.emplace_back();
        // Taken after the last push_back, since growing the vector could move its array.
        info.fields = fs.data();
        info.num_fields = static_cast<std::int32_t>(fs.size());
        go::Type& t = m_types.emplace_back();
        t.size = (off + align - 1) / align * align;
        t.align = static_cast<std::uint32_t>(align);
        t.kind = Kind::Struct;
        t.name = name;
        t.extra = &info;
        go::install_hash_equal(&t);
        return &t;
    }
};

// One shared instance for all tests. Descriptors cached in static variables point into it, and
// merging compares types by address, so a second instance would make equal types differ.
Types& types() {
    static Types t;
    return t;
}

go::String str(const char* s) { return go::String::from(s); }

// A value on the Go heap, as a script would hold it.
template <typename T>
T* heap(T v) {
    // The memory belongs to the collector; the tests do not free it.
    T* p = static_cast<T*>(go::alloc(sizeof(T)));
    *p = v;
    return p;
}

// The interface's data is the pointer itself, which merge_with takes as the address of the
// destination. A null p gives a typed nil pointer, not a nil interface.
go::Interface ptr_to(const go::Type* ptr_type, void* p) { return {ptr_type, p}; }
go::Interface boxed(const go::Type* t, const void* v) { return go::Interface::box(t, v); }

// type S struct { A int; B string; c int }
struct S {
    go::Int A;
    go::String B;
    go::Int c;
};
// Made once. A second descriptor for the same struct would be another type to Merge and end in the
// error about different types.
const go::Type* s_type() {
    static const go::Type* t = types().record(
        {{"A", types().int_}, {"B", types().string_}, {"c", types().int_, false}}, "main.S");
    return t;
}
const go::Type* s_ptr() {
    static const go::Type* t = types().pointer(s_type(), "*main.S");
    return t;
}

TEST(Mergo, StructFieldsFillOrOverride) {
    struct Case {
        bool override;
        go::Int a;
        const char* b;
    } cases[] = {{false, 1, "s"}, {true, 2, "s"}};
    // The destination is {1, "", 5}. B is empty and is filled with "s" in both rounds, while A
    // holds 1 and becomes 2 only with the override.
    for (auto& c : cases) {
        S* d = heap(S{1, {}, 5});
        S src{2, str("s"), 7};
        goi::Status st = c.override
                             ? Merge(ptr_to(s_ptr(), d), boxed(s_type(), &src), {&WithOverride})
                             : Merge(ptr_to(s_ptr(), d), boxed(s_type(), &src));
        ASSERT_TRUE(st.ok()) << st.error().message();
        EXPECT_EQ(d->A, c.a);
        EXPECT_EQ(d->B.view(), c.b);
        EXPECT_EQ(d->c, 5);  // unexported: never touched
    }
    // A pointer source is dereferenced once.
    S* d = heap(S{0, str("keep"), 0});
    // A is 0 and takes 9 through the source pointer; B already has text, so "keep" stays without
    // an override.
    S* src = heap(S{9, str("p"), 1});
    ASSERT_TRUE(Merge(ptr_to(s_ptr(), d), ptr_to(s_ptr(), src)).ok());
    EXPECT_EQ(d->A, 9);
    EXPECT_EQ(d->B.view(), "keep");
}

TEST(Mergo, ArgumentErrors) {
    Types& t = types();
    S s{};
    go::Int i = 1;
    // Each row passes the tests before the one it is meant to reach. The fifth is a typed nil
    // pointer, which is reported as an unsupported kind and not as a nil argument.
    struct Case {
        go::Interface dst, src;
        const char* message;
    } cases[] = {
        {boxed(s_type(), &s), boxed(s_type(), &s), kErrNonPointerArgument},
        {{}, boxed(s_type(), &s), kErrNilArguments},
        {ptr_to(s_ptr(), heap(s)), {}, kErrNilArguments},
        {ptr_to(t.ptr_int, heap(i)), boxed(t.int_, &i), kErrNotSupported},
        {ptr_to(s_ptr(), nullptr), boxed(s_type(), &s), kErrNotSupported},
        {ptr_to(s_ptr(), heap(s)), boxed(t.int_, &i), kErrDifferentArgumentsTypes},
    };
    for (auto& c : cases) {
        goi::Status st = Merge(c.dst, c.src, {&WithOverride});
        ASSERT_FALSE(st.ok()) << c.message;
        EXPECT_EQ(st.error().message(), c.message);
    }
    // The table compares with the constants themselves, so this line pins the wording of one of
    // them.
    EXPECT_EQ(std::string(kErrNotSupported), "only structs, maps, and slices are supported");
}

// type Inner struct{ X, Y int }
// type Outer struct { Inner; Z string; Arr [2]int; I interface{}; L []string;
//                     T Time; F float64; M map[string]int }
// with Time a struct of unexported fields only (time.Time's shape).
struct Inner {
    go::Int X, Y;
};
struct Time {
    go::Int wall, ext;
};
// The order must follow outer_type() below, including the embedded Inner at the start. Outer and
// Inner then share an address, so the merger has to tell them apart by type.
struct Outer {
    Inner inner;
    go::String Z;
    go::Int Arr[2];
    go::Interface I;
    go::Slice<go::String> L;
    Time T;
    double F;
    go::Map M;
};
const go::Type* outer_type() {
    Types& t = types();
    static const go::Type* inner = t.record({{"X", t.int_}, {"Y", t.int_}}, "main.Inner");
    // With no exported field, this struct has nothing to merge field by field and is handled as
    // one opaque value.
    static const go::Type* time =
        t.record({{"wall", t.int_, false}, {"ext", t.int_, false}}, "time.Time");
    static const go::Type* outer = t.record({{"Inner", inner, true, true},
                                             {"Z", t.string_},
                                             {"Arr", t.arr2},
                                             {"I", t.any},
                                             {"L", t.strings},
                                             {"T", time},
                                             {"F", t.float_},
                                             {"M", t.map_si}},
                                            "main.Outer");
    return outer;
}
const go::Type* outer_ptr() {
    static const go::Type* t = types().pointer(outer_type(), "*main.Outer");
    return t;
}

go::Map map_si(std::initializer_list<std::pair<const char*, go::Int>> kv) {
    go::Map m = go::make_map(types().map_si, 0);
    for (auto& [k, v] : kv) *static_cast<go::Int*>(go::map_assign_str(m, str(k))) = v;
    return m;
}
// -1 stands for an absent key, so that absence can be told from a stored 0; the maps in these
// tests hold no -1.
go::Int at(go::Map m, const char* k) {
    auto p = static_cast<const go::Int*>(go::map_lookup_str(m, str(k)));
    return p ? *p : -1;
}
// Capacity equals length, so appending to such a slice has no spare room and cannot write into its
// array.
go::Slice<go::String> strings(std::initializer_list<const char*> v) {
    auto p = static_cast<go::String*>(go::alloc(sizeof(go::String) * v.size()));
    go::Int n = 0;
    for (auto s : v) p[n++] = str(s);
    return {p, n, n};
}
// A comma follows every element, so an empty slice gives "" and a slice with one empty string
// gives ",".
std::string joined(go::Slice<go::String> s) {
    std::string out;
    for (auto& x : s) out += x.str() + ",";
    return out;
}

TEST(Mergo, KindsByTheirEmptiness) {
    Types& t = types();
    go::Int five = 5;
    go::String s = str("s");
    Outer* d = heap(Outer{});
    d->inner.X = 1;
    d->I = boxed(t.int_, &five);
    d->L = strings({"a"});
    d->M = map_si({{"a", 1}, {"z", 0}});
    Outer src{};
    src.inner = {2, 3};
    src.Z = str("z");
    src.Arr[0] = 7;
    src.Arr[1] = 8;
    src.I = boxed(t.string_, &s);
    src.L = strings({"b"});
    src.T = {100, 0};
    src.F = 1.5;
    src.M = map_si({{"a", 2}, {"b", 3}, {"z", 9}});
    ASSERT_TRUE(Merge(ptr_to(outer_ptr(), d), boxed(outer_type(), &src)).ok());
    // {Inner:{X:1 Y:3} Z:z Arr:[0 0] I:5 L:[a] T:zero F:1.5 M:map[a:1 b:3 z:9]}
    EXPECT_EQ(d->inner.X, 1);
    EXPECT_EQ(d->inner.Y, 3);
    EXPECT_EQ(d->Z.view(), "z");
    EXPECT_EQ(d->Arr[0], 0);  // an array is never empty: kept
    EXPECT_EQ(d->I.type, t.int_);
    EXPECT_EQ(joined(d->L), "a,");
    EXPECT_EQ(d->T.wall, 0);  // an opaque struct only changes under override
    EXPECT_EQ(d->F, 1.5);
    EXPECT_EQ(at(d->M, "a"), 1);
    EXPECT_EQ(at(d->M, "b"), 3);
    EXPECT_EQ(at(d->M, "z"), 9);

    Outer* o = heap(Outer{});
    o->inner.X = 1;
    o->I = boxed(t.int_, &five);
    o->L = strings({"a"});
    o->T = {5, 0};
    o->M = map_si({{"a", 1}, {"z", 0}});
    Outer src2{};
    src2.inner.Y = 3;
    src2.I = boxed(t.string_, &s);
    src2.M = map_si({{"a", 2}, {"b", 3}});
    // The source leaves X, Z, L and F empty, and empty values do not override, so X keeps 1 and L
    // keeps [a]. The map key z is missing from the source and stays, because keys are removed only
    // with WithOverwriteWithEmptyValue.
    ASSERT_TRUE(Merge(ptr_to(outer_ptr(), o), boxed(outer_type(), &src2), {&WithOverride}).ok());
    // {Inner:{X:1 Y:3} Z: Arr:[0 0] I:s L:[a] T:zero F:0 M:map[a:2 b:3 z:0]}
    EXPECT_EQ(o->inner.X, 1);
    EXPECT_EQ(o->inner.Y, 3);
    EXPECT_EQ(o->I.type, t.string_);
    EXPECT_EQ(joined(o->L), "a,");
    EXPECT_EQ(o->T.wall, 0);  // replaced even by a zero time
    EXPECT_EQ(at(o->M, "a"), 2);
    EXPECT_EQ(at(o->M, "b"), 3);
    EXPECT_EQ(at(o->M, "z"), 0);

    Outer* a = heap(Outer{});
    a->L = strings({"a"});
    Outer src3{};
    src3.L = strings({"b", "c"});
    // The destination is not empty and there is no override, yet the elements are added: appending
    // does not depend on either.
    ASSERT_TRUE(Merge(ptr_to(outer_ptr(), a), boxed(outer_type(), &src3), {&WithAppendSlice}).ok());
    EXPECT_EQ(joined(a->L), "a,b,c,");

    // An empty destination slice takes the source's, sharing its array.
    Outer* e = heap(Outer{});
    ASSERT_TRUE(Merge(ptr_to(outer_ptr(), e), boxed(outer_type(), &src3)).ok());
    EXPECT_EQ(e->L.ptr, src3.L.ptr);
}

// type P struct { P *int; Q *bool }
struct P {
    go::Int* p;
    bool* q;
};
const go::Type* p_type() {
    static const go::Type* t =
        types().record({{"P", types().ptr_int}, {"Q", types().ptr_bool}}, "main.P");
    return t;
}
const go::Type* p_ptr() {
    static const go::Type* t = types().pointer(p_type(), "*main.P");
    return t;
}

TEST(Mergo, PointersWithAndWithoutDereference) {
    // Kept in named variables so that what the Options in the table are made from lives as long as
    // the loop that uses them.
    void (*without_deref)(Config*) = &WithoutDereference;
    void (*with_override)(Config*) = &WithOverride;
    Option deref_off = without_deref;
    Option override = with_override;
    struct Case {
        std::vector<Option> opts;
        go::Int want_int;
        bool want_bool;
        bool shares_src;  // dst's pointers are src's afterwards
    } cases[] = {
        {{}, 3, true, false},                    // written through dst's own pointees
        {{deref_off}, 0, false, false},          // a non-nil pointer is not empty
        {{deref_off, override}, 3, true, true},  // the pointers themselves replaced
        {{override}, 3, true, false},            // still written through
    };
    // New pointees in each round, since a merge may write through them. The destination starts
    // with 0 and false, the source has 3 and true.
    for (auto& c : cases) {
        go::Int* dx = heap<go::Int>(0);
        bool* dq = heap(false);
        go::Int* sx = heap<go::Int>(3);
        bool* sq = heap(true);
        P* d = heap(P{dx, dq});
        P src{sx, sq};
        ASSERT_TRUE(Merge(ptr_to(p_ptr(), d), boxed(p_type(), &src), c.opts).ok());
        EXPECT_EQ(*d->p, c.want_int);
        EXPECT_EQ(*d->q, c.want_bool);
        EXPECT_EQ(d->p == sx, c.shares_src);
        // Tells the two ways to reach 3 apart. If the pointers were replaced, the old pointee
        // still holds 0; if the merge wrote through them, it holds 3 itself.
        EXPECT_EQ(*dx, c.shares_src ? 0 : c.want_int);
    }
    // A nil destination pointer takes the source's pointer.
    go::Int* y = heap<go::Int>(3);
    // Q is nil on both sides: a nil source pointer is passed over without an override for empty
    // values, so q stays nil.
    P* d = heap(P{nullptr, nullptr});
    P src{y, nullptr};
    ASSERT_TRUE(Merge(ptr_to(p_ptr(), d), boxed(p_type(), &src)).ok());
    EXPECT_EQ(d->p, y);
    EXPECT_EQ(d->q, nullptr);
}

// type Node struct { Name string; Next *Node }
struct Node {
    go::String Name;
    Node* Next;
};

TEST(Mergo, SelfReferencingValuesEnd) {
    Types& t = types();
    // The type is circular, so the pointer is made first with no element, the struct is built from
    // it, and set_elem closes the circle before either is used.
    static const go::Type* node_ptr = t.pointer(nullptr, "*main.Node");
    static const go::Type* node = t.record({{"Name", t.string_}, {"Next", node_ptr}}, "main.Node");
    t.set_elem(node_ptr, node);
    Node* d = heap(Node{});
    // Both values are circles of one node. The merge fills Name, follows Next back to the same
    // address and type, finds it already visited and stops; without that record it would not end.
    d->Next = d;
    Node* s = heap(Node{str("x"), nullptr});
    s->Next = s;
    ASSERT_TRUE(Merge(ptr_to(node_ptr, d), ptr_to(node_ptr, s)).ok());
    EXPECT_EQ(d->Name.view(), "x");
    EXPECT_EQ(d->Next, d);
}

// map[string]interface{} values built from Go values.
go::Map any_map(std::initializer_list<std::pair<const char*, go::Interface>> kv) {
    go::Map m = go::make_map(types().map_sa, 0);
    for (auto& [k, v] : kv) *static_cast<go::Interface*>(go::map_assign_str(m, str(k))) = v;
    return m;
}
go::Interface any_int(go::Int v) { return boxed(types().int_, &v); }
go::Interface any_ints(std::initializer_list<go::Int> v) {
    auto p = static_cast<go::Int*>(go::alloc(8 * v.size()));
    go::Int n = 0;
    for (auto x : v) p[n++] = x;
    go::Slice<go::Int> s{p, n, n};
    return boxed(types().ints, &s);
}
go::Interface any_map_value(go::Map m) { return boxed(types().map_sa, &m); }
// An absent key gives a nil interface, whose type is null, so a comparison of types fails instead
// of reading a missing entry.
go::Interface entry(go::Map m, const char* k) {
    auto p = static_cast<const go::Interface*>(go::map_lookup_str(m, str(k)));
    return p ? *p : go::Interface{};
}
// For a boxed int, data is the address of the number. The caller must know the type, as it is not
// checked here.
go::Int int_of(go::Interface v) { return *static_cast<const go::Int*>(v.data); }
std::string ints_of(go::Interface v) {
    auto s = static_cast<const go::Slice<go::Int>*>(v.data);
    std::string out;
    for (auto x : *s) out += std::to_string(x) + ",";
    return out;
}

TEST(Mergo, NestedInterfaceMaps) {
    Types& t = types();
    const go::Type* map_ptr = t.pointer(t.map_sa, "*map[string]interface {}");
    bool yes = true;
    go::String text = str("str");
    for (bool override : {false, true}) {
        // Built anew in each round, because the merge changes this map in place and the second
        // round must start from x:1 again.
        go::Map inner = any_map({{"x", any_int(1)}});
        go::Map* d =
            heap(any_map({{"a", any_int(1)}, {"s", any_ints({1})}, {"n", any_map_value(inner)}}));
        go::Map src =
            any_map({{"a", boxed(t.string_, &text)},
                     {"s", any_ints({2})},
                     {"n", any_map_value(any_map({{"x", any_int(2)}, {"y", any_int(2)}}))},
                     {"new", boxed(t.bool_, &yes)}});
        goi::Status st = override
                             ? Merge(ptr_to(map_ptr, d), boxed(t.map_sa, &src), {&WithOverride})
                             : Merge(ptr_to(map_ptr, d), boxed(t.map_sa, &src));
        ASSERT_TRUE(st.ok()) << st.error().message();
        // map[a:1 n:map[x:1 y:2] new:true s:[1]], with override
        // map[a:str n:map[x:2 y:2] new:true s:[2]]
        EXPECT_EQ(go::map_len(*d), 4);
        EXPECT_EQ(entry(*d, "a").type, override ? t.string_ : t.int_);
        // The slices are not joined: the old one is kept, or under the override the whole slice is
        // replaced.
        EXPECT_EQ(ints_of(entry(*d, "s")), override ? "2," : "1,");
        EXPECT_EQ(entry(*d, "new").type, t.bool_);
        go::Map n = *static_cast<const go::Map*>(entry(*d, "n").value_ptr());
        // The same map as before, even with the override, so others who hold it see the new
        // entries. Inside it the usual rule applies: y is added both times and x changes only with
        // the override.
        EXPECT_EQ(n, inner);  // merged in place
        EXPECT_EQ(int_of(entry(n, "x")), override ? 2 : 1);
        EXPECT_EQ(int_of(entry(n, "y")), 2);
    }

    go::String x = str("x");
    auto one_string = [&] {
        go::Slice<go::String> s{static_cast<go::String*>(go::alloc(16)), 1, 1};
        s[0] = x;
        return boxed(t.strings, &s);
    };
    go::Map* d = heap(any_map({{"s", any_ints({1})}}));
    go::Map src = any_map({{"s", one_string()}});
    // Both slices sit in interface{} entries, so the map types agree and the difference appears
    // only at the entry. The message names the source's type first.
    goi::Status st =
        Merge(ptr_to(map_ptr, d), boxed(t.map_sa, &src), {&WithOverride, &WithTypeCheck});
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(),
              "cannot override two slices with different type ([]string, []int)");

    // Appending tests the types without WithTypeCheck, since elements of another type cannot go
    // into the same array.
    st = Merge(ptr_to(map_ptr, d), boxed(t.map_sa, &src), {&WithAppendSlice});
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(),
              "cannot append two slices with different type ([]string, []int)");
    // Both failures return before the entry is stored, so the destination still has its first
    // value for the append that follows.
    EXPECT_EQ(ints_of(entry(*d, "s")), "1,");

    go::Map more = any_map({{"s", any_ints({2, 3})}});
    ASSERT_TRUE(Merge(ptr_to(map_ptr, d), boxed(t.map_sa, &more), {&WithAppendSlice}).ok());
    EXPECT_EQ(ints_of(entry(*d, "s")), "1,2,3,");
}

TEST(Mergo, MapsAtTheTopAndEmptyValueOverwrite) {
    Types& t = types();
    const go::Type* map_ptr = t.pointer(t.map_si, "*map[string]int");
    // The destination pointer is valid and the map it points to is nil, which is allowed; a nil
    // pointer would be an error.
    go::Map* nil_map = heap<go::Map>(nullptr);
    go::Map src = map_si({{"a", 2}, {"b", 0}});
    ASSERT_TRUE(Merge(ptr_to(map_ptr, nil_map), boxed(t.map_si, &src)).ok());
    ASSERT_NE(*nil_map, nullptr);  // made, then filled
    // The entries were copied into a new map, so later changes to one map do not show in the
    // other.
    EXPECT_NE(*nil_map, src);
    EXPECT_EQ(at(*nil_map, "a"), 2);
    // A key that is missing is added even with an empty value; at() would give -1 if it had been
    // left out.
    EXPECT_EQ(at(*nil_map, "b"), 0);

    // WithOverwriteWithEmptyValue: empty values win, missing keys go.
    go::Map* d = heap(map_si({{"a", 1}, {"only", 7}}));
    go::Map s2 = map_si({{"a", 0}});
    // Under this option a takes the source's 0, and "only", which the source lacks, is deleted.
    ASSERT_TRUE(
        Merge(ptr_to(map_ptr, d), boxed(t.map_si, &s2), {&WithOverwriteWithEmptyValue}).ok());
    EXPECT_EQ(go::map_len(*d), 1);
    EXPECT_EQ(at(*d, "a"), 0);

    // A top-level slice.
    const go::Type* slice_ptr = t.pointer(t.strings, "*[]string");
    auto* ds = heap(strings({"a"}));
    auto ss = strings({"b"});
    // The longer slice has to be stored through the pointer, as its header changes.
    ASSERT_TRUE(Merge(ptr_to(slice_ptr, ds), boxed(t.strings, &ss), {&WithAppendSlice}).ok());
    EXPECT_EQ(joined(*ds), "a,b,");
}

}  // namespace
}  // namespace corvane::symbols::mergo

namespace corvane::symbols::mergo {
namespace {

// type Q struct { P *Inner; L []*Inner }
struct Q {
    Inner* p;
    go::Slice<Inner*> l;
};

TEST(Mergo, StructPointeesDeepCopiedSlicesAndPointerMapValues) {
    Types& t = types();
    static const go::Type* inner = t.record({{"X", t.int_}, {"Y", t.int_}}, "main.Inner2");
    static const go::Type* inner_ptr = t.pointer(inner, "*main.Inner2");
    static const go::Type* inner_ptrs = t.basics.slice_of(inner_ptr, "[]*main.Inner2");
    static const go::Type* q = t.record({{"P", inner_ptr}, {"L", inner_ptrs}}, "main.Q");
    static const go::Type* q_ptr = t.pointer(q, "*main.Q");

    // A struct pointee is merged through the pointer by default; with
    // WithoutDereference nothing happens to it, override or not.
    for (bool deref : {true, false}) {
        // With dereferencing, {0, 1} becomes {5, 6} in place. Without it the override does not
        // matter, since struct pointees are then skipped; in both rounds d keeps its own pointer.
        Inner* di = heap(Inner{0, 1});
        Q* d = heap(Q{di, {}});
        Q src{heap(Inner{5, 6}), {}};
        goi::Status st =
            deref ? Merge(ptr_to(q_ptr, d), boxed(q, &src), {&WithOverride})
                  : Merge(ptr_to(q_ptr, d), boxed(q, &src), {&WithOverride, &WithoutDereference});
        ASSERT_TRUE(st.ok());
        EXPECT_EQ(d->p, di);
        EXPECT_EQ(di->X, deref ? 5 : 0);
        EXPECT_EQ(di->Y, deref ? 6 : 1);
    }

    // WithSliceDeepCopy merges the elements both slices have, in pairs,
    // and adds none.
    Inner* d0 = heap(Inner{0, 2});
    Inner** dl = static_cast<Inner**>(go::alloc(8));
    dl[0] = d0;
    Q* d = heap(Q{nullptr, {dl, 1, 1}});
    Inner** sl = static_cast<Inner**>(go::alloc(16));
    sl[0] = heap(Inner{3, 0});
    sl[1] = heap(Inner{4, 4});
    Q src{nullptr, {sl, 2, 2}};
    // The first pair is {0, 2} with {3, 0}. The elements are pointers, so the merge goes through
    // them and changes d0 itself: X becomes 3, and Y keeps 2. The source's second element has no
    // partner.
    ASSERT_TRUE(Merge(ptr_to(q_ptr, d), boxed(q, &src), {&WithSliceDeepCopy}).ok());
    EXPECT_EQ(d->l.len, 1);
    EXPECT_EQ(d->l[0], d0);
    EXPECT_EQ(d0->X, 3);  // WithSliceDeepCopy also overrides
    EXPECT_EQ(d0->Y, 2);  // but an empty source field does not clear

    // Pointer values of a map are merged through: the entry keeps its pointer.
    static const go::Type* map_sp = t.basics.map_of(t.string_, t.ptr_int, "map[string]*int");
    static const go::Type* map_sp_ptr = t.pointer(map_sp, "*map[string]*int");
    // Kept in a variable so that the test can tell whether the entry still has this very pointer
    // after the merge.
    go::Int* zero = heap<go::Int>(0);
    go::Map* dm = heap(go::make_map(map_sp, 0));
    *static_cast<go::Int**>(go::map_assign_str(*dm, str("a"))) = zero;
    go::Map sm = go::make_map(map_sp, 0);
    *static_cast<go::Int**>(go::map_assign_str(sm, str("a"))) = heap<go::Int>(5);
    *static_cast<go::Int**>(go::map_assign_str(sm, str("b"))) = heap<go::Int>(6);
    // Key a is in both maps, so 5 is written behind the destination's pointer. Key b is missing
    // there and takes over the source's pointer, so the two maps share that number.
    ASSERT_TRUE(Merge(ptr_to(map_sp_ptr, dm), boxed(map_sp, &sm)).ok());
    EXPECT_EQ(*static_cast<go::Int* const*>(go::map_lookup_str(*dm, str("a"))), zero);
    EXPECT_EQ(*zero, 5);
    EXPECT_EQ(**static_cast<go::Int* const*>(go::map_lookup_str(*dm, str("b"))), 6);
}

}  // namespace
}  // namespace corvane::symbols::mergo
