#!/usr/bin/env bash
# Checks the Debian packages that `make package` built, frostmark and
# frostmark-demo: what they declare and hold, what Debian's own checkers say of
# them, then that they install and run.
#
#   scripts/check-package.sh [--inspect|--extract] [--unhardened] [FROSTMARK.deb DEMO.deb]
#
# Without files, the newest build/release/frostmark_*.deb and
# build/release/frostmark-demo_*.deb are taken.
#
#   (default, as root)  installs the packages on this machine with dpkg and apt
#                       (which brings any missing dependency), runs the installed
#                       programs, then purges the packages and every package the
#                       install brought, so the machine is left as it was. It
#                       refuses to run when a frostmark package is installed
#                       already: that one is never touched.
#   --extract           (default when not root) unpacks the packages into a
#                       throw-away folder and runs the programs from there; the
#                       dependencies are only resolved by apt (--simulate).
#   --inspect           only the packages' control data and contents, lintian,
#                       hardening-check, appstreamcli and desktop-file-validate.
#   --unhardened        the packages come from a build without Debian's build
#                       flags (the debug build of the tests): skip the hardening
#                       checks.
# Every mode inspects first.
set -euo pipefail

mode=""
hardened=1
while [ $# -gt 0 ]; do
  case "$1" in
    --inspect | --extract) mode="${1#--}" ;;
    --unhardened) hardened=0 ;;
    *) break ;;
  esac
  shift
done
if [ -z "$mode" ]; then
  if [ "$(id -u)" -eq 0 ]; then mode=install; else mode=extract; fi
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -eq 0 ]; then
  set -- "$(ls -t "$root"/build/release/frostmark_*.deb 2>/dev/null | head -n 1)" \
    "$(ls -t "$root"/build/release/frostmark-demo_*.deb 2>/dev/null | head -n 1)"
