/*
 * Checks the logger from its line formatting up to its line-writers. Formatting tests compare
 * whole lines from the two static format functions, with the time zone pinned where the time is
 * printed. The other logging tests send entries to a temporary file and read it back, while a
 * recording hook notes what was fired and what the file held at that moment. Line-writer tests
 * push bytes through the pipe, close it, and wait for the reading thread before checking the
 * recorded entries.
 */
#include "pkg/logx/logger.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace corvane::logx {
namespace {

// A temporary file standing in for standard error.
struct Output {
    std::FILE* f = std::tmpfile();
    ~Output() { std::fclose(f); }
    int fd() const { return fileno(f); }
    std::string text() const {
        std::string s;
        char buf[4096];
        off_t off = 0;
        // pread() takes its own offset and leaves the descriptor's position alone, so reading here
        // does not disturb where the logger writes next.
        for (ssize_t n; (n = pread(fd(), buf, sizeof buf, off)) > 0; off += n) s.append(buf, n);
        return s;
    }
};

// Records what hooks see, and what the output held when each entry fired.
struct Recorder : Hook {
    // In the line-writer tests fire() runs on the reading thread while the test thread looks at
    // seen, so both sides take this mutex.
    std::mutex m;
    std::vector<std::string> seen;
    // Optional: while it is null, no output is captured.
    const Output* out = nullptr;
    std::vector<std::string> output_at_fire;
    std::vector<Level> levels() const override { return all_levels(); }
    std::string fire(const Entry& e) override {
        std::lock_guard lock(m);
        seen.push_back(std::string(level_name(e.level)) + ": " + e.message);
        if (out) output_at_fire.push_back(out->text());
        return {};
    }
};

struct UtcZone : ::testing::Test {
    // The text form prints local time, so the expected strings hold only in a known zone. The
    // setting is not undone after the test.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(UtcZone, TextFormQuotesValuesLikeGoStrings) {
    struct Case {
        std::string message, msg_pair;
    } cases[] = {
        {"Starting", " msg=Starting"},
        {"a-b.c_d/e@f^g+h9", " msg=a-b.c_d/e@f^g+h9"},
        {"Starting job...", " msg=\"Starting job...\""},
        {"say \"hi\" \\ now", " msg=\"say \\\"hi\\\" \\\\ now\""},
        {"two\nlines\ttab\r", " msg=\"two\\nlines\\ttab\\r\""},
        {std::string("nul\0x", 5), " msg=\"nul\\x00x\""},
        {"bell\a\x7f", " msg=\"bell\\a\\x7f\""},
        {"grüße ✓", " msg=\"grüße ✓\""},
        {"bad \xff byte", " msg=\"bad \\xff byte\""},
        {"soft\u00adhyphen", " msg=\"soft\\u00adhyphen\""},
        {"unassigned \u0378, nbsp\u00a0, 日本", " msg=\"unassigned \\u0378, nbsp\\u00a0, 日本\""},
        {"", ""},
    };
    auto t = std::chrono::system_clock::from_time_t(1766264645);  // 2025-12-20T21:04:05Z
    for (const auto& c : cases) {
        std::string line = Logger::format_text({Level::Warning, c.message, t});
        EXPECT_EQ(line, "time=\"2025-12-20T21:04:05Z\" level=warning" + c.msg_pair + "\n")
            << c.message;
    }
}

TEST(LoggerLines, TextFormWritesZoneOffset) {
    // POSIX TZ strings count offsets westward, so -05:30 means 5:30 ahead of UTC: 21:04:05 becomes
    // 02:34:05 on the next day.
    setenv("TZ", "XST-05:30", 1);
    tzset();
    auto t = std::chrono::system_clock::from_time_t(1766264645);
    EXPECT_EQ(Logger::format_text({Level::Info, "x", t}),
              "time=\"2025-12-21T02:34:05+05:30\" level=info msg=x\n");
    // Puts UTC back so that this zone does not carry over into tests that run later in the
    // process.
    setenv("TZ", "UTC", 1);
    tzset();
}

TEST(LoggerLines, TerminalFormColoursPadsAndCounts) {
    auto t = std::chrono::system_clock::now();
    // The message has 15 runes once its line feed is dropped, so 29 spaces fill it to 44; one more
    // space always precedes the line end.
    EXPECT_EQ(Logger::format_terminal({Level::Info, "Starting job...\n", t}, 3),
              "\x1b[36mINFO\x1b[0m[0003] Starting job..." + std::string(44 - 15, ' ') + " \n");
    // Four digits are a minimum width, so 12345 is printed in full.
    EXPECT_EQ(Logger::format_terminal({Level::Warning, "w", t}, 12345),
              "\x1b[33mWARN\x1b[0m[12345] w" + std::string(43, ' ') + " \n");
    // "é" takes two bytes but counts as one rune, hence 43 spaces rather than 42.
    EXPECT_EQ(Logger::format_terminal({Level::Error, "é", t}, 0),
              "\x1b[31mERRO\x1b[0m[0000] é" + std::string(43, ' ') + " \n");
    // Longer than 44 runes, so it is neither padded nor cut.
    std::string long_msg(50, 'm');
    EXPECT_EQ(Logger::format_terminal({Level::Debug, long_msg, t}, 1),
              "\x1b[37mDEBU\x1b[0m[0001] " + long_msg + " \n");
    // The first nine bytes are the five-byte colour sequence and the four-letter name; a level
    // outside the table falls back to colour 37.
    EXPECT_EQ(Logger::format_terminal({static_cast<Level>(9), "", t}, 1).substr(0, 9),
              "\x1b[37mUNKN");
}

TEST(Logger, LevelNames) {
    const char* names[] = {"panic", "fatal", "error", "warning", "info", "debug", "trace"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(level_name(static_cast<Level>(i)), names[i]);
    EXPECT_EQ(level_name(static_cast<Level>(7)), "unknown");
}

TEST_F(UtcZone, ThresholdDropsBeforeHooksAndHooksRunBeforeTheLine) {
    Output out;
    auto log = Logger::make(out.fd(), Level::Info, LineForm::Text);
    auto rec = std::make_shared<Recorder>();
    rec->out = &out;
    log->add_hook(rec);
    log->debug("hidden");
    log->log(Level::Trace, "hidden too");
    log->info("shown");
    log->error("");
    // A fatal check, since the lines below index output_at_fire and would run past its end if
    // fewer entries had been recorded.
    ASSERT_EQ(rec->seen, (std::vector<std::string>{"info: shown", "error: "}));
    // At each fire, the entry's own line was not yet written.
    EXPECT_EQ(rec->output_at_fire[0], "");
    // By the second fire the info line is already in the file, so only the absence of the error
    // line can be checked.
    EXPECT_EQ(rec->output_at_fire[1].find("level=error"), std::string::npos);
    std::string text = out.text();
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_NE(text.find("level=info msg=shown\n"), std::string::npos);
    EXPECT_NE(text.find("level=error\n"), std::string::npos);  // no msg pair
}

// A hook that logs through the same logger: deadlocks if hooks ran under the
// logger's lock.
struct Reentrant : Hook {
    std::shared_ptr<Logger> log;
    // Only warning is named, so the info entry logged from fire() does not fire this hook again
    // and the recursion ends.
    std::vector<Level> levels() const override { return {Level::Warning}; }
    std::string fire(const Entry&) override {
        log->info("from hook");
        return {};
    }
};

TEST(Logger, HooksAreCalledWithoutTheLoggerLock) {
    Output out;
    auto log = Logger::make(out.fd(), Level::Info, LineForm::Text);
    auto hook = std::make_shared<Reentrant>();
    hook->log = log;
    log->add_hook(hook);
    log->warning("outer");
    std::string text = out.text();
    // The nested entry is written completely while the outer one is still in its hook phase, so
    // its line comes first.
    EXPECT_LT(text.find("from hook"), text.find("outer"));
}

// Polls for up to 500 × 5 ms, about 2.5 seconds. On a timeout it returns what has arrived, so the
// caller's comparison shows what is lacking.
std::vector<std::string> wait_for(Recorder& rec, std::size_t n) {
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(rec.m);
            if (rec.seen.size() >= n) return rec.seen;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(rec.m);
    return rec.seen;
}

TEST(LineWriter, SplitsLinesAndHoldsAnUnfinishedOneUntilClosed) {
    Output out;
    auto log = Logger::make(out.fd(), Level::Info, LineForm::Text);
    auto rec = std::make_shared<Recorder>();
    log->add_hook(rec);
    auto w = log->writer(Level::Warning);
    ASSERT_TRUE(w->write("a\nb\r\n"));
    ASSERT_TRUE(w->write("c"));
    EXPECT_EQ(wait_for(*rec, 2), (std::vector<std::string>{"warning: a", "warning: b"}));
    // Gives the reader time to log "c" too early, if it were going to.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard lock(rec->m);
        EXPECT_EQ(rec->seen.size(), 2u);  // "c" waits for the end of the stream
    }
    w->close();
    // close() has to come first: the reader sets its done flag only after the stream ends, and an
    // open writing end would leave wait() to time out.
    ASSERT_TRUE(w->wait(std::chrono::seconds(5)));
    // Once wait() has returned true the reader logs nothing more, so seen can be read without the
    // lock.
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"warning: a", "warning: b", "warning: c"}));
}

