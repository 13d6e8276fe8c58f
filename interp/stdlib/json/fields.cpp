// Struct field resolution for JSON (see fields.h): a breadth-first walk over
// embedded structs, one depth at a time, then the dominance rules per name.
#include "interp/stdlib/json/fields.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "interp/runtime/heap.h"
#include "interp/stdlib/strings/search.h"
#include "interp/stdlib/unicode/unicode.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::json {

namespace {

// Turns a Go struct type into the flat list of fields that JSON reads and writes, and keeps that
// list for later calls. struct_fields looks the type up in a mutex-guarded table and on a miss
// runs compute_fields, which walks the embedded structs, reads tags through tag_lookup, settles
// name conflicts and renders the keys with write_string. find_field then matches an incoming key
// against a finished list. The table owns the lists, so callers hold only a reference.
constexpr char kHex[] = "0123456789abcdef";

// A null package path and an empty one both count as exported.
bool exported(const go::FieldInfo& f) { return !f.pkg_path || !*f.pkg_path; }

// Tag names may hold letters, digits and most punctuation; a name outside
// that set is ignored and the field keeps its own name.
bool valid_tag_name(std::string_view s) {
    if (s.empty()) return false;
    static constexpr std::string_view kPunct = "!#$%&()*+-./:;<=>?@[]^_{|}~ ";
    // Goes rune by rune so that multibyte letters pass; punctuation is looked up only below 0x80,
    // where the cast to char loses nothing. A quote or backslash is not in kPunct and makes the
    // whole name invalid.
    while (!s.empty()) {
        auto d = utf8::decode(s);
        s.remove_prefix(static_cast<std::size_t>(d.size));
        if (d.rune < 0x80 && kPunct.find(static_cast<char>(d.rune)) != std::string_view::npos) continue;
        if (!unicode::is_letter(d.rune) && !unicode::is_digit(d.rune)) return false;
    }
    return true;
}

// For other kinds, such as slices and structs, compute_fields leaves quoted false, so the string
// option has no effect there.
bool quotable(go::Kind k) {
    switch (k) {
        case go::Kind::Bool:
        case go::Kind::Int: case go::Kind::Int8: case go::Kind::Int16: case go::Kind::Int32: case go::Kind::Int64:
        case go::Kind::Uint: case go::Kind::Uint8: case go::Kind::Uint16: case go::Kind::Uint32:
        case go::Kind::Uint64: case go::Kind::Uintptr:
        case go::Kind::Float32: case go::Kind::Float64:
        case go::Kind::String: return true;
        default: return false;
    }
}

// The cast does not check the kind, so t must be a struct type. A null result is taken by
// compute_fields as a struct without fields.
const go::StructInfo* info_of(const go::Type* t) { return static_cast<const go::StructInfo*>(t->extra); }

// A struct still to be walked: its type and the path that reaches it.
struct Pending {
    const go::Type* type;
    std::vector<const go::FieldInfo*> path;
    std::vector<int> index;
};

std::vector<Field> compute_fields(const go::Type* t) {
    std::vector<Field> fields;
    // The walk starts at t with an empty path, so t's own fields get an index of length one and
    // each level of embedding adds one more.
    std::vector<Pending> current, next{{t, {}, {}}};
    // count tells how often a type was met on the level being walked; next_count gathers the same
    // for the level below.
    std::map<const go::Type*, int> count, next_count{{t, 1}};
    std::map<const go::Type*, bool> visited;
    while (!next.empty()) {
        current.swap(next);
        next.clear();
        count.swap(next_count);
        next_count.clear();
        for (const Pending& f : current) {
            // A type already walked is skipped. Without this, a struct that embeds a pointer to
            // itself would be queued forever.
            if (visited[f.type]) continue;
            visited[f.type] = true;
            const go::StructInfo* info = info_of(f.type);
            if (!info) continue;
            for (int i = 0; i < info->num_fields; ++i) {
                const go::FieldInfo& sf = info->fields[i];
                if (sf.embedded) {
                    const go::Type* et = sf.type->kind == go::Kind::Pointer ? sf.type->elem : sf.type;
                    // Unexported embedded structs still promote their exported fields.
                    if (!exported(sf) && et->kind != go::Kind::Struct) continue;
                } else if (!exported(sf)) {
                    continue;
                }
                std::string tag;
                bool has_tag = tag_lookup(sf.tag ? sf.tag : "", "json", tag);
                // Only the bare "-" drops the field. The tag "-," is longer, so it passes here and
                // its name part "-" becomes the key.
                if (has_tag && tag == "-") continue;
                std::string_view name_part = tag, opts;
                if (auto comma = name_part.find(','); comma != std::string_view::npos) {
                    opts = name_part.substr(comma + 1);
                    name_part = name_part.substr(0, comma);
                }
                std::string name(name_part);
                if (!valid_tag_name(name)) name.clear();
                bool omit_empty = false, string_opt = false;
                // Options are compared whole and unknown ones are ignored. For ",omitempty,string"
                // the name part is empty and both flags end up set.
                while (!opts.empty()) {
                    auto comma = opts.find(',');
                    std::string_view o = opts.substr(0, comma);
                    if (o == "omitempty") omit_empty = true;
                    if (o == "string") string_opt = true;
                    opts = comma == std::string_view::npos ? std::string_view() : opts.substr(comma + 1);
                }
                const go::Type* ft = sf.type;
                // Follows one unnamed pointer, for the struct and quoting tests only; out.type
                // keeps the declared pointer type.
                if (!ft->named() && ft->kind == go::Kind::Pointer) ft = ft->elem;
                std::vector<const go::FieldInfo*> path = f.path;
                path.push_back(&sf);
                std::vector<int> index = f.index;
                index.push_back(i);
                // An embedded struct is walked into only when it has no tag name. With one it is
                // an ordinary field under that name.
                if (!name.empty() || !sf.embedded || ft->kind != go::Kind::Struct) {
                    Field out;
                    out.tagged = !name.empty();
                    out.name = name.empty() ? std::string(sf.name) : name;
                    out.omit_empty = omit_empty;
                    out.quoted = string_opt && quotable(ft->kind);
                    out.type = sf.type;
                    out.path = std::move(path);
                    out.index = std::move(index);
                    fields.push_back(out);
                    // The same struct embedded twice at one depth: a copy makes
                    // its fields collide and vanish.
                    if (count[f.type] > 1) fields.push_back(fields.back());
                    continue;
                }
                // Queued once per level however often it is met. The count keeps the repeats,
                // which double the type's fields in the next round.
                if (++next_count[ft] == 1) next.push_back({ft, std::move(path), std::move(index)});
            }
        }
    }
    // Brings equal names together with the strongest first: shallower, then tagged, then earlier.
    // A name at index {2} sorts before the same name at {0,1}.
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) {
        if (a.name != b.name) return a.name < b.name;
        if (a.index.size() != b.index.size()) return a.index.size() < b.index.size();
        if (a.tagged != b.tagged) return a.tagged;
        return a.index < b.index;
    });
    std::vector<Field> out;
    for (std::size_t i = 0; i < fields.size();) {
        std::size_t j = i + 1;
        while (j < fields.size() && fields[j].name == fields[i].name) ++j;
        // The first of the group dominates unless the next ties with it.
        bool tie = j - i > 1 && fields[i].index.size() == fields[i + 1].index.size() &&
                   fields[i].tagged == fields[i + 1].tagged;
        // Checking the runner-up is enough, since the sort put the two strongest first. Two
        // untagged fields X at {0,0} and {1,0} tie, and neither is kept.
        if (!tie) out.push_back(std::move(fields[i]));
        i = j;
    }
    // Vectors compare element by element, so {0,2} precedes {1}: promoted fields appear where
    // their embedded struct was declared.
    std::sort(out.begin(), out.end(), [](const Field& a, const Field& b) { return a.index < b.index; });
    for (Field& f : out) {
        write_string(f.key_html, f.name, true);
        f.key_html += ':';
        write_string(f.key_plain, f.name, false);
        f.key_plain += ':';
    }
    return out;
}

}  // namespace

