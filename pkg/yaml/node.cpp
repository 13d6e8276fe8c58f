// Node construction and the natural order of mapping keys.
#include "pkg/yaml/node.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstring>

#include "pkg/yaml/utf8.h"

namespace corvane::yaml {

Node Node::boolean(bool v) {
    Node n;
    n.m_kind = Kind::Bool;
    n.m_bits = v ? 1 : 0;
    return n;
}

Node Node::integer(int64_t v) {
    Node n;
    n.m_kind = Kind::Int;
    n.m_bits = static_cast<uint64_t>(v);
    return n;
}

Node Node::uinteger(uint64_t v) {
    Node n;
    n.m_kind = Kind::Uint;
    n.m_bits = v;
    return n;
}

Node Node::floating(double v, bool bits32) {
    Node n;
    n.m_kind = Kind::Float;
    n.m_float = v;
    n.m_bits = bits32 ? 1 : 0;
    return n;
}

Node Node::string(std::string v) {
    Node n;
    n.m_kind = Kind::String;
    n.m_text = std::move(v);
    return n;
}

Node Node::binary(std::string bytes) {
    Node n;
    n.m_kind = Kind::Binary;
    n.m_text = std::move(bytes);
    return n;
}

Node Node::timestamp(std::string rfc3339) {
    Node n;
    n.m_kind = Kind::Timestamp;
    n.m_text = std::move(rfc3339);
    return n;
}

Node Node::sequence() {
    Node n;
    n.m_kind = Kind::Sequence;
    return n;
}

Node Node::mapping() {
    Node n;
    n.m_kind = Kind::Mapping;
    return n;
}

void Node::push(Node item) { m_content.push_back(std::move(item)); }

void Node::add(Node key, Node value) {
    m_content.push_back(std::move(key));
    m_content.push_back(std::move(value));
}

Presentation& Node::mutable_presentation() {
    if (!m_presentation) m_presentation = std::make_shared<Presentation>();
    else if (m_presentation.use_count() > 1) m_presentation = std::make_shared<Presentation>(*m_presentation);
    return *m_presentation;
}

void Node::sort_keys() {
    if (m_kind != Kind::Mapping || m_content.size() <= 2) return;
    std::vector<size_t> order(m_content.size() / 2);
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return key_less(m_content[2 * a], m_content[2 * b]);
    });
    std::vector<Node> sorted;
    sorted.reserve(m_content.size());
    for (size_t i : order) {
        sorted.push_back(std::move(m_content[2 * i]));
        sorted.push_back(std::move(m_content[2 * i + 1]));
    }
    m_content = std::move(sorted);
}

namespace {

// Letters are Unicode letters. Beyond ASCII the C library's UTF-8 character
// classes answer, which agree with Unicode's letter categories for the
// scripts that keys are written in.
bool is_letter(char32_t r) {
    if (r < 0x80) return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z');
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8 == static_cast<locale_t>(0)) return false;
    return iswalpha_l(static_cast<wint_t>(r), utf8) != 0;
}

bool is_digit(char32_t r) { return r >= '0' && r <= '9'; }

// The rank of a key's kind in the order that puts different kinds apart;
// it follows the kind numbers of Go's reflect package.
int kind_rank(const Node& n) {
    switch (n.kind()) {
        case Node::Kind::Bool:
            return 1;
        case Node::Kind::Int:
            return 2;
        case Node::Kind::Uint:
            return 7;
        case Node::Kind::Float:
            return 13;
        case Node::Kind::Sequence:
            return 17;
        case Node::Kind::Null:
            return 20;
        case Node::Kind::String:
        case Node::Kind::Binary:
            return 24;
        case Node::Kind::Timestamp:
        case Node::Kind::Mapping:
            return 25;
    }
    return 26;
}

bool numeric(const Node& n, double* out) {
    switch (n.kind()) {
        case Node::Kind::Bool:
            *out = n.as_bool() ? 1 : 0;
            return true;
        case Node::Kind::Int:
            *out = static_cast<double>(n.as_int());
            return true;
        case Node::Kind::Uint:
            *out = static_cast<double>(n.as_uint());
            return true;
        case Node::Kind::Float:
            *out = n.as_float();
            return true;
        default:
            return false;
    }
}

// Reads the run of decimal digits at s[i...] into *n (wrapping as a 64-bit
// integer would); returns the index after the run. Digits are ASCII, so a
// byte index works as well as a rune index.
size_t read_number(std::string_view s, size_t i, int64_t* n) {
    uint64_t v = static_cast<uint64_t>(*n);
    while (i < s.size() && is_digit(static_cast<unsigned char>(s[i]))) {
        v = v * 10 + static_cast<uint64_t>(s[i] - '0');
        i++;
    }
    *n = static_cast<int64_t>(v);
    return i;
}

