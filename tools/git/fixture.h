// Test fixtures for the Git operations: temporary folders, bare repositories
// on the test services' Git HTTP server, and the git command-line client,
// which tests use only to prepare repositories and to check results.
#pragma once

#include <string>

namespace corvane::tools::git::testing {

// A fresh directory under the system temp folder, removed with its contents.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// Changes the working directory for the object's lifetime.
class ScopedChdir {
  public:
    explicit ScopedChdir(const std::string& dir);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

  private:
    std::string m_old;
};

// A bare repository served by the test Git server, removed on destruction.
struct ServedRepo {
    std::string name;  // "<prefix>-<unique>.git"
    std::string dir;   // its folder on disk, inside GIT_REPOS
    std::string url;   // GIT_BASE + "/" + name, without credentials

    explicit ServedRepo(const std::string& prefix);
    ~ServedRepo();
    ServedRepo(const ServedRepo&) = delete;
    ServedRepo& operator=(const ServedRepo&) = delete;

    // url with the test user and password in it, for the git client.
    std::string url_with_credentials() const;
};

std::string git_user();      // GIT_USER of the test services
std::string git_password();  // GIT_PASSWORD of the test services

// Result of a shell command: exit status and combined stdout and stderr.
struct Output {
    int status;
    std::string text;
};

// Runs a shell command with GIT_TERMINAL_PROMPT=0, the test CA as
// GIT_SSL_CAINFO and a fixed committer identity for the git client.
Output sh(const std::string& command);

// Like sh, but fails the current test (ADD_FAILURE) on a non-zero status and
// returns the output with a trailing line feed removed.
std::string sh_ok(const std::string& command);

// Single-quotes s for the shell.
std::string quote(const std::string& s);

// Writes text to path (creating or truncating it).
void write_file(const std::string& path, const std::string& text);
std::string read_file(const std::string& path);

// Fills the served repository through a scratch clone made by the git
// client: "master" with commits writing a.txt ("one", then "two"), a branch
// "feature" from the first commit adding f.txt, an annotated tag "v1" on the
// first commit and a lightweight tag "v2" on the second.
void seed_standard(const ServedRepo& repo);

}  // namespace corvane::tools::git::testing
