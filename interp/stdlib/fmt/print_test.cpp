// The fmt engine against the Go toolchain: every line of
// testdata/fmt_golden.txt (made by testdata/gen_golden.go) is a Sprintf,
// Sprint or Sprintln call on basic values with Go's output.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "interp/stdlib/fmt/print.h"
#include "interp/stdlib/strings/host.h"

namespace f = goi::stdlib::fmt;

namespace {

// Undoes the escapes of one golden field: a doubled backslash, \t, \n, and otherwise a letter
// followed by two hex digits. For \x1f, i stops on the x, the text 1f becomes byte 0x1f, and i
// moves on by 2 so that the loop's own ++i lands on the next character. A backslash must have its
// whole escape after it.
std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == '\\') {
            out += '\\';
        } else if (c == 't') {
            out += '\t';
        } else if (c == 'n') {
            out += '\n';
        } else {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return out;
}

// The type keeps elem as a pointer, so the element type has to outlive the type built from it.
go::Type make_type(const char* name, go::Kind kind, std::size_t size,
                   const go::Type* elem = nullptr, std::uint8_t flags = 0) {
    go::Type t;
    t.name = name;
    t.kind = kind;
    t.size = size;
    t.elem = elem;
    t.flags = flags;
    return t;
}

// The basic types of the golden file, by spec prefix.
struct Types {
    go::Type b = make_type("bool", go::Kind::Bool, 1);
    go::Type i = make_type("int", go::Kind::Int, 8);
    go::Type i8 = make_type("int8", go::Kind::Int8, 1);
    go::Type i16 = make_type("int16", go::Kind::Int16, 2);
    go::Type i32 = make_type("int32", go::Kind::Int32, 4);
    go::Type i64 = make_type("int64", go::Kind::Int64, 8);
    go::Type u = make_type("uint", go::Kind::Uint, 8);
    go::Type u8 = make_type("uint8", go::Kind::Uint8, 1);
    go::Type u16 = make_type("uint16", go::Kind::Uint16, 2);
    go::Type u32 = make_type("uint32", go::Kind::Uint32, 4);
    go::Type u64 = make_type("uint64", go::Kind::Uint64, 8);
    go::Type uptr = make_type("uintptr", go::Kind::Uintptr, 8);
    go::Type f32 = make_type("float32", go::Kind::Float32, 4);
    go::Type f64 = make_type("float64", go::Kind::Float64, 8);
    go::Type c64 = make_type("complex64", go::Kind::Complex64, 8);
    go::Type c128 = make_type("complex128", go::Kind::Complex128, 16);
    go::Type s = make_type("string", go::Kind::String, 16);
    // Points at the u8 member of this same object, as pint points at i, so a copied Types would
    // still refer to the members of the one it was copied from.
    go::Type bytes = make_type("[]uint8", go::Kind::Slice, 24, &u8);
    go::Type pint = make_type("*int", go::Kind::Pointer, 8, &i);
    go::Type myint = make_type("main.MyInt", go::Kind::Int, 8, nullptr, go::kNamed);
};

// One static instance gives the types fixed addresses for the rest of the program, which the elem
// pointers inside it rely on.
const Types& types() {
    static const Types t;
    return t;
}

// The value is handed over as a bare address beside t, so T must have the size and layout that t
// declares: an int comes in as std::int64_t because Types gives it 8 bytes.
template <typename T>
go::Interface box(const go::Type& t, T v) {
    return go::Interface::box(&t, &v);
}

