// The Terraform placeholder: one shared, stateless handle.
#include "tools/terraform/terraform.h"

namespace corvane::tools::terraform {

TerraformHandle* Terraform() {
    static TerraformHandle shared;
    return &shared;
}

}  // namespace corvane::tools::terraform
