// JSON literal text shared by the decoders: unquoting strings and reading
// Base64.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace goi::stdlib::json {

// The text of a quoted JSON string (escapes resolved, a lone surrogate and
// invalid UTF-8 as U+FFFD); false when item is not one.
bool unquote(std::string_view item, std::string& out);

// Standard Base64 with padding, as base64.StdEncoding.Decode reads it (line
// breaks are skipped); on failure false, with the offset of the bad byte as
// base64.CorruptInputError reports it.
bool base64_decode(std::string_view s, std::string& out, std::int64_t& bad);

}  // namespace goi::stdlib::json
