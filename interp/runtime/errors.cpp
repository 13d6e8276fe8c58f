// The run-time error table, its formatting, and the panic values Go uses for
// run-time errors.
#include "interp/runtime/errors.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace go {

namespace {

// Turns an error code and its arguments into the exception that carries them. raise looks up the
// class in a table: the Fatal class throws Fatal with the bare text, while the others go through
// error_message and make_runtime_error and are thrown as a Panic. The panic value is a text boxed
// under one of a fixed set of static descriptors. runtime_error_text goes the other way and
// recognises such a value by its descriptor's address, so both directions must use the descriptors
// from error_types().
struct ErrorRow {
    ErrorClass cls;
    const char* format;
};

// The rows come from the same list that generates ErrorCode, so a code's numeric value is its row
// index. The lookups below index without a range check.
constexpr ErrorRow kErrors[] = {
#define GOI_RUNTIME_ERROR(name, cls, fmt) {ErrorClass::cls, fmt},
#include "interp/runtime/errors.def"
#undef GOI_RUNTIME_ERROR
};

// Descriptors of the run-time error types. Values are a String holding the
// Error() text; TypeAssertionError is a pointer to such a String, as Go's is
// a pointer type.
Type make_string_type(const char* name) {
    Type t;
    t.size = sizeof(String);
    t.align = 8;
    t.kind = Kind::String;
    t.flags = kComparable | kNamed;
    t.name = name;
    return t;
}

struct ErrorTypes {
    Type bounds = make_string_type("runtime.boundsError");
    Type runtime = make_string_type("runtime.errorString");
    Type plain = make_string_type("runtime.plainError");
    Type assertion_elem = make_string_type("runtime.TypeAssertionError");
    Type assertion;
    // assertion.elem points at a sibling member, so a copy of this struct would still refer to the
    // original. The function-local static in error_types() keeps the one instance at a fixed
    // address.
    ErrorTypes() {
        assertion.size = 8;
        assertion.align = 8;
        assertion.kind = Kind::Pointer;
        assertion.flags = kComparable;
        assertion.name = "*runtime.TypeAssertionError";
        assertion.elem = &assertion_elem;
        // Without hash and equal functions, comparing or hashing an interface that holds one of
        // these values would itself raise.
        install_hash_equal(&bounds);
        install_hash_equal(&runtime);
        install_hash_equal(&plain);
        install_hash_equal(&assertion_elem);
        install_hash_equal(&assertion);
    }
};

// The per-thread root that keeps a panic value alive while its exception
// unwinds (uncollectable memory is scanned; the exception object is not).
struct PanicRoot {
    Interface* slot = nullptr;
    ~PanicRoot() { free_uncollectable(slot); }
};
thread_local PanicRoot t_panic_root;

ErrorTypes& error_types() {
    static ErrorTypes types;
    return types;
}

}  // namespace

Panic::Panic(Interface v) : value(v) {
    // The slot is allocated at the thread's first panic and reused afterwards. Only this
    // constructor fills it; Panic() and copies of a Panic leave it alone.
    if (!t_panic_root.slot) t_panic_root.slot = static_cast<Interface*>(alloc_uncollectable(sizeof(Interface)));
    *t_panic_root.slot = v;
}

ErrorClass error_class(ErrorCode code) { return kErrors[static_cast<int>(code)].cls; }
const char* error_format(ErrorCode code) { return kErrors[static_cast<int>(code)].format; }

std::string format_error(ErrorCode code, std::initializer_list<ErrorArg> args) {
    std::string out;
    auto next = args.begin();
    for (const char* f = error_format(code); *f; ++f) {
        // Only %d, %u and %s are placeholders; a % before anything else is copied as it stands.
        // Reading f[1] is in bounds because a trailing % is still followed by the terminating
        // zero.
        if (*f != '%' || (f[1] != 'd' && f[1] != 'u' && f[1] != 's')) {
            out += *f;
            continue;
        }
        ++f;
        // With too few arguments the gap is marked in the text instead of reading past the list.
        // Surplus arguments are ignored.
        if (next == args.end()) {
            out += "%!";
            out += *f;
            continue;
        }
        const ErrorArg& a = *next++;
        char buf[32];
        // The argument's tag picks the conversion, not the letter in the format, so %d given an
        // unsigned 18446744073709551615 prints that value and not -1.
        switch (a.tag) {
        case ErrorArg::Tag::Signed:
            std::snprintf(buf, sizeof buf, "%" PRId64, a.i);
            out += buf;
            break;
        case ErrorArg::Tag::Unsigned:
            std::snprintf(buf, sizeof buf, "%" PRIu64, a.u);
            out += buf;
            break;
        case ErrorArg::Tag::Text:
            out.append(a.s.data(), a.s.size());
            break;
        }
    }
    return out;
}

std::string error_message(ErrorCode code, std::initializer_list<ErrorArg> args) {
    std::string text = format_error(code, args);
    ErrorClass cls = error_class(code);
    if (cls == ErrorClass::Bounds || cls == ErrorClass::Runtime) return "runtime error: " + text;
    return text;
}

Type* runtime_error_type(ErrorClass cls) {
    ErrorTypes& t = error_types();
    switch (cls) {
    case ErrorClass::Bounds: return &t.bounds;
    case ErrorClass::Runtime: return &t.runtime;
    case ErrorClass::Plain: return &t.plain;
    case ErrorClass::TypeAssertion: return &t.assertion;
    // A fatal error has no Go value, hence the null result; raise handles that class before a
    // value is built.
    case ErrorClass::Fatal: break;
    }
    return nullptr;
}

Interface make_runtime_error(ErrorCode code, std::initializer_list<ErrorArg> args) {
    String text = String::from(error_message(code, args));
    ErrorClass cls = error_class(code);
    if (cls == ErrorClass::TypeAssertion) {
        // This type is a pointer, so the boxed value is the address of a String. The text
        // therefore gets its own heap block first, and box receives the address of the pointer.
        auto* box = static_cast<String*>(alloc(sizeof(String)));
        *box = text;
        return Interface::box(runtime_error_type(cls), &box);
    }
    return Interface::box(runtime_error_type(cls), &text);
}

bool runtime_error_text(const Interface& v, std::string* text) {
    ErrorTypes& t = error_types();
    if (v.type == &t.bounds || v.type == &t.runtime || v.type == &t.plain) {
        *text = static_cast<const String*>(v.data)->str();
        return true;
    }
    // The data word is read the same way as above: here it is the pointer value itself, there it
    // is the address of the boxed String.
    if (v.type == &t.assertion) {
        *text = static_cast<const String*>(v.data)->str();
        return true;
    }
    return false;
}

void raise(ErrorCode code, std::initializer_list<ErrorArg> args) {
    if (error_class(code) == ErrorClass::Fatal) throw Fatal{format_error(code, args)};
    throw Panic{make_runtime_error(code, args)};
}

void raise_panic(Interface v) { throw Panic{v}; }

void raise_fatal(std::string message) { throw Fatal{std::move(message)}; }

}  // namespace go
