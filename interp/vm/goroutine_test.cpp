// Goroutines on the runtime's scheduler: go statements, channel operations
// that park and resume, select, how a program ends (main returns, a panic, a
// deadlock, a cancellation polled at backward jumps) and calls from host code
// that park inside a nested loop.
#include "interp/vm/goroutine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <thread>

#include "interp/vm/builder.h"
#include "interp/vm/call.h"
#include "interp/vm/test_support.h"

namespace goi::vm {
namespace {

using testing::must;

Word ptr(const void* p) { return reinterpret_cast<Word>(p); }

struct ChanTypes {
    go::Type* int_t = testing::basic_type(go::Kind::Int, 8, "int");
    go::Type* chan_t = nullptr;
    go::Type* string_t = testing::basic_type(go::Kind::String, 16, "string");
    ChanTypes() {
        chan_t = testing::basic_type(go::Kind::Chan, 8, "chan int");
        chan_t->elem = int_t;
    }
};

ChanTypes& types() {
    static ChanTypes* t = new (go::alloc_uncollectable(sizeof(ChanTypes))) ChanTypes();
    return *t;
}

go::Outcome run_program(const Function* main_fn, int workers = 2) {
    go::SchedulerOptions o;
    o.run = &run_goroutine;
    o.workers = workers;
    auto sched = go::Scheduler::create(o);
    start_main(*sched, main_fn->closure);
    return sched->wait();
}

// func producer(c chan int, n int) { for i := 1; i <= n; i++ { c <- i } }
Function* make_producer() {
    FunctionBuilder b("main.producer", 2, 0);
    b.slots(4);
    b.load_int(2, 1);
    Label top = b.new_label(), done = b.new_label();
    b.bind(top);
    b.jump_cmp(Op::JumpLtS, 1, 2, done);
    b.ab(Op::Send, 0, 2);
    b.abc(Op::AddImm, 2, 2, 1);
    b.jump(top);
    b.bind(done);
    b.ab(Op::Return, 0, 0);
    return must(b.finish());
}

// main: c := make(chan int, buf); go producer(c, n); sum n receives into *out
Function* make_consumer_main(std::int64_t n, std::int64_t buf, Word* out) {
    FunctionBuilder b("main.main", 0, 0);
    b.slots(10);
    b.load_int(1, buf);
    b.abx(Op::MakeChan, 0, 1, ptr(types().chan_t));
    b.ax(Op::FuncValue, 1, ptr(make_producer()));
    b.ab(Op::Move, 6, 0);
    b.load_int(7, n);
    b.abc(Op::Go, 6, 1, 2);
    b.load_int(2, 0);  // sum
    b.load_int(3, 0);  // i
    b.load_int(4, n);
    Label top = b.new_label(), done = b.new_label();
    b.bind(top);
    b.jump_cmp(Op::JumpLeS, 4, 3, done);
    b.abcx(Op::Recv, 5, 0, 0xffff, ptr(types().int_t));
    b.abc(Op::Add, 2, 2, 5);
    b.abc(Op::AddImm, 3, 3, 1);
    b.jump(top);
    b.bind(done);
    b.ax(Op::LoadImm, 5, ptr(out));
    b.abc(Op::Store64, 5, 2, 0);
    b.ab(Op::Return, 0, 0);
    return must(b.finish());
}

TEST(Goroutine, ChannelsCarryValuesBetweenGoroutines) {
    for (std::int64_t buf : {0, 3}) {
        static Word sum;
        sum = 0;
        go::Outcome o = run_program(make_consumer_main(1000, buf, &sum));
        EXPECT_EQ(o.ending, go::Ending::Returned) << o.message;
        EXPECT_EQ(sum, 500500u) << "buffer " << buf;
    }
}

// A buffered chan int8: a negative element comes back sign-extended, and
// the comma-ok of a closed, drained channel is false.
TEST(Goroutine, ReceiveKeepsTheSlotRepresentation) {
    static Word got, ok1, ok2;
    go::Type* i8 = testing::basic_type(go::Kind::Int8, 1, "int8");
    go::Type* ch = testing::basic_type(go::Kind::Chan, 8, "chan int8");
    ch->elem = i8;
    FunctionBuilder m("main.main", 0, 0);
    m.slots(8);
    m.load_int(1, 2);
    m.abx(Op::MakeChan, 0, 1, ptr(ch));
    m.load_int(1, -5);
    m.ab(Op::Send, 0, 1);
    m.a(Op::Close, 0);
    m.abcx(Op::Recv, 2, 0, 3, ptr(i8));
    m.abcx(Op::Recv, 4, 0, 5, ptr(i8));
    m.ax(Op::LoadImm, 6, ptr(&got));
    m.abc(Op::Store64, 6, 2, 0);
    m.ax(Op::LoadImm, 6, ptr(&ok1));
    m.abc(Op::Store64, 6, 3, 0);
    m.ax(Op::LoadImm, 6, ptr(&ok2));
    m.abc(Op::Store64, 6, 5, 0);
    m.ab(Op::Return, 0, 0);
    go::Outcome o = run_program(must(m.finish()));
    EXPECT_EQ(o.ending, go::Ending::Returned) << o.message;
    EXPECT_EQ(static_cast<std::int64_t>(got), -5);
    EXPECT_EQ(ok1, 1u);
    EXPECT_EQ(ok2, 0u);
}

TEST(Goroutine, ProgramEndings) {
    // <-c with no sender: deadlock.
    FunctionBuilder d("main.main", 0, 0);
    d.slots(3);
    d.load_int(1, 0);
    d.abx(Op::MakeChan, 0, 1, ptr(types().chan_t));
    d.abcx(Op::Recv, 1, 0, 0xffff, ptr(types().int_t));
    d.ab(Op::Return, 0, 0);
    go::Outcome o = run_program(must(d.finish()));
    EXPECT_EQ(o.ending, go::Ending::Fatal);
    EXPECT_EQ(o.message, "all goroutines are asleep - deadlock!");

    // A goroutine panics while main waits.
    FunctionBuilder p("main.boom", 0, 0);
    p.slots(4);
    p.load_string(2, "boom");
    p.abx(Op::MakeIface, 0, 2, ptr(types().string_t));
    p.a(Op::Panic, 0);
    Function* boom = must(p.finish());
    FunctionBuilder m("main.main", 0, 0);
    m.slots(3);
    m.load_int(1, 0);
    m.abx(Op::MakeChan, 0, 1, ptr(types().chan_t));
    m.ax(Op::FuncValue, 1, ptr(boom));
    m.abc(Op::Go, 2, 1, 0);
    m.abcx(Op::Recv, 1, 0, 0xffff, ptr(types().int_t));
    m.ab(Op::Return, 0, 0);
    o = run_program(must(m.finish()));
    EXPECT_EQ(o.ending, go::Ending::Panicked);
    EXPECT_EQ(o.message, "boom");

    // Sending on a closed channel, closing a nil one.
    for (bool send : {true, false}) {
        FunctionBuilder c("main.main", 0, 0);
        c.slots(3);
        c.load_int(1, 1);
        if (send) {
            c.abx(Op::MakeChan, 0, 1, ptr(types().chan_t));
            c.a(Op::Close, 0);
            c.ab(Op::Send, 0, 1);
        } else {
            c.load_int(0, 0);
            c.a(Op::Close, 0);
        }
        c.ab(Op::Return, 0, 0);
        o = run_program(must(c.finish()));
        EXPECT_EQ(o.ending, go::Ending::Panicked);
        EXPECT_EQ(o.message, send ? "send on closed channel" : "close of nil channel");
    }

    // main calls runtime.Goexit with nobody else left.
    FunctionBuilder x("main.main", 0, 0);
    x.op(Op::Goexit);
    x.recover_point();
    x.op(Op::RunDefers);
    x.ab(Op::Return, 0, 0);
    o = run_program(must(x.finish()));
    EXPECT_EQ(o.ending, go::Ending::Fatal);
    EXPECT_EQ(o.message, "no goroutines (main called runtime.Goexit) - deadlock!");
}

// for {} is stopped at its backward jump when the program is cancelled.
TEST(Goroutine, CancellationStopsALoopAtItsBackwardJump) {
    FunctionBuilder b("main.main", 0, 0);
    Label top = b.new_label();
    b.bind(top);
    b.jump(top);
    Function* fn = must(b.finish());
    go::SchedulerOptions opts;
    opts.run = &run_goroutine;
    opts.workers = 1;
    auto sched = go::Scheduler::create(opts);
    start_main(*sched, fn->closure);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sched->cancel("context deadline exceeded");
    auto o = sched->wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(10));
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->ending, go::Ending::Cancelled);
    EXPECT_EQ(o->message, "context deadline exceeded");
}

