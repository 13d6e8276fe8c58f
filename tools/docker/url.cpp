// Percent-encoding of path segments, image paths and query values.
#include "tools/docker/url.h"

#include <algorithm>

namespace corvane::tools::docker {

namespace {

// Escapes text byte by byte for use in URLs. The three escape functions share the unreserved test
// and the %XX writer and differ only in which further characters they let through or replace.
// encode_query sorts a copy of the pairs, then escapes keys and values separately.
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void put_escaped(std::string& out, unsigned char c) {
    static const char* hex = "0123456789ABCDEF";
    out += '%';
    // High half first, so "/" (0x2F) becomes %2F.
    out += hex[c >> 4];
    out += hex[c & 15];
}

}  // namespace

std::string escape_segment(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (unreserved(c))
            out += static_cast<char>(c);
        else
            put_escaped(out, c);
    }
    return out;
}

std::string escape_image_path(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        // "@" stays as well, so a digest suffix remains readable.
        if (unreserved(c) || c == '/' || c == ':' || c == '@')
            out += static_cast<char>(c);
        else
            put_escaped(out, c);
    }
    return out;
}

std::string query_escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (unreserved(c))
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else
            put_escaped(out, c);
    }
    return out;
}

std::string encode_query(const Query& q) {
    Query sorted = q;
    // The stable sort keeps repeated keys in the order given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    std::string out;
    for (auto& [k, v] : sorted) {
        // After one pair out holds at least "=", so even an empty key gets its separator.
        if (!out.empty()) out += '&';
        out += query_escape(k);
        out += '=';
        out += query_escape(v);
    }
    return out;
}

}  // namespace corvane::tools::docker
