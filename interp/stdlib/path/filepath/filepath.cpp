// Lexical path operations and shell-pattern matching, with Go's results
// for the corner cases ("" cleans to ".", Base("/") is "/", a pattern's
// syntax is checked in full, a '*' never crosses a '/').
#include "interp/stdlib/path/filepath/filepath.h"

#include <dirent.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace goi::stdlib::filepath {

namespace {

// One character of a class ("a", "\\]"); false when missing or unescaped
// '-' or ']'. Leaves p after it.
bool class_char(std::string_view& p, std::uint32_t& r) {
    // A bare '-' or ']' is refused here, so a class that wants either one must escape it.
    if (p.empty() || p[0] == '-' || p[0] == ']') return false;
    if (p[0] == '\\') {
        p.remove_prefix(1);
        if (p.empty()) return false;
    }
    auto c = static_cast<unsigned char>(p[0]);
    std::size_t n = 1;
    // The lead byte gives the length of the UTF-8 sequence, and the mask below keeps its payload
    // bits. For the bytes C3 A9, n is 2, the mask is 0x1F, and r becomes 3 << 6 | 0x29, which is
    // 0xE9.
    if (c >= 0xC0) n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (n > p.size()) return false;
    r = n == 1 ? c : (c & (0x3F >> (n - 1)));
    for (std::size_t i = 1; i < n; ++i) r = r << 6 | (static_cast<unsigned char>(p[i]) & 0x3F);
    p.remove_prefix(n);
    return !p.empty();  // a class must still be closed
}

// Reads the class after '[' against rune r; false on bad syntax.
bool read_class(std::string_view& p, std::uint32_t r, bool* matched) {
    bool negated = false;
    if (!p.empty() && p[0] == '^') {
        negated = true;
        p.remove_prefix(1);
    }
    bool m = false;
    int ranges = 0;
    for (;;) {
        // A ']' closes the class only after at least one range, so "[]" and "[^]" are malformed.
        // Reading goes on after a hit because the caller needs p left just past the closing ']'.
        if (!p.empty() && p[0] == ']' && ranges > 0) {
            p.remove_prefix(1);
            break;
        }
        std::uint32_t lo = 0, hi = 0;
        if (!class_char(p, lo)) return false;
        hi = lo;
        // Reading p[0] is in bounds because class_char succeeds only when something follows the
        // character.
        if (p[0] == '-') {
            p.remove_prefix(1);
            if (!class_char(p, hi)) return false;
        }
        // A reversed range such as "[z-a]" is accepted as syntax but contains no rune.
        if (lo <= r && r <= hi) m = true;
        ++ranges;
    }
    *matched = m != negated;
    return true;
}

// Checks syntax over the whole pattern without a name, so a malformed tail is reported even where
// matching would have failed earlier. An unclosed '[' and a trailing backslash are the two ways to
// fail.
bool valid(std::string_view p) {
    while (!p.empty()) {
        char c = p[0];
        p.remove_prefix(1);
        if (c == '\\') {
            if (p.empty()) return false;
            p.remove_prefix(1);
        } else if (c == '[') {
            bool m = false;
            // The rune passed is irrelevant; the call is made for its verdict on the syntax and to
            // move p past the class.
            if (!read_class(p, 0, &m)) return false;
        }
    }
    return true;
}

// Length in bytes of the rune at the front of s, which must not be empty. The result is capped at
// s.size(), so a sequence cut short at the end can't make remove_prefix run past it.
std::size_t rune_len(std::string_view s) {
    auto c = static_cast<unsigned char>(s[0]);
    std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(n, s.size());
}

std::uint32_t rune_at(std::string_view s) {
    std::size_t n = rune_len(s);
    auto c = static_cast<unsigned char>(s[0]);
    if (n == 1) return c;
    std::uint32_t r = c & (0x3F >> (n - 1));
    for (std::size_t i = 1; i < n; ++i) r = r << 6 | (static_cast<unsigned char>(s[i]) & 0x3F);
    return r;
}

// The matcher proper, over a pattern already known to be well formed.
bool match_here(std::string_view p, std::string_view s) {
    // p and s are consumed from the front together, and recursion happens only at a '*' with more
    // pattern after it. The pattern must use up the whole name, which is why the end result is
    // s.empty().
    while (!p.empty()) {
        char c = p[0];
        if (c == '*') {
            while (!p.empty() && p[0] == '*') p.remove_prefix(1);
            if (p.empty()) return s.find('/') == std::string_view::npos;
            for (std::size_t k = 0; k <= s.size(); ++k) {
                if (match_here(p, s.substr(k))) return true;
                if (k < s.size() && s[k] == '/') break;
            }
            return false;
        }
        if (s.empty()) return false;
        if (c == '?') {
            if (s[0] == '/') return false;
            s.remove_prefix(rune_len(s));
            p.remove_prefix(1);
        } else if (c == '[') {
            p.remove_prefix(1);
            bool m = false;
            // The return value can be ignored because valid has already accepted this class.
            // Unlike '?', a negated class has no separator check, so "[^a]" does match a '/'.
            read_class(p, rune_at(s), &m);
            if (!m) return false;
            s.remove_prefix(rune_len(s));
        } else {
            // The escaped character is then compared literally; valid guarantees that one follows.
            // Literals are compared byte by byte, so a multi-byte rune simply takes several
            // rounds.
            if (c == '\\') p.remove_prefix(1);
            if (p[0] != s[0]) return false;
            p.remove_prefix(1);
            s.remove_prefix(1);
        }
    }
    return s.empty();
}

// The backslash counts as meta because an escaped name such as "a\*" has to go through the matcher
// to lose its escapes before it can name a file.
bool has_meta(std::string_view p) { return p.find_first_of("*?[\\") != std::string_view::npos; }

// Appends the entries of dir whose names match the single-element pattern. A path that isn't a
// directory or can't be opened adds nothing and leaves *bad alone; stat follows links, so a link
// to a directory is listed.
void glob_dir(const std::string& dir, std::string_view pattern, std::vector<std::string>& out, bool* bad) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    // readdir promises no order, so the names are sorted to keep glob's output stable.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        if (match(pattern, n, bad)) out.push_back(join({dir, n}));
        if (*bad) return;
    }
}

}  // namespace

