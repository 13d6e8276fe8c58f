// The Terraform placeholder handle of the toolbox (not the package that runs
// the terraform program; scripts import that one separately). Its
// operations ("func()") do nothing and have no result, in any order and any
// number of times. Stateless: one shared instance, safe from any thread.
#pragma once

namespace corvane::tools::terraform {

// Script type `terraform`.
struct TerraformHandle {
    void Init() const {}
    void Plan() const {}
    void Apply() const {}
    void Show() const {}
    void Outputs() const {}
    void State() const {}
    void Destroy() const {}
};

// The package function Terraform.
TerraformHandle* Terraform();

}  // namespace corvane::tools::terraform
