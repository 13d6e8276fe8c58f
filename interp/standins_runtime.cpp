// Packages runtime and runtime/debug as programs use them: scheduling
// (Gosched, Goexit, GOMAXPROCS, NumGoroutine), the collector (GC,
// ReadMemStats, SetFinalizer (standins_finalizer.cpp), KeepAlive), call stacks
// (Caller, Callers, CallersFrames, FuncForPC, Stack) over the VM's frames
// (vm/callers.h), the platform constants, and runtime.Error.
//
// The settings of runtime/debug (SetGCPercent, SetMemoryLimit,
// SetMaxStack, ...) return the previous value as Go's do. Many
// interpreters share the process, so only SetMaxStack acts (on the calling
// goroutine's stack); the others record their value and leave the
// collector as it is.
#include <gc/gc.h>

#include <atomic>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>

#include "interp/bind/package.h"
#include "interp/runtime/goroutine.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"
#include "interp/standins_runtime.h"
#include "interp/stdlib/output.h"
#include "interp/vm/call.h"
#include "interp/vm/callers.h"
#include "interp/vm/goroutine.h"
#include "interp/vm/panic.h"

namespace goi {

namespace {

using bind::Uintptr;
using go::Int;
using U64 = bind::Uint64;

// Null when there is no current VM stack or the stack has no goroutine; GOMAXPROCS and
// NumGoroutine then answer 1 instead of asking a scheduler.
go::Scheduler* current_scheduler() {
    vm::Stack* st = vm::current_stack();
    go::Goroutine* g = st ? st->goroutine() : nullptr;
    return g ? g->sched : nullptr;
}

go::String str(const std::string& s) { return go::String::from(s); }

// What runtime.Version and the build information report.
constexpr const char* kGoVersion = "go1.22.0";

// runtime.Func: what FuncForPC found.
struct Func {
    go::String name;
    Uintptr entry;
};

// runtime.Frame (the exported fields, in Go's order).
struct Frame {
    Uintptr pc;
    Func* func;
    go::String function;
    go::String file;
    Int line;
    Uintptr entry;
};

// runtime.Frames: the pcs still to resolve.
struct Frames {
    // Only the slice header is kept: the array stays shared with the program, so Next sees later
    // writes to it.
    go::Slice<Uintptr> pcs;
    // Index of the first pc not yet looked up; it only grows, so a Frames is walked once.
    Int next;
};

// One entry of MemStats.BySize.
struct SizeClass {
    std::uint32_t size;
    U64 mallocs;
    U64 frees;
};

// runtime.MemStats, field for field.
struct MemStats {
    U64 alloc, total_alloc, sys, lookups, mallocs, frees;
    U64 heap_alloc, heap_sys, heap_idle, heap_inuse, heap_released, heap_objects;
    U64 stack_inuse, stack_sys, mspan_inuse, mspan_sys, mcache_inuse, mcache_sys;
    U64 buck_hash_sys, gc_sys, other_sys, next_gc, last_gc, pause_total_ns;
    std::array<U64, 256> pause_ns;
    std::array<U64, 256> pause_end;
    std::uint32_t num_gc, num_forced_gc;
    double gc_cpu_fraction;
    bool enable_gc, debug_gc;
    std::array<SizeClass, 61> by_size;
};

// runtime/debug's Module and BuildInfo.
struct Module {
    go::String path, version, sum;
    Module* replace;
};
struct BuildSetting {
    go::String key, value;
};
struct BuildInfo {
    go::String go_version, path;
    Module main;
    go::Slice<Module*> deps;
    go::Slice<BuildSetting> settings;
};

// One *Func per function, as Go's FuncForPC gives: by entry, in scanned
// memory, starting over past a bound like the pc registry.
Func* func_of(const vm::CallFrame& c) {
    using Map = std::map<std::uintptr_t, Func*, std::less<>, go::GcAllocator<std::pair<const std::uintptr_t, Func*>>>;
    // Held across both lookup and insert, so that two threads asking for the same function cannot
    // each make a Func and hand out different pointers.
    static std::mutex mu;
    static Map& funcs = *new Map();
    std::lock_guard<std::mutex> lock(mu);
    // The name is compared too, because an entry address alone may come to stand for another
    // function; on a mismatch a new Func is made and takes over the slot below.
    if (auto it = funcs.find(c.entry); it != funcs.end() && it->second->name.view() == c.name) return it->second;
    // Clearing forgets the pointers but frees no Func, so those already handed out stay usable.
    // Pointer identity holds only between clears: a function looked up again afterwards gets a new
    // Func.
    if (funcs.size() >= 4096) funcs.clear();
    auto* f = static_cast<Func*>(go::alloc(sizeof(Func)));
    f->name = str(c.name);
    f->entry = static_cast<Uintptr>(c.entry);
    // Assignment rather than insert, since insert would leave a stale entry with a different name
    // in place.
    funcs[c.entry] = f;
    return f;
}

std::tuple<Uintptr, go::String, Int, bool> caller(Int skip) {
    vm::Stack* st = vm::current_stack();
    // A negative skip must be refused before the cast below, where -1 would turn into 4294967295.
    if (!st || skip < 0) return {Uintptr{}, go::String{}, 0, false};
    // Frame 0 is runtime.Caller itself.
    auto frames = vm::call_frames(*st, static_cast<std::uint32_t>(skip) + 1, 1);
    // The stack has no frame that far out; the last result, false, tells the program so.
    if (frames.empty()) return {Uintptr{}, go::String{}, 0, false};
    const vm::CallFrame& c = frames[0];
    // The frame's pc is a return address, so one less lies inside the call itself. The result can
    // go straight to FuncForPC, which subtracts nothing.
    return {static_cast<Uintptr>(c.pc - 1), str(c.file), c.line, true};
}

Int callers(Int skip, go::Slice<Uintptr> pcs) {
    vm::Stack* st = vm::current_stack();
    // An empty slice leaves no room for a result, and a negative skip would wrap in the cast
    // below.
    if (!st || skip < 0 || pcs.len == 0) return 0;
    auto frames = vm::call_frames(*st, static_cast<std::uint32_t>(skip), static_cast<std::uint32_t>(pcs.len));
    // Return addresses are stored unadjusted, unlike in caller(): frames_next subtracts the one,
    // and doing it here as well would shift the pc twice. Slots past the frames found keep their
    // old contents.
    for (std::size_t i = 0; i < frames.size(); ++i) pcs.ptr[i] = static_cast<Uintptr>(frames[i].pc);
    return static_cast<Int>(frames.size());
}

Frames* callers_frames(go::Slice<Uintptr> pcs) {
    // The next field is not set here, so the walk starts at index 0 only because the allocator
    // hands out zeroed memory.
    auto* f = static_cast<Frames*>(go::alloc(sizeof(Frames)));
    f->pcs = pcs;
    return f;
}

// Frames.Next: the next frame that resolves, and whether more follow.
std::tuple<Frame, bool> frames_next(Frames* fs) {
    // A nil Frames or a used-up one skips the loop and gives the zero Frame with false.
    while (fs && fs->next < fs->pcs.len) {
        // The index advances before the lookup, so a pc that does not resolve is passed over and
        // not tried again.
        auto pc = static_cast<std::uintptr_t>(fs->pcs.ptr[fs->next++]);
        vm::CallFrame c;
        // A return address: the call is just before it.
        if (!vm::resolve_pc(pc - 1, &c)) continue;
        // Frame.Func is nil where Go has no Func: here, for host functions.
        bool host = c.fn && c.fn->kind == vm::FunctionKind::Host;
        Frame fr{static_cast<Uintptr>(pc - 1), host ? nullptr : func_of(c), str(c.name), str(c.file), c.line,
                 static_cast<Uintptr>(c.entry)};
        // With three pcs that all resolve, successive calls return true, true and false, each
        // along with a valid frame; the program must use the frame before it tests the flag.
        return {fr, fs->next < fs->pcs.len};
    }
    return {Frame{}, false};
}

Func* func_for_pc(Uintptr pc) {
    vm::CallFrame c;
    // The pc is looked up as given, which suits the values from Caller and Frame.PC, already moved
    // back into the call. An unknown pc gives nil, which Name and Entry accept as receiver.
    if (!vm::resolve_pc(static_cast<std::uintptr_t>(pc), &c)) return nullptr;
    return func_of(c);
}

std::tuple<go::String, Int> func_file_line(Func* f, Uintptr pc) {
    vm::CallFrame c;
    if (!f || !vm::resolve_pc(static_cast<std::uintptr_t>(pc), &c)) return {str("?"), 0};
    return {str(c.file), c.line};
}

// The calling goroutine's traceback.
std::string own_traceback() {
    vm::Stack* st = vm::current_stack();
    if (!st) return "";
    go::Goroutine* g = st->goroutine();
    // A stack without a goroutine is reported under id 1.
    return vm::goroutine_traceback(*st, g ? g->id : 1);
}

Int stack(go::Slice<std::uint8_t> buf, bool /*all: only the caller's goroutine*/) {
    std::string tb = own_traceback();
    // The trace is cut to fit: a 250-byte trace and a 100-byte buffer give the first 100 bytes and
    // a result of 100.
    auto n = std::min<std::size_t>(tb.size(), static_cast<std::size_t>(buf.len));
    // An empty slice may have a null pointer, which must not reach memcpy even with a length of 0.
    if (n) std::memcpy(buf.ptr, tb.data(), n);
    return static_cast<Int>(n);
}

go::Slice<std::uint8_t> bytes_of(const std::string& s) {
    auto n = static_cast<Int>(s.size());
    // At least one byte is allocated, so an empty string gives an empty slice with its own block
    // behind it. The bytes hold no pointers, hence the atomic allocation.
    auto* p = static_cast<std::uint8_t*>(go::alloc_atomic(s.empty() ? 1 : s.size()));
    std::memcpy(p, s.data(), s.size());
    return {p, n, n};
}

void read_mem_stats(MemStats* m) {
    if (!m) return;
    GC_prof_stats_s s{};
    // The size tells the collector how much of the struct it may fill; fields it does not know
    // stay zero from the initializer.
    GC_get_prof_stats(&s, sizeof s);
    *m = MemStats{};
    U64 heap = s.heapsize_full, free_bytes = s.free_bytes_full, unmapped = s.unmapped_bytes;
    // The full heap size includes free and unmapped bytes. With a heap of 100, 30 free and 20
    // unmapped, 50 are in use. The comparison guards the unsigned subtraction, which would
    // otherwise wrap to a huge number.
    U64 in_use = heap > free_bytes + unmapped ? heap - free_bytes - unmapped : 0;
    m->alloc = m->heap_alloc = in_use;
    m->total_alloc = s.allocd_bytes_before_gc + s.bytes_allocd_since_gc;
    m->sys = m->heap_sys = heap;
    // Idle memory counts the unmapped part too: 50 in the example above, of which 20 also appear
    // as released.
    m->heap_idle = heap - in_use;
    m->heap_inuse = in_use;
    m->heap_released = unmapped;
    m->next_gc = in_use + s.bytes_allocd_since_gc + free_bytes;
    m->num_gc = static_cast<std::uint32_t>(s.gc_no);
    m->enable_gc = !GC_is_disabled();
    // The collector counts bytes, not objects: Mallocs, Frees, HeapObjects,
    // Lookups and the pause history stay zero.
}

// runtime/debug settings, process-wide.
std::atomic<Int> g_gc_percent{100};
// The largest value stands for no limit, as in Go, and is what the first call of SetMemoryLimit
// returns.
std::atomic<bind::Int64> g_memory_limit{std::numeric_limits<bind::Int64>::max()};
std::atomic<Int> g_max_threads{10000};
std::atomic<bool> g_panic_on_fault{false};
// Starts at the limit VM stacks have by default, so the first SetMaxStack returns that.
std::atomic<Int> g_max_stack{static_cast<Int>(vm::Stack::kDefaultLimit)};

void bind_runtime(SymbolTable& t) {
    // This path must match the one listed for the group in standins.cpp, which is how an import
    // leads to this function.
    bind::Package p(t, "runtime/runtime");
    p.func("Gosched", [] {
        if (vm::Stack* st = vm::current_stack()) vm::yield_after_host(*st);
    });
    p.func("GC", [] { go::collect(); });
    p.func("Goexit", [] {
        if (vm::Stack* st = vm::current_stack()) vm::raise_goexit(*st);
    });
    p.func("Breakpoint", [] {});
    // Accepted without effect: the goroutine is not tied to a thread.
    p.func("LockOSThread", [] {});
    p.func("UnlockOSThread", [] {});
    // Being passed as an argument is what keeps the object reachable up to this call, so the body
    // has nothing to do.
    p.func("KeepAlive", [](go::Interface) {});
    bind_set_finalizer(p);
    // The argument is ignored, as the worker count is not changed from here: GOMAXPROCS(8) on a
    // scheduler with 2 workers returns 2 and leaves it at 2.
    p.func("GOMAXPROCS", [](Int) -> Int {
        go::Scheduler* s = current_scheduler();
        return s ? s->workers() : 1;
    });
    p.func("NumGoroutine", []() -> Int {
        go::Scheduler* s = current_scheduler();
        return s ? s->goroutine_count() : 1;
    });
    p.func("NumCPU", []() -> Int {
        // The standard library returns 0 when the count is not known, but programs size their
        // pools by this and need at least 1.
        unsigned n = std::thread::hardware_concurrency();
        return n ? n : 1;
    });
    p.func("NumCgoCall", []() -> bind::Int64 { return 0; });
    p.func("Version", [] { return str(kGoVersion); });
    p.func("GOROOT", [] { return str(vm::goroot()); });
    p.func("Caller", &caller);
    p.func("Callers", &callers);
    // Name and Entry are bound to take a nil receiver, since programs chain them onto FuncForPC,
    // which may return nil, and Frame.Func is nil for host functions.
    p.type<Func>("Func")
        .nil_method("Name", [](Func* f) { return f ? f->name : go::String{}; })
        .nil_method("Entry", [](Func* f) { return f ? f->entry : Uintptr{}; })
        .method("FileLine", &func_file_line);
    p.func("FuncForPC", &func_for_pc);
    p.type<Frame>("Frame")
        .field("PC", &Frame::pc)
        .field("Func", &Frame::func)
        .field("Function", &Frame::function)
        .field("File", &Frame::file)
        .field("Line", &Frame::line)
        .field("Entry", &Frame::entry);
    p.type<Frames>("Frames").method("Next", &frames_next);
    p.func("CallersFrames", &callers_frames);
    p.func("Stack", &stack);
    p.type<SizeClass>("memStatsSizeClass")
        .field("Size", &SizeClass::size)
        .field("Mallocs", &SizeClass::mallocs)
        .field("Frees", &SizeClass::frees);
    // Fields that read_mem_stats leaves at zero are bound as well, so that programs naming them
    // still resolve.
    p.type<MemStats>("MemStats")
        .field("Alloc", &MemStats::alloc)
        .field("TotalAlloc", &MemStats::total_alloc)
        .field("Sys", &MemStats::sys)
        .field("Lookups", &MemStats::lookups)
        .field("Mallocs", &MemStats::mallocs)
        .field("Frees", &MemStats::frees)
        .field("HeapAlloc", &MemStats::heap_alloc)
        .field("HeapSys", &MemStats::heap_sys)
        .field("HeapIdle", &MemStats::heap_idle)
        .field("HeapInuse", &MemStats::heap_inuse)
        .field("HeapReleased", &MemStats::heap_released)
        .field("HeapObjects", &MemStats::heap_objects)
        .field("StackInuse", &MemStats::stack_inuse)
        .field("StackSys", &MemStats::stack_sys)
        .field("MSpanInuse", &MemStats::mspan_inuse)
        .field("MSpanSys", &MemStats::mspan_sys)
        .field("MCacheInuse", &MemStats::mcache_inuse)
        .field("MCacheSys", &MemStats::mcache_sys)
        .field("BuckHashSys", &MemStats::buck_hash_sys)
        .field("GCSys", &MemStats::gc_sys)
        .field("OtherSys", &MemStats::other_sys)
        .field("NextGC", &MemStats::next_gc)
        .field("LastGC", &MemStats::last_gc)
        .field("PauseTotalNs", &MemStats::pause_total_ns)
        .field("PauseNs", &MemStats::pause_ns)
        .field("PauseEnd", &MemStats::pause_end)
        .field("NumGC", &MemStats::num_gc)
        .field("NumForcedGC", &MemStats::num_forced_gc)
        .field("GCCPUFraction", &MemStats::gc_cpu_fraction)
        .field("EnableGC", &MemStats::enable_gc)
        .field("DebugGC", &MemStats::debug_gc)
        .field("BySize", &MemStats::by_size);
    p.func("ReadMemStats", &read_mem_stats);
    p.var_cell<Int>("MemProfileRate", 512 * 1024);
    // Profiling is not offered: the rates are accepted and change nothing.
    p.func("SetBlockProfileRate", [](Int) {});
    p.func("SetMutexProfileFraction", [](Int rate) -> Int {
        // One value for the whole process, shared by all interpreters in it.
        static std::atomic<Int> fraction{0};
        // A negative rate only reads. After a call with 5, a call with -1 returns 5 and keeps it,
        // while a call with 0 returns 5 and stores 0.
        return rate < 0 ? fraction.load() : fraction.exchange(rate);
    });
    p.func("SetCPUProfileRate", [](Int) {});
    {
        const bind::TypeDesc* str_fn = bind::func_of({}, {bind::basic(go::Kind::String)});
        // RuntimeError takes and returns nothing: it is a marker that tells runtime errors from
        // ordinary error values.
        const bind::TypeDesc* void_fn = bind::func_of({}, {});
        p.interface("Error", {{"Error", str_fn}, {"RuntimeError", void_fn}});
    }
    p.constant("Compiler", constant::Value::make_string("gc"));
    // Fixed rather than asked of the host, in line with value.h, which lays out Go values as on
    // linux/amd64.
    p.constant("GOOS", constant::Value::make_string("linux"));
    p.constant("GOARCH", constant::Value::make_string("amd64"));
}

void bind_debug(SymbolTable& t) {
    bind::Package p(t, "runtime/debug/debug");
    p.func("Stack", [] { return bytes_of(own_traceback()); });
    p.func("PrintStack", [] { stdlib::write_stream(stdlib::Stream::Stderr, own_traceback()); });
    // The exchange stores and returns the old value in one step: the first SetGCPercent(50)
    // returns 100, the next call returns 50.
    p.func("SetGCPercent", [](Int v) { return g_gc_percent.exchange(v); });
    p.func("SetMemoryLimit", [](bind::Int64 v) {
        // A negative limit only reads the setting.
        return v < 0 ? g_memory_limit.load() : g_memory_limit.exchange(v);
    });
    p.func("SetMaxThreads", [](Int v) { return g_max_threads.exchange(v); });
    p.func("SetPanicOnFault", [](bool v) { return g_panic_on_fault.exchange(v); });
    p.func("SetTraceback", [](go::String) {});
    // Unlike the recorded settings this acts at once, on the one heap that all interpreters in the
    // process share.
    p.func("FreeOSMemory", [] { GC_gcollect_and_unmap(); });
    p.func("SetMaxStack", [](Int bytes) -> Int {
        // Zero or less is passed on as 0, because casting a negative number to unsigned would set
        // an enormous limit.
        if (vm::Stack* st = vm::current_stack()) st->set_limit(bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0);
        // The limit belongs to one stack but the record to the process, so the value returned may
        // come from another goroutine's call.
        return g_max_stack.exchange(bytes);
    });
    p.type<Module>("Module")
        .field("Path", &Module::path)
        .field("Version", &Module::version)
        .field("Sum", &Module::sum)
        .field("Replace", &Module::replace);
    p.type<BuildSetting>("BuildSetting").field("Key", &BuildSetting::key).field("Value", &BuildSetting::value);
    p.type<BuildInfo>("BuildInfo")
        .field("GoVersion", &BuildInfo::go_version)
        .field("Path", &BuildInfo::path)
        .field("Main", &BuildInfo::main)
        .field("Deps", &BuildInfo::deps)
        .field("Settings", &BuildInfo::settings);
    // A program run from source: what Go reports for `go run` outside a module.
    p.func("ReadBuildInfo", [] {
        // Main and Deps are not assigned and stay zero: there is no module and there are no
        // dependencies to report.
        auto* bi = static_cast<BuildInfo*>(go::alloc(sizeof(BuildInfo)));
        bi->go_version = str(kGoVersion);
        bi->path = str("command-line-arguments");
        static const char* const kSettings[][2] = {{"-compiler", "gc"}, {"GOARCH", "amd64"}, {"GOOS", "linux"}};
        // Must equal the number of rows in kSettings, since the loop below reads that many.
        constexpr Int n = 3;
        // Scanned memory, because the elements hold pointers to strings that nothing else refers
        // to.
        auto* set = static_cast<BuildSetting*>(go::alloc(sizeof(BuildSetting) * n));
        for (Int i = 0; i < n; ++i) set[i] = BuildSetting{str(kSettings[i][0]), str(kSettings[i][1])};
        bi->settings = go::Slice<BuildSetting>{set, n, n};
        return std::make_tuple(bi, true);
    });
}

}  // namespace

// Fills both packages in one call, as standins.cpp registers the two paths as one group with this
// function.
void bind_runtime_standins(SymbolTable& t) {
    bind_runtime(t);
    bind_debug(t);
}

}  // namespace goi