// Turns one argument spec into a boxed value. The words without a value are matched whole first;
// the rest is kind:value, cut at the first colon, so string:a:b gives the string a:b.
go::Interface parse_arg(const std::string& spec) {
    const Types& t = types();
    if (spec == "nil") return {};
    if (spec == "pnil") return box<void*>(t.pint, nullptr);
    if (spec == "bytesnil") return box(t.bytes, go::Slice<std::uint8_t>{});
    std::size_t colon = spec.find(':');
    std::string kind = spec.substr(0, colon), v = spec.substr(colon + 1);
    if (kind == "bool") return box(t.b, v == "true");
    if (kind == "int") return box(t.i, static_cast<std::int64_t>(std::stoll(v)));
    if (kind == "myint") return box(t.myint, static_cast<std::int64_t>(std::stoll(v)));
    if (kind == "int8") return box(t.i8, static_cast<std::int8_t>(std::stoll(v)));
    if (kind == "int16") return box(t.i16, static_cast<std::int16_t>(std::stoll(v)));
    if (kind == "int32") return box(t.i32, static_cast<std::int32_t>(std::stoll(v)));
    if (kind == "int64") return box(t.i64, static_cast<std::int64_t>(std::stoll(v)));
    if (kind == "uint") return box(t.u, static_cast<std::uint64_t>(std::stoull(v)));
    if (kind == "uint8") return box(t.u8, static_cast<std::uint8_t>(std::stoull(v)));
    if (kind == "uint16") return box(t.u16, static_cast<std::uint16_t>(std::stoull(v)));
    if (kind == "uint32") return box(t.u32, static_cast<std::uint32_t>(std::stoull(v)));
    if (kind == "uint64") return box(t.u64, static_cast<std::uint64_t>(std::stoull(v)));
    if (kind == "uintptr") return box(t.uptr, static_cast<std::uint64_t>(std::stoull(v)));
    // Floats are written as the hex of their bits, 3f800000 being 1.0f, so negative zero, NaNs and
    // the last mantissa bit reach the printer without decimal rounding.
    auto f32 = [](const std::string& hex) {
        auto bits = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
        float x;
        std::memcpy(&x, &bits, 4);
        return x;
    };
    auto f64 = [](const std::string& hex) {
        std::uint64_t bits = std::stoull(hex, nullptr, 16);
        double x;
        std::memcpy(&x, &bits, 8);
        return x;
    };
    if (kind == "float32") return box(t.f32, f32(v));
    if (kind == "float64") return box(t.f64, f64(v));
    if (kind == "complex64") {
        // The real part is 8 hex digits, index 8 holds a separator, and the imaginary part starts
        // at 9. For complex128 the same layout has 16 digits and starts again at 17.
        std::array<float, 2> c{f32(v.substr(0, 8)), f32(v.substr(9))};
        return box(t.c64, c);
    }
    if (kind == "complex128") {
        std::array<double, 2> c{f64(v.substr(0, 16)), f64(v.substr(17))};
        return box(t.c128, c);
    }
    if (kind == "string") return box(t.s, go::String::from(v));
    if (kind == "bytes") {
        auto* p = static_cast<std::uint8_t*>(go::alloc_atomic(v.size()));
        std::memcpy(p, v.data(), v.size());
        auto n = static_cast<go::Int>(v.size());
        return box(t.bytes, go::Slice<std::uint8_t>{p, n, n});
    }
    // The failure is recorded but the row goes on with a nil interface in place of the argument.
    ADD_FAILURE() << "bad spec " << spec;
    return {};
}

}  // namespace

