// Strict go.mod parsing and the module-path safety check.
#include "pkg/job/gomod.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace corvane::job {
namespace {

// Feeds go.mod texts to parse_go_mod and paths to check_module_path in memory, then drives
// read_module_path against real files, where both steps run in sequence. The table-driven tests
// compare the complete error message, so wording, line and column numbers and the number of
// reported faults are all fixed by the expected strings. The parser accepts a text with no module
// directive, and read_module_path is what turns that into an error. The file-based tests share a
// fixture that gives each test its own scratch directory.
TEST(GoMod, AcceptsWhatTheGoCommandWrites) {
    // Mixes the single-line and block forms of the same directive, so the indexes checked below
    // depend on file order across both: require holds one single-line entry and then four from the
    // block, which puts the quoted github.com/e/f at index 2. The version v3.1.0+incompatible is
    // accepted on a path without a /v3 suffix, while Errors refuses a plain v2.0.0 on such a path.
    const char* text =
        "// The demo job.\n"
        "module example.com/infra/deploy // trailing comment\n"
        "\n"
        "go 1.22.3\n"
        "\n"
        "toolchain go1.22.4\n"
        "godebug default=go1.21\n"
        "godebug (\n"
        "\tpanicnil=1\n"
        ")\n"
        "require github.com/a/b v1.2.3\n"
        "require (\n"
        "\tgithub.com/c/d/v2 v2.0.1 // indirect\n"
        "\t\"github.com/e/f\" v0.0.0-20240101000000-abcdefabcdef\n"
        "\tgopkg.in/yaml.v3 v3.0.1\n"
        "\tgithub.com/old/thing v3.1.0+incompatible\n"
        "\n"
        "\t// a comment line inside the block\n"
        ")\n"
        "exclude github.com/a/b v1.2.4\n"
        "replace github.com/a/b => ../b\n"
        "replace (\n"
        "\tgithub.com/c/d/v2 v2.0.1 => github.com/fork/d/v2 v2.0.2\n"
        "\t`github.com/g/h` => ./local/h\n"
        ")\n"
        "retract v1.0.0\n"
        "retract [v1.1.0, v1.1.5] // broken releases\n"
        "tool golang.org/x/tools/cmd/stringer\n"
        "ignore ./node_modules\n"
        "ignore (\n"
        "\tthird_party\n"
        ")\n";
    auto r = parse_go_mod("go.mod", text);
    ASSERT_TRUE(r.ok()) << r.error().message();
    const GoMod& m = r.value();
    EXPECT_TRUE(m.has_module);
    EXPECT_EQ(m.module, "example.com/infra/deploy");
    EXPECT_EQ(m.module_line, 2);
    EXPECT_EQ(m.go, "1.22.3");
    EXPECT_EQ(m.toolchain, "go1.22.4");
    ASSERT_EQ(m.godebug.size(), 2u);
    EXPECT_EQ(m.godebug[1].key, "panicnil");
    EXPECT_EQ(m.godebug[1].value, "1");
    ASSERT_EQ(m.require.size(), 5u);
    EXPECT_EQ(m.require[2].path, "github.com/e/f");
    EXPECT_EQ(m.require[4].version, "v3.1.0+incompatible");
    ASSERT_EQ(m.replace.size(), 3u);
    EXPECT_EQ(m.replace[0].new_module.path, "../b");
    EXPECT_EQ(m.replace[1].new_module.version, "v2.0.2");
    EXPECT_EQ(m.replace[2].old_module.path, "github.com/g/h");
    ASSERT_EQ(m.retract.size(), 2u);
    EXPECT_EQ(m.retract[1].high, "v1.1.5");
    EXPECT_EQ(m.tool, std::vector<std::string>{"golang.org/x/tools/cmd/stringer"});
    // The extra parentheses are needed because the preprocessor would take the comma inside the
    // braces as a separator between macro arguments.
    EXPECT_EQ(m.ignore, (std::vector<std::string>{"./node_modules", "third_party"}));
}

TEST(GoMod, ModulePathForms) {
    struct Case {
        const char* text;
        const char* module;
    };
    const Case cases[] = {
        {"module demo\n", "demo"},
        {"module demo", "demo"},  // no final line feed
        {"module \"quoted/path\"\ngo 1.22\n", "quoted/path"},
        {"module `raw/path`\n", "raw/path"},
        {"module \"esc\\u00e9\\x41\"\n",
         "esc\xc3\xa9"
         "A"},
        {"module (\n\tin/block\n)\n", "in/block"},
        {"\r\nmodule crlf\r\ngo 1.22\r\n", "crlf"},
    };
    for (const Case& c : cases) {
        auto r = parse_go_mod("go.mod", c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message();
        EXPECT_EQ(r.value().module, c.module);
    }
    // A missing module directive is no parse error; has_module tells the caller, and module stays
    // empty.
    auto none = parse_go_mod("go.mod", "go 1.22\n");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().has_module);
}

TEST(GoMod, Errors) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Columns count bytes from 1, and a tab counts as one. In the unclosed string ending in a line
    // feed, the quote is at column 8 and abc fills 9 to 11, so the line feed is reported at 12; at
    // end of file the report points back to the opening quote at 8. An entry inside a block
    // carries a column (3:2, after the tab), whereas the same kind of version error on a
    // single-line directive gives only the line.
    const Case cases[] = {
        {"module a\nmodul b\n", "go.mod:2: unknown directive: modul"},
        {"module a\nmodule b\n", "go.mod:2: repeated module statement"},
        {"module a b\n", "go.mod:1: usage: module module/path"},
        {"module\n", "go.mod:1: usage: module module/path"},
        {"module 'a'\n", "go.mod:1: invalid quoted string: unquoted string cannot contain quote"},
        {"module \"a\\q\"\n", "go.mod:1: invalid quoted string: invalid syntax"},
        {"module \"abc\n", "go.mod:1:12: unexpected newline in string"},
        {"module \"abc", "go.mod:1:8: unexpected EOF in string"},
        {"module a\n(\n", "go.mod:2: unknown directive: ("},
        {"module a\nreplace x.com/y => C:\\\\win\n",
         "go.mod:2: replacement directory appears to be Windows path (on a non-windows system)"},
        {"module a\ngo 1.22.3.4\n",
         "go.mod:2: invalid go version '1.22.3.4': must match format 1.23.0"},
        {"module a\ngo 01.22\n", "go.mod:2: invalid go version '01.22': must match format 1.23.0"},
        {"module a\ngo\n", "go.mod:2: go directive expects exactly one argument"},
        {"module a\ngo 1.21\ngo 1.22\n", "go.mod:3: repeated go statement"},
        {"module a\ntoolchain 1.22\n",
         "go.mod:2: invalid toolchain version '1.22': must match format go1.23.0 or default"},
        {"module a\ngodebug x\n", "go.mod:2: usage: godebug key=value"},
        {"module a\nrequire x.com/y\n", "go.mod:2: usage: require module/path v1.2.3"},
        {"module a\nrequire (\n\tx.com/y 1.2\n)\n",
         "go.mod:3:2: require x.com/y: version \"1.2\" invalid: must be of the form v1.2.3"},
        {"module a\nrequire x.com/y v2.0.0\n",
         "go.mod:2: require x.com/y: version \"v2.0.0\" invalid: should be v0 or v1, not v2"},
        {"module a\nrequire x.com/y/v3 v2.0.0\n",
         "go.mod:2: require x.com/y/v3: version \"v2.0.0\" invalid: should be v3, not v2"},
        {"module a\nrequire x.com/y v1.2-pre\n",
         "go.mod:2: require x.com/y: version \"v1.2-pre\" invalid: must be of the form v1.2.3"},
        {"module a\nexclude x.com/y/v1 v1.0.0\n",
         "go.mod:2: exclude x.com/y/v1: invalid module path"},
        {"module a\nreplace x.com/y => z.com/w\n",
         "go.mod:2: replacement module without version must be directory path (rooted or "
         "starting with . or ..)"},
        {"module a\nreplace x.com/y => ./d v1.0.0\n",
         "go.mod:2: replacement module directory path \"./d\" cannot have version"},
        {"module a\nreplace x.com/y\n",
         "go.mod:2: usage: replace module/path [v1.2.3] => other/module v1.4\n"
         "\t or replace module/path [v1.2.3] => ../local/directory"},
        {"module a\nretract [v1.0.0 v1.1.0]\n", "go.mod:2: expected ',' after version"},
        {"module a\nretract v1.0.0 extra\n", "go.mod:2: unexpected token after version: \"extra\""},
        {"module a\nretract 1.0\n",
         "go.mod:2: retract: version \"1.0\" invalid: must be of the form v1.2.3"},
        {"module a\ntool\n", "go.mod:2: tool directive expects exactly one argument"},
        {"module a\nignore a b\n", "go.mod:2: ignore directive expects exactly one argument"},
        {"module a\ngo (\n\t1.22\n)\n", "go.mod:2: unknown block type: go"},
        {"module a\nrequire x (\n)\n", "go.mod:2: unknown block type: require x"},
        {"module a\nrequire (\n\tx.com/y v1.0.0\n",
         "go.mod:4: syntax error (unterminated block started at go.mod:2:1)"},
        {"module a\nrequire (\n) x\n",
         "go.mod:3:3: syntax error (expected newline after closing paren)"},
        {"module a /* c */\n", "go.mod:1:10: mod files must use // comments, not /* */ comments"},
        {"module a\x01\n", "go.mod:1:9: unexpected input character '\\x01'"},
        // Every faulty line is reported, one per line of the message.
        {"module a\nfoo\nbar x\n",
         "go.mod:2: unknown directive: foo\ngo.mod:3: unknown directive: bar"},
    };
    for (const Case& c : cases) {
        auto r = parse_go_mod("go.mod", c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        // The whole message must match, so a second, unexpected fault line would fail a case that
        // expects one.
        EXPECT_EQ(r.error().message(), c.error) << c.text;
    }
}

TEST(GoMod, ModulePathSafety) {
    // Only a complete element equal to ".." is refused, so "a..b" passes, and "a/./b" and "a//b"
    // pass because they still name a directory below the root.
    const char* ok[] = {"demo", "example.com/a/b", "a/./b", "a//b", "v1.2", "a..b", ".hidden"};
    for (const char* p : ok) EXPECT_TRUE(check_module_path(p).ok()) << p;

    struct Case {
        // A std::string rather than a C string, since one case has a NUL in the middle.
        std::string path;
        const char* error;
    };
    // "a/.." would clean to ".", yet the expected reason is the ".." element, so that check must
    // win over the one for paths that name no directory. The NUL case passes its length of 3
    // explicitly; without it the string would end at "a", an acceptable path.
    const Case bad[] = {
        {"", "invalid module path \"\": it names no directory"},
        {".", "invalid module path \".\": it names no directory"},
        {"./", "invalid module path \"./\": it names no directory"},
        {"/etc", "invalid module path \"/etc\": it is absolute"},
        {"..", "invalid module path \"..\": it has a \"..\" element"},
        {"../x", "invalid module path \"../x\": it has a \"..\" element"},
        {"a/../../x", "invalid module path \"a/../../x\": it has a \"..\" element"},
        {"a/..", "invalid module path \"a/..\": it has a \"..\" element"},
        {std::string("a\0b", 3), "invalid module path \"a\\x00b\": it holds a NUL character"},
        {"a\\..\\b", "invalid module path \"a\\\\..\\\\b\": it holds a backslash"},
    };
    for (const Case& c : bad) {
        auto s = check_module_path(c.path);
        ASSERT_FALSE(s.ok()) << c.path;
        EXPECT_EQ(s.error().message(), c.error);
    }
}

// GoogleTest builds a new fixture object for each test, so m_dir is never shared between tests.
class ReadModulePath : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id separates concurrent runs and the test name separates tests within one
        // run.
        m_dir = std::filesystem::temp_directory_path() /
                ("gomod_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left, so the
        // missing-file check starts without a go.mod.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before read_module_path opens it. Opening truncates, so each call replaces the previous
    // text.
    void write(const std::string& text) { std::ofstream(m_dir / "go.mod") << text; }
    std::filesystem::path m_dir;
};

TEST_F(ReadModulePath, ReadsTheModuleDirective) {
    write("module example.com/job\n\ngo 1.22\n");
    // The trailing slash checks that a source directory written either way finds its go.mod.
    auto r = read_module_path(m_dir.string() + "/");
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r.value(), "example.com/job");
}

