// Library start-up, string arrays and error texts for the libgit2 layer.
#include "tools/git/libgit2.h"

#include <mutex>

#include "tools/git/url.h"

namespace corvane::tools::git {

void ensure_libgit2() {
    static std::once_flag once;
    std::call_once(once, [] { git_libgit2_init(); });
}

StrArray::StrArray(const std::vector<std::string>& items) {
    m_ptrs.reserve(items.size());
    // git_strarray wants non-const pointers, hence the cast. The pointers refer into the caller's
    // strings; nothing is copied.
    for (const std::string& s : items) m_ptrs.push_back(const_cast<char*>(s.c_str()));
    m_array.strings = m_ptrs.data();
    m_array.count = m_ptrs.size();
}

// Call this straight after the failing function, because a further libgit2 call on the same thread
// can replace the stored message. rc appears only in the fallback text.
goi::Error last_error(int rc) {
    const git_error* e = git_error_last();
    if (!e || !e->message || !*e->message) return goi::Error("libgit2 error " + std::to_string(rc));
    return goi::Error(scrub_credentials(e->message));
}

int fail_callback(const std::string& message) {
    git_error_set_str(GIT_ERROR_CALLBACK, message.c_str());
    return GIT_EUSER;
}

}  // namespace corvane::tools::git
