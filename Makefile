# The project's entry points. `make demo` and `make test` work on a fresh Debian machine: both
# install what is missing first (scripts/install-deps).
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := -G Ninja
# CI builds pass WERROR=ON: a warning fails the build.
WERROR ?= OFF

FUZZ_SECONDS ?= 60
# When set, each fuzz target stops after this many inputs (FUZZ_SECONDS still bounds it).
FUZZ_RUNS ?=
FUZZ_JOBS ?= 1
# An input that runs longer than this many seconds is a fault (raise it on a loaded machine).
FUZZ_TIMEOUT ?= 10
# Inputs up to this many bytes: large enough to reach the parsers' nesting and size limits, which
# libFuzzer's default of 4 KB hides.
FUZZ_MAX_LEN ?= 65536
# Every fuzz/NAME_fuzzer.cpp is a target (or those named: make fuzz FUZZ_TARGETS="url_fuzzer").
FUZZ_TARGETS ?= $(sort $(basename $(notdir $(wildcard fuzz/*_fuzzer.cpp))))

.PHONY: deps build demo test tsan format-check bench fuzz clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR)/release $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DNIVORA_TESTS=OFF \
	  -DNIVORA_WERROR=$(WERROR)
	cmake --build $(BUILD_DIR)/release -j $(JOBS)

demo: build
	@scripts/demo $(BUILD_DIR)/release/bin

test: deps
	cmake -S . -B $(BUILD_DIR)/asan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DNIVORA_SANITIZE=ON \
	  -DNIVORA_WERROR=$(WERROR)
	cmake --build $(BUILD_DIR)/asan -j $(JOBS)
	cd $(BUILD_DIR)/asan && ctest --output-on-failure -j $(JOBS)

# The tests that start threads and processes, under ThreadSanitizer.
tsan: deps
	cmake -S . -B $(BUILD_DIR)/tsan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DNIVORA_TSAN=ON \
	  -DNIVORA_WERROR=$(WERROR)
	cmake --build $(BUILD_DIR)/tsan -j $(JOBS) --target nivora_threaded_tests
	cd $(BUILD_DIR)/tsan && \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  ctest --output-on-failure -j $(JOBS) -L threads

# Every C++ file as clang-format would write it (.clang-format); lists the files that differ.
format-check:
	@scripts/check-format

bench: deps
	cmake -S . -B $(BUILD_DIR)/bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DNIVORA_TESTS=OFF -DNIVORA_BENCH=ON
	cmake --build $(BUILD_DIR)/bench -j $(JOBS)
	@scripts/bench $(BUILD_DIR)/bench/bin

# libFuzzer targets (clang), run by scripts/fuzz: FUZZ_SECONDS each, or FUZZ_RUNS inputs each,
# FUZZ_JOBS at once, from the seeds in fuzz/corpus/<target>/ and the saved faults in
# fuzz/regressions/<target>/. Inputs found on the way go to build/fuzz/corpus/, faulting ones to
# build/fuzz/artifacts/, the full logs to build/fuzz/logs/.
FUZZ_DIR = $(BUILD_DIR)/fuzz
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DNIVORA_TESTS=OFF -DNIVORA_FUZZ=ON
	cmake --build $(FUZZ_DIR) --target nivora_fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_MAX_LEN=$(FUZZ_MAX_LEN) \
	  FUZZ_JOBS=$(FUZZ_JOBS) FUZZ_TIMEOUT=$(FUZZ_TIMEOUT) scripts/fuzz $(FUZZ_DIR) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR)
