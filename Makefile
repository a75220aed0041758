# Top-level entry: `make test` builds and runs every test; `make run` builds
# and starts the program. Both install missing Debian packages first (as root).
JOBS ?= $(shell nproc)
BUILD ?= build/release
ASAN_BUILD ?= build/asan
FUZZ_BUILD ?= build/fuzz
FUZZ_TIME ?= 600
FUZZ_JOBS ?= 4

.PHONY: all deps build test test-asan fuzz fuzz-build run bench clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVYR_SANITIZE=ON -DVYR_BENCH=OFF

# The unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 UBSAN_OPTIONS=print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
		ctest --output-on-failure -j $(JOBS) --timeout 900

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_FUZZ=ON -DVYR_BENCH=OFF

fuzz-build: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# Every fuzz target for FUZZ_TIME seconds (FUZZ_JOBS at once) under the
# sanitizers; fails on any crash, hang or leak. CI runs it with FUZZ_TIME=20.
fuzz: fuzz-build
	tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_TIME) $(FUZZ_JOBS)

# Starts the program on the X display (ARGS: a circuit file and options).
run: build
	@if [ -z "$$DISPLAY" ]; then \
		echo "make run: DISPLAY is not set: start it on an X desktop, or under a virtual one (xvfb-run make run)" >&2; \
		exit 1; \
	fi
	$(BUILD)/data/wvyr $(ARGS)

bench: build
	@set -e; for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done
	sh bench/compare_ngspice.sh --install $(BUILD)

clean:
	rm -rf build
