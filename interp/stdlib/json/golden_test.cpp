// encoding/json against the Go toolchain: every line of
// testdata/json_golden.txt (made by testdata/gen_golden.go) is one call
// with Go's result and error text, replayed here on hand-made descriptors
// of the generator's types.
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
using json::testing::FieldSpec;

namespace {

// Replays recorded calls of Go's encoding/json and compares results and error texts. golden reads
// the recorded lines into rows, and GoTypes supplies type descriptors shaped like the Go types the
// recording used. every_case loops over the rows whose input is plain text and picks the call by
// the op column. NamedCases covers rows whose values have to be built by hand, looking each one up
// by its op. Both share the one GoTypes instance from types().
struct Row {
    std::string op, in, out, err;
};

std::vector<Row> golden() {
    // CORVANE_SOURCE_DIR must be a string literal, since it is joined to the path at compile time.
    // If the file cannot be opened, the loop reads nothing and the row count check in every_case
    // fails.
    std::ifstream in(CORVANE_SOURCE_DIR "/interp/stdlib/json/testdata/json_golden.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t start = 0;
        // Splits at tabs and keeps empty columns; the last column, which has no tab after it, is
        // pushed before the loop ends.
        for (;;) {
            std::size_t tab = line.find('\t', start);
            f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        // Lines without exactly four columns, blank ones included, are passed over.
        if (f.size() != 4) continue;
        // Input, output and error are stored as quoted strings, which lets them hold tabs and
        // newlines without breaking the line format. The op column is plain.
        auto uq = [](const std::string& s) {
            auto [v, err] = sc::unquote(go::String::from(s));
            EXPECT_EQ(err, sc::Err::kNil) << s;
            return v.str();
        };
        rows.push_back({f[0], uq(f[1]), uq(f[2]), uq(f[3])});
    }
    return rows;
}

// A reader over a string, handing out at most 7 bytes a call so that values
// straddle refills.
class StringReader : public json::Reader {
  public:
    explicit StringReader(std::string s) : m_s(std::move(s)) {}
    std::size_t read(char* buf, std::size_t n, json::Error& err) override {
        // The smallest of the caller's room, the bytes left and 7. A 10-byte text read into a
        // large buffer arrives as 7 bytes and then 3.
        std::size_t k = std::min({n, m_s.size() - m_pos, std::size_t{7}});
        std::memcpy(buf, m_s.data() + m_pos, k);
        m_pos += k;
        // The end is reported together with the last bytes, not by a separate empty read, so a
        // caller must use the returned bytes before acting on err. An empty string gives 0 bytes
        // and the end at once.
        if (m_pos == m_s.size()) err.kind = json::Error::Kind::kEOF;
        return k;
    }

  private:
    std::string m_s;
    std::size_t m_pos = 0;
};

class StringWriter : public json::Writer {
  public:
    // Collects the writes in out and reports success each time, so an error seen by a test comes
    // from the encoder.
    json::Error write(std::string_view data) override {
        out += data;
        return {};
    }
    std::string out;
};

// The generator's types.
struct GoTypes : json::testing::Types {
    // Inner types are built before the types that hold them, since each descriptor takes pointers
    // to its field types.
    GoTypes() {
        inner = struct_of({{"A", int_, "json:\"a\""}, {"B", string, "json:\"b,omitempty\""}}, "main.Inner");
        // Deep repeats the key "a" of Inner but sits one level further down in T, below Mid.
        // Inner's field therefore wins, while Z has no rival and is promoted.
        deep = struct_of({{"A", int_, "json:\"a\""}, {"Z", int_}}, "main.Deep");
        mid = struct_of({{"Deep", deep, "", true}}, "main.Mid");
        ptr_int = pointer_to(int_, "*int");
        // The tags exercise the naming rules: "-" drops Skip, "-," gives Dash the key "-", and F
        // without a tag keeps its own name. The field order matters, because NamedCases fetches
        // M's type as field number 8.
        t = struct_of(
            {
                {"Name", string, "json:\"name\""},
                {"Count", int_, "json:\"count,string\""},
                {"Skip", int_, "json:\"-\""},
                {"Dash", int_, "json:\"-,\""},
                {"Opt", ptr_int, "json:\"opt,omitempty\""},
                {"F", float64},
                {"Tags", slice_of(string, "[]string"), "json:\"tags\""},
                {"Raw", bytes, "json:\"raw\""},
                {"M", map_of(string, int_, "map[string]int"), "json:\"m\""},
                {"I", any, "json:\"i\""},
                {"Arr", array_of(int8, 2, "[2]int8"), "json:\"arr\""},
                {"U", uint16, "json:\"u,omitempty\""},
                {"Flag", boolean, "json:\"flag,string\""},
                {"Inner", inner, "", true},
                {"Mid", mid, "", true},
                {"private", int_, "", false, "main"},
            },
            "main.T");
        ptr_t = pointer_to(t, "*main.T");
    }
    // Address of the named field inside the struct at p, found by its offset. Only direct fields
    // of st are searched; for a promoted field, call it once for the embedded struct and again
    // within that.
    void* field(const go::Type* st, void* p, const char* name) const {
        const auto* info = static_cast<const go::StructInfo*>(st->extra);
        for (int i = 0; i < info->num_fields; ++i)
            if (std::strcmp(info->fields[i].name, name) == 0) return static_cast<char*>(p) + info->fields[i].offset;
        // Reports the missing name as a test failure, but the caller still receives null.
        ADD_FAILURE() << name;
        return nullptr;
    }
    const go::Type *inner, *deep, *mid, *ptr_int, *t, *ptr_t;
};

GoTypes& types() {
    // Allocated once and never deleted, so descriptor pointers stay valid until the process ends.
    static GoTypes* t = new GoTypes;
    return *t;
}

// Maps success to the empty string, which is how the rows record a call without an error.
std::string text(const json::Error& e) { return e.ok() ? "" : e.text(); }

// box takes the address of the value to store. Here that value is the pointer itself, hence the
// address of the parameter and not target.
go::Interface box_ptr(const go::Type* ptr_type, void* target) { return go::Interface::box(ptr_type, &target); }

// On failure the result is empty even if marshal had written something, and the error text goes to
// err when the caller gave one.
std::string marshal_text(json::Env& env, go::Interface v, std::string* err = nullptr) {
    std::string out;
    json::Error e = json::marshal(env, v, out);
    if (err) *err = text(e);
    return e.ok() ? out : "";
}

}  // namespace

// A plain function instead of a TEST body because run_with_big_stack is handed it to call. The
// failed ASSERT below returns from this function only.
static void every_case() {
    GoTypes& ty = types();
    json::Env env = ty.env();
    std::vector<Row> rows = golden();
    // Without this check a missing or truncated file would let the loop pass with little or
    // nothing compared.
    ASSERT_GT(rows.size(), 300u);
    int checked = 0;
    for (const Row& r : rows) {
        // Names the row in each failure message; the input is cut to 80 bytes.
        SCOPED_TRACE(r.op + " " + r.in.substr(0, 80));
        std::string out, err;
        if (r.op == "valid") {
            EXPECT_EQ(json::valid(r.in) ? "true" : "false", r.out);
        } else if (r.op == "compact" || r.op == "compact_len") {
            json::Error e = json::compact(out, r.in);
            // The _len variants record only the size of the output, so here the length is compared
            // in place of the text.
            EXPECT_EQ(r.op == "compact" ? out : std::to_string(out.size()), r.out);
            EXPECT_EQ(text(e), r.err);
        } else if (r.op == "indent" || r.op == "indent_len") {
            json::Error e = json::indent(out, r.in, ">", "  ");
            EXPECT_EQ(r.op == "indent" ? out : std::to_string(out.size()), r.out);
            EXPECT_EQ(text(e), r.err);
        } else if (r.op == "any" || r.op == "any_len" || r.op == "any_number") {
            go::Interface v;
            json::DecodeOptions opt;
            opt.use_number = r.op == "any_number";
            json::Error e = json::unmarshal(env, r.in, go::Interface::box(go::Interface().type, nullptr), opt);
            (void)e;
            e = json::unmarshal(env, r.in, box_ptr(ty.pointer_to(ty.any, "*interface {}"), &v), opt);
            if (!e.ok()) {
                EXPECT_EQ(text(e), r.err);
            } else {
                // The decoded value has no printable form of its own, so it is marshalled again
                // and the round trip is compared with the row.
                out = marshal_text(env, v, &err);
                EXPECT_EQ(r.op == "any_len" ? std::to_string(out.size()) : out, r.out);
                EXPECT_EQ(err, r.err);
            }
        } else if (r.op == "T_offset") {
            void* p = go::alloc(ty.t->size);
            json::Error e = json::unmarshal(env, r.in, box_ptr(ty.ptr_t, p));
            // The kind is checked first, so the offset compared next belongs to a type mismatch
            // and not to a syntax error.
            EXPECT_EQ(e.kind, json::Error::Kind::kUnmarshalType);
            EXPECT_EQ(std::to_string(e.offset), r.out);
        } else if (r.op == "offset") {
            go::Interface v;
            json::Error e = json::unmarshal(env, r.in, box_ptr(ty.pointer_to(ty.any, "*interface {}"), &v));
            EXPECT_EQ(e.kind, json::Error::Kind::kSyntax);
            EXPECT_EQ(std::to_string(e.offset), r.out);
        } else if (r.op == "htmlescape") {
            json::html_escape(out, r.in);
            EXPECT_EQ(out, r.out);
        } else if (r.op == "float64" || r.op == "float32") {
            // The input is the bit pattern in hex, which carries a double exactly;
            // 3ff0000000000000 stands for 1.0.
            std::uint64_t bits = std::stoull(r.in, nullptr, 16);
            double d;
            std::memcpy(&d, &bits, 8);
            go::Interface v;
            if (r.op == "float64") {
                v = go::Interface::box(ty.float64, &d);
            } else {
                // float32 rows also hold the bits of a double, which is narrowed here before
                // boxing.
                float f = static_cast<float>(d);
                v = go::Interface::box(ty.float32, &f);
            }
            EXPECT_EQ(marshal_text(env, v, &err), r.out);
            EXPECT_EQ(err, r.err);
        } else if (r.op == "string" || r.op == "string_nohtml") {
            go::String s = go::String::from(r.in);
            go::Interface v = go::Interface::box(ty.string, &s);
            if (r.op == "string") {
                EXPECT_EQ(marshal_text(env, v, &err), r.out);
            } else {
                // Turning HTML escaping off is done on the stream encoder, so this variant goes
                // through it and collects the output from the writer.
                StringWriter w;
                json::StreamEncoder enc(env, w);
                enc.set_escape_html(false);
                err = text(enc.encode(v));
                EXPECT_EQ(w.out, r.out);
            }
            EXPECT_EQ(err, r.err);
        } else if (r.op == "T" || r.op == "T_strict") {
            void* p = go::alloc(ty.t->size);
            json::Error e;
            if (r.op == "T") {
                e = json::unmarshal(env, r.in, box_ptr(ty.ptr_t, p));
            } else {
                // The strict variant decodes from the reader in small pieces, so it tests
                // refilling as well as the refusal of unknown fields.
                StringReader reader(r.in);
                json::StreamDecoder dec(env, reader);
                dec.disallow_unknown_fields();
                e = dec.decode(box_ptr(ty.ptr_t, p));
            }
            EXPECT_EQ(text(e), r.err);
            // Marshalled even when decoding failed: the row also records what the struct holds
            // after an error. Encoding itself must succeed.
            EXPECT_EQ(text(json::marshal(env, ty.t, p, out)), "");
            EXPECT_EQ(out, r.out);
        } else {
            // Rows with other ops, among them those NamedCases uses, are left out and not counted.
            continue;
        }
        ++checked;
    }
    // The file may be long and still contain few known ops, so the rows really compared are
    // counted too.
    EXPECT_GT(checked, 300);
}

TEST(JsonGolden, EveryCase) { json::testing::run_with_big_stack(every_case); }

// The golden lines whose values are built here one by one.
TEST(JsonGolden, NamedCases) {
    GoTypes& ty = types();
    json::Env env = ty.env();
    std::map<std::string, Row> rows;
    // A repeated op keeps only its last row, so this lookup suits ops that occur once.
    for (Row& r : golden()) rows[r.op] = r;
    auto expect = [&](const std::string& op, go::Interface v, const json::EncodeOptions& opt = {}) {
        SCOPED_TRACE(op);
        // Indexing rows with an unknown op would insert an empty row and compare against that, so
        // its presence is required first.
        ASSERT_TRUE(rows.count(op));
        std::string out;
        json::Error e = json::marshal(env, v, out, opt);
        EXPECT_EQ(text(e), rows[op].err);
        // After an error out may hold partial text, so only the error is compared.
        if (e.ok()) {
            EXPECT_EQ(out, rows[op].out);
        }
    };

    // T{Name: "<n>", Count: 3, Opt: &one, Tags: []string{}, M: {z:1, a:2}, I: 1.5, Inner: {A: 1}, Flag: true}
    void* p = go::alloc(ty.t->size);
    *static_cast<go::String*>(ty.field(ty.t, p, "Name")) = go::String::from("<n>");
    *static_cast<go::Int*>(ty.field(ty.t, p, "Count")) = 3;
    // alloc_atomic is used here for cells that hold no pointers, such as this integer; values
    // containing pointers come from go::alloc.
    auto* one = static_cast<go::Int*>(go::alloc_atomic(8));
    *one = 1;
    *static_cast<go::Int**>(ty.field(ty.t, p, "Opt")) = one;
    *static_cast<go::Slice<go::String>*>(ty.field(ty.t, p, "Tags")) = {
        static_cast<go::String*>(go::alloc(16)), 0, 0};
    // Field 8 is M. The map is made with the descriptor the struct itself uses, and the same type
    // serves again for the nil map further down.
    const go::Type* msi = static_cast<const go::StructInfo*>(ty.t->extra)->fields[8].type;
    go::Map m = go::make_map(msi);
    *static_cast<go::Int*>(go::map_assign_str(m, go::String::from("z"))) = 1;
    *static_cast<go::Int*>(go::map_assign_str(m, go::String::from("a"))) = 2;
    *static_cast<go::Map*>(ty.field(ty.t, p, "M")) = m;
    double f = 1.5;
    *static_cast<go::Interface*>(ty.field(ty.t, p, "I")) = go::Interface::box(ty.float64, &f);
    *static_cast<go::Int*>(ty.field(ty.inner, ty.field(ty.t, p, "Inner"), "A")) = 1;
    *static_cast<bool*>(ty.field(ty.t, p, "Flag")) = true;
    // p is the address of the struct, so this boxes a T and not a pointer to one.
    go::Interface tv = go::Interface::box(ty.t, p);
    expect("marshal_T", tv);
    json::EncodeOptions ind;
    ind.prefix = "#";
    ind.indent = "\t";
    expect("marshal_T_indent", tv, ind);

    const go::Type* mis = ty.map_of(ty.int_, ty.string, "map[int]string");
    go::Map mi = go::make_map(mis);
    // map_assign takes the key by address and returns the slot for its value. Go orders the output
    // by the keys as strings, so these four come out as -1, 10, 100, 9.
    for (auto [k, v] : std::vector<std::pair<go::Int, const char*>>{{10, "a"}, {9, "b"}, {-1, "c"}, {100, "d"}})
        *static_cast<go::String*>(go::map_assign(mi, &k)) = go::String::from(v);
    expect("map_int", go::Interface::box(mis, &mi));
    const go::Type* mub = ty.map_of(ty.uint8, ty.boolean, "map[uint8]bool");
    go::Map mu = go::make_map(mub);
    // As strings "10" sorts before "2", the reverse of the numeric order.
    std::uint8_t k2 = 2, k10 = 10;
    *static_cast<bool*>(go::map_assign(mu, &k2)) = true;
    *static_cast<bool*>(go::map_assign(mu, &k10)) = false;
    expect("map_uint8", go::Interface::box(mub, &mu));

    {
        // Starts as a nil map, so decoding has to create it before storing entries.
        go::Map dst = nullptr;
        json::Error e = json::unmarshal(env, rows["unmarshal_map_int"].in, box_ptr(ty.pointer_to(mis, "*map[int]string"), &dst));
        EXPECT_EQ(text(e), rows["unmarshal_map_int"].err);
        EXPECT_EQ(marshal_text(env, go::Interface::box(mis, &dst)), rows["unmarshal_map_int"].out);
        const go::Type* m8t = ty.map_of(ty.int8, ty.int_, "map[int8]int");
        go::Map m8 = nullptr;
        // Three things are compared for the int8 keys: the error text, its offset, which has a row
        // of its own, and the entries the map holds afterwards.
        e = json::unmarshal(env, rows["unmarshal_map_int8"].in, box_ptr(ty.pointer_to(m8t, "*map[int8]int"), &m8));
        EXPECT_EQ(text(e), rows["unmarshal_map_int8"].err);
        EXPECT_EQ(std::to_string(e.offset), rows["unmarshal_map_int8_offset"].out);
        EXPECT_EQ(marshal_text(env, go::Interface::box(m8t, &m8)), rows["unmarshal_map_int8"].out);
    }

    void* fn = nullptr;
    expect("marshal_func", go::Interface::box(ty.func, &fn));
    const go::Type* mbool = ty.map_of(ty.boolean, ty.int_, "map[bool]int");
    // The map stays empty: the key type alone makes Go refuse it, whatever the map contains.
    go::Map mb = go::make_map(mbool);
    expect("marshal_map_bool", go::Interface::box(mbool, &mb));
    // A complex128 is laid out as two doubles, the real part first.
    double c[2] = {1, 2};
    expect("marshal_complex", go::Interface::box(ty.complex128, c));

    // type Node struct{ Next *Node }, n.Next = n
    auto* node_info = new go::StructInfo;
    auto* node_field = new go::FieldInfo;
    // Node refers to itself, so an empty struct is made first to have an address for the pointer
    // type. Its field table, size and alignment are then filled in by hand.
    auto* node = const_cast<go::Type*>(ty.struct_of({}, "main.Node"));
    const go::Type* pnode = ty.pointer_to(node, "*main.Node");
    node_field->name = "Next";
    node_field->type = pnode;
    node_info->fields = node_field;
    node_info->num_fields = 1;
    node->extra = node_info;
    node->size = 8;
    node->align = 8;
    // An empty struct holds no pointers, but Node now does. With the flag left set, the type would
    // claim that its memory contains none.
    node->flags &= static_cast<std::uint8_t>(~go::kPointerFree);
    // The 8 bytes are the Next field. Pointing it at its own cell gives the shortest possible
    // cycle.
    void** n = static_cast<void**>(go::alloc(8));
    *n = n;
    // The boxed value is n itself, a *Node, so its address is passed.
    expect("marshal_cycle", go::Interface::box(pnode, &n));

    // []interface{}{nil, []int(nil), map[string]int(nil), []byte(nil), []byte{}, [0]int{}, (*int)(nil)}
    auto* items = static_cast<go::Interface*>(go::alloc(7 * sizeof(go::Interface)));
    // One nil header serves both []int and []byte; the type it is boxed with makes the difference.
    // items[0] is not assigned and relies on zeroed memory to be the plain nil.
    go::Slice<char> nil_slice;
    go::Map nil_map = nullptr;
    // The pointer is set although the length is 0, because that is what separates []byte{} from a
    // nil slice: Go writes "" for the first and null for the second.
    go::Slice<std::uint8_t> empty_bytes{static_cast<std::uint8_t*>(go::alloc_atomic(1)), 0, 0};
    void* nil_ptr = nullptr;
    items[1] = go::Interface::box(ty.slice_of(ty.int_, "[]int"), &nil_slice);
    items[2] = go::Interface::box(msi, &nil_map);
    items[3] = go::Interface::box(ty.bytes, &nil_slice);
    items[4] = go::Interface::box(ty.bytes, &empty_bytes);
    // A [0]int has no bytes to read, so any address will do.
    items[5] = go::Interface::box(ty.array_of(ty.int_, 0, "[0]int"), &nil_ptr);
    items[6] = go::Interface::box(ty.ptr_int, &nil_ptr);
    go::Slice<go::Interface> list{items, 7, 7};
    expect("marshal_nils", go::Interface::box(ty.slice_any, &list));

    // Go encodes an empty Number as 0, while "1x" below is not a number and has to fail.
    go::String num;
    expect("marshal_number_empty", go::Interface::box(ty.number, &num));
    num = go::String::from("1x");
    expect("marshal_number_bad", go::Interface::box(ty.number, &num));
    std::string raw_text = "{ \"a\" : 1 }";
    // The slice borrows the string's buffer, so raw_text must outlive it, and the length 11 has to
    // match the text by hand. Go compacts a RawMessage when marshalling, which drops the five
    // spaces.
    go::Slice<std::uint8_t> raw{reinterpret_cast<std::uint8_t*>(raw_text.data()), 11, 11};
    expect("marshal_raw", go::Interface::box(ty.raw, &raw));
    std::string bad_raw = "{x";
    raw = {reinterpret_cast<std::uint8_t*>(bad_raw.data()), 2, 2};
    expect("marshal_raw_bad", go::Interface::box(ty.raw, &raw));

    // Not nil but of length 0, so it reaches the encoder as a raw message without any text.
    go::Slice<std::uint8_t> empty_raw{static_cast<std::uint8_t*>(go::alloc_atomic(1)), 0, 0};
    expect("marshal_raw_empty", go::Interface::box(ty.raw, &empty_raw));
    {
        const go::Type* holder = ty.struct_of({{"R", ty.raw}}, "struct { R json.RawMessage }");
        void* hp = go::alloc(holder->size);
        const Row& r = rows["unmarshal_raw"];
        EXPECT_EQ(text(json::unmarshal(env, r.in, box_ptr(ty.pointer_to(holder, "*struct { R json.RawMessage }"), hp))),
                  r.err);
        // R is the only field and lies at offset 0, so the struct's address is also the address of
        // the slice.
        auto* got = static_cast<go::Slice<std::uint8_t>*>(hp);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(got->ptr), static_cast<std::size_t>(got->len)), r.out);
    }

    {
        // X is untagged in both structs and ties, so both vanish. E1's Y has the key "y" and E2's
        // the key "Y", so both stay. W is the key in both, and E2's wins by its tag.
        const go::Type* e1 = ty.struct_of({{"X", ty.int_}, {"Y", ty.int_, "json:\"y\""}, {"W", ty.int_}}, "main.E1");
        const go::Type* e2 = ty.struct_of({{"X", ty.int_}, {"Y", ty.int_}, {"W", ty.int_, "json:\"W\""}}, "main.E2");
        const go::Type* un = ty.struct_of({{"U", ty.int_}}, "main.unexp");
        const go::Type* cf = ty.struct_of({{"E1", e1, "", true},
                                           {"E2", e2, "", true},
                                           {"unexp", ty.pointer_to(un, "*main.unexp"), "", true, "main"},
                                           {"V", ty.int_}},
                                          "main.Conflict");
        auto* c = static_cast<go::Int*>(go::alloc(cf->size));  // E1{1,2,3} E2{4,5,6} nil 7
        // The slots are the three ints of E1, the three of E2, the embedded pointer in slot 6 and
        // V in slot 7. By the rules above the keys y, Y, W and V carry 2, 5, 6 and 7; U lies
        // behind the nil pointer.
        for (int i = 0; i < 6; ++i) c[i] = i + 1;
        c[7] = 7;
        expect("conflict_marshal", go::Interface::box(cf, c));
        auto* d = static_cast<go::Int*>(go::alloc(cf->size));
        const Row& r = rows["conflict_unmarshal"];
        EXPECT_EQ(text(json::unmarshal(env, r.in, box_ptr(ty.pointer_to(cf, "*main.Conflict"), d))), r.err);
        std::string out;
        // Encoding the target again shows which fields the keys were stored in.
        EXPECT_TRUE(json::marshal(env, cf, d, out).ok());
        EXPECT_EQ(out, r.out);
    }

    // Unmarshal's argument.
    go::Int x = 0;
    EXPECT_EQ(text(json::unmarshal(env, "1", go::Interface())), rows["unmarshal_nil"].err);
    EXPECT_EQ(text(json::unmarshal(env, "1", go::Interface::box(ty.int_, &x))), rows["unmarshal_nonpointer"].err);
    // A typed pointer that is nil, unlike the untyped nil interface two lines up; Go words the two
    // errors differently.
    EXPECT_EQ(text(json::unmarshal(env, "1", box_ptr(ty.ptr_int, nullptr))), rows["unmarshal_nilpointer"].err);
    EXPECT_EQ(text(json::unmarshal(env, "\"x\"", box_ptr(ty.ptr_int, &x))), rows["unmarshal_int_string"].err);
    // The object is both cut short and of the wrong type for an int. Go checks the whole syntax
    // before storing anything, so the syntax error is the one expected.
    EXPECT_EQ(text(json::unmarshal(env, "{\"a\":1", box_ptr(ty.ptr_int, &x))), rows["unmarshal_int_eof"].err);

    // Pointers allocated on the way and reset by null.
    const go::Type* ppi = ty.pointer_to(ty.ptr_int, "**int");
    // The decoder gets the address of pp. Decoding 7 has to allocate both the inner pointer and
    // the integer, and null then resets the outermost level, pp itself.
    go::Int** pp = nullptr;
    EXPECT_TRUE(json::unmarshal(env, "7", box_ptr(ty.pointer_to(ppi, "***int"), &pp)).ok());
    ASSERT_TRUE(pp && *pp);
    EXPECT_EQ(std::to_string(**pp), rows["unmarshal_ptrptr"].out);
    EXPECT_TRUE(json::unmarshal(env, "null", box_ptr(ty.pointer_to(ppi, "***int"), &pp)).ok());
    EXPECT_EQ(pp == nullptr ? "true" : "false", rows["unmarshal_ptrptr_null"].out);

    // A slice is refilled in place: [1 2] 2 4.
    const go::Type* si = ty.slice_of(ty.int_, "[]int");
    // Room for four 8-byte integers, filled with 9 so that elements written by the decoder stand
    // out.
    auto* backing = static_cast<go::Int*>(go::alloc_atomic(32));
    for (int i = 0; i < 4; ++i) backing[i] = 9;
    go::Slice<go::Int> s{backing, 4, 4};
    EXPECT_TRUE(json::unmarshal(env, "[1,2]", box_ptr(ty.pointer_to(si, "*[]int"), &s)).ok());
    EXPECT_EQ("[" + std::to_string(s[0]) + " " + std::to_string(s[1]) + "] " + std::to_string(s.len) + " " +
                  std::to_string(s.cap),
              rows["unmarshal_slice_reuse"].out);
    // The pointer is compared as well, since equal contents alone would not rule out a new array.
    EXPECT_EQ(s.ptr, backing);
    // Go zeroes the array elements the input does not reach, so the old 9s must not survive: [1 0
    // 0].
    go::Int arr[3] = {9, 9, 9};
    const go::Type* a3 = ty.array_of(ty.int_, 3, "[3]int");
    EXPECT_TRUE(json::unmarshal(env, "[1]", box_ptr(ty.pointer_to(a3, "*[3]int"), arr)).ok());
    EXPECT_EQ("[" + std::to_string(arr[0]) + " " + std::to_string(arr[1]) + " " + std::to_string(arr[2]) + "]",
              rows["unmarshal_array_rest"].out);
    // Starts as a nil slice. An empty JSON array has to leave a set pointer with length 0, since
    // Go keeps nil for null.
    go::Slice<go::Int> es;
    EXPECT_TRUE(json::unmarshal(env, "[]", box_ptr(ty.pointer_to(si, "*[]int"), &es)).ok());
    EXPECT_EQ(std::string(es.ptr ? "true" : "false") + " " + std::to_string(es.len),
              rows["unmarshal_empty_slice"].out);

    // An interface{} holding *int is decoded through the pointer.
    go::Int target = 0;
    go::Interface iface = box_ptr(ty.ptr_int, &target);
    EXPECT_TRUE(json::unmarshal(env, "42", box_ptr(ty.pointer_to(ty.any, "*interface {}"), &iface)).ok());
    EXPECT_EQ(std::to_string(target), rows["unmarshal_iface_ptr"].out);
    // The interface must still hold the *int; a decoder that replaced its content would have
    // changed the type here.
    EXPECT_EQ(iface.type, ty.ptr_int);
}
