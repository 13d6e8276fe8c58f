// The UUID package as scripts import it ("github.com/google/uuid"): New and
// NewString, and the UUID value they yield with its methods (scripts cannot
// name the type, but call methods on the values they hold).
//
//   UUID u = New();               // random, version 4, RFC 4122 variant
//   go::String s = u.String();    // "826ccc66-637f-4c00-acfb-77e518e9fcbc"
//
// UUID is Go's [16]byte: 16 bytes, comparable, printed in array order. A
// failing random source makes New and NewString panic (HostPanic), as the
// package's Must does. Everything here is safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include "interp/base/result.h"
#include "interp/runtime/value.h"

namespace corvane::symbols::uuid {

using Bytes = go::Slice<std::uint8_t>;

// uuid.Version: the high nibble of byte 6.
struct UuidVersion {
    std::uint8_t v = 0;
    // "VERSION_<n>", or "BAD_VERSION_<n>" above 15.
    go::String String() const;
};

// uuid.Variant and its constants.
struct UuidVariant {
    std::uint8_t v = 0;
    // "RFC4122", "Reserved", "Microsoft", "Future", "Invalid" or "BadVariant<n>".
    go::String String() const;
};
inline constexpr std::uint8_t kInvalid = 0, kRFC4122 = 1, kReserved = 2, kMicrosoft = 3,
                              kFuture = 4;

// uuid.UUID, a [16]byte.
struct UUID {
    std::uint8_t b[16] = {};

    // The canonical 36-character lower-case form, 8-4-4-4-12.
    go::String String() const;
    // "urn:uuid:" and the canonical form.
    go::String URN() const;
    UuidVersion Version() const { return {static_cast<std::uint8_t>(b[6] >> 4)}; }
    UuidVariant Variant() const;
    // encoding.TextMarshaler / TextUnmarshaler: the canonical form, and any
    // form Parse accepts.
    std::tuple<Bytes, goi::Status> MarshalText() const;
    goi::Status UnmarshalText(Bytes data);
    // encoding.BinaryMarshaler / BinaryUnmarshaler: the 16 raw bytes.
    std::tuple<Bytes, goi::Status> MarshalBinary() const;
    goi::Status UnmarshalBinary(Bytes data);

    bool operator==(const UUID& o) const;
};
static_assert(sizeof(UUID) == 16);

// New() UUID: a fresh random version-4 UUID.
UUID New();
// NewString() string: New().String().
go::String NewString();

// The package's Parse: the 36-character form, "urn:uuid:" and that form, the
// form wrapped in one character on each side ("{...}"), or 32 bare hex
// digits; hex digits of either case. Errors: "invalid UUID length: N",
// "invalid urn prefix: \"...\"", "invalid UUID format".
goi::Result<UUID> parse(std::string_view s);

// Sets the version-4 and RFC 4122 variant bits on 16 random bytes.
UUID from_random_bytes(const std::uint8_t (&random)[16]);

}  // namespace corvane::symbols::uuid
