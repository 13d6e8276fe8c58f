// Comments of a decoded document: libyaml does not report them, so they
// are found in the text (outside the document's scalars, whose places the
// decoder records) and attached to the nodes by layout.
#include "pkg/yaml/comments.h"

#include <cstring>

namespace corvane::yaml {

namespace {

struct Comment {
    int line = 0, column = 0;  // from 1; the column in characters, as libyaml counts
    bool own_line = false;     // nothing but blanks before it on its line
    bool blank_after = false;  // the line after it is blank (or there is none)
    bool blank_before = false; // the line before it is blank
    std::string text;          // from '#' to the end of the line, trailing blanks cut
};

bool line_is_blank(std::string_view text, size_t at) {
    for (; at < text.size() && text[at] != '\n'; at++)
        if (text[at] != ' ' && text[at] != '\t' && text[at] != '\r') return false;
    return true;
}

// The comments up to character `to`: '#' outside every scalar (spans, in
// characters), at the start of a line or after a blank. Moves the cursor.
std::vector<Comment> find_comments(std::string_view text, size_t to, TextCursor& c,
                                   const std::vector<std::pair<size_t, size_t>>& spans) {
    std::vector<Comment> out;
    if (!std::memchr(text.data() + c.byte, '#', text.size() - c.byte)) {
        // No comment from here on: just move the cursor (lines are not needed).
        return out;
    }
    size_t span = 0;
    while (c.byte < text.size() && c.chars < to) {
        unsigned char ch = static_cast<unsigned char>(text[c.byte]);
        if (ch == '#') {
            while (span < spans.size() && spans[span].second <= c.chars) span++;
            bool in_scalar = span < spans.size() && spans[span].first <= c.chars;
            unsigned char before = c.byte > 0 ? static_cast<unsigned char>(text[c.byte - 1]) : '\n';
            if (!in_scalar &&
                (before == ' ' || before == '\t' || before == '\n' || before == '\r')) {
                Comment k;
                k.line = c.line;
                k.column = static_cast<int>(c.chars - c.line_start_chars) + 1;
                k.own_line = c.blanks_only;
                size_t eol = text.find('\n', c.byte);
                if (eol == std::string_view::npos) eol = text.size();
                std::string_view body = text.substr(c.byte, eol - c.byte);
                while (!body.empty() &&
                       (body.back() == ' ' || body.back() == '\t' || body.back() == '\r'))
                    body.remove_suffix(1);
                k.text = std::string(body);
                k.blank_after = eol >= text.size() || line_is_blank(text, eol + 1);
                size_t bol = text.rfind('\n', c.byte - (c.byte > 0 ? 1 : 0));
                if (bol != std::string_view::npos && bol > 0) {
                    size_t prev = text.rfind('\n', bol - 1);
                    k.blank_before = line_is_blank(text, prev == std::string_view::npos ? 0 : prev + 1);
                }
                out.push_back(std::move(k));
                // On to the line break, counting the comment's characters.
                for (; c.byte < eol; c.byte++)
                    if ((static_cast<unsigned char>(text[c.byte]) & 0xC0) != 0x80) c.chars++;
                continue;
            }
        }
        if (ch == '\n') {
            c.line++;
            c.line_start_chars = c.chars + 1;
            c.blanks_only = true;
        } else if (ch != ' ' && ch != '\t') {
            c.blanks_only = false;
        }
        if ((ch & 0xC0) != 0x80) c.chars++;
        c.byte++;
    }
    return out;
}

// A place comments attach to: a mapping key, a sequence item or the root.
struct Slot {
    Node* node;
    int line, column;
};

// slot_column: for an item of a block sequence, the column of its "-".
void collect_slots(Node& n, bool slot, int slot_column, std::vector<Slot>& slots, std::vector<Slot>& scalars) {
    const Presentation* p = n.presentation();
    bool alias = p && !p->alias.empty();
    int line = alias ? p->alias_line : n.line(), col = alias ? p->alias_column : n.column();
    if (slot) slots.push_back({&n, line, slot_column ? slot_column : col});
    if (n.is_scalar() || alias) {
        scalars.push_back({&n, line, col});
        return;
    }
    bool map = n.kind() == Node::Kind::Mapping;
    bool flow = p && (p->style & Presentation::kFlow);
    int item_column = !map && !flow ? col : 0;
    for (size_t i = 0; i < n.content().size(); i++)
        collect_slots(n.content()[i], !map || i % 2 == 0, item_column, slots, scalars);
    // A flow collection ends on its line after its items: a comment after
    // it is the collection's.
    if (flow) scalars.push_back({&n, line, col});
}

}  // namespace

void attach_comments(Node& root, std::string_view text, size_t to, TextCursor& cursor,
                     const std::vector<std::pair<size_t, size_t>>& spans) {
    std::vector<Comment> comments = find_comments(text, to, cursor, spans);
    if (comments.empty()) return;
    std::vector<Slot> slots, scalars;
    collect_slots(root, true, 0, slots, scalars);
    int first_line = slots.empty() ? 0 : slots.front().line;
    for (size_t i = 0; i < comments.size();) {
        const Comment& c = comments[i];
        if (!c.own_line) {
            Node* last = nullptr;
            for (const Slot& s : scalars)
                if (s.line == c.line) last = s.node;
            if (last) last->mutable_presentation().line_comment = c.text;
            i++;
            continue;
        }
        // A block of comment lines, one after the other.
        size_t j = i + 1;
        std::string block = c.text;
        while (j < comments.size() && comments[j].own_line &&
               comments[j].line == comments[j - 1].line + 1)
            block += "\n" + comments[j++].text;
        int end = comments[j - 1].line;
        bool blank_after = comments[j - 1].blank_after;
        Node* next = nullptr;  // the entry right below the block
        const Slot* after = nullptr;  // the first entry after it at all
        for (const Slot& s : slots) {
            if (s.node == &root || s.line <= end) continue;
            if (!after) after = &s;
            if (s.line == end + 1) next = s.node;
            if (after) break;
        }
        auto foot_of_previous = [&] {
            Node* prev = nullptr;
            for (const Slot& s : slots)
                if (s.line < c.line && s.column <= c.column && s.node != &root) prev = s.node;
            if (prev) prev->mutable_presentation().foot_comment = block;
        };
        if (end < first_line && blank_after) {
            root.mutable_presentation().document_comment = block;
        } else if (!blank_after && next) {
            // Right above an entry: its head, unless the entry is further
            // left (the block closes the entries above).
            if (after->column < c.column) foot_of_previous();
            else next->mutable_presentation().head_comment = block;
        } else if (blank_after && c.blank_before && after) {
            // Blank lines on both sides: the next entry's head, the blank
            // line kept as a last empty line.
            after->node->mutable_presentation().head_comment = block + "\n";
        } else {
            foot_of_previous();
        }
        i = j;
    }
}

}  // namespace corvane::yaml
