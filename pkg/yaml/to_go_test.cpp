// to_go against yaml.v3: testdata/to_go/to_go_golden.txt (made by
// testdata/to_go/gen_golden.go with Go 1.19 and yaml.v3) holds documents
// decoded into interface{} (dumped with their Go types) and into the
// struct Y (printed as encoding/json prints it), with the error texts.
#include "pkg/yaml/to_go.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "interp/runtime/map.h"
#include "pkg/yaml/decode.h"
#include "pkg/yaml/encode.h"

namespace yaml = corvane::yaml;

namespace {

// Go's strconv.Unquote for the golden file's fields (the escapes Quote writes).
std::string unquote(const std::string& q) {
    std::string out;
    // The index starts at 1 and stops before the last character, which drops the surrounding
    // quotes. A field of two characters or fewer therefore gives an empty string.
    for (std::size_t i = 1; i + 1 < q.size(); ++i) {
        char c = q[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        char e = q[++i];
        switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            // Here i stands on the x, so the two hex digits begin at i + 1 and have to be skipped
            // by hand. The four characters \x41 become the single byte A.
            case 'x': out += static_cast<char>(std::stoi(q.substr(i + 1, 2), nullptr, 16)); i += 2; break;
            // An escaped quote or backslash stands for itself, so dropping the leading backslash
            // is enough.
            default: out += e;
        }
    }
    return out;
}

// One golden case. op picks the target: "any" for interface{}, "H" and "TT" for the hook types,
// and other values for Y. The in field is the YAML text, out the expected rendering, and err the
// expected error text, empty when decoding succeeds.
struct Row {
    std::string op, in, out, err;
};

// Splits each line at its tabs and unquotes the last three fields. Tabs inside a document are
// written as \t, so a raw tab can only be a separator. A file that cannot be opened gives no rows,
// which the tests catch by checking row counts.
std::vector<Row> golden() {
    std::ifstream in(CORVANE_SOURCE_DIR "/pkg/yaml/testdata/to_go/to_go_golden.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        // Lines without exactly four fields are dropped silently. The op is stored as it stands,
        // because it is not quoted.
        if (f.size() == 4) rows.push_back({f[0], unquote(f[1]), unquote(f[2]), unquote(f[3])});
    }
    return rows;
}

// Descriptors of the generator's types, in Go's layout.
class Types {
  public:
    // The order matters: a descriptor stores the addresses of its element, key and field types, so
    // those must be built first. any comes before the maps and the slice that hold it, and sub
    // before y.
    Types() {
        boolean = basic(go::Kind::Bool, 1, "bool");
        int_ = basic(go::Kind::Int, 8, "int");
        uint8 = basic(go::Kind::Uint8, 1, "uint8");
        uint64 = basic(go::Kind::Uint64, 8, "uint64");
        float32 = basic(go::Kind::Float32, 4, "float32");
        float64 = basic(go::Kind::Float64, 8, "float64");
        string = basic(go::Kind::String, 16, "string");
        // The kind is plain Int64, so json_text prints a duration as its integer count of
        // nanoseconds.
        duration = basic(go::Kind::Int64, 8, "time.Duration");
        any = make("interface {}", go::Kind::Interface, 16, 8);
        map_str = map_of(string, any, "map[string]interface {}");
        map_any = map_of(any, any, "map[interface {}]interface {}");
        slice_any = slice_of(any, "[]interface {}");
        sub = struct_of({{"X", int_, "yaml:\"x\"", false}}, "main.Sub");
        y = struct_of({{"Name", string, "", false},
                       {"Count", int_, "yaml:\"count\"", false},
                       {"Ratio", float64, "", false},
                       {"On", boolean, "", false},
                       {"Tags", slice_of(string, "[]string"), "", false},
                       {"M", map_of(string, int_, "map[string]int"), "", false},
                       {"D", duration, "", false},
                       {"P", pointer_to(sub, "*main.Sub"), "", false},
                       {"Sub", sub, "yaml:\",inline\"", true},
                       {"Skip", int_, "yaml:\"-\"", false},
                       {"U", uint8, "", false},
                       {"Arr", array_of(int_, 2, "[2]int"), "", false},
                       {"Any", any, "", false},
                       {"F32", float32, "", false},
                       {"Keys", map_of(int_, string, "map[int]string"), "", false}},
                      "main.Y");
    }
    // Method types: Level (UnmarshalText on *Level), Pair (UnmarshalYAML on
    // *Pair), and a stand-in yaml.Node holding the fields the test reads.
    void add_method_types() {
        level = basic(go::Kind::Int, 8, "main.Level");
        // basic returns a pointer to const, but the descriptor itself is a non-const element of
        // m_types, so casting the const away to set the flag is well defined.
        const_cast<go::Type*>(level)->flags |= go::kNamed;
        pair = struct_of({{"A", int_, "", false}, {"B", int_, "", false}}, "main.Pair");
        node = struct_of({{"Kind", int_, "", false}, {"Line", int_, "", false}, {"Value", string, "", false}},
                         "yaml.Node");
        // The hook test reads H by position. The byte offsets are L 0, PL 8, P 16, N 32 and Ls 64,
        // so reordering or adding fields here means changing the indexes there too.
        h = struct_of({{"L", level, "", false},
                       {"PL", pointer_to(level, "*main.Level"), "", false},
                       {"P", pair, "", false},
                       {"N", node, "", false},
                       {"Ls", slice_of(level, "[]main.Level"), "", false}},
                      "main.H");
        // A stand-in time.Time that keeps the text it was given.
        time = struct_of({{"Text", string, "", false}}, "time.Time");
        tt = struct_of({{"T", time, "", false}, {"I", any, "", false}}, "main.TT");
    }
    // These stay null until add_method_types runs, and FakeHooks compares against them, so that
    // call has to come before any use of the hooks.
    const go::Type *level = nullptr, *pair = nullptr, *node = nullptr, *h = nullptr, *time = nullptr, *tt = nullptr;

