/*
 * Builds Go type descriptors by hand, lays out matching C++ values in memory, converts them with
 * from_go and compares the encoded YAML text. The cases cover scalars, struct tags, map order, nil
 * containers and cycles. No hooks or refusals are set, so the plain conversion is what runs. Each
 * C++ struct must match the field order and offsets of its descriptor, since the converter reads
 * raw memory.
 */
#include "pkg/yaml/from_go.h"

#include <gtest/gtest.h>

#include "interp/base/result.h"
#include "interp/runtime/map.h"
#include "interp/runtime/test_types.h"
#include "pkg/yaml/encode.h"

namespace corvane::yaml {
namespace {

using go::Kind;

struct Types {
    // Must stay the first member: the initializers below call it, and members are initialized in
    // declaration order.
    go::testing::TestTypes tt;
    const go::Type* i64 = tt.int64();
    const go::Type* str = tt.string();
    const go::Type* f64 = tt.float64();
    const go::Type* c128 = tt.complex128();
    const go::Type* any = tt.any();
    go::Type duration = named_int64("time.Duration");
    go::Type func_type = [] {
        go::Type t;
        t.size = 8;
        t.align = 8;
        t.kind = Kind::Func;
        t.name = "func()";
        return t;
    }();
    go::Type ptr;  // *Item, filled in below

