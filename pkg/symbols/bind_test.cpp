// The UUID and struct-merging bindings: the symbols and Go signatures
// scripts see, a script that uses them type-checks against the realised
// packages (and naming their handle types fails), and the bound functions
// run on a VM stack.
#include "pkg/symbols/bind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "interp/bind/importer.h"
#include "interp/runtime/test_types.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/register.h"
#include "interp/syntax/parser.h"
#include "interp/types/checker.h"
#include "interp/vm/test_support.h"
#include "interp/stdlib/exec/exec.h"
#include "pkg/symbols/mergo.h"
#include "tools/aws/aws.h"

namespace corvane::symbols {
namespace {

namespace bind = goi::bind;

// One table for the tests of this package, built on first use. Being static, it also keeps the
// symbols alive that sym() hands out by reference.
const bind::SymbolTable& table() {
    static bind::SymbolTable t = [] {
        bind::SymbolTable tab;
        bind_uuid(tab);
        bind_mergo(tab);
        bind_exec(tab);
        return tab;
    }();
    return t;
}

// Meant for entries known to exist: the package pointer is used unchecked and at() throws for an
// unknown name.
const bind::Symbol& sym(const char* path, const char* name) {
    return table().find(path)->symbols.at(name);
}

// Compares the exact Go signatures, since these strings are what a script is checked against. The
// symbol counts catch an extra export that the list of cases would not notice.
TEST(SymbolsBinding, NamesAndSignatures) {
    EXPECT_TRUE(table().check_keys().ok());
    const auto* u = table().find("github.com/google/uuid");
    const auto* m = table().find("dario.cat/mergo");
    ASSERT_NE(u, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(u->name, "uuid");
    EXPECT_EQ(m->name, "mergo");
    EXPECT_EQ(u->symbols.size(), 2u);
    EXPECT_EQ(m->symbols.size(), 3u);
    struct Case {
        const char* path;
        const char* name;
        const char* sig;
    } cases[] = {
        {"github.com/google/uuid", "New", "func() uuid.UUID"},
        {"github.com/google/uuid", "NewString", "func() string"},
        {"dario.cat/mergo", "Merge",
         "func(interface {}, interface {}, ...func(*mergo.Config)) error"},
        {"dario.cat/mergo", "WithOverride", "func(*mergo.Config)"},
        {"dario.cat/mergo", "WithoutDereference", "func(*mergo.Config)"},
    };
    // Strings are compared rather than descriptions, so a mismatch prints both signatures in Go's
    // notation.
    for (auto& c : cases) EXPECT_EQ(sym(c.path, c.name).type->string(), c.sig) << c.name;
    EXPECT_EQ(sym("os/exec", "Command").type->string(), "func(string, ...string) *exec.Cmd");
    EXPECT_EQ(sym("os/exec", "LookPath").type->string(), "func(string) (string, error)");
    // The table has no symbol for Cmd, so its description is reached through Command: first
    // result, then the pointer's element.
    const bind::TypeDesc* cmd = sym("os/exec", "Command").type->results[0]->elem;
    // Scripts read and write the fields in place, so the described size must equal that of the C++
    // struct.
    EXPECT_EQ(cmd->size(), sizeof(exec::Cmd));
    EXPECT_EQ(cmd->methods.size(), 10u);  // Go 1.19's: Run ... Environ and the three pipes
    const bind::TypeDesc* id = sym("github.com/google/uuid", "New").type->results[0];
    // A UUID is 16 bytes held by value, so the result is the array type itself and not a pointer
    // to it.
    EXPECT_EQ(id->size(), 16u);
    EXPECT_EQ(id->methods.size(), 8u);
}

// Two sides of the same rule: values of the unnamed types can be held, passed on and asked for
// methods, while spelling out such a type is a compile error.
TEST(SymbolsBinding, ScriptsTypeCheckAndCannotNameTheHandles) {
    goi::types::TypeContext ctx;
    // Sets up the predeclared Go names in the context that the checkers below share.
    bind::attach_predeclared(ctx);
    bind::HostImporter importer(&table());
    goi::types::CheckOptions opts;
    opts.importer = &importer;
    goi::types::Checker checker(ctx, opts);
    // The script imports the standard library too.
    bind::SymbolTable all = goi::stdlib::standard_symbols();
    // The good script needs bytes.Buffer as well, so the bound packages are merged into a local
    // copy of the standard table. A failed merge stops here, before errors that would only be its
    // consequence.
    ASSERT_TRUE(all.merge(table()).ok());
    bind::HostImporter all_importer(&all);
    opts.importer = &all_importer;
    goi::types::Checker full(ctx, opts);
    // Uses each handle through inferred types alone: uuid.New without its type's name, the merge
    // options as plain function values, and a command with its fields, its methods and
    // ProcessState.
    const char* good = R"(package main

import (
	"bytes"
	"dario.cat/mergo"
	"github.com/google/uuid"
	"os/exec"
)

type Conf struct {
	Name string
	Port int
}

var id = uuid.New()
var text string = id.String()
var version = id.Version()
var s string = uuid.NewString()

func main() {
	dst := Conf{Name: "a"}
	err := mergo.Merge(&dst, Conf{Port: 1}, mergo.WithOverride, mergo.WithoutDereference)
	_ = err
	_ = version.String()

	path, lerr := exec.LookPath("sh")
	c := exec.Command(path, "-c", "echo hi")
	var out bytes.Buffer
	c.Stdout = &out
	c.Dir = "/tmp"
	c.Env = append(c.Environ(), "A=1")
	if rerr := c.Run(); rerr != nil || lerr != nil {
		_ = c.ProcessState.ExitCode()
	}
	b, oerr := exec.Command("true").Output()
	_, _ = b, oerr
	_ = c.String()
}
)";
    // The arena serves the syntax trees of both the good and the bad scripts, so it has to outlive
    // the loop at the end.
    goi::syntax::Arena arena;
    goi::syntax::Diagnostics diags;
    goi::syntax::File* f = goi::syntax::parse_file(arena, "main.go", good, diags);
    goi::types::Info info;
    full.check_files("main", {f}, &info, diags);
    // Any diagnostic is a failure; listing them one by one shows the script position instead of a
    // bare count.
    for (const auto& d : diags.list()) ADD_FAILURE() << d.text();

    // Each script breaks one thing: a type that has no symbol (UUID, Config, Cmd) or a function
    // that the table does not offer (Must, MergeWithOverwrite).
    for (const char* bad :
         {"package main\nimport \"github.com/google/uuid\"\nvar u uuid.UUID\nfunc main() {}\n",
          "package main\nimport \"github.com/google/uuid\"\nvar u = uuid.Must\nfunc main() {}\n",
          "package main\nimport \"dario.cat/mergo\"\nvar e = mergo.MergeWithOverwrite\nfunc main() "
          "{}\n",
          "package main\nimport \"dario.cat/mergo\"\nfunc f(c *mergo.Config) {}\nfunc main() {}\n",
          "package main\nimport \"os/exec\"\nvar c *exec.Cmd\nfunc main() {}\n"}) {
        // New diagnostics, info and checker per script, so an error in one cannot make the next
        // one appear to fail as expected.
        goi::syntax::Diagnostics d2;
        goi::syntax::File* f2 = goi::syntax::parse_file(arena, "bad.go", bad, d2);
        goi::types::Info info2;
        goi::types::Checker c2(ctx, opts);
        c2.check_files("main", {f2}, &info2, d2);
        EXPECT_FALSE(d2.list().empty()) << bad;
    }
}

// Calls the bound functions the way compiled script code does, with arguments and results laid out
// as machine words. A string takes two words, an interface two and a slice three.
TEST(SymbolsBinding, BoundFunctionsRun) {
    auto r = goi::vm::testing::run(sym("github.com/google/uuid", "NewString").fn);
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned);
    // One Go string comes back as two words, the pointer and the length.
    ASSERT_EQ(r.results.size(), 2u);
    go::String s;
    std::memcpy(static_cast<void*>(&s), r.results.data(), sizeof s);
    // The pattern asks for a random UUID: the third group starts with the version digit 4 and the
    // fourth with 8, 9, a or b, the variant bits.
    EXPECT_TRUE(std::regex_match(
        s.str(),
        std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));