TEST(LineWriter, CutsAPieceAt65536Bytes) {
    Output out;
    auto log = Logger::make(out.fd(), Level::Info, LineForm::Text);
    auto rec = std::make_shared<Recorder>();
    log->add_hook(rec);
    auto w = log->writer(Level::Info);
    // The reader never asks for more than is left up to 65,536 bytes, so its buffer fills to
    // exactly one piece; the remaining 4,464 bytes are logged at the end of the stream.
    std::string big(70000, 'x');
    std::thread writer([&] {
        w->write(big);
        w->close();
    });
    writer.join();
    ASSERT_TRUE(w->wait(std::chrono::seconds(5)));
    ASSERT_EQ(rec->seen.size(), 2u);
    EXPECT_EQ(rec->seen[0], "info: " + std::string(65536, 'x'));
    EXPECT_EQ(rec->seen[1], "info: " + std::string(70000 - 65536, 'x'));
}

TEST(LineWriter, EmptyLinesAreEntriesAndTrailingLineEndsAreTrimmed) {
    Output out;
    auto log = Logger::make(out.fd(), Level::Info, LineForm::Text);
    auto rec = std::make_shared<Recorder>();
    log->add_hook(rec);
    auto w = log->writer(Level::Info);
    // Cut at the line feeds this gives "", "x\r\r" and, at the end of the stream, "last\r";
    // trimming then removes the carriage returns.
    w->write("\nx\r\r\nlast\r");
    w->close();
    ASSERT_TRUE(w->wait(std::chrono::seconds(5)));
    EXPECT_EQ(rec->seen, (std::vector<std::string>{"info: ", "info: x", "info: last"}));
}

}  // namespace
}  // namespace corvane::logx
