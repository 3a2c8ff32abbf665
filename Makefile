# The two commands of the README: `make run` and `make test`. Both install what is
# missing (Debian packages), configure with CMake and Ninja, and build.
BUILD         := build
ASAN_BUILD    := build-asan
PACKAGE_BUILD := build-package
# Not Debian's luit: installing it removes x11-utils, and with it chromium.
PACKAGES      := cmake ninja-build g++ libncurses-dev libgtest-dev libbenchmark-dev tmux screen clang clang-format \
                 mandoc dpkg-dev devscripts bash-completion file telnet tidy chromium \
                 libboost-dev nodejs fonts-dejavu-core curl systemd strace python3-jsonschema
# The reverse proxies the browser tests run by themselves: only the targets that run those
# tests install them, so that `make run` never brings a web server to the machine.
PROXY_PACKAGES := nginx caddy apache2
# The sanitizer and fuzzer runtime must be the installed clang's own, whatever its version.
clang_runtime  = libclang-rt-$$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)-dev
JOBS          := $(shell nproc 2>/dev/null || echo 2)
PREFIX        ?= /usr/local
VERSION       := $(shell grep -o 'kestriad VERSION [0-9.]*' CMakeLists.txt | cut -d' ' -f3)

.PHONY: all deps browser-test-deps run test test-under-load fuzz asan tsan soak bench clean install uninstall package lintian screenshots

all: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

# Installs what is missing; the clang runtime is known only once clang is there. A
# package removed with its configuration left ("deinstall ok config-files") is missing
# too, so only "install ok installed" counts.
# The proxies the web tests run (nginx, apache2, caddy) come as system services that
# their installation starts on port 80; nginx's fails the install when that start fails.
# The tests run them by themselves, so a policy-rc.d denying every start stands for the
# install (invoke-rc.d and deb-systemd-invoke both ask it), unless the machine has one.
install_missing = missing=""; for p in $(1); do \
	  [ "$$(dpkg-query -W -f='$${Status}' $$p 2>/dev/null)" = "install ok installed" ] || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi; \
	  policy=/usr/sbin/policy-rc.d; own_policy=""; \
	  if [ ! -e $$policy ]; then \
	    own_policy=$$policy; trap '$$sudo rm -f $$own_policy' EXIT INT TERM; \
	    printf '\043!/bin/sh\nexit 101\n' | $$sudo tee $$policy >/dev/null && $$sudo chmod 755 $$policy; \
	  fi; \
	  $$sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -q $$missing; \
	fi

deps:
	@$(call install_missing,$(PACKAGES) $(EXTRA_PACKAGES))
	@$(call install_missing,$(clang_runtime))

# What only the browser tests need, so only the targets that run them set it up.
browser-test-deps: deps
	@$(call install_missing,$(PROXY_PACKAGES))
	@# npm comes with some builds of nodejs and as a package of its own with Debian's.
	@command -v npm >/dev/null || { $(call install_missing,npm); }
	@# The browser tests' puppeteer-core and axe-core, as tests/web/package-lock.json pins
	@# them: installed again whenever the lock has changed since npm last installed it.
	@[ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ] || \
	  (cd tests/web && npm ci --no-audit --no-fund)

# Only what it runs: the program and the sample data it runs on, no tests or benchmarks.
run: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS) --target kestriad sample_articles sample_bbs
	cd $(BUILD)/sample && ../kestriad

# The fuzz targets and the soak run briefly first, so that the test summaries close the
# output.
test: browser-test-deps
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5
	$(MAKE) --no-print-directory soak SOAK_SECONDS=20
	cmake -S . -B $(BUILD) -G Ninja -DKESTRIAD_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory package
	KESTRIAD_EXPECTED_VERSION=$(VERSION) bash tests/install/check_package.sh $(CURDIR) $(PACKAGE_BUILD)
	$(MAKE) --no-print-directory lintian

# make test with every core kept busy by a spinning process for the whole run
# (tests/under_load.sh), to show that no check of the suite leans on an idle machine.
test-under-load:
	bash tests/under_load.sh $(MAKE) --no-print-directory test

# Installs under PREFIX (DESTDIR honoured); uninstall removes what the last install wrote.
install: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

uninstall:
	DESTDIR=$(DESTDIR) cmake --build $(BUILD) --target uninstall

# The Debian package, built for /usr in a build of its own with the flags Debian builds
# its own packages with (dpkg-buildflags, every hardening feature on); the optimisation
# is theirs too, so Release adds only NDEBUG.
debian_flags = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DBUILD_TESTING=OFF -DKESTRIAD_WERROR=ON -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
	  -DCMAKE_CXX_FLAGS="$$($(debian_flags) CPPFLAGS) $$($(debian_flags) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(debian_flags) LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) --parallel $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# Debian's own checks of the package, where lintian can be installed: errors and
