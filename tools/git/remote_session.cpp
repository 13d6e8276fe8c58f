// Credential, progress and push-status callbacks of one remote operation.
#include "tools/git/remote_session.h"

#include <exception>

#include "tools/git/libgit2.h"
#include "tools/git/url.h"

namespace corvane::tools::git {

namespace {

// Runs body, turning any exception into a failed callback with a set message.
template <typename F>
int guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        return fail_callback(e.what());
    } catch (...) {
        return fail_callback("unknown error in a Git callback");
    }
}

}  // namespace

void RemoteSession::install(git_remote_callbacks& callbacks) {
    callbacks.credentials = &RemoteSession::on_credentials;
    callbacks.sideband_progress = &RemoteSession::on_sideband;
    callbacks.push_update_reference = &RemoteSession::on_push_update;
    callbacks.payload = this;
}

int RemoteSession::on_credentials(git_credential** out, const char* url, const char*,
                                  unsigned int allowed, void* payload) {
    return guarded([&] {
        auto* self = static_cast<RemoteSession*>(payload);
        std::string where = without_user_info(url ? url : "");
        if (!(allowed & GIT_CREDENTIAL_USERPASS_PLAINTEXT))
            return fail_callback("remote '" + where +
                                 "' asks for credentials other than HTTP basic authentication");
        // libgit2 keeps the answer for the rest of the operation, so a second
        // request means the remote refused it; answering again would only
        // replay the same refusal until libgit2 gives up.
        if (self->m_credential_calls++ > 0)
            return fail_callback("authentication failed for '" + where + "'");
        return git_credential_userpass_plaintext_new(out, self->m_user.c_str(),
                                                     self->m_password.c_str());
    });
}

int RemoteSession::on_sideband(const char* text, int len, void* payload) {
    return guarded([&] {
        auto* self = static_cast<RemoteSession*>(payload);
        if (self->m_progress && *self->m_progress && len > 0)
            self->take_progress(std::string_view(text, static_cast<std::size_t>(len)));
        return 0;
    });
}

int RemoteSession::on_push_update(const char* refname, const char* status, void* payload) {
    return guarded([&] {
        auto* self = static_cast<RemoteSession*>(payload);
        if (status) self->m_rejections.emplace_back(refname ? refname : "", status);
        return 0;
    });
}

// A carriage return redraws the line: what follows it replaces the text so
// far, unless a line feed follows at once ("\r\n" is an ordinary line end).
void RemoteSession::take_progress(std::string_view text) {
    for (char c : text) {
        if (c == '\r') {
            m_redraw = true;
        } else if (c == '\n') {
            m_redraw = false;
            if (!m_line.empty()) (*m_progress)(m_line);
            m_line.clear();
        } else {
            if (m_redraw) m_line.clear();
            m_redraw = false;
            m_line.push_back(c);
        }
    }
}

void RemoteSession::finish_progress() {
    if (m_progress && *m_progress && !m_line.empty()) (*m_progress)(m_line);
    m_line.clear();
    m_redraw = false;
}

}  // namespace corvane::tools::git
