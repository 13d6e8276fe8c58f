// The CloudFormation placeholder: one shared, stateless handle.
#include "tools/cloudformation/cloudformation.h"

namespace corvane::tools::cloudformation {

CloudFormationHandle* CloudFormation() {
    static CloudFormationHandle shared;
    return &shared;
}

}  // namespace corvane::tools::cloudformation