// One worker, two spinning goroutines: main waits in a busy loop for a flag
// that only the other goroutine sets, so it finishes only if time slices
// end at backward jumps and the worker switches.
TEST(Goroutine, TimeSlicesLetSpinningGoroutinesTakeTurns) {
    static Word flag;
    flag = 0;
    FunctionBuilder sp("main.setter", 0, 0);
    sp.slots(2);
    sp.ax(Op::LoadImm, 0, ptr(&flag));
    sp.load_int(1, 1);
    Label spin = sp.new_label();
    sp.bind(spin);
    sp.abc(Op::Store64, 0, 1, 0);
    sp.jump(spin);
    Function* setter = must(sp.finish());
    FunctionBuilder m("main.main", 0, 0);
    m.slots(4);
    m.ax(Op::FuncValue, 0, ptr(setter));
    m.abc(Op::Go, 1, 0, 0);
    m.ax(Op::LoadImm, 1, ptr(&flag));
    Label wait = m.new_label();
    m.bind(wait);
    m.abc(Op::Load64, 2, 1, 0);
    m.jump_if(Op::JumpIfNot, 2, wait);
    m.ab(Op::Return, 0, 0);
    go::Outcome o = run_program(must(m.finish()), 1);
    EXPECT_EQ(o.ending, go::Ending::Returned) << o.message;
}

