# The two commands of the README:
#   make run    builds and starts Tessarine
#   make test   builds everything and runs every test (unit, end-to-end, sanitized, fuzz smoke,
#               the browser page in Chromium, Firefox and WebKitGTK, the Windows build under
#               wine, and the cross builds' replays against native)
# The builds are CMake presets (CMakePresets.json), one folder each under build/.
# and a few more: make bench, make cpu, make fuzz, make soak, make check-trig, make arm64,
# make wasm, make install PREFIX=..., make windows (the Windows programs in build/windows),
# make web (the browser page in build/web), make serve, and make dist (the release files in
# dist/: the Debian package, the Windows installer and zip, the web bundle, SHA256SUMS)

JOBS ?= $(shell nproc)
BUILD := build/release
ASAN := build/asan
FUZZ := build/fuzz
SOFT := build/soft
ARM64 := build/arm64
WASM := build/wasm
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
SOAK_TICKS ?= 1000000
FUZZ_TARGET ?= form

RUNBUILD := build/run
WEBBUILD := build/web-cmake
WEBPAGE := build/web
# The same page with the test probe in its program: the one the browser tests drive.
WEBPROBED := build/web-probed
PORT ?= 8080
WINBUILD := build/windows
DIST := dist

# emscripten's JavaScript tools need acorn from Debian's /usr/share/nodejs, where a node from
# another source does not look by itself.
export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

.PHONY: run test build windows dist bootstrap-dist bootstrap bootstrap-test bootstrap-web bootstrap-web-test bootstrap-windows web serve \
        web-test-deps asan fuzz-smoke fuzz soak bench cpu install clean plain-check \
        bootstrap-cross soft arm64 wasm cross check-trig

# Running needs only the compiler, CMake and SDL2; the test toolchains come with `make test`.
bootstrap:
	@scripts/bootstrap.sh run

bootstrap-test:
	@scripts/bootstrap.sh run test windows

bootstrap-windows:
	@scripts/bootstrap.sh windows

bootstrap-web:
	@scripts/bootstrap.sh web

bootstrap-web-test:
	@scripts/bootstrap.sh web web-test

bootstrap-cross:
	@scripts/bootstrap.sh run test cross

bootstrap-dist:
	@scripts/bootstrap.sh run windows web dist

run: bootstrap
	cmake --preset run
	cmake --build --preset run -j $(JOBS)
	$(RUNBUILD)/app/tessarine

$(BUILD)/Makefile: CMakeLists.txt CMakePresets.json | bootstrap-test
	cmake --preset release

build: bootstrap-test $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

# The Windows programs, cross-built with mingw-w64 into build/windows: tessarine.exe, the
# screen saver tessarine.scr and tessarine-replay.exe, each statically linked. Only the
# programs: the tests run on Linux.
windows: bootstrap-windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)


# The release files, each built from nothing in build/dist (see scripts/dist.sh): the same
# bytes from every clone of the same commit.
dist: bootstrap-dist
	JOBS=$(JOBS) scripts/dist.sh $(DIST)

# The browser tests (ctest label web) open the page from make web; the wine tests run the
# programs of make windows; the dist tests judge, install and rebuild the files of make dist.
test: web web-test-deps windows dist build
	ctest --preset release -j $(JOBS)
	$(MAKE) --no-print-directory asan fuzz-smoke cross plain-check

# The programs configure and build with only the run group's packages: the same tree with the
# test packages hidden from CMake.
plain-check: bootstrap
	cmake --preset plain-check
	cmake --build --preset plain-check -j $(JOBS)
	@grep -q '^TESSARINE_TESTS:STRING=AUTO' build/plain-check/CMakeCache.txt && \
	    test -x build/plain-check/app/tessarine && test ! -e build/plain-check/tests/tessarine_tests && \
	    echo "plain-check: the programs build without the test packages"

asan: bootstrap-test
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

