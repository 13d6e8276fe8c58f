#include "pkg/state/state.h"

#include <mutex>

#include "pkg/state/uuid.h"

namespace corvane::state {

std::shared_ptr<State> State::make() {
    go::heap_init();
    return std::shared_ptr<State>(new State(new_uuid_v4()));
}

go::Interface State::get(const std::string& key) const {
    std::shared_lock lock(m_mutex);
    auto it = m_entries.find(key);
    return it == m_entries.end() ? go::Interface{} : it->second;
}

void State::set(const std::string& key, go::Interface value) {
    std::unique_lock lock(m_mutex);
    m_entries.insert_or_assign(key, value);
}

void State::remove(const std::string& key) {
    std::unique_lock lock(m_mutex);
    m_entries.erase(key);
}

void State::range(const std::function<bool(const std::string&, go::Interface)>& f) const {
    // Walk the keys present at the start; look each one up again right before
    // its call, so a removed entry is skipped and a changed one is current.
    for (const std::string& key : keys()) {
        go::Interface value;
        {
            std::shared_lock lock(m_mutex);
            auto it = m_entries.find(key);
            if (it == m_entries.end()) continue;
            value = it->second;
        }
        if (!f(key, value)) return;
    }
}

std::vector<std::string> State::keys() const {
    std::shared_lock lock(m_mutex);
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const auto& [k, v] : m_entries) out.push_back(k);
    return out;
}

}  // namespace corvane::state
