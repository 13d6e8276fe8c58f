// The callbacks libgit2 runs during one remote operation (a clone's fetch or
// a push): credentials, progress text and the remote's per-reference push
// verdicts. Every callback catches all C++ exceptions, so none crosses
// libgit2; a caught exception fails the operation with its text.
#pragma once

#include <git2.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/git/clone.h"

namespace corvane::tools::git {

// One remote operation's callback state. install() points the callbacks at
// this object, which must outlive the operation.
class RemoteSession {
  public:
    RemoteSession(std::string user, std::string password, const ProgressSink* progress)
        : m_user(std::move(user)), m_password(std::move(password)), m_progress(progress) {}

    void install(git_remote_callbacks& callbacks);

    // Delivers a progress line still waiting for its line end.
    void finish_progress();

    // References the remote refused in a push: (reference name, status text).
    const std::vector<std::pair<std::string, std::string>>& rejections() const {
        return m_rejections;
    }

  private:
    static int on_credentials(git_credential** out, const char* url, const char* user_from_url,
                              unsigned int allowed, void* payload);
    static int on_sideband(const char* text, int len, void* payload);
    static int on_push_update(const char* refname, const char* status, void* payload);

    void take_progress(std::string_view text);

    std::string m_user;              // basic-auth user name
    std::string m_password;          // basic-auth password; never logged
    const ProgressSink* m_progress;  // null or empty: progress is dropped
    int m_credential_calls = 0;      // answered once; a second request means refusal
    std::string m_line;              // progress text since the last line end
    bool m_redraw = false;           // a carriage return came after m_line
    std::vector<std::pair<std::string, std::string>> m_rejections;
};

}  // namespace corvane::tools::git
