// Objects, scopes and packages.
#include "interp/types/object.h"

#include "interp/syntax/unicode.h"

namespace goi::types {

// Decides when two Go names count as the same and resolves names through nested scopes. same_id
// asks is_exported first, so the package matters for unexported names alone. Scope::insert fills a
// map for lookup and a vector for declaration order together, and lookup climbs the parent chain,
// trying lookup_local at each level.
bool is_exported(std::string_view name) {
    if (name.empty()) return false;
    unsigned char c = name[0];
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    // Upper-case letters of the common non-ASCII alphabets (Latin-1, Latin
    // Extended-A, Greek, Cyrillic).
    int width = 0;
    char32_t r = syntax::decode_utf8(reinterpret_cast<const unsigned char*>(name.data()), name.size(), &width);
    // 0xD7 is the multiplication sign, which sits in the middle of the Latin-1 capitals.
    if (r >= 0xC0 && r <= 0xDE) return r != 0xD7;
    if (r >= 0x100 && r <= 0x17F) return r % 2 == 0;
    if (r >= 0x391 && r <= 0x3A9) return true;
    if (r >= 0x400 && r <= 0x42F) return true;
    return false;
}

bool Object::same_id(std::string_view name, const Package* pkg) const {
    if (name != m_name) return false;
    if (is_exported(name)) return true;
    // Unexported names are the same only within one package; universe
    // objects (null package) match any.
    return m_pkg == pkg || !m_pkg || !pkg || m_pkg->path() == pkg->path();
}

PkgName::PkgName(Package* pkg, std::string_view name, Package* imported)
    : Object(kKind, pkg, name, nullptr), m_imported(imported) {}

Object* Scope::lookup_local(std::string_view name) const {
    auto it = m_names.find(name);
    return it == m_names.end() ? nullptr : it->second;
}

Object* Scope::insert(Object* obj) {
    auto [it, fresh] = m_names.emplace(obj->name(), obj);
    if (!fresh) return it->second;
    m_order.push_back(obj);
    // The first scope an object enters stays its parent; a later insert elsewhere adds the name
    // there without moving the object.
    if (!obj->parent()) obj->set_parent(this);
    return nullptr;
}

Object* Scope::lookup(std::string_view name, Scope** found) const {
    for (const Scope* s = this; s; s = s->m_parent) {
        if (Object* o = s->lookup_local(name)) {
            if (found) *found = const_cast<Scope*>(s);
            return o;
        }
    }
    return nullptr;
}

}  // namespace goi::types
