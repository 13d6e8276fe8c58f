// Method hooks and the streams against the Go toolchain: the golden lines
// methods_*, tokens, values and encoder_indent of testdata/json_golden.txt.
// FakeMethods gives the generator's method types (Celsius, Bad, Level,
// Upper, Raw) their Go behaviour, as the binding does with script methods.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "interp/runtime/map.h"
#include "interp/stdlib/json/json.h"
#include "interp/stdlib/json/stream.h"
#include "interp/stdlib/json/test_types.h"
#include "interp/stdlib/strconv/strconv.h"

namespace json = goi::stdlib::json;
namespace sc = goi::stdlib::strconv;

namespace {

// Checks the JSON codec and its streams by running them on hand-built Go-layout values and
// comparing the results, flattened to text, with rows of a golden file. The tests share one set of
// type descriptors, and the fake hooks recognise a type by the address of its descriptor, so
// values must be boxed with those same descriptors. Marshal tests compare output and error text,
// unmarshal tests rebuild a printable form of the decoded struct, and stream tests drive the
// decoder until it returns an error. A row holds the operation, the input, the expected output and
// the expected error.
struct Row {
    std::string op, in, out, err;
};

std::vector<Row> rows(const std::string& op) {
    std::ifstream in(CORVANE_SOURCE_DIR "/interp/stdlib/json/testdata/json_golden.txt");
    std::vector<Row> out;
    std::string line;
    while (std::getline(in, line)) {
        // The tab is part of the comparison, so an operation whose name merely begins with op does
        // not match.
        if (line.compare(0, op.size() + 1, op + "\t") != 0) continue;
        std::vector<std::string> f;
        std::size_t start = 0;
        for (;;) {
            // Fields are split at raw tabs first and unquoted afterwards, so a tab that belongs to
            // a field's text has to be written as an escape in the golden file.
            std::size_t tab = line.find('\t', start);
            auto [v, err] = sc::unquote(go::String::from(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
            f.push_back(v.str());
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (f.size() == 4) out.push_back({f[0], f[1], f[2], f[3]});
    }
    EXPECT_FALSE(out.empty()) << op;
    return out;
}

// Success maps to the empty string, so a single EXPECT_EQ against a row's err column covers both
// the passing and the failing cases.
std::string text(const json::Error& e) { return e.ok() ? "" : e.text(); }

struct MethodTypes : json::testing::Types {
    MethodTypes() {
        celsius = named(float64, "main.Celsius");
        pcelsius = pointer_to(celsius, "*main.Celsius");
        bad = named(int_, "main.Bad");
        pbad = pointer_to(bad, "*main.Bad");
        level = named(int_, "main.Level");
        plevel = pointer_to(level, "*main.Level");
        upper = named(string, "main.Upper");
        pupper = pointer_to(upper, "*main.Upper");
        // V is the sole field and sits at the start of the struct, which lets the hook and the
        // unmarshal test treat a pointer to this struct as a pointer to go::String.
        raw_t = struct_of({{"V", string}}, "main.Raw");
        praw = pointer_to(raw_t, "*main.Raw");
        keys = map_of(upper, int_, "map[main.Upper]int");
        // The tests reach these fields by position through StructInfo: C is 0, PC 1, L 2, PL 3, R
        // 4 and Keys 5. Reordering them means changing each at(i) call as well.
        m = struct_of({{"C", celsius}, {"PC", pcelsius}, {"L", level}, {"PL", plevel}, {"R", raw_t}, {"Keys", keys}},
                      "main.M");
        pm = pointer_to(m, "*main.M");
        err_t = pointer_to(string, "*errors.errorString");
    }
    const go::Type *celsius, *pcelsius, *bad, *pbad, *level, *plevel, *upper, *pupper, *raw_t, *praw, *keys, *m, *pm,
        *err_t;
};

// One instance serves all the tests, since descriptors are compared by address; it is created on
// first use and not deleted.
MethodTypes& types() {
    static MethodTypes* t = new MethodTypes;
    return *t;
}

class FakeMethods : public json::Methods {
  public:
    explicit FakeMethods(MethodTypes& t) : m_t(t) {}

    // Follows Go's method sets: a value-receiver method is listed for both the type and its
    // pointer (celsius, bad, upper), a pointer-receiver method for the pointer alone (plevel,
    // praw). Which types appear here decides which branches of call can be reached, so the two
    // must change together.
    bool has(const go::Type* t, json::Method m) override {
        switch (m) {
            case json::Method::kMarshalJSON:
                return t == m_t.celsius || t == m_t.pcelsius || t == m_t.bad || t == m_t.pbad;
            case json::Method::kMarshalText: return t == m_t.plevel || t == m_t.upper || t == m_t.pupper;
            case json::Method::kUnmarshalText: return t == m_t.plevel;
            case json::Method::kUnmarshalJSON: return t == m_t.praw;
        }
        return false;
    }
    bool has_on_pointer(const go::Type* t, json::Method m) override {
        // Maps the value type to its pointer descriptor and asks has about that. For level and
        // kMarshalText this gives true, although has(level, kMarshalText) is false.
        const go::Type* p = t == m_t.celsius ? m_t.pcelsius
                            : t == m_t.bad   ? m_t.pbad
                            : t == m_t.level ? m_t.plevel
                            : t == m_t.upper ? m_t.pupper
                            : t == m_t.raw_t ? m_t.praw
                                             : nullptr;
        return p && has(p, m);
    }
    json::MethodResult call(json::Method m, const go::Type* t, void* recv, bool on_pointer,
                            std::string_view arg) override {
        ++calls;
        // The receiver's value: recv itself (on_pointer) or the pointer's target.
        const go::Type* base = t;
        void* v = recv;
        // With t = *main.Level and on_pointer false, recv is the address of the pointer, so one
        // load is needed to reach the integer. With t = main.Level and on_pointer true, recv
        // already points to the integer, as it does for a plain value receiver.
        if (!on_pointer && t->kind == go::Kind::Pointer) {
            base = t->elem;
            v = *static_cast<void**>(recv);
        }
        json::MethodResult r;
        if (base == m_t.celsius) {
            double c = *static_cast<double*>(v);
            if (c < -273) {
                r.err = error("below absolute zero");
                return r;
            }
            // The spaces are deliberate input for the encoder: Go's Marshal compacts what
            // MarshalJSON returns, and the golden lines hold Go's output.
            r.out = "{ \"c\" : ";
            sc::put_float(r.out, c, 'g', -1, 64);
            r.out += " }";
        } else if (base == m_t.bad) {
            // This is not valid JSON, so the encoder has to reject the hook's output and wrap a
            // syntax error in a kMarshaler error.
            r.out = "{x";
        } else if (base == m_t.level && m == json::Method::kMarshalText) {
            r.out = "L" + std::to_string(*static_cast<go::Int*>(v));
        } else if (base == m_t.level) {
            // Reached for kUnmarshalText, the other method that has grants to plevel. The text
            // must be an L with something after it: "L7" stores 7, while "L" or "7" gives the
            // error.
            if (arg.size() < 2 || arg[0] != 'L') {
                r.err = error("bad level " + std::string(arg));
                return r;
            }
            *static_cast<go::Int*>(v) = std::stoll(std::string(arg.substr(1)));
        } else if (base == m_t.upper) {
            r.out = static_cast<go::String*>(v)->str();
            // The cast to unsigned char comes first because std::toupper is undefined for negative
            // values other than EOF, which a plain char may hold.
            for (char& c : r.out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (base == m_t.raw_t) {
            *static_cast<go::String*>(v) = go::String::from(arg);
        } else {
            ADD_FAILURE() << "unexpected call on " << t->name;
        }
        return r;
    }
    std::string error_text(go::Error err) override { return static_cast<go::String*>(err.data)->str(); }

    // Counts each entry to call, so that a test can show that a hook was not invoked.
    int calls = 0;

  private:
    go::Error error(const std::string& text) {
        auto* s = static_cast<go::String*>(go::alloc(sizeof(go::String)));
        *s = go::String::from(text);
        // box takes the address of the value to be boxed; the value here is the pointer s itself,
        // hence &s. error_text later reads that pointer straight from the data word.
        return go::Interface::box(m_t.err_t, &s);
    }
    MethodTypes& m_t;
};

// Hands out at most chunk bytes per read and reports EOF together with the last bytes, not in a
// separate empty read. Seven bytes in chunks of 3, given a large enough buffer, come as 3, 3, then
// 1 with EOF, so the decoder must use the data before it acts on the error.
class ChunkReader : public json::Reader {
  public:
    ChunkReader(std::string s, std::size_t chunk) : m_s(std::move(s)), m_chunk(chunk) {}
    std::size_t read(char* buf, std::size_t n, json::Error& err) override {
        std::size_t k = std::min({n, m_s.size() - m_pos, m_chunk});
        std::memcpy(buf, m_s.data() + m_pos, k);
        m_pos += k;
        if (m_pos == m_s.size()) err.kind = json::Error::Kind::kEOF;
        return k;
    }

  private:
    std::string m_s;
    std::size_t m_pos = 0, m_chunk;
};

// Precision -1 asks for the shortest digits that read back as the same double, so 1.5 prints as
// "1.5", as in the golden rows.
std::string go_g(double v) {
    std::string s;
    sc::put_float(s, v, 'g', -1, 64);
    return s;
}

}  // namespace

TEST(JsonMethods, MarshalThroughHooks) {
    MethodTypes& ty = types();
    FakeMethods hooks(ty);
    json::Env env = ty.env(&hooks);
    // M{C: 1.5, L: 3, PL: &lvl(4), Keys: {"ab": 1, "c": 2}}
    void* p = go::alloc(ty.m->size);
    const auto* info = static_cast<const go::StructInfo*>(ty.m->extra);
    // Turns a field index into an address inside the struct. PC and R are not assigned below; the
    // test counts on go::alloc returning zeroed memory for them.
    auto at = [&](int i) { return static_cast<char*>(p) + info->fields[i].offset; };
    *reinterpret_cast<double*>(at(0)) = 1.5;
    *reinterpret_cast<go::Int*>(at(2)) = 3;
    auto* lvl = static_cast<go::Int*>(go::alloc_atomic(8));
    *lvl = 4;
    *reinterpret_cast<go::Int**>(at(3)) = lvl;
    go::Map keys = go::make_map(ty.keys);
    *static_cast<go::Int*>(go::map_assign_str(keys, go::String::from("ab"))) = 1;
    *static_cast<go::Int*>(go::map_assign_str(keys, go::String::from("c"))) = 2;
    *reinterpret_cast<go::Map*>(at(5)) = keys;

    std::string out;
    // A value is not addressable: L's pointer-receiver MarshalText does not apply.
    EXPECT_EQ(text(json::marshal(env, go::Interface::box(ty.m, p), out)), "");
    EXPECT_EQ(out, rows("methods_value")[0].out);
    // marshal appends to out, so it must be emptied before a second result is compared.
    out.clear();
    // Boxing the pointer makes the fields addressable, so L now goes through has_on_pointer and is
    // written as the text L3 instead of the number 3.
    EXPECT_EQ(text(json::marshal(env, go::Interface::box(ty.pm, &p), out)), "");
    EXPECT_EQ(out, rows("methods_pointer")[0].out);

    // From here to the nil-pointer case only errors are compared, so the partial text that failed
    // calls may leave in out does not matter.
    double cold = -300;
    EXPECT_EQ(text(json::marshal(env, go::Interface::box(ty.celsius, &cold), out)), rows("methods_error")[0].err);
    go::Int one = 1;
    json::Error e = json::marshal(env, go::Interface::box(ty.bad, &one), out);
    EXPECT_EQ(text(e), rows("methods_bad_json")[0].err);
    EXPECT_EQ(e.kind, json::Error::Kind::kMarshaler);
    // ASSERT stops the test here if inner is null; the next line dereferences it.
    ASSERT_TRUE(e.inner);
    EXPECT_EQ(e.inner->kind, json::Error::Kind::kSyntax);

    // A nil pointer with a MarshalJSON method is null, without a call.
    void* nil = nullptr;
    int before = hooks.calls;
    out.clear();
    EXPECT_TRUE(json::marshal(env, go::Interface::box(ty.pcelsius, &nil), out).ok());
    EXPECT_EQ(out, "null");
    EXPECT_EQ(hooks.calls, before);
}

TEST(JsonMethods, UnmarshalThroughHooks) {
    MethodTypes& ty = types();
    FakeMethods hooks(ty);
    json::Env env = ty.env(&hooks);
    const auto* info = static_cast<const go::StructInfo*>(ty.m->extra);
    for (const Row& r : rows("methods_unmarshal")) {
        SCOPED_TRACE(r.in);
        // Each row gets a fresh struct, so nothing decoded for one row can show up in the next.
        void* p = go::alloc(ty.m->size);
        auto at = [&](int i) { return static_cast<char*>(p) + info->fields[i].offset; };
        json::Error e = json::unmarshal(env, r.in, go::Interface::box(ty.pm, &p));
        EXPECT_EQ(text(e), r.err);
        // An error from a hook must arrive unchanged: its cause still carries the descriptor that
        // FakeMethods::error boxed it with.
        if (e.kind == json::Error::Kind::kMethod) {
            EXPECT_EQ(e.cause.type, ty.err_t);
        }
        // The struct is read back even after an error, because the golden output also records what
        // was stored before or despite the failure.
        auto* pc = *reinterpret_cast<double**>(at(1));
        auto* pl = *reinterpret_cast<go::Int**>(at(3));
        std::string keys = "map[";
        go::MapIter it;
        go::map_iter_init(&it, *reinterpret_cast<go::Map*>(at(5)));
        while (go::map_iter_next(&it))
            keys += static_cast<const go::String*>(it.key)->str() + ":" +
                    std::to_string(*static_cast<const go::Int*>(it.value));
        keys += "]";
        std::string raw_q;
        sc::put_quoted(raw_q, reinterpret_cast<go::String*>(at(4))->view(), '"', sc::QuoteMode::kPrintable);
        // The parts follow the field order C, PC, L, PL, R, Keys, separated by spaces, with nil
        // for a null pointer, for example: 1.5 nil 3 4 "x" map[ab:1]. R is quoted so that spaces
        // and quotes in it stay distinguishable.
        std::string got = go_g(*reinterpret_cast<double*>(at(0))) + " " + (pc ? go_g(*pc) : "nil") + " " +
                          std::to_string(*reinterpret_cast<go::Int*>(at(2))) + " " +
                          (pl ? std::to_string(*pl) : "nil") + " " + raw_q + " " + keys;
        EXPECT_EQ(got, r.out);
    }
}

TEST(JsonStream, TokensAndValues) {
    MethodTypes& ty = types();
    // Without hooks env.methods is null, so the stream tests see no type as having methods.
    json::Env env = ty.env();
    auto token_text = [&](const json::Token& t) -> std::string {
        if (t.delim) return std::string("D") + t.delim;
        const go::Interface& v = t.value;
        if (v.is_nil()) return "<nil>:<nil>";
        if (v.type == ty.float64) return "float64:" + go_g(*static_cast<const double*>(v.value_ptr()));
        if (v.type == ty.string) return "string:" + static_cast<const go::String*>(v.value_ptr())->str();
        if (v.type == ty.boolean) return std::string("bool:") + (*static_cast<const bool*>(v.value_ptr()) ? "true" : "false");
        return "?";
    };
    // Each input runs twice. Reads of 3 bytes split tokens across refills of the decoder, while
    // 1000 allows larger reads; both runs must match the same golden line.
    for (const Row& r : rows("tokens"))
    for (std::size_t chunk : {std::size_t{3}, std::size_t{1000}}) {
        ChunkReader reader(r.in, chunk);
        json::StreamDecoder dec(env, reader);
        std::string got;
        // The loop ends only on an error, and EOF counts as one, so the text built here finishes
        // with an "err:" entry.
        for (;;) {
            json::Token t;
            json::Error e = dec.token(t);
            if (!got.empty()) got += ' ';
            if (!e.ok()) {
                got += "err:" + e.text();
                break;
            }
            got += token_text(t);
            // more() is asked only after a delimiter, and its answer is joined without a space: an
            // opening bracket with an element after it gives D[true.
            if (t.delim) got += dec.more() ? "true" : "false";
        }
        EXPECT_EQ(got, r.out) << r.in << " in chunks of " << chunk;
    }
    // Values one after another; the reader hands out everything at once, as
    // Go's strings.Reader does, so Buffered() matches too.
    for (const Row& r : rows("values")) {
        SCOPED_TRACE(r.in);
        ChunkReader reader(r.in, 1 << 20);
        json::StreamDecoder dec(env, reader);
        std::string got;
        for (;;) {
            // v is nil again for each value, so every decode builds a new value instead of meeting
            // the previous one.
            go::Interface v;
            void* pv = &v;
            json::Error e = dec.decode(go::Interface::box(ty.pointer_to(ty.any, "*interface {}"), &pv));
            if (!got.empty()) got += ' ';
            if (!e.ok()) {
                got += "err:" + e.text();
                break;
            }
            std::string o;
            // The decoded value is encoded again to get a text that can be compared with the
            // golden line.
            EXPECT_TRUE(json::marshal(env, v, o).ok());
            got += o;
            // A leading space in the input marks the rows that also record the stream position, as
            // @offset+count, where count is the number of bytes still buffered after the value.
            if (r.in[0] == ' ')
                got += "@" + std::to_string(dec.input_offset()) + "+" + std::to_string(dec.buffered().size());
        }
        EXPECT_EQ(got, r.out);
    }
}

TEST(JsonStream, EncoderIndentAndEscape) {
    MethodTypes& ty = types();
    json::Env env = ty.env();
    // Gathers everything written, so the output of both encode calls ends up in one string.
    struct Sink : json::Writer {
        json::Error write(std::string_view d) override {
            out += d;
            return {};
        }
        std::string out;
    } sink;
    json::StreamEncoder enc(env, sink);
    enc.set_indent(">", "..");
    // map[string]interface{}{"a": []int{1, 2}, "b": map[string]int{}}
    const go::Type* ints = ty.slice_of(ty.int_, "[]int");
    const go::Type* msi = ty.map_of(ty.string, ty.int_, "map[string]int");
    go::Map m = go::make_map(ty.map_any);
    // Sixteen bytes hold the two 8-byte integers; the slice below gets 2 as both length and
    // capacity.
    auto* two = static_cast<go::Int*>(go::alloc_atomic(16));
    two[0] = 1;
    two[1] = 2;
    go::Slice<go::Int> s{two, 2, 2};
    *static_cast<go::Interface*>(go::map_assign_str(m, go::String::from("a"))) = go::Interface::box(ints, &s);
    // This map is made but has no entries, which covers the indenting of an empty object inside
    // another.
    go::Map empty = go::make_map(msi);
    *static_cast<go::Interface*>(go::map_assign_str(m, go::String::from("b"))) = go::Interface::box(msi, &empty);
    EXPECT_TRUE(enc.encode(go::Interface::box(ty.map_any, &m)).ok());
    // The second value goes through the same encoder with HTML escaping left at its default, and
    // the single golden row covers both outputs in order.
    go::String str = go::String::from("<&>");
    EXPECT_TRUE(enc.encode(go::Interface::box(ty.string, &str)).ok());
    EXPECT_EQ(sink.out, rows("encoder_indent")[0].out);
}
