// Go's %q for strings (strconv.Quote), for error texts that quote script
// input: printable UTF-8 stays, ", \ and control bytes are escaped, invalid
// UTF-8 bytes become \xNN.
#pragma once

#include <string>
#include <string_view>

namespace corvane::tools::docker {

std::string go_quote(std::string_view s);

}  // namespace corvane::tools::docker