bool tag_lookup(std::string_view tag, std::string_view key, std::string& out) {
    while (!tag.empty()) {
        std::size_t i = 0;
        while (i < tag.size() && tag[i] == ' ') ++i;
        tag.remove_prefix(i);
        if (tag.empty()) break;
        i = 0;
        while (i < tag.size() && static_cast<unsigned char>(tag[i]) > ' ' && tag[i] != ':' && tag[i] != '"' &&
               tag[i] != 0x7f)
            ++i;
        // A malformed pair ends the lookup, so a well-formed pair behind it is not found.
        if (i == 0 || i + 1 >= tag.size() || tag[i] != ':' || tag[i + 1] != '"') return false;
        std::string_view name = tag.substr(0, i);
        tag.remove_prefix(i + 1);
        // tag now begins at the opening quote. In the loop a backslash also skips the byte after
        // it, so an escaped quote does not end the value.
        std::size_t j = 1;
        while (j < tag.size() && tag[j] != '"') {
            if (tag[j] == '\\') ++j;
            ++j;
        }
        if (j >= tag.size()) return false;
        std::string_view quoted = tag.substr(1, j - 1);
        tag.remove_prefix(j + 1);
        if (name == key) {
            // out is touched only on a match; when the result is false it keeps its old content.
            out.clear();
            for (std::size_t k = 0; k < quoted.size(); ++k) {
                char c = quoted[k];
                if (c == '\\' && k + 1 < quoted.size()) {
                    char e = quoted[++k];
                    switch (e) {
                        case 'n': c = '\n'; break;
                        case 't': c = '\t'; break;
                        case 'r': c = '\r'; break;
                        default: c = e;
                    }
                }
                out += c;
            }
            return true;
        }
    }
    return false;
}

