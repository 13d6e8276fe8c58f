// Script bindings of the toolbox's placeholder handles: `aws` with its
// children `s3` and `ec2`, `cloudformation` and `terraform`, handle types of
// package "corvane/tools" that scripts hold but cannot name, and the three
// package functions that hand them out. Every operation does nothing.
#include "interp/bind/package.h"
#include "pkg/symbols/bind.h"
#include "tools/aws/aws.h"
#include "tools/cloudformation/cloudformation.h"
#include "tools/terraform/terraform.h"

namespace corvane::symbols {

namespace bind = goi::bind;

namespace {
bind::Error no_error(const goi::Status&) { return {}; }
}  // namespace

void bind_tool_placeholders(bind::Package& tools) {
    using tools::aws::AwsHandle;
    using tools::aws::Ec2Handle;
    using tools::aws::S3Handle;
    using CF = tools::cloudformation::CloudFormationHandle;
    using TF = tools::terraform::TerraformHandle;
    // Children first: the parent's methods return them.
    tools.handle<S3Handle>("s3")
        .method("Put", [](S3Handle* s, go::String src,
                          go::String dst) { return no_error(s->Put(src.view(), dst.view())); })
        .method("Get", [](S3Handle* s, go::String src,
                          go::String dst) { return no_error(s->Get(src.view(), dst.view())); })
        .method("List", [](S3Handle* s, go::String src, go::String dst) {
            return no_error(s->List(src.view(), dst.view()));
        });
    tools.handle<Ec2Handle>("ec2")
        .method("Create", [](Ec2Handle* e) { return no_error(e->Create()); })
        .method("Stop", [](Ec2Handle* e) { return no_error(e->Stop()); })
        .method("Start", [](Ec2Handle* e) { return no_error(e->Start()); })
        .method("Terminate", [](Ec2Handle* e) { return no_error(e->Terminate()); });
    tools.handle<AwsHandle>("aws")
        .method("S3", [](AwsHandle* a) { return a->S3(); })
        .method("EC2", [](AwsHandle* a) { return a->EC2(); });
    tools.handle<CF>("cloudformation")
        .method("CreateStack", [](CF* c) { c->CreateStack(); })
        .method("UpdateStack", [](CF* c) { c->UpdateStack(); })
        .method("DeleteStack", [](CF* c) { c->DeleteStack(); });
    tools.handle<TF>("terraform")
        .method("Init", [](TF* t) { t->Init(); })
        .method("Plan", [](TF* t) { t->Plan(); })
        .method("Apply", [](TF* t) { t->Apply(); })
        .method("Show", [](TF* t) { t->Show(); })
        .method("Outputs", [](TF* t) { t->Outputs(); })
        .method("State", [](TF* t) { t->State(); })
        .method("Destroy", [](TF* t) { t->Destroy(); });
    tools.func("AWS", [] { return tools::aws::AWS(); });
    tools.func("CloudFormation", [] { return tools::cloudformation::CloudFormation(); });
    tools.func("Terraform", [] { return tools::terraform::Terraform(); });
}

}  // namespace corvane::symbols