    // The values are matched by position, so this order must follow the field order of ToGoTypes.
    // Several neighbours share one pointer type, and a swap would still compile.
    yaml::ToGoTypes to_go() const {
        return {any, map_str, map_any, slice_any, int_, uint64, float64, string, boolean};
    }

    const go::Type *boolean, *int_, *uint8, *uint64, *float32, *float64, *string, *duration, *any, *map_str,
        *map_any, *slice_any, *sub, *y;

  private:
    struct Spec {
        const char* name;
        const go::Type* type;
        const char* tag;
        bool embedded;
    };
    // Creates the part common to all descriptors and leaves elem, key, len and extra to the
    // caller. The name is copied into m_names first, because the descriptor keeps only a char
    // pointer.
    go::Type* make(const char* name, go::Kind k, std::size_t size, std::uint32_t align) {
        m_names.emplace_back(name);
        go::Type& t = m_types.emplace_back();
        t.name = m_names.back().c_str();
        t.kind = k;
        t.size = size;
        t.align = align;
        // This runs once kind, size and align are set, but before the callers fill in element, key
        // or field information.
        go::install_hash_equal(&t);
        return &t;
    }
    const go::Type* basic(go::Kind k, std::size_t size, const char* name) {
        // Alignment equals size up to 8 bytes. A string is 16 bytes but holds a pointer and a
        // length, so it aligns to 8.
        go::Type* t = make(name, k, size, static_cast<std::uint32_t>(size > 8 ? 8 : size));
        // A string points to its text, so it is the one basic kind here that must not be marked
        // free of pointers.
        if (k != go::Kind::String) t->flags |= go::kPointerFree;
        return t;
    }
    const go::Type* map_of(const go::Type* k, const go::Type* v, const char* name) {
        go::Type* t = make(name, go::Kind::Map, 8, 8);
        t->key = k;
        t->elem = v;
        return t;
    }
    // The 24 bytes are Go's slice header: pointer, length and capacity, 8 bytes each.
    const go::Type* slice_of(const go::Type* e, const char* name) {
        go::Type* t = make(name, go::Kind::Slice, 24, 8);
        t->elem = e;
        return t;
    }
    const go::Type* pointer_to(const go::Type* e, const char* name) {
        go::Type* t = make(name, go::Kind::Pointer, 8, 8);
        t->elem = e;
        return t;
    }
    // Elements lie inline without gaps, so [2]int takes 2 * 8 = 16 bytes and keeps the alignment
    // of int.
    const go::Type* array_of(const go::Type* e, std::int64_t n, const char* name) {
        go::Type* t = make(name, go::Kind::Array, e->size * static_cast<std::size_t>(n), e->align);
        t->elem = e;
        t->len = n;
        return t;
    }
    // Computes Go's field offsets from the sizes and alignments of the field types, in the order
    // given. The offsets must be right because the decoder and json_text reach fields through
    // them.
    const go::Type* struct_of(std::vector<Spec> specs, const char* name) {
        auto& fs = m_fields.emplace_back();
        std::size_t off = 0, align = 1;
        for (auto& s : specs) {
            // Rounds the offset up to the field's alignment. In Y, On ends at byte 33, so Tags
            // starts at (33 + 7) / 8 * 8 = 40.
            off = (off + s.type->align - 1) / s.type->align * s.type->align;
            go::FieldInfo f;
            f.name = s.name;
            f.type = s.type;
            f.offset = off;
            f.tag = s.tag;
            f.embedded = s.embedded;
            fs.push_back(f);
            off += s.type->size;
            align = std::max<std::size_t>(align, s.type->align);
        }
        auto& info = m_structs.emplace_back();
        // The address of the field array is taken only after the last push_back, since growing the
        // vector would move its elements.
        info.fields = fs.data();
        info.num_fields = static_cast<std::int32_t>(fs.size());
        // The total is rounded up to the strictest field alignment, so that consecutive structs in
        // an array or slice stay aligned.
        go::Type* t = make(name, go::Kind::Struct, (off + align - 1) / align * align, static_cast<std::uint32_t>(align));
        t->extra = &info;
        t->flags |= go::kNamed;
        return t;
    }
    // Descriptors point into these containers. A deque keeps its elements in place when it grows
    // at the end, whereas a growing vector would leave earlier pointers dangling.
    std::deque<go::Type> m_types;
    std::deque<std::string> m_names;
    std::deque<std::vector<go::FieldInfo>> m_fields;
    std::deque<go::StructInfo> m_structs;
};

Types& types() {
    // Built on first use and never destroyed, so descriptor addresses stay valid for the whole
    // process. One shared instance is essential, because types are told apart by address.
    static Types* t = [] {
        auto* t = new Types;
        t->add_method_types();
        return t;
    }();
    return *t;
}

class FakeHooks : public yaml::ToGoHooks {
  public:
    bool is_node(const go::Type* t) override { return t == types().node; }
    bool has_unmarshal_yaml(const go::Type* t) override { return t == types().pair; }
    // time is listed here as well as in is_time: timestamps go through store_time, and other
    // scalars fall to unmarshal_text.
    bool has_unmarshal_text(const go::Type* t) override { return t == types().level || t == types().time; }
    bool is_time(const go::Type* t) override { return t == types().time; }
    bool store_time(const go::Type*, void* p, const yaml::Node& n) override {
        *static_cast<go::String*>(p) = go::String::from(n.text());
        return true;
    }
    go::Interface time_value(const yaml::Node& n) override {
        go::String s = go::String::from(n.text());
        return go::Interface::box(types().time, &s);
    }
    std::vector<std::string> time_texts;  // what time.Time's UnmarshalText was given
    void store_node(const go::Type*, void* p, const yaml::Node& n) override {
        auto* f = static_cast<std::int64_t*>(p);
        // These are yaml.v3's Kind values for sequence, mapping and scalar. The golden text prints
        // the number, so it has to match.
        f[0] = n.kind() == yaml::Node::Kind::Sequence ? 2 : n.kind() == yaml::Node::Kind::Mapping ? 4 : 8;
        f[1] = n.line();
        *reinterpret_cast<go::String*>(f + 2) = go::String::from(n.is_scalar() ? n.text() : "");
    }
    // Parses "3,4" into A = 3 and B = 4, and covers both ways a hook can fail: an entry in
    // type_errors, or an error value in err.
    yaml::HookOutcome unmarshal_yaml(const go::Type*, void* p, const yaml::Node& n) override {
        yaml::HookOutcome o;
        // A non-scalar is reported as a type error with its line number, and the Pair is left
        // untouched.
        if (!n.is_scalar()) {
            o.type_errors.push_back("line " + std::to_string(n.line()) + ": pair wants a scalar");
            return o;
        }
        std::size_t comma = n.text().find(',');
        if (comma == std::string::npos) return failure("bad pair " + n.text());
        auto* f = static_cast<std::int64_t*>(p);
        f[0] = std::stoll(n.text().substr(0, comma));
        f[1] = std::stoll(n.text().substr(comma + 1));
        return o;
    }
    // A Level is written as L and a number, so "L3" stores 3. Shorter text or another first letter
    // is an error that quotes the input. Text for time is recorded, then refused.
    yaml::HookOutcome unmarshal_text(const go::Type* t, void* p, std::string_view text) override {
        if (t == types().time) {
            time_texts.emplace_back(text);
            return failure("parsing time");  // these texts are no RFC 3339 times
        }
        if (text.size() < 2 || text[0] != 'L') return failure("bad level " + std::string(text));
        *static_cast<std::int64_t*>(p) = std::stoll(std::string(text.substr(1)));
        return {};
    }