# warnings fail (packaging/lintian-overrides holds the one kept on purpose), and the
# pedantic and informational notes are shown.
lintian:
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES=lintian || true
	@if command -v lintian >/dev/null; then \
	  lintian --pedantic --display-info --fail-on error,warning $(PACKAGE_BUILD)/kestriad_$(VERSION)_*.deb; \
	else echo "lintian is not installable here; the package was not checked by it"; fi

asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DKESTRIAD_WERROR=ON -DKESTRIAD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# ThreadSanitizer over the web server (its parts' tests and the whole server with its
# doors and tabs), in a build of its own; a run stops at the first report. No other code
# of the program or the tools starts a thread today: a test of code that does joins
# TSAN_TESTS. clang's runtime, since GCC 12 refuses under -fsanitize=thread the fences
# that Boost.Asio uses. Not part of make test: the build alone takes minutes.
TSAN_BUILD := build-tsan
TSAN_TESTS := Admission|AllowedHosts|AssetReply|Assets|ListenAddress|PublicName|SameOrigin|Theme|e2e_test_web
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKESTRIAD_WERROR=ON -DKESTRIAD_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The sanitizer build in tmux on the sample data, with random keys through every screen
# for SOAK_SECONDS (tests/soak/soak.sh says what it checks; SOAK_SEED replays a run).
SOAK_SECONDS ?= 120
soak: asan
	KESTRIAD_BUILD=$(CURDIR)/$(ASAN_BUILD) SOAK_SECONDS=$(SOAK_SECONDS) bash tests/soak/soak.sh

# Each fuzz target runs for FUZZ_SECONDS on a copy of its seed corpus
# (tests/fuzz/corpus/NAME) in a scratch folder of its own, which is also its TMPDIR and
# goes when the target ends, however it ends. The scratch folders are in memory where
# they can be (FUZZ_SCRATCH: /dev/shm where it can be written, else build-fuzz), so that
# the targets whose program writes and reads its files by their paths (temp.002, the
# report) do so at memory speed: on disk their file calls took half their time. Crash inputs stay in
# build-fuzz/crashes. The paths are absolute: the targets work in folders of their own.
# What the program under test prints for a user (help, complaints about options) is
# closed off; libFuzzer's own lines and the sanitizers' reports still show.
FUZZ_BUILD   := build-fuzz
FUZZ_SECONDS ?= 20
FUZZ_SCRATCH ?= $(shell [ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo $(CURDIR)/$(FUZZ_BUILD))
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKESTRIAD_FUZZ=ON \
	  -DKESTRIAD_SANITIZE=ON -DKESTRIAD_WERROR=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@set -e; mkdir -p $(FUZZ_BUILD)/crashes $(FUZZ_SCRATCH); \
	scratch_root=$$(mktemp -d "$(FUZZ_SCRATCH)/kestriad-fuzz.XXXXXX"); \
	trap 'rm -rf "$$scratch_root"' EXIT; trap 'exit 130' INT TERM; \
	for f in $(FUZZ_BUILD)/tests/fuzz/fuzz_*; do \
	  name=$$(basename $$f); scratch=$$scratch_root/$$name; \
	  mkdir -p $$scratch/corpus $$scratch/tmp; \
	  if [ -d tests/fuzz/corpus/$$name ]; then cp -r tests/fuzz/corpus/$$name/. $$scratch/corpus/; fi; \
	  echo "== $$name"; status=0; \
	  TMPDIR=$$scratch/tmp $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -close_fd_mask=3 \
	    -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/crashes/$$name- $$scratch/corpus || status=$$?; \
	  rm -rf $$scratch; [ $$status -eq 0 ] || exit $$status; \
	done

# The pictures of docs/screens.md: the program on the headless backend through scripted keys, each
# screen an ANSI file drawn to PNG by Debian's ansilove in the VGA 80 x 25 font.
SCREENS := docs/screens
screenshots: browser-test-deps
	@$(MAKE) --no-print-directory deps EXTRA_PACKAGES=ansilove
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) --target take_screens sample_articles sample_bbs
	rm -rf $(BUILD)/screens
	$(BUILD)/tests/take_screens $(BUILD)/sample $(BUILD)/screens
	mkdir -p $(SCREENS)
	for f in $(BUILD)/screens/*.ans; do ansilove -q -f 80x25 -o $(SCREENS)/$$(basename $$f .ans).png $$f; done
	@# The web page as headless chromium shows it, taken by the browser test.
	cmake --build $(BUILD) --target kestriad headless_rows
	KESTRIAD_BUILD=$(CURDIR)/$(BUILD) KESTRIAD_SOURCE=$(CURDIR) KESTRIAD_WEB_SCREENSHOT=$(CURDIR)/$(SCREENS)/web.png \
	  bash tests/e2e/test_web.sh

# The benchmarks at full size, in a Release build of their own (bench/README.md says what each measures).
BENCH_BUILD := build-bench
bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIAD_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCH_BUILD)
	@set -e; for b in $(BENCH_BUILD)/bench/bench_*; do echo "== $$(basename $$b)"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(PACKAGE_BUILD)
