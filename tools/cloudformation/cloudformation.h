// The CloudFormation placeholder handle of the toolbox. Its operations
// ("func()") do nothing and have no result. Stateless: one shared instance,
// safe from any thread.
#pragma once

namespace corvane::tools::cloudformation {

// Script type `cloudformation`.
struct CloudFormationHandle {
    void CreateStack() const {}
    void UpdateStack() const {}
    void DeleteStack() const {}
};

// The package function CloudFormation.
CloudFormationHandle* CloudFormation();

}  // namespace corvane::tools::cloudformation