  private:
    // Fills both halves of a failed outcome: the error as a Go value and its text.
    static yaml::HookOutcome failure(const std::string& text) {
        yaml::HookOutcome o;
        go::String msg = go::String::from(text);
        o.err = go::Interface::box(types().string, &msg);  // a non-nil value stands for the error
        o.err_text = text;
        return o;
    }
};

// Infinities and NaN get Go's spelling here, so only finite values reach format_float. bits32
// marks a widened float32: 0.1 stored as one becomes 0.10000000149011612 as a double, and those
// extra digits must not show.
std::string go_float(double v, bool bits32) {
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    if (std::isnan(v)) return "NaN";
    return yaml::format_float(v, bits32);
}

// Escapes just quotes and backslashes. Other bytes, line breaks included, pass through unchanged.
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The generator's dump of an interface{} value.
std::string dump(const go::Interface& v) {
    Types& ty = types();
    // A nil interface has no type to compare, so it is settled before the checks below.
    if (v.is_nil()) return "nil";
    const void* p = v.value_ptr();
    // Types are compared by address, which works because to_go was handed these same descriptors
    // through ToGoOptions.
    if (v.type == ty.int_) return "int(" + std::to_string(*static_cast<const std::int64_t*>(p)) + ")";
    if (v.type == ty.uint64) return "uint64(" + std::to_string(*static_cast<const std::uint64_t*>(p)) + ")";
    if (v.type == ty.float64) return "float64(" + go_float(*static_cast<const double*>(p), false) + ")";
    if (v.type == ty.string) return "string(" + quote(static_cast<const go::String*>(p)->str()) + ")";
    if (v.type == ty.boolean) return std::string("bool(") + (*static_cast<const bool*>(p) ? "true" : "false") + ")";
    if (v.type == ty.slice_any) {
        const auto* s = static_cast<const go::Slice<go::Interface>*>(p);
        std::string out = "[";
        for (go::Int i = 0; i < s->len; ++i) out += (i ? "," : "") + dump((*s)[i]);
        return out + "]";
    }
    if (v.type == ty.map_str || v.type == ty.map_any) {
        // Map iteration has no fixed order, so entries are rendered first and sorted as text
        // before joining.
        std::vector<std::string> parts;
        go::MapIter it;
        go::map_iter_init(&it, *static_cast<const go::Map*>(p));
        while (go::map_iter_next(&it)) {
            std::string k = v.type == ty.map_str ? quote(static_cast<const go::String*>(it.key)->str())
                                                 : dump(*static_cast<const go::Interface*>(it.key));
            parts.push_back(k + ":" + dump(*static_cast<const go::Interface*>(it.value)));
        }
        std::sort(parts.begin(), parts.end());
        // The M prefix tells the two map types apart: {1: a} dumps as M{int(1):string("a")}, while
        // {a: 1} dumps as {"a":int(1)}.
        std::string out = v.type == ty.map_any ? "M{" : "{";
        for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
        return out + "}";
    }
    // An unexpected type shows up by name in the failed comparison.
    return std::string("?") + v.type->name;
}

// encoding/json's text of the plain values the struct Y holds.
std::string json_text(const go::Type* t, const void* p) {
    switch (t->kind) {
        case go::Kind::Bool: return *static_cast<const bool*>(p) ? "true" : "false";
        case go::Kind::Int:
        case go::Kind::Int64: return std::to_string(*static_cast<const std::int64_t*>(p));
        case go::Kind::Uint8: return std::to_string(*static_cast<const std::uint8_t*>(p));
        case go::Kind::Float32: return go_float(*static_cast<const float*>(p), true);
        case go::Kind::Float64: return go_float(*static_cast<const double*>(p), false);
        case go::Kind::String: return quote(static_cast<const go::String*>(p)->str());
        case go::Kind::Pointer: {
            const void* q = *static_cast<const void* const*>(p);
            return q ? json_text(t->elem, q) : "null";
        }
        case go::Kind::Interface: {
            const auto* i = static_cast<const go::Interface*>(p);
            return i->is_nil() ? "null" : json_text(i->type, i->value_ptr());
        }
        case go::Kind::Slice: {
            // The element type is known only at run time, so the slice is viewed as chars. len
            // still counts elements, which is why the address is stepped by elem->size.
            const auto* s = static_cast<const go::Slice<char>*>(p);
            // encoding/json writes a nil slice as null and an empty one as [], so the pointer is
            // tested and not the length. Nil maps are treated alike.
            if (!s->ptr) return "null";
            std::string out = "[";
            for (go::Int i = 0; i < s->len; ++i)
                out += (i ? "," : "") + json_text(t->elem, s->ptr + static_cast<std::size_t>(i) * t->elem->size);
            return out + "]";
        }
        case go::Kind::Array: {
            std::string out = "[";
            for (std::int64_t i = 0; i < t->len; ++i)
                out += (i ? "," : "") +
                       json_text(t->elem, static_cast<const char*>(p) + static_cast<std::size_t>(i) * t->elem->size);
            return out + "]";
        }
        case go::Kind::Map: {
            go::Map m = *static_cast<const go::Map*>(p);
            if (!m) return "null";
            std::vector<std::pair<std::string, std::string>> parts;
            go::MapIter it;
            go::map_iter_init(&it, m);
            while (go::map_iter_next(&it)) {
                // JSON keys are strings, so other keys are rendered first and quoted when joined:
                // map[int]string{1: "a"} gives {"1":"a"}.
                std::string k = t->key->kind == go::Kind::String ? static_cast<const go::String*>(it.key)->str()
                                                                  : json_text(t->key, it.key);
                parts.emplace_back(k, json_text(t->elem, it.value));
            }
            // encoding/json orders map keys by their text, so key 10 comes before key 2.
            std::sort(parts.begin(), parts.end());
            std::string out = "{";
            for (std::size_t i = 0; i < parts.size(); ++i)
                out += (i ? "," : "") + quote(parts[i].first) + ":" + parts[i].second;
            return out + "}";
        }
        case go::Kind::Struct: {
            const auto* info = static_cast<const go::StructInfo*>(t->extra);
            std::string out = "{";
            for (int i = 0; i < info->num_fields; ++i) {
                const go::FieldInfo& f = info->fields[i];
                std::string v = json_text(f.type, static_cast<const char*>(p) + f.offset);
                // An inlined Sub renders as {"X":5}; cutting off its braces leaves "X":5 among the
                // fields of Y.
                if (f.embedded) v = v.substr(1, v.size() - 2);  // promoted fields
                else v = quote(f.name) + ":" + v;
                // Names come from the Go field, not from the yaml tag, so Count prints as "Count"
                // and Skip is printed too.
                out += (i ? "," : "") + v;
            }
            return out + "}";
        }
        default: return "?";
    }
}

}  // namespace

