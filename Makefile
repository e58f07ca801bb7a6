# Farsel: the desktop host (C++) and the web front end it serves.
#   make run    install what is missing, build, start the host
#   make test   install what is missing, build, run every test
#   make build  build/farsel and build/payload/
#   make windows  build/FarselApp.exe (cross-built with mingw-w64)

# The machine is shared; two jobs at most.
JOBS ?= 2
BUILD := build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all deps build windows run test test-host test-windows test-fuzz test-unit test-e2e bench bench-windows clean

all: build

deps:
	@./tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD)/host $(CMAKE_FLAGS) -DFARSEL_OUT_DIR=$(abspath $(BUILD)) >/dev/null
	cmake --build $(BUILD)/host -j $(JOBS)

windows: build
	cmake -S . -B $(BUILD)/win -DCMAKE_TOOLCHAIN_FILE=host/mingw-toolchain.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DFARSEL_OUT_DIR=$(abspath $(BUILD)) -DFARSEL_NATIVE_DIR=$(abspath $(BUILD)) >/dev/null
	cmake --build $(BUILD)/win -j $(JOBS) --target FarselApp

run: build
	./$(BUILD)/farsel

test: build windows test-host test-windows test-fuzz test-unit test-e2e

test-host: build
	cd $(BUILD)/host && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DFARSEL_SANITIZE=ON >/dev/null
	cmake --build $(BUILD)/asan -j $(JOBS)
	cd $(BUILD)/asan && ctest --output-on-failure -j $(JOBS)

# The host tests built for Windows and run under Wine.
test-windows: windows
	cmake --build $(BUILD)/win -j $(JOBS) --target farsel_tests
	./tools/wine-test.sh

# Each fuzz target runs for FUZZ_SECONDS over its corpus in host/fuzz/corpus.
FUZZ_SECONDS ?= 20
test-fuzz: deps
	cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFARSEL_FUZZ=ON >/dev/null
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	./host/fuzz/run.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

# Twice: in UTC, and at UTC+14 where the date differs from UTC for most of
# the day, so a test that leans on the machine's zone fails at once.
test-unit:
	TZ=UTC node --test tests/unit/
	TZ=Pacific/Kiritimati node --test tests/unit/

test-e2e:
	@if ls tests/e2e/*.test.js >/dev/null 2>&1; then node --test --test-concurrency=1 tests/e2e/; fi

bench: build
	./bench/run.sh

bench-windows: windows
	./bench/windows.sh
	./bench/windows-resident.sh

clean:
	rm -rf $(BUILD)
