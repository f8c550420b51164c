# The project's entry points. `make demo` and `make test` work on a fresh Debian machine: both
# install what is missing first (scripts/install-deps).
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := -G Ninja

.PHONY: deps build demo test bench clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR)/release $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DNIVORA_TESTS=OFF
	cmake --build $(BUILD_DIR)/release -j $(JOBS)

demo: build
	@scripts/demo $(BUILD_DIR)/release/bin

test: deps
	cmake -S . -B $(BUILD_DIR)/asan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DNIVORA_SANITIZE=ON
	cmake --build $(BUILD_DIR)/asan -j $(JOBS)
	cd $(BUILD_DIR)/asan && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BUILD_DIR)/bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DNIVORA_TESTS=OFF -DNIVORA_BENCH=ON
	cmake --build $(BUILD_DIR)/bench -j $(JOBS)
	@scripts/bench $(BUILD_DIR)/bench/bin

clean:
	rm -rf $(BUILD_DIR)
