// Reads the test services' environment file once per process.
#include "testing/test_env.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

namespace corvane::testing {

// Locates the environment file, parses it on the first lookup and serves later lookups from
// memory. load keeps its outcome for the process, so a file created or changed afterwards is not
// noticed.
std::string service_env_file() {
    // An empty variable counts as unset.
    if (const char* p = std::getenv("CORVANE_TEST_ENV"); p && *p) return p;
    return CORVANE_TEST_ENV_FILE;
}

static const std::map<std::string, std::string>* load() {
    static std::map<std::string, std::string> values;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        std::ifstream in(service_env_file());
        if (!in) return;
        ok = true;
        std::string line;
        while (std::getline(in, line)) {
            auto eq = line.find('=');
            if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
            // The first equals sign splits the line, so A=b=c gives "b=c". A repeated key keeps
            // its last value.
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
    });
    // Null means the file could not be opened, as distinct from a file without keys.
    return ok ? &values : nullptr;
}

std::string service_env(const std::string& key) {
    const auto* values = load();
    if (!values)
        throw std::runtime_error("test services are not running: no environment file " +
                                 service_env_file() + " (run scripts/test-services.sh start)");
    auto it = values->find(key);
    if (it == values->end())
        throw std::runtime_error("test services' environment file " + service_env_file() +
                                 " has no " + key);
    return it->second;
}

}  // namespace corvane::testing
