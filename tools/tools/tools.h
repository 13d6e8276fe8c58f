// The toolbox package `tools` as scripts import it ("corvane/tools"): the
// package functions that make handles, and the toolbox's progress sink `log`
// with SetLogger.
//
//   corvane::tools::SetLogger(writer);          // script: tools.SetLogger(w)
//   img->push("app:1", corvane::tools::log);    // image operations write here
//
// The sink is one process-wide byte writer. It starts as a writer that
// discards everything and never fails; SetLogger replaces it (null included)
// for the rest of the process, and nothing restores the default. The image
// build, push and pull operations are its only writers and write into the
// sink current at that moment, and only when it is not null.
//
// Threads: the sink is a plain variable without a lock. Setting it while
// another thread runs an image operation is the caller's race, as in Go.
#pragma once

#include "tools/aws/aws.h"
#include "tools/cloudformation/cloudformation.h"
#include "tools/docker/docker_containers.h"
#include "tools/docker/writer.h"
#include "tools/git/handle.h"
#include "tools/terraform/terraform.h"

namespace corvane::tools {

// A writer that takes every byte and keeps none (io.Discard).
class DiscardWriter : public docker::Writer {
  public:
    goi::Result<std::size_t> write(std::string_view data) override { return data.size(); }
};

// The toolbox log sink: nullptr after SetLogger(nil). A writer stored here
// must live for the rest of the process; the script binding allocates its
// adapter on the Go heap, where this global (a collector root) keeps it.
extern docker::Writer* log;

// "func(io.Writer)": replaces the sink with writer (nullptr for nil).
void SetLogger(docker::Writer* writer);

// "func() *tools.docker": a new engine handle (no request).
docker::Docker* Docker();
// "func() *tools.g": a new Git handle with every field empty, on the Go heap.
git::G* Git();
// "func() *tools.aws", "func() *tools.cloudformation", "func() *tools.terraform":
// the shared placeholder handles.
aws::AwsHandle* AWS();
cloudformation::CloudFormationHandle* CloudFormation();
terraform::TerraformHandle* Terraform();

}  // namespace corvane::tools
