// The AWS placeholders: handles made on demand, operations that do nothing.
#include "tools/aws/aws.h"

#include <new>

#include "interp/runtime/heap.h"

namespace corvane::tools::aws {

namespace {
template <typename T>
T* make_child(AwsHandle* parent) {
    T* h = new (go::alloc(sizeof(T))) T{};
    h->aws = parent;
    return h;
}
}  // namespace

S3Handle* AwsHandle::S3() { return make_child<S3Handle>(this); }
Ec2Handle* AwsHandle::EC2() { return make_child<Ec2Handle>(this); }

// The operations read nothing, including their arguments.
goi::Status S3Handle::Put(std::string_view, std::string_view) const { return {}; }
goi::Status S3Handle::Get(std::string_view, std::string_view) const { return {}; }
goi::Status S3Handle::List(std::string_view, std::string_view) const { return {}; }

goi::Status Ec2Handle::Create() const { return {}; }
goi::Status Ec2Handle::Stop() const { return {}; }
goi::Status Ec2Handle::Start() const { return {}; }
goi::Status Ec2Handle::Terminate() const { return {}; }

AwsHandle* AWS() {
    // Stateless handles are interchangeable; static storage is outside the
    // collected heap, which the collector simply ignores.
    static AwsHandle shared;
    return &shared;
}

}  // namespace corvane::tools::aws
