// The toolbox sink and the package functions that make handles.
#include "tools/tools/tools.h"

#include <new>

#include "interp/runtime/heap.h"

namespace corvane::tools {

namespace {
DiscardWriter g_discard;
}  // namespace

docker::Writer* log = &g_discard;

void SetLogger(docker::Writer* writer) { log = writer; }

docker::Docker* Docker() { return docker::new_docker(); }

git::G* Git() {
    // The handle's texts live in C++ strings that the collector never frees
    // (a few bytes per handle); the handle itself is a Go heap object so
    // scripts can hold it like any pointer.
    return new (go::alloc(sizeof(git::G))) git::G(git::Git());
}

aws::AwsHandle* AWS() { return aws::AWS(); }
cloudformation::CloudFormationHandle* CloudFormation() { return cloudformation::CloudFormation(); }
terraform::TerraformHandle* Terraform() { return terraform::Terraform(); }

}  // namespace corvane::tools
