// Progress stream decoding and rendering.
#include "tools/docker/progress.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

namespace corvane::tools::docker {

namespace {

using Json = nlohmann::json;

// Splits a byte stream into top-level JSON values as they complete.
class JsonSplitter {
  public:
    // Keeps a reference to src, not a copy, so the source must outlive the splitter.
    explicit JsonSplitter(const ByteSource& src) : m_src(src) {}

    // The next value's text in `out`; false at a clean end of input.
    goi::Result<bool> next(std::string& out) {
        // Each round tries to finish a value from the buffer and reads another chunk only when
        // that fails, so several values arriving in one chunk are handed out without further
        // reads.
        for (;;) {
            // Skip blanks between values.
            while (m_pos < m_buf.size() && is_blank(m_buf[m_pos])) ++m_pos;
            if (m_pos < m_buf.size()) {
                if (m_buf[m_pos] != '{' && m_buf[m_pos] != '[')
                    return goi::Error("invalid character '" + std::string(1, m_buf[m_pos]) +
                                      "' looking for beginning of value");
                // An end of 0 can't be a real one, because a complete value ends at least two
                // characters past its start.
                if (std::size_t end = scan(); end != 0) {
                    out.assign(m_buf, m_pos, end - m_pos);
                    m_pos = end;
                    // The scan state belongs to a single value; it must be reset here or the next
                    // value would start with stale depth or string flags.
                    m_scan = m_pos;
                    m_depth = 0;
                    m_in_string = m_escape = false;
                    return true;
                }
            }
            // Consumed text is dropped once it fills at least half the buffer, which avoids
            // shifting the rest on every value. m_scan is raised to m_pos first, since skipped
            // blanks may have left it behind and the unsigned subtraction would wrap.
            if (m_pos > 0 && m_pos >= m_buf.size() / 2) {
                if (m_scan < m_pos) m_scan = m_pos;
                m_buf.erase(0, m_pos);
                m_scan -= m_pos;
                m_pos = 0;
            }
            char chunk[16384];
            auto n = m_src(chunk, sizeof chunk);
            if (!n) return n.error();
            // Zero bytes means end of input. Trailing blanks are fine, but a value still open is
            // an error.
            if (n.value() == 0) {
                while (m_pos < m_buf.size() && is_blank(m_buf[m_pos])) ++m_pos;
                if (m_pos < m_buf.size()) return goi::Error("unexpected EOF");
                return false;
            }
            m_buf.append(chunk, n.value());
        }
    }

  private:
    static bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // Continues scanning from m_scan; the end offset of the value, or 0.
    std::size_t scan() {
        // Position, depth and string flags live in members, so a value split across chunks resumes
        // where scanning stopped. Braces and brackets share one depth count without being paired;
        // text such as "{]" therefore passes here and is refused by decode.
        if (m_scan < m_pos) m_scan = m_pos;
        for (; m_scan < m_buf.size(); ++m_scan) {
            char c = m_buf[m_scan];
            // Brackets inside strings must not change the depth: in {"a":"}"} the first '}' is
            // skipped. The escape flag keeps \" from ending the string.
            if (m_in_string) {
                if (m_escape)
                    m_escape = false;
                else if (c == '\\')
                    m_escape = true;
                else if (c == '"')
                    m_in_string = false;
                continue;
            }
            if (c == '"')
                m_in_string = true;
            else if (c == '{' || c == '[')
                ++m_depth;
            else if ((c == '}' || c == ']') && --m_depth == 0)
                return ++m_scan;
        }
        return 0;
    }

