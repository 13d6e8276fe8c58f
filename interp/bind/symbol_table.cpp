// Package keys and merging of symbol tables.
#include "interp/bind/symbol_table.h"

#include <deque>
#include <mutex>

#include "interp/bind/lazy_packages.h"

namespace goi::bind {

// Packages merged from several sources, made on first lookup. Views handed
// out stay alive until the table dies, also after the table changes.
struct SymbolTable::Cache {
    // Guards the other members; find, packages and changed hold it while they use them.
    std::mutex mu;
    std::map<std::string, const Package*, std::less<>> merged;  // by import path
    const PackageMap* all = nullptr;
    // Deques, because adding at the end leaves references to existing elements valid, and merged
    // and all point into them. They only grow while the cache lives.
    std::deque<Package> packages;
    std::deque<PackageMap> maps;
};

SymbolTable::SymbolTable() = default;
// The cache is not copied, since its pointers lead into the other table's deques; the copy builds
// its own when needed.
SymbolTable::SymbolTable(const SymbolTable& other) : m_packages(other.m_packages), m_lazy(other.m_lazy) {}
SymbolTable& SymbolTable::operator=(const SymbolTable& other) {
    if (this != &other) {
        m_packages = other.m_packages;
        m_lazy = other.m_lazy;
        changed();
    }
    return *this;
}
// Defaulted here and not in the class, because destroying the owned Cache needs its complete type.
SymbolTable::SymbolTable(SymbolTable&&) noexcept = default;
SymbolTable& SymbolTable::operator=(SymbolTable&&) noexcept = default;
SymbolTable::~SymbolTable() = default;

SymbolTable::Cache& SymbolTable::cache() const {
    // Made when the table is filled (single-threaded), or by the first
    // reader of a table whose fill never needed it.
    static std::mutex make_mu;
    // One lock shared by all tables, covering only the creation of the cache; its contents are
    // guarded by Cache::mu.
    std::lock_guard lock(make_mu);
    if (!m_cache) m_cache = std::make_unique<Cache>();
    return *m_cache;
}

// Forgets which views are current but keeps the packages and maps behind them, so pointers handed
// out earlier stay valid with their old contents.
void SymbolTable::changed() {
    if (!m_cache) return;
    std::lock_guard lock(m_cache->mu);
    m_cache->merged.clear();
    m_cache->all = nullptr;
}

Symbol Symbol::function(const TypeDesc* sig, const vm::Function* fn) {
    Symbol s;
    s.kind = Kind::Func;
    s.type = sig;
    s.fn = fn;
    return s;
}

Symbol Symbol::type_name(const TypeDesc* t) {
    Symbol s;
    s.kind = Kind::Type;
    s.type = t;
    return s;
}

Symbol Symbol::constant(const TypeDesc* t, constant::Value v) {
    Symbol s;
    s.kind = Kind::Const;
    s.type = t;
    s.value = std::move(v);
    return s;
}

// Only the address is kept, so the variable must live as long as the symbol is used.
Symbol Symbol::variable(const TypeDesc* t, void* addr) {
    Symbol s;
    s.kind = Kind::Var;
    s.type = t;
    s.addr = addr;
    return s;
}

// Splits at the last slash, since import paths contain slashes themselves: "net/http/http" gives
// "net/http" and "http". A key with no slash, with its only slash in front, or with nothing after
// the last one is an error.
Result<std::pair<std::string, std::string>> SymbolTable::split_key(std::string_view key) {
    auto slash = key.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == key.size())
        return Error("invalid package key \"" + std::string(key) +
                     "\": want import path, \"/\" and package name");
    return std::make_pair(std::string(key.substr(0, slash)), std::string(key.substr(slash + 1)));
}

SymbolTable::Package& SymbolTable::package(std::string_view key) {
    // Runs even when the package exists, because the caller gets a reference it can write through.
    // Call package() again before adding symbols later, or a view merged in between will lack
    // them.
    changed();
    auto it = m_packages.find(key);
    if (it != m_packages.end()) return it->second;
    Package p;
    // A malformed key still makes an entry, with path and name left empty; check_keys reports it
    // later.
    if (auto parts = split_key(key); parts.ok()) {
        p.path = parts.value().first;
        p.name = parts.value().second;
    }
    return m_packages.emplace(std::string(key), std::move(p)).first->second;
}

Status SymbolTable::check_keys() const {
    for (const auto& [key, pkg] : m_packages) GOI_TRY(split_key(key));
    return {};
}

