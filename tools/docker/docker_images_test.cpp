// Image operations against the private engine and the local registry.
#include "tools/docker/docker_images.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "tools/docker/engine_client.h"
#include "tools/docker/records_json.h"
#include "tools/docker/test_support.h"
#include "tools/docker/url.h"

namespace corvane::tools::docker {
namespace {

namespace fs = std::filesystem;
using test::base_image;
using test::unique_name;

class ImagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::use_test_engine();
        // A directory per test keeps files left by one test out of another's build context.
        m_dir = fs::temp_directory_path() / unique_name("ctx");
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        Image* img = docker_image(m_docker);
        // Removal keeps untagged parents (noprune); a built image's step
        // images are removed by ID after it.
        std::vector<std::string> parents;
        // The parent chains are collected before anything is removed, because they are read by
        // inspecting the tag, which no longer resolves afterwards.
        for (auto& name : m_built)
            for (auto& p : parents_of(name)) parents.push_back(p);
        // Tagged images go before their parents, since the engine does not delete an image that
        // others are built on. parents_of lists the newest first, which keeps the same order
        // within a chain.
        for (auto& name : m_images) (void)img->remove(name);
        for (auto& id : parents) (void)img->remove(id);
        fs::remove_all(m_dir);
    }

    // A failed request, an unreadable answer and a missing field all give an empty string, which
    // is also what ends the loop in parents_of.
    static std::string image_field(EngineClient& c, const std::string& ref, const char* field) {
        auto body = c.call(Request{"GET", "/images/" + escape_image_path(ref) + "/json"});
        if (!body) return "";
        Json j = Json::parse(body.value(), nullptr, false);
        return j.is_object() && j.contains(field) && j[field].is_string()
                   ? j[field].get<std::string>()
                   : "";
    }

    // The step images between `ref` and the base image, newest first.
    std::vector<std::string> parents_of(const std::string& ref) {
        auto c = EngineClient::open();
        if (!c) return {};
        std::string base = image_field(*c.value(), base_image(), "Id");
        std::vector<std::string> out;
        // Follows the Parent links down to the base image or to an image without a parent. For a
        // Dockerfile with FROM, COPY and RUN, the tag is the RUN image, so the list holds just the
        // COPY image.
        for (std::string p = image_field(*c.value(), ref, "Parent"); !p.empty() && p != base;
             p = image_field(*c.value(), p, "Parent"))
            out.push_back(p);
        return out;
    }

