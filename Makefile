# Everyday entry points. Each one first installs whatever Debian packages are missing.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 5

.PHONY: all deps configure build run demo test hardening sanitize tsan fuzz bench bench-copies bench-replace \
        accuracy package \
        format format-check lint clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTALLOWICK_WERROR=ON

configure: $(BUILD_DIR)/build.ninja

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/ui/tallowick

demo: build
	$(BUILD_DIR)/src/cli/tallowick-cli examples/screenshots examples/roms

test: format-check build hardening
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The tests once more under AddressSanitizer and UndefinedBehaviorSanitizer, those that run the
# core's threads under ThreadSanitizer, then every fuzz target for FUZZ_SECONDS, each in a build
# folder of its own. All keep assertions on; -O1 with line tables halves their compile time and
# still names the line of every report.
hardening: sanitize tsan fuzz

CHECKED_BUILD = -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
                -DTALLOWICK_BUILD_UI=OFF -DTALLOWICK_BUILD_BENCH=OFF -DTALLOWICK_WERROR=ON

$(ASAN_DIR)/build.ninja: | deps
	cmake -S . -B $(ASAN_DIR) -G Ninja $(CHECKED_BUILD) -DTALLOWICK_SANITIZE=ON

sanitize: deps $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) -j $(JOBS)
	UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

$(TSAN_DIR)/build.ninja: | deps
	cmake -S . -B $(TSAN_DIR) -G Ninja $(CHECKED_BUILD) -DTALLOWICK_SANITIZE_THREADS=ON

# Only the tests labelled "threads" (see tests/CMakeLists.txt): the lookup pass's workers and the
# copy loop's syncing task, on their own and through the command line. A race fails its test.
tsan: deps $(TSAN_DIR)/build.ninja
	cmake --build $(TSAN_DIR) -j $(JOBS) --target threaded_tests
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_DIR) -L threads --output-on-failure -j $(JOBS)

$(FUZZ_DIR)/build.ninja: | deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja $(CHECKED_BUILD) -DCMAKE_CXX_COMPILER=clang++ \
	      -DTALLOWICK_BUILD_FUZZ=ON -DBUILD_TESTING=OFF

fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

# The real name lists the benchmarks, the accuracy tool and the tests read.
DATA_DIR ?= data/names

# Every benchmark program (the lookup one holds the engine against the literal search on real
# name lists), then the command line on real folders against ls -f and on a whole collection
# against ls -R of its roots, then the conversion of 2,000 JPEG screenshots to PNG against
# ImageMagick's mogrify (about five minutes).
bench: build
	@for program in $(BUILD_DIR)/bench/*_bench; do echo "== $$program"; "$$program" || exit 1; done
	bench/cli_timing.sh $(BUILD_DIR)/src/cli/tallowick-cli $(DATA_DIR)
	bench/collection_timing.sh $(BUILD_DIR)/src/cli/tallowick-cli $(DATA_DIR)
	bench/convert_timing.sh $(BUILD_DIR)/bench/convert_folder

# The command line's copies against cp and rsync, 7 paired runs of each set: writes about 70 GB
# and takes a quarter of an hour (RUNS=3 about 30 GB; SETS=small leaves out the files of 1 GiB).
bench-copies: build
	bench/copy_timing.sh $(BUILD_DIR)/src/cli/tallowick-cli $(DATA_DIR)

# A copy of 20,000 files over existing ones (each replaced file to the trash, the run journaled)
# against rsync --backup and cp -r, and into an empty folder against cp -r; writes about 1.5 GB
# per run and takes minutes.
bench-replace: build
	bench/replace_timing.sh $(BUILD_DIR)/src/cli/tallowick-cli 5

# How well the matching pairs real ROM names with real thumbnail folders.
accuracy: build
	$(BUILD_DIR)/tools/tallowick-accuracy $(DATA_DIR)

# A Debian package per program in $(BUILD_DIR), tallowick-cli and tallowick: install them with
# sudo apt install ./$(BUILD_DIR)/tallowick-cli_*.deb ./$(BUILD_DIR)/tallowick_*.deb
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# Every C++ file of the tree, as .clang-format lays it out.
CPP_FILES = find src tests bench tools fuzz -name '*.cpp' -o -name '*.h'

format:
	$(CPP_FILES) | xargs clang-format -i

# Fails, naming the lines, when a file is not laid out as `make format` would lay it out.
format-check: deps
	$(CPP_FILES) | xargs clang-format --dry-run --Werror

# The checks of .clang-tidy over src/, with the build's compile commands (the desktop program's
# generated headers need the build). Not part of make test: it takes minutes, and the desktop
# program still has findings. The core's kernels are built with GCC-only warning options, which
# clang-tidy is told to pass over.
lint: build
	run-clang-tidy -p $(BUILD_DIR) -j $(JOBS) -quiet -extra-arg=-Wno-unknown-warning-option \
	    '$(CURDIR)/src/'

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR)
