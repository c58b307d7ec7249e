# The two commands of the README:
#   make run    installs what is missing, builds and starts Quillbrook
#   make test   installs what is missing, checks the format, builds, and runs every test and
#               fuzz target
# Other targets: build, bench, fuzz, format, clean.

BUILD      ?= build
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 20

.PHONY: deps configure build run test unit-tests fuzz bench format format-check clean

deps:
	@tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Builds only the program (configuring copies the files it finds beside itself), not the
# tests, so the window shows without waiting for them. Started in the build folder, where the
# program's own files are: the settings file it makes on first start (QBK.INI, in the current
# folder) stays out of the source tree.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target quillbrook
	cd $(BUILD) && ./quillbrook

unit-tests: build
	tools/with-postgres.sh ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 600

test: format-check unit-tests fuzz

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DQBK_BUILD_TESTS=OFF -DQBK_BUILD_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tools/run-fuzzers.sh $(FUZZ_BUILD)/fuzz $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQBK_BUILD_TESTS=OFF \
		-DQBK_BUILD_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	tools/run-benchmarks.sh $(BENCH_BUILD)/bench

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

# Every source file follows .clang-format; a file that does not fails the test command.
format-check: deps
	git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
