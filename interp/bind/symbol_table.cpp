// Package keys and merging of symbol tables.
#include "interp/bind/symbol_table.h"

namespace goi::bind {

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

Symbol Symbol::variable(const TypeDesc* t, void* addr) {
    Symbol s;
    s.kind = Kind::Var;
    s.type = t;
    s.addr = addr;
    return s;
}

Result<std::pair<std::string, std::string>> SymbolTable::split_key(std::string_view key) {
    auto slash = key.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == key.size())
        return Error("invalid package key \"" + std::string(key) +
                     "\": want import path, \"/\" and package name");
    return std::make_pair(std::string(key.substr(0, slash)), std::string(key.substr(slash + 1)));
}

SymbolTable::Package& SymbolTable::package(std::string_view key) {
    auto it = m_packages.find(key);
    if (it != m_packages.end()) return it->second;
    Package p;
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

Status SymbolTable::merge(const SymbolTable& other) {
    GOI_TRY(other.check_keys());
    for (const auto& [key, pkg] : other.m_packages) {
        auto it = m_packages.begin();
        while (it != m_packages.end() && it->second.path != pkg.path) ++it;
        if (it == m_packages.end()) {
            m_packages.emplace(key, pkg);
            continue;
        }
        if (it->first != key) {
            // Same import path under another package name: the later name wins.
            Package moved = std::move(it->second);
            m_packages.erase(it);
            moved.name = pkg.name;
            it = m_packages.emplace(key, std::move(moved)).first;
        }
        for (const auto& [name, sym] : pkg.symbols) it->second.symbols.insert_or_assign(name, sym);
    }
    return {};
}

const SymbolTable::Package* SymbolTable::find(std::string_view path) const {
    for (const auto& [key, pkg] : m_packages)
        if (pkg.path == path) return &pkg;
    return nullptr;
}

std::size_t SymbolTable::size() const {
    std::size_t n = 0;
    for (const auto& [key, pkg] : m_packages) n += pkg.symbols.size();
    return n;
}

}  // namespace goi::bind
