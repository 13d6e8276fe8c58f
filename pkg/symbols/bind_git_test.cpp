// The Git handle as scripts see it: method types, the chaining setters on
// the very handle, and the operations through their thunks against the test
// Git server (these need the test services and fail without them).
#include "pkg/symbols/bind_git.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "interp/bind/dynamic.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/vm/test_support.h"
#include "testing/test_env.h"

namespace corvane::symbols {
namespace {

namespace bind = goi::bind;
namespace fs = std::filesystem;
using goi::vm::Word;
using goi::vm::testing::run;

// Registers the handle in a throwaway table and returns its type description. The table dies with
// the lambda, but the description belongs to the process-wide registration, so the pointer kept in
// d stays usable.
const bind::TypeDesc* git_type() {
    static const bind::TypeDesc* d = [] {
        bind::SymbolTable t;
        bind::Package tools(t, "corvane/tools/tools");
        bind_git_types(tools);
        const auto& syms = t.find("corvane/tools")->symbols;
        // Git is the one exported symbol: the type g gets no entry, which is what keeps scripts
        // from naming it.
        EXPECT_EQ(syms.size(), 1u);
        EXPECT_EQ(syms.at("Git").type->string(), "func() *tools.g");
        return bind::type_desc<GitHandle>();
    }();
    return d;
}

// Finds the compiled thunk of a method by its Go name. A wrong name records a test failure and
// gives null, so the message shows which name was asked for.
const goi::vm::Function* fn(const char* name) {
    for (const auto& m : git_type()->methods)
        if (m.name == name) return m.fn;
    ADD_FAILURE() << "no method " << name;
    return nullptr;
}

// A call of g.name(texts...): its result words.
std::vector<Word> call(GitHandle* g, const char* name, std::vector<std::string> texts) {
    // The receiver is the first argument word. Each text then adds two words, pointer and length,
    // so Clone with three texts is called with 1 + 3 * 2 = 7 words.
    std::vector<Word> args = {reinterpret_cast<Word>(g)};
    // The argument words sit in malloc memory until run() pushes them on a
    // VM stack; keep the texts where the collector sees them meanwhile.
    static std::vector<go::String, go::GcAllocator<go::String>> keep;
    for (const std::string& t : texts) {
        go::String s = go::String::from(t);
        keep.push_back(s);
        Word ws[2];
        std::memcpy(ws, &s, sizeof s);
        args.push_back(ws[0]);
        args.push_back(ws[1]);
    }
    auto r = run(fn(name), args);
    // A panic in the thunk is reported here with its text, but the results are still handed back,
    // so a caller that indexes them relies on a normal return.
    EXPECT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    return r.results;
}

// Turns the two result words of a Go error into its text, with "" standing for nil, so that
// success and failure can be compared in the same way.
std::string error_of(const std::vector<Word>& r) {
    bind::Error e;
    std::memcpy(static_cast<void*>(&e), r.data(), sizeof e);
    // The nil test must come first, because the lines below read through the type and data
    // pointers.
    if (e.is_nil()) return "";
    // Outside a goroutine the Error method cannot run: read errors.New's text.
    EXPECT_STREQ(e.value.type->name, "*errors.errorString");
    return static_cast<const goi::stdlib::errors::ErrorString*>(e.value.data)->s.str();
}

// Pins the Go signatures scripts compile against. Equal sizes plus a lookup of each method prove
// the two sets match, so an added method fails the test just as a missing one does.
TEST(GitBinding, MethodsHaveTheToolboxTypes) {
    const std::map<std::string, std::string> want = {
        {"User", "func(string) *tools.g"},     {"Email", "func(string) *tools.g"},
        {"Token", "func(string) *tools.g"},    {"Clone", "func(string, string, string) error"},
        {"Add", "func(string, string) error"}, {"Commit", "func(string, string) error"},
        {"Push", "func(string) error"},
    };
    ASSERT_EQ(git_type()->methods.size(), want.size());
    for (const auto& m : git_type()->methods) {
        ASSERT_TRUE(want.count(m.name)) << m.name;
        EXPECT_EQ(m.signature->string(), want.at(m.name)) << m.name;
    }
    EXPECT_EQ(git_type()->pkg_path, "corvane/tools");
    // The underlying struct shows the field names and their order, which must follow the C++
    // record because scripts and host code share its memory.
    EXPECT_EQ(git_type()->underlying->string(),
              "struct { user string; email string; token string }");
}

// Compares result words with the handle's address: equality proves that a setter returns its
// receiver and not a copy with the same texts.
TEST(GitBinding, SettersChainOnTheVeryHandleAndHandlesAreIndependent) {
    git_type();
    GitHandle* a = new_git();
    GitHandle* b = new_git();
    ASSERT_NE(a, b);
    auto r = call(a, "User", {"alice"});
    EXPECT_EQ(r[0], reinterpret_cast<Word>(a));
    EXPECT_EQ(call(a, "Email", {"a@example.com"})[0], reinterpret_cast<Word>(a));
    EXPECT_EQ(call(a, "Token", {"s3cret"})[0], reinterpret_cast<Word>(a));
    EXPECT_EQ(a->user.view(), "alice");
    EXPECT_EQ(a->email.view(), "a@example.com");
    EXPECT_EQ(a->token.view(), "s3cret");
    // The three lengths sum to 0 only if b is still empty, so setting a's fields did not leak into
    // b.
    EXPECT_EQ(b->user.len + b->email.len + b->token.len, 0);
    // A nil handle panics as Go's method call through nil does.
    go::String s = go::String::from("x");
    Word ws[2];
    std::memcpy(ws, &s, sizeof s);
    // One setter and one operation, both taking a single string, so the same three words fit: a
    // zero receiver, then the text's pointer and length.
    for (const char* m : {"User", "Push"}) {
        auto r = run(fn(m), {0, ws[0], ws[1]});
        ASSERT_EQ(r.exit, goi::vm::Exit::Panicked) << m;
        EXPECT_NE(r.panic.find("nil pointer dereference"), std::string::npos) << r.panic;
    }
}

// Runs a shell command and returns its standard output, or "" if the pipe could not be opened. The
// exit status is dropped, so callers judge by the text.
std::string sh(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    if (p) ::pclose(p);
    return out;
}

TEST(GitBindingIntegration, CloneAddCommitPushThroughTheThunks) {
    // The process id keeps parallel test runs from sharing a repository or a work directory.
    const std::string name = "cvbind-" + std::to_string(::getpid()) + ".git";
    const std::string bare = corvane::testing::service_env("GIT_REPOS") + "/" + name;
    const std::string url = corvane::testing::service_env("GIT_BASE") + "/" + name;
    // The bare repository is made straight in the server's directory and is then reached by URL.
    // Its first branch is fixed to master because the log check at the end names that branch.
    ASSERT_EQ(std::system(("git init -q --bare -b master '" + bare + "'").c_str()), 0);
    fs::path work = fs::temp_directory_path() / ("cvbind-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, since the clone needs a
    // fresh target.
    fs::remove_all(work);

    GitHandle* g = new_git();
    call(g, "User", {corvane::testing::service_env("GIT_USER")});
    call(g, "Token", {corvane::testing::service_env("GIT_PASSWORD")});
    call(g, "Email", {"bot@example.com"});
    const std::string dir = (work / "repo").string();
    // The empty second text means no ref is asked for; the repository has no commits yet at this
    // point.
    EXPECT_EQ(error_of(call(g, "Clone", {url, "", dir})), "");
    // The Git client's texts come back unchanged.
    EXPECT_EQ(error_of(call(g, "Clone", {"", "", (work / "other").string()})),
              "URL field is required");
    EXPECT_EQ(error_of(call(g, "Add", {(work / "nowhere").string(), "x"})),
              "repository does not exist");

    // The temporary stream closes at the end of the statement, so the file is on disk before Add
    // looks at it.
    std::ofstream(dir + "/hello.txt") << "hi\n";
    EXPECT_EQ(error_of(call(g, "Add", {dir, "hello.txt"})), "");
    EXPECT_EQ(error_of(call(g, "Commit", {dir, "first"})), "");
    // Nothing changed since the first commit, so the second must fail rather than record an empty
    // one.
    EXPECT_EQ(error_of(call(g, "Commit", {dir, "again"})),
              "cannot create empty commit: clean working tree");
    EXPECT_EQ(error_of(call(g, "Push", {dir})), "");
    // The same push again has nothing to send, and the client reports that as an error, not as
    // nil.
    EXPECT_EQ(error_of(call(g, "Push", {dir})), "already up-to-date");

    // The served repository has the commit, by the handle's identity.
    EXPECT_EQ(sh("git --git-dir='" + bare + "' log -1 --format='%an <%ae> %s' master"),
              corvane::testing::service_env("GIT_USER") + " <bot@example.com> first\n");
    fs::remove_all(work);
    fs::remove_all(bare);
}

}  // namespace
}  // namespace corvane::symbols
