# The two commands of the README:
#   make run   installs what is missing, builds, runs the bundled example job
#   make test  installs what is missing, builds (normal and sanitizer), starts
#              the test services, runs every test, stops the services
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build build-asan run test clean format

all: build

deps:
	@scripts/deps.sh

build/build.ninja:
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build-asan/build.ninja:
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCORVANE_TEST_ENV_FILE=$(CURDIR)/build/test-services.env $(CMAKE_FLAGS)

build: deps build/build.ninja
	cmake --build build -j $(JOBS)

build-asan: deps build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)

run: build
	cd examples/run && ../../build/bin/corvane

test: build build-asan
	scripts/run-tests.sh

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan
