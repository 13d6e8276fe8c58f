// The logger: threshold, hooks, the two line forms.
#include "pkg/logx/logger.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace corvane::logx {

namespace {

// Both tables are indexed by level number, so their order must follow the Level enum, and callers
// check valid() before indexing.
constexpr std::string_view kLevelNames[] = {"panic", "fatal", "error", "warning",
                                             "info",  "debug", "trace"};
// ANSI foreground codes: 31 red, 33 yellow, 36 cyan, 37 white.
constexpr int kLevelColours[] = {31, 31, 31, 33, 36, 37, 37};

// The program's start, for the terminal form's seconds counter.
const std::chrono::steady_clock::time_point g_program_start = std::chrono::steady_clock::now();

// Level's underlying type is unsigned, so one upper bound is enough to keep an index inside the
// name, colour and hook tables.
bool valid(Level level) { return static_cast<std::uint32_t>(level) <= 6; }

// A single write() may take only part of the data, so the loop drops what was accepted and offers
// the rest again.
void write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a logger has nowhere to report its own output failing
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", two bytes long,
// counts as one.
std::size_t rune_count(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string rfc3339_seconds(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[64];
    std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string out(buf, n);
    long off = tm.tm_gmtoff;
    // Any zone whose offset is zero at that moment is written as "Z", not "+00:00".
    if (off == 0) return out + "Z";
    char sign = off < 0 ? '-' : '+';
    // The sign is taken off first so that division and remainder stay positive: 19800 seconds give
    // 5 hours and 1800 / 60 = 30 minutes, "+05:30".
    if (off < 0) off = -off;
    std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", sign, off / 3600, (off % 3600) / 60);
    return out + buf;
}

}  // namespace

const std::vector<Level>& all_levels() {
    static const std::vector<Level> levels = {Level::Panic, Level::Fatal, Level::Error,
                                              Level::Warning, Level::Info, Level::Debug,
                                              Level::Trace};
    return levels;
}

std::string_view level_name(Level level) {
    return valid(level) ? kLevelNames[static_cast<std::uint32_t>(level)] : "unknown";
}

// The constructor is private, which rules out make_shared. Ownership by a shared_ptr is required
// because writer() calls shared_from_this().
std::shared_ptr<Logger> Logger::make(int fd, Level threshold, LineForm form) {
    return std::shared_ptr<Logger>(new Logger(fd, threshold, form));
}

Logger::Logger(int fd, Level threshold, LineForm form)
    : m_fd(fd), m_threshold(threshold), m_form(form), m_start(g_program_start) {}

void Logger::set_threshold(Level level) {
    std::lock_guard lock(m_mutex);
    m_threshold = level;
}

Level Logger::threshold() const {
    std::lock_guard lock(m_mutex);
    return m_threshold;
}

void Logger::add_hook(std::shared_ptr<Hook> hook) {
    std::lock_guard lock(m_mutex);
    // levels() runs under the lock, so it must not call back into this logger. A hook that names a
    // level twice is fired twice per entry.
    for (Level l : hook->levels())
        if (valid(l)) m_hooks[static_cast<std::uint32_t>(l)].push_back(hook);
}

void Logger::log(Level level, std::string_view message) {
    std::vector<std::shared_ptr<Hook>> hooks;
    {
        std::lock_guard lock(m_mutex);
        // With the threshold at info (4), debug (5) is dropped here and warning (3) passes.
        if (static_cast<std::uint32_t>(level) > static_cast<std::uint32_t>(m_threshold)) return;
        // The list is copied so that the hooks can run after the lock is released; a hook added
        // meanwhile first sees a later entry.
        if (valid(level)) hooks = m_hooks[static_cast<std::uint32_t>(level)];
    }
    // The time is taken once, before the hooks, so a slow hook does not shift the time on the
    // line.
    Entry entry{level, std::string(message), std::chrono::system_clock::now()};
    // Hooks run without the lock: they may log, and line-writer threads fire
    // them at the same time as the thread that drives the job.
    for (auto& h : hooks) {
        std::string err = h->fire(entry);
        if (!err.empty()) {
            // Written directly to the descriptor, since going through log() would fire hooks again
            // for the failure itself.
            std::string line = "Failed to fire hook: " + err + "\n";
            std::lock_guard lock(m_mutex);
            write_all(m_fd, line);
        }
    }
    write_line(entry);
}

void Logger::write_line(const Entry& entry) {
    std::lock_guard lock(m_mutex);
    // The answer replaces Detect under the lock, so later entries skip the isatty() call and keep
    // the same form.
    if (m_form == LineForm::Detect) m_form = ::isatty(m_fd) ? LineForm::Terminal : LineForm::Text;
    std::string line;
    if (m_form == LineForm::Terminal) {
        auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::steady_clock::now() - m_start)
                        .count();
        line = format_terminal(entry, secs);
    } else {
        line = format_text(entry);
    }
    write_all(m_fd, line);
}

std::string Logger::format_text(const Entry& entry) {
    std::string line = "time=" + quote_value(rfc3339_seconds(entry.time));
    line += " level=" + quote_value(level_name(entry.level));
    if (!entry.message.empty()) line += " msg=" + quote_value(entry.message);
    line += '\n';
    return line;
}

std::string Logger::format_terminal(const Entry& entry, std::int64_t seconds_since_start) {
    int colour = valid(entry.level) ? kLevelColours[static_cast<std::uint32_t>(entry.level)] : 37;
    // Four letters at most: "warning" becomes WARN and "unknown" UNKN.
    std::string name(level_name(entry.level).substr(0, 4));
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    std::string message = entry.message;
    // Just one line feed is removed; any others stay in the message.
    if (!message.empty() && message.back() == '\n') message.pop_back();
    char head[64];
    std::snprintf(head, sizeof head, "\x1b[%dm%s\x1b[0m[%04lld] ", colour, name.c_str(),
                  static_cast<long long>(seconds_since_start));
    std::string line = head + message;
    // Pads by runes, not bytes, so accented text lines up too. A message of 44 runes or more gets
    // no padding.
    for (std::size_t n = rune_count(message); n < 44; ++n) line += ' ';
    line += " \n";
    return line;
}

}  // namespace corvane::logx
