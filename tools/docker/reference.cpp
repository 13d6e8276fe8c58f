// The reference grammar:
//   reference  := name [ ":" tag ] [ "@" digest ]
//   name       := [domain "/"] path-component ["/" path-component]*
//   domain     := host [":" port]; host := domain-name | "[" ipv6 "]"
//   path-component := [a-z0-9]+ (separator [a-z0-9]+)*; separator := [_.] | "__" | "-"+
//   tag        := [\w][\w.-]{0,127}
//   digest     := algorithm ":" hex{32,}
#include "tools/docker/reference.h"

#include <regex>

namespace corvane::tools::docker {

namespace {

// Turns image references into domain, path, tag and digest. parse_normalized_named first fills in
// the default registry and the "library/" prefix, then parse_qualified matches the full text
// against one regular expression and splits the captures. Digest algorithm and length are checked
// after the match, since the expression only demands 32 or more hex digits. parse_any_reference
// tries bare IDs and digests before falling back to the named form.
const char* kComponent = "[a-z0-9]+(?:(?:[._]|__|[-]+)[a-z0-9]+)*";
// A single character needs its own alternative because the longer form wants separate first and
// last characters; both keep hyphens off the ends.
const char* kDomainComponent = "(?:[a-zA-Z0-9]|[a-zA-Z0-9][a-zA-Z0-9-]*[a-zA-Z0-9])";

// Built once, on first use. Only name, tag and digest are capturing groups, numbered 1 to 3;
// another capturing group would shift the indexes parse_qualified reads.
const std::regex& reference_regex() {
    static const std::regex re = [] {
        std::string dc = kDomainComponent;
        std::string host = "(?:" + dc + "(?:\\." + dc + ")*|\\[[a-fA-F0-9:]+\\])";
        std::string domain = host + "(?::[0-9]+)?";
        std::string comp = kComponent;
        std::string path = comp + "(?:/" + comp + ")*";
        std::string name = "((?:" + domain + "/)?" + path + ")";
        std::string tag = "(?::([\\w][\\w.-]{0,127}))?";
        std::string digest =
            "(?:@([A-Za-z][A-Za-z0-9]*(?:[-_+.][A-Za-z][A-Za-z0-9]*)*:[0-9a-fA-F]{32,}))?";
        return std::regex("^" + name + tag + digest + "$",
                          std::regex::ECMAScript | std::regex::optimize);
    }();
    return re;
}

bool is_hex64(std::string_view s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters because tolower is undefined for negative char values.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A digest "algorithm:hex": the algorithms with known lengths are checked.
goi::Status check_digest(std::string_view d) {
    auto colon = d.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == d.size())
        return goi::Error("invalid checksum digest format");
    std::string_view alg = d.substr(0, colon), hex = d.substr(colon + 1);
    // Each hex digit holds 4 bits, so sha256 needs 256 / 4 = 64 digits; 0 marks an unknown
    // algorithm.
    std::size_t want = alg == "sha256" ? 64 : alg == "sha384" ? 96 : alg == "sha512" ? 128 : 0;
    if (want == 0) return goi::Error("unsupported digest algorithm");
    // Digits are checked before length, so a capital letter is reported as a format error even
    // when the length is wrong too.
    for (char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return goi::Error("invalid checksum digest format");
    if (hex.size() != want) return goi::Error("invalid checksum digest length");
    return {};
}

// Parses a fully qualified reference ("domain/path[:tag][@digest]").
goi::Result<ImageReference> parse_qualified(const std::string& s) {
    std::smatch m;
    if (!std::regex_match(s, m, reference_regex())) {
        if (s.empty()) return goi::Error("repository name must have at least one component");
        // Matching again in lower case tells whether capitals were the only obstacle.
        std::string lo = lower(s);
        std::smatch m2;
        if (std::regex_match(lo, m2, reference_regex()))
            return goi::Error("repository name must be lowercase");
        return goi::Error("invalid reference format");
    }
    std::string name = m[1].str();
    // The limit covers the domain and its slash as well as the path.
    if (name.size() > 255)
        return goi::Error("repository name must not be more than 255 characters");
    ImageReference r;
    // The caller always puts a domain in front, so the first slash ends it.
    auto slash = name.find('/');
    r.domain = name.substr(0, slash);
    r.path = slash == std::string::npos ? "" : name.substr(slash + 1);
    r.tag = m[2].str();
    r.digest = m[3].str();
    if (!r.digest.empty()) GOI_TRY(check_digest(r.digest));
    return r;
}

}  // namespace

goi::Result<ImageReference> parse_normalized_named(std::string_view s) {
    if (is_hex64(s))
        return goi::Error("invalid repository name (" + std::string(s) +
                          "), cannot specify 64-byte hexadecimal strings");
    // The first component is a registry when it looks like a host.
    std::string domain = kDefaultRegistry, remainder(s);
    auto slash = s.find('/');
    if (slash != std::string_view::npos) {
        std::string_view first = s.substr(0, slash);
        // "team/app" meets none of these tests and stays a path on the default registry; a capital
        // marks a host because path components cannot contain one.
        if (first.find_first_of(".:") != std::string_view::npos || first == "localhost" ||
            lower(first) != first) {
            domain = std::string(first);
            remainder = std::string(s.substr(slash + 1));
        }
    }
    // Folding the alias first lets "index.docker.io/app" receive the "library/" prefix below.
    if (domain == "index.docker.io") domain = kDefaultRegistry;
    if (domain == kDefaultRegistry && remainder.find('/') == std::string::npos)
        remainder = "library/" + remainder;
    std::string remote = remainder.substr(0, remainder.find(':'));
    if (lower(remote) != remote)
        return goi::Error("invalid reference format: repository name (" + remote +
                          ") must be lowercase");
    return parse_qualified(domain + "/" + remainder);
}

goi::Status parse_any_reference(std::string_view s) {
    // This has to come first, because the named parse rejects 64 hex digits.
    if (is_hex64(s)) return {};
    // A failed digest check is not an error yet: "bb:1" falls through and parses as name and tag.
    if (auto colon = s.find(':'); colon != std::string_view::npos &&
                                  s.find('/') == std::string_view::npos && check_digest(s).ok())
        return {};
    GOI_TRY(parse_normalized_named(s));
    return {};
}

}  // namespace corvane::tools::docker
