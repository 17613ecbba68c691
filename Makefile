# The two entry points on a fresh Debian 12 machine: `make run` and `make test`.
# Both install what is missing first (scripts/install-deps), then build.

BUILD      := build
ASAN_BUILD := build/asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all deps build build-asan test test-native test-asan run bench fuzz format clean

all: build

deps:
	@./scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The tests again under AddressSanitizer and UBSan (native code only; the module and the
# benchmarks are not rebuilt there).
build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DLUMOQ_SANITIZE=ON \
	  -DLUMOQ_WASM=OFF -DLUMOQ_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test-native: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test: test-native test-asan

# Opens the window. Without a display the program says so in one line and ends with status 101.
run: build
	@exec $(BUILD)/lumoq-fingerprint

# Every benchmark on 2 cores; the bridge's starts its own Xvfb when there is no display.
bench: build
	@taskset -c 0,1 $(BUILD)/lumoq-bench
	@taskset -c 0,1 $(BUILD)/lumoq-wasm-bench
	@python3 bench/e2e/drop_to_result.py --build $(BUILD)
	@taskset -c 0,1 $(BUILD)/lumoq-bridge-bench

# The fuzz targets (tests/fuzz) built with clang and libFuzzer, each run for FUZZ_SECONDS.
FUZZ_BUILD   := build/fuzz
FUZZ_SECONDS ?= 120
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DLUMOQ_SANITIZE=ON \
	  -DLUMOQ_FUZZ=ON -DLUMOQ_WASM=OFF -DLUMOQ_BENCH=OFF \
	  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target lumoq_fuzzers
	@tests/fuzz/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

format:
	@find sdk src wasm tools tests bench -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	@rm -rf $(BUILD)
