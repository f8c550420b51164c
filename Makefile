# The project's entry points. `make demo` and `make test` work on a fresh Debian machine: both
# install what is missing first (scripts/install-deps).
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := -G Ninja
# CI builds pass WERROR=ON: a warning fails the build.
WERROR ?= OFF

FUZZ_SECONDS ?= 60
# Inputs up to this many bytes: large enough to reach the parsers' nesting and size limits, which
# libFuzzer's default of 4 KB hides.
FUZZ_MAX_LEN ?= 65536
# Every fuzz/NAME_fuzzer.cpp is a target.
FUZZ_TARGETS := $(sort $(basename $(notdir $(wildcard fuzz/*_fuzzer.cpp))))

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

# libFuzzer targets (clang): each runs FUZZ_SECONDS, one after the other, from its seeds in
# fuzz/corpus/<target>/ and the saved faults in fuzz/regressions/<target>/. Inputs found on the way
# go to build/fuzz/corpus/, faulting ones to build/fuzz/artifacts/, the full log to build/fuzz/logs/.
FUZZ_DIR = $(BUILD_DIR)/fuzz
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DNIVORA_TESTS=OFF -DNIVORA_FUZZ=ON
	cmake --build $(FUZZ_DIR) --target nivora_fuzz -j $(JOBS)
	@failed=""; \
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/artifacts/$$t $(FUZZ_DIR)/logs; \
	  seeds="fuzz/corpus/$$t"; \
	  if [ -d fuzz/regressions/$$t ]; then seeds="$$seeds fuzz/regressions/$$t"; fi; \
	  echo "== $$t: $(FUZZ_SECONDS) s"; \
	  if $(FUZZ_DIR)/bin/$$t -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN) -timeout=10 -rss_limit_mb=2048 \
	      -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/artifacts/$$t/ \
	      $(FUZZ_DIR)/corpus/$$t $$seeds >$(FUZZ_DIR)/logs/$$t.log 2>&1; then \
	    grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' $(FUZZ_DIR)/logs/$$t.log | tail -n 1; \
	    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' $(FUZZ_DIR)/logs/$$t.log; \
	  else \
	    failed="$$failed $$t"; tail -n 40 $(FUZZ_DIR)/logs/$$t.log; \
	  fi; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: faults in$$failed (inputs in $(FUZZ_DIR)/artifacts/)"; exit 1; fi

clean:
	rm -rf $(BUILD_DIR)
