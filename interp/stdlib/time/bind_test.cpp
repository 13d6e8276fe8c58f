// Packages time, os, path/filepath, io, sync, context and bufio through the binding, end to end: the Go programs
// under time/testdata/go and os/testdata/go (outputs printed by the Go 1.19
// toolchain with "first line\nsecond line\n" piped in and GOI_PRIVATE=secret
// in the environment, which the runner gives as standard input and as the
// private environment; a program's ending other than a return is appended as the
// runner reports it, e.g. "os.Exit(3)") checked, compiled and run against
// the standard table plus these packages' registrations: value methods on
// non-addressable results (time.Now().Format), fmt's use of String,
// *ParseError and *PathError fields, errors.Is through Errno.Is, files and
// directories, Walk and WalkDir calling script functions, Sleep, timers, tickers and AfterFunc on the scheduler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "interp/bind/importer.h"
#include "interp/compile/compiler.h"
#include "interp/compile/natives.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"
#include "interp/stdlib/output.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/bufio/bind.h"
#include "interp/stdlib/context/bind.h"
#include "interp/stdlib/os/bind.h"
#include "interp/stdlib/os/os.h"
#include "interp/stdlib/path/filepath/bind.h"
#include "interp/stdlib/sync/bind.h"
#include "interp/stdlib/time/bind.h"
#include "interp/syntax/parser.h"
#include "interp/vm/goroutine.h"

namespace goi::stdlib {
namespace {

namespace fs = std::filesystem;

// The standard table with package time added.
const bind::SymbolTable& table() {
    static const bind::SymbolTable t = [] {
        bind::SymbolTable s = standard_symbols();
        // Once the standard table registers these packages itself, it is used as is.
        if (!s.find("time")) bind_time(s);
        if (!s.find("os")) bind_os(s);
        if (!s.find("path/filepath")) bind_filepath(s);
        if (!s.find("sync")) bind_sync(s);
        if (!s.find("sync/atomic")) bind_atomic(s);
        if (!s.find("context")) bind_context(s);
        if (!s.find("bufio")) bind_bufio(s);
        return s;
    }();
    return t;
}

class Capture : public compile::Streams {
public:
    void write_out(std::string_view s) override {
        std::lock_guard lock(m_mu);
        m_text += s;
    }
    void write_err(std::string_view s) override { write_out(s); }
    std::string text() {
        std::lock_guard lock(m_mu);
        return m_text;
    }

private:
    std::mutex m_mu;
    std::string m_text;
};

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs one program; its output, or the compile errors.
std::string run_program(const std::string& name, const std::string& src) {
    go::heap_init();
    set_stream_writer([](Stream s, std::string_view t) {
        if (s == Stream::Stdout) compile::write_stdout(t);
        else compile::write_stderr(t);
    });
    types::TypeContext ctx;
    bind::attach_predeclared(ctx);
    bind::HostImporter importer(&table());
    types::CheckOptions opts;
    opts.importer = &importer;
    types::Checker checker(ctx, opts);
    syntax::Arena arena;
    syntax::Diagnostics diags;
    syntax::File* f = syntax::parse_file(arena, name, src, diags);
    types::Info info;
    types::Package* main = checker.check_files("main", {f}, &info, diags);
    std::string errs;
    for (const auto& d : diags.list()) errs += d.text() + "\n";
    if (!errs.empty()) return errs;
    compile::Compiler comp(ctx, checker);
    auto entry = comp.compile_main(main, &info);
    if (!entry.ok()) return entry.error().message() + "\n";
    go::SchedulerOptions so;
    so.run = vm::run_goroutine;
    auto sched = go::Scheduler::create(so);
    Capture out;
    compile::register_streams(sched.get(), &out);
    // Every program gets the same standard input (the .out files were made
    // with it piped in).
    auto input = std::make_shared<std::string>("first line\nsecond line\n");
    // ... and the same private environment: what scripts set stays there.
    auto env = std::make_shared<os::Environment>();
    env->vars["GOI_PRIVATE"] = "secret";
    os::set_environment(sched.get(), env);
    os::set_stdin(sched.get(), [input](char* buf, std::size_t n) -> std::int64_t {
        std::size_t k = std::min(n, input->size());
        std::memcpy(buf, input->data(), k);
        input->erase(0, k);
        return static_cast<std::int64_t>(k);
    });
    std::string result;
    if (!vm::start_main(*sched, entry.value()->closure)) {
        result = "cannot start main\n";
    } else {
        auto o = sched->wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(30));
        result = out.text();
        if (!o) {
            sched->cancel("context deadline exceeded");
            result += "timeout\n";
        } else if (o->ending == go::Ending::Panicked) {
            result += "panic: " + o->message + "\n";
        } else if (o->ending == go::Ending::Fatal) {
            result += "fatal error: " + o->message + "\n";
        } else if (o->ending != go::Ending::Returned) {
            result += o->message + "\n";
        }
    }
    compile::register_streams(sched.get(), nullptr);
    os::set_stdin(sched.get(), nullptr);
    os::set_environment(sched.get(), nullptr);
    return result;
}

TEST(TimeBinding, Programs) {
    go::heap_init();
    go::GcThread gc_thread;
    int n = 0;
    for (const char* sub : {"time", "os", "path/filepath", "io", "sync", "context", "bufio"}) {
    fs::path dir = fs::path(CORVANE_SOURCE_DIR) / "interp/stdlib" / sub / "testdata/go";
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".go") continue;
        SCOPED_TRACE(e.path().filename().string());
        fs::path want = e.path();
        want.replace_extension(".out");
        EXPECT_EQ(run_program(e.path().filename().string(), read(e.path())), read(want));
        ++n;
    }
    }
    EXPECT_GT(n, 0);
    // The programs' Setenv calls went to their private environments.
    EXPECT_EQ(std::getenv("GOI_SET_BY_SCRIPT"), nullptr);
    EXPECT_EQ(std::getenv("GOI_TEST_B"), nullptr);
}

}  // namespace
}  // namespace goi::stdlib