fi
if [ $# -ne 2 ] || [ ! -f "$1" ] || [ ! -f "$2" ]; then
  echo "check-package: need the frostmark and frostmark-demo packages; run 'make package' first" >&2
  exit 2
fi
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
deb="$(absolute "$1")"
demo_deb="$(absolute "$2")"

failures=0
fail() {
  echo "check-package: $*" >&2
  failures=$((failures + 1))
}
work="$(mktemp -d)"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

echo "check-package: $deb $demo_deb ($mode)"

# --- Control data: the runtime libraries are declared, so apt brings them; the
# version is the newest entry of the packaged changelog.
[ "$(dpkg-deb -f "$deb" Package)" = frostmark ] || fail "$deb is not named frostmark"
[ "$(dpkg-deb -f "$demo_deb" Package)" = frostmark-demo ] || fail "$demo_deb is not named frostmark-demo"
version="$(dpkg-deb -f "$deb" Version)"
depends_of() { dpkg-deb -f "$1" Depends | sed 's/ *([^)]*)//g; s/, */\n/g'; }  # one name a line
depends_of "$deb" >"$work/depends"
for library in libc6 libstdc++6 libhpdf-2.3.0 libhidapi-hidraw0 zlib1g libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -qxF "$library" "$work/depends" || fail "frostmark: Depends lacks $library: $(dpkg-deb -f "$deb" Depends)"
done
for recommended in xdg-utils qt6-translations-l10n; do  # opens saved reports; Qt's dialogs translated
  dpkg-deb -f "$deb" Recommends | grep -q "$recommended" || fail "frostmark: Recommends lacks $recommended"
done
dpkg-deb -f "$demo_deb" Depends | grep -qF "frostmark (= $version)" ||
  fail "frostmark-demo does not depend on frostmark (= $version) for its icon"
[ "$(dpkg-deb -f "$demo_deb" Version)" = "$version" ] || fail "the two packages have different versions"
dpkg-deb --ctrl-tarfile "$deb" | tar -t >"$work/control"
for script in postinst postrm; do
  grep -qx "./$script" "$work/control" || fail "frostmark has no $script"
done

# --- Contents: each package holds its own part, the demo program only its own.
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -x "$demo_deb" "$work/root"
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
contents "$deb" >"$work/contents"
contents "$demo_deb" >"$work/demo-contents"
expect() {  # expect LIST PACKAGE PATH...
  local list="$1" package="$2"
  shift 2
  for path in "$@"; do
    grep -qx -- "$path" "$list" || fail "$package lacks $path"
  done
}
expect "$work/contents" frostmark /usr/bin/frostmark /usr/bin/frostmark-cli \
  /usr/lib/udev/rules.d/70-frostmark.rules \
  /usr/share/applications/frostmark.desktop /usr/share/kio/servicemenus/frostmark-validate.desktop \
  /usr/share/nemo/actions/frostmark-validate.nemo_action \
  /usr/share/icons/hicolor/scalable/apps/frostmark.svg /usr/share/icons/hicolor/48x48/apps/frostmark.png \
  /usr/share/man/man1/frostmark.1.gz /usr/share/man/man1/frostmark-cli.1.gz \
  /usr/share/doc/frostmark/copyright /usr/share/doc/frostmark/changelog.Debian.gz
expect "$work/demo-contents" frostmark-demo /usr/bin/frostmark-demo \
  /usr/share/applications/frostmark-demo.desktop /usr/share/man/man1/frostmark-demo.1.gz \
  /usr/share/doc/frostmark-demo/copyright /usr/share/doc/frostmark-demo/changelog.Debian.gz
grep -q demo "$work/contents" && fail "frostmark carries the demo: $(grep demo "$work/contents" | tr '\n' ' ')"
changelog_version="$(zcat "$work/root/usr/share/doc/frostmark/changelog.Debian.gz" | sed -n '1s/^frostmark (\([^)]*\)).*/\1/p')"
[ "$changelog_version" = "$version" ] ||
  fail "the package is version $version, its changelog's newest entry $changelog_version"

# --- Debian's checkers.
if command -v lintian >/dev/null; then
  suppress=()
  if [ "$hardened" = 0 ]; then
    suppress=(--suppress-tags hardening-no-relro,hardening-no-fortify-functions,hardening-no-bindnow,hardening-no-pie)
  fi
  # Errors and warnings fail; the rest is shown for information.
  lintian --info --display-info --fail-on error,warning "${suppress[@]}" "$deb" "$demo_deb" \
    >"$work/lintian.log" 2>&1 || fail "lintian: $(grep -E '^[EW]: ' "$work/lintian.log" || cat "$work/lintian.log")"
  grep -E '^[IPX]: ' "$work/lintian.log" || true
else
  fail "lintian is not installed (scripts/install-deps.sh installs it)"
fi
if [ "$hardened" = 1 ]; then
  # Control flow protection (CET) is left out: Debian 12's C start files carry
  # no CET marks, so no program linked there has it, and its dpkg-buildflags do
  # not ask for it.
  for program in "$work"/root/usr/bin/*; do
    hardening-check --nocfprotection "$program" >"$work/hardening.log" ||
      fail "hardening-check: $(cat "$work/hardening.log")"
  done
fi
metainfo=("$work"/root/usr/share/metainfo/*.metainfo.xml)
if [ -f "${metainfo[0]}" ]; then
  appstreamcli validate --no-net "${metainfo[@]}" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli: $(cat "$work/appstream.log")"
else
  fail "frostmark has no AppStream metadata in /usr/share/metainfo"
fi
applications="$work/root/usr/share/applications"
for entry in "$applications"/*.desktop; do
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $(basename "$entry")"
  grep -qx 'Icon=frostmark' "$entry" || fail "$(basename "$entry") does not show the frostmark icon"
done
# Installing the program must not make it the handler of any file type: no
# application entry of ours names one.
if grep -l '^MimeType=' "$applications"/*.desktop; then fail "a menu entry claims file types"; fi

if [ "$mode" = inspect ]; then
  [ "$failures" -eq 0 ] && echo "check-package: control data, contents and Debian's checkers are as expected"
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
  apt-get install --simulate "$deb" "$demo_deb" >"$work/apt.log" 2>&1 ||
    fail "apt cannot satisfy the dependencies: $(tail -n 5 "$work/apt.log")"
  try_programs "$work/root/usr"
else
  for package in frostmark frostmark-demo; do
    state="$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)"
    if [ -n "$state" ] && [ "$state" != not-installed ]; then
      echo "check-package: a $package package is installed already; remove it or use --extract" >&2
      exit 2
    fi
  done
  dpkg-query -W -f='${Package}\n' | sort >"$work/before"
  purge() { dpkg --purge frostmark-demo frostmark >"$work/purge.log" 2>&1; }
  remove_installed() {
    purge || true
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
  if ! dpkg -i "$deb" "$demo_deb" >"$work/dpkg.log" 2>&1; then
    # Missing dependencies: apt brings them and finishes the configuration.
    apt-get install -f -y -qq >>"$work/dpkg.log" 2>&1 || true
  fi
  installed=1
  for package in frostmark frostmark-demo; do
    if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
      fail "$package did not install: $(tail -n 5 "$work/dpkg.log")"
      installed=0
    fi
  done
  if [ "$installed" = 1 ]; then
    try_programs /usr
    for page in frostmark frostmark-cli frostmark-demo; do
      MANWIDTH=80 man "$page" >/dev/null 2>&1 || fail "man $page finds no manual page"
    done
    # Purging leaves nothing behind: no program, rule, entry or manual page.
    purge || fail "the packages do not purge: $(tail -n 5 "$work/purge.log")"
    while IFS= read -r path; do
      [ -d "$path" ] || [ ! -e "$path" ] || fail "purging left $path behind"
    done < <(cat "$work/contents" "$work/demo-contents")
  fi
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "check-package: the packages install, declare their dependencies, run and purge cleanly"
