# The two commands that matter: `make run` and `make test`. Everything else is a helper for them.
BUILD_DIR ?= build/release
ASAN_DIR ?= build/asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all bootstrap check-fresh configure build run test test-release asan test-clang test-arm test-arm64-v8a test-armeabi-v7a test-arm64-jvm bench balance assets fuzz screenshots contact-sheet install package clean web run-web

all: build

bootstrap:
	@bash scripts/bootstrap

# Every outside program, library and font the tests call is installed.
check-fresh: bootstrap
	@bash scripts/check-fresh

configure: bootstrap
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the game and its two tools: the tests and benchmarks wait for `make build` or `make test`.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target slidemerge slidemerge-sim slidemerge-store
	@bash scripts/run-game $(BUILD_DIR) $(ARGS)

# The whole suite, then again under the sanitizers and with clang and libc++, then the phone's ABIs.
test: test-release asan test-clang test-arm

test-release: check-fresh build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

asan: bootstrap
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DSLIDEMERGE_SANITIZE=ON -DSLIDEMERGE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 900

# The static site for a browser (build/web/), and a server for it on 127.0.0.1.
WEB_DIR ?= build/web
WEB_PORT ?= 8000
web: build
	@bash scripts/build-web $(BUILD_DIR) $(WEB_DIR)

run-web: web
	@node platform/web/serve.mjs $(WEB_DIR) $(WEB_PORT)

# The whole tree with clang 19 and libc++, the compiler and C++ runtime of the Android toolchain (but the
# wasm32 tree, the same whatever builds the desktop). Every configuration is a preset of CMakePresets.json
# and builds in build/<preset>.
test-clang: check-fresh
	@cmake --preset clang-libcxx $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/clang-libcxx -j $(JOBS)
	@cd build/clang-libcxx && ctest --output-on-failure -j $(JOBS) --timeout 600

# The phone's library (libslidemerge.so) and the suites that need no display and no JVM, for both Android
# ABIs: clang 19 and libc++ against Debian's arm64 and armhf packages (scripts/fetch-sysroot, kept in
# build/sysroot/), the tests under qemu-user. Only what those suites run is built.
test-arm: test-arm64-v8a test-armeabi-v7a

define cross_abi
test-$(1): check-fresh
	@bash scripts/fetch-sysroot $(2)
	@cmake --preset $(1) $$(CMAKE_FLAGS) >/dev/null
	@cmake --build build/$(1) -j $$(JOBS) --target cross_suites slidemerge_jni
	@cd build/$(1) && ctest --output-on-failure -j $$(JOBS) --timeout 900 -E '_NOT_BUILT$$$$'
endef
$(eval $(call cross_abi,arm64-v8a,arm64))
$(eval $(call cross_abi,armeabi-v7a,armhf))

# Not part of `make test` (it doubles the arm64 build and adds the JDK's download): the JVM tests on arm64,
# with that architecture's JDK and Mesa under qemu.
test-arm64-jvm: check-fresh
	@bash scripts/fetch-sysroot arm64 --jvm
	@cmake --preset arm64-v8a-jvm $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/arm64-v8a-jvm -j $(JOBS) --target jvm_classes slidemerge_jni slidemerge-store
	@cd build/arm64-v8a-jvm && ctest --output-on-failure -j $(JOBS) --timeout 900 -R '^jvm_'

bench: build
	@bash scripts/run-benchmarks $(BUILD_DIR)

# The balance report's plot (docs/balance.png) and table, from 200 simulated games a strategy.
balance: build
	@bash scripts/balance-report $(BUILD_DIR) docs

assets: bootstrap
	@python3 tools/assets/generate.py Resources
	@python3 tools/assets/icons.py platform/desktop/install/icons

clean:
	@rm -rf build

contact-sheet: bootstrap
	@mkdir -p build
	@python3 tools/assets/contact_sheet.py build/contact-sheet.png
	@echo "contact sheet: build/contact-sheet.png"

fuzz: bootstrap
	@bash scripts/fuzz

# Screenshots for the README, made by the headless game (docs/screenshots/*.png).
screenshots: build
	@bash scripts/screenshots $(BUILD_DIR) docs/screenshots

# The game, its tools, assets, desktop entry, icons, metainfo and manual pages under PREFIX.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The same as a Debian package under /usr: $(BUILD_DIR)/slidemerge_<version>_<arch>.deb.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB
