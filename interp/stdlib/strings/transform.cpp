// Transformations that build new text: Replace, Repeat, Map and the case
// conversions, Title, ToValidUTF8. ASCII input takes byte loops.
#include <limits>

#include "interp/stdlib/strings/text.h"
#include "interp/stdlib/unicode/unicode.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib::text {

// Counts the matches first, so the size can be reserved and the loop knows how many to expect,
// then copies the text between matches and new_s in turn. Replacing "a" by "xy" in "banana" with n
// = 2 finds m = 3, does two rounds ("bxy", "nxy") and appends the rest "na": "bxynxyna".
std::string replace(std::string_view s, std::string_view old_s, std::string_view new_s, go::Int n) {
    go::Int m = 0;
    if (old_s != new_s && n != 0) m = count(s, old_s);
    // m stays 0 when there is nothing to do: n is 0, both strings are equal, or old_s does not
    // occur.
    if (m == 0) return std::string(s);
    // Limiting n to the number of matches means index finds a match in each round, so its -1 never
    // reaches the cast to size_t.
    if (n < 0 || m < n) n = m;
    std::string out;
    out.reserve(s.size() + static_cast<std::size_t>(n) * new_s.size());
    std::size_t start = 0;
    for (go::Int i = 0; i < n; ++i) {
        std::size_t j = start;
        if (old_s.empty()) {
            // With an empty old_s the first insertion goes before the first rune and each later
            // one steps over one rune. Inserting "-" into "ab" takes three rounds, "-", "a-" and
            // "b-". Stepping by bytes would split multi-byte runes.
            if (i > 0) j += static_cast<std::size_t>(utf8::decode(s.substr(start)).size);
        } else {
            j += static_cast<std::size_t>(index(s.substr(start), old_s));
        }
        out.append(s.substr(start, j - start));
        out.append(new_s);
        start = j + old_s.size();
    }
    out.append(s.substr(start));
    return out;
}

std::string repeat(std::string_view s, go::Int count, const char* pkg) {
    if (count == 0) return {};
    if (count < 0) panic_value(std::string(pkg) + ": negative Repeat count");
    auto len = static_cast<go::Int>(s.size());
    // Dividing the maximum tests the product without computing it, so len * count can be used
    // freely below. The len != 0 test guards the division.
    if (len != 0 && count > std::numeric_limits<go::Int>::max() / len)
        panic_value(std::string(pkg) + ": Repeat count causes overflow");
    std::string out;
    out.reserve(static_cast<std::size_t>(len * count));
    // Doubling copies keep the number of appends logarithmic.
    out.append(s);
    // Each round copies what is already there, and the last one just what is missing: "ab" five
    // times grows 2, 4, 8, 10 bytes. An empty s has a target of 0 and skips the loop.
    while (static_cast<go::Int>(out.size()) < len * count) {
        std::size_t chunk =
            std::min(out.size(), static_cast<std::size_t>(len * count) - out.size());
        out.append(out.data(), chunk);
    }
    return out;
}

// Calls mapping once per rune, from left to right; title depends on that order because its mapping
// remembers the previous rune. The reserve is a first estimate, as a mapped rune may need more
// bytes than the original.
std::string map_runes(RuneMapping mapping, std::string_view s, bool* changed) {
    std::string out;
    out.reserve(s.size());
    bool diff = false;
    for (std::size_t i = 0; i < s.size();) {
        auto d = utf8::decode(s.substr(i));
        Rune r = mapping(d.rune);
        // An invalid byte becomes U+FFFD even when the mapping keeps RuneError.
        if (r != d.rune || (d.rune == utf8::kRuneError && d.size == 1)) diff = true;
        // A negative result writes nothing but has already counted as a change, since it differs
        // from the decoded rune. A U+FFFD properly encoded in the input has size 3, so keeping it
        // is no change.
        if (r >= 0) utf8::append(out, r);
        i += static_cast<std::size_t>(d.size);
    }
    if (changed) *changed = diff;
    return out;
}

namespace {

bool is_ascii(std::string_view s) {
    for (char c : s)
        if (static_cast<std::uint8_t>(c) >= 0x80) return false;
    return true;
}

// ASCII case change of the letters in [lo, hi] by delta.
std::string ascii_case(std::string_view s, char lo, char hi, int delta, bool* changed) {
    std::string out(s);
    bool diff = false;
    for (char& c : out) {
        if (c >= lo && c <= hi) {
            // For upper case delta is 'A' - 'a' = -32, so 'a' (97) becomes 'A' (65). The length
            // stays the same, so the copy is edited in place.
            c = static_cast<char>(c + delta);
            diff = true;
        }
    }
    *changed = diff;
    return out;
}

}  // namespace

// One byte of 0x80 or more sends the whole string through map_runes, where an invalid byte comes
// out as U+FFFD and counts as a change.
std::string to_upper(std::string_view s, bool* changed) {
    if (is_ascii(s)) return ascii_case(s, 'a', 'z', 'A' - 'a', changed);
    return map_runes([](Rune r) { return unicode::to_upper(r); }, s, changed);
}

std::string to_lower(std::string_view s, bool* changed) {
    if (is_ascii(s)) return ascii_case(s, 'A', 'Z', 'a' - 'A', changed);
    return map_runes([](Rune r) { return unicode::to_lower(r); }, s, changed);
}

std::string to_title(std::string_view s, bool* changed) {
    return map_runes([](Rune r) { return unicode::to_title(r); }, s, changed);
}

std::string title(std::string_view s, bool* changed) {
    // A word starts after a separator: anything but ASCII letters, digits and
    // '_', or non-ASCII letters and digits, or a non-ASCII rune that is space.
    auto is_separator = [](Rune r) {
        if (r <= 0x7F) {
            if ((r >= '0' && r <= '9') || (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z') ||
                r == '_')
                return false;
            return true;
        }
        if (unicode::is_letter(r) || unicode::is_digit(r)) return false;
        // Non-ASCII punctuation is therefore no separator: a letter right after a long dash keeps
        // its case, while one after an ASCII hyphen starts a word.
        return unicode::is_space(r);
    };
    // Starting with a space makes the first rune begin a word. prev then holds the rune as read,
    // before its case change. The apostrophe is a separator, so "don't" becomes "Don'T".
    Rune prev = ' ';
    return map_runes(
        [&](Rune r) {
            bool start = is_separator(prev);
            prev = r;
            return start ? unicode::to_title(r) : r;
        },
        s, changed);
}

std::string to_valid_utf8(std::string_view s, std::string_view replacement) {
    std::string out;
    out.reserve(s.size());
    bool invalid = false;  // the previous byte was invalid
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<std::uint8_t>(s[i]);
        if (c < utf8::kRuneSelf) {
            out += static_cast<char>(c);
            invalid = false;
            ++i;
            continue;
        }
        auto d = utf8::decode(s.substr(i));
        // A valid rune at or above 0x80 takes at least two bytes, so size 1 means an invalid byte.
        // The flag lets just the first of a run write the replacement: with "?", 'a', 0xFF, 0xFE,
        // 'b' becomes "a?b". An encoded U+FFFD has size 3 and is kept.
        if (d.size == 1) {
            if (!invalid) out.append(replacement);
            invalid = true;
            ++i;
            continue;
        }
        invalid = false;
        out.append(s.substr(i, static_cast<std::size_t>(d.size)));
        i += static_cast<std::size_t>(d.size);
    }
    return out;
}

}  // namespace goi::stdlib::text
