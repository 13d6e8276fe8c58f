// Groups of host packages filled on first use.
#include "interp/bind/lazy_packages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace goi::bind {

namespace {

// Keeps host packages in groups whose symbol tables are built only when one of their packages is
// first looked up. Declaring a group records its keys and the groups it needs; a lookup maps the
// path to its group, and ensure fills the needed groups first, then the group itself. One
// process-wide recursive lock serialises fills across libraries, while finished groups are read
// without it. Broken declarations abort the process.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bind: lazy packages: %s\n", what.c_str());
    std::abort();
}

std::mutex g_libraries_mu;

// Held while any group fills; the count lets lookups skip it when none does.
std::recursive_mutex& fill_lock() {
    // Never destroyed, so it stays usable during static destruction; recursive because ensure
    // calls itself for needed groups while holding it.
    static auto* mu = new std::recursive_mutex();
    return *mu;
}
std::atomic<int> g_filling{0};
std::vector<const LazyPackages*>& libraries() {
    static auto* all = new std::vector<const LazyPackages*>();
    return *all;
}

}  // namespace

LazyPackages::LazyPackages() {
    std::lock_guard lock(g_libraries_mu);
    libraries().push_back(this);
}

LazyPackages::~LazyPackages() {
    std::lock_guard lock(g_libraries_mu);
    auto& all = libraries();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void LazyPackages::fill_every_library() {
    std::vector<const LazyPackages*> all;
    {
        std::lock_guard lock(g_libraries_mu);
        // Copied so that the registry mutex is released before any fill runs.
        all = libraries();
    }
    std::lock_guard lock(fill_lock());
    for (const LazyPackages* lib : all) {
        for (std::size_t g = 0; g < lib->m_groups.size(); ++g)
            if (!lib->m_groups[g].filling) lib->ensure(static_cast<int>(g));
    }
}

void LazyPackages::wait_for_other_fills() {
    if (g_filling.load(std::memory_order_acquire) == 0) return;
    std::lock_guard lock(fill_lock());  // this thread's own fill holds it already
}

int LazyPackages::group(std::vector<std::string> keys, Fill fill, std::vector<int> needs) {
    int g = static_cast<int>(m_groups.size());
    // A group may need only groups declared before it: the third, numbered 2, can name 0 or 1.
    // This rules out cycles, so the recursion in ensure ends.
    for (int n : needs)
        if (n < 0 || n >= g) fail("group " + std::to_string(g) + " needs an undeclared group");
    for (const std::string& key : keys) {
        auto parts = SymbolTable::split_key(key);
        if (!parts.ok()) fail(parts.error().message());
        if (!m_by_path.emplace(parts.value().first, g).second)
            fail("package " + parts.value().first + " is declared by two groups");
    }
    Group& gr = m_groups.emplace_back();
    gr.keys = std::move(keys);
    gr.fill = fill;
    gr.needs = std::move(needs);
    return g;
}

const SymbolTable& LazyPackages::ensure(int g) const {
    Group& gr = m_groups[static_cast<std::size_t>(g)];
    // Pairs with the release store at the end: a thread that sees done also sees the complete
    // table.
    if (gr.done.load(std::memory_order_acquire)) return gr.table;
    std::lock_guard lock(fill_lock());
    // Another thread may have finished the group while this one waited. If filling is set, the
    // caller is the filling thread itself, as the lock is held throughout, and it gets the partly
    // built table instead of a second fill.
    if (gr.done.load(std::memory_order_relaxed) || gr.filling) return gr.table;
    gr.filling = true;
    for (int n : gr.needs) ensure(n);
    g_filling.fetch_add(1, std::memory_order_acq_rel);
    gr.fill(gr.table);
    g_filling.fetch_sub(1, std::memory_order_acq_rel);
    gr.filling = false;
    // The fill must have made exactly what the group promised.
    for (const auto& [key, pkg] : gr.table.packages())
        if (std::find(gr.keys.begin(), gr.keys.end(), key) == gr.keys.end())
            fail("a fill made undeclared package " + key);
    for (const std::string& key : gr.keys)
        if (!gr.table.packages().count(key)) fail("a fill did not make declared package " + key);
    gr.done.store(true, std::memory_order_release);
    return gr.table;
}

// An unknown path returns null without filling anything.
const SymbolTable::Package* LazyPackages::find(std::string_view path) const {
    auto it = m_by_path.find(path);
    if (it == m_by_path.end()) return nullptr;
    return ensure(it->second).find(path);
}

std::vector<std::pair<std::string, std::string>> LazyPackages::names() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Group& g : m_groups)
        for (const std::string& key : g.keys) {
            auto parts = SymbolTable::split_key(key);
            // The result needs no check, since group already aborted on keys that do not split.
            out.push_back(parts.value());
        }
    return out;
}

std::vector<const SymbolTable*> LazyPackages::fill_all() const {
    std::vector<const SymbolTable*> out;
    for (std::size_t g = 0; g < m_groups.size(); ++g) out.push_back(&ensure(static_cast<int>(g)));
    return out;
}

int LazyPackages::filled_groups() const {
    int n = 0;
    for (const Group& g : m_groups) n += g.done.load() ? 1 : 0;
    return n;
}

int LazyPackages::groups_needed(std::string_view path) const {
    auto it = m_by_path.find(path);
    if (it == m_by_path.end()) return 0;
    std::vector<bool> seen(m_groups.size());
    std::vector<int> todo{it->second};
    int n = 0;
    while (!todo.empty()) {
        int g = todo.back();
        todo.pop_back();
        // A group reached by two routes counts once: if 2 needs 0 and 1, and 1 needs 0, the second
        // 0 popped is skipped and the answer is 3.
        if (seen[static_cast<std::size_t>(g)]) continue;
        seen[static_cast<std::size_t>(g)] = true;
        ++n;
        for (int need : m_groups[static_cast<std::size_t>(g)].needs) todo.push_back(need);
    }
    return n;
}

bool LazyPackages::filled(std::string_view path) const {
    auto it = m_by_path.find(path);
    return it != m_by_path.end() && m_groups[static_cast<std::size_t>(it->second)].done.load();
}

}  // namespace goi::bind