void SymbolTable::merge_into(PackageMap& into, const PackageMap& from) {
    for (const auto& [key, pkg] : from) {
        // Packages are matched by import path and not by key, because the key also holds the
        // package name.
        auto it = into.begin();
        while (it != into.end() && it->second.path != pkg.path) ++it;
        if (it == into.end()) {
            into.emplace(key, pkg);
            continue;
        }
        if (it->first != key) {
            // Same import path under another package name: the later name wins.
            Package moved = std::move(it->second);
            // The package was moved out first, since erasing destroys the entry and invalidates
            // the iterator.
            into.erase(it);
            moved.name = pkg.name;
            it = into.emplace(key, std::move(moved)).first;
        }
        for (const auto& [name, sym] : pkg.symbols) it->second.symbols.insert_or_assign(name, sym);
    }
}

void SymbolTable::add_lazy(const LazyPackages& lib) {
    changed();
    // find ranks the table's own packages above lazy ones. A library added after own packages
    // exist must win over them, so it is filled and merged at once. Otherwise only its address is
    // kept, and it must outlive the table.
    if (m_packages.empty()) {
        m_lazy.push_back(&lib);
        return;
    }
    for (const SymbolTable* t : lib.fill_all()) merge_into(m_packages, t->m_packages);
}

Status SymbolTable::merge(const SymbolTable& other) {
    // Checked before anything changes, so a bad key in other leaves this table as it was.
    GOI_TRY(other.check_keys());
    // Lazy libraries go first because other's own packages take precedence over them.
    for (const LazyPackages* lib : other.m_lazy) add_lazy(*lib);
    changed();
    merge_into(m_packages, other.m_packages);
    return {};
}

const SymbolTable::Package* SymbolTable::find_own(std::string_view path) const {
    for (const auto& [key, pkg] : m_packages)
        if (pkg.path == path) return &pkg;
    return nullptr;
}

const SymbolTable::Package* SymbolTable::find(std::string_view path) const {
    const Package* own = find_own(path);
    // Without lazy libraries, or with just one source below, the result points at the source
    // package itself and nothing is copied.
    if (m_lazy.empty()) return own;
    std::vector<const Package*> sources;  // oldest first
    for (const LazyPackages* lib : m_lazy)
        if (const Package* p = lib->find(path)) sources.push_back(p);
    if (own) sources.push_back(own);
    if (sources.size() <= 1) return sources.empty() ? nullptr : sources[0];
    Cache& c = cache();
    std::lock_guard lock(c.mu);
    if (auto it = c.merged.find(path); it != c.merged.end()) return it->second;
    // Starts from a copy of the oldest source and lets newer ones overwrite it: if a library and
    // the table both define X, the table's own X remains.
    Package& merged = c.packages.emplace_back(*sources[0]);
    for (std::size_t i = 1; i < sources.size(); ++i) {
        merged.name = sources[i]->name;  // the later name wins
        for (const auto& [name, sym] : sources[i]->symbols) merged.symbols.insert_or_assign(name, sym);
    }
    c.merged.emplace(std::string(path), &merged);
    return &merged;
}

// With lazy libraries present, this fills every one of them, which find avoids by asking for a
// single path.
const SymbolTable::PackageMap& SymbolTable::packages() const {
    if (m_lazy.empty()) return m_packages;
    Cache& c = cache();
    std::lock_guard lock(c.mu);
    if (c.all) return *c.all;
    PackageMap& all = c.maps.emplace_back();
    for (const LazyPackages* lib : m_lazy)
        for (const SymbolTable* t : lib->fill_all()) merge_into(all, t->m_packages);
    merge_into(all, m_packages);
    // Set only once the merge is complete; later calls return this same map until changed() resets
    // it.
    c.all = &all;
    return all;
}

// Takes names from the libraries without filling them. A path keeps its first position but its
// last name: "a/b" seen as "b" and then "c" gives one pair, ("a/b", "c").
std::vector<std::pair<std::string, std::string>> SymbolTable::package_names() const {
    std::vector<std::pair<std::string, std::string>> out;
    auto put = [&](const std::string& path, const std::string& name) {
        for (auto& [p, n] : out)
            if (p == path) {
                n = name;  // the later name wins
                return;
            }
        out.emplace_back(path, name);
    };
    for (const LazyPackages* lib : m_lazy)
        for (const auto& [path, name] : lib->names()) put(path, name);
    for (const auto& [key, pkg] : m_packages) put(pkg.path, pkg.name);
    return out;
}

// Counts symbols and not packages, and fills all lazy libraries by going through packages().
std::size_t SymbolTable::size() const {
    std::size_t n = 0;
    for (const auto& [key, pkg] : packages()) n += pkg.symbols.size();
    return n;
}

}  // namespace goi::bind
