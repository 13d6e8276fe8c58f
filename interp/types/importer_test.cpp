// Host packages through an Importer, source packages under the package
// root, and names bound without an import declaration (auto-imports).
#include <gtest/gtest.h>

#include <map>

#include "interp/syntax/parser.h"
#include "interp/types/checker.h"

namespace goi::types {
namespace {

// A host package "example.com/host" as a binding layer would make it.
class HostImporter : public Importer {
public:
    // Rises only when the known path is requested, because other paths return before the
    // increment.
    int calls = 0;
    Package* import(TypeContext& ctx, std::string_view path) override {
        // Null means the host does not provide this path, and an import may still succeed without
        // it: os, which the tests below use, comes from the package root.
        if (path != "example.com/host") return nullptr;
        calls++;
        Package* p = ctx.new_package("example.com/host", "host");
        const Type* str = ctx.basic(BasicKind::String);
        const Type* boolean = ctx.basic(BasicKind::Bool);
        // func HasPrefix(s, prefix string) bool
        auto* f = ctx.make<Func>(p, ctx.intern("HasPrefix"),
                                 ctx.signature(ctx.tuple({str, str}), ctx.tuple({boolean}), false));
        p->scope()->insert(f);
        // type Builder struct{ n int }; func (*Builder) WriteString(string) (int, error)
        auto* tn = ctx.make<TypeName>(p, ctx.intern("Builder"), nullptr);
        // The named type exists before its struct is set, so the method's receiver below can point
        // to it.
        Named* b = ctx.new_named(tn);
        // The field belongs to p and is lowercase, so selecting n from package main must be
        // rejected as unexported.
        b->set_underlying(ctx.struct_type({FieldSpec{"n", ctx.basic(BasicKind::Int), false, "", p, {}, {}}}));
        auto* m = ctx.make<Func>(p, ctx.intern("WriteString"),
                                 ctx.signature(ctx.tuple({str}), ctx.tuple({ctx.basic(BasicKind::Int), ctx.error_type()}), false));
        m->set_recv(ctx.make<Var>(p, ctx.intern("b"), ctx.pointer(b)));
        // The pointer receiver is flagged separately from the receiver's type set above; keep the
        // two in agreement.
        m->set_pointer_recv();
        b->add_method(m);
        p->scope()->insert(tn);
        // const Max = 10; var Count int
        p->scope()->insert(ctx.make<Const>(p, ctx.intern("Max"), ctx.basic(BasicKind::UntypedInt),
                                           constant::Value::make_int64(10)));
        auto* v = ctx.make<Var>(p, ctx.intern("Count"), ctx.basic(BasicKind::Int));
        v->set_global();
        p->scope()->insert(v);
        p->set_host();
        p->set_complete();
        return p;
    }
};

// One type context, checker and diagnostics list per test. The checker is declared after ctx and
// host, so it is destroyed before both. The options hold the address of this object's own host, so
// a Session must stay where it was built.
struct Session {
    TypeContext ctx;
    HostImporter host;
    std::unique_ptr<Checker> checker;
    syntax::Arena arena;
    syntax::Diagnostics diags;
    Info info;

