// Random UUIDs from the kernel's source, their text forms and parsing.
#include "pkg/symbols/uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "interp/stdlib/strings/host.h"

namespace corvane::symbols::uuid {

namespace {

// Draws random bytes from the kernel, shapes them into version-4 UUIDs, and converts UUIDs to and
// from text and raw bytes. Text output goes through canonical, which String, URN and MarshalText
// share, and text input goes through parse, which UnmarshalText relies on. New only gathers bytes
// and leaves the fixed bits to from_random_bytes, so that step also works on chosen input. No
// state is kept between calls.
constexpr char kHex[] = "0123456789abcdef";

// Byte offsets of the 16 hex pairs in the 36-character form.
constexpr int kPairPos[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

// Writes exactly 36 characters and no terminator, so callers must carry the length themselves.
void canonical(const UUID& u, char out[36]) {
    int o = 0;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at offsets 8, 13, 18 and 23, the places parse
        // checks.
        if (i == 4 || i == 6 || i == 8 || i == 10) out[o++] = '-';
        out[o++] = kHex[u.b[i] >> 4];
        out[o++] = kHex[u.b[i] & 0xF];
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two characters at `at` with no bounds check: the caller must have settled the length
// first. On a bad digit *out keeps its old value.
bool hex_pair(std::string_view s, std::size_t at, std::uint8_t* out) {
    int hi = hex_value(s[at]), lo = hex_value(s[at + 1]);
    if (hi < 0 || lo < 0) return false;
    *out = static_cast<std::uint8_t>(hi << 4 | lo);
    return true;
}

// Only s is folded to lower case, so prefix must be given in lower case.
bool iequals_prefix(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

Bytes bytes_of(std::string_view s) { return goi::stdlib::make_bytes(s); }

}  // namespace

go::String UuidVersion::String() const {
    // Version() yields a nibble, at most 15, so only a UuidVersion built directly gets here.
    if (v > 15) return go::String::from("BAD_VERSION_" + std::to_string(v));
    return go::String::from("VERSION_" + std::to_string(v));
}

go::String UuidVariant::String() const {
    switch (v) {
        case kRFC4122:
            return go::String::from("RFC4122");
        case kReserved:
            return go::String::from("Reserved");
        case kMicrosoft:
            return go::String::from("Microsoft");
        case kFuture:
            return go::String::from("Future");
        case kInvalid:
            return go::String::from("Invalid");
        default:
            return go::String::from("BadVariant" + std::to_string(v));
    }
}

go::String UUID::String() const {
    char s[36];
    canonical(*this, s);
    return go::String::from(std::string_view(s, 36));
}

go::String UUID::URN() const {
    // 9 prefix characters plus 36 make 45, with no room for a terminator.
    char s[45] = {'u', 'r', 'n', ':', 'u', 'u', 'i', 'd', ':'};
    canonical(*this, s + 9);
    return go::String::from(std::string_view(s, 45));
}

UuidVariant UUID::Variant() const {
    std::uint8_t x = b[8];
    // The leading bits decide: 10 is RFC 4122, 110 Microsoft, 111 Future. What remains has the top
    // bit clear, 0x00 to 0x7f. For example, 0xdf & 0xe0 is 0xc0, so Microsoft.
    if ((x & 0xc0) == 0x80) return {kRFC4122};
    if ((x & 0xe0) == 0xc0) return {kMicrosoft};
    if ((x & 0xe0) == 0xe0) return {kFuture};
    return {kReserved};
}

std::tuple<Bytes, goi::Status> UUID::MarshalText() const {
    char s[36];
    canonical(*this, s);
    return {bytes_of(std::string_view(s, 36)), goi::Status{}};
}

goi::Status UUID::UnmarshalText(Bytes data) {
    auto u = parse(goi::stdlib::view(data));
    // Returning before the assignment keeps the old value when the text is rejected.
    if (!u) return u.error();
    *this = u.value();
    return {};
}

std::tuple<Bytes, goi::Status> UUID::MarshalBinary() const {
    return {bytes_of(std::string_view(reinterpret_cast<const char*>(b), 16)), goi::Status{}};
}

goi::Status UUID::UnmarshalBinary(Bytes data) {
    // Must come before the copy, which always reads 16 bytes.
    if (data.len != 16)
        return goi::Error("invalid UUID (got " + std::to_string(data.len) + " bytes)");
    std::memcpy(b, data.ptr, 16);
    return {};
}

bool UUID::operator==(const UUID& o) const { return std::memcmp(b, o.b, 16) == 0; }

UUID from_random_bytes(const std::uint8_t (&random)[16]) {
    UUID u;
    std::memcpy(u.b, random, 16);
    u.b[6] = static_cast<std::uint8_t>((u.b[6] & 0x0f) | 0x40);  // version 4
    u.b[8] = static_cast<std::uint8_t>((u.b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return u;
}

UUID New() {
    std::uint8_t r[16];
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked for, so each round continues at r + got until
    // the buffer is full.
    while (got < sizeof r) {
        ssize_t n = ::getrandom(r + got, sizeof r - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Control must not come back from here: n is negative and would be added to got.
            goi::stdlib::panic_value(std::string("crypto/rand: ") + std::strerror(errno));
        }
        got += static_cast<std::size_t>(n);
    }
    return from_random_bytes(r);
}

go::String NewString() { return New().String(); }

goi::Result<UUID> parse(std::string_view s) {
    UUID u;
    // The length alone picks the form. 45 and 38 characters are cut down to the dashed 36 and
    // share the checks below; 32 has no dashes and returns by itself.
    switch (s.size()) {
        case 36:
            break;
        case 45:
            if (!iequals_prefix(s, "urn:uuid:"))
                return goi::Error("invalid urn prefix: \"" + std::string(s.substr(0, 9)) + "\"");
            s.remove_prefix(9);
            break;
        case 38:
            s = s.substr(1, 36);
            break;  // the wrapping characters are not checked
        case 32:
            for (int i = 0; i < 16; ++i)
                if (!hex_pair(s, static_cast<std::size_t>(2 * i), &u.b[i]))
                    return goi::Error("invalid UUID format");
            return u;
        default:
            return goi::Error("invalid UUID length: " + std::to_string(s.size()));
    }
    // s has 36 characters by now, so the fixed indexes are in range. kPairPos skips these four
    // offsets, so the digit loop would not notice a wrong separator.
    if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return goi::Error("invalid UUID format");
    for (int i = 0; i < 16; ++i)
        if (!hex_pair(s, static_cast<std::size_t>(kPairPos[i]), &u.b[i]))
            return goi::Error("invalid UUID format");
    return u;
}

}  // namespace corvane::symbols::uuid