void write_string(std::string& out, std::string_view s, bool html) {
    out += '"';
    // Bytes from start up to i are plain text not yet copied. They are appended in one piece when
    // an escape interrupts them, and the tail after the loop.
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<std::uint8_t>(s[i]);
        if (b < 0x80) {
            bool safe = b >= 0x20 && b != '"' && b != '\\' && !(html && (b == '<' || b == '>' || b == '&'));
            if (safe) {
                ++i;
                continue;
            }
            out.append(s.substr(start, i - start));
            out += '\\';
            switch (b) {
                case '\\': case '"': out += static_cast<char>(b); break;
                case '\n': out += 'n'; break;
                case '\r': out += 'r'; break;
                case '\t': out += 't'; break;
                default:
                    out += "u00";
                    out += kHex[b >> 4];
                    out += kHex[b & 0xF];
            }
            start = ++i;
            continue;
        }
        auto d = utf8::decode(s.substr(i));
        // Size 1 marks an invalid byte. A real U+FFFD in the text takes three bytes and is copied
        // unchanged.
        if (d.rune == utf8::kRuneError && d.size == 1) {
            out.append(s.substr(start, i - start));
            out += "\\ufffd";
            start = ++i;
            continue;
        }
        // Escaped whatever html says; the low four bits, 8 or 9, supply the last digit.
        if (d.rune == 0x2028 || d.rune == 0x2029) {
            out.append(s.substr(start, i - start));
            out += "\\u202";
            out += kHex[d.rune & 0xF];
            i += static_cast<std::size_t>(d.size);
            start = i;
            continue;
        }
        i += static_cast<std::size_t>(d.size);
    }
    out.append(s.substr(start));
    out += '"';
}

const std::vector<Field>& struct_fields(const go::Type* t) {
    // The table's nodes live in scanned memory, so a listed type stays alive:
    // a collected type's address, reused by a later interpreter's type,
    // would otherwise find the old type's fields.
    using Entry = std::pair<const go::Type* const, std::unique_ptr<const std::vector<Field>>>;
    static std::mutex mu;
    static auto& cache = *new std::unordered_map<const go::Type*, std::unique_ptr<const std::vector<Field>>,
                                                 std::hash<const go::Type*>, std::equal_to<const go::Type*>,
                                                 go::GcAllocator<Entry>>();
    {
        std::lock_guard<std::mutex> lock(mu);
        auto it = cache.find(t);
        if (it != cache.end()) return *it->second;
    }
    // Computed without the lock, so two threads may both do the work for one type. emplace keeps
    // the first list and both callers get that one.
    auto fields = std::make_unique<const std::vector<Field>>(compute_fields(t));
    std::lock_guard<std::mutex> lock(mu);
    auto [it, inserted] = cache.emplace(t, std::move(fields));
    return *it->second;
}

const Field* find_field(const std::vector<Field>& fields, std::string_view key) {
    for (const Field& f : fields)
        if (f.name == key) return &f;
    // Runs only when no name matched exactly: with fields "a" and "A", the key "A" selects the
    // second although the first would match ignoring case.
    for (const Field& f : fields)
        if (text::equal_fold(f.name, key)) return &f;
    return nullptr;
}

}  // namespace goi::stdlib::json
