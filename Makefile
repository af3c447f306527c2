# Two entry points: `make run` starts the game, `make test` builds and tests everything.
# `make install PREFIX=P` installs under P; `make deb` builds the Debian package.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Playing, installing and packaging build the game alone (no test libraries);
# `make test` builds the tests, benchmarks and tools too.
TESTS ?= ON
DEPS_FLAGS ?= --tests
run install: TESTS = OFF
run install: DEPS_FLAGS =
deb: TESTS = OFF
deb: DEPS_FLAGS = --package

.PHONY: run test deps configure build install deb clean web web-run web-test

deps:
	@bash scripts/install-deps.sh $(DEPS_FLAGS)

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DZORBO_TESTS=$(TESTS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/zorbo $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)

# The browser build (see README, "Play in a browser").
WEB_BUILD ?= build-web
WEB_JOBS ?= 4

web:
	@JOBS=$(WEB_JOBS) bash scripts/web-build.sh $(WEB_BUILD)

web-run: web build
	@bash scripts/web-run.sh $(WEB_BUILD) $(BUILD) $(PORT)

web-test: web build
	@bash scripts/web-test.sh $(WEB_BUILD) $(BUILD)
