// The encoding/json package of the standard-library table: exactly Go's 28
// names (9 functions, 16 types, 3 wrapper records) with Go's types, and the
// methods of the types with their receivers.
#include <gtest/gtest.h>

#include <set>
#include <string>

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

}  // namespace
}  // namespace goi::stdlib
