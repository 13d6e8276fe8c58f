// The embedded Go sources: the table matches the files under gosrc, every
// file parses, declares
// the package its folder names, and the package lookups find them.
#include "interp/stdlib/embedded.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "interp/syntax/parser.h"

namespace goi::stdlib {
namespace {

namespace fs = std::filesystem;

// Holds the embedded table to the source tree and checks that its packages fit together.
// files_on_disk reads the tree into a map with the same kind of keys as the table, so the two can
// be compared in both directions. The later tests work from the table alone: they parse its files,
// follow the imports that imports_of extracts, and try the lookups on paths that nearly match. The
// root comes from a compile-time source directory, so the comparison needs that tree present when
// the test runs.
const fs::path kRoot = fs::path(CORVANE_SOURCE_DIR) / "interp/stdlib/gosrc";

// Every package source file on disk, as its path relative to gosrc.
std::map<std::string, std::string> files_on_disk() {
    std::map<std::string, std::string> files;
    // The iterator is kept in a named variable, not hidden in a range-for, because skipping a
    // folder needs a call on the iterator itself.
    for (auto it = fs::recursive_directory_iterator(kRoot); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && it->path().filename() == "testdata") {
            // Takes effect at the next increment, so nothing below testdata is visited.
            it.disable_recursion_pending();
            continue;
        }
        std::string name = it->path().filename().string();
        if (!it->is_regular_file() || !name.ends_with(".go") || name.ends_with("_test.go")) continue;
        // Binary mode keeps line endings as they are; the comparison with the embedded text is
        // byte for byte.
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // generic_string writes forward slashes on every platform, as the table's keys do.
        files[fs::relative(it->path(), kRoot).generic_string()] = text.str();
    }
    return files;
}

TEST(Embedded, TableMatchesSourcesOnDisk) {
    auto disk = files_on_disk();
    const auto& table = embedded_sources();
    // With no files found the first loop would pass without checking a thing.
    ASSERT_FALSE(disk.empty());
    for (const auto& [path, text] : disk) {
        auto it = table.find(path);
        // Fatal because the iterator is dereferenced on the next line.
        ASSERT_NE(it, table.end()) << path << " is not embedded: the build did not regenerate the table";
        EXPECT_EQ(it->second, text) << path << " differs from its embedded copy: the build did not regenerate the table";
    }
    for (const auto& [path, text] : table)
        EXPECT_TRUE(disk.count(std::string(path))) << path << " is embedded but no longer on disk";
}

TEST(Embedded, EveryFileParsesAndNamesItsPackage) {
    for (const auto& [path, text] : embedded_sources()) {
        syntax::Arena arena;
        syntax::Diagnostics diags;
        syntax::File* f = syntax::parse_file(arena, path, text, diags);
        EXPECT_TRUE(diags.empty()) << diags.text();
        ASSERT_NE(f->package_name, nullptr) << path;
        // The package name is the import path's last element.
        std::string dir = fs::path(path).parent_path().generic_string();
        // "container/list/list.go" has the folder "container/list", whose last element gives
        // "list".
        std::string want = fs::path(dir).filename().string();
        EXPECT_EQ(f->package_name->value, want) << path;
    }
}

// The import paths of an embedded file.
std::vector<std::string> imports_of(const std::string& path, const std::string& text) {
    syntax::Arena arena;
    syntax::Diagnostics diags;
    syntax::File* f = syntax::parse_file(arena, path, text, diags);
    // The arena ends with this function, so the paths are copied into strings and not returned as
    // views.
    std::vector<std::string> out;
    for (syntax::Decl* d : f->decls)
        if (auto* imp = syntax::as<syntax::ImportDecl>(d); imp && imp->path) {
            std::string_view v = imp->path->value;  // quoted
            // Cuts the first and last character: a quoted fmt is five characters, and substr(1, 3)
            // leaves the name.
            out.emplace_back(v.substr(1, v.size() - 2));
        }
    return out;
}

// Every import is another embedded package or one of the host packages the
// embedded code may rely on, and the embedded packages import no cycle.
TEST(Embedded, ImportsAreEmbeddedOrHostAndAcyclic) {
    const std::set<std::string> host = {"bytes", "errors", "fmt", "strings", "strconv", "unicode",
                                        "unicode/utf8", "math", "math/bits", "io", "os",
                                        "sync", "time", "reflect", "io/fs", "runtime",
                                        "unsafe", "context", "path/filepath", "bufio",
                                        "sync/atomic", "unicode/utf16", "compress/flate"};
    std::map<std::string, std::set<std::string>> deps;  // embedded package -> embedded imports
    for (const auto& [path, text] : embedded_sources()) {
        std::string pkg = fs::path(path).parent_path().generic_string();
        // Makes an entry even for a package with no embedded imports, so the cycle search below
        // visits it too.
        deps[pkg];
        for (const auto& imp : imports_of(std::string(path), std::string(text))) {
            if (has_embedded_package(imp)) {
                deps[pkg].insert(imp);
                EXPECT_FALSE(host.count(imp)) << imp << " is both embedded and a host package";
            } else {
                EXPECT_TRUE(host.count(imp)) << path << " imports " << imp << ", which is neither embedded nor host";
            }
        }
    }
    // A package not yet seen reads as 0, since operator[] inserts a zero.
    std::map<std::string, int> state;  // 1: on the path, 2: done
    std::function<void(const std::string&)> visit = [&](const std::string& p) {
        state[p] = 1;
        for (const auto& d : deps[p]) {
            // Meeting a package in state 1 means the walk has come back to one it hasn't finished.
            // Recursion goes only into state 0, so the walk ends even when a cycle is reported.
            // With state 2 the package was fully explored earlier and is no cycle.
            EXPECT_NE(state[d], 1) << "import cycle through " << p << " and " << d;
            if (state[d] == 0) visit(d);
        }
        state[p] = 2;
    };
    for (const auto& [p, _] : deps)
        if (state[p] == 0) visit(p);
    // A known edge, to show that imports really were extracted; with empty sets the checks above
    // would pass unnoticed.
    EXPECT_TRUE(deps.count("sort") && deps["sort"].count("slices"));
}

TEST(Embedded, PackageLookup) {
    struct Case {
        std::string_view path;
        bool found;
    };
    // The misses are near ones: "container" has only subfolders, "sor" and "container/lis" are
    // bare string prefixes, and "sort/sort.go" is a file where a folder is wanted.
    const Case cases[] = {
        {"sort", true},           {"slices", true},  {"container/list", true}, {"encoding", true},
        {"container", false},     {"sor", false},    {"sort/sort.go", false},
        {"", false},              {"container/lis", false}, {"testdata", false},
    };
    for (const auto& c : cases) EXPECT_EQ(has_embedded_package(c.path), c.found) << c.path;

    // Only the folder's own files, not those of the packages below it
    // (encoding/hex, encoding/base64, ...).
    auto files = embedded_package_files("encoding");
    // Fatal, as files[0] is read next.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, "encoding/encoding.go");
    EXPECT_EQ(files[0].second, embedded_sources().at("encoding/encoding.go"));
    auto hex = embedded_package_files("encoding/hex");
    ASSERT_FALSE(hex.empty());
    for (const auto& [name, text] : hex) EXPECT_TRUE(name.starts_with("encoding/hex/")) << name;
}

}  // namespace
}  // namespace goi::stdlib
