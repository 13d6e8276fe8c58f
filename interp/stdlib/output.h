// Where the standard library's printing goes: fmt.Print*, and later log and
// os.Stdout. The interpreter installs a writer that routes each write to the
// streams of the calling goroutine's interpreter; without one, writes go to
// the process's descriptors 1 and 2.
#pragma once

#include <string_view>

namespace goi::stdlib {

enum class Stream : int { Stdout = 1, Stderr = 2 };

using StreamWriter = void (*)(Stream s, std::string_view text);

// Installs the writer (null restores the default). Thread-safe.
void set_stream_writer(StreamWriter w);

// Writes all of text to the current interpreter's stream.
void write_stream(Stream s, std::string_view text);

}  // namespace goi::stdlib
