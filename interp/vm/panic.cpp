// Run-time error values, raising from host code, and the text of a panic.
#include "interp/vm/panic.h"

#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "interp/runtime/goroutine.h"
#include "interp/vm/call.h"
#include "interp/vm/callers.h"
#include "interp/vm/methods.h"
#include "interp/vm/stack.h"

namespace goi::vm {

// Makes the values that run-time panics carry, marks a stack as panicking or exiting, and turns a
// chain of panics into text. panic_chain_text walks the stack's Panic list and hands each value to
// panic_value_text, which tries the runtime's own error text, then an Error method, then a String
// method, then print's form for basic kinds. The method calls run on the same Stack and find their
// targets through find_method. The runtime error types have methods to find there only once
// install_error_methods has run.
go::Interface bounds_error(BoundsCode code, std::int64_t x, std::int64_t y, bool x_unsigned) {
    using go::ErrorCode;
    // The same bits can mean two things: all ones is -1 when signed, but 18446744073709551615 when
    // x_unsigned is set, which is too large rather than negative.
    bool neg = x < 0 && !x_unsigned;
    ErrorCode ec = ErrorCode::IndexOutOfRange;
    switch (code) {
        case BoundsCode::Index: ec = neg ? ErrorCode::IndexNegative : ErrorCode::IndexOutOfRange; break;
        // A negative bound gets the same code for a length limit as for a capacity limit, since
        // the limit is not reported in that case.
        case BoundsCode::SliceAlen: ec = neg ? ErrorCode::SliceAcapNegative : ErrorCode::SliceAlen; break;
        case BoundsCode::SliceAcap: ec = neg ? ErrorCode::SliceAcapNegative : ErrorCode::SliceAcap; break;
        case BoundsCode::SliceB: ec = neg ? ErrorCode::SliceBNegative : ErrorCode::SliceB; break;
        case BoundsCode::Slice3Alen: ec = neg ? ErrorCode::Slice3ANegative : ErrorCode::Slice3Alen; break;
        case BoundsCode::Slice3Acap: ec = neg ? ErrorCode::Slice3ANegative : ErrorCode::Slice3Acap; break;
        case BoundsCode::Slice3B: ec = neg ? ErrorCode::Slice3BNegative : ErrorCode::Slice3B; break;
        case BoundsCode::Slice3C: ec = neg ? ErrorCode::Slice3CNegative : ErrorCode::Slice3C; break;
    }
    // The negative codes take one argument, x alone; the others take x and the limit y.
    if (neg) return go::make_runtime_error(ec, {static_cast<long long>(x)});
    if (x_unsigned)
        return go::make_runtime_error(ec, {static_cast<unsigned long long>(x), static_cast<long long>(y)});
    return go::make_runtime_error(ec, {static_cast<long long>(x), static_cast<long long>(y)});
}

void raise(Stack& stack, go::Interface v) {
    // Nothing unwinds here: the state and value are parked on the stack and control goes back to
    // the caller.
    stack.m_pending = Pending::Raise;
    stack.m_raise_value = v;
}

void raise_goexit(Stack& stack) { stack.m_pending = Pending::Goexit; }

namespace {

// Error() and RuntimeError() of the runtime error types: the receiver is the
// interface data word, which points at the text (the boxed String, or for
// the pointer-shaped assertion error the String it points to).
void error_method(HostCall& call) {
    Word* a = call.args();
    // The results begin in the receiver's own slot, so the string pointer must be taken out before
    // a[0] is overwritten. The string goes back as two words, pointer then length.
    auto* s = reinterpret_cast<const go::String*>(a[0]);
    a[0] = reinterpret_cast<Word>(s->ptr);
    a[1] = static_cast<Word>(s->len);
}

// The body is empty because the method has no results; what counts is that the type's table
// contains it.
void runtime_error_marker(HostCall&) {}

std::string print_float(double d) {
    // NaN is the one value unequal to itself. It and the infinities must leave early, as their
    // printed forms have no exponent for the code below to find.
    if (d != d) return "NaN";
    if (d == INFINITY) return "+Inf";
    if (d == -INFINITY) return "-Inf";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+.6e", d);
    // Go's print writes a three-digit exponent: +1.500000e+000.
    std::string s = buf;
    auto e = s.find('e');
    // Skipping two characters passes the e and its sign, leaving digits only: +1.500000e+00 gives
    // 00, padded to 000, while an exponent of 100 already has three digits.
    std::string exp = s.substr(e + 2);
    while (exp.size() < 3) exp = "0" + exp;
    return s.substr(0, e + 2) + exp;
}

// print's rendering of a value of a basic kind; false for other kinds.
bool print_basic(const go::Type* t, const void* p, std::string* out) {
    char buf[64];
    switch (t->kind) {
        case go::Kind::Bool: *out = *static_cast<const bool*>(p) ? "true" : "false"; return true;
        case go::Kind::Int: case go::Kind::Int64:
            std::snprintf(buf, sizeof buf, "%" PRId64, *static_cast<const std::int64_t*>(p)); break;
        case go::Kind::Int8: std::snprintf(buf, sizeof buf, "%d", *static_cast<const std::int8_t*>(p)); break;
        case go::Kind::Int16: std::snprintf(buf, sizeof buf, "%d", *static_cast<const std::int16_t*>(p)); break;
        case go::Kind::Int32: std::snprintf(buf, sizeof buf, "%d", *static_cast<const std::int32_t*>(p)); break;
        case go::Kind::Uint: case go::Kind::Uint64: case go::Kind::Uintptr:
            std::snprintf(buf, sizeof buf, "%" PRIu64, *static_cast<const std::uint64_t*>(p)); break;
        case go::Kind::Uint8: std::snprintf(buf, sizeof buf, "%u", *static_cast<const std::uint8_t*>(p)); break;
        case go::Kind::Uint16: std::snprintf(buf, sizeof buf, "%u", *static_cast<const std::uint16_t*>(p)); break;
        case go::Kind::Uint32: std::snprintf(buf, sizeof buf, "%u", *static_cast<const std::uint32_t*>(p)); break;
        case go::Kind::Float32: *out = print_float(*static_cast<const float*>(p)); return true;
        case go::Kind::Float64: *out = print_float(*static_cast<const double*>(p)); return true;
        case go::Kind::Complex64: {
            // The imaginary part's own sign joins the two numbers, so 1 and -2 give
            // (+1.000000e+000-2.000000e+000i).
            auto* c = static_cast<const float*>(p);
            *out = "(" + print_float(c[0]) + print_float(c[1]) + "i)";
            return true;
        }
        case go::Kind::Complex128: {
            auto* c = static_cast<const double*>(p);
            *out = "(" + print_float(c[0]) + print_float(c[1]) + "i)";
            return true;
        }
        case go::Kind::String: *out = static_cast<const go::String*>(p)->str(); return true;
        default: return false;
    }
    *out = buf;
    return true;
}

// Calls the method name (no arguments, one string result) on v; false when
// v's type lacks it or the call did not return.
bool call_string_method(Stack& stack, const go::Interface& v, const char* name, std::string* out) {
    const Function* fn = find_method(v.type, name);
    // Sizes are in words: one for the receiver, two for the string result. A method of another
    // shape is passed over, as it would not fit arg and res.
    if (!fn || fn->nparams != 1 || fn->nresults != 2) return false;
    Word arg = reinterpret_cast<Word>(v.data);
    Word res[2] = {0, 0};
    if (call_function(stack, fn->closure, &arg, 1, res, 2, PanicMode::Return) != Exit::Returned)
        return false;
    *out = go::String(reinterpret_cast<const std::uint8_t*>(res[0]), static_cast<go::Int>(res[1])).str();
    return true;
}

}  // namespace

void install_error_methods() {
    static std::once_flag once;
    std::call_once(once, [] {
        using go::ErrorClass;
        for (ErrorClass cls : {ErrorClass::Bounds, ErrorClass::Runtime, ErrorClass::Plain,
                               ErrorClass::TypeAssertion}) {
            go::Type* t = go::runtime_error_type(cls);
            // A type that already has a table keeps it.
            if (!t || t->methods) continue;
            go::Method ms[2];
            ms[0].name = "Error";
            ms[0].fn = new_host_function("Error", &error_method, 1, 2);
            ms[1].name = "RuntimeError";
            ms[1].fn = new_host_function("RuntimeError", &runtime_error_marker, 1, 0);
            // Every class is a runtime.Error, runtime.plainError included.
            t->methods = make_method_table(ms, 2);
        }
    });
}

std::string panic_value_text(Stack& stack, const go::Interface& v) {
    if (!v.type) return "nil";
    std::string text;
    // The runtime's own errors are answered first, without running any method on the stack.
    if (go::runtime_error_text(v, &text)) return text;
    if (call_string_method(stack, v, "Error", &text)) return text;
    if (call_string_method(stack, v, "String", &text)) return text;
    std::string basic;
    if (print_basic(v.type, v.value_ptr(), &basic)) {
        // An unnamed type prints bare. For a type named T, the number 7 becomes T(7) and the
        // string hi becomes T("hi"), with its contents not escaped.
        if (!v.type->named()) return basic;
        if (v.type->kind == go::Kind::String) return std::string(v.type->name) + "(\"" + basic + "\")";
        return std::string(v.type->name) + "(" + basic + ")";
    }
    char buf[32];
    // Other kinds show only the type name and the data word as an address; nothing is read through
    // it.
    std::snprintf(buf, sizeof buf, "%p", v.data);
    return std::string("(") + v.type->name + ") " + buf;
}

namespace {
std::atomic<CrashSink> g_crash_sink{nullptr};
}  // namespace

void set_crash_sink(CrashSink sink) { g_crash_sink.store(sink); }

std::string panic_chain_text(Stack& stack) {
    // The chain links newest to oldest; Go prints oldest first.
    std::string out;
    int n = 0;
    // The list links one way only, so it is counted first, then walked from the head for each
    // entry. With three panics, i = 2 follows two links to the oldest. The methods called for text
    // must leave the list as they found it, because i counts from its head.
    for (Panic* p = stack.panics(); p; p = p->link) ++n;
    for (int i = n - 1; i >= 0; --i) {
        Panic* p = stack.panics();
        for (int k = 0; k < i; ++k) p = p->link;
        // A Goexit entry adds neither text nor separator, so a chain of nothing else yields an
        // empty string.
        if (p->goexit) continue;
        if (!out.empty()) out += "\n\tpanic: ";
        out += panic_value_text(stack, p->value);
        if (p->recovered) out += " [recovered]";
    }
    // The sink is loaded once, so a concurrent set_crash_sink cannot clear it between the test and
    // the call. The traceback is built only when a sink is set, and a stack without a goroutine is
    // reported as number 1.
    if (CrashSink sink = g_crash_sink.load()) {
        go::Goroutine* g = stack.goroutine();
        sink(out, goroutine_traceback(stack, g ? g->id : 1));
    }
    return out;
}

}  // namespace goi::vm
