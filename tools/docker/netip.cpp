// net/netip.Addr parsing and formatting. IPv4 is held as ::ffff:a.b.c.d so
// that the 128-bit value is the same shape for both families, as in Go.
#include "tools/docker/netip.h"

#include <cstdio>

#include "tools/docker/go_quote.h"

namespace corvane::tools::docker {

// Only the addresses of these two objects matter; their contents are not read here. Pointing z at
// a copy of either would make the address look zoned.
const go::String kAddrZ4 = {};
const go::String kAddrZ6 = {};

bool NetipAddr::is4() const { return z == &kAddrZ4; }

bool NetipAddr::operator==(const NetipAddr& o) const {
    if (hi != o.hi || lo != o.lo) return false;
    if (z == o.z) return true;
    bool zoned = z && z != &kAddrZ4 && z != &kAddrZ6;
    bool ozoned = o.z && o.z != &kAddrZ4 && o.z != &kAddrZ6;
    return zoned && ozoned &&
           *static_cast<const go::String*>(z) == *static_cast<const go::String*>(o.z);
}

namespace {

// Both quoted parts go through go_quote, so control characters in the input cannot break up the
// message. The "(at ...)" suffix appears only when at is non-empty.
goi::Error parse_error(std::string_view in, std::string_view msg, std::string_view at = {}) {
    std::string m = "ParseAddr(" + go_quote(in) + "): " + std::string(msg);
    if (!at.empty()) m += " (at " + go_quote(at) + ")";
    return goi::Error(m);
}

// Packs the bytes most significant first, so b[0] lands in the top byte of hi. It leaves z alone,
// and an address stays invalid until the caller sets it. get_bytes is the inverse.
void set_bytes(NetipAddr& a, const std::uint8_t b[16]) {
    a.hi = a.lo = 0;
    for (int i = 0; i < 8; ++i) a.hi = (a.hi << 8) | b[i];
    for (int i = 8; i < 16; ++i) a.lo = (a.lo << 8) | b[i];
}

void get_bytes(const NetipAddr& a, std::uint8_t b[16]) {
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(a.hi >> (56 - 8 * i));
    for (int i = 0; i < 8; ++i) b[8 + i] = static_cast<std::uint8_t>(a.lo >> (56 - 8 * i));
}

// Dotted quad into out[0..3]; in is the whole input for error texts.
goi::Status parse4(std::string_view s, std::uint8_t out[4], std::string_view in) {
    int pos = 0, val = 0, digits = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            // Fires on the second digit of an octet, so "0" passes and "01" fails.
            if (digits == 1 && val == 0)
                return parse_error(in, "IPv4 field has octet with leading zero");
            val = val * 10 + (c - '0');
            ++digits;
            // Checking after each digit keeps val at 2559 or less, so a long run of digits cannot
            // overflow it.
            if (val > 255) return parse_error(in, "IPv4 field has value >255");
        } else if (c == '.') {
            // Rejects a dot at the start, at the end or straight after another dot, so an octet is
            // never stored without digits.
            if (i == 0 || i == s.size() - 1 || s[i - 1] == '.')
                return parse_error(in, "IPv4 field must have at least one digit", s.substr(i));
            // Three octets are already stored, so another dot would begin a fifth.
            if (pos == 3) return parse_error(in, "IPv4 address too long");
            out[pos++] = static_cast<std::uint8_t>(val);
            val = digits = 0;
        } else {
            return parse_error(in, "unexpected character", s.substr(i));
        }
    }
    // The last octet has no dot after it and is stored here. Fewer than three dots, as in "1.2.3",
    // end in this error.
    if (pos < 3) return parse_error(in, "IPv4 address too short");
    out[3] = static_cast<std::uint8_t>(val);
    return {};
}

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

