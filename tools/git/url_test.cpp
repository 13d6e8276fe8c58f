// URL checks that guard credentials: ssh detection, user information split
// and scrubbing of texts.
#include "tools/git/url.h"

#include <gtest/gtest.h>

namespace corvane::tools::git {
namespace {

TEST(GitUrl, SshDetection) {
    struct Case {
        const char* url;
        bool ssh;
    } cases[] = {
        {"ssh://git@127.0.0.1:2222/x.git", true},
        {"SSH://127.0.0.1/x.git", true},
        {"git+ssh://h/x", true},
        {"ssh+git://h/x", true},
        {"git@127.0.0.1:x.git", true},
        {"host:path/x.git", true},
        {"http://127.0.0.1:8080/git/x.git", false},
        {"https://user:pw@h/x.git", false},
        {"git://127.0.0.1/x.git", false},
        {"file:///srv/x.git", false},
        {"/srv/x.git", false},
        {"./a:b", false},
        {"/srv/a:b", false},
        {"relative/dir", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_ssh_url(c.url), c.ssh) << c.url;
    goi::Status refused = refuse_ssh("ssh://bob:secret@h/x.git");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(),
              "ssh transport does not accept HTTP basic authentication: ssh://h/x.git");
    EXPECT_TRUE(refuse_ssh("http://h/x.git").ok());
}

TEST(GitUrl, SplitUserInfo) {
    SplitUrl a = split_user_info("http://alice:p%40ss:w@127.0.0.1:8080/git/r.git");
    EXPECT_EQ(a.url, "http://alice@127.0.0.1:8080/git/r.git");
    EXPECT_EQ(a.user, "alice");
    EXPECT_EQ(a.password, "p@ss:w");

    SplitUrl b = split_user_info("https://bob@h/x");
    EXPECT_EQ(b.url, "https://bob@h/x");
    EXPECT_EQ(b.user, "bob");
    EXPECT_FALSE(b.password.has_value());

    // An '@' in the path is not user information.
    SplitUrl c = split_user_info("http://h/x@y.git");
    EXPECT_EQ(c.url, "http://h/x@y.git");
    EXPECT_FALSE(c.user.has_value());

    SplitUrl d = split_user_info("/srv/repos/x.git");
    EXPECT_EQ(d.url, "/srv/repos/x.git");
    EXPECT_FALSE(d.user.has_value());

    EXPECT_EQ(without_user_info("http://u:p@h:1/x"), "http://h:1/x");
    EXPECT_EQ(without_user_info("http://h:1/x"), "http://h:1/x");
}

TEST(GitUrl, ScrubCredentials) {
    EXPECT_EQ(scrub_credentials("failed to fetch 'http://u:s3cret@127.0.0.1:1/git/x.git': 404"),
              "failed to fetch 'http://127.0.0.1:1/git/x.git': 404");
    EXPECT_EQ(scrub_credentials("a https://t@h/x and http://u:p@h2 end"),
              "a https://h/x and http://h2 end");
    EXPECT_EQ(scrub_credentials("mail me at a@b.c about http://h/x"),
              "mail me at a@b.c about http://h/x");
    EXPECT_EQ(scrub_credentials("no urls here"), "no urls here");
}

}  // namespace
}  // namespace corvane::tools::git
