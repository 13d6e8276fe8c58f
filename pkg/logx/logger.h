// The job runner's levelled logger.
//
// An entry is emitted when its level number is at most the threshold; then
// every hook registered for its level is called (without the logger's lock
// held, so hooks run concurrently on several threads), and then one line is
// written. The line form is chosen once, at the first entry: the key=value
// form when the output is not a terminal,
//
//   time="2026-12-20T21:04:05+01:00" level=info msg="Starting job..."
//
// and a coloured short form on a terminal:
//
//   ESC[36mINFO ESC[0m[0003] Starting job...                              .
//
// A line-writer (writer()) is a pipe whose reading thread logs each line
// written to it as one entry at the writer's level.
//
// Thread safety: every member may be called from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::logx {

// Levels; a lower number is more severe.
enum class Level : std::uint32_t {
    Panic = 0,
    Fatal = 1,
    Error = 2,
    Warning = 3,
    Info = 4,
    Debug = 5,
    Trace = 6,
};

// All seven levels, panic to trace.
const std::vector<Level>& all_levels();

// The level's name ("panic" ... "trace"), or "unknown" outside 0 to 6.
std::string_view level_name(Level level);

// One emitted entry as hooks see it.
struct Entry {
    Level level;
    std::string message;
    std::chrono::system_clock::time_point time;
};

// A hook sees every emitted entry of the levels it names, before the line is
// written. fire() may run on several threads at once.
class Hook {
public:
    virtual ~Hook() = default;
    virtual std::vector<Level> levels() const = 0;
    // Returns an error text, or an empty string for success.
    virtual std::string fire(const Entry& entry) = 0;
};

// How lines look; chosen once at the first entry unless forced.
enum class LineForm { Detect, Text, Terminal };

class LineWriter;

class Logger : public std::enable_shared_from_this<Logger> {
public:
    // A logger writing to the descriptor fd (not owned), at threshold info.
    static std::shared_ptr<Logger> make(int fd = 2, Level threshold = Level::Info,
                                        LineForm form = LineForm::Detect);

    void set_threshold(Level level);
    Level threshold() const;

    // Registers hook for the levels it names. The logger keeps a shared
    // reference; the hook may also be held elsewhere.
    void add_hook(std::shared_ptr<Hook> hook);

    // Emits one entry (see the file comment for the order of events).
    void log(Level level, std::string_view message);
    void error(std::string_view m) { log(Level::Error, m); }
    void warning(std::string_view m) { log(Level::Warning, m); }
    void info(std::string_view m) { log(Level::Info, m); }
    void debug(std::string_view m) { log(Level::Debug, m); }

    // A new line-writer at level. The reading thread holds the logger alive
    // until the writing end is closed.
    std::shared_ptr<LineWriter> writer(Level level);

    // The two line forms, exposed for tests.
    static std::string format_text(const Entry& entry);
    static std::string format_terminal(const Entry& entry, std::int64_t seconds_since_start);

private:
    Logger(int fd, Level threshold, LineForm form);
    void write_line(const Entry& entry);

    int m_fd;
    mutable std::mutex m_mutex;  // guards everything below
    Level m_threshold;
    LineForm m_form;
    std::vector<std::shared_ptr<Hook>> m_hooks[7];  // per level number
    std::chrono::steady_clock::time_point m_start;
};

// The key=value form's quoting of one value: bare when it holds only ASCII
// letters, digits and + - . / @ ^ _; otherwise a double-quoted Go string.
std::string quote_value(std::string_view value);

// The writing end of a line-writer's pipe. Closing it (close(), or dropping
// the last reference) ends the stream; the reader logs what remains as a
// last piece and stops.
class LineWriter {
public:
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // The descriptor to hand to whoever writes (an interpreter's stdout).
    int fd() const { return m_fd; }
    // Writes all of data; returns false on an error of the pipe.
    bool write(std::string_view data);
    // Closes the writing end (idempotent).
    void close();
    // After close(): waits until the reader has logged everything, at most
    // timeout. Returns true when it has.
    bool wait(std::chrono::milliseconds timeout);

    struct Shared;  // reader state shared with the reading thread

private:
    friend class Logger;
    LineWriter(int fd, std::shared_ptr<Shared> shared) : m_fd(fd), m_shared(std::move(shared)) {}
    int m_fd;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace corvane::logx
