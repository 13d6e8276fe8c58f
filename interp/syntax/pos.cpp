// Diagnostic texts in the Go compiler's "file:line:col: message" form.
#include "interp/syntax/pos.h"

#include <algorithm>

namespace goi::syntax {

// Formats diagnostics as text and keeps a growing list of them, whose tail from a chosen index on
// can be ordered by position in the physical file.
std::string Diagnostic::text() const {
    std::string s = filename;
    s += ':';
    s += std::to_string(pos.line);
    if (pos.col != 0) {
        s += ':';
        s += std::to_string(pos.col);
    }
    s += ": ";
    s += message;
    return s;
}

void Diagnostics::add(std::string_view filename, Pos pos, std::string message) {
    // Without a separate raw position, the reported one also serves as the sort key.
    m_list.push_back(Diagnostic{std::string(filename), pos, std::move(message), pos});
}

void Diagnostics::add(std::string_view filename, Pos pos, std::string message, Pos raw) {
    m_list.push_back(Diagnostic{std::string(filename), pos, std::move(message), raw});
}

void Diagnostics::sort_from(size_t first) {
    // An index beyond the list would put begin() + first past the end, so it is ignored.
    if (first >= m_list.size()) return;
    std::stable_sort(m_list.begin() + long(first), m_list.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.raw < b.raw; });
}

std::string Diagnostics::text() const {
    std::string s;
    for (const auto& d : m_list) {
        s += d.text();
        s += '\n';
    }
    return s;
}

}  // namespace goi::syntax