goi::Result<NetipAddr> parse6(std::string_view in) {
    std::string_view s = in;
    std::string_view zone;
    // The zone is cut off first, so its characters are not parsed as address fields. "fe80::1%"
    // fails because nothing follows the percent sign.
    if (auto p = s.find('%'); p != std::string_view::npos) {
        zone = s.substr(p + 1);
        s = s.substr(0, p);
        if (zone.empty()) return parse_error(in, "zone must be a non-empty string");
    }
    std::uint8_t ip[16] = {};
    // Byte offset in ip where "::" stood, or -1 if none was seen. Fields after it are first
    // written directly behind the earlier ones and moved to the end later.
    int ellipsis = -1;
    if (s.size() >= 2 && s[0] == ':' && s[1] == ':') {
        ellipsis = 0;
        s.remove_prefix(2);
        // A bare "::" is complete already; entering the loop would fail for want of a digit.
        if (s.empty()) {
            NetipAddr a;
            set_bytes(a, ip);
            a.z = &kAddrZ6;
            if (!zone.empty())
                a.z = new (go::alloc(sizeof(go::String))) go::String(go::String::from(zone));
            return a;
        }
    }
    int i = 0;
    while (i < 16) {
        std::size_t off = 0;
        std::uint32_t acc = 0;
        while (off < s.size()) {
            int h = hexval(s[off]);
            if (h < 0) break;
            // A fifth digit fails even if the leading ones are zeros, which keeps acc within 16
            // bits.
            if (off > 3) return parse_error(in, "IPv6 field has value >=2^16", s);
            acc = acc * 16 + static_cast<std::uint32_t>(h);
            ++off;
        }
        if (off == 0)
            return parse_error(in, "each colon-separated field must have at least one digit", s);
        // The digits just read belong to a decimal octet, so acc is dropped and s is parsed again
        // from the start of the field. Without "::" the quad must begin at byte 12; with it, four
        // bytes of room are enough.
        if (off < s.size() && s[off] == '.') {
            if (ellipsis < 0 && i != 12)
                return parse_error(
                    in, "embedded IPv4 address must replace the final 2 fields of the address", s);
            if (i + 4 > 16)
                return parse_error(
                    in, "too many hex fields to fit an embedded IPv4 at the end of the address", s);
            std::uint8_t v4[4];
            auto st = parse4(s, v4, s);
            if (!st) return parse_error(in, st.error().message(), s);
            for (int k = 0; k < 4; ++k) ip[i + k] = v4[k];
            s = {};
            i += 4;
            break;
        }
        ip[i] = static_cast<std::uint8_t>(acc >> 8);
        ip[i + 1] = static_cast<std::uint8_t>(acc);
        i += 2;
        s.remove_prefix(off);
        if (s.empty()) break;
        if (s[0] != ':') return parse_error(in, "unexpected character, want colon", s);
        if (s.size() == 1) return parse_error(in, "colon must be followed by more characters", s);
        s.remove_prefix(1);
        if (s[0] == ':') {
            if (ellipsis >= 0) return parse_error(in, "multiple :: in address", s);
            ellipsis = i;
            s.remove_prefix(1);
            // An address may end in "::", as "1::" does. Another pass would demand a digit.
            if (s.empty()) break;
        }
    }
    if (!s.empty()) return parse_error(in, "trailing garbage after address", s);
    if (i < 16) {
        if (ellipsis < 0) return parse_error(in, "address string too short");
        int n = 16 - i;
        // Moves the fields after "::" to the end and zeroes the gap. For "fe80::1", i is 4,
        // ellipsis 2 and n 12: bytes 3 and 2 go to 15 and 14, then 2 to 13 are cleared. Copying
        // from the back matters because the ranges can overlap.
        for (int j = i - 1; j >= ellipsis; --j) ip[j + n] = ip[j];
        for (int j = ellipsis + n - 1; j >= ellipsis; --j) ip[j] = 0;
    } else if (ellipsis >= 0) {
        return parse_error(in, "the :: must expand to at least one field of zeros");
    }
    NetipAddr a;
    set_bytes(a, ip);
    a.z = &kAddrZ6;
    // z keeps a pointer to this String object, so it must outlive the call and is placed on the Go
    // heap.
    if (!zone.empty()) a.z = new (go::alloc(sizeof(go::String))) go::String(go::String::from(zone));
    return a;
}

}  // namespace

goi::Result<NetipAddr> parse_addr(std::string_view s) {
    for (char c : s) {
        if (c == '.') {
            std::uint8_t v4[4];
            auto st = parse4(s, v4, s);
            if (!st) return st.error();
            std::uint8_t ip[16] = {0, 0, 0,    0,    0,     0,     0,     0,
                                   0, 0, 0xff, 0xff, v4[0], v4[1], v4[2], v4[3]};
            NetipAddr a;
            set_bytes(a, ip);
            a.z = &kAddrZ4;
            return a;
        }
        if (c == ':') return parse6(s);
        if (c == '%') return parse_error(s, "missing IPv6 address");
    }
    return parse_error(s, "unable to parse IP");
}

std::string addr_string(const NetipAddr& a) {
    if (!a.z) return "invalid IP";
    std::uint8_t b[16];
    get_bytes(a, b);
    char buf[64];
    if (a.is4()) {
        std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", b[12], b[13], b[14], b[15]);
        return buf;
    }
    std::string out;
    bool mapped = true;
    for (int i = 0; i < 10; ++i) mapped = mapped && b[i] == 0;
    mapped = mapped && b[10] == 0xff && b[11] == 0xff;
    // An IPv6 address in the mapped range prints its last four bytes as decimals but keeps the
    // "::ffff:" prefix, so it reads differently from the IPv4 address with the same bits.
    if (mapped) {
        std::snprintf(buf, sizeof buf, "::ffff:%u.%u.%u.%u", b[12], b[13], b[14], b[15]);
        out = buf;
    } else {
        // Longest run of at least two zero fields becomes "::" (first one wins).
        int best = -1, best_len = 0;
        for (int i = 0; i < 8;) {
            int j = i;
            while (j < 8 && b[2 * j] == 0 && b[2 * j + 1] == 0) ++j;
            // The strict comparison keeps the earlier of two equal runs, and a single zero field
            // is never shortened. Fields 1,0,0,2,0,0,0,3 give "1:0:0:2::3", as the second run is
            // longer.
            if (j - i >= 2 && j - i > best_len) {
                best = i;
                best_len = j - i;
            }
            i = j == i ? i + 1 : j;
        }
        for (int i = 0; i < 8; ++i) {
            if (i == best) {
                out += "::";
                // The loop's own increment supplies the last step past the run.
                i += best_len - 1;
                continue;
            }
            // No colon is added at the start or after "::", which already ends in one.
            if (!out.empty() && out.back() != ':') out += ':';
            std::snprintf(buf, sizeof buf, "%x", (b[2 * i] << 8) | b[2 * i + 1]);
            out += buf;
        }
    }
    // Anything but the plain IPv6 tag is a zone here, since the zero and IPv4 cases have returned.
    // Mapped addresses keep their zone too.
    if (a.z != &kAddrZ6) out += "%" + static_cast<const go::String*>(a.z)->str();
    return out;
}

std::string addr_text(const NetipAddr& a) { return a.z ? addr_string(a) : std::string(); }

}  // namespace corvane::tools::docker
