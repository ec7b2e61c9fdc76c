# Front door of the project.
#   make run    install what is missing, build, write the demo disc and run the game (headless
#               without a display: the player's road up to the challenge, with screenshots)
#   make road   the player's whole road headless: its page and state changes, its sound, the saved slot
#   make test   install what is missing, build with the sanitizers and run every test
#   make test-release  the same in the optimised build without sanitizers
#   make bench  build and run the benchmarks
#   make fuzz   build the readers' fuzz targets with clang's libFuzzer and run each for FUZZ_TIME
#               seconds (FUZZ_JOBS at a time), then print executions and findings per target

BUILD      ?= build
TEST_BUILD ?= build-test
TEST_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DFC_SANITIZE=ON
RELEASE_TEST_BUILD ?= build-release-test
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME  ?= 60
FUZZ_JOBS  ?= 1
FUZZ_TARGETS ?=
# OFF leaves the benchmarks and their quick pass out of the test builds (.ci/run on fewer than four cores).
BENCH_TESTS ?= ON
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN  := -G Ninja
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

PACKAGES := cmake ninja-build g++ lld mold pkg-config ccache libsdl2-dev libpng-dev libvorbis-dev libogg-dev \
            libgtest-dev libgmock-dev libbenchmark-dev libegl-dev libegl-mesa0 libgl1-mesa-dri \
            libgles-dev libeigen3-dev libfreetype-dev fonts-dejavu-core \
            libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev espeak-ng
FUZZ_PACKAGES := clang libclang-rt-dev

.PHONY: all deps build run road test test-build test-release test-release-build bench demo-disc fuzz clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages. Install them with:"; \
	    echo "  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFC_TESTS=OFF -DFC_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)

# The game starts with the intro; road.input and road.tracker beside the disc's files play a new
# player's road (`fctool demo-disc` alone starts in the workout).
demo-disc: build
	$(BUILD)/tools/fctool demo-disc $(BUILD)/demo-disc --start intro

# The road's scripts, headless, repeatable: a fixed step, seed and date, a flash folder emptied first.
ROAD_RUN = $(BUILD)/fitcoach --disc $(BUILD)/demo-disc --headless --fixed-step --seed 1 --date 2026-05-20 \
           --input-script $(BUILD)/demo-disc/road.input --tracker-script $(BUILD)/demo-disc/road.tracker
# Frames of the road: the start page shown, the body-part page with its pick, the challenge under
# way; the last is where `make run` stops. `make road` stops at ROAD_FRAMES.
RUN_SHOTS   = 870:$(BUILD)/run-startpage.png 5270:$(BUILD)/run-bodypart.png 6900:$(BUILD)/run-challenge.png
RUN_FRAMES  ?= 6900
ROAD_FRAMES ?= 60000
ROAD_NAND   ?= $(BUILD)/road-nand

# In a window where a display exists; otherwise the road headless up to the challenge, with
# screenshots.
run: demo-disc
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/fitcoach --disc $(BUILD)/demo-disc; \
	else \
	  echo "No display: the road headless up to the challenge ($(RUN_FRAMES) frames)."; \
	  rm -rf $(BUILD)/run-nand && \
	  $(ROAD_RUN) --nand $(BUILD)/run-nand --frames $(RUN_FRAMES) \
	    $(foreach s,$(RUN_SHOTS),--screenshot $(s)) && \
	  for s in $(RUN_SHOTS); do echo "screenshot: $${s#*:}"; done; \
	fi

