// Container operations against the test services' private engine.
#include "tools/docker/docker_containers.h"

#include <gtest/gtest.h>

#include "tools/docker/record_types.h"
#include "tools/docker/test_support.h"

namespace corvane::tools::docker {
namespace {

using test::base_image;
using test::unique_name;

go::Slice<go::String> strings(std::initializer_list<const char*> items) {
    go::Slice<go::String> s;
    for (const char* i : items) append(s, go::String::from(i));
    return s;
}

class ContainersTest : public ::testing::Test {
  protected:
    void SetUp() override { test::use_test_engine(); }
    // Handles that a test has already removed have an empty id and are skipped. Errors are
    // ignored, as the container may already be gone by another route.
    void TearDown() override {
        for (Container* c : m_made)
            if (c->id.len) (void)c->remove();
    }

    // A new handle on the base image running `script` under sh, stopped by
    // SIGKILL so that tests never wait for a grace period.
    Container* shell(const std::string& script, const std::string& name = "") {
        Container* c = container_new(m_docker, name);
        c->config->Image = go::String::from(base_image());
        c->config->Cmd = strings({"sh", "-c", script.c_str()});
        c->config->StopSignal = go::String::from("SIGKILL");
        // Recorded before create is called, so TearDown also removes the container of a test that
        // stops at a failed assertion.
        m_made.push_back(c);
        return c;
    }