    const ByteSource& m_src;
    std::string m_buf;
    std::size_t m_pos = 0, m_scan = 0;
    int m_depth = 0;
    bool m_in_string = false, m_escape = false;
};

// A missing or non-numeric member reads as 0, and a fraction is cut toward zero, so 1.9 becomes 1.
std::int64_t int_member(const Json& o, const char* k) {
    auto it = o.find(k);
    if (it == o.end() || !it->is_number()) return 0;
    return it->is_number_float() ? static_cast<std::int64_t>(it->get<double>())
                                 : it->get<std::int64_t>();
}

std::string string_member(const Json& o, const char* k) {
    auto it = o.find(k);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The has_ flags tell an absent member from an empty one: "progressDetail":{} sets has_progress
// although its numbers stay 0.
struct Message {
    std::string stream, status, id;
    bool has_progress = false;
    ProgressDetail progress;
    bool has_error = false;
    std::string error;
    bool has_aux = false;
};

goi::Result<Message> decode(const std::string& text) {
    // The final false turns exceptions off, so bad JSON comes back as a discarded value.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return goi::Error("invalid character in progress stream");
    // The splitter lets only objects and arrays through, so a non-object here is an array.
    if (!j.is_object())
        return goi::Error(
            "json: cannot unmarshal array into Go value of type jsonmessage.JSONMessage");
    Message m;
    m.stream = string_member(j, "stream");
    m.status = string_member(j, "status");
    m.id = string_member(j, "id");
    if (auto it = j.find("progressDetail"); it != j.end() && it->is_object()) {
        m.has_progress = true;
        m.progress.current = int_member(*it, "current");
        m.progress.total = int_member(*it, "total");
        m.progress.start = int_member(*it, "start");
        auto hc = it->find("hidecounts");
        m.progress.hide_counts = hc != it->end() && hc->is_boolean() && hc->get<bool>();
        m.progress.units = string_member(*it, "units");
    }
    if (auto it = j.find("errorDetail"); it != j.end() && it->is_object()) {
        m.has_error = true;
        m.error = string_member(*it, "message");
    }
    if (auto it = j.find("aux"); it != j.end() && !it->is_null()) m.has_aux = true;
    return m;
}

std::int64_t unix_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

std::string human_size(double size) {
    static const char* units[] = {"B", "kB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    int i = 0;
    // Stops at the last unit, so the index stays inside the table. 1500 is divided once and prints
    // as "1.5kB".
    while (size >= 1000.0 && i < 8) {
        size /= 1000.0;
        ++i;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3g%s", size, units[i]);
    return buf;
}

std::string duration_seconds(std::int64_t s) {
    if (s == 0) return "0s";
    std::string out;
    if (s < 0) {
        out = "-";
        s = -s;
    }
    std::int64_t h = s / 3600, m = (s / 60) % 60, sec = s % 60;
    if (h) out += std::to_string(h) + "h";
    // Minutes are kept, even at zero, once hours are shown: 3605 gives h=1, m=0, sec=5 and
    // "1h0m5s".
    if (h || m) out += std::to_string(m) + "m";
    out += std::to_string(sec) + "s";
    return out;
}

std::string progress_text(const ProgressDetail& p, int width, std::int64_t now) {
    if (p.current <= 0 && p.total <= 0) return "";
    // Without a total there is nothing to measure against, so only the current amount is shown.
    if (p.total <= 0) {
        if (!p.units.empty()) return std::to_string(p.current) + " " + p.units;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%8s", human_size(static_cast<double>(p.current)).c_str());
        return buf;
    }
    // Half the percentage, which is the number of filled cells in the 50-cell bar: 500 of 1000
    // gives 50 / 2 = 25.
    int percent =
        static_cast<int>(static_cast<double>(p.current) / static_cast<double>(p.total) * 100) / 2;
    std::string bar, counts, left;
    if (width > 110) {
        // Capped because current may exceed total: 1200 of 1000 gives 60, drawn as 50 cells with
        // no padding.
        int eq = percent < 50 ? percent : 50;
        bar = "[" + std::string(eq > 0 ? eq : 0, '=') + ">" +
              std::string(
                  percent < 50 ? static_cast<std::size_t>(50 - (percent > 0 ? percent : 0)) : 0,
                  ' ') +
              "] ";
    }
    if (!p.hide_counts) {
        if (!p.units.empty()) {
            // Once current passes total, the total is left out: 12 of 10 prints "12 items", not
            // "12/10 items".
            counts = p.current > p.total ? std::to_string(p.current) + " " + p.units
                                         : std::to_string(p.current) + "/" +
                                               std::to_string(p.total) + " " + p.units;
        } else {
            char buf[96];
            std::string cur = human_size(static_cast<double>(p.current));
            if (p.current > p.total)
                std::snprintf(buf, sizeof buf, "%8s", cur.c_str());
            else
                std::snprintf(buf, sizeof buf, "%8s/%s", cur.c_str(),
                              human_size(static_cast<double>(p.total)).c_str());
            counts = buf;
        }
    }
    // percent below 50 means current is below total, so the amount remaining is positive and a
    // finished item shows no time left.
    if (width > 50 && p.current > 0 && p.start > 0 && percent < 50) {
        // Nanosecond arithmetic as Go's Duration does, then whole seconds.
        long double from_start = static_cast<long double>(now - p.start) * 1e9L;
        // The time per unit is cut to whole nanoseconds. With 500 of 1000 done in 10 seconds it is
        // 20000000, and the 500 units left give "10s".
        long double per_entry =
            static_cast<long double>(static_cast<std::int64_t>(from_start / p.current));
        long double remaining = per_entry * static_cast<long double>(p.total - p.current);
        left = " " + duration_seconds(static_cast<std::int64_t>(remaining / 1e9L));
    }
    return bar + counts + left;
}

bool is_terminal(const Writer& w) {
    int fd = w.fd();
    termios t;
    return fd >= 0 && ::tcgetattr(fd, &t) == 0;
}

int terminal_width(const Writer& w) {
    if (!is_terminal(w)) return 200;
    winsize ws{};
    if (::ioctl(w.fd(), TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return 200;
    return ws.ws_col;
}

goi::Status render_progress(const ByteSource& src, Writer& out, const RenderOptions& opt) {
    JsonSplitter split(src);
    std::map<std::string, int> lines;  // id -> line in the current block
    std::string text;
    auto put = [&](const std::string& s) { return write_all(out, s); };
    for (;;) {
        bool more = GOI_TRY(split.next(text));
        if (!more) return {};
        Message m = GOI_TRY(decode(text));
        // Skipped before the line bookkeeping, so an aux message doesn't end the current block.
        if (m.has_aux) continue;
        int diff = 0;
        // Messages with both an id and progress share a block of lines, one per id, and the cursor
        // rests just below that block between messages.
        if (!m.id.empty() && m.has_progress) {
            auto it = lines.find(m.id);
            int line;
            if (it == lines.end()) {
                // The old map size is the new line's index, so diff becomes 1 after insertion. The
                // newline makes room for it on the screen.
                line = static_cast<int>(lines.size());
                lines[m.id] = line;
                if (opt.terminal) GOI_TRY(put("\n"));
            } else {
                line = it->second;
            }
            // Rows from the resting place up to this id's line: with two ids known, the first
            // gives 2 - 0 = 2.
            diff = static_cast<int>(lines.size()) - line;
            if (opt.terminal && diff != 0) GOI_TRY(put("\x1b[" + std::to_string(diff) + "A"));
        } else {
            // Other messages end the block, so an id seen again later starts a new line below
            // them.
            lines.clear();
        }
        if (m.has_error) return goi::Error(m.error);
        std::string endl;
        bool skip_body = false;
        if (opt.terminal && m.stream.empty() && m.has_progress) {
            GOI_TRY(put("\x1b[2K\r"));
            endl = "\r";
        } else if (m.has_progress && (m.progress.current > 0 || m.progress.total > 0)) {
            // On a plain sink, messages with real counts are dropped to avoid a line per update;
            // an empty progressDetail still prints its status.
            skip_body = true;
        }
        if (!skip_body) {
            std::string line;
            if (!m.id.empty()) line = m.id + ": ";
            if (m.has_progress && opt.terminal)
                line += m.status + " " +
                        progress_text(m.progress, opt.width, opt.now ? opt.now : unix_now()) + endl;
            else if (!m.stream.empty())
                line += m.stream + endl;
            else
                line += m.status + endl + "\n";
            GOI_TRY(put(line));
        }
        // Undoes the move up by the same number of rows, restoring the resting place the next diff
        // is measured from.
        if (opt.terminal && !m.id.empty() && diff != 0)
            GOI_TRY(put("\x1b[" + std::to_string(diff) + "B"));
    }
}

// Shares the splitter and decoder with render_progress, so malformed input fails here too. Reading
// stops at the first error and leaves the rest of the source unread.
goi::Status drain_progress(const ByteSource& src) {
    JsonSplitter split(src);
    std::string text;
    for (;;) {
        bool more = GOI_TRY(split.next(text));
        if (!more) return {};
        Message m = GOI_TRY(decode(text));
        if (m.has_error) return goi::Error(m.error);
    }
}

}  // namespace corvane::tools::docker
