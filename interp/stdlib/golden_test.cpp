// Go programs against the standard-library table, below the public API:
// each testdata/go/stdlib/<name>.go (which tests/golden also runs through
// goi) is checked with the table's importer, compiled, run, and its output
// compared with <name>.out, which the Go 1.19 toolchain printed. A panic ends the
// program with "panic: " and the value on the output, as a test failure
// would show it.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "interp/syntax/parser.h"
#include "interp/vm/goroutine.h"

namespace goi::stdlib {
namespace {

namespace fs = std::filesystem;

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
    bind::HostImporter importer(&standard_symbols());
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
        } else if (o->ending != go::Ending::Returned) {
            result += o->message + "\n";
        }
    }
    compile::register_streams(sched.get(), nullptr);
    return result;
}

TEST(StdlibGolden, Programs) {
    // Other tests of this binary may have started the collector on a thread
    // of their own; this one allocates on the main thread.
    go::heap_init();
    go::GcThread gc_thread;
    fs::path dir = fs::path(CORVANE_SOURCE_DIR) / "testdata/go/stdlib";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".go") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.filename().string());
        fs::path want_path = p;
        want_path.replace_extension(".out");
        std::string got = run_program(p.filename().string(), read(p));
        std::string want = read(want_path);
        EXPECT_EQ(got, want);
    }
}

}  // namespace
}  // namespace goi::stdlib
