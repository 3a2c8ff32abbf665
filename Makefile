# The two commands of the README: `make run` and `make test`. Both install what is
# missing (Debian packages), configure with CMake and Ninja, and build.
BUILD      := build
ASAN_BUILD := build-asan
PACKAGES   := cmake ninja-build g++ libncurses-dev libgtest-dev tmux clang libclang-rt-14-dev telnet luit
JOBS       := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps run test fuzz clean

all: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  $$sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -q $$missing; \
	fi

run: all
	cd $(BUILD)/sample && ../kestriad

# The fuzz targets run briefly first, so that the test summaries close the output.
test: deps
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5
	cmake -S . -B $(BUILD) -G Ninja -DKESTRIAD_WERROR=ON
	cmake --build $(BUILD)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DKESTRIAD_WERROR=ON -DKESTRIAD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Each fuzz target runs for FUZZ_SECONDS on its seed corpus (tests/fuzz/corpus/NAME). The
# corpus path is absolute: the targets work in a scratch directory of their own.
FUZZ_BUILD   := build-fuzz
FUZZ_SECONDS ?= 20
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKESTRIAD_FUZZ=ON \
	  -DKESTRIAD_SANITIZE=ON -DKESTRIAD_WERROR=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(FUZZ_BUILD)
	@set -e; for f in $(FUZZ_BUILD)/tests/fuzz/fuzz_*; do \
	  name=$$(basename $$f); corpus=tests/fuzz/corpus/$$name; work=$(CURDIR)/$(FUZZ_BUILD)/corpus/$$name; \
	  mkdir -p $$work; [ -d $$corpus ] && cp -r $$corpus/. $$work/ ; \
	  echo "== $$name"; $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$work; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
