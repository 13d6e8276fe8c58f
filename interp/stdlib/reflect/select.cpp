// reflect.Select: a select statement over cases built at run time, on the
// runtime's select (the goroutine's thread parks when no case is ready and
// there is no default).
#include "interp/bind/package.h"
#include "interp/runtime/chan.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/scheduler.h"
#include "interp/stdlib/reflect/bind_internal.h"
#include "interp/stdlib/reflect/type.h"

namespace goi::stdlib::reflect {

namespace {

enum : go::Int { kSelectSend = 1, kSelectRecv = 2, kSelectDefault = 3 };

struct SelectDirT {
    go::Int d;
};

struct SelectCaseR {
    SelectDirT dir;
    Value chan;
    Value send;
};

// Validates the cases and translates them into runtime cases, runs the runtime's select, then maps
// the winner back to the caller's index. rc, user_index and recv_into run in parallel: entry n of
// each describes the same runtime case.
std::tuple<go::Int, Value, bool> select(go::Slice<SelectCaseR> cases) {
    if (cases.len > 65536) panic_text("reflect.Select: too many cases (max 65536)");
    GcVector<go::SelectCase> rc;
    // Default cases get no runtime case, so positions shift. For the cases default, recv, send,
    // this holds 1 and 2, and a chosen runtime case of 1 is reported as index 2.
    std::vector<go::Int> user_index;
    GcVector<Value> recv_into;  // per runtime case: where a receive lands
    bool has_default = false;
    go::Int default_index = -1;
    for (go::Int i = 0; i < cases.len; ++i) {
        const SelectCaseR& c = cases[i];
        switch (c.dir.d) {
            case kSelectDefault:
                if (has_default) panic_text("reflect.Select: multiple default cases");
                if (c.chan.valid()) panic_text("reflect.Select: default case has Chan value");
                if (c.send.valid()) panic_text("reflect.Select: default case has Send value");
                has_default = true;
                default_index = i;
                // Continues the loop rather than leaving the switch, which skips the push to
                // user_index below; the send and receive cases break so that they reach it.
                continue;
            case kSelectSend: {
                go::SelectCase sc;
                sc.send = true;
                Value dst;
                // A zero Chan skips the channel checks and leaves sc.chan at its default, but the
                // case still takes its slot, so the parallel vectors stay aligned.
                if (c.chan.valid()) {
                    must_be(c.chan, Kind::Chan, "reflect.Select");
                    must_be_exported(c.chan, "reflect.Select");
                    if (chan_dir(c.chan.typ) == ChanDirection::Recv)
                        panic_text("reflect.Select: SendDir case using recv-only channel");
                    if (!c.send.valid())
                        panic_text("reflect.Select: SendDir case missing Send value");
                    must_be_exported(c.send, "reflect.Select");
                    Value x = assign_to(c.send, c.chan.typ->elem, "reflect.Select");
                    // Copies the value, so the runtime reads from memory separate from the
                    // caller's variable.
                    Value boxed = value_of_bytes(x.typ, x.data());
                    sc.chan = *static_cast<go::Chan* const*>(c.chan.data());
                    sc.elem = const_cast<void*>(boxed.data());
                    // A pointer-shaped value sits in boxed.ptr itself, while sc.elem must be the
                    // address of a value. boxed is gone by the time go::select runs, so the word
                    // moves to a heap cell that outlives this block.
                    if (!(boxed.flag & kIndir)) {
                        void* cell = go::alloc(sizeof(void*));
                        *static_cast<void**>(cell) = boxed.ptr;
                        sc.elem = cell;
                    }
                } else if (!c.send.valid()) {
                    panic_text("reflect.Select: SendDir case missing Send value");
                }
                rc.push_back(sc);
                recv_into.push_back(dst);
                break;
            }
            case kSelectRecv: {
                if (c.send.valid()) panic_text("reflect.Select: RecvDir case has Send value");
                go::SelectCase sc;
                Value dst;
                if (c.chan.valid()) {
                    must_be(c.chan, Kind::Chan, "reflect.Select");
                    must_be_exported(c.chan, "reflect.Select");
                    if (chan_dir(c.chan.typ) == ChanDirection::Send)
                        panic_text("reflect.Select: RecvDir case using send-only channel");
                    const Type* et = c.chan.typ->elem;
                    dst.typ = et;
                    // A zero-size element still gets one byte, so the receive has an address to
                    // land on. kIndir is set even for pointer-shaped elements, because ptr is the
                    // address of the slot.
                    dst.ptr = go::alloc(et->size ? et->size : 1);
                    dst.flag = kIndir;
                    sc.chan = *static_cast<go::Chan* const*>(c.chan.data());
                    sc.elem = dst.ptr;
                }
                rc.push_back(sc);
                recv_into.push_back(dst);
                break;
            }
            default:
                panic_text("reflect.Select: invalid Dir");
        }
        user_index.push_back(i);
    }
    go::Goroutine* g = go::current_goroutine();
    int chosen = -1;
    bool ok = false;
    // When a case is settled at once, chosen and ok are filled in by the call. When the goroutine
    // parks, they are read from g->wait after it wakes.
    if (go::select(g, rc.data(), static_cast<int>(rc.size()), has_default, &chosen, &ok) ==
        go::ChanStatus::Parked) {
        g->sched->park_thread(g);
        chosen = g->wait.selected;
        ok = g->wait.ok;
        // A parked send that wakes with ok false did not deliver its value: the channel was closed
        // meanwhile, which is a panic in Go.
        if (chosen >= 0 && rc[static_cast<std::size_t>(chosen)].send && !ok)
            go::raise(go::ErrorCode::SendOnClosed);
    }
    // A negative index stands for the default case, which has no entry in rc, so its position was
    // kept separately.
    if (chosen < 0) return {default_index, Value{}, false};
    const go::SelectCase& sc = rc[static_cast<std::size_t>(chosen)];
    go::Int idx = user_index[static_cast<std::size_t>(chosen)];
    if (sc.send) return {idx, Value{}, false};
    // The slot is reached through an address whatever the element type. value_of_bytes turns it
    // into the normal form, so a received pointer ends up directly in ptr.
    Value got = recv_into[static_cast<std::size_t>(chosen)];
    Value out = value_of_bytes(got.typ, got.ptr);
    return {idx, out, ok};
}

}  // namespace

void bind_select(bind::Package& p) {
    const bind::TypeDesc* dir_d =
        p.type<SelectDirT>("SelectDir", bind::basic(go::Kind::Int)).desc();
    // Scripts store these numbers in Dir, and the switch in select compares against the same enum.
    p.constant("SelectSend", constant::Value::make_int64(kSelectSend), dir_d);
    p.constant("SelectRecv", constant::Value::make_int64(kSelectRecv), dir_d);
    p.constant("SelectDefault", constant::Value::make_int64(kSelectDefault), dir_d);
    p.type<SelectCaseR>("SelectCase")
        .field("Dir", &SelectCaseR::dir)
        .field("Chan", &SelectCaseR::chan)
        .field("Send", &SelectCaseR::send);
    p.func("Select", &select);
}

}  // namespace goi::stdlib::reflect