    test::EnvGuard m_env;
    // Must be declared before m_docker, which is initialised from its first element.
    test::GcVector<Docker*> m_roots{new_docker()};
    Docker* m_docker = m_roots[0];
    test::GcVector<Container*> m_made;
};

TEST_F(ContainersTest, LifecycleCreateStartWaitLogsRemove) {
    std::string name = unique_name("life");
    Container* c = shell("echo out; echo err >&2; exit 3", name);
    ASSERT_TRUE(c->create().ok());
    // The engine answers create with the full ID, which is 64 hexadecimal digits.
    ASSERT_EQ(c->id.len, 64);
    EXPECT_EQ(c->name.str(), name);
    auto st = c->state();
    ASSERT_TRUE(st.ok()) << st.error().message();
    EXPECT_EQ(st.value().str(), "created");

    ASSERT_TRUE(c->start().ok());
    // Timeouts are in nanoseconds, so this is 20 s, an upper limit for a script that exits at
    // once.
    ExitResult w = c->wait(20'000'000'000);
    ASSERT_TRUE(w.error.ok()) << w.error.error().message();
    EXPECT_EQ(w.status, 3);
    EXPECT_EQ(c->state().value().str(), "exited");

    BufferWriter out, err;
    ASSERT_TRUE(c->logs(out, err).ok());
    EXPECT_EQ(out.text(), "out\n");
    EXPECT_EQ(err.text(), "err\n");

    // Saved because remove clears the id, and the lookup below still needs it.
    std::string id = c->id.str();
    ASSERT_TRUE(c->remove().ok());
    EXPECT_EQ(c->id.len, 0);
    // The id is now empty, so container_ref refuses the second removal before a request is made.
    auto again = c->remove();
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message(), kEmptyReference);
    auto gone = container_get_by_id(m_docker, id);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().message(), "Error response from daemon: No such container: " + id);
}

TEST_F(ContainersTest, RunReturnsExitStatusCopiesLogsAndRemoves) {
    // Each stream gets its own word and the exit code is not zero, so swapped streams or a lost
    // status would show up below.
    Container* c = shell("echo hello; echo oops >&2; exit 3");
    ASSERT_TRUE(c->create().ok());
    std::string id = c->id.str();
    BufferWriter out, err;
    ExitResult r = c->run(out, err, 20'000'000'000);
    ASSERT_TRUE(r.error.ok()) << r.error.error().message();
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(out.text(), "hello\n");
    EXPECT_EQ(err.text(), "oops\n");
    // An empty id shows that the removal inside run succeeded; the lookup by the saved id confirms
    // it on the engine.
    EXPECT_EQ(c->id.len, 0);
    EXPECT_FALSE(container_get_by_id(m_docker, id).ok());
}

TEST_F(ContainersTest, RunPastTimeoutStopsCopiesLogsAndRemoves) {
    Container* c = shell("echo started; sleep 30");
    ASSERT_TRUE(c->create().ok());
    std::string id = c->id.str();
    BufferWriter out, err;
    auto t0 = std::chrono::steady_clock::now();
    // The limit is 500 ms against a script that sleeps for 30 s, so wait reaches its deadline and
    // gives -1. run must still stop the container, copy its log and remove it.
    ExitResult r = c->run(out, err, 500'000'000);
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(r.status, -1);
    ASSERT_FALSE(r.error.ok());
    EXPECT_EQ(r.error.error().message(), "context deadline exceeded");
    EXPECT_EQ(out.text(), "started\n");
    // run writes the errors of its later steps to this writer, so an empty text also shows that
    // stop, logs and remove succeeded.
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(c->id.len, 0);
    EXPECT_FALSE(container_get_by_id(m_docker, id).ok());
    // Well below the 30 s sleep, so the container was stopped and not waited out.
    EXPECT_LT(took, std::chrono::seconds(15));
}

TEST_F(ContainersTest, UnboundHandleFailsBeforeAnyRequest) {
    // An unreachable engine proves that nothing is sent.
    ::setenv("DOCKER_HOST", "unix:///nonexistent/docker.sock", 1);
    Container* c = container_new(m_docker, "never");
    // The calls run while the list is being built. state returns a value as well, so its error is
    // turned into a plain status to fit beside the others.
    for (auto st : {c->start(), c->stop(), c->remove(),
                    c->state().ok() ? goi::Status() : goi::Status(c->state().error())}) {
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error().message(), kEmptyReference);
    }
    BufferWriter out, err;
    EXPECT_EQ(c->logs(out, err).error().message(), kEmptyReference);
    ExitResult w = c->wait(1'000'000'000);
    EXPECT_EQ(w.status, -1);
    EXPECT_EQ(w.error.error().message(), kEmptyReference);
    ExitResult r = c->run(out, err, 1'000'000'000);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.error.error().message(), kEmptyReference);
    // run gives up at the failed start, so none of its later steps writes an error text.
    EXPECT_EQ(out.text() + err.text(), "");

    // Create without an image is refused by the client, not the engine.
    auto cr = c->create();
    // The handle from container_new has a config but an empty Image, which create checks before it
    // sends anything.
    ASSERT_FALSE(cr.ok());
    EXPECT_EQ(cr.error().message(), "config.Image or Image is required");
    EXPECT_EQ(c->id.len, 0);

    // A configuration error of the client comes first.
    ::setenv("DOCKER_HOST", "bogus", 1);
    // The id is still empty here, yet the address error wins because each operation opens its
    // client before it checks the reference.
    EXPECT_EQ(c->start().error().message(), "unable to parse docker host `bogus`");
    EXPECT_EQ(c->wait(1).error.error().message(), "unable to parse docker host `bogus`");
    ::setenv("DOCKER_HOST", "unix:///nonexistent/docker.sock", 1);

    // A blank-only reference counts as empty too.
    c->id = go::String::from("  \t");
    EXPECT_EQ(c->start().error().message(), kEmptyReference);
}

TEST_F(ContainersTest, WaitWithZeroTimeoutFailsAtOnce) {
    Container* c = shell("exit 0");
    ASSERT_TRUE(c->create().ok());
    // Both values are caught by the check in wait before a request is built. The status is -1,
    // which cannot be mistaken for the script's own exit code 0.
    for (std::int64_t t : {0L, -5L}) {
        ExitResult w = c->wait(t);
        EXPECT_EQ(w.status, -1);
        EXPECT_EQ(w.error.error().message(), "context deadline exceeded");
    }
}

TEST_F(ContainersTest, LookupsByNameIdAndListing) {
    std::string web = unique_name("web");
    Container* a = shell("sleep 30", web);
    // The second name has the first as its beginning, so the engine's filter alone could not tell
    // them apart.
    Container* b = shell("sleep 30", web + "2");
    Container* idle = shell("exit 0", unique_name("idle"));
    ASSERT_TRUE(a->create().ok());
    ASSERT_TRUE(b->create().ok());
    ASSERT_TRUE(idle->create().ok());
    ASSERT_TRUE(a->start().ok());
    ASSERT_TRUE(b->start().ok());

    // The engine's filter selects web and web2; the exact scan keeps web.
    auto found = container_get_by_name(m_docker, web);
    ASSERT_TRUE(found.ok()) << found.error().message();
    EXPECT_EQ(found.value()->id.str(), a->id.str());
    EXPECT_EQ(found.value()->name.str(), web);
    // The records were filled from the inspection answer, so these checks cover the trip to the
    // engine and back. The script is the third argument, after sh and -c.
    EXPECT_EQ(found.value()->config->Image.str(), base_image());
    ASSERT_EQ(found.value()->config->Cmd.len, 3);
    EXPECT_EQ(found.value()->config->Cmd[2].str(), "sleep 30");
    // Looked-up handles get a new network record: its map is empty but not nil, even though the
    // container is running.
    EXPECT_EQ(found.value()->network->EndpointsConfig.len(), 0);
    EXPECT_FALSE(found.value()->network->EndpointsConfig.is_nil());

    // Only running containers are searched.
    auto idle_found = container_get_by_name(m_docker, idle->name.str());
    // The container exists but was never started. The list request does not ask for stopped ones,
    // so the scan finds no ID and the lookup fails on an empty reference.
    ASSERT_FALSE(idle_found.ok());
    EXPECT_EQ(idle_found.error().message(), kEmptyReference);

    // By name: ID() is the name as passed, and operations address it by it.
    auto by_name = container_get_by_id(m_docker, web + "2");
    ASSERT_TRUE(by_name.ok());
    EXPECT_EQ(by_name.value()->id.str(), web + "2");
    EXPECT_EQ(by_name.value()->name.str(), web + "2");
    EXPECT_EQ(by_name.value()->state().value().str(), "running");

    auto list = test::list_settled(m_docker);
    ASSERT_TRUE(list.ok()) << list.error().message();
    // The engine may hold other containers, so only the three made here are counted, whatever
    // their order or the length of the list.
    int seen = 0;
    for (Container* c : list.value()) {
        EXPECT_EQ(c->id.len, 64);
        if (c->id == a->id || c->id == b->id || c->id == idle->id) ++seen;
        if (c->id == idle->id) {
            EXPECT_EQ(c->name.str(), idle->name.str());
        }
    }
    EXPECT_EQ(seen, 3);

    // The handle is bound by name and b by ID. Stopping through one and seeing "exited" through
    // the other shows that both address the same container.
    ASSERT_TRUE(by_name.value()->stop().ok());
    EXPECT_EQ(b->state().value().str(), "exited");
}

TEST_F(ContainersTest, ReferencesCannotReachAnotherEndpoint) {
    // Unescaped, these would read /v1.41/images/json or /v1.41/info and
    // succeed; escaped, the engine answers "no such container" or redirects
    // to a folded path, which is refused, not followed.
    for (const char* ref : {"../../images/json?all=1", "x/../../info", "a b#c%d"}) {
        auto r = container_get_by_id(m_docker, ref);
        ASSERT_FALSE(r.ok()) << ref;
    }
    EXPECT_EQ(container_get_by_id(m_docker, "a b#c%d").error().message(),
              "Error response from daemon: No such container: a b#c%d");
    Container* c = container_new(m_docker, "");
    // The id is set directly because no container with such a reference could be created.
    c->id = go::String::from("x/../../info");
    auto st = c->remove();
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message(),
              "unexpected redirect from the engine to \"/v1.41/info?force=1&v=1\"; the request was "
              "not made");
    // Only a successful removal clears the id, so the refused one leaves it as it was.
    EXPECT_EQ(c->id.str(), "x/../../info");
}

TEST_F(ContainersTest, TtyLogsAreCopiedRaw) {
    Container* c = shell("echo one; echo two >&2");
    // Must be set before create, which sends it to the engine. logs later reads the same field to
    // choose raw copying.
    c->config->Tty = true;
    ASSERT_TRUE(c->create().ok());
    BufferWriter out, err;
    ExitResult r = c->run(out, err, 20'000'000'000);
    ASSERT_TRUE(r.error.ok()) << r.error.error().message();
    // A terminal merges both streams into one and turns each "\n" into "\r\n", so the stderr line
    // arrives in out and err stays empty.
    EXPECT_EQ(out.text(), "one\r\ntwo\r\n");
    EXPECT_EQ(err.text(), "");
}

TEST_F(ContainersTest, CreateSendsRecordsAndNormalisesCapabilities) {
    Container* c = shell("exit 0", unique_name("caps"));
    // The first and third entries name the same capability once the case and prefix are evened
    // out, so three entries become two.
    c->hostconfig->CapAdd = strings({"net_admin", "CAP_SYS_TIME", "NET_ADMIN"});
    c->hostconfig->CapDrop = strings({"all"});
    append(c->config->Env, go::String::from("A=1"));
    // container_new makes a map for ExposedPorts but none for Labels, so one is made here before
    // the label is set.
    c->config->Labels = Map<go::String>::make(record_types().string_map);
    c->config->Labels.set(go::String::from("job"), go::String::from("x"));
    ASSERT_TRUE(c->add_port("8080", "127.0.0.1", "18080").ok());
    ASSERT_TRUE(c->create().ok());
    ASSERT_EQ(c->hostconfig->CapAdd.len, 2);
    EXPECT_EQ(c->hostconfig->CapAdd[0].str(), "CAP_NET_ADMIN");
    EXPECT_EQ(c->hostconfig->CapAdd[1].str(), "CAP_SYS_TIME");
    EXPECT_EQ(c->hostconfig->CapDrop[0].str(), "ALL");

    auto back = container_get_by_id(m_docker, c->id.view());
    ASSERT_TRUE(back.ok()) << back.error().message();
    Container* b = back.value();
    ASSERT_NE(b->config->Labels.find("job"), nullptr);
    EXPECT_EQ(b->config->Labels.find("job")->str(), "x");
    bool has_env = false;
    // The engine adds the image's own variables to the list, so the test looks for the entry
    // anywhere and does not rely on its position.
    for (auto& e : b->config->Env) has_env = has_env || e.view() == "A=1";
    EXPECT_TRUE(has_env);
    EXPECT_EQ(b->hostconfig->CapAdd.len, 2);
    // The port was given without a protocol, and the key shows that tcp was filled in.
    auto* binding = b->hostconfig->PortBindings.find("8080/tcp");
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->len, 1);
    EXPECT_EQ((*binding)[0].HostPort.str(), "18080");
    EXPECT_TRUE((*binding)[0].HostIp.is4());

    // A second Create on a bound handle makes a new container.
    std::string first = c->id.str();
    // The first container still holds the name and the engine refuses duplicates, so the second is
    // created without one. Both may ask for host port 18080 because neither is started.
    c->name = {};
    ASSERT_TRUE(c->create().ok());
    EXPECT_NE(c->id.str(), first);
    auto firstc = container_get_by_id(m_docker, first);
    ASSERT_TRUE(firstc.ok());
    // The handle c now points to the second container, so the first needs a handle of its own for
    // TearDown to remove it.
    m_made.push_back(firstc.value());
}

}  // namespace
}  // namespace corvane::tools::docker