$(FUZZ)/Makefile: CMakeLists.txt CMakePresets.json | bootstrap-test
	cmake --preset fuzz

fuzz-smoke: $(FUZZ)/Makefile
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz

fuzz: $(FUZZ)/Makefile
	cmake --build $(FUZZ) -j $(JOBS)
	scripts/fuzz.sh $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_TARGET)

# The software extended type forced on x86-64: the whole unit suite and the replay tool on it.
soft: bootstrap-test
	cmake --preset soft
	cmake --build --preset soft -j $(JOBS)

# tessarine-replay for ARM64 Linux (build/arm64/tessarine-replay, static: run it with
# qemu-aarch64) and for WebAssembly (node build/wasm/tessarine-replay.js SCRIPT).
arm64: bootstrap-cross
	cmake --preset arm64
	cmake --build --preset arm64 -j $(JOBS)

wasm: bootstrap-cross
	cmake --preset wasm
	cmake --build --preset wasm -j $(JOBS)

# Every replay script through the software type, ARM64 and WebAssembly, byte for byte as native.
cross: build soft arm64 wasm
	ctest --preset soft -j $(JOBS)
	tests/cross/cross.sh $(BUILD)/tools/tessarine-replay \
	    'soft=$(CURDIR)/$(SOFT)/tools/tessarine-replay' \
	    'arm64=qemu-aarch64 $(CURDIR)/$(ARM64)/tessarine-replay' \
	    'wasm=node $(CURDIR)/$(WASM)/tessarine-replay.js'

# The sine and cosine over every finite float against MPFR and glibc (56 minutes of CPU: about
# half an hour on two idle cores, 43 minutes on two shared ones).
check-trig: build
	$(BUILD)/tests/tessarine_check_trig

soak: build
	$(BUILD)/tests/tessarine_soak $(SOAK_TICKS)

bench: build soft wasm
	$(BUILD)/bench/tessarine_bench --benchmark_counters_tabular=true \
	    --software=$(SOFT)/bench/tessarine_bench --wasm='node $(WASM)/tessarine_frametime.js' \
	    --frametime=$(BUILD)/bench/tessarine_frametime

# The browser page: the program built to WebAssembly with emscripten, and its hand-written page.
$(WEBBUILD)/Makefile: CMakeLists.txt CMakePresets.json | bootstrap-web
	cmake --preset web

web: bootstrap-web $(WEBBUILD)/Makefile
	cmake --build --preset web -j $(JOBS)
	@echo "The page is in $(WEBPAGE)/ (index.html, tessarine.js, tessarine.wasm, sw.js, manifest.webmanifest, icon.svg): make serve"

serve: web
	node web/serve.mjs $(WEBPAGE) $(PORT)

# puppeteer-core, exactly as locked; it downloads no browser (the tests drive Debian's chromium,
# firefox-esr and WebKitWebDriver).
tests/web/node_modules/.package-lock.json: tests/web/package.json tests/web/package-lock.json | bootstrap-web-test
	cd tests/web && npm ci --no-audit --no-fund

web-test-deps: bootstrap-web-test tests/web/node_modules/.package-lock.json

# What the running program costs: CPU share of the program and of its X server (Xvfb) over
# CPU_SECONDS at 1920x1080 and 3840x2160, the pointer off the centre, and again where nothing
# of it can be seen (X11, Wayland, and the Windows build under wine when make windows made it).
# Not part of `make test`.
CPU_SECONDS ?= 10
cpu: build
	FLOOR=$(BUILD)/tools/tessarine-cpu-floor WL_POINTER=$(BUILD)/tests/wl-pointer \
	    X_WINDOW=$(BUILD)/tests/x-window WINE_POKE=$(BUILD)/tests/win32/poke.exe \
	    WINE_PROGRAM=$(WINBUILD)/tessarine.exe \
	    scripts/cpu.sh $(BUILD)/app/tessarine $(CPU_SECONDS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build
