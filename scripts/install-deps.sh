#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# The one place that installs packages: idempotent, it asks apt only for what is missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ make pkg-config ninja-build
  libhpdf-dev libhidapi-dev zlib1g-dev qt6-base-dev libxcb1-dev nlohmann-json3-dev
  fonts-liberation2
  # runtime: where the shell completion goes (pkg-config bash-completion), and its test
  bash-completion
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils qpdf xvfb xauth
  # the GUI on a virtual display with a window manager, mouse and desktop entries
  icewm xdotool x11-utils x11-apps xdg-utils
  # installation and the Debian package: dpkg-shlibdeps, dpkg-buildflags and file
  # for CPack, rsvg-convert for the PNG icons, and the package checks
  dpkg-dev file man-db desktop-file-utils librsvg2-bin
  lintian devscripts appstream
  # at run time: Qt's own dialogs and buttons in the user's language
  qt6-translations-l10n
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # formatting (make format, make format-check)
  clang-format-14
)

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
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
