#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# The one place that installs packages: idempotent, it asks apt only for what is missing.
#
#   scripts/install-deps.sh            what the Linux build, its tests and packages need
#   scripts/install-deps.sh windows    what the Windows cross build, its wine tests and
#                                      installer need (make windows)
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ make pkg-config ninja-build
  libhpdf-dev libhidapi-dev zlib1g-dev qt6-base-dev libxcb1-dev nlohmann-json3-dev
  fonts-liberation2
  # the desktop's PDF applications in its order (GIO's GAppInfo)
  libglib2.0-dev
  # signing: OpenSSL 3 (keys, certificates, CMS); the tests check signed reports
  # with poppler-utils' pdfsig, certutil's NSS databases and the openssl command
  libssl-dev libnss3-tools openssl
  # runtime: where the shell completion goes (pkg-config bash-completion), and its test
  bash-completion
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils qpdf xvfb xauth
  # saving through ACLs and extended attributes (setfacl, setfattr)
  acl attr
  # the locale sources from which a test makes a decimal-comma locale (localedef)
  locales
  # the GUI on a virtual display with a window manager, mouse and desktop entries
  icewm xdotool x11-utils x11-apps xdg-utils
  # installation and the Debian packages: debhelper and dpkg-buildpackage (make
  # package), rsvg-convert for the PNG icons, and the package checks
  debhelper dpkg-dev fakeroot file man-db desktop-file-utils librsvg2-bin
  lintian devscripts appstream
  # at run time: Qt's own dialogs and buttons in the user's language
  qt6-translations-l10n
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # formatting (make format, make format-check)
  clang-format-14
)

# The Windows cross build: Debian's mingw-w64 with POSIX threads and its zlib, wine for
# the tests, NSIS for the installer; dpkg-dev and a deb-src entry so that
# scripts/build-windows-deps.sh can build the other libraries from Debian's source
# packages; the host's fonts and JSON headers; the GUI tests' virtual display.
WINDOWS_PACKAGES=(
  cmake make pkg-config ninja-build ca-certificates
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev
  wine wine64 nsis
  dpkg-dev xz-utils
  fonts-liberation2 nlohmann-json3-dev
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

if [ "${1:-}" = windows ]; then
  add_deb_src
  PACKAGES=("${WINDOWS_PACKAGES[@]}")
elif [ $# -gt 0 ]; then
  echo "install-deps: unknown purpose $1 (none, or windows)" >&2
  exit 64
fi

missing=()
for p in "${PACKAGES[@]}"; do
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
