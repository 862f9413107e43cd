# make demo   install what is missing, build, run the verifier on the bundled example
# make check  install what is missing, build, run every test, then again under ASan/UBSan
# make bench  build and run the benchmarks (installs BuDDy for the comparison)

JOBS    ?= $(shell nproc)
GEN     := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
BUILD   ?= build
ASAN    ?= build-asan
BENCHB  ?= build-bench

.PHONY: all deps build demo check test asan bench clean

all: build

deps:
	@bash tools/install-deps

build: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@./$(BUILD)/tests/eclib/ecdump examples/demo.ec

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan: deps
	@[ -f $(ASAN)/CMakeCache.txt ] || cmake -S . -B $(ASAN) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DECTOOLS_SANITIZE=ON
	@cmake --build $(ASAN) -j $(JOBS)
	@cd $(ASAN) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

check: test asan

bench:
	@bash tools/install-deps libbdd-dev
	@[ -f $(BENCHB)/CMakeCache.txt ] || cmake -S . -B $(BENCHB) $(GEN) -DCMAKE_BUILD_TYPE=Release -DECTOOLS_BENCH=ON
	@cmake --build $(BENCHB) -j $(JOBS)
	@bash bench/run-all $(BENCHB)

clean:
	rm -rf $(BUILD) $(ASAN) $(BENCHB)