// Splits the path into elements and rebuilds it, dropping empty ones and ".". The parts are views
// into path, so nothing is copied until the final assembly.
std::string clean(std::string_view path) {
    if (path.empty()) return ".";
    bool rooted = path[0] == '/';
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        std::size_t j = i;
        while (j < path.size() && path[j] != '/') ++j;
        std::string_view e = path.substr(i, j - i);
        i = j;
        if (e.empty() || e == ".") continue;
        if (e == "..") {
            // A ".." cancels the real element before it. With none to cancel it is kept in a
            // relative path and dropped at the root: "a/../../b" gives "../b", while "/../a" gives
            // "/a".
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!rooted) parts.push_back(e);
            continue;
        }
        parts.push_back(e);
    }
    std::string out = rooted ? "/" : "";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k) out += '/';
        out += parts[k];
    }
    return out.empty() ? "." : out;
}

// Leading empty elements are skipped so that {"", "a"} stays the relative "a" instead of becoming
// "/a". Later empty ones only double a slash, which clean removes; if all are empty the result is
// "", not ".".
std::string join(const std::vector<std::string_view>& elems) {
    std::string s;
    bool any = false;
    for (std::string_view e : elems) {
        if (e.empty() && !any) continue;
        if (any) s += '/';
        s += e;
        any = true;
    }
    return any ? clean(s) : "";
}

std::pair<std::string, std::string> split(std::string_view path) {
    std::size_t i = path.rfind('/');
    if (i == std::string_view::npos) return {"", std::string(path)};
    return {std::string(path.substr(0, i + 1)), std::string(path.substr(i + 1))};
}

