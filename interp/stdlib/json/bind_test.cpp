// The encoding/json package of the standard-library table: exactly Go's 28
// names (9 functions, 16 types, 3 wrapper records) with Go's types, and the
// methods of the types with their receivers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "interp/runtime/heap.h"
#include "interp/stdlib/json/bind_internal.h"
#include "interp/stdlib/json/test_types.h"
#include "interp/stdlib/register.h"

namespace goi::stdlib {
namespace {

const bind::SymbolTable::Package& json_package() {
    const bind::SymbolTable::Package* p = standard_symbols().find("encoding/json");
    if (!p) throw std::runtime_error("encoding/json is not in the table");
    return *p;
}

TEST(JsonSymbols, ExactlyGosNames) {
    const auto& syms = json_package().symbols;
    std::set<std::string> funcs, types;
    for (const auto& [name, s] : syms) {
        EXPECT_TRUE(s.kind == bind::Symbol::Kind::Func || s.kind == bind::Symbol::Kind::Type) << name;
        (s.kind == bind::Symbol::Kind::Func ? funcs : types).insert(name);
    }
    EXPECT_EQ(funcs, (std::set<std::string>{"Compact", "HTMLEscape", "Indent", "Marshal", "MarshalIndent",
                                            "NewDecoder", "NewEncoder", "Unmarshal", "Valid"}));
    EXPECT_EQ(types, (std::set<std::string>{"Decoder", "Delim", "Encoder", "InvalidUTF8Error", "InvalidUnmarshalError",
                                            "Marshaler", "MarshalerError", "Number", "RawMessage", "SyntaxError",
                                            "Token", "UnmarshalFieldError", "UnmarshalTypeError", "Unmarshaler",
                                            "UnsupportedTypeError", "UnsupportedValueError", "_Marshaler", "_Token",
                                            "_Unmarshaler"}));
    EXPECT_EQ(syms.size(), 28u);
}

TEST(JsonSymbols, GoTypes) {
    const auto& syms = json_package().symbols;
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {
        {"Marshal", "func(interface {}) ([]uint8, error)"},
        {"MarshalIndent", "func(interface {}, string, string) ([]uint8, error)"},
        {"Unmarshal", "func([]uint8, interface {}) error"},
        {"Valid", "func([]uint8) bool"},
        {"Compact", "func(*bytes.Buffer, []uint8) error"},
        {"Indent", "func(*bytes.Buffer, []uint8, string, string) error"},
        {"HTMLEscape", "func(*bytes.Buffer, []uint8)"},
        {"NewDecoder", "func(io.Reader) *json.Decoder"},
        {"NewEncoder", "func(io.Writer) *json.Encoder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto it = syms.find(c.name);
        ASSERT_NE(it, syms.end());
        EXPECT_EQ(it->second.type->string(), c.type);
    }
}

// Method name, signature and whether the receiver is the pointer, per type.
std::set<std::string> methods(const char* type) {
    const bind::TypeDesc* t = json_package().symbols.at(type).type;
    std::set<std::string> out;
    for (const bind::MethodDesc& m : t->methods)
        out.insert((m.pointer_receiver ? "*" : "") + m.name + " " + m.signature->string());
    return out;
}

TEST(JsonSymbols, MethodsAndReceivers) {
    EXPECT_EQ(methods("Number"), (std::set<std::string>{"Float64 func() (float64, error)",
                                                        "Int64 func() (int64, error)", "String func() string"}));
    EXPECT_EQ(methods("RawMessage"), (std::set<std::string>{"MarshalJSON func() ([]uint8, error)",
                                                            "*UnmarshalJSON func([]uint8) error"}));
    EXPECT_EQ(methods("Delim"), (std::set<std::string>{"String func() string"}));
    EXPECT_EQ(methods("Decoder"),
              (std::set<std::string>{"*Buffered func() io.Reader", "*Decode func(interface {}) error",
                                     "*DisallowUnknownFields func()", "*InputOffset func() int64",
                                     "*More func() bool", "*Token func() (json.Token, error)", "*UseNumber func()"}));
    EXPECT_EQ(methods("Encoder"), (std::set<std::string>{"*Encode func(interface {}) error",
                                                         "*SetEscapeHTML func(bool)",
                                                         "*SetIndent func(string, string)"}));
    EXPECT_EQ(methods("MarshalerError"),
              (std::set<std::string>{"*Error func() string", "*Unwrap func() error"}));
    // The wrappers: IValue, then a W field per method.
    const bind::TypeDesc* w = json_package().symbols.at("_Marshaler").type;
    ASSERT_NE(w->underlying, nullptr);
    ASSERT_EQ(w->underlying->fields.size(), 2u);
    EXPECT_EQ(w->underlying->fields[0].name, "IValue");
    EXPECT_EQ(w->underlying->fields[1].name, "WMarshalJSON");
    EXPECT_EQ(w->name, "_encoding_json_Marshaler");
    EXPECT_EQ(json_package().symbols.at("_Token").type->underlying->fields.size(), 1u);
}

// Descriptors die with their interpreter: the index of pointer types must
// let go of a freed one rather than hand it out (its memory may be reused).
// The pointer type is made and learnt on a thread that then ends, so no
// stale stack word keeps it alive; its element type stays in a global.
const go::Type* volatile g_elem = nullptr;

go::Type* collected_type(go::Kind k, const char* name) {
    auto* t = new (go::alloc(sizeof(go::Type))) go::Type();
    t->kind = k;
    t->size = 8;
    t->align = 8;
    t->name = name;
    return t;
}

TEST(JsonPointerIndex, ForgetsFreedDescriptors) {
    go::heap_init();
    go::Type* e = collected_type(go::Kind::Int, "main.E");
    e->flags = go::kNamed | go::kPointerFree;
    g_elem = e;
    bool learnt = false;
    json::testing::run_with_big_stack([&] {
        go::Type* p = collected_type(go::Kind::Pointer, "*main.E");
        p->elem = g_elem;
        json_bind::learn_pointers(p);
        learnt = json_bind::known_pointer(g_elem) == p;
    });
    EXPECT_TRUE(learnt);
    for (int i = 0; i < 4 && json_bind::known_pointer(g_elem); ++i) go::collect();
    EXPECT_EQ(json_bind::known_pointer(g_elem), nullptr);
    // A pointer type learnt again is found again.
    go::Type* p2 = collected_type(go::Kind::Pointer, "*main.E");
    p2->elem = g_elem;
    json_bind::learn_pointers(p2);
    EXPECT_EQ(json_bind::known_pointer(g_elem), p2);
}

}  // namespace
}  // namespace goi::stdlib
