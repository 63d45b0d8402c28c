# The two entry points of the README. Each installs what is missing, configures and builds.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# `make bench` builds in Release in a tree of its own, so that `build/` keeps its build type.
BENCH_BUILD ?= build-bench

.PHONY: run test bench stress fuzz deps configure build clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Opens the gallery in a window where there is a display, else writes gallery.png.
# Builds only what the gallery needs: the command and the control libraries with their registration.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target lustrin-gallery
	@bash scripts/with-env $(BUILD) $(BUILD)/apps/lustrin/lustrin gallery

test: build
	@bash scripts/with-env $(BUILD) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Runs every benchmark once, times the start-up of the gallery beside its Qt peer, and prints the
# table of Lustrin beside Qt with the goals of bench/goals.json; the table is also written to
# $(BUILD)/bench-results.json (and $(BENCH_BUILD)/bench-results.json).
bench: deps
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target lustrin_bench lustrin-bench-table \
	  lustrin-bench-startup lustrin-bench-qt-peer lustrin-gallery
	@BENCH_RESULTS=$(BUILD)/bench-results.json bash scripts/with-env $(BENCH_BUILD) \
	  bash scripts/bench $(BENCH_BUILD)

# The stress tests at full size (the suite runs them scaled down): ten million progress bar values,
# a thousand switches of a tab container of 500 tabs over 5,000 tagged controls, three thousand
# loads and unloads of a form by a script and by form code.
stress: build
	@LUSTRIN_STRESS=full bash scripts/with-env $(BUILD) ctest --test-dir $(BUILD) --output-on-failure -R '^Stress\.'

# libFuzzer targets built with clang in build-fuzz/, each run for FUZZ_SECONDS (default 60).
fuzz: deps
	@CMAKE_FLAGS="$(CMAKE_FLAGS)" bash scripts/fuzz

clean:
	@rm -rf $(BUILD)
