// Value.Call, method values and the func values reflect makes. Arguments
// travel in the VM's slot convention: each value starts on a slot, holds
// its Go memory image, and a scalar narrower than a word is extended to 64
// bits. A func value made here is a closure of a host function; its
// captured words say what it does (the slice Swapper swaps, the function
// MakeFunc wraps, the receiver a method value binds).
#include "interp/stdlib/reflect/call.h"

#include <cstring>
#include <map>
#include <mutex>

#include "interp/bind/thunk.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/slice.h"
#include "interp/stdlib/reflect/type.h"
#include "interp/vm/call.h"
#include "interp/vm/methods.h"

namespace goi::stdlib::reflect {

namespace {

using bind::Word;


// Everything here that runs Go code needs a goroutine's VM stack, so a caller with none gets a
// HostPanic instead of a null dereference.
vm::Stack& stack_or_panic() {
    vm::Stack* s = bind::calling_stack();
    if (!s) throw bind::HostPanic("reflect: function called outside a goroutine");
    return *s;
}

// Runs c; a panic or cancellation inside leaves through the host frame.
void run(const vm::Closure* c, const Word* args, std::uint32_t nargs, Word* res,
         std::uint32_t nres) {
    // Any exit other than Returned throws, so callers may read res right after run() without
    // checking whether the call finished.
    if (vm::call_function(stack_or_panic(), c, args, nargs, res, nres) != vm::Exit::Returned)
        throw bind::CallbackExit{};
}

// Slots are counted per value, never packed: a list of string, int32 and a slice takes 2 + 1 + 3 =
// 6 words.
std::uint32_t words_of_list(const Type* const* ts, std::int32_t n) {
    std::uint32_t w = 0;
    for (std::int32_t i = 0; i < n; ++i) w += slot_words(ts[i]);
    return w;
}

// One host function per shape, made once (host functions live for the process).
template <typename Key>
const vm::Function* shared_function(std::map<Key, const vm::Function*>& cache, const Key& key,
                                    const char* name, vm::HostFn fn, std::uint32_t nparams,
                                    std::uint32_t nresults, std::uint32_t ncaptures, bool wrapper = false) {
    // The template has one mutex per Key type, so caches with the same key type share it. Lookup
    // and insert sit under one lock, so two threads asking for a new shape can't both create it.
    // The key holds neither name nor fn, so each cache must serve a single host entry.
    static std::mutex mu;
    std::lock_guard lock(mu);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    vm::Function* f = vm::new_host_function(name, fn, nparams, nresults);
    f->ncaptures = ncaptures;
    f->wrapper = wrapper;  // adapters (method values and expressions, MakeFunc's stub):
                           // recover() looks through them
    cache.emplace(key, f);
    return f;
}

// Where a method value's call goes: the function and the receiver word.
struct Target {
    // A separate has_recv is needed because a receiver word of 0 is legitimate, as with a nil
    // pointer receiver.
    const vm::Closure* closure = nullptr;
    bool has_recv = false;
    Word recv = 0;
};

// Resolves f to a closure plus an optional receiver word. A plain func is read straight from its
// storage; a method value is looked up by the index held in its flag, through the interface's
// dynamic type or the type's exported methods. Panics on a nil func, a nil interface or a bad
// index.
Target target_of(const Value& f, const char* op) {
    Target t;
    if (!(f.flag & kMethod)) {
        t.closure = *static_cast<const vm::Closure* const*>(f.data());
        if (!t.closure) panic_text("reflect.Value.Call: call of nil function");
        return t;
    }
    Value rv = f;
    // Dropping kMethod and the index bits makes rv the bare receiver, so data() reads the receiver
    // and not a func. The index is therefore taken from f, which still has it.
    rv.flag &= (kIndir | kAddr | kRO);
    int i = f.method_index();
    t.has_recv = true;
    if (rv.typ->kind == Kind::Interface) {
        const go::Interface iv = *static_cast<const go::Interface*>(rv.data());
        if (!iv.type)
            panic_text(std::string("reflect: ") + op + " of method on nil interface value");
        // The index counts the interface's own methods, which needn't line up with the dynamic
        // type's table, so the method is found again by name and package path.
        const go::InterfaceMethod& im = interface_info(rv.typ)->methods[i];
        const vm::Function* fn = vm::find_method(iv.type, im.name, im.pkg_path);
        if (!fn) panic_text("reflect: internal error: invalid method index");
        t.closure = fn->closure;
        t.recv = reinterpret_cast<Word>(iv.data);
        return t;
    }
    auto ms = exported_methods(rv.typ);
    if (i < 0 || static_cast<std::size_t>(i) >= ms.size())
        panic_text("reflect: internal error: invalid method index");
    auto* fn = static_cast<const vm::Function*>(ms[static_cast<std::size_t>(i)]->fn);
    t.closure = fn->closure;
    // A direct type is one pointer-shaped word and is passed as it is. Any other receiver goes as
    // the address of a copy, so what the method does to it doesn't reach the original.
    if (rv.typ->direct()) {
        std::memcpy(&t.recv, rv.data(), sizeof(Word));
    } else {
        // The method's entry loads the receiver from this copy at once.
        Value copy = value_of_bytes(rv.typ, rv.data());
        t.recv = reinterpret_cast<Word>(copy.ptr);
    }
    return t;
}

// --- Func values made here -------------------------------------------------

// Swapper's func(i, j int): captures {ptr, len, elem size}.
void swap_entry(vm::HostCall& call) {
    bind::guarded([&] {
        const Word* cap = call.closure->captures();
        auto* base = reinterpret_cast<char*>(cap[0]);
        auto len = static_cast<std::int64_t>(cap[1]);
        auto size = static_cast<std::size_t>(cap[2]);
        const Word* a = call.args();
        auto i = static_cast<std::int64_t>(a[0]), j = static_cast<std::int64_t>(a[1]);
        // The unsigned comparison covers both ends: an index of -1 turns into 2^64 - 1, which is
        // at least any len. The check comes before the i == j shortcut, so swapping an
        // out-of-range index with itself still panics.
        if (static_cast<std::uint64_t>(i) >= static_cast<std::uint64_t>(len) ||
            static_cast<std::uint64_t>(j) >= static_cast<std::uint64_t>(len))
            panic_text("reflect: slice index out of range");
        if (i == j || size == 0) return;
        char* p = base + i * static_cast<std::int64_t>(size);
        char* q = base + j * static_cast<std::int64_t>(size);
        // Elements up to 64 bytes pass through the stack buffer; only larger ones cost an
        // allocation on each swap.
        char small[64];
        char* tmp = size <= sizeof small ? small : static_cast<char*>(go::alloc(size));
        std::memcpy(tmp, p, size);
        std::memmove(p, q, size);
        std::memcpy(q, tmp, size);
    });
}

// A method value: captures {target closure, receiver word}; the arguments
// pass through after the receiver.
void method_value_entry(vm::HostCall& call) {
    bind::guarded([&] {
        // Set up before run(), which asks for the calling stack. swap_entry calls no Go code and
        // does without it.
        bind::CallingStack scope(call.stack);
        const Word* cap = call.closure->captures();
        std::uint32_t n = call.fn->nparams, nr = call.fn->nresults;
        // The receiver takes word 0 and shifts the n arguments up by one. The spare word in res
        // keeps the buffer non-empty when the method returns nothing.
        GcVector<Word> args(n + 1), res(nr + 1);
        args[0] = cap[1];
        std::memcpy(args.data() + 1, call.args(), n * sizeof(Word));
        run(reinterpret_cast<const vm::Closure*>(cap[0]), args.data(), n + 1, res.data(), nr);
        std::memcpy(call.results(), res.data(), nr * sizeof(Word));
    });
}

// A method expression of a value receiver (T, args...): captures {target
// closure, T's descriptor}; the receiver is boxed for the table entry.
void method_expr_entry(vm::HostCall& call) {
    bind::guarded([&] {
        bind::CallingStack scope(call.stack);
        const Word* cap = call.closure->captures();
        auto* rt = reinterpret_cast<const Type*>(cap[1]);
        // The receiver may span several slots but shrinks to a single pointer word. With a 2-word
        // T and one int argument, n is 3 and rw is 2, so the target gets n - rw + 1 = 2 words: the
        // boxed receiver and the int.
        std::uint32_t rw = slot_words(rt);
        std::uint32_t n = call.fn->nparams, nr = call.fn->nresults;
        GcVector<Word> args(n - rw + 1), res(nr + 1);
        Value copy = value_of_bytes(rt, vm::value_addr(rt, call.args()));
        args[0] = reinterpret_cast<Word>(copy.ptr);
        std::memcpy(args.data() + 1, call.args() + rw, (n - rw) * sizeof(Word));
        run(reinterpret_cast<const vm::Closure*>(cap[0]), args.data(), n - rw + 1, res.data(), nr);
        std::memcpy(call.results(), res.data(), nr * sizeof(Word));
    });
}

// MakeFunc's functions: captures {func type, the func([]Value) []Value}.
void make_func_entry(vm::HostCall& call) {
    bind::guarded([&] {
        bind::CallingStack scope(call.stack);
        const Word* cap = call.closure->captures();
        auto* ft = reinterpret_cast<const Type*>(cap[0]);
        auto* impl = reinterpret_cast<const vm::Closure*>(cap[1]);
        // A nil implementation is accepted when the func is made and raises only here, when it is
        // called.
        if (!impl) go::raise(go::ErrorCode::NilDereference);
        const go::FuncInfo* fi = func_info(ft);
        // Allocates room for at least one Value, so a function without parameters still gets a
        // real pointer behind its empty slice.
        auto* in =
            static_cast<Value*>(go::alloc(sizeof(Value) * (fi->num_params ? fi->num_params : 1)));
        const Word* a = call.args();
        for (std::int32_t i = 0; i < fi->num_params; ++i) {
            in[i] = value_of_bytes(fi->params[i], vm::value_addr(fi->params[i], a));
            a += slot_words(fi->params[i]);
        }
        go::Slice<Value> ins{in, fi->num_params, fi->num_params};
        // A slice header is three words (pointer, length, capacity), so the one []Value parameter
        // and the one []Value result each fill exactly three slots.
        Word args[3], res[3];
        std::memcpy(args, &ins, sizeof ins);
        run(impl, args, 3, res, 3);
        go::Slice<Value> outs;
        std::memcpy(&outs, res, sizeof outs);
        // Checked before the loop below, which indexes outs by the declared result count.
        if (outs.len != fi->num_results)
            panic_text("reflect: wrong return count from function created by MakeFunc");
        GcVector<Word> out(call.fn->nresults + 1);
        std::uint32_t at = 0;
        for (std::int32_t i = 0; i < fi->num_results; ++i) {
            const Value& v = outs[i];
            const Type* rt = fi->results[i];
            if (!v.valid())
                panic_text(
                    "reflect: function created by MakeFunc using closure returned zero Value");
            if (v.flag & kRO)
                panic_text(
                    "reflect: function created by MakeFunc using closure returned value obtained "
                    "from "
                    "unexported field");
            // Converts to the declared result type first, so that put_slots writes the layout the
            // caller expects, for example when a concrete value is returned for an interface
            // result.
            Value x = assign_to(v, rt, "reflect.MakeFunc");
            put_slots(rt, x.data(), out.data() + at);
            at += slot_words(rt);
        }
        std::memcpy(call.results(), out.data(), call.fn->nresults * sizeof(Word));
    });
}

}  // namespace

void put_slots(const Type* t, const void* src, Word* dst) { vm::load_value(t, src, dst); }

// For a method value f.typ is the receiver's type, so the signature has to come from the method.
// It leaves the receiver out, which is why callers add the receiver word themselves.
const Type* func_type_of(const Value& f) {
    if (!(f.flag & kMethod)) return f.typ;
    int i = f.method_index();
    if (f.typ->kind == Kind::Interface)
        return method_type(nullptr, interface_info(f.typ)->methods[i].func);
    return method_type(nullptr, exported_methods(f.typ)[static_cast<std::size_t>(i)]->func);
}

// Checks f and the argument count, turns method values into plain funcs, packs variadic extras
// into a slice, lays everything out in slots, runs the target and rebuilds the results as Values.
// Type mismatches panic before the target runs.
GcVector<Value> call_value(const Value& f, const GcVector<Value>& in, bool call_slice,
                           const char* op) {
    must_be(f, Kind::Func, std::string("reflect.Value.") + op);
    if (f.flag & kRO) must_be_exported(f, std::string("reflect.Value.") + op);
    const Type* ft = func_type_of(f);
    const go::FuncInfo* fi = func_info(ft);
    Target target = target_of(f, op);
    std::int64_t n = fi->num_params;
    auto nin = static_cast<std::int64_t>(in.size());
    if (call_slice) {
        if (!fi->variadic) panic_text("reflect: CallSlice of non-variadic function");
        if (nin < n) panic_text("reflect: CallSlice with too few input arguments");
        if (nin > n) panic_text("reflect: CallSlice with too many input arguments");
    } else {
        // From here n counts only the fixed parameters. For f(int, ...string) called with three
        // values, n is 1 and the other two go into the variadic slice.
        if (fi->variadic) --n;
        if (nin < n) panic_text("reflect: Call with too few input arguments");
        if (!fi->variadic && nin > n) panic_text("reflect: Call with too many input arguments");
    }
    for (const Value& x : in)
        if (!x.valid()) panic_text(std::string("reflect: ") + op + " using zero Value argument");
    // A method value's typ is its receiver's type, so it must become an ordinary func value before
    // the assignability checks look at typ.
    GcVector<Value> given;
    for (const Value& x : in) given.push_back(materialize(x));
    const GcVector<Value>& in_ = given;
    for (std::int64_t i = 0; i < n; ++i) {
        const Type* targ = fi->params[i];
        if (!assignable_to(in_[i].typ, targ))
            panic_text(std::string("reflect: ") + op + " using " + in_[i].typ->name + " as type " +
                       targ->name);
    }
    GcVector<Value> args(in_.begin(), in_.begin() + n);
    if (!call_slice && fi->variadic) {
        const Type* st = fi->params[n];
        const Type* et = st->elem;
        std::int64_t m = nin - n;
        // With no extra arguments m is 0 and a zero-length slice is still passed, so args always
        // ends up with one entry per declared parameter.
        go::AnySlice s = go::make_slice(et, m, m);
        for (std::int64_t i = 0; i < m; ++i) {
            const Value& x = in_[n + i];
            if (!assignable_to(x.typ, et))
                panic_text(std::string("reflect: cannot use ") + x.typ->name + " as type " +
                           et->name + " in " + op);
            Value y = assign_to(x, et, op);
            // Elements are spaced by their memory size, not by slots: int32 values land at offsets
            // 0, 4 and 8, while as separate parameters each would take a whole word.
            store(y, static_cast<char*>(s.ptr) + i * static_cast<std::int64_t>(et->size));
        }
        args.push_back(value_of_bytes(st, &s));
    }
    // The receiver adds exactly one word, whatever its type, because target_of has already reduced
    // it to a word.
    std::uint32_t nargs = words_of_list(fi->params, fi->num_params) + (target.has_recv ? 1 : 0);
    std::uint32_t nres = words_of_list(fi->results, fi->num_results);
    GcVector<Word> words(nargs + 1), res(nres + 1);
    std::uint32_t at = 0;
    if (target.has_recv) words[at++] = target.recv;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Type* pt = fi->params[i];
        Value x = assign_to(args[i], pt, op);
        put_slots(pt, x.data(), words.data() + at);
        at += slot_words(pt);
    }
    run(target.closure, words.data(), nargs, res.data(), nres);
    GcVector<Value> out;
    at = 0;
    for (std::int32_t i = 0; i < fi->num_results; ++i) {
        out.push_back(value_of_bytes(fi->results[i], vm::value_addr(fi->results[i], res.data() + at)));
        at += slot_words(fi->results[i]);
    }
    return out;
}