    // Gives a 64-bit integer type a chosen name, which together with the kind is what the
    // converter recognizes time.Duration by.
    static go::Type named_int64(const char* name) {
        go::Type t;
        t.size = 8;
        t.align = 8;
        t.kind = Kind::Int64;
        t.flags = go::kPointerFree | go::kComparable | go::kNamed;
        t.name = name;
        return t;
    }
};

std::string yaml_of(const Node& n) { return GOI_MUST(encode(n)); }

// Fields are numbered in the order given to struct_of. The pointer is stored without copying the
// text, so tag has to outlive the type; the tests pass literals.
void set_tag(const go::Type* st, int field, const char* tag) {
    auto* info = static_cast<const go::StructInfo*>(st->extra);
    const_cast<go::FieldInfo&>(info->fields[field]).tag = tag;
}

TEST(FromGo, ScalarsAndSpecialNumbers) {
    Types t;
    std::int64_t n = -42;
    double f = 2.5e-05;
    // Two adjacent doubles have the layout of a complex128, real part first.
    double c[2] = {1, -2};
    std::int64_t d = 1'500'000'000;
    go::String s = go::String::from("hello");
    EXPECT_EQ(yaml_of(from_go(t.i64, &n)), "-42\n");
    EXPECT_EQ(yaml_of(from_go(t.f64, &f)), "2.5e-05\n");
    EXPECT_EQ(yaml_of(from_go(t.c128, c)), "(1-2i)\n");
    EXPECT_EQ(yaml_of(from_go(&t.duration, &d)), "1.5s\n");
    EXPECT_EQ(yaml_of(from_go(t.str, &s)), "hello\n");
    EXPECT_EQ(yaml_of(from_go(go::Interface{})), "null\n");
}

TEST(FromGo, RecordsHonourYamlTags) {
    Types t;
    const go::Type* slice = t.tt.slice_of(t.str, "[]string");
    const go::Type* inner = t.tt.struct_of({{"Zone", t.str}}, "main.Inner");
    const go::Type* rec = t.tt.struct_of({{"Name", t.str},
                                          {"Count", t.i64},
                                          {"Tags", slice},
                                          {"Secret", t.str},
                                          {"Empty", t.str},
                                          {"Inner", inner},
                                          {"hidden", t.i64}},
                                         "main.Config");
    set_tag(rec, 1, "yaml:\"num\"");
    // The json pair comes first, so the lookup has to step over it to reach the yaml one.
    set_tag(rec, 2, "json:\"x\" yaml:\"tags,flow\"");
    set_tag(rec, 3, "yaml:\"-\"");
    set_tag(rec, 4, "yaml:\",omitempty\"");
    set_tag(rec, 5, "yaml:\",inline\"");
    auto* hidden = const_cast<go::FieldInfo*>(&static_cast<const go::StructInfo*>(rec->extra)->fields[6]);
    // A non-empty package path marks the field as unexported, so its value 7 must not show up in
    // the output.
    hidden->pkg_path = "main";

    // Mirrors main.Config field by field. The inlined Inner holds a single string, so zone takes
    // its place directly.
    struct {
        go::String name;
        std::int64_t count;
        go::Slice<go::String> tags;
        go::String secret, empty, zone;
        std::int64_t hidden;
    } v{};
    v.name = go::String::from("web");
    v.count = 3;
    auto* items = static_cast<go::String*>(go::alloc(2 * sizeof(go::String)));
    items[0] = go::String::from("a");
    items[1] = go::String::from("b c");
    v.tags = {items, 2, 2};
    v.secret = go::String::from("s3cret");
    v.zone = go::String::from("eu");
    v.hidden = 7;
    // secret is dropped by its "-" tag and empty by omitempty, while zone appears at the top level
    // through inlining.
    EXPECT_EQ(yaml_of(from_go(rec, &v)), "name: web\nnum: 3\ntags: [a, b c]\nzone: eu\n");
}

TEST(FromGo, MapsAreSortedNaturally) {
    Types t;
    const go::Type* m = t.tt.map_of(t.str, t.i64, "map[string]int64");
    go::Map map = go::make_map(m);
    // Plain byte order would place item10 before item2, so these keys tell natural order apart
    // from it.
    for (auto [k, v] : {std::pair{"item10", 10}, {"item2", 2}, {"Item1", 1}}) {
        go::String key = go::String::from(k);
        *static_cast<std::int64_t*>(go::map_assign(map, &key)) = v;
    }
    EXPECT_EQ(yaml_of(from_go(m, &map)), "Item1: 1\nitem2: 2\nitem10: 10\n");
    go::Map nil_map = nullptr;
    EXPECT_EQ(yaml_of(from_go(m, &nil_map)), "{}\n");
    go::Slice<go::String> nil_slice{};
    EXPECT_EQ(yaml_of(from_go(t.tt.slice_of(t.str, "[]string"), &nil_slice)), "[]\n");
}

TEST(FromGo, CyclesAndFunctionsBecomeNullAndAreReported) {
    Types t;
    t.ptr.size = 8;
    t.ptr.align = 8;
    t.ptr.kind = Kind::Pointer;
    t.ptr.name = "*main.Item";
    const go::Type* item = t.tt.struct_of({{"Name", t.str}, {"Next", &t.ptr}, {"F", &t.func_type}},
                                          "main.Item");
    // The two descriptors refer to each other: item needs the address of ptr for its Next field,
    // so the element type can be filled in only once item exists.
    t.ptr.elem = item;
    struct Item {
        go::String name;
        Item* next;
        void* f;
    };
    auto* a = static_cast<Item*>(go::alloc(sizeof(Item)));
    auto* b = static_cast<Item*>(go::alloc(sizeof(Item)));
    a->name = go::String::from("a");
    b->name = go::String::from("b");
    a->next = b;
    b->next = a;  // cycle
    a->f = a;     // any non-nil word: a function value
    std::vector<std::string> reasons;
    FromGoOptions opts;
    opts.unrepresentable = [&](const std::string& r) { reasons.push_back(r); };
    // Writing a puts its address on the path, then b's. b->next leads back to a and becomes null,
    // and b's function field follows before a's own, which explains the order of the reasons
    // below.
    EXPECT_EQ(yaml_of(from_go(&t.ptr, &a, opts)),
              "name: a\nnext:\n    name: b\n    next: null\n    f: null\nf: null\n");
    EXPECT_EQ(reasons, (std::vector<std::string>{"cycle", "func() value", "func() value"}));
    // Through an interface as well.
    go::Interface boxed = go::Interface::box(&t.ptr, &a);
    // The first eight characters are exactly "name: a" and the line break, enough to show that the
    // boxed pointer was followed.
    EXPECT_EQ(yaml_of(from_go(boxed)).substr(0, 8), "name: a\n");
}

}  // namespace
}  // namespace corvane::yaml