    // Merge(&dst, src, WithOverride) on a hand-made struct type.
    go::testing::TestTypes tt;
    // A struct with the one exported int64 field N, described by hand, because no script is
    // compiled here that would produce the type.
    const go::Type* rec = tt.struct_of({{"N", tt.int64()}}, "main.R");
    // The matching pointer type, also filled in by hand. Its address becomes the type word of the
    // destination, and elem leads the merge to the struct's fields.
    static go::Type ptr;
    ptr.size = 8;
    ptr.align = 8;
    ptr.kind = go::Kind::Pointer;
    ptr.elem = rec;
    ptr.name = "*main.R";
    // Eight bytes are the whole struct, so the pointer serves both as the record and as its field
    // N.
    auto* dst = static_cast<go::Int*>(go::alloc(8));
    *dst = 1;
    go::Int src_value = 7;
    // The source goes in by value, boxed with the struct type, so it has a type word and a data
    // word like the destination.
    go::Interface src = go::Interface::box(rec, &src_value);
    // A function passed as an argument travels as its closure, not as the function that run()
    // takes. The array below is the backing store of the variadic options.
    const goi::vm::Closure* override_fn = sym("dario.cat/mergo", "WithOverride").fn->closure;
    const goi::vm::Closure* opts[1] = {override_fn};
    using W = goi::vm::Word;
    // Passes seven words: destination interface, source interface, then the options slice. n_opts
    // fills both length and capacity, so call(0) sends an empty slice even though its pointer is
    // set.
    auto call = [&](go::Int n_opts) {
        return goi::vm::testing::run(
            sym("dario.cat/mergo", "Merge").fn,
            {reinterpret_cast<W>(&ptr), reinterpret_cast<W>(dst), reinterpret_cast<W>(src.type),
             reinterpret_cast<W>(src.data), reinterpret_cast<W>(opts), static_cast<W>(n_opts),
             static_cast<W>(n_opts)});
    };
    // Without an option the merge fills empty fields only. N holds 1, so the source's 7 must not
    // replace it.
    r = call(0);
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    EXPECT_EQ(r.results[0], 0u);  // nil error
    EXPECT_EQ(*dst, 1);           // not empty: kept
    // The same destination with WithOverride: now the 7 wins over the 1 that the first call left
    // in place.
    r = call(1);
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    EXPECT_EQ(*dst, 7);

