// The progress renderer on a plain buffer and on a pseudo-terminal.
#include "tools/docker/progress.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace corvane::tools::docker {
namespace {

// A source that hands out `text` in pieces of `step` bytes.
ByteSource pieces(const std::string& text, std::size_t step) {
    // The offset is shared through a pointer, so copies of the returned callable advance one
    // common position. The text is captured by value and need not outlive this call.
    auto pos = std::make_shared<std::size_t>(0);
    return [text, step, pos](char* buf, std::size_t n) -> goi::Result<std::size_t> {
        // At the end of the text the minimum is 0, which the splitter takes as end of input.
        std::size_t k = std::min({step, n, text.size() - *pos});
        text.copy(buf, k, *pos);
        *pos += k;
        return k;
    };
}

struct Rendered {
    std::string out;
    std::string error;
};

// Fixes the clock at 1000000 so the time left is predictable. The default step of 7 bytes cuts
// through member names and values, which exercises resumed scanning.
Rendered render(const std::string& stream, bool terminal, int width, std::size_t step = 7) {
    BufferWriter w;
    RenderOptions opt{terminal, width, 1'000'000};
    auto st = render_progress(pieces(stream, step), w, opt);
    return {w.text(), st.ok() ? "" : st.error().message()};
}

TEST(ProgressText, HumanSizesDurationsAndProgress) {
    EXPECT_EQ(human_size(0), "0B");
    EXPECT_EQ(human_size(999), "999B");
    EXPECT_EQ(human_size(1000), "1kB");
    EXPECT_EQ(human_size(1500), "1.5kB");
    EXPECT_EQ(human_size(123456789), "123MB");
    EXPECT_EQ(human_size(2.5e18), "2.5EB");
    EXPECT_EQ(duration_seconds(45), "45s");
    EXPECT_EQ(duration_seconds(150), "2m30s");
    EXPECT_EQ(duration_seconds(3605), "1h0m5s");

    const std::int64_t now = 1'000'000;
    struct Case {
        ProgressDetail p;
        int width;
        std::string want;
    } cases[] = {
        {{0, 0, 0, false, ""}, 200, ""},
        {{1500, 0, 0, false, ""}, 200, "   1.5kB"},
        {{7, 0, 0, false, "items"}, 200, "7 items"},
        {{500, 1000, now - 10, false, ""},
         120,
         "[=========================>                         ]     500B/1kB 10s"},
        {{500, 1000, now - 10, false, ""}, 100, "    500B/1kB 10s"},
        {{500, 1000, now - 10, false, ""}, 50, "    500B/1kB"},
        {{1000, 1000, now - 10, false, ""},
         120,
         "[==================================================>]      1kB/1kB"},
        {{1200, 1000, 0, false, ""},
         120,
         "[==================================================>]    1.2kB"},
        {{5, 10, 0, false, "items"}, 60, "5/10 items"},
        {{12, 10, 0, false, "items"}, 60, "12 items"},
        {{5, 10, now - 5, true, ""}, 60, " 5s"},
        {{1, 3600, now - 1, false, ""}, 60, "      1B/3.6kB 59m59s"},
    };
    // The last row traces the time left: one unit took 1 second, so the 3599 remaining ones take
    // 3599 seconds, printed as 59m59s. The rows at widths 120, 100 and 50 show first the bar and
    // then the time dropping out.
    for (auto& c : cases) EXPECT_EQ(progress_text(c.p, c.width, now), c.want) << c.want;
}

TEST(ProgressRender, PlainSinkPrintsStatusLinesAndStreamsOnly) {
    struct Case {
        std::string stream;
        std::string out;
        std::string error;
    } cases[] = {
        {R"({"status":"Pulling fs layer","progressDetail":{},"id":"abc"})",
         "abc: Pulling fs layer\n", ""},
        {R"({"status":"Downloading","progressDetail":{"current":100,"total":1000},"id":"abc"})", "",
         ""},
        {R"({"stream":"Step 1/2 : FROM bb:1\n"} {"stream":" ---> 1234\n"})",
         "Step 1/2 : FROM bb:1\n ---> 1234\n", ""},
        {R"({"aux":{"ID":"sha256:1"}}{"status":"Done"})", "Done\n", ""},
        {"{\"status\":\"a\"}\r\n{\"status\":\"b\"}\r\n", "a\nb\n", ""},
        {R"({"status":"a"}{"errorDetail":{"code":7,"message":"boom"},"error":"boom"}{"status":"never"})",
         "a\n", "boom"},
        {R"({"status":"a"}{"status":"trunc)", "a\n", "unexpected EOF"},
        {R"({"status":"a"} 42)", "a\n", "invalid character '4' looking for beginning of value"},
        {"", "", ""},
    };
    for (auto& c : cases) {
        // Single bytes split every string and escape, 5 gives uneven cuts, and 4096 delivers each
        // of these streams whole. The result must not depend on the step.
        for (std::size_t step : {1, 5, 4096}) {
            Rendered r = render(c.stream, false, 200, step);
            // Checked for failing streams as well: what was rendered before the error, such as
            // "a\n", must stay in the output.
            EXPECT_EQ(r.out, c.out) << c.stream;
            EXPECT_EQ(r.error, c.error) << c.stream;
        }
    }
}

TEST(ProgressRender, TerminalRedrawsLayerLinesInPlace) {
    std::string stream =
        R"({"status":"Downloading","progressDetail":{"current":500,"total":1000,"start":999990},"id":"L1"})"
        R"({"status":"Waiting","progressDetail":{},"id":"L2"})"
        R"({"status":"Downloading","progressDetail":{"current":1000,"total":1000},"id":"L1"})"
        R"({"status":"Digest: sha256:x"})"
        R"({"stream":"Step 1/1\n"})";
    // A new id prints a newline and then moves up 1. When L1 returns, two lines exist, so it moves
    // up 2, clears and redraws its line, and moves down 2. The digest and step lines carry no
    // progress and are printed without cursor moves.
    std::string want =
        "\n\x1b[1A\x1b[2K\rL1: Downloading [=========================>                         ]   "
        "  500B/1kB 10s\r\x1b[1B"
        "\n\x1b[1A\x1b[2K\rL2: Waiting \r\x1b[1B"
        "\x1b[2A\x1b[2K\rL1: Downloading [==================================================>]     "
        " 1kB/1kB\r\x1b[2B"
        "Digest: sha256:x\n"
        "Step 1/1\n";
    EXPECT_EQ(render(stream, true, 120).out, want);
}

TEST(ProgressRender, PseudoTerminalSinkIsDetectedWithItsWidth) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 24;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    termios t;
    ASSERT_EQ(::tcgetattr(slave, &t), 0);
    ::cfmakeraw(&t);
    // Raw mode stops the terminal from turning "\n" into "\r\n", which would make the bytes read
    // from the master differ from those written.
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &t), 0);

    FdWriter tty(slave);
    EXPECT_TRUE(is_terminal(tty));
    EXPECT_EQ(terminal_width(tty), 80);
    BufferWriter plain;
    EXPECT_FALSE(is_terminal(plain));
    EXPECT_EQ(terminal_width(plain), 200);
    int fds[2];
    // A pipe has a valid descriptor but is no terminal, so this covers the tcgetattr check, which
    // a buffer without a descriptor does not reach.
    ASSERT_EQ(::pipe(fds), 0);
    FdWriter pipe_end(fds[1]);
    EXPECT_FALSE(is_terminal(pipe_end));
    ::close(fds[0]);
    ::close(fds[1]);

    // Detection feeds the options here, so the output below depends on the width of 80 having been
    // read from the device.
    RenderOptions opt{is_terminal(tty), terminal_width(tty), 1'000'000};
    std::string stream =
        R"({"status":"Extracting","progressDetail":{"current":2000,"total":4000},"id":"ab12"})";
    ASSERT_TRUE(render_progress(pieces(stream, 3), tty, opt).ok());
    std::string got;
    char buf[512];
    ssize_t n;
    // Width 80: counts but no bar (needs more than 110 columns), no start: no time left.
    std::string want = "\n\x1b[1A\x1b[2K\rab12: Extracting      2kB/4kB\r\x1b[1B";
    // A read may return part of the output, so pieces are collected up to the expected length.
    // Reading on past it would block, because the slave is still open.
    while (got.size() < want.size() && (n = ::read(master, buf, sizeof buf)) > 0)
        got.append(buf, n);
    EXPECT_EQ(got, want);
    ::close(slave);
    ::close(master);
}

TEST(ProgressDrain, NilSinkStillReportsStreamErrors) {
    // An aux message and plain stream text are not failures; the drain succeeds once the input
    // ends.
    EXPECT_TRUE(drain_progress(pieces(R"({"stream":"x"}{"aux":{}})", 2)).ok());
    auto st = drain_progress(
        pieces(R"({"stream":"x"}{"errorDetail":{"message":"no basic auth credentials"}})", 2));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "no basic auth credentials");
    // An opening brace alone never completes a value, so the end of input is reported as an error
    // instead of a clean finish.
    EXPECT_EQ(drain_progress(pieces("{", 1)).error().message(), "unexpected EOF");
}

}  // namespace
}  // namespace corvane::tools::docker
