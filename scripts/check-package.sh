#!/usr/bin/env bash
# Checks the Debian package that `make package` built: what it declares and holds,
# then that it installs and runs.
#
#   scripts/check-package.sh [--inspect|--extract] [PACKAGE.deb]
#
# Without a file, the newest build/release/frostmark_*.deb is taken.
#
#   (default, as root)  installs the package on this machine with dpkg and apt
#                       (which brings any missing dependency), runs the installed
#                       programs, then purges the package and every package the
#                       install brought, so the machine is left as it was. It
#                       refuses to run when a frostmark package is installed
#                       already: that one is never touched.
#   --extract           (default when not root) unpacks the package into a
#                       throw-away folder and runs the programs from there; the
#                       dependencies are only resolved by apt (--simulate).
#   --inspect           only the package's control data and contents.
set -euo pipefail

mode=""
case "${1:-}" in
  --inspect | --extract) mode="${1#--}"; shift ;;
esac
if [ -z "$mode" ]; then
  if [ "$(id -u)" -eq 0 ]; then mode=install; else mode=extract; fi
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
deb="${1:-$(ls -t "$root"/build/release/frostmark_*.deb 2>/dev/null | head -n 1)}"
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "check-package: no package; run 'make package' first" >&2
  exit 2
fi
deb="$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"

failures=0
fail() {
  echo "check-package: $*" >&2
  failures=$((failures + 1))
}
work="$(mktemp -d)"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

echo "check-package: $deb ($mode)"

# Control data: the runtime libraries are declared, so apt brings them.
[ "$(dpkg-deb -f "$deb" Package)" = frostmark ] || fail "the package is not named frostmark"
depends="$(dpkg-deb -f "$deb" Depends)"
sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends" >"$work/depends"  # one package name a line
for library in libc6 libstdc++6 libhpdf-2.3.0 libhidapi-hidraw0 zlib1g libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -qxF "$library" "$work/depends" || fail "Depends lacks $library: $depends"
done
dpkg-deb -f "$deb" Recommends | grep -q xdg-utils || fail "Recommends lacks xdg-utils (opens saved reports)"

# Contents.
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
for path in ./usr/bin/frostmark ./usr/bin/frostmark-cli ./usr/bin/frostmark-demo \
  ./usr/lib/udev/rules.d/70-frostmark.rules ./usr/share/applications/frostmark.desktop \
  ./usr/share/icons/hicolor/scalable/apps/frostmark.svg ./usr/share/man/man1/frostmark-cli.1; do
  grep -qx -- "$path" "$work/contents" || fail "the package lacks $path"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx './postinst' || fail "the package has no postinst"

if [ "$mode" = inspect ]; then
  [ "$failures" -eq 0 ] && echo "check-package: control data and contents are as expected"
  exit $((failures != 0))
fi

# Runs the installed programs found under prefix (/usr, or the unpacked tree).
try_programs() {
  local prefix="$1" cli="$1/bin/frostmark-cli"
  for program in frostmark frostmark-cli frostmark-demo; do
    if ldd "$prefix/bin/$program" | grep -q "not found"; then
      fail "$program misses libraries: $(ldd "$prefix/bin/$program" | grep "not found" | tr -s ' \t\n' ' ')"
    fi
  done
  "$cli" --version || fail "frostmark-cli --version failed"
  mkdir -p "$work/reports"
  chmod 755 "$work" "$work/reports"
  local report
  report="$(cd "$work/reports" && "$cli" report --simulate builtin)" || fail "frostmark-cli report failed"
  (cd "$work/reports" && "$cli" validate "$report") || fail "frostmark-cli rejects its own report"
  # The programs need no root: validate as an unprivileged user too.
  if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null; then
    runuser -u nobody -- "$cli" validate "$work/reports/$report" >/dev/null ||
      fail "frostmark-cli validate fails for an unprivileged user"
  fi
}

if [ "$mode" = extract ]; then
  # apt resolves the declared dependencies without installing anything.
  apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 || fail "apt cannot satisfy the dependencies: $(tail -n 5 "$work/apt.log")"
  dpkg-deb -x "$deb" "$work/root"
  try_programs "$work/root/usr"
else
  state="$(dpkg-query -W -f='${db:Status-Status}' frostmark 2>/dev/null || true)"
  if [ -n "$state" ] && [ "$state" != not-installed ]; then
    echo "check-package: a frostmark package is installed already; remove it or use --extract" >&2
    exit 2
  fi
  dpkg-query -W -f='${Package}\n' | sort >"$work/before"
  remove_installed() {
    dpkg --purge frostmark >/dev/null 2>&1 || true
    dpkg-query -W -f='${Package}\n' | sort >"$work/after"
    brought="$(comm -13 "$work/before" "$work/after")"
    if [ -n "$brought" ]; then
      # shellcheck disable=SC2086 # one package name a word
      DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $brought >/dev/null || true
    fi
    cleanup
  }
  trap remove_installed EXIT
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg -i "$deb" >"$work/dpkg.log" 2>&1; then
    # Missing dependencies: apt brings them and finishes the configuration.
    apt-get install -f -y -qq >>"$work/dpkg.log" 2>&1 || true
  fi
  if [ "$(dpkg-query -W -f='${db:Status-Status}' frostmark 2>/dev/null)" != installed ]; then
    fail "the package did not install: $(tail -n 5 "$work/dpkg.log")"
  else
    try_programs /usr
    if command -v desktop-file-validate >/dev/null; then
      desktop-file-validate /usr/share/applications/frostmark.desktop || fail "desktop-file-validate rejects the menu entry"
    fi
    MANWIDTH=80 man frostmark-cli >/dev/null 2>&1 || fail "man frostmark-cli finds no manual page"
  fi
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "check-package: the package installs, declares its dependencies and runs"
