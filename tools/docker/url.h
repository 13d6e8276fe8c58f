// Percent-encoding for request paths and queries, so that text from a script
// never changes which endpoint or parameter a request reaches.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::tools::docker {

// Encodes s as exactly one path segment: everything but the unreserved
// characters (A-Z a-z 0-9 - . _ ~) is written as %XX, "/" included.
std::string escape_segment(std::string_view s);

// Encodes an image name for a path where its "/"-separated components stay
// separate segments ("127.0.0.1:5000/team/app"): "/" and ":" stay, and "?",
// "#", "%", blanks and every other reserved or non-ASCII byte become %XX.
std::string escape_image_path(std::string_view s);

// Query parameters in the order given; encode() sorts them by key as Go's
// url.Values.Encode does and URL-encodes keys and values (blank -> "+").
using Query = std::vector<std::pair<std::string, std::string>>;
std::string encode_query(const Query& q);

// url.QueryEscape.
std::string query_escape(std::string_view s);

}  // namespace corvane::tools::docker