    // A non-pointer destination is an error value with the package's text.
    r = goi::vm::testing::run(
        sym("dario.cat/mergo", "Merge").fn,
        {reinterpret_cast<W>(src.type), reinterpret_cast<W>(src.data),
         reinterpret_cast<W>(src.type), reinterpret_cast<W>(src.data), 0, 0, 0});
    // A bad argument must come back as an error value; a panic would end the script.
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    // The first result word is the error's type, zero for nil. It is checked before the data word
    // is read as an ErrorString.
    ASSERT_NE(r.results[0], 0u);
    go::Interface err;
    std::memcpy(static_cast<void*>(&err), r.results.data(), sizeof err);
    // errors.New's *errors.errorString, read without a goroutine to call Error on.
    EXPECT_EQ(static_cast<const goi::stdlib::errors::ErrorString*>(err.data)->s.view(),
              mergo::kErrNonPointerArgument);
}

// Drives a real shell through the thunks and checks three shapes of failure: a non-zero exit, a
// program that Command cannot find, and the same name given to LookPath.
TEST(SymbolsBinding, ExecRunsThroughTheBinding) {
    using W = goi::vm::Word;
    // An absolute path, so the first part does not depend on the search path.
    go::String sh = go::String::from("/bin/sh");
    go::String args[2] = {go::String::from("-c"),
                          go::String::from("echo out; echo err >&2; exit 4")};
    // Five words: the name as pointer and length, then the argument slice as pointer, length 2 and
    // capacity 2.
    auto r = goi::vm::testing::run(
        sym("os/exec", "Command").fn,
        {reinterpret_cast<W>(sh.ptr), static_cast<W>(sh.len), reinterpret_cast<W>(args), 2, 2});
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    auto* cmd = reinterpret_cast<exec::Cmd*>(r.results[0]);
    EXPECT_TRUE(cmd->Err.is_nil());
    const bind::TypeDesc* cmd_t = sym("os/exec", "Command").type->results[0]->elem;
    // Looks a method's function up by name, and gives null if there is none.
    auto method = [&](const char* name) {
        for (auto& m : cmd_t->methods)
            if (m.name == name) return m.fn;
        return static_cast<const goi::vm::Function*>(nullptr);
    };
    r = goi::vm::testing::run(method("Output"), {reinterpret_cast<W>(cmd)});
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    // A byte slice of three words followed by an error of two, so the error's type is word 3 and
    // its data word 4.
    ASSERT_EQ(r.results.size(), 5u);
    auto* out = reinterpret_cast<const char*>(r.results[0]);
    // Standard error is absent here: Output returns the standard output alone, and "err" turns up
    // in the error below.
    EXPECT_EQ(std::string(out, r.results[1]), "out\n");
    // The error is an *exec.ExitError holding standard error.
    ASSERT_NE(r.results[3], 0u);
    // The type name is checked before word 4 is cast, since the cast itself checks nothing.
    EXPECT_STREQ(reinterpret_cast<const go::Type*>(r.results[3])->name, "*exec.ExitError");
    auto* exit_error = reinterpret_cast<exec::ExitError*>(r.results[4]);
    // The 4 comes from "exit 4" in the shell text.
    EXPECT_EQ(exit_error->ExitCode(), 4);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(exit_error->Stderr.ptr), exit_error->Stderr.len),
        "err\n");

    // A program that is not found leaves its error in Err; LookPath's is *exec.Error.
    go::String missing = go::String::from("nosuch-program-xyz");
    // The argument slice is three zero words, the way Go passes a call without variadic arguments.
    r = goi::vm::testing::run(sym("os/exec", "Command").fn, {reinterpret_cast<W>(missing.ptr),
                                                             static_cast<W>(missing.len), 0, 0, 0});
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    cmd = reinterpret_cast<exec::Cmd*>(r.results[0]);
    // Command itself returns normally with a usable pointer; the failed lookup is kept in the Cmd,
    // so a script meets it there and not as a second result.
    ASSERT_FALSE(cmd->Err.is_nil());
    EXPECT_STREQ(cmd->Err.type->name, "*exec.Error");
    r = goi::vm::testing::run(sym("os/exec", "LookPath").fn,
                              {reinterpret_cast<W>(missing.ptr), static_cast<W>(missing.len)});
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    // Word 1 is the length of the path, so zero means an empty string. The error follows in words
    // 2 and 3.
    EXPECT_EQ(r.results[1], 0u);  // no path
    EXPECT_STREQ(reinterpret_cast<const go::Type*>(r.results[2])->name, "*exec.Error");
}

}  // namespace
}  // namespace corvane::symbols

