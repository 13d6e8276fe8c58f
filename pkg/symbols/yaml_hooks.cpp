// The YAML package's writing hooks, offered to the rest of the system.
#include "pkg/symbols/yaml_hooks.h"

#include "pkg/symbols/bind_yaml_internal.h"

namespace corvane::symbols {

yaml::FromGoHooks& yaml_method_hooks() { return yaml_bind::from_go_hooks(); }

}  // namespace corvane::symbols
