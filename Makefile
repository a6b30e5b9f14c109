# The two commands of the README:
#   make run    builds and starts Tessarine
#   make test   builds everything and runs every test (unit, end-to-end, sanitized, fuzz smoke)
# and a few more: make bench, make cpu, make fuzz, make soak, make install PREFIX=...

JOBS ?= $(shell nproc)
BUILD := build/release
ASAN := build/asan
FUZZ := build/fuzz
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
SOAK_TICKS ?= 1000000

RUNBUILD := build/run

.PHONY: run test build bootstrap bootstrap-test unit e2e asan fuzz-smoke fuzz soak bench cpu install clean

# Running needs only the compiler, CMake and SDL2; the test toolchains come with `make test`.
bootstrap:
	@scripts/bootstrap.sh run

bootstrap-test:
	@scripts/bootstrap.sh run test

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
	$(MAKE) --no-print-directory asan fuzz-smoke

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
	scripts/fuzz.sh $(FUZZ) $(FUZZ_SECONDS)

soak: build
	$(BUILD)/tests/tessarine_soak $(SOAK_TICKS)

bench: build
	$(BUILD)/bench/tessarine_bench --benchmark_counters_tabular=true

# What the running program costs: CPU share of the program and of its X server (Xvfb) over
# CPU_SECONDS at 1920x1080 and 3840x2160, the pointer off the centre. Not part of `make test`.
CPU_SECONDS ?= 10
cpu: build
	scripts/cpu.sh $(BUILD)/app/tessarine $(CPU_SECONDS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build
