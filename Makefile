# make demo   install what is missing, build the four programs, run selvic on the bundled examples,
#             then trandel and tarvo
# make check  install what is missing, build everything, run every test, then again under ASan/UBSan
#             (that build also compiles the benchmarks, without running them)
# make bench  build and run the benchmarks (installs BuDDy, PPL and cddlib for the comparisons)
# make fuzz   install clang and libFuzzer, build the fuzz targets and run each FUZZ_TIME seconds (default 60),
#             FUZZ_JOBS (default 1) at a time

JOBS    ?= $(shell nproc)
GEN     := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
BUILD   ?= build
ASAN    ?= build-asan
BENCHB  ?= build-bench
FUZZB   ?= build-fuzz
FUZZ_TIME ?= 60
FUZZ_JOBS ?= 1
# ON turns compiler warnings into errors (.ci/run sets it).
ECTOOLS_WERROR ?= OFF
PROGRAMS := selvic trandel tarvo pelmo

.PHONY: all deps configure programs build demo check test asan bench fuzz clean

all: build

# The tests need PPL too (the polyhedra are compared with it); BuDDy and cddlib let
# the sanitizer build compile the benchmark sources, so that they cannot rot unseen.
CHECK_DEPS := libppl-dev libbdd-dev libcdd-dev
check test asan: EXTRA_DEPS = $(CHECK_DEPS)

deps:
	@bash tools/install-deps $(EXTRA_DEPS)

configure: deps
	@cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DECTOOLS_WERROR=$(ECTOOLS_WERROR) > /dev/null

programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

SELVIC  := ./$(BUILD)/verifier/selvic
TRANDEL := $(CURDIR)/$(BUILD)/translator/trandel
TARVO   := $(CURDIR)/$(BUILD)/numeric/tarvo

# The second path: trandel writes the ec program as a ta file, which tarvo
# proves by abstract interpretation (its verdict and statistics are shown).
demo: programs
	@for f in examples/mutex.ec examples/mutex_broken.ec; do \
	  echo "\$$ selvic -v -pipe $$f"; \
	  $(SELVIC) -v -pipe $$f; echo "(exit code $$?)"; echo; \
	done
	@tmp=$$(mktemp -d) && cp examples/pending.ec "$$tmp/" && cd "$$tmp" && \
	  echo "\$$ trandel pending.ec" && { $(TRANDEL) pending.ec; echo "(exit code $$?)"; echo; } && \
	  echo "\$$ tarvo -auto_struct pending.ta    # verdict and statistics only" && \
	  { $(TARVO) -auto_struct pending.ta > tarvo.out; code=$$?; \
	    sed -n '/^\*\*\*\*\*\*\*\*\*\* /,$$p' tarvo.out; echo "(exit code $$code)"; }; \
	  cd / && rm -rf "$$tmp"

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan: deps
	@cmake -S . -B $(ASAN) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DECTOOLS_SANITIZE=ON -DECTOOLS_BENCH=ON \
	  -DECTOOLS_WERROR=$(ECTOOLS_WERROR) > /dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	@UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

check: test asan

bench:
	@bash tools/install-deps libbdd-dev libppl-dev libcdd-dev
	@cmake -S . -B $(BENCHB) $(GEN) -DCMAKE_BUILD_TYPE=Release -DECTOOLS_BENCH=ON -DECTOOLS_TESTS=OFF > /dev/null
	@cmake --build $(BENCHB) -j $(JOBS)
	@bash bench/run-all $(BENCHB)

fuzz: deps
	@bash tools/install-deps clang libclang-rt-14-dev
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZB) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DECTOOLS_SANITIZE=ON -DECTOOLS_FUZZ=ON > /dev/null
	@cmake --build $(FUZZB) -j $(JOBS) --target ec_reader_fuzzer trandel_fuzzer selvic_fuzzer bdd_dump_fuzzer ta_reader_fuzzer pelmo_fuzzer
	@FUZZ_JOBS=$(FUZZ_JOBS) bash tests/fuzz/run-fuzz $(FUZZB) $(FUZZ_TIME)

clean:
	rm -rf $(BUILD) $(ASAN) $(BENCHB) $(FUZZB)
