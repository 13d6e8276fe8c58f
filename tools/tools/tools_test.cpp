// The toolbox sink, SetLogger and the placeholder handles.
#include "tools/tools/tools.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace corvane::tools {
namespace {

namespace fs = std::filesystem;

// The sink is process-wide, so the first check holds only while nothing earlier in the process has
// left it null.
TEST(ToolboxSink, StartsDiscardingThenFollowsSetLoggerIncludingNil) {
    ASSERT_NE(log, nullptr);
    auto n = log->write("progress that goes nowhere");
    ASSERT_TRUE(n.ok());
    // The text is 26 bytes long; the discarding writer reports the full size, so a caller never
    // sees a short write.
    EXPECT_EQ(n.value(), 26u);

    docker::Writer* before = log;
    docker::BufferWriter buf;
    SetLogger(&buf);
    ASSERT_EQ(log, &buf);
    ASSERT_TRUE(docker::write_all(*log, "step 1\n").ok());
    EXPECT_EQ(buf.text(), "step 1\n");

    SetLogger(nullptr);
    EXPECT_EQ(log, nullptr);
    // Nothing else brings the default back, and buf dies with this scope, so the saved pointer
    // must be put back for later users of the sink.
    SetLogger(before);
}

TEST(ToolboxHandles, AwsChildrenAreDistinctAndShareTheirParent) {
    aws::AwsHandle* a = AWS();
    aws::S3Handle* s1 = a->S3();
    aws::S3Handle* s2 = a->S3();
    EXPECT_NE(s1, s2);
    EXPECT_EQ(s1->aws, a);
    EXPECT_EQ(s2->aws, a);
    aws::Ec2Handle* e = a->EC2();
    EXPECT_EQ(e->aws, a);
    // The handle types differ, so the addresses are compared as void pointers.
    EXPECT_NE(static_cast<void*>(e), static_cast<void*>(s1));
}

TEST(ToolboxHandles, PlaceholderOperationsSucceedAndTouchNothing) {
    // The process id keeps concurrent runs out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("tbx-aws-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path missing = dir / "missing";
    aws::S3Handle* s = AWS()->S3();
    // Empty paths, a missing source and a missing destination must all succeed. None of these
    // paths is created here, so the directory stays empty unless an operation writes to it.
    for (auto [src, dst] : {std::pair<std::string, std::string>{"", ""},
                            {missing.string(), (dir / "out").string()},
                            {(dir / "none").string(), missing.string()}}) {
        EXPECT_TRUE(s->Put(src, dst).ok());
        EXPECT_TRUE(s->Get(src, dst).ok());
        EXPECT_TRUE(s->List(src, dst).ok());
    }
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);

    aws::Ec2Handle* e = AWS()->EC2();
    EXPECT_TRUE(e->Create().ok());
    EXPECT_TRUE(e->Start().ok());
    EXPECT_TRUE(e->Stop().ok());
    EXPECT_TRUE(e->Terminate().ok());
    // Repeating the call on the same handle must succeed too.
    EXPECT_TRUE(e->Terminate().ok());
}

TEST(ToolboxHandles, PackageFunctionsMakeHandles) {
    EXPECT_EQ(CloudFormation(), CloudFormation());
    EXPECT_EQ(Terraform(), Terraform());
    EXPECT_EQ(AWS(), AWS());
    git::G* g1 = Git();
    git::G* g2 = Git();
    // Git allocates per call, unlike the shared placeholders above, so setting the user on g1 must
    // leave g2 empty.
    EXPECT_NE(g1, g2);
    EXPECT_EQ(g1->User("alice"), g1);
    EXPECT_EQ(g1->user(), "alice");
    EXPECT_EQ(g2->user(), "");
    docker::Docker* d = Docker();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->ctx.is_nil());
}

}  // namespace
}  // namespace corvane::tools
