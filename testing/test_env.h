// Access for integration tests to the services that scripts/test-services.sh
// started: it writes KEY=VALUE lines (DOCKER_HOST, the registry address, the
// Git base URL and credentials) into an environment file that tests read here.
//
// A missing file or key throws, so a test that needs a service fails (it
// never skips) when the services are not running.
#pragma once

#include <string>

namespace corvane::testing {

// The value of KEY from the services' environment file. The file is the one
// named by $CORVANE_TEST_ENV, else the build tree's test-services.env.
// Throws std::runtime_error naming the key and the file when either is absent.
std::string service_env(const std::string& key);

// The path of the environment file that service_env reads.
std::string service_env_file();

}  // namespace corvane::testing
