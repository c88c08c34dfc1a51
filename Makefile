# Front door: `make test` and `make demo` do every set-up step on a fresh Debian 12.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo package bench clean

all: build

deps:
	scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

demo: build
	scripts/demo.sh $(BUILD_DIR)

# The Debian package, from the release build: build/release/frostmark_<version>_<arch>.deb
# (scripts/check-package.sh installs and tries it).
package: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	cd build/release && cpack

# Builds the benchmarks with release flags and runs them (several minutes).
bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS) --target run_benchmarks

clean:
	rm -rf build