std::string base(std::string_view path) {
    if (path.empty()) return ".";
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (path.empty()) return "/";
    std::size_t i = path.rfind('/');
    if (i != std::string_view::npos) path = path.substr(i + 1);
    return std::string(path);
}

// The cut keeps the slash so that "/a" yields "/" after cleaning; "a/b" yields "a", and a path
// without a slash yields ".".
std::string dir(std::string_view path) {
    std::size_t i = path.rfind('/');
    return clean(i == std::string_view::npos ? std::string_view() : path.substr(0, i + 1));
}

// Scans back from the end and gives up at the last slash, so "a.tar.gz" gives ".gz" and "a.b/c"
// gives "".
std::string ext(std::string_view path) {
    for (std::size_t i = path.size(); i > 0 && path[i - 1] != '/'; --i)
        if (path[i - 1] == '.') return std::string(path.substr(i - 1));
    return "";
}

bool rel(std::string_view basepath, std::string_view targpath, std::string* out, std::string* error) {
    std::string b = clean(basepath), t = clean(targpath);
    auto fail = [&] {
        *error = "Rel: can't make " + std::string(targpath) + " relative to " + std::string(basepath);
        return false;
    };
    if (t == b) {
        *out = ".";
        return true;
    }
    // A base of "." has no elements to climb out of, so it is treated as empty.
    if (b == ".") b.clear();
    bool bs = !b.empty() && b[0] == '/', ts = !t.empty() && t[0] == '/';
    if (bs != ts) return fail();
    // Skip the common leading elements.
    std::size_t b0 = 0, bi = 0, t0 = 0, ti = 0;
    // b0 and t0 mark the start of the current elements, bi and ti their ends. The loop must end
    // because equal paths returned above, so some element differs or one path runs out first.
    for (;;) {
        while (bi < b.size() && b[bi] != '/') ++bi;
        while (ti < t.size() && t[ti] != '/') ++ti;
        if (t.compare(t0, ti - t0, b, b0, bi - b0) != 0) break;
        if (bi < b.size()) ++bi;
        if (ti < t.size()) ++ti;
        b0 = bi;
        t0 = ti;
    }
    // Climbing out of a ".." would need the name of a directory that the text doesn't give, so
    // this case fails.
    if (b.compare(b0, bi - b0, "..") == 0) return fail();
    // Each element left in the base costs one "..": the first is in r already and each slash adds
    // another. From "a/b/c" to "a/d", "b/c" and "d" remain, giving "../../d".
    if (b0 != b.size()) {
        std::string r = "..";
        for (std::size_t k = b0; k < b.size(); ++k)
            if (b[k] == '/') r += "/..";
        if (t0 != t.size()) r += "/" + t.substr(t0);
        *out = r;
        return true;
    }
    *out = t.substr(t0);
    return true;
}

// Empty entries are kept: "a::b" gives three strings, and a trailing ':' gives a final empty one.
std::vector<std::string> split_list(std::string_view list) {
    std::vector<std::string> out;
    if (list.empty()) return out;
    std::size_t at = 0;
    for (;;) {
        std::size_t i = list.find(':', at);
        out.emplace_back(list.substr(at, i == std::string_view::npos ? std::string_view::npos : i - at));
        if (i == std::string_view::npos) break;
        at = i + 1;
    }
    return out;
}

// Walks the path one component at a time. dest holds what is resolved so far, and rest from pos
// onward holds what is still to be read, including the text of links already expanded.
int eval_symlinks(std::string_view path_in, std::string* out, std::string* failed) {
    std::string rest(path_in);
    bool absolute = !rest.empty() && rest[0] == '/';
    std::string dest = absolute ? "/" : "";
    int links = 0;
    std::size_t pos = absolute ? 1 : 0;
    // Appends .. to dest lexically: drop its last real component, or keep
    // the .. when there is none to drop.
    auto up = [&] {
        // base protects the leading '/' of an absolute dest from being cut off.
        std::size_t base = absolute ? 1 : 0;
        std::size_t slash = dest.rfind('/');
        std::string last = slash == std::string::npos || slash < base ? dest.substr(base) : dest.substr(slash + 1);
        if (dest.size() <= base || last == "..") {
            if (dest.size() > base) dest += '/';
            dest += "..";
        } else if (slash == std::string::npos || slash < base) {
            dest.resize(base);
        } else {
            dest.resize(slash == 0 ? 1 : slash);
            if (dest.size() < base) dest.resize(base);
        }
    };
    while (pos < rest.size()) {
        while (pos < rest.size() && rest[pos] == '/') ++pos;
        std::size_t end = pos;
        while (end < rest.size() && rest[end] != '/') ++end;
        if (end == pos) break;
        std::string comp = rest.substr(pos, end - pos);
        pos = end;
        if (comp == ".") continue;
        if (comp == "..") {
            up();
            continue;
        }
        if (!dest.empty() && dest.back() != '/') dest += '/';
        dest += comp;
        struct stat st {};
        if (::lstat(dest.c_str(), &st) != 0) {
            *failed = dest;
            return errno;
        }
        if (!S_ISLNK(st.st_mode)) {
            // Text left after a non-directory is an error even when it is just a trailing '/'.
            if (!S_ISDIR(st.st_mode) && pos < rest.size()) {
                *failed = dest;
                return ENOTDIR;
            }
            continue;
        }
        // Stops link cycles: the 256th link followed ends the walk.
        if (++links > 255) return ELOOP;
        char buf[4096];
        ssize_t n = ::readlink(dest.c_str(), buf, sizeof buf);
        if (n < 0) {
            *failed = dest;
            return errno;
        }
        // readlink writes no terminating null, so the length has to come from n.
        std::string link(buf, static_cast<std::size_t>(n));
        // The unread part is either empty or starts with '/', so no separator is needed. If "a" in
        // "a/b" links to "x/y", rest becomes "x/y/b".
        rest = link + rest.substr(pos);
        if (!link.empty() && link[0] == '/') {
            absolute = true;
            dest = "/";
            pos = 1;
        } else {
            // The link's target is relative to the directory holding it.
            std::size_t slash = dest.rfind('/');
            std::size_t base = absolute ? 1 : 0;
            if (slash == std::string::npos || slash < base) dest.resize(base);
            else dest.resize(slash == 0 ? 1 : slash);
            pos = 0;
        }
    }
    *out = clean(dest);
    return 0;
}

bool match(std::string_view pattern, std::string_view name, bool* bad) {
    *bad = !valid(pattern);
    if (*bad) return false;
    return match_here(pattern, name);
}

std::vector<std::string> glob(std::string_view pattern, bool* bad) {
    std::vector<std::string> out;
    *bad = !valid(pattern);
    if (*bad) return out;
    // lstat lets a plain name count as found even when it is a link with no target.
    if (!has_meta(pattern)) {
        struct stat st {};
        if (::lstat(std::string(pattern).c_str(), &st) == 0) out.emplace_back(pattern);
        return out;
    }
    auto [d, file] = split(pattern);
    // Drops the slash split leaves on the directory, except for the root, where it is the whole
    // name.
    if (d.empty()) d = ".";
    else if (d != "/") d.pop_back();
    if (!has_meta(d)) {
        glob_dir(d, file, out, bad);
        return out;
    }
    if (d == pattern) {
        *bad = true;
        return {};
    }
    // The directory part has wildcards of its own, so it is expanded first and each result is then
    // searched for the last element. This also catches "[a/b]", which is valid as a whole but
    // whose directory part "[a" is not.
    for (const std::string& m : glob(d, bad)) {
        if (*bad) return {};
        glob_dir(m, file, out, bad);
        if (*bad) return {};
    }
    return out;
}

}  // namespace goi::stdlib::filepath
