// Test fixtures (see fixture.h).
#include "tools/git/fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "testing/test_env.h"

namespace corvane::tools::git::testing {

namespace fs = std::filesystem;
using corvane::testing::service_env;

// mkdtemp replaces the six X characters in place and creates the directory, so it needs the
// writable buffer of a local string; m_path takes the finished name afterwards.
TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "cvgit.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the test process.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

// m_old is read in the initializer list, before the body changes directory. The working directory
// belongs to the whole process, so other threads see the change too.
ScopedChdir::ScopedChdir(const std::string& dir) : m_old(fs::current_path().string()) {
    fs::current_path(dir);
}

ScopedChdir::~ScopedChdir() {
    std::error_code ec;
    fs::current_path(m_old, ec);
}

namespace {

// The process id separates test binaries running at the same time, and the atomic counter
// separates repositories within one process.
std::string unique_suffix() {
    static std::atomic<int> counter{0};
    return std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" +
           std::to_string(std::rand() % 100000);
}

}  // namespace

ServedRepo::ServedRepo(const std::string& prefix) {
    name = prefix + "-" + unique_suffix() + ".git";
    dir = service_env("GIT_REPOS") + "/" + name;
    url = service_env("GIT_BASE") + "/" + name;
    // Naming the branch makes the new repository's HEAD point at master, which seed_standard
    // pushes, whatever default the machine's git has. A failure here marks the test failed but
    // does not throw, so the object still exists.
    sh_ok("git init -q --bare -b master " + quote(dir));
}

ServedRepo::~ServedRepo() {
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::string ServedRepo::url_with_credentials() const {
    std::string base = service_env("GIT_BASE");
    std::size_t p = base.find("://") + 3;
    return base.substr(0, p) + git_user() + ":" + git_password() + "@" + base.substr(p) + "/" +
           name;
}

std::string git_user() { return service_env("GIT_USER"); }
std::string git_password() { return service_env("GIT_PASSWORD"); }

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        // A single-quoted shell string cannot contain a single quote, so the string is closed, an
        // escaped quote added and the string reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

Output sh(const std::string& command) {
    // The command is quoted as one argument of an inner sh, so the variables and the 2>&1 cover
    // every part of a "cd x && git y" chain and not just one part of it.
    std::string full = "GIT_TERMINAL_PROMPT=0 GIT_SSL_CAINFO=" + quote(service_env("GIT_CA_FILE")) +
                       " GIT_AUTHOR_NAME=fixture GIT_AUTHOR_EMAIL=fixture@example.invalid"
                       " GIT_COMMITTER_NAME=fixture GIT_COMMITTER_EMAIL=fixture@example.invalid"
                       " sh -c " +
                       quote(command) + " 2>&1";
    FILE* p = popen(full.c_str(), "r");
    if (!p) throw std::runtime_error("popen failed");
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    int status = pclose(p);
    // A command that did not exit normally, such as one killed by a signal, gives -1, which sh_ok
    // counts as a failure.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

std::string sh_ok(const std::string& command) {
    Output out = sh(command);
    if (out.status != 0)
        ADD_FAILURE() << "command failed (" << out.status << "): " << command << "\n" << out.text;
    // Just one line feed goes; further blank lines at the end stay in the result.
    if (!out.text.empty() && out.text.back() == '\n') out.text.pop_back();
    return out.text;
}

void write_file(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so a git command
    // run next sees the whole text.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void seed_standard(const ServedRepo& repo) {
    TempDir scratch;
    std::string w = scratch / "w";
    sh_ok("git clone -q " + quote(repo.dir) + " " + quote(w));
    write_file(w + "/a.txt", "one\n");
    // The tag v1 and the branch feature are created before the second commit, which fixes both to
    // the first one. Each sh_ok starts a new shell, so the cd has to be repeated every time.
    sh_ok("cd " + quote(w) +
          " && git add a.txt && git commit -qm first && git tag -a v1 -m 'tag v1'"
          " && git branch feature");
    write_file(w + "/a.txt", "two\n");
    sh_ok("cd " + quote(w) + " && git commit -qam second && git tag v2");
    sh_ok("cd " + quote(w) + " && git checkout -q feature");
    write_file(w + "/f.txt", "feature\n");
    // Only what is pushed here outlives the function, since scratch deletes the clone on return.
    sh_ok("cd " + quote(w) +
          " && git add f.txt && git commit -qm feature && git push -q origin master feature"
          " --tags");
}

}  // namespace corvane::tools::git::testing
