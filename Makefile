# The two set-up commands of the README:
#   make run   installs what is missing, builds what it runs (the process, its
#              library and vecu-tool) and starts the ECU (Ctrl-C ends it)
#   make test  the same set-up, builds everything, then every test (and the
#              unit tests and the system tests of outside input under ASan+UBSan)
#   make build builds everything (unit tests, benches, variants) in build/default
#   make stress-test  make test three times under a CPU hog (scripts/stress-test,
#              STRESS_ARGS="--cores 2" pins it to two cores); see docs/testing.md
JOBS ?= $(shell nproc)
RUN_DIR ?= run
VECU_ARGS ?=
# What `make run` needs: the process (its library variants come with it), the
# library, the command-line tool and the DBC files of its CAN buses; nothing
# of the tests or benches.
RUN_TARGETS = vecu woboVM vecu-tool vecu-dbc-files

.PHONY: run build-run test deps build build-asan test-default test-asan stress-test clean
STRESS_ARGS ?=

run: build-run
	mkdir -p $(RUN_DIR)
	cd $(RUN_DIR) && exec ../build/default/bin/vecu $(VECU_ARGS)

build-run: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target $(RUN_TARGETS)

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