// Only records the method index in the flag bits; typ and ptr stay those of the receiver and no
// closure is made. target_of resolves the method later, when the value is called or turned into a
// func. A value that is already a method value is refused, since the flag holds just one index.
Value method_value(const Value& v, go::Int i) {
    if (!v.valid()) value_error("reflect.Value.Method", Kind::Invalid);
    if ((v.flag & kMethod) || i < 0 || i >= num_method(v.typ))
        panic_text("reflect: Method index out of range");
    if (v.typ->kind == Kind::Interface && to_interface(v).is_nil())
        panic_text("reflect: Method on nil interface value");
    Value m = v;
    m.flag = (v.flag & (kIndir | kRO)) | kMethod | (static_cast<std::uint64_t>(i) << kMethodShift);
    if (!(v.flag & kIndir)) m.flag &= ~kIndir;
    return m;
}

// Builds a real closure for a method value. The receiver is bound at this point through target_of,
// so a non-direct receiver is captured as a copy and later changes to the original aren't seen.
// The shape (n, nr) excludes the receiver, which method_value_entry puts in front.
go::Interface method_value_func(const Value& f) {
    static std::map<std::pair<std::uint32_t, std::uint32_t>, const vm::Function*> cache;
    const Type* ft = func_type_of(f);
    const go::FuncInfo* fi = func_info(ft);
    std::uint32_t n = words_of_list(fi->params, fi->num_params);
    std::uint32_t nr = words_of_list(fi->results, fi->num_results);
    const vm::Function* fn = shared_function(
        cache, std::make_pair(n, nr), "reflect.methodValueCall", &method_value_entry, n, nr, 2, true);
    Target t = target_of(f, "Interface");
    Word caps[2] = {reinterpret_cast<Word>(t.closure), t.recv};
    vm::Closure* c = vm::new_closure(fn, caps);
    go::Interface out;
    out.type = ft;
    out.data = c;
    return out;
}