// The rune-by-rune comparison on decoded runes, for texts whose common
// prefix is not byte-identical (invalid bytes against a real U+FFFD).
bool slow_text_less(std::string_view a_text, std::string_view b_text) {
    std::u32string a = decode_runes(a_text);
    std::u32string b = decode_runes(b_text);
    bool after_digit = false;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        if (a[i] == b[i]) {
            after_digit = is_digit(a[i]);
            continue;
        }
        bool al = is_letter(a[i]);
        bool bl = is_letter(b[i]);
        if (al && bl) return a[i] < b[i];
        if (al || bl) return after_digit ? al : bl;
        int64_t an = 0, bn = 0;
        if (a[i] == '0' || b[i] == '0') {
            for (size_t j = i; j-- > 0 && is_digit(a[j]);) {
                if (a[j] != '0') {
                    an = bn = 1;
                    break;
                }
            }
        }
        size_t ai = i, bi = i;
        for (; ai < a.size() && is_digit(a[ai]); ai++)
            an = static_cast<int64_t>(static_cast<uint64_t>(an) * 10 + (a[ai] - '0'));
        for (; bi < b.size() && is_digit(b[bi]); bi++)
            bn = static_cast<int64_t>(static_cast<uint64_t>(bn) * 10 + (b[bi] - '0'));
        if (an != bn) return an < bn;
        if (ai != bi) return ai < bi;
        return a[i] < b[i];
    }
    return a.size() < b.size();
}

}  // namespace

bool text_less(std::string_view a, std::string_view b) {
    // The common prefix is the same bytes in both, so one index walks both;
    // runes are decoded only where the texts differ.
    bool after_digit = false;
    size_t i = 0;
    size_t n = std::min(a.size(), b.size());
    while (i < n) {
        // Fast path over an equal ASCII stretch.
        unsigned char ca = static_cast<unsigned char>(a[i]);
        if (ca < 0x80 && ca == static_cast<unsigned char>(b[i])) {
            after_digit = is_digit(ca);
            i++;
            continue;
        }
        size_t wa, wb;
        char32_t ra = decode_rune(a, i, &wa);
        char32_t rb = decode_rune(b, i, &wb);
        if (ra == rb && wa == wb) {
            // Equal runes (an invalid byte equals only the same invalid byte
            // here; both decode as U+FFFD, as Go's rune conversion gives).
            after_digit = is_digit(ra);
            i += wa;
            continue;
        }
        if (ra == rb) return slow_text_less(a, b);  // U+FFFD from unequal bytes
        bool al = is_letter(ra);
        bool bl = is_letter(rb);
        if (al && bl) return ra < rb;
        if (al || bl) return after_digit ? al : bl;
        // Neither is a letter: compare the numbers the digit runs spell. A
        // zero that follows non-zero digits of the common prefix continues
        // that number, so both numbers start from 1 rather than 0.
        int64_t an = 0, bn = 0;
        if (ra == '0' || rb == '0') {
            for (size_t j = i; j-- > 0 && is_digit(static_cast<unsigned char>(a[j]));) {
                if (a[j] != '0') {
                    an = 1;
                    bn = 1;
                    break;
                }
            }
        }
        size_t ai = read_number(a, i, &an);
        size_t bi = read_number(b, i, &bn);
        if (an != bn) return an < bn;
        if (ai != bi) return ai < bi;
        return ra < rb;
    }
    // One is a prefix of the other, in runes as in bytes.
    return a.size() < b.size();
}

bool key_less(const Node& a, const Node& b) {
    double af, bf;
    if (numeric(a, &af) && numeric(b, &bf)) {
        if (af != bf) return af < bf;
        int ar = kind_rank(a), br = kind_rank(b);
        if (ar != br) return ar < br;
        switch (a.kind()) {
            case Node::Kind::Bool:
                return !a.as_bool() && b.as_bool();
            case Node::Kind::Int:
                return a.as_int() < b.as_int();
            case Node::Kind::Uint:
                return a.as_uint() < b.as_uint();
            default:
                return a.as_float() < b.as_float();
        }
    }
    int ar = kind_rank(a), br = kind_rank(b);
    if (ar != 24 || br != 24) return ar < br;
    return text_less(a.text(), b.text());
}

}  // namespace corvane::yaml
