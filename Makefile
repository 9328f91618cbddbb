# Thin wrapper over CMake: `make test`, `make run`, `make run-ru`, `make bench`, `make package`,
# `make fuzz`, `make tidy`.
BUILD ?= build
# `make test` runs the suite a second time in this build, with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails it.
ASAN_BUILD ?= build-asan
# The library's many-thread test again, under ThreadSanitizer.
TSAN_BUILD ?= build-tsan
# The libFuzzer targets, built with clang.
FUZZ_BUILD ?= build-fuzz
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build test test-asan test-tsan fuzz tidy run run-ru bench bench-startup package clean

all: build

configure:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory test-tsan

test-asan:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DKALM_SANITIZE=ON -DKALM_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test-tsan:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DKALM_TSAN=ON -DKALM_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target library_threads_test
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_BUILD) -L threads --output-on-failure

# Each fuzz target for KALM_FUZZ_SECONDS (40 unless set with CMAKE_FLAGS), all at once.
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKALM_FUZZ=ON \
		-DKALM_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)
	ctest --test-dir $(FUZZ_BUILD) -L fuzz --output-on-failure -j $(JOBS)

# clang-tidy with .clang-tidy over every source of the build: programs, tests, benchmarks.
tidy: configure
	run-clang-tidy -quiet -p $(BUILD) -j $(JOBS) \
		'$(CURDIR)/(console|model|dialogue|terminal|programs|tests|bench)/.*\.cpp$$'

run: build
	@$(BUILD)/programs/kalmen

run-ru: build
	@$(BUILD)/programs/kalmir

bench: build
	$(BUILD)/bench/model_bench

# Whole-process figures of a Release build (bench/startup.py): a piped pass against a C floor,
# peak memory, a long session. BASELINE=DIR (a directory holding an older kalmen) compares the
# session with it.
RELEASE_BUILD ?= build-release
bench-startup:
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target kalmen floor
	python3 bench/startup.py $(RELEASE_BUILD) $(if $(BASELINE),--baseline $(BASELINE))

# The Debian package of both programs and their manual pages, written into $(BUILD).
package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD)
