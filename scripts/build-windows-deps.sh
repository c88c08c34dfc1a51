#!/usr/bin/env bash
# Builds the libraries the Windows programs link statically, once, from Debian's own
# source packages at the versions Debian 12 ships, into a cache prefix (default
# build/windows-deps). zlib comes ready-made (libz-mingw-w64-dev). Each step leaves a
# stamp naming its version; a step whose stamp is there is skipped, so CI can keep the
# prefix between runs. Each step's build output is kept in PREFIX/logs/NAME.log; when a
# step fails, the end of its log is printed. Needs the "windows" purpose of scripts/install-deps.sh (mingw-w64,
# dpkg-dev and a deb-src entry for apt-get source).
#
#   scripts/build-windows-deps.sh [PREFIX]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="$root/build/windows-deps"
for arg in "$@"; do
  case "$arg" in
    -*) echo "build-windows-deps: unknown option $arg" >&2; exit 64 ;;
    *) prefix="$(realpath -m "$arg")" ;;
  esac
done

# Source package, version (Debian 12), and the folder dpkg-source unpacks it into.
LIBHARU=(libharu 2.3.0+dfsg-1)
HIDAPI=(hidapi 0.13.1-1)
GOOGLETEST=(googletest 1.12.1-0.2)
# Debian 12's security updates of OpenSSL, newest first: an archive keeps only some.
OPENSSL_VERSIONS=(3.0.22-1~deb12u2 3.0.20-1~deb12u2 3.0.17-1~deb12u2)
# nlohmann-json is a header-only library: its headers are copied from the host package.
NLOHMANN_JSON=(nlohmann-json3-dev 3.11.2-2)

toolchain="$root/cmake/mingw-w64-x86_64.cmake"
triplet=x86_64-w64-mingw32
jobs="${JOBS:-$(nproc)}"
work="$prefix/src"
stamps="$prefix/stamps"
logs="$prefix/logs"
mkdir -p "$work" "$stamps" "$logs"

say() { echo "build-windows-deps: $*"; }

# Runs a command of step NAME with its output added to $logs/NAME.log; when it
# fails, prints the end of that log and where the whole of it is, and ends.
run() {
  local log="$logs/$1.log"
  shift
  if ! "$@" >>"$log" 2>&1; then
    say "failed: $*" >&2
    tail -n 40 "$log" | sed 's/^/  | /' >&2
    say "the whole log: $log" >&2
    exit 1
  fi
}

# Unpacks a source package into $work/NAME-VERSION and prints that folder.
fetch() {
  local name="$1" version="$2" dir="$work/$1-$2"
  if [ ! -d "$dir" ]; then
    local dl="$work/download-$name"
    rm -rf "$dl" && mkdir -p "$dl"
    (cd "$dl" && apt-get source --download-only -qq "$name=$version" 2>&1 | grep -v '^W: Download is performed unsandboxed' >&2) || true
    local dsc upstream="${version%-*}"
    upstream="${upstream#*:}"
    dsc="$(ls "$dl"/*.dsc 2>/dev/null | head -n1)"
    if [ -z "$dsc" ]; then
      say "apt-get source $name=$version found nothing: is there a deb-src entry (scripts/install-deps.sh windows)?" >&2
      exit 1
    fi
    if (cd "$dl" && dpkg-source -x "$(basename "$dsc")" unpacked >&2); then
      mv "$dl/unpacked" "$dir"
    else
      # Some mirrors lack a Debian tarball whose only patch is cosmetic (libharu's
      # version string); then the upstream tarball, checked against the .dsc, is used.
      local orig
      orig="$(ls "$dl"/*.orig.tar.* | head -n1)"
      grep -q "$(sha256sum "$orig" | cut -d' ' -f1)" "$dsc" || { say "checksum of $orig does not match $dsc" >&2; exit 1; }
      say "$name: Debian's patch tarball is missing on this mirror; using the upstream tarball as the .dsc lists it" >&2
      mkdir -p "$dir" && tar -xf "$orig" -C "$dir" --strip-components=1
    fi
    rm -rf "$dl"
  fi
  echo "$dir"
}

# cmake_build NAME SOURCE BUILD [CMAKE-OPTION...]: configures, builds and installs
# into the prefix, logged as step NAME.
cmake_build() {
  local name="$1" src="$2" build="$3"
  shift 3
  run "$name" cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DFROSTMARK_WINDOWS_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR= "$@"
  run "$name" cmake --build "$build" -j "$jobs"
  run "$name" cmake --install "$build"
}

# Whether step NAME VERSION is still to be done; its log starts afresh then.
step() {
  local stamp="$stamps/$1-$2"
  if [ -f "$stamp" ]; then say "$1 $2 ready"; return 1; fi
  say "building $1 $2 (log: $logs/$1.log)"
  : >"$logs/$1.log"
  return 0
}

