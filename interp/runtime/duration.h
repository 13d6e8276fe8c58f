// Go's time.Duration text: what Duration.String() prints, e.g. "1.5s",
// "2m3.000000001s", "1h0m0s", "350ms", "-1µs", "0s". Used by the time package
// and by the job runner's reports.
#pragma once

#include <cstdint>
#include <string>

namespace go {

std::string format_duration(std::int64_t ns);

}  // namespace go
