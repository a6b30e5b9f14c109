# The two commands of the README:
#   make run    builds and starts Tessarine
#   make test   builds everything and runs every test (unit, end-to-end, sanitized, fuzz smoke,
#               the cross builds' replays against native)
# and a few more: make bench, make fuzz, make soak, make check-trig, make arm64, make wasm,
# make install PREFIX=...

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
# emscripten's linker runs JavaScript that needs Debian's node modules (acorn).
EMENV := NODE_PATH=/usr/share/nodejs

RUNBUILD := build/run

.PHONY: run test build bootstrap bootstrap-test bootstrap-cross unit e2e asan fuzz-smoke fuzz soak bench \
        install clean soft arm64 wasm cross check-trig

# Running needs only the compiler, CMake and SDL2; the test toolchains come with `make test`.
bootstrap:
	@scripts/bootstrap.sh run

bootstrap-test:
	@scripts/bootstrap.sh run test

bootstrap-cross:
	@scripts/bootstrap.sh run test cross

run: bootstrap
	cmake -S . -B $(RUNBUILD) -DCMAKE_BUILD_TYPE=Release -DTESSARINE_TESTS=OFF \
	      -DTESSARINE_BENCH=OFF -DTESSARINE_TOOLS=OFF
	cmake --build $(RUNBUILD) -j $(JOBS) --target tessarine
	$(RUNBUILD)/app/tessarine

$(BUILD)/Makefile: CMakeLists.txt | bootstrap-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTESSARINE_WERROR=ON

build: bootstrap-test $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory asan fuzz-smoke cross

asan: bootstrap-test
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DTESSARINE_WERROR=ON -DTESSARINE_SANITIZE=ON \
	      -DTESSARINE_SDL=OFF -DTESSARINE_BENCH=OFF -DTESSARINE_TOOLS=OFF
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) -L unit

$(FUZZ)/Makefile: CMakeLists.txt | bootstrap-test
	CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARINE_FUZZ=ON \
	      -DTESSARINE_SDL=OFF -DTESSARINE_TESTS=OFF -DTESSARINE_BENCH=OFF -DTESSARINE_TOOLS=OFF

fuzz-smoke: $(FUZZ)/Makefile
	cmake --build $(FUZZ) -j $(JOBS)
	cd $(FUZZ) && ctest --output-on-failure -L fuzz

fuzz: $(FUZZ)/Makefile
	cmake --build $(FUZZ) -j $(JOBS)
	scripts/fuzz.sh $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_TARGET)

# The software extended type forced on x86-64: the whole unit suite and the replay tool on it.
soft: bootstrap-test
	cmake -S . -B $(SOFT) -DCMAKE_BUILD_TYPE=Release -DTESSARINE_WERROR=ON -DTESSARINE_SOFT_EXTENDED=ON \
	      -DTESSARINE_SDL=OFF
	cmake --build $(SOFT) -j $(JOBS)

# tessarine-replay for ARM64 Linux (build/arm64/tessarine-replay, static: run it with
# qemu-aarch64) and for WebAssembly (node build/wasm/tessarine-replay.js SCRIPT).
arm64: bootstrap-cross
	cmake -S . -B $(ARM64) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake \
	      -DCMAKE_BUILD_TYPE=Release -DTESSARINE_WERROR=ON -DTESSARINE_SDL=OFF -DTESSARINE_TESTS=OFF \
	      -DTESSARINE_BENCH=OFF -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=$(CURDIR)/$(ARM64)
	cmake --build $(ARM64) -j $(JOBS) --target tessarine-replay

wasm: bootstrap-cross
	$(EMENV) cmake -S . -B $(WASM) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/wasm32-emscripten.cmake \
	      -DCMAKE_BUILD_TYPE=Release -DTESSARINE_WERROR=ON -DTESSARINE_SDL=OFF -DTESSARINE_TESTS=OFF \
	      -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=$(CURDIR)/$(WASM)
	$(EMENV) cmake --build $(WASM) -j $(JOBS) --target tessarine-replay tessarine_frametime

# Every replay script through the software type, ARM64 and WebAssembly, byte for byte as native.
cross: build soft arm64 wasm
	cd $(SOFT) && ctest --output-on-failure -j $(JOBS) -L unit
	tests/cross/cross.sh $(BUILD)/tools/tessarine-replay \
	    'soft=$(CURDIR)/$(SOFT)/tools/tessarine-replay' \
	    'arm64=qemu-aarch64 $(CURDIR)/$(ARM64)/tessarine-replay' \
	    'wasm=node $(CURDIR)/$(WASM)/tessarine-replay.js'

# The sine and cosine over every finite float against MPFR and glibc (about half an hour on
# two cores).
check-trig: build
	$(BUILD)/tests/tessarine_check_trig

soak: build
	$(BUILD)/tests/tessarine_soak $(SOAK_TICKS)

bench: build soft wasm
	$(BUILD)/bench/tessarine_bench --benchmark_counters_tabular=true \
	    --software=$(SOFT)/bench/tessarine_bench --wasm='node $(WASM)/tessarine_frametime.js' \
	    --frametime=$(BUILD)/bench/tessarine_frametime

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build
