// Remote URL checks and credential scrubbing (see url.h).
#include "tools/git/url.h"

#include <cctype>

namespace corvane::tools::git {

namespace {

// Position just past "scheme://" when url starts with a URL scheme, else npos.
std::size_t authority_start(std::string_view url) {
    std::size_t sep = url.find("://");
    if (sep == std::string_view::npos || sep == 0) return std::string_view::npos;
    for (std::size_t i = 0; i < sep; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::string_view::npos;
    }
    return sep + 3;
}

// Position of the '@' that ends the user information of the authority that
// starts at begin, or npos when the authority has none.
std::size_t user_info_end(std::string_view url, std::size_t begin) {
    std::size_t end = url.find_first_of("/?#", begin);
    if (end == std::string_view::npos) end = url.size();
    std::size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string_view::npos || at < begin) return std::string_view::npos;
    return at;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool is_ssh_url(std::string_view url) {
    std::size_t start = authority_start(url);
    if (start != std::string_view::npos) {
        std::string scheme = lower(url.substr(0, start - 3));
        return scheme == "ssh" || scheme == "ssh+git" || scheme == "git+ssh";
    }
    if (url.find("://") != std::string_view::npos) return false;
    // scp-like syntax: "host:path" or "user@host:path"; a slash before the
    // colon makes it a local path ("./a:b", "/srv/a:b").
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    return url.substr(0, colon).find('/') == std::string_view::npos;
}

goi::Status refuse_ssh(std::string_view url) {
    if (!is_ssh_url(url)) return {};
    return goi::Error("ssh transport does not accept HTTP basic authentication: " +
                      without_user_info(url));
}

SplitUrl split_user_info(std::string_view url) {
    SplitUrl out{std::string(url), std::nullopt, std::nullopt};
    std::size_t begin = authority_start(url);
    if (begin == std::string_view::npos) return out;
    std::size_t at = user_info_end(url, begin);
    if (at == std::string_view::npos) return out;
    std::string_view info = url.substr(begin, at - begin);
    std::size_t colon = info.find(':');
    std::string_view user = info.substr(0, colon);
    out.user = percent_decode(user);
    if (colon != std::string_view::npos) out.password = percent_decode(info.substr(colon + 1));
    out.url = std::string(url.substr(0, begin));
    if (!user.empty()) {
        out.url += user;
        out.url += '@';
    }
    out.url += url.substr(at + 1);
    return out;
}

std::string without_user_info(std::string_view url) {
    std::size_t begin = authority_start(url);
    if (begin == std::string_view::npos) return std::string(url);
    std::size_t at = user_info_end(url, begin);
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, begin)) + std::string(url.substr(at + 1));
}

std::string scrub_credentials(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t sep = text.find("://", pos);
        if (sep == std::string_view::npos) break;
        std::size_t begin = sep + 3;
        // The authority ends at a path, query or fragment, or at a character
        // that cannot be part of a URL in running text (quotes, blanks).
        std::size_t end = text.find_first_of("/?#'\" \t\r\n", begin);
        if (end == std::string_view::npos) end = text.size();
        std::size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
        out += text.substr(pos, begin - pos);
        if (at != std::string_view::npos && at >= begin && at < end) {
            pos = at + 1;
        } else {
            pos = begin;
        }
    }
    out += text.substr(pos);
    return out;
}

}  // namespace corvane::tools::git