// time.Sleep as a host function: it parks the goroutine through the
// scheduler's timer and the VM resumes after the call.
void host_sleep(HostCall& call) {
    go::Goroutine* g = call.stack->goroutine();
    if (g->sched->sleep(g, static_cast<std::int64_t>(call.args()[0]))) park_after_host(*call.stack);
}

TEST(Goroutine, HostFunctionsParkAndResumeAfterTheCall) {
    static Word after;
    after = 0;
    Function* sleep = new_host_function("time.Sleep", &host_sleep, 1, 0);
    FunctionBuilder m("main.main", 0, 0);
    m.slots(4);
    for (int i = 0; i < 3; ++i) {
        m.load_int(1, 1000000);  // 1ms
        m.call(1, sleep);
    }
    m.ax(Op::LoadImm, 1, ptr(&after));
    m.load_int(2, 1);
    m.abc(Op::Store64, 1, 2, 0);
    m.ab(Op::Return, 0, 0);
    go::Outcome o = run_program(must(m.finish()));
    EXPECT_EQ(o.ending, go::Ending::Returned) << o.message;
    EXPECT_EQ(after, 1u);
}

// select { case v := <-a: ...; case v := <-b: ... } with a goroutine
// sending on b only, then a select with a default case and nothing ready.
TEST(Goroutine, SelectPicksTheReadyCase) {
    static Word chosen, value, dflt;
    chosen = value = 0;
    dflt = 0;
    FunctionBuilder m("main.main", 0, 0);
    m.slots(16);
    m.load_int(3, 0);
    m.abx(Op::MakeChan, 0, 3, ptr(types().chan_t));  // a
    m.abx(Op::MakeChan, 1, 3, ptr(types().chan_t));  // b
    m.ax(Op::FuncValue, 2, ptr(make_producer()));
    m.ab(Op::Move, 14, 1);
    m.load_int(15, 1);
    m.abc(Op::Go, 14, 2, 2);
    // cases at R4..R9: {a, elem R10, recv}, {b, elem R11, recv}
    m.ab(Op::Move, 4, 0);
    m.load_int(5, 10);
    m.load_int(6, 0);
    m.ab(Op::Move, 7, 1);
    m.load_int(8, 11);
    m.load_int(9, 0);
    m.abc(Op::Select, 12, 4, 2);
    m.ax(Op::LoadImm, 13, ptr(&chosen));
    m.abc(Op::Store64, 13, 12, 0);
    m.ax(Op::LoadImm, 13, ptr(&value));
    m.abc(Op::Store64, 13, 11, 0);
    m.abc(Op::Select, 12, 4, 2 | 0x8000);  // nothing is ready now
    m.ax(Op::LoadImm, 13, ptr(&dflt));
    m.abc(Op::Store64, 13, 12, 0);
    m.ab(Op::Return, 0, 0);
    go::Outcome o = run_program(must(m.finish()));
    EXPECT_EQ(o.ending, go::Ending::Returned) << o.message;
    EXPECT_EQ(chosen, 1u);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(static_cast<std::int64_t>(dflt), -1);
}

