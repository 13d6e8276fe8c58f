// The AWS placeholder handles of the toolbox: `aws` with its children `s3`
// and `ec2`. Scripts obtain them and call their operations; every operation
// does nothing at all (no file, process, network or log) and reports success.
//
//   AwsHandle* a = AWS();           // script: tools.AWS()
//   S3Handle* s = a->S3();           // a.S3(): a new child each call
//   goi::Status st = s->Put("", ""); // always a null error
//
// Handles live on the Go heap (go::alloc), so the collector keeps the `aws`
// parent of a child alive. They hold no mutable state: safe from any thread.
#pragma once

#include <string_view>

#include "interp/base/result.h"

namespace corvane::tools::aws {

struct S3Handle;
struct Ec2Handle;

// Script type `aws`: no state. Go-visible methods S3() and EC2().
struct AwsHandle {
    // "func() *tools.s3": a new s3 handle whose `aws` field is this handle.
    S3Handle* S3();
    // "func() *tools.ec2": a new ec2 handle whose `aws` field is this handle.
    Ec2Handle* EC2();
};

// Script type `s3`; operations "func(string, string) error" (src, dst).
struct S3Handle {
    AwsHandle* aws = nullptr;  // the handle it was made from; set, never read

    goi::Status Put(std::string_view src, std::string_view dst) const;
    goi::Status Get(std::string_view src, std::string_view dst) const;
    goi::Status List(std::string_view src, std::string_view dst) const;
};

// Script type `ec2`; operations "func() error".
struct Ec2Handle {
    AwsHandle* aws = nullptr;  // the handle it was made from; set, never read

    goi::Status Create() const;
    goi::Status Stop() const;
    goi::Status Start() const;
    goi::Status Terminate() const;
};

// The package function AWS: one shared stateless instance on every call.
AwsHandle* AWS();

}  // namespace corvane::tools::aws
