// The fuzz body (fuzz_entry.h): parse, then walk everything the later
// layers will walk, checking the invariants the tree promises.
#include "interp/syntax/fuzz_entry.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "interp/syntax/dump.h"
#include "interp/syntax/literal.h"
#include "interp/syntax/parser.h"
#include "interp/syntax/parser_impl.h"
#include "interp/syntax/walk.h"

namespace goi::syntax {

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_parse_one: %s\n", what);
    std::abort();
}

}  // namespace

int fuzz_parse_one(const uint8_t* data, size_t size) {
    std::string_view src(reinterpret_cast<const char*>(data), size);
    Arena arena;
    Diagnostics diags;
    File* f = parse_file(arena, "fuzz.go", src, diags);
    if (!f) fail("no file");
    std::string d = dump(f);
    if (d.empty()) fail("empty dump");
    for (const Diagnostic& x : diags.list()) {
        if (!x.pos.known() || x.message.empty()) fail("diagnostic without position or text");
    }
    // Every node has a position and a valid kind.
    size_t nodes = 0;
    inspect(f, [&](const Node* n) {
        if (!n->pos.known()) fail("node without position");
        if (uint8_t(n->kind) > uint8_t(NodeKind::File)) fail("bad node kind");
        nodes++;
        return true;
    });
    if (nodes == 0) fail("no nodes");
    // Every declaration's parts print and every literal decodes.
    for (Decl* decl : f->decls) {
        if (!decl) fail("null declaration");
        (void)expr_string(decl);
        if (auto* v = as<VarDecl>(decl)) {
            for (Expr* e : v->values) {
                (void)expr_string(e);
                (void)start_pos(e);
                if (auto* lit = as<BasicLit>(e); lit && !lit->bad) {
                    if (lit->lit_kind == LitKind::String) (void)unquote(lit->value);
                    if (lit->lit_kind == LitKind::Rune) (void)rune_value(lit->value);
                }
            }
        }
    }
    return 0;
}

}  // namespace goi::syntax
