# Two entry points for people: `make demo` and `make test`. Both install what is
# missing first, so a fresh Debian 12 machine needs nothing else.
JOBS        ?= $(shell nproc)
BUILD       ?= build
TEST_BUILD  ?= build-test
ASAN_BUILD  ?= build-asan
TSAN_BUILD  ?= build-tsan
FUZZ_BUILD  ?= build-fuzz
# `make fuzz`: seconds per libFuzzer target, and which targets (default: all).
FUZZ_TIME    ?= 60
FUZZ_TARGETS ?=
CMAKE_FLAGS ?=
# The trees `make test` builds: warnings are errors, and the host-contract checks
# and the render loop's allocation trap are built in. The products of `make
# build` and `make demo` (build/) have neither.
TEST_FLAGS  = -DQV_WERROR=ON -DQV_HOST_CHECKS=ON

.PHONY: all setup build build-test build-asan test test-fast test-asan test-tsan check-format bench demo artwork fuzz valgrind clean

all: build

setup:
	@bash scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The test tree needs no debugger information: -O2 alone builds a quarter faster.
build-test: setup
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Release $(TEST_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)

build-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -DQV_SANITIZE=address,undefined -DQV_BUILD_BENCH=OFF $(TEST_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test-fast: build-test
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) -LE no-sanitizer

# The tests that run host threads against each other (processing while configuring,
# instances created at once, the instance mutex, the font cache, host automation
# against the editor drawing, the X11 editor's thread against processing and automation, LV2
# state saved while running, the LV2 UI beside the audio thread, the host-torture test's threads
# and 64 instances), under ThreadSanitizer.
TSAN_TARGETS = test_vst2 test_framework test_raster test_graphics test_quorvel_editor test_x11 test_lv2 test_lv2_ui test_torture test_torture_editor
test-tsan: setup
	@cmake -S . -B $(TSAN_BUILD) -DQV_SANITIZE=thread -DQV_BUILD_BENCH=OFF $(TEST_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	@cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -R 'Thread'

# The tree's one C++ style, held on the files a change touches.
check-format: setup
	@bash scripts/check-format.sh

# The style check, every test, then every test again under AddressSanitizer +
# UndefinedBehaviorSanitizer, then the threading tests under ThreadSanitizer.
test: check-format test-fast test-asan test-tsan

# A whole host session (load, open, every program processed, state, editor opened
# and closed, close) under valgrind: any memory error or leak fails it. (`make
# test` runs it as the ctest valgrind_host_session as well.)
valgrind: setup
	@cmake -S . -B $(TEST_BUILD) $(TEST_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS) --target host_session
	@valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible \
		--errors-for-leak-kinds=definite,indirect,possible $(TEST_BUILD)/bin/host_session

# Every libFuzzer target for FUZZ_TIME seconds, one after the other, in its own
# clang tree (the whole tree under ASan + UBSan). `make test` only replays the
# checked-in seeds; this searches for new inputs. Example:
#   make fuzz FUZZ_TIME=300 FUZZ_TARGETS="fuzz_quorvel_chunks fuzz_raster_png"
fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQV_FUZZ=ON \
		-DQV_SANITIZE=address,undefined -DQV_BUILD_BENCH=OFF -DQV_BUILD_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target qv_fuzz_all
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_TIME) $(FUZZ_TARGETS)

# Every benchmark; the side-by-side real-time factors of Quorvel and third-party
# effects (bench_render) come last, so their ratio table ends the output.
bench: build
	@for b in $(BUILD)/bin/bench_* $(BUILD)/bench/*/bench_*; do [ -x "$$b" ] && [ "$${b##*/}" != bench_render ] && "$$b"; done; true
	@if [ -x $(BUILD)/bench/tools/bench_render ]; then $(BUILD)/bench/tools/bench_render; fi

# The built-in chord (8 bars at 128 BPM) through Quorvel's "Tranceizer" program,
# and the editor showing that program. Only the plug-in, the renderer and the
# snapshot tool are built: the demo does not wait for (or depend on) the tests,
# benchmarks and fuzz targets.
demo: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target Quorvel quorvel-render quorvel-snapshot
	@mkdir -p out
	@$(BUILD)/bin/quorvel-render --plugin $(BUILD)/vst/Quorvel.so --program Tranceizer \
		--output out/demo.wav --plot out/demo.png --quiet >/dev/null
	@$(BUILD)/bin/quorvel-snapshot --program Tranceizer --output out/editor.png
	@echo "demo: audio   $(CURDIR)/out/demo.wav"
	@echo "demo: picture $(CURDIR)/out/demo.png"
	@echo "demo: editor  $(CURDIR)/out/editor.png"

# Redraws the editor's artwork (the PNGs in resources/img, which are checked in)
# and writes previews of it to out/artwork/.
artwork: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target artwork

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) out
