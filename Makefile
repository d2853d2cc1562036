# Entry points for people and CI. `make test` and `make run` do all set-up.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build test run package test-asan fuzz bench clean format

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Starts the program; on a machine without a display, runs the in-process demo
# on Qt's offscreen platform instead.
run: build
	@./scripts/run.sh $(BUILD)

# A Debian package of the installed layout in $(BUILD) (see cmake/Install.cmake).
package: build
	@cd $(BUILD) && cpack -G DEB

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DPLAQUET_SANITIZE=ON -DPLAQUET_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# libFuzzer binaries (clang, with ASan and UBSan) in $(FUZZ_BUILD)/bin.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DPLAQUET_FUZZ=ON \
	  -DPLAQUET_SANITIZE=ON -DPLAQUET_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
