// Shared set-up of the Docker toolbox tests: the process environment that
// points the engine client at the test services' private engine, and
// unique names for the containers and images a test makes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "interp/runtime/heap.h"
#include "testing/test_env.h"
#include "tools/docker/docker_containers.h"

namespace corvane::tools::docker::test {

// Points DOCKER_HOST at the private engine on API 1.41 and clears TLS.
inline void use_test_engine() {
    ::setenv("DOCKER_HOST", corvane::testing::service_env("DOCKER_HOST").c_str(), 1);
    ::setenv("DOCKER_API_VERSION", "1.41", 1);
    ::unsetenv("DOCKER_CERT_PATH");
}

inline std::string base_image() { return corvane::testing::service_env("DOCKER_BASE_IMAGE"); }

// A name no other test run uses: cvdk-<pid>-<n>-<tag>.
inline std::string unique_name(const std::string& tag) {
    static std::atomic<int> n{0};
    return "cvdk-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + "-" + tag;
}

// A vector the collector scans: test fixtures live in malloc'ed memory, so
// the Go-heap handles they hold must be kept here to stay alive.
template <typename T>
using GcVector = std::vector<T, go::GcAllocator<T>>;

// ContainerList on an engine that other tests use at the same time: a
// container removed between the listing and its inspection fails the whole
// list (as it should), so the test lists again.
inline goi::Result<go::Slice<Container*>> list_settled(Docker* d) {
    for (int i = 0;; ++i) {
        auto l = container_list(d);
        if (l.ok() || i == 20 || l.error().message().find("No such container") == std::string::npos)
            return l;
    }
}

// Restores the variables a test changed.
class EnvGuard {
  public:
    EnvGuard() {
        for (const char* k : {"DOCKER_HOST", "DOCKER_API_VERSION", "DOCKER_CERT_PATH"}) save(k);
    }
    ~EnvGuard() {
        for (auto& [k, v] : m_saved) {
            if (v.first)
                ::setenv(k.c_str(), v.second.c_str(), 1);
            else
                ::unsetenv(k.c_str());
        }
    }

  private:
    void save(const char* k) {
        const char* v = std::getenv(k);
        m_saved.emplace_back(k, std::make_pair(v != nullptr, v ? std::string(v) : std::string()));
    }
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};

}  // namespace corvane::tools::docker::test
