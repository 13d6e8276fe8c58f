// The YAML emitter behind encode(). It walks the Node tree and keeps the
// small cursor state of a YAML writer (column, current indent, whether the
// last character written was white space or part of an indentation), which
// decides where line breaks and blanks go. Each scalar is first analysed for
// the characters it holds; the style the value asks for (plain, literal,
// double-quoted) is then lowered to the nearest style that can carry it.
#include "pkg/yaml/encode.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "pkg/yaml/resolve.h"
#include "pkg/yaml/utf8.h"

namespace corvane::yaml {
namespace {

enum class Style { Plain, SingleQuoted, DoubleQuoted, Literal, Folded };

// What the characters of a scalar allow.
struct Analysis {
    bool multiline = false;
    bool flow_plain_allowed = false;
    bool block_plain_allowed = false;
    bool single_quoted_allowed = false;
    bool block_allowed = false;
};

// --- character classes over UTF-8 bytes (s[i] starts a character) ---

size_t char_width(unsigned char c) {
    if ((c & 0x80) == 0) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

unsigned char at(std::string_view s, size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

bool is_space(std::string_view s, size_t i) { return at(s, i) == ' '; }

bool is_break(std::string_view s, size_t i) {
    unsigned char c = at(s, i);
    return c == '\r' || c == '\n' || (c == 0xC2 && at(s, i + 1) == 0x85) ||
           (c == 0xE2 && at(s, i + 1) == 0x80 && (at(s, i + 2) == 0xA8 || at(s, i + 2) == 0xA9));
}

bool is_blank(std::string_view s, size_t i) { return at(s, i) == ' ' || at(s, i) == '\t'; }

bool is_blankz(std::string_view s, size_t i) {
    return is_blank(s, i) || is_break(s, i) || i >= s.size() || at(s, i) == 0;
}

bool is_bom(std::string_view s, size_t i) {
    return at(s, i) == 0xEF && at(s, i + 1) == 0xBB && at(s, i + 2) == 0xBF;
}

// Printable characters: line feed, ASCII graphics and blank, and the Basic
// Multilingual Plane above U+00A0 without surrogates, BOM, U+FFFE, U+FFFF.
// Characters beyond U+FFFF count as not printable and get escaped.
bool is_printable(std::string_view s, size_t i) {
    unsigned char c = at(s, i), c1 = at(s, i + 1), c2 = at(s, i + 2);
    return c == 0x0A || (c >= 0x20 && c <= 0x7E) || (c == 0xC2 && c1 >= 0xA0) ||
           (c > 0xC2 && c < 0xED) || (c == 0xED && c1 < 0xA0) || c == 0xEE ||
           (c == 0xEF && !(c1 == 0xBB && c2 == 0xBF) &&
            !(c1 == 0xBF && (c2 == 0xBE || c2 == 0xBF)));
}

Analysis analyze(std::string_view value) {
    Analysis a;
    if (value.empty()) {
        a.block_plain_allowed = true;
        a.single_quoted_allowed = true;
        return a;
    }
    bool block_indicators = false, flow_indicators = false, line_breaks = false;
    bool special_characters = false, tab_characters = false;
    bool leading_space = false, leading_break = false, trailing_space = false;
    bool trailing_break = false, break_space = false, space_break = false;
    bool previous_space = false, previous_break = false;

    if (value.starts_with("---") || value.starts_with("...")) {
        block_indicators = true;
        flow_indicators = true;
    }
    bool preceded_by_whitespace = true;
    for (size_t i = 0; i < value.size();) {
        size_t w = char_width(at(value, i));
        bool followed_by_whitespace = i + w >= value.size() || is_blank(value, i + w);
        char c = value[i];
        if (i == 0) {
            switch (c) {
                case '#':
                case ',':
                case '[':
                case ']':
                case '{':
                case '}':
                case '&':
                case '*':
                case '!':
                case '|':
                case '>':
                case '\'':
                case '"':
                case '%':
                case '@':
                case '`':
                    flow_indicators = block_indicators = true;
                    break;
                case '?':
                case ':':
                    flow_indicators = true;
                    if (followed_by_whitespace) block_indicators = true;
                    break;
                case '-':
                    if (followed_by_whitespace) flow_indicators = block_indicators = true;
                    break;
                default:
                    break;
            }
        } else {
            switch (c) {
                case ',':
                case '?':
                case '[':
                case ']':
                case '{':
                case '}':
                    flow_indicators = true;
                    break;
                case ':':
                    flow_indicators = true;
                    if (followed_by_whitespace) block_indicators = true;
                    break;
                case '#':
                    if (preceded_by_whitespace) flow_indicators = block_indicators = true;
                    break;
                default:
                    break;
            }
        }
        if (c == '\t') {
            tab_characters = true;
        } else if (!is_printable(value, i)) {
            special_characters = true;
        }
        if (is_space(value, i)) {
            if (i == 0) leading_space = true;
            if (i + w == value.size()) trailing_space = true;
            if (previous_break) break_space = true;
            previous_space = true;
            previous_break = false;
        } else if (is_break(value, i)) {
            line_breaks = true;
            if (i == 0) leading_break = true;
            if (i + w == value.size()) trailing_break = true;
            if (previous_space) space_break = true;
            previous_space = false;
            previous_break = true;
        } else {
            previous_space = previous_break = false;
        }
        preceded_by_whitespace = is_blankz(value, i);
        i += w;
    }
    a.multiline = line_breaks;
    a.flow_plain_allowed = a.block_plain_allowed = true;
    a.single_quoted_allowed = a.block_allowed = true;
    if (leading_space || leading_break || trailing_space || trailing_break)
        a.flow_plain_allowed = a.block_plain_allowed = false;
    if (trailing_space) a.block_allowed = false;
    if (break_space) a.flow_plain_allowed = a.block_plain_allowed = a.single_quoted_allowed = false;
    if (space_break || tab_characters || special_characters)
        a.flow_plain_allowed = a.block_plain_allowed = a.single_quoted_allowed = false;
    if (space_break || special_characters) a.block_allowed = false;
    if (line_breaks) a.flow_plain_allowed = a.block_plain_allowed = false;
    if (flow_indicators) a.flow_plain_allowed = false;
    if (block_indicators) a.block_plain_allowed = false;
    return a;
}

// Base64 of bytes; past 70 characters it is cut into lines of 70, each
// ending in a line feed (which then makes a literal block).
std::string binary_text(std::string_view bytes) {
    std::string b64 = base64_encode(bytes);
    constexpr size_t kLine = 70;
    if (b64.size() < kLine) return b64;
    std::string out;
    for (size_t i = 0; i < b64.size(); i += kLine) {
        out.append(b64, i, kLine);
        out += '\n';
    }
    return out;
}

// A scalar as the encoder hands it to the emitter.
struct Scalar {
    std::string value;
    bool binary_tag = false;
    std::string tag;  // an explicit tag to write before it (a yaml.Node's), as written
    Style style = Style::Plain;
};

// How an explicit tag is written: short forms as they are, the standard
// long form with the "!!" handle, any other in verbatim form.
std::string written_tag(const std::string& tag) {
    constexpr std::string_view kPrefix = "tag:yaml.org,2002:";
    if (tag.empty() || tag[0] == '!') return tag;
    if (tag.starts_with(kPrefix)) return "!!" + tag.substr(kPrefix.size());
    return "!<" + tag + ">";
}

// A yaml.Node's scalar: its text with the style it asks for.
Scalar verbatim_scalar(const Node& n, const Presentation& p) {
    Scalar s;
    s.value = n.text();
    s.tag = written_tag(p.tag);
    if (p.style & Presentation::kDoubleQuoted) s.style = Style::DoubleQuoted;
    else if (p.style & Presentation::kSingleQuoted) s.style = Style::SingleQuoted;
    else if (p.style & Presentation::kLiteral) s.style = Style::Literal;
    else if (p.style & Presentation::kFolded) s.style = Style::Folded;
    else if (s.value.find('\n') != std::string::npos) s.style = Style::Literal;
    else if (p.force_quote) s.style = Style::DoubleQuoted;
    return s;
}

Scalar make_scalar(const Node& n) {
    if (const Presentation* p = n.presentation(); p && p->verbatim) return verbatim_scalar(n, *p);
    Scalar s;
    switch (n.kind()) {
        case Node::Kind::Null:
            s.value = "null";
            break;
        case Node::Kind::Bool:
            s.value = n.as_bool() ? "true" : "false";
            break;
        case Node::Kind::Int:
            s.value = std::to_string(n.as_int());
            break;
        case Node::Kind::Uint:
            s.value = std::to_string(n.as_uint());
            break;
        case Node::Kind::Float:
            s.value = format_float(n.as_float(), n.float32());
            break;
        case Node::Kind::Timestamp:
            s.value = n.text();
            break;
        case Node::Kind::String:
        case Node::Kind::Binary: {
            bool plain_ok = true;
            if (n.kind() == Node::Kind::Binary || !valid_utf8(n.text())) {
                s.binary_tag = true;
                s.value = binary_text(n.text());
            } else {
                s.value = n.text();
                plain_ok = plain_keeps_text(s.value);
            }
            if (s.value.find('\n') != std::string::npos) {
                s.style = Style::Literal;
            } else {
                s.style = plain_ok ? Style::Plain : Style::DoubleQuoted;
            }
            break;
        }
        default:
            break;
    }
    return s;
}

class Emitter {
  public:
    Emitter(int indent, std::string* out) : m_best_indent(indent), m_out(*out) {}

    bool document(const Node& root, bool start_marker) {
        if (start_marker) {
            write_indicator("---", true, false, false);
            write_indent();
        }
        if (const Presentation* p = root.presentation(); p && !p->document_comment.empty()) {
            write_comment(p->document_comment);
            put_break();
            put_break();
            m_whitespace = true;
        }
        if (!node(root, Ctx{}, 0)) return false;
        write_indent();
        return true;
    }

  private:
    // Where a node sits: the parent's position decides its indentation.
    struct Ctx {
        bool block_seq_item = false;  // an item of a block sequence
        bool simple_key = false;      // a mapping key written inline before ':'
    };

    bool node(const Node& n, Ctx ctx, int depth) {
        if (depth > kMaxDepth) return false;
        bool flow = n.flow();
        if (const Presentation* p = n.presentation(); p && p->verbatim) {
            if (!p->alias.empty()) {
                write_indicator("*" + p->alias, true, false, false);
                return true;
            }
            if (!p->anchor.empty()) write_indicator("&" + p->anchor, true, false, false);
            if (!n.is_scalar() && !p->tag.empty()) write_indicator(written_tag(p->tag), true, false, false);
            flow = flow || (p->style & Presentation::kFlow) != 0;
        }
        switch (n.kind()) {
            case Node::Kind::Sequence:
                if (m_flow_level > 0 || flow || n.content().empty())
                    return flow_sequence(n, ctx, depth);
                return block_sequence(n, ctx, depth);
            case Node::Kind::Mapping:
                if (m_flow_level > 0 || flow || n.content().empty())
                    return flow_mapping(n, ctx, depth);
                return block_mapping(n, ctx, depth);
            default:
                scalar(make_scalar(n), ctx);
                return true;
        }
    }

    // A key fits inline when it is a one-line scalar of at most 128 bytes
    // (its tag included) or an empty collection.
    bool simple_key(const Node& key, const Scalar* s) {
        if (!key.is_scalar()) return key.content().empty();
        if (analyze(s->value).multiline) return false;
        size_t length = s->value.size() + (s->binary_tag ? 8 : 0) + s->tag.size();
        return length <= 128;
    }

    bool block_sequence(const Node& n, Ctx ctx, int depth) {
        increase_indent(false, ctx.block_seq_item);
        for (size_t i = 0; i < n.content().size(); i++) {
            const Node& item = n.content()[i];
            const Presentation* p = item.presentation();
            write_indent();
            if (p && !p->head_comment.empty()) {
                write_comment(p->head_comment);
                write_indent();
            }
            write_indicator("-", true, false, true);
            if (!node(item, Ctx{true, false}, depth + 1)) return false;
            if (p && !p->line_comment.empty() && inline_end(item)) write_line_comment(p->line_comment);
            if (p && !p->foot_comment.empty()) write_foot(p->foot_comment, i + 1 == n.content().size());
        }
        pop_indent();
        return true;
    }

    bool block_mapping(const Node& n, Ctx ctx, int depth) {
        increase_indent(false, ctx.block_seq_item);
        for (size_t i = 0; i < n.size(); i++) {
            const Node& key = n.key_at(i);
            const Node& value = n.value_at(i);
            const Presentation* kp = key.presentation();
            const Presentation* vp = value.presentation();
            write_indent();
            if (kp && !kp->head_comment.empty()) {
                write_comment(kp->head_comment);
                write_indent();
            }
            Scalar ks;
            if (key.is_scalar()) ks = make_scalar(key);
            if (simple_key(key, &ks)) {
                if (!key_node(key, ks, Ctx{false, true}, depth)) return false;
                write_indicator(":", false, false, false);
            } else {
                write_indicator("?", true, false, true);
                if (!key_node(key, ks, Ctx{}, depth)) return false;
                write_indent();
                write_indicator(":", true, false, true);
            }
            // A key's line comment ends the key's line, before a block value.
            bool key_comment = kp && !kp->line_comment.empty();
            if (key_comment && !inline_end(value)) write_line_comment(kp->line_comment);
            if (!node(value, Ctx{}, depth + 1)) return false;
            if (inline_end(value)) {
                if (vp && !vp->line_comment.empty()) write_line_comment(vp->line_comment);
                else if (key_comment) write_line_comment(kp->line_comment);
            }
            if (kp && !kp->foot_comment.empty()) write_foot(kp->foot_comment, i + 1 == n.size());
        }
        pop_indent();
        return true;
    }

    bool flow_sequence(const Node& n, Ctx ctx, int depth) {
        write_indicator("[", true, true, false);
        increase_indent(true, ctx.block_seq_item);
        m_flow_level++;
        bool first = true;
        for (const Node& item : n.content()) {
            if (!first) write_indicator(",", false, false, false);
            first = false;
            if (!node(item, Ctx{}, depth + 1)) return false;
        }
        m_flow_level--;
        pop_indent();
        write_indicator("]", false, false, false);
        return true;
    }

    bool flow_mapping(const Node& n, Ctx ctx, int depth) {
        write_indicator("{", true, true, false);
        increase_indent(true, ctx.block_seq_item);
        m_flow_level++;
        for (size_t i = 0; i < n.size(); i++) {
            if (i > 0) write_indicator(",", false, false, false);
            const Node& key = n.key_at(i);
            Scalar ks;
            if (key.is_scalar()) ks = make_scalar(key);
            if (simple_key(key, &ks)) {
                if (!key_node(key, ks, Ctx{false, true}, depth)) return false;
                write_indicator(":", false, false, false);
            } else {
                write_indicator("?", true, false, false);
                if (!key_node(key, ks, Ctx{}, depth)) return false;
                write_indicator(":", true, false, false);
            }
            if (!node(n.value_at(i), Ctx{}, depth + 1)) return false;
        }
        m_flow_level--;
        pop_indent();
        write_indicator("}", false, false, false);
        return true;
    }

    bool key_node(const Node& key, const Scalar& ks, Ctx ctx, int depth) {
        const Presentation* p = key.presentation();
        if (!key.is_scalar() || (p && p->verbatim && (!p->alias.empty() || !p->anchor.empty())))
            return node(key, ctx, depth + 1);
        scalar(ks, ctx);
        return true;
    }

    void scalar(const Scalar& s, Ctx ctx) {
        Analysis a = analyze(s.value);
        Style style = s.style;
        if (ctx.simple_key && a.multiline) style = Style::DoubleQuoted;
        if (style == Style::Plain) {
            if ((m_flow_level > 0 && !a.flow_plain_allowed) ||
                (m_flow_level == 0 && !a.block_plain_allowed))
                style = Style::SingleQuoted;
            if (s.value.empty() && (m_flow_level > 0 || ctx.simple_key))
                style = Style::SingleQuoted;
        }
        if (style == Style::SingleQuoted && !a.single_quoted_allowed) style = Style::DoubleQuoted;
        if ((style == Style::Literal || style == Style::Folded) &&
            (!a.block_allowed || m_flow_level > 0 || ctx.simple_key))
            style = Style::DoubleQuoted;
        if (!s.tag.empty()) write_indicator(s.tag, true, false, false);

        if (s.binary_tag) {
            if (!m_whitespace) put(' ');
            m_out += "!!binary";
            m_column += 8;
            m_whitespace = false;
            m_indention = false;
        }
        increase_indent(true, ctx.block_seq_item);
        bool allow_breaks = !ctx.simple_key;
        switch (style) {
            case Style::Plain:
                write_plain(s.value, allow_breaks);
                break;
            case Style::SingleQuoted:
                write_single_quoted(s.value, allow_breaks);
                break;
            case Style::DoubleQuoted:
                write_double_quoted(s.value);
                break;
            case Style::Literal:
                write_literal(s.value, false);
                break;
            case Style::Folded:
                write_literal(s.value, true);
                break;
        }
        pop_indent();
    }

    // --- comments ---

    // Whether n's text ends on the line it starts (a scalar other than a
    // block, or a flow collection), where a line comment can follow it.
    bool inline_end(const Node& n) {
        if (n.is_scalar()) return n.text().find('\n') == std::string::npos;
        const Presentation* p = n.presentation();
        return m_flow_level > 0 || n.flow() || n.content().empty() || (p && (p->style & Presentation::kFlow));
    }

    // Comment lines at the current indentation, each on its own line (a
    // last empty line is not written).
    void write_comment(std::string_view text) {
        while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        size_t at = 0;
        while (true) {
            size_t nl = text.find('\n', at);
            std::string_view line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            write_indent();
            m_out += line;
            m_column += static_cast<int>(line.size());
            m_whitespace = false;
            m_indention = false;
            if (nl == std::string::npos) break;
            at = nl + 1;
        }
    }

    void write_line_comment(const std::string& text) {
        put(' ');
        m_out += text;
        m_column += static_cast<int>(text.size());
        m_whitespace = false;
        m_indention = false;
    }

    // A foot comment after its entry; a blank line closes it unless the
    // entry was the collection's last.
    void write_foot(const std::string& text, bool last) {
        write_comment(text);
        if (last) return;
        put_break();
        put_break();
        m_whitespace = true;
    }

    // --- indentation ---

    void increase_indent(bool flow, bool block_seq_item) {
        m_indents.push_back(m_indent);
        if (m_indent < 0) {
            m_indent = flow ? m_best_indent : 0;
        } else if (block_seq_item) {
            // Content of a sequence item starts just after its "- ".
            m_indent += 2;
        } else {
            m_indent = m_best_indent * ((m_indent + m_best_indent) / m_best_indent);
        }
    }

    void pop_indent() {
        m_indent = m_indents.back();
        m_indents.pop_back();
    }

    // --- output primitives ---

    void put(char c) {
        m_out += c;
        m_column++;
    }

    void put_break() {
        m_out += '\n';
        m_column = 0;
        m_indention = true;
    }

    // Copies the character at value[*i].
    void write(std::string_view value, size_t* i) {
        size_t w = char_width(at(value, *i));
        m_out.append(value.substr(*i, w));
        m_column++;
        *i += w;
    }

    // Copies the line break at value[*i].
    void write_break(std::string_view value, size_t* i) {
        if (value[*i] == '\n') {
            put_break();
            (*i)++;
            return;
        }
        size_t w = char_width(at(value, *i));
        m_out.append(value.substr(*i, w));
        *i += w;
        m_column = 0;
        m_indention = true;
    }

    void write_indent() {
        int indent = m_indent < 0 ? 0 : m_indent;
        if (!m_indention || m_column > indent || (m_column == indent && !m_whitespace)) put_break();
        while (m_column < indent) put(' ');
        m_whitespace = true;
    }

    void write_indicator(std::string_view text, bool need_whitespace, bool is_whitespace,
                         bool is_indention) {
        if (need_whitespace && !m_whitespace) put(' ');
        m_out += text;
        m_column += static_cast<int>(text.size());
        m_whitespace = is_whitespace;
        m_indention = m_indention && is_indention;
    }

    // --- scalar writers ---

    void write_plain(std::string_view value, bool allow_breaks) {
        (void)allow_breaks;  // lines are never wrapped
        if (!value.empty() && !m_whitespace) put(' ');
        bool breaks = false;
        for (size_t i = 0; i < value.size();) {
            if (is_break(value, i)) {
                if (!breaks && value[i] == '\n') put_break();
                write_break(value, &i);
                breaks = true;
            } else {
                if (breaks) write_indent();
                write(value, &i);
                m_indention = false;
                breaks = false;
            }
        }
        m_whitespace = false;
        m_indention = false;
    }

    void write_single_quoted(std::string_view value, bool allow_breaks) {
        (void)allow_breaks;
        write_indicator("'", true, false, false);
        bool breaks = false;
        for (size_t i = 0; i < value.size();) {
            if (is_break(value, i)) {
                if (!breaks && value[i] == '\n') put_break();
                write_break(value, &i);
                breaks = true;
            } else {
                if (breaks) write_indent();
                if (value[i] == '\'') put('\'');
                write(value, &i);
                m_indention = false;
                breaks = false;
            }
        }
        write_indicator("'", false, false, false);
        m_whitespace = false;
        m_indention = false;
    }

    void write_double_quoted(std::string_view value) {
        write_indicator("\"", true, false, false);
        // A text that starts with a byte-order mark is escaped character by
        // character throughout, as Go's yaml.v3 writes it.
        bool bom = is_bom(value, 0);
        for (size_t i = 0; i < value.size();) {
            unsigned char c = at(value, i);
            if (bom || !is_printable(value, i) || is_bom(value, i) || is_break(value, i) ||
                c == '"' || c == '\\') {
                size_t w;
                char32_t r = decode_rune(value, i, &w);
                i += w;
                put('\\');
                switch (r) {
                    case 0x00:
                        put('0');
                        break;
                    case 0x07:
                        put('a');
                        break;
                    case 0x08:
                        put('b');
                        break;
                    case 0x09:
                        put('t');
                        break;
                    case 0x0A:
                        put('n');
                        break;
                    case 0x0B:
                        put('v');
                        break;
                    case 0x0C:
                        put('f');
                        break;
                    case 0x0D:
                        put('r');
                        break;
                    case 0x1B:
                        put('e');
                        break;
                    case 0x22:
                        put('"');
                        break;
                    case 0x5C:
                        put('\\');
                        break;
                    case 0x85:
                        put('N');
                        break;
                    case 0xA0:
                        put('_');
                        break;
                    case 0x2028:
                        put('L');
                        break;
                    case 0x2029:
                        put('P');
                        break;
                    default: {
                        int digits;
                        if (r <= 0xFF) {
                            put('x'), digits = 2;
                        } else if (r <= 0xFFFF) {
                            put('u'), digits = 4;
                        } else {
                            put('U'), digits = 8;
                        }
                        for (int k = digits - 1; k >= 0; k--) {
                            unsigned d = (r >> (k * 4)) & 0xF;
                            put(static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10));
                        }
                    }
                }
            } else {
                write(value, &i);
            }
        }
        write_indicator("\"", false, false, false);
        m_whitespace = false;
        m_indention = false;
    }

    // A literal block, or with folded a folded one (">"), where each line
    // break of the text is written as an empty line so that folding gives
    // it back.
    void write_literal(std::string_view value, bool folded) {
        write_indicator(folded ? ">" : "|", true, false, false);
        // An indentation indicator when the content's first line starts with
        // a space, a tab or is empty, so a reader does not take it for
        // indentation (or refuse a tab where it looks for indentation).
        // It counts from the enclosing collection's indentation, which is one
        // indent step below the content under a mapping key but only two
        // columns below it in a sequence item (where a fixed step would
        // make the document unreadable).
        if (is_blank(value, 0) || is_break(value, 0)) {
            int parent = m_indents.empty() ? -1 : m_indents.back();
            int step = m_indent - (parent < 0 ? 0 : parent);
            char hint[2] = {static_cast<char>('0' + step), 0};
            write_indicator(hint, false, false, false);
        }
        // Chomping: "-" without a final line break, "+" for more than one.
        if (value.empty()) {
            write_indicator("-", false, false, false);
        } else {
            size_t i = value.size() - 1;
            while (i > 0 && (at(value, i) & 0xC0) == 0x80) i--;
            if (!is_break(value, i)) {
                write_indicator("-", false, false, false);
            } else if (i == 0) {
                write_indicator("+", false, false, false);
            } else {
                i--;
                while (i > 0 && (at(value, i) & 0xC0) == 0x80) i--;
                if (is_break(value, i)) write_indicator("+", false, false, false);
            }
        }
        // The header line ends here. (Ending it with the first content line
        // instead would swallow a leading line break of the text.)
        put_break();
        m_whitespace = true;
        bool breaks = true;
        bool leading_spaces = true;
        size_t first = 0;
        while (first < value.size() && is_break(value, first)) first++;
        const bool folded_first_blank = is_blankz(value, first);
        for (size_t i = 0; i < value.size();) {
            if (is_break(value, i)) {
                // Folding joins two lines that do not start with a blank:
                // an extra break keeps the text's own.
                if (folded && !breaks && !leading_spaces && value[i] == '\n') {
                    size_t k = i;
                    while (k < value.size() && is_break(value, k)) k++;
                    // yaml.v3 also ends a text whose last line break is
                    // its only trailing one with an empty line, which
                    // clipping drops again on reading.
                    if (!is_blankz(value, k) || (k == value.size() && k == i + 1 && !folded_first_blank))
                        put_break();
                }
                write_break(value, &i);
                breaks = true;
            } else {
                if (breaks) leading_spaces = is_blank(value, i);
                if (breaks) write_indent();
                write(value, &i);
                m_indention = false;
                breaks = false;
            }
        }
    }

    int m_best_indent;
    std::string& m_out;
    int m_column = 0;
    int m_indent = -1;
    std::vector<int> m_indents;
    int m_flow_level = 0;
    bool m_whitespace = true;  // the last character written was white space
    bool m_indention = true;   // only indentation written on this line so far
};

}  // namespace

std::string format_float(double v, bool bits32) {
    if (std::isnan(v)) return ".nan";
    if (std::isinf(v)) return v > 0 ? ".inf" : "-.inf";
    char buf[64];
    auto r = bits32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v),
                                    std::chars_format::scientific)
                    : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, r.ptr - buf);
    // sci is [-]d[.ddd]e(+|-)dd: split it into sign, digits and exponent.
    std::string out;
    if (sci[0] == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exp = std::atoi(std::string(sci.substr(e + 1)).c_str());
    if (exp < -4 || exp >= 6) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += exp < 0 ? '-' : '+';
        int a = exp < 0 ? -exp : exp;
        if (a < 10) out += '0';
        out += std::to_string(a);
    } else if (exp >= 0) {
        size_t int_digits = static_cast<size_t>(exp) + 1;
        if (digits.size() <= int_digits) {
            out += digits;
            out.append(int_digits - digits.size(), '0');
        } else {
            out.append(digits, 0, int_digits);
            out += '.';
            out.append(digits, int_digits);
        }
    } else {
        out += "0.";
        out.append(static_cast<size_t>(-exp - 1), '0');
        out += digits;
    }
    return out;
}

namespace {

// Whether root nests deeper than kMaxDepth, found without recursion so that a
// tree too deep to write is refused before the emitter's recursion meets it.
bool too_deep(const Node& root) {
    std::vector<std::pair<const Node*, int>> todo{{&root, 0}};
    while (!todo.empty()) {
        auto [n, depth] = todo.back();
        todo.pop_back();
        if (depth > kMaxDepth) return true;
        for (const Node& c : n->content()) todo.emplace_back(&c, depth + 1);
    }
    return false;
}

}  // namespace

goi::Result<std::string> encode(const Node& root, const EncodeOptions& options) {
    if (too_deep(root))
        return goi::Error("yaml: value nested more than " + std::to_string(kMaxDepth) + " levels deep");
    int indent = options.indent == 0 ? 4 : options.indent;
    if (indent < 2 || indent > 9) indent = 2;
    std::string out;
    Emitter emitter(indent, &out);
    if (!emitter.document(root, options.document_start))
        return goi::Error("yaml: value nested more than " + std::to_string(kMaxDepth) +
                          " levels deep");
    return out;
}

}  // namespace corvane::yaml