if step "${LIBHARU[@]}"; then
  src="$(fetch "${LIBHARU[@]}")"
  # Debian's version string (its fix-version patch), whichever tarball was unpacked.
  sed -i 's/^#define HPDF_EXTRA_VERSION .*/#define HPDF_EXTRA_VERSION ""/;
          s/^#define HPDF_VERSION_TEXT .*/#define HPDF_VERSION_TEXT "2.3.0"/' "$src/include/hpdf_version.h"
  # Debian's fix-rebuild patch ships a configured include/hpdf_config.h (with libpng).
  # The source's include/ comes before the build's on libharu's include path, so that
  # stale header would win over the one this configuration writes; the upstream
  # tarball (some mirrors' fallback above) has none. Removed, both build the same.
  rm -f "$src/include/hpdf_config.h"
  # Without libpng: the report's logo is a raw image.
  cmake_build libharu "$src" "$work/build-libharu" -DLIBHPDF_SHARED=NO -DLIBHPDF_STATIC=YES \
    -DLIBHPDF_EXAMPLES=NO -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DZLIB_USE_STATIC_LIBS=ON
  # The header the programs compile against must be this configuration's: no libpng.
  if grep -q '^#define LIBHPDF_HAVE_LIBPNG' "$prefix/include/hpdf_config.h"; then
    say "libharu: the installed hpdf_config.h names libpng: a pre-generated header was used" >&2
    exit 1
  fi
  # It installs its language bindings, notes and a copy of zlib beside itself; none is needed.
  rm -rf "$prefix/if" "$prefix"/{README,CHANGES,INSTALL} "$prefix"/lib/libz*
  touch "$stamps/${LIBHARU[0]}-${LIBHARU[1]}"
fi

if step "${HIDAPI[@]}"; then
  src="$(fetch "${HIDAPI[@]}")"
  cmake_build hidapi "$src" "$work/build-hidapi" -DBUILD_SHARED_LIBS=OFF -DHIDAPI_WITH_TESTS=OFF
  touch "$stamps/${HIDAPI[0]}-${HIDAPI[1]}"
fi

if step "${GOOGLETEST[@]}"; then
  src="$(fetch "${GOOGLETEST[@]}")"
  cmake_build googletest "$src" "$work/build-googletest" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON \
    -Dgtest_force_shared_crt=OFF
  touch "$stamps/${GOOGLETEST[0]}-${GOOGLETEST[1]}"
fi

if step "${NLOHMANN_JSON[@]}"; then
  installed="$(dpkg-query -W -f='${Version}' "${NLOHMANN_JSON[0]}")"
  [ "$installed" = "${NLOHMANN_JSON[1]}" ] || { say "${NLOHMANN_JSON[0]} is $installed, expected ${NLOHMANN_JSON[1]}" >&2; exit 1; }
  mkdir -p "$prefix/include"
  rm -rf "$prefix/include/nlohmann" && cp -r /usr/include/nlohmann "$prefix/include/"
  touch "$stamps/${NLOHMANN_JSON[0]}-${NLOHMANN_JSON[1]}"
fi

# OpenSSL's libcrypto for the signature (the longest step, some minutes): the
# newest of Debian 12's versions the archive still has. The folders it compiles in
# (configuration, engines, modules) are OpenSSL's own Windows defaults, which only
# administrators can write, never this machine's build folder: a leading "/" there
# would be the root of the current drive, where any user may create folders. The
# programs load no configuration (OPENSSL_INIT_NO_LOAD_CONFIG) and nothing from
# them. They are given to make, not to Configure: Configure takes a "C:/" folder
# for a relative one on this host and puts the prefix before it, and it derives
# the other two from --prefix, which must stay this prefix for the install. The
# stamp names this recipe too, so a prefix built by an earlier one is rebuilt.
OPENSSL_RECIPE=windirs
OPENSSL_WINDOWS_DIRS=(
  'OPENSSLDIR=C:/Program Files/Common Files/SSL'
  'ENGINESDIR=C:/Program Files/OpenSSL/lib/engines-3'
  'MODULESDIR=C:/Program Files/OpenSSL/lib/ossl-modules'
)
if ! ls "$stamps"/openssl-"$OPENSSL_RECIPE"-* >/dev/null 2>&1; then
  rm -f "$stamps"/openssl-*
  src=""
  : >"$logs/openssl.log"
  for version in "${OPENSSL_VERSIONS[@]}"; do
    say "building openssl $version (log: $logs/openssl.log)"
    if src="$(fetch openssl "$version")"; then break; fi
    src=""
  done
  [ -n "$src" ] || { say "none of openssl ${OPENSSL_VERSIONS[*]} could be fetched" >&2; exit 1; }
  build="$work/build-openssl"
  rm -rf "$build" && cp -r "$src" "$build"
  run openssl env -C "$build" ./Configure mingw64 no-shared no-tests \
    --cross-compile-prefix=$triplet- --prefix="$prefix" --libdir=lib CC=gcc-posix CXX=g++-posix
  run openssl make -C "$build" -j "$jobs" build_libs "${OPENSSL_WINDOWS_DIRS[@]}"
  run openssl make -C "$build" install_dev "${OPENSSL_WINDOWS_DIRS[@]}"
  rm -rf "$build"
  touch "$stamps/openssl-$OPENSSL_RECIPE-$version"
else
  say "$(basename "$(ls -d "$stamps"/openssl-*)") ready"
fi

rm -rf "$work"/build-*
say "done: $prefix"