// Runs the "any" and Y rows without hooks and compares both the error text and the decoded value.
TEST(YamlToGo, AgainstYamlV3) {
    Types& ty = types();
    std::vector<Row> rows = golden();
    // Without this, an absent or badly split golden file would leave the loop empty and the test
    // would pass.
    ASSERT_GT(rows.size(), 40u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.op + " " + r.in);
        auto docs = yaml::decode(r.in, 1);
        ASSERT_TRUE(docs.ok()) << docs.error().message();
        yaml::ToGoOptions opt;
        opt.types = ty.to_go();
        opt.known_fields = r.op == "Y_known";
        if (r.op == "H" || r.op == "TT") continue;  // HooksAgainstYamlV3
        if (r.op == "any") {
            go::Interface v;
            yaml::ToGoResult res;
            // Input without a document skips the call, leaving the result empty and v nil, which
            // dumps as "nil".
            if (!docs.value().empty()) res = yaml::to_go(docs.value()[0], ty.any, &v, opt);
            EXPECT_EQ(res.text(), r.err);
            EXPECT_EQ(dump(v), r.out);
        } else {
            // json_text reads all of Y's fields, so those the document does not set are compared
            // as go::alloc left them.
            void* p = go::alloc(ty.y->size);
            yaml::ToGoResult res = yaml::to_go(docs.value()[0], ty.y, p, opt);
            // Type errors alone do not end the comparison: the fields that did decode must still
            // match.
            EXPECT_EQ(res.text(), r.err);
            // A fatal error leaves the value as it was before decoding.
            if (res.fatal.empty()) {
                EXPECT_EQ(json_text(ty.y, p), r.out);
            }
        }
    }
}

