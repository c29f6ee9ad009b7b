# The two commands that matter: `make run` and `make test`. Everything else is a helper for them.
BUILD_DIR ?= build/release
ASAN_DIR ?= build/asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all bootstrap check-fresh configure build run test test-release asan bench assets fuzz screenshots contact-sheet install package clean web run-web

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

run: build
	@bash scripts/run-game $(BUILD_DIR) $(ARGS)

# The whole suite, then the whole suite again under the sanitizers.
test: test-release asan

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

bench: build
	@bash scripts/run-benchmarks $(BUILD_DIR)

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
