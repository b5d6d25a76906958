# The whole set-up: `make test` and `make run` install what is missing, build and go.
BUILD ?= build
JOBS ?= $(shell nproc)
# Optimised as for release, without debug information: it costs a third of the compile time
# (CMAKE_FLAGS=-DCMAKE_BUILD_TYPE=RelWithDebInfo for a build to debug or profile).
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE='-O2 -DNDEBUG' -DCMAKE_C_FLAGS_RELEASE='-O2 -DNDEBUG'

.PHONY: deps configure build test bench fuzz sanitize headers run screenshots clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target all bench/all
	@bash scripts/run-benchmarks $(BUILD)

fuzz: deps
	@bash scripts/run-fuzzers

# The whole suite under AddressSanitizer and UBSan, built in build-sanitize (not part of `test`).
sanitize: deps
	@SANITIZE_JOBS=$(JOBS) bash scripts/run-sanitizers

# Every header compiled on its own, as the unity build never does (not part of `test`: it
# reads the Qt headers once per header, several minutes even on eight cores).
headers: configure
	@python3 scripts/check-headers $(BUILD)/compile_commands.json .

# The interface kit's controls in every theme at zoom 1 and 2, and the application's
# windows and screens on the sample catalogue, as PNG files; then the program's own tour.
GALLERIES = ui/kit/kit-gallery app/app-gallery ui/library/library-gallery \
	ui/inspector/records/inspector-gallery ui/filetags/filetags-gallery ui/registration/registration-gallery \
	ui/batch/batch-gallery ui/health/health-gallery ui/releases/screens-gallery ui/royalties/royalties-gallery
screenshots: build
	@cmake --build $(BUILD) -j $(JOBS) --target screenshot-programs
	@for gallery in $(GALLERIES); do \
		QT_QPA_PLATFORM=offscreen:configfile=$(CURDIR)/tests/screen-1920x1080.json \
			$(BUILD)/tests/$$gallery $(BUILD)/screenshots || exit 1; \
	done
	@bash scripts/screenshot-tour $(BUILD)

run: build
	@$(BUILD)/src/cadenzo

clean:
	@rm -rf $(BUILD)