TEST(YamlToGo, HooksAgainstYamlV3) {
    Types& ty = types();
    FakeHooks hooks;
    // Counts the rows compared, so that the loop cannot pass by finding none. The expected total
    // must change when H rows are added or removed.
    int checked = 0;
    for (const Row& r : golden()) {
        if (r.op != "H") continue;
        SCOPED_TRACE(r.in);
        auto docs = yaml::decode(r.in, 1);
        ASSERT_TRUE(docs.ok());
        yaml::ToGoOptions opt;
        opt.types = ty.to_go();
        opt.hooks = &hooks;
        // H's fields all start on 8-byte boundaries, so the struct can be read as an array of
        // 64-bit words.
        auto* p = static_cast<std::int64_t*>(go::alloc(ty.h->size));
        yaml::ToGoResult res = yaml::to_go(docs.value()[0], ty.h, p, opt);
        EXPECT_EQ(res.text(), r.err);
        // Fields: L, PL, P{A, B}, N{Kind, Line, Value}, Ls.
        auto* pl = reinterpret_cast<std::int64_t*>(p[1]);
        auto* ls = reinterpret_cast<go::Slice<std::int64_t>*>(p + 8);
        std::string levels = "[";
        for (go::Int i = 0; ls->ptr && i < ls->len; ++i) levels += (i ? " " : "") + std::to_string((*ls)[i]);
        levels += "]";
        // Builds "L PL A,B Line:Kind:Value [Ls]". Line (p[5]) is printed before Kind (p[4]), the
        // reverse of their order in memory.
        std::string got = std::to_string(p[0]) + " " + (pl ? std::to_string(*pl) : "nil") + " " +
                          std::to_string(p[2]) + "," + std::to_string(p[3]) + " " + std::to_string(p[5]) + ":" +
                          std::to_string(p[4]) + ":" + reinterpret_cast<go::String*>(p + 6)->str() + " " + levels;
        EXPECT_EQ(got, r.out);
        ++checked;
    }
    EXPECT_EQ(checked, 6);

    // time.Time: timestamps fill it (and interface{} gets one); other
    // scalars go to its UnmarshalText, whose error stops decoding.
    for (const Row& r : golden()) {
        if (r.op != "TT") continue;
        SCOPED_TRACE(r.in);
        auto docs = yaml::decode(r.in, 1);
        ASSERT_TRUE(docs.ok());
        yaml::ToGoOptions opt;
        opt.types = ty.to_go();
        opt.hooks = &hooks;
        // The hooks object is shared by the rows, so texts from an earlier row must be cleared
        // before the counts below.
        hooks.time_texts.clear();
        void* p = go::alloc(ty.tt->size);
        yaml::ToGoResult res = yaml::to_go(docs.value()[0], ty.tt, p, opt);
        auto* t_text = static_cast<go::String*>(p);
        auto* i = reinterpret_cast<go::Interface*>(static_cast<char*>(p) + 16);
        EXPECT_EQ(res.ok(), r.err.empty());
        if (r.err.empty()) {
            EXPECT_EQ(r.out, t_text->str() + " " + (i->type == ty.time ? "time.Time" : "other"));
            // A timestamp must be stored directly, without UnmarshalText being tried first.
            EXPECT_TRUE(hooks.time_texts.empty());
        } else {
            // The hook's error has to arrive as fatal and not among the collected type errors.
            EXPECT_TRUE(res.errors.empty());
            EXPECT_EQ(res.fatal, "parsing time");
            ASSERT_EQ(hooks.time_texts.size(), 1u);
            // Go's message quotes the text it could not parse, while the fake returns fixed
            // wording, so only the quoted input is looked for.
            EXPECT_NE(r.err.find("\"" + hooks.time_texts[0] + "\""), std::string::npos);
        }
    }
}

TEST(YamlToGo, ParseDuration) {
    // ns matters only where ok is true. "1h2m3.5s" is 3600 + 120 + 3.5 = 3723.5 seconds, and the
    // bytes C2 B5 are the micro sign in UTF-8. "0" is accepted without a unit, but "1" is not.
    struct Case {
        const char* text;
        bool ok;
        std::int64_t ns;
    } cases[] = {
        {"0", true, 0},           {"1.5s", true, 1500000000}, {"1m30s", true, 90000000000},
        {"-2h", true, -7200000000000}, {"3\xC2\xB5s", true, 3000}, {"300ms", true, 300000000},
        {"1", false, 0},          {"", false, 0},             {"1x", false, 0},
        {".s", false, 0},         {"1h2m3.5s", true, 3723500000000},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a successful call that forgets to write its result is caught,
        // even for "0".
        std::int64_t ns = -1;
        EXPECT_EQ(yaml::parse_duration(c.text, ns), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(ns, c.ns) << c.text;
        }
    }
}
