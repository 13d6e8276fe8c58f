// State: the job's shared key/value store and its id.
//
// Keys are exact texts (the empty text included); values are script values
// held as the script handed them over (no copy, no conversion), nil
// included. All operations may run on any number of threads at once.
//
// The entries live in collector-scanned memory, so a value whose only
// reference is held here stays alive.
//
//   auto s = corvane::state::State::make();
//   s->set("k", v);
//   s->range([](const std::string& key, go::Interface value) { ...; return true; });
#pragma once

#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/runtime/heap.h"
#include "interp/runtime/value.h"

namespace corvane::state {

class State {
public:
    // A new store with a fresh random version-4 UUID as its id.
    static std::shared_ptr<State> make();

    const std::string& id() const { return m_id; }

    // The value under key, or a nil interface when there is none.
    go::Interface get(const std::string& key) const;
    void set(const std::string& key, go::Interface value);
    // Removes key; nothing happens when it is not there.
    void remove(const std::string& key);

    // Calls f for each entry until it returns false. Not a snapshot: no key is
    // visited twice, and entries changed during the walk may or may not be
    // seen. No lock is held while f runs, so f may call any operation here.
    void range(const std::function<bool(const std::string&, go::Interface)>& f) const;

    // Every key once, in no particular order; an empty store gives an empty list.
    std::vector<std::string> keys() const;

private:
    explicit State(std::string id) : m_id(std::move(id)) {}

    using Entries =
        std::unordered_map<std::string, go::Interface, std::hash<std::string>,
                           std::equal_to<std::string>,
                           go::GcAllocator<std::pair<const std::string, go::Interface>>>;

    const std::string m_id;
    mutable std::shared_mutex m_mutex;  // guards m_entries
    Entries m_entries;
};

}  // namespace corvane::state