TEST_F(ReadModulePath, Errors) {
    // Must come before the first write, while the directory exists but is still empty. This
    // message carries the full path, unlike the later ones, which start with plain "go.mod".
    auto missing = read_module_path(m_dir.string());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message(),
              "open " + m_dir.string() + "/go.mod: no such file or directory");

    // The text parses, so the error comes from the absent directive and has no line to name.
    write("go 1.22\n");
    auto nomodule = read_module_path(m_dir.string());
    ASSERT_FALSE(nomodule.ok());
    EXPECT_EQ(nomodule.error().message(), "go.mod: missing module directive");

    write("go 1.22\nmodule ../../etc\n");
    auto unsafe = read_module_path(m_dir.string());
    ASSERT_FALSE(unsafe.ok());
    EXPECT_EQ(unsafe.error().message(),
              "go.mod:2: invalid module path \"../../etc\": it has a \"..\" element");

    write("module \"/abs\"\n");
    auto absolute = read_module_path(m_dir.string());
    ASSERT_FALSE(absolute.ok());
    EXPECT_EQ(absolute.error().message(), "go.mod:1: invalid module path \"/abs\": it is absolute");

    // The module path here is valid, but a fault elsewhere in the file still makes the read fail.
    write("module a\nfoo bar\n");
    auto bad = read_module_path(m_dir.string());
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message(), "go.mod:2: unknown directive: foo");
}

}  // namespace
}  // namespace corvane::job
