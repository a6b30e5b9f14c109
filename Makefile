# The two commands of the README:
#   make run    builds and starts Tessarine
#   make test   builds everything and runs every test (unit, end-to-end, sanitized, fuzz smoke)
# and a few more: make bench, make fuzz, make soak, make install PREFIX=...

JOBS ?= $(shell nproc)
BUILD := build/release
ASAN := build/asan
FUZZ := build/fuzz
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
SOAK_TICKS ?= 1000000

.PHONY: run test build bootstrap unit e2e asan fuzz-smoke fuzz soak bench install clean

bootstrap:
	@scripts/bootstrap.sh

$(BUILD)/Makefile: CMakeLists.txt | bootstrap
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTESSARINE_WERROR=ON

build: bootstrap $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/tessarine

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory asan fuzz-smoke

asan: bootstrap
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DTESSARINE_WERROR=ON -DTESSARINE_SANITIZE=ON \
	      -DTESSARINE_SDL=OFF -DTESSARINE_BENCH=OFF -DTESSARINE_TOOLS=OFF
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) -L unit

$(FUZZ)/Makefile: CMakeLists.txt | bootstrap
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

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build
