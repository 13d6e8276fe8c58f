// Helpers shared by the VM's tests: run a function on a fresh stack and
// read its results or its panic text; type descriptors for tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/runtime/type.h"
#include "interp/vm/builder.h"
#include "interp/vm/interpreter.h"
#include "interp/vm/panic.h"

namespace goi::vm::testing {

struct RunResult {
    Exit exit;
    std::vector<Word> results;  // Exit::Returned: the result words
    std::string panic;          // Exit::Panicked: the panic chain's text
};

inline RunResult run(const Function* fn, std::vector<Word> args = {},
                     std::uint64_t limit = Stack::kDefaultLimit) {
    install_error_methods();
    Stack* st = Stack::create();
    st->set_limit(limit);
    RunResult r;
    if (!push_call(*st, fn->closure, args.data(), static_cast<std::uint32_t>(args.size()))) {
        r.exit = Exit::Fatal;
        return r;
    }
    r.exit = execute(*st);
    if (r.exit == Exit::Returned) r.results.assign(st->slots(), st->slots() + fn->nresults);
    if (r.exit == Exit::Panicked) r.panic = panic_chain_text(*st);
    if (r.exit == Exit::Fatal) r.panic = st->fatal_text();
    return r;
}

inline Function* must(Result<Function*> r) {
    if (!r.ok()) {
        ADD_FAILURE() << r.error().message();
        return nullptr;
    }
    return r.value();
}

// A basic type descriptor (size/kind) for tests that box values.
inline go::Type* basic_type(go::Kind kind, std::size_t size, const char* name, bool named = false) {
    auto* t = new (go::alloc(sizeof(go::Type))) go::Type();
    t->kind = kind;
    t->size = size;
    t->align = size > 8 ? 8 : static_cast<std::uint32_t>(size ? size : 1);
    t->name = name;
    t->flags = go::kComparable | (named ? go::kNamed : 0);
    if (kind != go::Kind::String) t->flags |= go::kPointerFree;
    go::install_hash_equal(t);
    return t;
}

inline std::int64_t s(Word w) { return static_cast<std::int64_t>(w); }

}  // namespace goi::vm::testing