    void write(const std::string& name, const std::string& text) {
        // Makes the folder first, so that names such as "sub/b.txt" work.
        fs::create_directories((m_dir / name).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a build reads it.
        std::ofstream(m_dir / name) << text;
    }

    // The exit status and output of `cmd` run in a container of `image`.
    std::string run_in(const std::string& image, const char* cmd) {
        // This container is not recorded for TearDown; run removes it once it has started.
        Container* c = container_new(m_docker, "");
        c->config->Image = go::String::from(image);
        go::Slice<go::String> argv;
        for (const char* a : {"sh", "-c", cmd}) append(argv, go::String::from(a));
        c->config->Cmd = argv;
        // The failure becomes part of the returned text, so the caller's comparison prints the
        // reason.
        if (auto st = c->create(); !st) return "create: " + st.error().message();
        BufferWriter out, err;
        ExitResult r = c->run(out, err, 20'000'000'000);
        // Gives, for example, "0:ok\n" for echo ok. The error of run is not included, so a timeout
        // shows only as a leading "-1:".
        return std::to_string(r.status) + ":" + out.text() + err.text();
    }

    test::EnvGuard m_env;
    test::GcVector<Docker*> m_roots{new_docker()};
    Docker* m_docker = m_roots[0];
    fs::path m_dir;
    std::vector<std::string> m_images;
    std::vector<std::string> m_built;  // also in m_images
};

TEST_F(ImagesTest, BuildStreamsContextAndRendersProgressToBuffer) {
    std::string tag = unique_name("build") + ":1";
    m_images.push_back(tag);
    m_built.push_back(tag);
    // Three instructions, hence "Step 1/3" below. The RUN line prints sub/b.txt during the build,
    // so its text must appear in the rendered progress.
    write("Dockerfile", "FROM " + base_image() + "\nCOPY . /ctx/\nRUN cat /ctx/sub/b.txt\n");
    write("a.txt", "alpha\n");
    write("sub/b.txt", "beta\n");
    write(".dockerignore", "a.txt\n");  // not honoured: everything is sent
    BufferWriter sink;
    auto st = docker_image(m_docker)->build(tag, m_dir.string(), "", &sink);
    ASSERT_TRUE(st.ok()) << st.error().message();
    EXPECT_NE(sink.text().find("Step 1/3 : FROM " + base_image() + "\n"), std::string::npos)
        << sink.text();
    EXPECT_NE(sink.text().find("beta\n"), std::string::npos);
    EXPECT_NE(sink.text().find("Successfully tagged " + tag + "\n"), std::string::npos);
    // The files are printed in argument order, so the last line is the content of .dockerignore
    // itself. Finding alpha shows that the listed file was sent all the same.
    EXPECT_EQ(run_in(tag, "cat /ctx/a.txt /ctx/sub/b.txt /ctx/.dockerignore"),
              "0:alpha\nbeta\na.txt\n");
}

TEST_F(ImagesTest, BuildOfAFileAndWithAnotherDockerfileName) {
    std::string tag = unique_name("onefile") + ":1";
    m_images.push_back(tag);
    m_built.push_back(tag);
    write("Build.df", "FROM " + base_image() + "\nCOPY . /ctx/\n");
    write("other.txt", "left out\n");
    // The path names a file, so the context holds that file alone. Its name must be passed as
    // well, because the engine looks for "Dockerfile" by default.
    auto st =
        docker_image(m_docker)->build(tag, (m_dir / "Build.df").string(), "Build.df", nullptr);
    ASSERT_TRUE(st.ok()) << st.error().message();
    // The neighbouring other.txt is missing from the image, so the rest of the directory was not
    // sent.
    EXPECT_EQ(run_in(tag, "ls /ctx"), "0:Build.df\n");
}

TEST_F(ImagesTest, BuildFailuresComeBackWithTheEngineMessage) {
    std::string tag = unique_name("fail") + ":1";
    // The tag is not recorded for TearDown, because a build that fails never creates it.
    write("Dockerfile", "FROM " + base_image() + "\nRUN echo about to fail; exit 7\n");
    const std::string want =
        "The command '/bin/sh -c echo about to fail; exit 7' returned a non-zero code: 7";
    BufferWriter sink;
    auto st = docker_image(m_docker)->build(tag, m_dir.string(), "", &sink);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), want);
    // The output from before the failure is still rendered, although build returns an error.
    EXPECT_NE(sink.text().find("about to fail\n"), std::string::npos);
    // With a nil sink the stream is still read and the failure reported.
    auto quiet = docker_image(m_docker)->build(tag, m_dir.string(), "", nullptr);
    ASSERT_FALSE(quiet.ok());
    EXPECT_EQ(quiet.error().message(), want);

    // A path that cannot be examined sends an empty context.
    auto none = docker_image(m_docker)->build(tag, (m_dir / "missing").string(), "", nullptr);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message(),
              "Error response from daemon: Cannot locate specified Dockerfile: Dockerfile");

    // The engine keeps the container of a failed step; remove ours.
    auto all = test::list_settled(m_docker);
    ASSERT_TRUE(all.ok());
    // The test has no handles for these containers, so they are recognised by the failing command
    // in their arguments. Other containers on the engine are left alone.
    for (Container* c : all.value())
        for (auto& arg : c->config->Cmd)
            if (arg.view().find("echo about to fail; exit 7") != std::string_view::npos)
                (void)c->remove();
}

