# Thin wrapper over CMake: `make test`, `make run`, `make run-ru`, `make bench`, `make package`.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build test run run-ru bench package clean

all: build

configure:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: build
	@$(BUILD)/programs/kalmen

run-ru: build
	@$(BUILD)/programs/kalmir

bench: build
	$(BUILD)/bench/model_bench

# The Debian package of both programs and their manual pages, written into $(BUILD).
package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD)
