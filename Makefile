# Front door: `make test` and `make demo` do every set-up step on a fresh Debian 12.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo package bench fuzz-build fuzz sanitize format format-check lint readme clean \
	windows windows-deps windows-test windows-package

all: build

deps:
	scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

# The tests, then a bounded run of every fuzz target (label "fuzz", 20 s each).
test: build fuzz-build
	ctest --preset $(PRESET) -j $(JOBS)
	ctest --preset fuzz -j $(JOBS)

# The fuzz targets: libFuzzer programs built with clang in build/fuzz.
fuzz-build: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS; what they find new stays in build/fuzz/fuzz/corpus.
FUZZ_SECONDS ?= 600
fuzz: fuzz-build
	FROSTMARK_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz -j $(JOBS) --timeout $$(($(FUZZ_SECONDS) + 300))

# The whole test suite under AddressSanitizer with UBSan, then without a display
# under ThreadSanitizer.
sanitize: deps
	for preset in asan tsan; do \
	  cmake --preset $$preset && cmake --build --preset $$preset -j $(JOBS) && \
	  ctest --preset $$preset -j $(JOBS) || exit 1; \
	done

# The quickest way to see it work: only what the demo needs is installed and
# built (frostmark-cli and frostmark-demo, no tests), then the demo runs.
demo:
	scripts/install-deps.sh build
	cmake --preset demo
	cmake --build --preset demo -j $(JOBS)
	scripts/demo.sh build/demo

# The Debian packages of debian/: dpkg-buildpackage builds the source package
# and frostmark-cli, frostmark, frostmark-demo with their -dbgsym packages from
# this tree (hardened, with debhelper's CMake build), and the results move from
# the tree's parent folder, where dpkg puts them, to build/package/. Then
# scripts/check-package.sh --inspect: lintian on the .changes, hardening-check,
# appstreamcli and desktop-file-validate (without --inspect it also installs
# and tries them).
PACKAGE_DIR := build/package
package: deps
	dpkg-buildpackage -us -uc -tc -j$(JOBS)
	rm -rf $(PACKAGE_DIR) && mkdir -p $(PACKAGE_DIR)
	changes=../frostmark_$$(dpkg-parsechangelog -S Version)_$$(dpkg-architecture -qDEB_HOST_ARCH).changes; \
	  for f in $$(sed -n '/^Files:/,/^[^ ]/{/^ /s/.* //p}' $$changes); do mv ../$$f $(PACKAGE_DIR)/; done; \
	  mv $$changes $(PACKAGE_DIR)/
	scripts/check-package.sh --inspect

# Builds the benchmarks with release flags and runs them (several minutes).
bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS) --target run_benchmarks

# The sources in the tree's .clang-format style; format-check changes nothing
# and fails on the first file that differs (CI runs it).
FORMAT_FILES = $(shell git ls-files '*.c' '*.cpp' '*.h')
format: deps
	@clang-format-14 -i $(FORMAT_FILES)

# The developer guide's generated blocks (synopsis, exit statuses) written anew
# from the programs' own texts (the test readme.blocks fails while one is stale).
readme: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target frostmark-manpage
	scripts/readme-blocks.sh $(BUILD_DIR)/packaging/frostmark-manpage docs/developer-guide.md --update

# The static checks over the tree: shellcheck over the scripts, cppcheck over the
# product's sources as build/$(PRESET) compiles them; any finding fails.
lint: configure
	scripts/lint.sh $(BUILD_DIR)

format-check: deps
	@clang-format-14 --dry-run --Werror $(FORMAT_FILES) && echo "format-check: every file is formatted"

# The Windows programs, cross-built with mingw-w64 into build/windows:
# app/win32/frostmark.exe, app/win32/frostmark-demo.exe, cli/frostmark-cli.exe.
# The libraries Debian does not ship for mingw are built once from Debian's
# source packages into build/windows-deps (scripts/build-windows-deps.sh).
windows-deps:
	scripts/install-deps.sh windows
	scripts/build-windows-deps.sh

windows: windows-deps
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS) --target frostmark frostmark-demo frostmark-cli frostmark-manpage

# Their tests under wine (prefix build/wineprefix), and the checks against the
# Linux programs of build/$(PRESET), which are built first.
windows-test: windows deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS) --target frostmark-cli frostmark-report-sample \
	  frostmark-virtual-indicator frostmark_hidraw_shim
	cmake --preset windows -DFROSTMARK_LINUX_BUILD=$(CURDIR)/$(BUILD_DIR)
	cmake --build --preset windows -j $(JOBS)
	scripts/wine-run cmd /c exit  # sets a new wine prefix up once, before CTest lists the tests
	ctest --preset windows -j $(JOBS)

# The installers: build/windows/frostmark-setup-VERSION.exe (NSIS) and
# build/windows/frostmark-VERSION-x64.msi (wixl), signed when a code-signing
# certificate is configured (FROSTMARK_SIGN_PKCS12, scripts/authenticode-sign.sh);
# then the manuals checked to name nothing of Linux's, both installers
# installed, upgraded and uninstalled silently under wine with the files and
# registry compared, and the signing checked with a throwaway certificate.
VERSION := $(shell grep -om1 ' VERSION [0-9.]*' CMakeLists.txt | cut -d' ' -f3)
windows-package: windows
	scripts/windows-package.sh build/windows $(VERSION)
	python3 tests/docs/check-guides.py platform windows build/windows/package/manual.html \
	  build/windows/package/manual-ru.html
	bash tests/windows/installer-test.sh $(CURDIR)/build/windows/frostmark-setup-$(VERSION).exe \
	  $(CURDIR)/build/windows/frostmark-$(VERSION)-x64.msi $(CURDIR)/build/windows
	bash tests/windows/signing-test.sh $(CURDIR)/build/windows

clean:
	rm -rf build
