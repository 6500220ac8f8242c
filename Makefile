# The two set-up commands of the README:
#   make run   installs what is missing, builds and starts the ECU (Ctrl-C ends it)
#   make test  the same set-up, then every test (and the unit tests and the
#              system tests of outside input under ASan+UBSan)
#   make stress-test  make test three times under a CPU hog (scripts/stress-test,
#              STRESS_ARGS="--cores 2" pins it to two cores); see docs/testing.md
JOBS ?= $(shell nproc)
RUN_DIR ?= run
VECU_ARGS ?=

.PHONY: run test deps build build-asan test-default test-asan stress-test clean
STRESS_ARGS ?=

run: build
	mkdir -p $(RUN_DIR)
	cd $(RUN_DIR) && exec ../build/default/bin/vecu $(VECU_ARGS)

test: build build-asan
	$(MAKE) test-default test-asan

deps:
	./scripts/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

test-default:
	ctest --preset default -j $(JOBS)

test-asan:
	ctest --preset asan -j $(JOBS)

stress-test:
	./scripts/stress-test $(STRESS_ARGS)

clean:
	rm -rf build
