#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with, by purpose.
# The one place that installs packages: idempotent, it asks apt only for what is missing.
#
#   scripts/install-deps.sh [PURPOSE...]
#
#   build     building frostmark, frostmark-cli and frostmark-demo and running
#             the demo (make demo)
#   test      the test suites and benchmarks (with build: make test)
#   package   installing and the Debian packages and their checks (make package)
#   fuzz      the fuzz targets and the sanitizer builds (make fuzz, make sanitize)
#   format    make format, make format-check, make lint (the static checks)
#   windows   the Windows cross build, its wine tests and installer (make windows)
#
# Without PURPOSE: everything the Linux build needs (build test package fuzz
# format), as make test and CI want it. Each purpose is one array below; a new
# package goes into the array of what it is for.
set -euo pipefail

BUILD_PACKAGES=(
  cmake g++ make pkg-config ninja-build
  libhpdf-dev libhidapi-dev zlib1g-dev qt6-base-dev libxcb1-dev nlohmann-json3-dev
  fonts-liberation2
  # the desktop's PDF applications in its order (GIO's GAppInfo)
  libglib2.0-dev
  # signing: OpenSSL 3 (keys, certificates, CMS)
  libssl-dev openssl
  # HTTP to a time-stamping authority (platform/linux/HttpPost.cpp)
  libcurl4-openssl-dev
  # at run time: Qt's own dialogs and buttons in the user's language
  qt6-translations-l10n
  # the manuals and the help reference's Russian, made from docs/ and po/ at build time
  python3
)

TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # the tests check signed reports with poppler-utils' pdfsig and certutil's NSS databases
  poppler-utils qpdf libnss3-tools
  # the GUI on a virtual display with a window manager, mouse and desktop entries
  xvfb xauth icewm xdotool x11-utils x11-apps xdg-utils
  # the shell completion's test
  bash-completion
  # saving through ACLs and extended attributes (setfacl, setfattr), and onto a
  # full ext2 image (mkfs.ext2)
  acl attr e2fsprogs
  # udevadm applies the packaged udev rule to a virtual indicator
  udev
  # the locale sources from which a test makes a decimal-comma locale (localedef)
  locales
  # a compiler cache for the several builds of the tests and CI
  ccache
  # gettext's msgfmt --check over the translation catalogues (po/)
  gettext
  # the clock moved for a validation years after signing (timestamped reports)
  faketime
)

PACKAGE_PACKAGES=(
  # where the shell completion goes (pkg-config bash-completion)
  bash-completion
  # installation and the Debian packages: debhelper and dpkg-buildpackage (make
  # package), rsvg-convert for the PNG icons, and the package checks
  debhelper dpkg-dev fakeroot file man-db desktop-file-utils librsvg2-bin
  lintian devscripts appstream
)

FUZZ_PACKAGES=(
  clang libclang-rt-14-dev
)

# The formatting and the static checks (make format-check, make lint).
FORMAT_PACKAGES=(
  clang-format-14 cppcheck shellcheck
)

# The Windows cross build: Debian's mingw-w64 with POSIX threads and its zlib, wine for
# the tests, NSIS and wixl for the installers; dpkg-dev and a deb-src entry so that
# scripts/build-windows-deps.sh can build the other libraries from Debian's source
# packages; the host's fonts and JSON headers; the GUI tests' virtual display.
WINDOWS_PACKAGES=(
  cmake make pkg-config ninja-build ca-certificates ccache
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev
  wine wine64 nsis
  # the MSI (wixl; msibuild and msiinfo edit and read it back) and Authenticode
  # signing of the programs and packages
  wixl msitools osslsigncode
  dpkg-dev xz-utils
  fonts-liberation2 nlohmann-json3-dev
  # the program icon: rsvg-convert draws it, a Python script packs the .ico
  librsvg2-bin python3
  poppler-utils qpdf xvfb xauth icewm xdotool x11-utils x11-apps
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
apt_updated=0

# apt-get source needs the archive's sources listed: the same archive as the binary
# packages, with Types: deb-src (deb822 files) or as deb-src lines (one-line style).
add_deb_src() {
  if grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  local head="# Added by scripts/install-deps.sh windows: apt-get source of the cross-built libraries."
  local deb822 oneline
  deb822="$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n '/^Types: deb$/,/^$/p')"
  oneline="$(grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list || true)"
  echo "install-deps: listing the archive's sources for apt-get source"
  if [ -n "$deb822" ]; then
    printf '%s\n%s\n' "$head" "$(sed 's/^Types: deb$/Types: deb-src/' <<<"$deb822")" |
      $SUDO tee /etc/apt/sources.list.d/frostmark-deb-src.sources >/dev/null
  fi
  if [ -n "$oneline" ]; then
    printf '%s\n%s\n' "$head" "$(sed 's/^deb /deb-src /' <<<"$oneline")" |
      $SUDO tee /etc/apt/sources.list.d/frostmark-deb-src.list >/dev/null
  fi
  $SUDO apt-get update -qq
  apt_updated=1
}

[ $# -gt 0 ] || set -- build test package fuzz format
PACKAGES=()
for purpose in "$@"; do
  case "$purpose" in
    build) PACKAGES+=("${BUILD_PACKAGES[@]}") ;;
    test) PACKAGES+=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
    package) PACKAGES+=("${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}") ;;
    fuzz) PACKAGES+=("${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}") ;;
    format) PACKAGES+=("${FORMAT_PACKAGES[@]}") ;;
    windows)
      add_deb_src
      PACKAGES+=("${WINDOWS_PACKAGES[@]}")
      ;;
    *)
      echo "install-deps: unknown purpose $purpose (build, test, package, fuzz, format or windows)" >&2
      exit 64
      ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${PACKAGES[@]}" | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
[ "$apt_updated" = 1 ] || $SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