Value materialize(const Value& v) {
    if (!(v.flag & kMethod)) return v;
    go::Interface f = method_value_func(v);
    Value out;
    out.typ = f.type;
    out.ptr = f.data;
    // Only the read-only mark carries over. kIndir stays clear because ptr is the closure itself,
    // not the address of a variable holding it.
    out.flag = v.flag & kRO;
    return out;
}

// The closure captures pointer, length and element size by value, so it keeps swapping within the
// slice as it was here, even if the caller's slice variable is later resliced.
Value swapper(const Type* elem, go::Slice<char> s, const Type* func_type) {
    static std::map<int, const vm::Function*> cache;
    const vm::Function* fn =
        shared_function(cache, 0, "reflect.Swapper.func1", &swap_entry, 2, 0, 3);
    Word caps[3] = {reinterpret_cast<Word>(s.ptr), static_cast<Word>(s.len),
                    static_cast<Word>(elem->size)};
    Value v;
    v.typ = func_type;
    v.ptr = vm::new_closure(fn, caps);
    return v;
}

Value make_func(const Type* typ, const vm::Closure* impl) {
    // One entry per shape: the entry reads the signature from its captures
    // (a cache by descriptor could outlive a freed one).
    static std::map<std::pair<std::uint32_t, std::uint32_t>, const vm::Function*> cache;
    // Signatures that differ but use the same word counts share an entry: func(string) int and
    // func(int, int) int both have shape (2, 1), and the captured type tells them apart.
    const go::FuncInfo* fi = func_info(typ);
    std::uint32_t n = words_of_list(fi->params, fi->num_params),
                  nr = words_of_list(fi->results, fi->num_results);
    const vm::Function* fn = shared_function(cache, std::make_pair(n, nr), "reflect.makeFuncStub",
                                             &make_func_entry, n, nr, 2, true);
    Word caps[2] = {reinterpret_cast<Word>(typ), reinterpret_cast<Word>(impl)};
    Value v;
    v.typ = typ;
    v.ptr = vm::new_closure(fn, caps);
    return v;
}

Value method_expr_value(const Type* t, const go::Method* m, const Type* ft) {
    auto* fn = static_cast<const vm::Function*>(m->fn);
    Value v;
    v.typ = ft;
    // A method with no function behind it yields the zero Value, so callers must test valid()
    // before using the result.
    if (!fn) return {};
    if (t->direct()) {
        // The table's entry takes the pointer-shaped receiver as it is.
        v.ptr = fn->closure;
        return v;
    }
    static std::map<std::pair<std::uint32_t, std::uint32_t>, const vm::Function*> cache;
    // ft lists the receiver as its first parameter, so n includes the receiver's slots, and
    // method_expr_entry relies on that when it subtracts them.
    const go::FuncInfo* fi = func_info(ft);
    std::uint32_t n = words_of_list(fi->params, fi->num_params),
                  nr = words_of_list(fi->results, fi->num_results);
    const vm::Function* entry = shared_function(cache, std::make_pair(n, nr), "reflect.methodExpr",
                                                &method_expr_entry, n, nr, 2, true);
    Word caps[2] = {reinterpret_cast<Word>(fn->closure), reinterpret_cast<Word>(t)};
    v.ptr = vm::new_closure(entry, caps);
    return v;
}

}  // namespace goi::stdlib::reflect