namespace corvane::symbols {
namespace {

// Checks the types of the placeholder handles through the functions that return them, then calls a
// few thunks to show that a child handle keeps its parent.
TEST(SymbolsBinding, ToolPlaceholders) {
    static bind::SymbolTable t;
    bind::Package tools(t, "corvane/tools/tools");
    bind_tool_placeholders(tools);
    const auto& syms = t.find("corvane/tools")->symbols;
    EXPECT_EQ(syms.size(), 3u);
    EXPECT_EQ(syms.at("AWS").type->string(), "func() *tools.aws");
    EXPECT_EQ(syms.at("CloudFormation").type->string(), "func() *tools.cloudformation");
    EXPECT_EQ(syms.at("Terraform").type->string(), "func() *tools.terraform");
    // Joins the names and signatures of a handle's methods into one string, so a single comparison
    // covers the set, the signatures and the order of registration.
    auto methods = [](const bind::Symbol& s) {
        std::string out;
        for (auto& m : s.type->results[0]->elem->methods)
            out += m.name + " " + m.signature->string() + "; ";
        return out;
    };
    EXPECT_EQ(methods(syms.at("AWS")), "S3 func() *tools.s3; EC2 func() *tools.ec2; ");
    EXPECT_EQ(methods(syms.at("CloudFormation")),
              "CreateStack func(); UpdateStack func(); DeleteStack func(); ");
    EXPECT_EQ(methods(syms.at("Terraform")),
              "Init func(); Plan func(); Apply func(); Show func(); Outputs func(); State func(); "
              "Destroy func(); ");
    // The s3 type has no symbol either, so it is reached through AWS's result and the result of
    // its first method, S3.
    const bind::TypeDesc* s3 =
        syms.at("AWS").type->results[0]->elem->methods[0].signature->results[0]->elem;
    ASSERT_EQ(s3->methods.size(), 3u);
    EXPECT_EQ(s3->methods[0].name + " " + s3->methods[0].signature->string(),
              "Put func(string, string) error");

    // AWS() then S3() through their thunks: a new child that refers to the handle.
    auto r = goi::vm::testing::run(syms.at("AWS").fn);
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned);
    auto* aws = reinterpret_cast<tools::aws::AwsHandle*>(r.results[0]);
    // The same pointer from a direct call shows that AWS hands out one shared handle, not a new
    // one per call.
    EXPECT_EQ(aws, tools::aws::AWS());
    // The result word of the first call is passed on unchanged as the receiver.
    r = goi::vm::testing::run(syms.at("AWS").type->results[0]->elem->methods[0].fn, {r.results[0]});
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned);
    EXPECT_EQ(reinterpret_cast<tools::aws::S3Handle*>(r.results[0])->aws, aws);
    // The child is the receiver, and the four zero words are two empty strings, source and
    // destination.
    r = goi::vm::testing::run(s3->methods[0].fn, {r.results[0], 0, 0, 0, 0});
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned);
    EXPECT_EQ(r.results[0], 0u);  // nil error
}

}  // namespace
}  // namespace corvane::symbols
