// The multiplexed log stream demultiplexer.
#include "tools/docker/demux.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::tools::docker {
namespace {

// Checks how log frames are routed, how truncated streams end and how faults are reported, all in
// memory without an engine. frame builds the wire bytes, pieces feeds them to the copy functions
// in steps of a chosen size, and WriteLog records what comes out and can be told to fail or to
// accept too little. Varying the step moves the chunk borders through headers and payloads.
std::string frame(unsigned char type, const std::string& payload) {
    std::string h(8, '\0');
    h[0] = static_cast<char>(type);
    std::uint32_t n = static_cast<std::uint32_t>(payload.size());
    h[4] = static_cast<char>(n >> 24);
    h[5] = static_cast<char>(n >> 16);
    h[6] = static_cast<char>(n >> 8);
    h[7] = static_cast<char>(n);
    return h + payload;
}

// Hands out `text` in pieces of `step` bytes, counting the calls.
ByteSource pieces(const std::string& text, std::size_t step, int* calls = nullptr) {
    // The position is shared because a std::function may be copied; every copy must go on from the
    // same place in the text.
    auto pos = std::make_shared<std::size_t>(0);
    return [text, step, pos, calls](char* buf, std::size_t n) -> goi::Result<std::size_t> {
        if (calls) ++*calls;
        std::size_t k = std::min({step, n, text.size() - *pos});
        text.copy(buf, k, *pos);
        *pos += k;
        return k;
    };
}

// Records every write separately, so tests see how payloads were written.
class WriteLog : public Writer {
  public:
    // The data is recorded before a failure is returned, so tests can count attempts as well as
    // successes.
    goi::Result<std::size_t> write(std::string_view d) override {
        writes.emplace_back(d);
        if (fail) return goi::Error("disk full");
        return short_by ? d.size() - short_by : d.size();
    }
    std::string joined() const {
        std::string s;
        for (auto& w : writes) s += w;
        return s;
    }
    std::vector<std::string> writes;
    bool fail = false;
    std::size_t short_by = 0;
};

TEST(Demultiplex, RoutesFramesWholeAcrossAnySplit) {
    std::string big(100000, 'x');
    std::string stream =
        frame(1, "out1\n") + frame(2, "err1\n") + frame(0, "in\n") + frame(1, big) + frame(2, "");
    // Step 1 splits every header, 8 ends the first chunk exactly after a header, and 9 adds one
    // payload byte. The 100000-byte payload is larger than the 64 KiB chunk, so even the largest
    // step needs several reads for it.
    for (std::size_t step : {1, 3, 8, 9, 4096, 1 << 20}) {
        WriteLog out, err;
        ASSERT_TRUE(demultiplex(pieces(stream, step), out, err).ok());
        ASSERT_EQ(out.writes.size(), 3u) << step;  // one write per frame
        EXPECT_EQ(out.writes[0], "out1\n");
        EXPECT_EQ(out.writes[1], "in\n");
        EXPECT_EQ(out.writes[2], big);
        // Compared as joined text, so the empty last frame passes whether or not it causes a
        // write.
        EXPECT_EQ(err.joined(), "err1\n");
    }
}

TEST(Demultiplex, EndOfStreamInsideAFrameIsNotAnError) {
    std::string whole = frame(1, "done\n");
    // The explicit lengths 3 and 8 keep the zero bytes, where a plain literal would stop at the
    // first one. substr(0, 12) leaves the 8 header bytes and 4 bytes of payload.
    struct Case {
        std::string stream;
        std::string out;
    } cases[] = {
        {"", ""},
        {whole + std::string("\x01\x00\x00", 3), "done\n"},             // inside a header
        {whole + frame(2, "partial payload").substr(0, 12), "done\n"},  // inside a payload
        {whole + std::string("\x01\x00\x00\x00\xff\xff\xff\xff", 8),
         "done\n"},  // announces 4 GiB, then ends
    };
    for (auto& c : cases) {
        WriteLog out, err;
        auto st = demultiplex(pieces(c.stream, 5), out, err);
        EXPECT_TRUE(st.ok()) << st.error().message();
        EXPECT_EQ(out.joined(), c.out);
        EXPECT_EQ(err.joined(), "");
    }
}

TEST(Demultiplex, HugeAnnouncedLengthDoesNotAllocateUpFront) {
    // A 4 GiB frame that never comes: the copy reads what arrives and stops.
    std::string stream =
        std::string("\x01\x00\x00\x00\xff\xff\xff\xf0", 8) + std::string(1000, 'y');
    int calls = 0;
    WriteLog out, err;
    ASSERT_TRUE(demultiplex(pieces(stream, 100000, &calls), out, err).ok());
    EXPECT_TRUE(out.writes.empty());
    // The first call delivers all 1008 bytes, 8 of header and 1000 of payload, and the second
    // reports the end.
    EXPECT_EQ(calls, 2);
}

TEST(Demultiplex, ErrorFramesUnknownTypesAndWriterFaults) {
    WriteLog out, err;
    auto st =
        demultiplex(pieces(frame(1, "a") + frame(3, "engine broke") + frame(1, "b"), 4), out, err);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "error from daemon in stream: engine broke");
    // The frame before the error has been written already; "b" after it is never reached.
    EXPECT_EQ(out.joined(), "a");

    for (unsigned char t : {4, 7, 255}) {
        WriteLog o, e;
        auto bad = demultiplex(pieces(frame(t, "zz") + frame(1, "after"), 64), o, e);
        ASSERT_FALSE(bad.ok());
        EXPECT_EQ(bad.error().message(), "unrecognized stream: " + std::to_string(t));
        EXPECT_EQ(o.joined(), "");
    }

    WriteLog failing, e2;
    failing.fail = true;
    EXPECT_EQ(demultiplex(pieces(frame(1, "x") + frame(1, "y"), 64), failing, e2).error().message(),
              "disk full");
    // One recorded write shows that the second frame was not tried after the first one failed.
    EXPECT_EQ(failing.writes.size(), 1u);

    WriteLog shortw, e3;
    // The writer reports 3 - 1 = 2 bytes taken of "xyz", without an error of its own.
    shortw.short_by = 1;
    EXPECT_EQ(demultiplex(pieces(frame(1, "xyz"), 64), shortw, e3).error().message(),
              "short write");
}

TEST(CopyRaw, CopiesTtyStreamsUnchanged) {
    // The text opens with bytes that would pass for a type 1 frame of length 2, so any header
    // parsing in copy_raw would show up as lost bytes.
    std::string raw = std::string("\x01\x00\x00\x00\x00\x00\x00\x02", 8) + "one\r\ntwo\r\n";
    WriteLog out;
    ASSERT_TRUE(copy_raw(pieces(raw, 3), out).ok());
    EXPECT_EQ(out.joined(), raw);
}

}  // namespace
}  // namespace corvane::tools::docker
