// The filepath cores against testdata/golden.txt (made by
// testdata/gen_golden.go with the Go toolchain): Clean, Base, Dir, Ext,
// Split, IsAbs, Join, Rel with its errors, Match with ErrBadPattern, and
// SplitList; Glob over a fixture directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "interp/stdlib/path/filepath/filepath.h"

namespace goi::stdlib::filepath {
namespace {

// Returns the tab-separated fields of the golden lines whose first field is kind, without that
// field. A file that can't be opened gives no rows.
std::vector<std::vector<std::string>> rows(const std::string& kind) {
    std::ifstream in(CORVANE_SOURCE_DIR "/interp/stdlib/path/filepath/testdata/golden.txt");
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> r;
        std::stringstream ss(line);
        std::string f;
        while (std::getline(ss, f, '\t')) r.push_back(f);
        // getline reports no field after a final tab, so an empty last column has to be added by
        // hand.
        if (line.back() == '\t') r.emplace_back();
        if (!r.empty() && r[0] == kind) out.push_back({r.begin() + 1, r.end()});
    }
    return out;
}

// Splits s at '|' into store and returns views of it, so store must outlive the result and stay
// unchanged while it is used. An empty s means no elements at all, while "|" means two empty ones.
std::vector<std::string_view> parts(const std::string& s, std::vector<std::string>& store) {
    store.clear();
    std::vector<std::string_view> v;
    if (s.empty()) return v;
    std::stringstream ss(s);
    std::string f;
    while (std::getline(ss, f, '|')) store.push_back(f);
    if (s.back() == '|') store.emplace_back();
    // The views are taken only once store is complete, since growing it could move the strings
    // they point to.
    for (const auto& x : store) v.push_back(x);
    return v;
}

TEST(Filepath, LexicalOperations) {
    auto rs = rows("path");
    // Without a minimum count, an unreadable golden file would let the loop pass with nothing
    // checked.
    ASSERT_GT(rs.size(), 20u);
    for (const auto& r : rs) {
        // Asserted rather than expected, because the checks below index up to r[7].
        ASSERT_EQ(r.size(), 8u) << r[0];
        EXPECT_EQ(clean(r[0]), r[1]) << r[0];
        EXPECT_EQ(base(r[0]), r[2]) << r[0];
        EXPECT_EQ(dir(r[0]), r[3]) << r[0];
        EXPECT_EQ(ext(r[0]), r[4]) << r[0];
        auto [d, f] = split(r[0]);
        EXPECT_EQ(d, r[5]) << r[0];
        EXPECT_EQ(f, r[6]) << r[0];
        EXPECT_EQ(is_abs(r[0]) ? "true" : "false", r[7]) << r[0];
    }
    std::vector<std::string> store;
    for (const auto& r : rows("join")) {
        std::string elems = r.empty() ? "" : r[0];
        std::string want = r.size() > 1 ? r[1] : "";
        EXPECT_EQ(join(parts(elems, store)), want) << elems;
    }
    for (const auto& r : rows("list")) {
        // Builds the list in the form the golden file uses: quoted entries with a space between,
        // so two entries read ["a" "b"] and none reads [].
        std::string got = "[";
        for (const auto& e : split_list(r[0])) got += (got.size() > 1 ? " \"" : "\"") + e + "\"";
        EXPECT_EQ(got + "]", r[1]) << r[0];
    }
}

TEST(Filepath, Rel) {
    auto rs = rows("rel");
    ASSERT_GT(rs.size(), 10u);
    for (const auto& r : rs) {
        std::string out, err;
        bool ok = rel(r[0], r[1], &out, &err);
        // The fourth column holds the error text, with "<nil>" for success. The path column is
        // compared only on success.
        if (r[3] == "<nil>") {
            EXPECT_TRUE(ok) << r[0] << " " << r[1] << ": " << err;
            EXPECT_EQ(out, r[2]) << r[0] << " " << r[1];
        } else {
            EXPECT_FALSE(ok) << r[0] << " " << r[1];
            EXPECT_EQ(err, r[3]);
        }
    }
}

TEST(Filepath, Match) {
    auto rs = rows("match");
    ASSERT_GT(rs.size(), 40u);
    for (const auto& r : rs) {
        bool bad = false;
        bool m = match(r[0], r[1], &bad);
        EXPECT_EQ(m ? "true" : "false", r[2]) << r[0] << " ~ " << r[1];
        // The error is checked besides the result because a bad pattern and a plain mismatch both
        // return false.
        EXPECT_EQ(bad ? "syntax error in pattern" : "<nil>", r[3]) << r[0] << " ~ " << r[1];
    }
}

TEST(Filepath, Glob) {
    // mkdtemp fills in the X characters in place, so this has to be a writable array.
    char tmpl[] = "/tmp/goi-glob-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string d = tmpl;
    for (const char* f : {"a.go", "b.go", "c.txt", "sub/x.go", "sub/y.md", "zz/x.go"}) {
        // The parent directory is made on first use; for later files mkdir fails because it
        // exists, and that result is ignored.
        std::string p = d + "/" + f;
        ::mkdir(dir(p).c_str(), 0755);
        std::ofstream(p) << "x";
    }
    bool bad = false;
    EXPECT_EQ(glob(d + "/*.go", &bad), (std::vector<std::string>{d + "/a.go", d + "/b.go"}));
    // The "*" step also yields the plain files a.go, b.go and c.txt, which must be passed over
    // without an error.
    EXPECT_EQ(glob(d + "/*/x.go", &bad), (std::vector<std::string>{d + "/sub/x.go", d + "/zz/x.go"}));
    EXPECT_EQ(glob(d + "/c.txt", &bad), (std::vector<std::string>{d + "/c.txt"}));
    EXPECT_TRUE(glob(d + "/missing", &bad).empty());
    // glob writes the flag afresh on each call, so this speaks for the missing file just above:
    // not found is no error.
    EXPECT_FALSE(bad);
    EXPECT_TRUE(glob(d + "/[", &bad).empty());
    EXPECT_TRUE(bad);
    std::system(("rm -rf " + d).c_str());
}

}  // namespace
}  // namespace goi::stdlib::filepath