// Many goroutines parked on one channel at once, all woken by close.
void many_parked(std::int64_t kCount) {
    // worker(c, done): <-c; done <- 1
    FunctionBuilder w("main.worker", 2, 0);
    w.slots(4);
    w.abcx(Op::Recv, 2, 0, 0xffff, ptr(types().int_t));
    w.load_int(2, 1);
    w.ab(Op::Send, 1, 2);
    w.ab(Op::Return, 0, 0);
    Function* worker = must(w.finish());
    static Word total;
    total = 0;
    FunctionBuilder m("main.main", 0, 0);
    m.slots(12);
    m.load_int(3, 0);
    m.abx(Op::MakeChan, 0, 3, ptr(types().chan_t));
    m.abx(Op::MakeChan, 1, 3, ptr(types().chan_t));
    m.ax(Op::FuncValue, 2, ptr(worker));
    m.load_int(4, kCount);
    Label spawn = m.new_label(), spawned = m.new_label(), recv = m.new_label(), done = m.new_label();
    m.bind(spawn);
    m.jump_cmp(Op::JumpLeS, 4, 3, spawned);
    m.ab(Op::Move, 10, 0);
    m.ab(Op::Move, 11, 1);
    m.abc(Op::Go, 10, 2, 2);
    m.abc(Op::AddImm, 3, 3, 1);
    m.jump(spawn);
    m.bind(spawned);
    m.a(Op::Close, 0);
    m.load_int(3, 0);
    m.load_int(5, 0);
    m.bind(recv);
    m.jump_cmp(Op::JumpLeS, 4, 3, done);
    m.abcx(Op::Recv, 6, 1, 0xffff, ptr(types().int_t));
    m.abc(Op::Add, 5, 5, 6);
    m.abc(Op::AddImm, 3, 3, 1);
    m.jump(recv);
    m.bind(done);
    m.ax(Op::LoadImm, 6, ptr(&total));
    m.abc(Op::Store64, 6, 5, 0);
    m.ab(Op::Return, 0, 0);
    go::Outcome o = run_program(must(m.finish()), 4);
    EXPECT_EQ(o.ending, go::Ending::Returned) << o.message;
    EXPECT_EQ(total, static_cast<Word>(kCount));
}

TEST(Goroutine, ManyParkedGoroutinesWakeOnClose) { many_parked(10000); }

// The scale bar: 100,000 goroutines parked at once; reports the peak RSS.
TEST(Goroutine, DISABLED_HundredThousandParked) {
    many_parked(100000);
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) std::printf("peak %s", line);
    if (f) std::fclose(f);
}

// A host function calls back into a script function that receives from a
// channel a goroutine fills later: the nested loop blocks its thread.
void host_calls_back(HostCall& call) {
    auto* fn = reinterpret_cast<const Closure*>(call.args()[0]);
    Word arg = call.args()[1];
    Word res[1] = {0};
    if (call_function(*call.stack, fn, &arg, 1, res, 1) != Exit::Returned) return;
    call.results()[0] = res[0] + 1000;
}

TEST(Goroutine, NestedLoopParksItsThread) {
    // recv1(c) int { return <-c }
    FunctionBuilder r("main.recv1", 1, 1);
    r.slots(2);
    r.abcx(Op::Recv, 1, 0, 0xffff, ptr(types().int_t));
    r.ab(Op::Return, 1, 1);
    Function* recv1 = must(r.finish());
    Function* host = new_host_function("main.host", &host_calls_back, 2, 1);
    static Word out;
    out = 0;
    FunctionBuilder m("main.main", 0, 0);
    m.slots(10);
    m.load_int(1, 0);
    m.abx(Op::MakeChan, 0, 1, ptr(types().chan_t));
    m.ax(Op::FuncValue, 2, ptr(make_producer()));
    m.ab(Op::Move, 6, 0);
    m.load_int(7, 1);
    m.abc(Op::Go, 6, 2, 2);
    m.ax(Op::FuncValue, 4, ptr(recv1));
    m.ab(Op::Move, 5, 0);
    m.call(4, host);
    m.ax(Op::LoadImm, 5, ptr(&out));
    m.abc(Op::Store64, 5, 4, 0);
    m.ab(Op::Return, 0, 0);
    go::Outcome o = run_program(must(m.finish()));
    EXPECT_EQ(o.ending, go::Ending::Returned) << o.message;
    EXPECT_EQ(out, 1001u);
}

}  // namespace
}  // namespace goi::vm