// Each row has four tab-separated fields: the function, the format, the arguments and the wanted
// text. The arguments are rebuilt by parse_arg, the call runs on a new Printer, and the output is
// compared byte for byte.
TEST(Fmt, GoldenCases) {
    std::ifstream in(CORVANE_SOURCE_DIR "/interp/stdlib/fmt/testdata/fmt_golden.txt");
    std::string line;
    int rows = 0, failures = 0;
    std::map<std::string, int> by_verb;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            // The line is split on raw tabs before unescaping, so an escaped \t inside a field
            // does not cut it. On the last field tab is npos, and substr clamps the oversized
            // length to the end of the line.
            fields.push_back(unescape(line.substr(start, tab - start)));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        ASSERT_EQ(fields.size(), 4u) << line;
        // Collector-visible storage: the boxed values live only here.
        std::vector<go::Interface, go::GcAllocator<go::Interface>> args;
        // An empty field means a call with no arguments, which differs from one nil argument,
        // written as nil.
        if (!fields[2].empty()) {
            std::size_t s = 0;
            for (;;) {
                // Arguments are separated by byte 0x1f. The field is already unescaped here, so a
                // string argument cannot contain that byte itself.
                std::size_t sep = fields[2].find('\x1f', s);
                args.push_back(parse_arg(fields[2].substr(s, sep - s)));
                if (sep == std::string::npos) break;
                s = sep + 1;
            }
        }
        f::Printer p;
        if (fields[0] == "Sprintf") {
            p.printf(fields[1], args.data(), args.size());
        } else if (fields[0] == "Sprint") {
            p.print(args.data(), args.size());
        } else {
            p.println(args.data(), args.size());
        }
        ++rows;
        // Pointers print their address, which differs from run to run.
        if (p.out() != fields[3]) {
            ++by_verb[fields[1]];
            // Every mismatch is counted, but only the first 30 are printed in full; the check on
            // failures after the loop still sees the total.
            if (++failures <= 30)
                ADD_FAILURE() << fields[0] << "(" << fields[1] << ", " << fields[2] << ")\n  got  ["
                              << p.out() << "]\n  want [" << fields[3] << "]";
        }
    }
    // If the golden file cannot be opened the loop runs zero times and failures stays 0, so this
    // lower bound is what makes the test fail then.
    EXPECT_GT(rows, 15000);
    EXPECT_EQ(failures, 0);
}

TEST(Fmt, SprintfOnGoValues) {
    const Types& t = types();
    go::Interface args[] = {box(t.f64, 3.14159), box(t.i, std::int64_t{42}),
                            box(t.s, go::String::from("hi"))};
    go::String out = f::sprintf(go::String::from("%5.2f|%-4d|%q"), {args, 3, 3});
    EXPECT_EQ(out.str(), " 3.14|42  |\"hi\"");
    EXPECT_EQ(f::sprintln({args, 3, 3}).str(), "3.14159 42 hi\n");
    // Sprint puts a space between two operands only when neither is a string: there is one between
    // 3.14159 and 42, none before hi.
    EXPECT_EQ(f::sprint({args, 3, 3}).str(), "3.14159 42hi");
    auto b = goi::stdlib::make_bytes(std::string_view("x:"));
    // The result is assigned back because an append may move the bytes to new storage. args + 1
    // picks 42 and args + 2 picks hi, so b grows from x: to x:42 and then to x:42hi with a
    // newline.
    b = f::appendf(b, go::String::from("%d"), {args + 1, 1, 1});
    b = f::appendln(b, {args + 2, 1, 1});
    EXPECT_EQ(goi::stdlib::view(b), "x:42hi\n");
}

TEST(Fmt, HookTakesCompositeValues) {
    static go::Type elem = make_type("int", go::Kind::Int, 8);
    static go::Type slice = make_type("[]int", go::Kind::Slice, 24, &elem);
    // The hook installed by other tests (or the standard table) comes back
    // at the end: later tests in this program rely on it.
    f::ValueHook installed = f::Printer::set_value_hook([](f::Printer& p, const go::Interface& arg, char32_t, bool) {
        // Returning false leaves the value to the basic printer, which is how the int 7 comes out
        // as usual beside the slice.
        if (arg.type->kind != go::Kind::Slice) return false;
        p.out() += "[slice]";
        return true;
    });
    go::Interface args[] = {box(slice, go::Slice<std::int64_t>{}), box(types().i, std::int64_t{7})};
    f::Printer p;
    p.printf("%v %d", args, 2);
    // With the hook removed, the second Printer has to fall back to the placeholder that names the
    // type.
    f::Printer::set_value_hook(nullptr);
    EXPECT_EQ(p.out(), "[slice] 7");
    f::Printer q;
    q.printf("%v", args, 1);
    // The earlier hook goes back in before the last check, so it is restored whether or not that
    // check passes.
    f::Printer::set_value_hook(installed);
    EXPECT_EQ(q.out(), "<?[]int>");
}
