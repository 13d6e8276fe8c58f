// The environment scripts see: an interpreter's private map when one is
// installed for the calling goroutine's scheduler, else the process's own
// (guarded by one mutex, since setenv/getenv are not thread-safe).
#include <cstdlib>
#include <cerrno>
#include <cstring>

#include "interp/runtime/goroutine.h"
#include "interp/runtime/scheduler.h"
#include "interp/stdlib/os/os.h"

// Declared at global scope because goi::stdlib::os defines a function of the same name; the
// listing below has to write ::environ to reach the process's array.
extern char** environ;

namespace goi::stdlib::os {

namespace {

// Guards only the map from scheduler to environment. The variables inside an Environment are
// guarded by its own mu, so this lock is held just long enough to copy a shared_ptr.
std::mutex g_views_mu;
std::map<const go::Scheduler*, std::shared_ptr<Environment>>& views() {
    static std::map<const go::Scheduler*, std::shared_ptr<Environment>> v;
    return v;
}

std::mutex g_process_mu;

// Null means the process's own environment applies: off a goroutine, without a scheduler, or with
// nothing installed. The returned shared_ptr keeps the map alive even if set_environment replaces
// it while the caller still uses it.
std::shared_ptr<Environment> current_env() {
    go::Goroutine* g = go::current_goroutine();
    if (!g || !g->sched) return nullptr;
    std::lock_guard lock(g_views_mu);
    auto it = views().find(g->sched);
    return it == views().end() ? nullptr : it->second;
}

// An '=' would blur where the name ends in "k=v", and a NUL would cut the name short in c_str().
bool valid_key(std::string_view k) {
    return !k.empty() && k.find('=') == std::string_view::npos && k.find('\0') == std::string_view::npos;
}

bool special_var(char c) {
    return c == '*' || c == '#' || c == '$' || c == '@' || c == '!' || c == '?' || c == '-' || (c >= '0' && c <= '9');
}

bool alnum(char c) {
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The name after a '$' and how many bytes it spans; an empty name with a
// width is bad syntax, eaten.
std::pair<std::string_view, std::size_t> shell_name(std::string_view s) {
    // s must not be empty, which expand ensures. Widths count from the byte after the '$'.
    if (s[0] == '{') {
        if (s.size() > 2 && special_var(s[1]) && s[2] == '}') return {s.substr(1, 1), 3};
        // Between braces everything up to the first '}' is the name, unchecked: "{a-b}" names
        // "a-b", width 5.
        for (std::size_t i = 1; i < s.size(); ++i) {
            if (s[i] == '}') {
                if (i == 1) return {{}, 2};
                return {s.substr(1, i - 1), i + 1};
            }
        }
        // With no closing brace only the '{' is eaten, so "${abc" expands to "abc".
        return {{}, 1};
    }
    // A special name is one byte long: "$12" is the variable "1" followed by a literal "2".
    if (special_var(s[0])) return {s.substr(0, 1), 1};
    std::size_t i = 0;
    while (i < s.size() && alnum(s[i])) ++i;
    return {s.substr(0, i), i};
}

}  // namespace

std::mutex g_inputs_mu;
std::map<const go::Scheduler*, std::shared_ptr<InputFn>>& inputs() {
    static std::map<const go::Scheduler*, std::shared_ptr<InputFn>> v;
    return v;
}

void set_stdin(const go::Scheduler* s, InputFn fn) {
    std::lock_guard lock(g_inputs_mu);
    if (fn) inputs()[s] = std::make_shared<InputFn>(std::move(fn));
    else inputs().erase(s);
}

// False means no input function is installed for the caller, and *got is then left untouched.
bool read_stdin(char* buf, std::size_t n, std::int64_t* got) {
    go::Goroutine* g = go::current_goroutine();
    if (!g || !g->sched) return false;
    std::shared_ptr<InputFn> fn;
    {
        std::lock_guard lock(g_inputs_mu);
        auto it = inputs().find(g->sched);
        if (it == inputs().end()) return false;
        fn = it->second;
    }
    // The lock is already released here: the function may wait long for input, and holding
    // g_inputs_mu would stall other readers and set_stdin. The copied shared_ptr keeps the
    // function alive meanwhile.
    go::BlockingCall blocking;
    *got = (*fn)(buf, n);
    return true;
}

void set_environment(const go::Scheduler* s, std::shared_ptr<Environment> env) {
    std::lock_guard lock(g_views_mu);
    if (env) views()[s] = std::move(env);
    else views().erase(s);
}

std::optional<std::string> lookup_env(std::string_view key) {
    if (auto e = current_env()) {
        std::lock_guard lock(e->mu);
        auto it = e->vars.find(std::string(key));
        if (it == e->vars.end()) return std::nullopt;
        return it->second;
    }
    std::lock_guard lock(g_process_mu);
    // getenv points into storage that a later setenv may change, so the value is copied before the
    // lock is released.
    const char* v = std::getenv(std::string(key).c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

int set_env(std::string_view key, std::string_view value) {
    // Checked before the environment is chosen, so a private map refuses the same names and values
    // as the process's.
    if (!valid_key(key) || value.find('\0') != std::string_view::npos) return EINVAL;
    if (auto e = current_env()) {
        std::lock_guard lock(e->mu);
        e->vars[std::string(key)] = std::string(value);
        return 0;
    }
    std::lock_guard lock(g_process_mu);
    return ::setenv(std::string(key).c_str(), std::string(value).c_str(), 1) == 0 ? 0 : errno;
}

void unset_env(std::string_view key) {
    if (auto e = current_env()) {
        std::lock_guard lock(e->mu);
        e->vars.erase(std::string(key));
        return;
    }
    std::lock_guard lock(g_process_mu);
    ::unsetenv(std::string(key).c_str());
}

void clear_env() {
    if (auto e = current_env()) {
        std::lock_guard lock(e->mu);
        e->vars.clear();
        return;
    }
    std::lock_guard lock(g_process_mu);
    ::clearenv();
}

std::vector<std::string> environ() {
    std::vector<std::string> out;
    if (auto e = current_env()) {
        std::lock_guard lock(e->mu);
        for (const auto& [k, v] : e->vars) out.push_back(k + "=" + v);
        return out;
    }
    std::lock_guard lock(g_process_mu);
    for (char** p = ::environ; p && *p; ++p) out.emplace_back(*p);
    return out;
}

// i marks the start of text not yet copied while j scans. For "a$b-c": at j=1 "a" is copied, b is
// mapped with width 1, i becomes 3, and the tail "-c" is added after the loop. A '$' in last place
// stays literal.
std::string expand(std::string_view s, const std::function<std::string(std::string_view)>& mapping) {
    std::string buf;
    bool changed = false;
    std::size_t i = 0;
    for (std::size_t j = 0; j < s.size(); ++j) {
        if (s[j] == '$' && j + 1 < s.size()) {
            changed = true;
            buf.append(s.substr(i, j - i));
            auto [name, w] = shell_name(s.substr(j + 1));
            if (name.empty() && w > 0) {
                // bad syntax: eaten
            } else if (name.empty()) {
                buf += '$';
            } else {
                buf += mapping(name);
            }
            // j now rests on the last byte of the name; the loop's own increment steps past it.
            j += w;
            i = j + 1;
        }
    }
    if (!changed) return std::string(s);
    if (i < s.size()) buf.append(s.substr(i));
    return buf;
}

std::string errno_text(int e) {
    switch (e) {
#define GOI_ERRNO(n, text) \
    case n: return text;
#include "interp/stdlib/os/errno.def"
#undef GOI_ERRNO
        default: return "errno " + std::to_string(e);
    }
}

}  // namespace goi::stdlib::os
