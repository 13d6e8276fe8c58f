// Image reference parsing and normalisation.
#include "tools/docker/reference.h"

#include "tools/docker/go_quote.h"

#include <gtest/gtest.h>

namespace corvane::tools::docker {
namespace {

// Runs tables of references through the parser and compares the results or the exact error texts,
// then checks the bare ID and digest forms and go_quote. Each table row carries its input into the
// failure message, so a failing case can be told from its neighbours in the loop.
TEST(Reference, Normalisation) {
    std::string dig = "sha256:" + std::string(64, 'c');
    struct Case {
        std::string in, name, tag, digest;
    } cases[] = {
        {"alpine", "docker.io/library/alpine", "latest", ""},
        {"alpine:3.19", "docker.io/library/alpine", "3.19", ""},
        {"team/app", "docker.io/team/app", "latest", ""},
        {"index.docker.io/app", "docker.io/library/app", "latest", ""},
        {"docker.io/library/app:x", "docker.io/library/app", "x", ""},
        {"localhost/app", "localhost/app", "latest", ""},
        {"localhost:5000/a/b/c:v_1.2-3", "localhost:5000/a/b/c", "v_1.2-3", ""},
        {"127.0.0.1:5000/bb", "127.0.0.1:5000/bb", "latest", ""},
        {"Registry/app", "Registry/app", "latest", ""},
        {"[::1]:5000/app", "[::1]:5000/app", "latest", ""},
        {"my.reg/app@" + dig, "my.reg/app", "latest", dig},
        {"my.reg/app:v2@" + dig, "my.reg/app", "v2", dig},
        {"a__b/c-d--e.f", "docker.io/a__b/c-d--e.f", "latest", ""},
    };
    for (auto& c : cases) {
        auto r = parse_normalized_named(c.in);
        ASSERT_TRUE(r.ok()) << c.in << ": " << r.error().message();
        EXPECT_EQ(r.value().name(), c.name) << c.in;
        // Rows without a tag expect "latest" from tag_or_latest(); the parsed tag field itself
        // stays empty.
        EXPECT_EQ(r.value().tag_or_latest(), c.tag) << c.in;
        EXPECT_EQ(r.value().digest, c.digest) << c.in;
    }
}

TEST(Reference, Errors) {
    std::string hex(64, 'a');
    struct Case {
        std::string in, want;
    } cases[] = {
        {"MyApp", "invalid reference format: repository name (library/MyApp) must be lowercase"},
        {"team/MyApp:1",
         "invalid reference format: repository name (team/MyApp) must be lowercase"},
        {hex, "invalid repository name (" + hex + "), cannot specify 64-byte hexadecimal strings"},
        {"", "invalid reference format"},
        {"app:", "invalid reference format"},
        {"app::1", "invalid reference format"},
        {"-app", "invalid reference format"},
        {"app:" + std::string(129, 't'), "invalid reference format"},
        {"app@sha256:abc", "invalid reference format"},
        {"app@sha256:" + std::string(63, 'a') + "A", "invalid checksum digest format"},
        {"app@md5:" + std::string(32, 'a'), "unsupported digest algorithm"},
        {"app@sha256:" + std::string(65, 'a'), "invalid checksum digest length"},
        {"reg.io/" + std::string(250, 'a'), "repository name must not be more than 255 characters"},
    };
    // The stage that rejects the input decides the message. "app@sha256:abc" has too few digits
    // for the expression and gets the general error, while 65 digits match it and fail the length
    // check. The empty string becomes "docker.io/library/", so it is a format error too. "reg.io/"
    // plus 250 letters is 257 characters, over the limit of 255.
    for (auto& c : cases) {
        auto r = parse_normalized_named(c.in);
        ASSERT_FALSE(r.ok()) << c.in;
        EXPECT_EQ(r.error().message(), c.want) << c.in;
    }
}

TEST(Reference, AnyReferenceAcceptsIdsAndDigests) {
    EXPECT_TRUE(parse_any_reference(std::string(64, 'e')).ok());
    EXPECT_TRUE(parse_any_reference("sha256:" + std::string(64, 'e')).ok());
    EXPECT_TRUE(parse_any_reference("bb:1").ok());
    // The text is already lower case, so the blank is what fails the grammar.
    EXPECT_EQ(parse_any_reference("bad ref").error().message(), "invalid reference format");
}

TEST(GoQuote, QuotesAsGoDoes) {
    // The literal is broken after \x01 because a hex escape takes in every hex digit that follows,
    // and the f would become part of it. Valid UTF-8 sequences are kept, while the lone byte \xff
    // is written as an escape.
    EXPECT_EQ(go_quote("a\"b\\c\nd\te\x01"
                       "f\x7f\xc3\xa9\xff"
                       "g\xe2\x98\xba"),
              "\"a\\\"b\\\\c\\nd\\te\\x01f\\x7f\xc3\xa9\\xffg\xe2\x98\xba\"");
    EXPECT_EQ(go_quote(""), "\"\"");
}

}  // namespace
}  // namespace corvane::tools::docker
