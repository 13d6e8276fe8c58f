// The Git handle's setters and operations; the work is in clone.cpp, add.cpp,
// commit.cpp and push.cpp.
#include "tools/git/handle.h"

#include "tools/git/clone.h"
#include "tools/git/operations.h"

namespace corvane::tools::git {

// The text is copied into the handle, so the caller's buffer may go away after the call.
G* G::User(std::string_view user) {
    m_user = user;
    return this;
}

G* G::Email(std::string_view email) {
    m_email = email;
    return this;
}

G* G::Token(std::string_view token) {
    m_token = token;
    return this;
}

// Credentials are read at call time, so a setter called later affects only later operations.
goi::Status G::Clone(std::string_view repo, std::string_view ref, std::string_view path) const {
    return clone_repository(repo, ref, m_user, m_token, std::string(path));
}

goi::Status G::Add(std::string_view repo, std::string_view file) const { return add(repo, file); }

// Commit passes the user name and e-mail but no token, while Push passes the user name and token
// but no e-mail.
goi::Status G::Commit(std::string_view repo, std::string_view message) const {
    return commit(repo, message, m_user, m_email);
}

goi::Status G::Push(std::string_view repo) const { return push(repo, m_user, m_token); }

}  // namespace corvane::tools::git
