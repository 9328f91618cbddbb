# Thin wrapper over CMake: `make run`, `make run-ru`, `make install`, `make test`, `make bench`,
# `make package`, `make fuzz`, `make tidy`.
BUILD ?= build
# `make test` runs the suite a second time in this build, with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails it.
ASAN_BUILD ?= build-asan
# The library's many-thread test again, under ThreadSanitizer.
TSAN_BUILD ?= build-tsan
# The Windows edition, cross-built with MinGW-w64 and tested under Wine against the programs
# of $(BUILD).
WINDOWS_BUILD ?= build-windows
# The libFuzzer targets, built with clang.
FUZZ_BUILD ?= build-fuzz
# The browser edition, built with Emscripten: build-web/kalm.html and the Node pipe runner.
WEB_BUILD ?= build-web
# Debian's Emscripten keeps its library cache under /usr/share; a copy in the build is writable.
# Its JavaScript optimiser needs Debian's node modules (acorn).
WEB_ENV = EM_CACHE=$(CURDIR)/$(WEB_BUILD)/em-cache NODE_PATH=/usr/share/nodejs
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure build test test-asan test-tsan test-web web fuzz tidy run run-ru install bench bench-startup package windows test-windows clean

all: build

configure:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory test-tsan
	@$(MAKE) --no-print-directory test-web

test-asan:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DKALM_SANITIZE=ON -DKALM_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test-tsan:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DKALM_TSAN=ON -DKALM_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target library_threads_test
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_BUILD) -L threads --output-on-failure
web:
	@command -v emcmake >/dev/null || { echo "make web: emcmake not found (apt-get install emscripten)" >&2; exit 1; }
	@[ -d $(WEB_BUILD)/em-cache ] || { mkdir -p $(WEB_BUILD) && cp -r /usr/share/emscripten/cache $(WEB_BUILD)/em-cache; }
	@[ -d web/node_modules ] || (cd web && npm ci --no-audit --no-fund)
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DKALM_NATIVE_BUILD=$(CURDIR)/$(BUILD)
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The web build against the native one, and in a browser; skipped, saying so, without Emscripten.
test-web: build
	@if command -v emcmake >/dev/null && command -v node >/dev/null; then \
		$(MAKE) --no-print-directory web && \
		ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS); \
	else \
		echo "make test-web: skipped: emscripten or node not installed (.ci/run installs them)"; \
	fi

# Each fuzz target for KALM_FUZZ_SECONDS (40 unless set with CMAKE_FLAGS), all at once.
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKALM_FUZZ=ON \
		-DKALM_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)
	ctest --test-dir $(FUZZ_BUILD) -L fuzz --output-on-failure -j $(JOBS)

# clang-tidy with .clang-tidy over every source of the build: programs, tests, benchmarks.
tidy: configure
	run-clang-tidy -quiet -p $(BUILD) -j $(JOBS) \
		'$(CURDIR)/(console|model|dialogue|terminal|antenna|cli|plot|programs|tests|bench)/.*\.cpp$$'

# The program alone, without the tests and benchmarks that `build` makes too: a first run takes
# seconds, not a minute. (Configure leaves the tests out, saying so, when GoogleTest is missing.)
run: PROGRAM = kalmen
run-ru: PROGRAM = kalmir
run run-ru: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM)
	@$(BUILD)/programs/$(PROGRAM)

# The programs, their manual pages, the documentation with its examples and the library, from a
# Release build of their own without the tests: `make install PREFIX=$$HOME/.local`. DESTDIR
# stages the install for packagers.
PREFIX ?= /usr/local
INSTALL_BUILD ?= build-install
install:
	cmake -S . -B $(INSTALL_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
		-DKALM_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	cmake --install $(INSTALL_BUILD) --strip --prefix "$(PREFIX)"

bench: build
	$(BUILD)/bench/model_bench
	@if [ -x $(BUILD)/bench/plot_bench ]; then $(BUILD)/bench/plot_bench \
		--benchmark_repetitions=5 --benchmark_report_aggregates_only=true; fi

# 1 MB pasted into an answer: in a pseudo-terminal against a pipe, in turn (bench/paste.py).
.PHONY: bench-paste
bench-paste: build
	python3 bench/paste.py $(BUILD)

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

# build-windows/kalm-windows-x86_64.zip: kalmen.exe, kalmir.exe (and kalm.exe), README.txt and
# the licence.
windows: build
	bash cmake/debian-source.sh libcsv $(WINDOWS_BUILD)/debian-sources/libcsv
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_BUILD_TYPE=Release -DKALM_NATIVE_BUILD=$(abspath $(BUILD)) -DKALM_BENCH=OFF \
		$(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

test-windows: windows
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
