# The two commands of the README: `make run` and `make test`. Both install what is
# missing (Debian packages), configure with CMake and Ninja, and build.
BUILD      := build
ASAN_BUILD := build-asan
PACKAGES   := cmake ninja-build g++ libncurses-dev libgtest-dev tmux clang libclang-rt-14-dev
JOBS       := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps run test fuzz asan soak clean

all: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -q $$missing; \
	fi

run: all
	cd $(BUILD)/sample && ../kestriad

# The fuzz targets and the soak run briefly first, so that the test summaries close the
# output.
test: deps
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5
	$(MAKE) --no-print-directory soak SOAK_SECONDS=20
	cmake -S . -B $(BUILD) -G Ninja -DKESTRIAD_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DKESTRIAD_WERROR=ON -DKESTRIAD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The sanitizer build in tmux on the sample data, with random keys through every screen
# for SOAK_SECONDS (tests/soak/soak.sh says what it checks; SOAK_SEED replays a run).
SOAK_SECONDS ?= 120
soak: asan
	KESTRIAD_BUILD=$(CURDIR)/$(ASAN_BUILD) SOAK_SECONDS=$(SOAK_SECONDS) bash tests/soak/soak.sh

# Each fuzz target runs for FUZZ_SECONDS on a copy of its seed corpus
# (tests/fuzz/corpus/NAME) in a scratch folder of build-fuzz/scratch, which is also its
# TMPDIR and goes when the target ends, however it ends. Crash inputs stay in
# build-fuzz/crashes. The paths are absolute: the targets work in folders of their own.
FUZZ_BUILD   := build-fuzz
FUZZ_SECONDS ?= 20
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKESTRIAD_FUZZ=ON \
	  -DKESTRIAD_SANITIZE=ON -DKESTRIAD_WERROR=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@set -e; mkdir -p $(FUZZ_BUILD)/crashes; for f in $(FUZZ_BUILD)/tests/fuzz/fuzz_*; do \
	  name=$$(basename $$f); scratch=$(CURDIR)/$(FUZZ_BUILD)/scratch/$$name; \
	  rm -rf $$scratch; mkdir -p $$scratch/corpus $$scratch/tmp; \
	  if [ -d tests/fuzz/corpus/$$name ]; then cp -r tests/fuzz/corpus/$$name/. $$scratch/corpus/; fi; \
	  echo "== $$name"; status=0; \
	  TMPDIR=$$scratch/tmp $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/crashes/$$name- $$scratch/corpus || status=$$?; \
	  rm -rf $$scratch; [ $$status -eq 0 ] || exit $$status; \
	done; rmdir $(FUZZ_BUILD)/scratch

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