    // With autos given, construction takes two steps: building the scope needs a checker to import
    // packages, yet the scope must be in the options before a checker is made. A first checker
    // therefore serves the callback and a second one replaces it.
    explicit Session(Scope* (*autos)(TypeContext&, Checker&) = nullptr) {
        CheckOptions opts;
        opts.importer = &host;
        opts.package_root = std::string(CORVANE_SOURCE_DIR) + "/interp/types/testdata/root";
        checker = std::make_unique<Checker>(ctx, opts);
        if (autos) {
            CheckOptions with = opts;
            with.auto_imports = autos(ctx, *checker);
            checker = std::make_unique<Checker>(ctx, with);
        }
    }
    // Parser and checker append to the same diags, so a syntax error fails the expectation here
    // and also shows up in the text that tests compare afterwards.
    Package* check(const std::string& src) {
        syntax::File* f = syntax::parse_file(arena, "main.go", src, diags);
        EXPECT_TRUE(diags.empty()) << diags.text();
        return checker->check_files("main", {f}, &info, diags);
    }
};

TEST(Importer, HostPackageObjects) {
    Session r;
    r.check(R"(package main

import "example.com/host"

func main() {
	var b host.Builder
	n, err := b.WriteString("x")
	_, _ = n, err
	ok := host.HasPrefix("abc", "a")
	host.Count = host.Max + 1
	var s string = host.Count
	_, _ = ok, s
	host.Missing()
	_ = host.Builder{}.n
}
)");
    EXPECT_EQ(r.host.calls, 1);
    // The whole text is compared, so the lines not listed must check without error: the
    // WriteString call on variable b, HasPrefix, and host.Max + 1, an untyped 11 assigned to the
    // int Count.
    EXPECT_EQ(r.diags.text(),
              "main.go:11:17: cannot use host.Count (variable of type int) as string value in variable declaration\n"
              "main.go:13:7: undefined: host.Missing\n"
              "main.go:14:21: host.Builder{}.n undefined (cannot refer to unexported field n)\n");
}

TEST(Importer, SourcePackagesAndCycles) {
    Session r;
    r.check(R"(package main

import (
	"os"
	"example.com/cycle/a"
	"example.com/missing"
)

func main() { os.Exit(len(os.Args)); a.F() }
)");
    std::string text = r.diags.text();
    EXPECT_NE(text.find("import cycle not allowed"), std::string::npos) << text;
    EXPECT_NE(text.find("main.go:6:2: could not import example.com/missing (package not found)"), std::string::npos) << text;
    // The source package was checked once and its types are the same objects.
    syntax::Diagnostics d2;
    Package* os1 = r.checker->import_package("os", d2);
    Package* os2 = r.checker->import_package("os", d2);
    ASSERT_NE(os1, nullptr);
    EXPECT_EQ(os1, os2);
    // Types are compared by address, which relies on ctx.slice returning the same object for the
    // same element type.
    EXPECT_EQ(os1->scope()->lookup_local("Args")->type(), r.ctx.slice(r.ctx.basic(BasicKind::String)));
}

// ImportAll: names bound in a scope between the universe and the package.
Scope* auto_os(TypeContext& ctx, Checker& checker) {
    syntax::Diagnostics d;
    Package* os = checker.import_package("os", d);
    Package* host = checker.import_package("example.com/host", d);
    // The parent is the universe, so these names hide predeclared ones, while package and file
    // declarations hide these.
    Scope* s = ctx.new_scope(ctx.universe(), Scope::Kind::AutoImport);
    s->insert(ctx.make<PkgName>(nullptr, ctx.intern("os"), os));
    s->insert(ctx.make<PkgName>(nullptr, ctx.intern("host"), host));
    return s;
}

TEST(Importer, AutoImportsNeedNoDeclarationAndMayBeShadowed) {
    Session r(auto_os);
    // Here host means the source package os and os is the int 1, so the call is os.Exit(1). Were
    // the auto-import to win, host.Exit would be looked up in the host package, which has no Exit.
    r.check(R"(package main

import host "os"

var os = 1

func main() {
	host.Exit(os)
}
)");
    // The file's own import named host and the package-level os shadow the
    // auto-imported names; the unused auto-import is no error.
    EXPECT_EQ(r.diags.text(), "");
    // Nothing shadows the names this time, so both must resolve through the auto-import scope
    // alone.
    Session r2(auto_os);
    r2.check(R"(package main

func main() {
	if host.HasPrefix(os.Getenv("X"), "y") {
	}
}
)");
    EXPECT_EQ(r2.diags.text(), "");
}

// A directory checked as its module: its own packages resolve by module path.
TEST(Importer, ModuleDirectory) {
    std::string dir = std::string(CORVANE_SOURCE_DIR) + "/interp/types/testdata/module";
    std::string mod = Checker::module_path(dir);
    ASSERT_EQ(mod, "example.com/app");
    TypeContext ctx;
    CheckOptions opts;
    // Ties the module path to its directory, so imports beginning with example.com/app can be
    // found there.
    opts.modules.emplace_back(mod, dir);
    Checker checker(ctx, opts);
    syntax::Diagnostics diags;
    Info info;
    Package* p = checker.check_dir(dir, mod, &info, diags);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name(), "main");
    // File names in these messages carry the directory as it was passed to check_dir.
    EXPECT_EQ(diags.text(), dir + "/main.go:6:14: cannot use util.Name (constant \"util\" of type string) as int value in variable declaration\n");
    // The parent directory yields an empty path; the module in its subdirectory is not picked up.
    EXPECT_EQ(Checker::module_path(std::string(CORVANE_SOURCE_DIR) + "/interp/types/testdata"), "");
}

// Sources come through the SourceFS given in the options.
class MemoryFS : public SourceFS {
public:
    std::map<std::string, std::string> files;  // path -> contents
    // Lists direct children only, in the map's sorted order. For "/ws/src/lib" (11 characters),
    // "/ws/src/lib/lib.go" has the prefix and no slash from index 12 on, so "lib.go" is added. For
    // "/ws/src" the same path has a further slash and is skipped, so the result is false.
    bool list(const std::string& dir, std::vector<std::string>* names) override {
        bool any = false;
        for (auto& [path, text] : files)
            if (path.rfind(dir + "/", 0) == 0 && path.find('/', dir.size() + 1) == std::string::npos) {
                names->push_back(path.substr(dir.size() + 1));
                any = true;
            }
        return any;
    }
    // On a missing path, contents is left untouched.
    bool read(const std::string& path, std::string* contents) override {
        auto it = files.find(path);
        if (it == files.end()) return false;
        *contents = it->second;
        return true;
    }
};

TEST(Importer, SourceFileSystem) {
    MemoryFS mem;
    mem.files["/ws/src/lib/lib.go"] = "package lib\n\nfunc Twice(n int) int { return 2 * n }\n";
    // This file must be left out by its name suffix; otherwise Twice would be declared a second
    // time with another signature, and the exact text expected below would not match.
    mem.files["/ws/src/lib/lib_windows.go"] = "package lib\n\nfunc Twice() {}\n";
    TypeContext ctx;
    CheckOptions opts;
    // The import "lib" is looked up under src in this root, giving /ws/src/lib.
    opts.package_root = "/ws";
    opts.source_fs = &mem;
    Checker checker(ctx, opts);
    syntax::Arena arena;
    syntax::Diagnostics diags;
    syntax::File* f = syntax::parse_file(arena, "main.go",
                                         "package main\n\nimport \"lib\"\n\nfunc main() { var s string = lib.Twice(2); _ = s }\n", diags);
    Info info;
    checker.check_files("main", {f}, &info, diags);
    EXPECT_EQ(diags.text(), "main.go:5:30: cannot use lib.Twice(2) (value of type int) as string value in variable declaration\n");
}

}  // namespace
}  // namespace goi::types