TEST_F(ImagesTest, TagPushRemovePullThroughTheLocalRegistry) {
    std::string registry = corvane::testing::service_env("REGISTRY");
    std::string repo = registry + "/" + unique_name("push");
    std::string ref = repo + ":v1";
    // Recorded although the test removes this reference itself, because the later pull brings it
    // back.
    m_images.push_back(ref);
    Image* img = docker_image(m_docker);
    ASSERT_TRUE(img->tag(base_image(), ref).ok());

    // API 1.41 refuses a push without X-Registry-Auth; Auth("") sends none.
    img->Auth(go::String::from(""));
    auto refused = img->push(ref, nullptr);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(),
              "Error response from daemon: Bad parameters and missing X-Registry-Auth: EOF");

    img->Auth(go::String::from("e30="));  // base64url of {}
    BufferWriter sink;
    auto pushed = img->push(ref, &sink);
    ASSERT_TRUE(pushed.ok()) << pushed.error().message();
    std::smatch m;
    // The digest exists only once the push is done, so it is taken from the rendered progress and
    // used for the pull by digest below.
    ASSERT_TRUE(std::regex_search(sink.text(), m,
                                  std::regex("v1: digest: (sha256:[0-9a-f]{64}) size: [0-9]+\n")))
        << sink.text();
    std::string digest = m[1].str();

    // Another handle does not share the credential: no header is sent.
    auto other = docker_image(m_docker)->push(ref, nullptr);
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error().message(),
              "Error response from daemon: Bad parameters and missing X-Registry-Auth: EOF");

    // The local reference must go first, so that the later pull has to fetch it from the registry.
    // The second removal shows that it is gone.
    ASSERT_TRUE(img->remove(ref).ok());
    auto gone = img->remove(ref);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().message(), "Error response from daemon: No such image: " + ref);

    BufferWriter pull_log;
    auto pulled = img->pull(ref, 30'000'000'000, &pull_log);
    ASSERT_TRUE(pulled.ok()) << pulled.error().message();
    EXPECT_NE(pull_log.text().find("Status: Downloaded newer image for " + ref + "\n"),
              std::string::npos)
        << pull_log.text();
    EXPECT_EQ(run_in(ref, "echo ok"), "0:ok\n");

    // For a digest reference, pull sends the digest itself in the place of the tag.
    auto by_digest = img->pull(repo + "@" + digest, 30'000'000'000, nullptr);
    ASSERT_TRUE(by_digest.ok()) << by_digest.error().message();
    // The pull leaves a second local reference to the image, which needs its own removal.
    m_images.push_back(repo + "@" + digest);

    auto unknown = img->pull(repo + ":nope", 30'000'000'000, nullptr);
    ASSERT_FALSE(unknown.ok());
    EXPECT_TRUE(unknown.error().message().starts_with("Error response from daemon: manifest for " +
                                                      repo + ":nope not found"))
        << unknown.error().message();
}

TEST_F(ImagesTest, PullDeadline) {
    std::string ref = corvane::testing::service_env("REGISTRY") + "/" + unique_name("late") + ":v1";
    Image* img = docker_image(m_docker);
    // These values are refused before the reference is parsed or a request is built.
    for (std::int64_t t : {0L, -1L}) {
        auto st = img->pull(ref, t, nullptr);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().message(), "context deadline exceeded");
    }
    // A positive value passes that first check, so here the deadline set on the request has to end
    // the pull.
    auto st = img->pull(ref, 1'000'000, nullptr);  // 1 ms: less than any pull takes
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(), "context deadline exceeded");
}

TEST_F(ImagesTest, ReferenceErrorsComeBeforeAnyRequest) {
    ::setenv("DOCKER_HOST", "unix:///nonexistent/docker.sock", 1);
    Image* img = docker_image(m_docker);
    std::string dig = "sha256:" + std::string(64, 'a');
    // The operations run while the array is being filled, so the loop below only compares results.
    // Both pulls get 1 s because a zero timeout would fail first and hide the reference error.
    struct Case {
        goi::Status st;
        std::string want;
    } cases[] = {
        {img->push("localhost:5000/app@" + dig, nullptr), "cannot push a digest reference"},
        {img->tag(base_image(), "app@" + dig), "refusing to create a tag with a digest reference"},
        {img->push("Team/App", nullptr),
         "invalid reference format: repository name (App) must be lowercase"},
        {img->pull("myApp", 1'000'000'000, nullptr),
         "invalid reference format: repository name (library/myApp) must be lowercase"},
        {img->pull(std::string(64, 'f'), 1'000'000'000, nullptr),
         "invalid repository name (" + std::string(64, 'f') +
             "), cannot specify 64-byte hexadecimal strings"},
        {img->tag("bad ref", "x:1"),
         "error parsing reference: \"bad ref\" is not a valid repository/tag: invalid reference "
         "format"},
        {img->tag(base_image(), "x::1"),
         "error parsing reference: \"x::1\" is not a valid repository/tag: invalid reference "
         "format"},
    };
    for (auto& c : cases) {
        ASSERT_FALSE(c.st.ok()) << c.want;
        // The engine address leads nowhere, so getting a reference error and not a connection
        // error shows that no request was tried.
        EXPECT_EQ(c.st.error().message(), c.want);
    }
    // Removal and a valid push do reach for the engine.
    EXPECT_TRUE(img->remove("x:1").error().message().starts_with(
        "Cannot connect to the Docker daemon at unix:///nonexistent/docker.sock"));
}

}  // namespace
}  // namespace corvane::tools::docker
