// The Git handle's methods over the toolbox's Git operations.
#include "pkg/symbols/bind_git.h"

#include <mutex>

#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"
#include "interp/stdlib/errors/errors.h"
#include "pkg/symbols/bind_docker.h"
#include "tools/git/handle.h"

namespace corvane::symbols {

namespace bind = goi::bind;

namespace {

// An ok status becomes the zero Error, which a script compares equal to nil. A failure keeps the
// message alone, with no prefix added, so a script reads the client's own wording.
bind::Error to_error(const goi::Status& st) {
    if (st.ok()) return {};
    return goi::stdlib::errors::make(st.error().message());
}

// The receiver, or Go's nil-dereference panic.
GitHandle* self(GitHandle* g) {
    // Callers go through this check before they touch a field, so a nil handle ends as a Go panic
    // rather than a fault in the host.
    if (!g) go::raise(go::ErrorCode::NilDereference);
    return g;
}

// The toolbox handle for one operation, with this handle's identity.
tools::git::G client(const GitHandle* g) {
    tools::git::G c;
    // Built afresh for each operation, so a setter called between two operations takes effect on
    // the next one.
    c.User(g->user.view())->Email(g->email.view())->Token(g->token.view());
    return c;
}

}  // namespace

// The record lies in Go heap memory, so the collector reclaims it and no caller deletes it.
GitHandle* new_git() { return new (go::alloc(sizeof(GitHandle))) GitHandle{}; }

void bind_git_types(bind::Package& tools) {
    // The flag guards the type registration alone. The func call below stays outside it, since a
    // second table would otherwise get no Git.
    static std::once_flag once;
    std::call_once(once, [&] {
        tools.handle<GitHandle>("g")
            .field("user", &GitHandle::user)
            .field("email", &GitHandle::email)
            .field("token", &GitHandle::token)
            .method("User",
                    [](GitHandle* g, go::String s) {
                        // The check runs before the store, and returning g itself rather than a
                        // copy lets chained calls fill one record.
                        self(g)->user = s;
                        return g;
                    })
            .method("Email",
                    [](GitHandle* g, go::String s) {
                        self(g)->email = s;
                        return g;
                    })
            .method("Token",
                    [](GitHandle* g, go::String s) {
                        self(g)->token = s;
                        return g;
                    })
            .method(
                "Clone",
                [](GitHandle* g, go::String repo, go::String ref, go::String path) {
                    // Declared first, so it spans the nil check, the Git call and the making of
                    // the error value.
                    BlockingOperation blocking;
                    return to_error(client(self(g)).Clone(repo.view(), ref.view(), path.view()));
                })
            .method("Add",
                    [](GitHandle* g, go::String repo, go::String file) {
                        BlockingOperation blocking;
                        return to_error(client(self(g)).Add(repo.view(), file.view()));
                    })
            .method("Commit",
                    [](GitHandle* g, go::String repo, go::String message) {
                        BlockingOperation blocking;
                        return to_error(client(self(g)).Commit(repo.view(), message.view()));
                    })
            .method("Push", [](GitHandle* g, go::String repo) {
                BlockingOperation blocking;
                return to_error(client(self(g)).Push(repo.view()));
            });
    });
    tools.func("Git", &new_git);
}

}  // namespace corvane::symbols