# The whole road headless in the optimised build: its page and state changes, its sound in
# road.wav (the trace's lines led by their time in it), the player's saved slot, then the sound as
# heard (`fctool sound heard`).
road: demo-disc
	@rm -rf $(ROAD_NAND) && mkdir -p $(ROAD_NAND); \
	echo "The road headless, $(ROAD_FRAMES) frames at most; flash folder $(ROAD_NAND)."; \
	status=0; $(ROAD_RUN) --nand $(ROAD_NAND) --frames $(ROAD_FRAMES) --trace-times --audio-wav $(BUILD)/road.wav \
	  >$(BUILD)/road-trace.txt 2>&1 || status=$$?; \
	grep -aE '^(\[[0-9.]+\] )?(Menu page: (push|pop)|Change State:|App state:|Profile .* saved|fitcoach:|Menu package)' \
	  $(BUILD)/road-trace.txt; \
	echo "the whole trace: $(BUILD)/road-trace.txt; sound: $(BUILD)/road.wav"; \
	slot=$$(ls $(ROAD_NAND)/slot_*.sav 2>/dev/null | head -1); \
	if [ -z "$$slot" ]; then echo "no profile was saved"; exit 1; fi; \
	echo "saved slot: $$slot"; $(BUILD)/tools/fctool profile $$slot; \
	echo "the road as heard:"; $(BUILD)/tools/fctool sound heard $(BUILD)/road.wav $(BUILD)/road-trace.txt \
	  --disc $(BUILD)/demo-disc || status=$$?; \
	exit $$status

# Ends with the build's and the tests' times and the ten slowest tests, also when a test fails.
# The processor seconds (user and system) of a recipe's finished commands, from what the recipe's
# shell wrote with `times` (in the shell itself: a subshell has no finished commands).
CPU_SECONDS = awk 'NR == 2 { split($$0, t, /[ms]+/); printf "%.0f", 60 * (t[1] + t[3]) + t[2] + t[4] }' $(TEST_BUILD)/.times

test: deps
	@start=$$(date +%s); \
	$(MAKE) --no-print-directory test-build || exit 1; \
	built=$$(date +%s); times >$(TEST_BUILD)/.times; cpu_built=$$($(CPU_SECONDS)); \
	rm -rf $(TEST_BUILD)/test-tmp && mkdir -p $(TEST_BUILD)/test-tmp; \
	status=0; (cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600) || status=$$?; \
	end=$$(date +%s); times >$(TEST_BUILD)/.times; cpu_end=$$($(CPU_SECONDS)); \
	echo; echo "build: $$((built - start)) s, tests: $$((end - built)) s ($(JOBS) jobs);" \
	  "processor: build $$cpu_built s, tests $$((cpu_end - cpu_built)) s. The slowest tests:"; \
	tests/slowest_tests.sh $(TEST_BUILD) 10; \
	exit $$status

# The build of `make test` alone, without its tests.
test-build: deps
	cmake -S . -B $(TEST_BUILD) $(CMAKE_GEN) $(TEST_FLAGS) -DFC_TESTS=ON -DFC_BENCH=OFF -DFC_BENCH_TESTS=$(BENCH_TESTS)
	cmake --build $(TEST_BUILD) -j $(JOBS)

# Every test again in the optimised build without sanitizers, where freed memory is handed out
# again at once: a test that passes only under the sanitizers fails here. Its debug information is
# line tables only (the shipped build keeps full debug information).
RELEASE_TEST_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFC_SANITIZE=OFF -DFC_LINE_TABLES=ON
test-release:
	@$(MAKE) --no-print-directory test TEST_BUILD=$(RELEASE_TEST_BUILD) TEST_FLAGS="$(RELEASE_TEST_FLAGS)"

# The optimised build of test-release alone, without its tests (.ci/run builds it beside the
# sanitizer build).
test-release-build:
	@$(MAKE) --no-print-directory test-build TEST_BUILD=$(RELEASE_TEST_BUILD) TEST_FLAGS="$(RELEASE_TEST_FLAGS)"

# The fuzz build: clang with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer.
fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFC_FUZZ=ON \
	  -DFC_TESTS=OFF -DFC_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fctool fuzz_targets
	tests/fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_TIME) $(FUZZ_JOBS) $(FUZZ_TARGETS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(RELEASE_TEST_BUILD) $(FUZZ_BUILD)
