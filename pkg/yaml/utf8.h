// UTF-8 helpers of the YAML package, with Go's rules: an invalid byte
// decodes as U+FFFD and counts one byte; surrogates and overlong forms are
// invalid.
#pragma once

#include <string>
#include <string_view>

namespace corvane::yaml {

// Decodes one rune at s[i...]; sets *width to the bytes it takes (1 for an
// invalid byte, which yields U+FFFD).
char32_t decode_rune(std::string_view s, size_t i, size_t* width);

// The runes of s, as Go's []rune(s) gives them.
std::u32string decode_runes(std::string_view s);

// Whether s is valid UTF-8 (Go's utf8.ValidString).
bool valid_utf8(std::string_view s);

// Standard Base64 with padding.
std::string base64_encode(std::string_view bytes);

// Decodes standard Base64 with padding; line feeds and carriage returns are
// ignored, anything else outside the alphabet is an error (false).
bool base64_decode(std::string_view text, std::string* out);

}  // namespace corvane::yaml
