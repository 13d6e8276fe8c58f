// Source positions and diagnostics of the front end.
//
// A Pos is a line and a column, both counted from 1; the column counts bytes,
// as the Go compiler does (a tab is one column, "é" two). Line 0 means "no
// position". The file a Pos belongs to is the File (or Diagnostic) holding it.
// Diagnostics collect (file, position, message) triples in the order they
// were found; nothing in the front end throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace goi::syntax {

struct Pos {
    uint32_t line = 0;  // 1-based; 0 = unknown
    uint32_t col = 0;   // 1-based byte column

    bool known() const { return line != 0; }
    friend bool operator==(Pos a, Pos b) { return a.line == b.line && a.col == b.col; }
    friend bool operator!=(Pos a, Pos b) { return !(a == b); }
    friend bool operator<(Pos a, Pos b) {
        return a.line < b.line || (a.line == b.line && a.col < b.col);
    }
};

// One error (or other finding) at a position.
struct Diagnostic {
    std::string filename;  // as given to the parser, or as a //line directive says
    Pos pos;               // as reported: after //line directives; col 0 = unknown
    std::string message;   // "syntax error: unexpected newline, expected comma or )"
    Pos raw;               // in the file itself, ignoring //line (orders diagnostics)

    // "file:line:col: message", the Go compiler's form ("file:line: message"
    // when the column is unknown).
    std::string text() const;
};

// An ordered list of diagnostics, shared by the parser and later layers.
class Diagnostics {
public:
    void add(std::string_view filename, Pos pos, std::string message);
    // With a position remapped by a //line directive: raw is where it is.
    void add(std::string_view filename, Pos pos, std::string message, Pos raw);
    const std::vector<Diagnostic>& list() const { return m_list; }
    size_t size() const { return m_list.size(); }
    bool empty() const { return m_list.empty(); }
    void clear() { m_list.clear(); }

    // Sorts the diagnostics from index `first` on by raw position (stable).
    void sort_from(size_t first);

    // Every diagnostic's text(), one a line, each ending in "\n".
    std::string text() const;

private:
    std::vector<Diagnostic> m_list;
};

}  // namespace goi::syntax
