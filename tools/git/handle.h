// The Git handle that job scripts use: a plain record of the identity and
// credentials for the four Git operations. Scripts obtain it from the
// package function Git ("func() *tools.g") and chain the setters:
//
//   corvane::tools::git::G g = corvane::tools::git::Git();
//   g.User("alice")->Email("alice@example.com")->Token(token);
//   goi::Status st = g.Clone("http://127.0.0.1:8080/git/app.git", "", "app");
//   ... edit files ...
//   st = g.Add("app", ".");  st = g.Commit("app", "update");  st = g.Push("app");
//
// The C++ names are the Go-visible ones, so the script binding maps them one
// to one: User, Email and Token are "func(string) *tools.g" and return the
// very handle; Clone is "func(string, string, string) error", Add and Commit
// "func(string, string) error", Push "func(string) error". A failed
// operation's goi::Error text is the script's error text, unchanged.
//
// The token is kept only in memory and offered only to Git remotes as the
// HTTP basic-auth password; no operation logs anything. A handle owns no
// repository, connection or file: each operation opens what it needs and
// releases it before returning. Operations block the calling thread, with no
// deadline. A handle is a plain record: one thread at a time.
#pragma once

#include <string>
#include <string_view>

#include "interp/base/result.h"

namespace corvane::tools::git {

// The script type "g" of package "corvane/tools".
class G {
  public:
    // Setters: each sets one field and returns this handle, so calls chain.
    G* User(std::string_view user);
    G* Email(std::string_view email);
    G* Token(std::string_view token);

    // Clone(repo, ref, path): see clone.h; credentials (user, token).
    goi::Status Clone(std::string_view repo, std::string_view ref, std::string_view path) const;
    // Add(repo, file), Commit(repo, message), Push(repo): see operations.h.
    goi::Status Add(std::string_view repo, std::string_view file) const;
    goi::Status Commit(std::string_view repo, std::string_view message) const;
    goi::Status Push(std::string_view repo) const;

    const std::string& user() const { return m_user; }
    const std::string& email() const { return m_email; }
    const std::string& token() const { return m_token; }

  private:
    std::string m_user;   // basic-auth user name; commit author and committer name
    std::string m_email;  // commit author and committer e-mail
    std::string m_token;  // basic-auth password or access token; never logged
};

// The package function Git: a new handle with every field empty.
inline G Git() { return G{}; }

}  // namespace corvane::tools::git
