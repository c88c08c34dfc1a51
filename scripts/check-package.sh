#!/usr/bin/env bash
# Checks the Debian packages of debian/: frostmark-cli, frostmark, frostmark-demo
# and their -dbgsym packages. What they declare and hold, what Debian's own
# checkers say of them (lintian on the .changes: the source and every binary),
# then that each installs, runs as an unprivileged user and purges cleanly.
#
#   scripts/check-package.sh [--inspect|--extract] [--unhardened]
#                            [FILE.changes | --prebuilt BUILD_DIR]
#
# Without a file, the newest build/package/frostmark_*.changes (`make package`)
# is taken. --prebuilt BUILD_DIR first makes the binary packages of that build's
# programs through debian/ (debian/rules with FROSTMARK_PREBUILT) in a scratch
# folder; the packaging test does so with the test build.
#
#   (default, as root)  installs frostmark-cli alone, then with frostmark, then
#                       all three, on this machine with apt (which brings any
#                       missing dependency), runs the installed programs (also
#                       as the unprivileged user nobody), then purges them and
#                       every package the install brought, checking that nothing
#                       of theirs is left. It refuses to run when a frostmark
#                       package is installed already: that one is never touched.
#   --extract           (default when not root) unpacks the packages into a
#                       throw-away folder and runs the programs from there; the
#                       dependencies are only resolved by apt (--simulate).
#   --inspect           only the control data and contents, lintian,
#                       hardening-check, appstreamcli and desktop-file-validate.
#   --unhardened        the programs come from a build without Debian's build
#                       flags (the debug build of the tests): skip the hardening
#                       checks.
# Every mode inspects first.
set -euo pipefail

mode=""
hardened=1
prebuilt=""
while [ $# -gt 0 ]; do
  case "$1" in
    --inspect | --extract) mode="${1#--}" ;;
    --unhardened) hardened=0 ;;
    --prebuilt)
      prebuilt="$(cd "$2" && pwd)"
      shift
      ;;
    *) break ;;
  esac
  shift
done
if [ -z "$mode" ]; then
  if [ "$(id -u)" -eq 0 ]; then mode=install; else mode=extract; fi
fi
root="$(cd "$(dirname "$0")/.." && pwd)"

failures=0
fail() {
  echo "check-package: $*" >&2
  failures=$((failures + 1))
}
work="$(mktemp -d)"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

if [ -n "$prebuilt" ]; then
  # A scratch source tree holding debian/ only: dpkg-buildpackage writes its
  # results next to it, in $work.
  mkdir "$work/src"
  cp -R "$root/debian" "$work/src/"
  (cd "$work/src" && FROSTMARK_PREBUILT="$prebuilt" DEB_BUILD_OPTIONS=noautodbgsym \
    dpkg-buildpackage -us -uc -b -d >"$work/build.log" 2>&1) || {
    echo "check-package: dpkg-buildpackage failed: $(tail -n 20 "$work/build.log")" >&2
    exit 1
  }
  set -- "$(ls "$work"/frostmark_*.changes)"
fi
if [ $# -eq 0 ]; then
  set -- "$(ls -t "$root"/build/package/frostmark_*.changes 2>/dev/null | head -n 1)"
fi
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "check-package: need the packages' .changes file; run 'make package' first" >&2
  exit 2
fi
changes="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
dir="$(dirname "$changes")"
echo "check-package: $changes ($mode)"

# The files the .changes lists, and each binary package by its name.
sed -n '/^Files:/,/^[^ ]/{/^ /s/.* //p}' "$changes" >"$work/files"
declare -A deb
while IFS= read -r file; do
  case "$file" in
    *.deb) deb["$(dpkg-deb -f "$dir/$file" Package)"]="$dir/$file" ;;
  esac
done <"$work/files"
packages=(frostmark-cli frostmark frostmark-demo)
for package in "${packages[@]}"; do
  [ -n "${deb[$package]:-}" ] || {
    echo "check-package: $changes lists no $package package" >&2
    exit 1
  }
  if [ -z "$prebuilt" ]; then
    [ -n "${deb[$package-dbgsym]:-}" ] || fail "$changes lists no $package-dbgsym package"
  fi
done
if [ -z "$prebuilt" ] && ! grep -q '\.dsc$' "$work/files"; then
  fail "$changes holds no source package (.dsc)"
fi

# --- Control data: the runtime libraries are declared, so apt brings them; the
# command line carries no Qt and no X; the version is the changelog's newest.
version="$(dpkg-deb -f "${deb[frostmark-cli]}" Version)"
changelog_version="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
[ "$version" = "$changelog_version" ] || fail "the packages are version $version, the changelog's newest $changelog_version"
depends_of() { dpkg-deb -f "$1" Depends | sed 's/ *([^)]*)//g; s/, */\n/g'; }  # one name a line
for package in "${packages[@]}"; do
  [ "$(dpkg-deb -f "${deb[$package]}" Version)" = "$version" ] || fail "$package is not version $version"
  depends_of "${deb[$package]}" >"$work/$package.depends"
done
for library in libc6 libstdc++6 libhpdf-2.3.0 libhidapi-hidraw0 zlib1g libglib2.0-0; do
  grep -qxF "$library" "$work/frostmark-cli.depends" ||
    fail "frostmark-cli: Depends lacks $library: $(dpkg-deb -f "${deb[frostmark-cli]}" Depends)"
done
if grep -E '^(libqt6|libx11|libxcb|libgl1|libegl1|libwayland)' "$work/frostmark-cli.depends"; then
  fail "frostmark-cli depends on Qt or X libraries"
fi
for library in libqt6core6 libqt6gui6 libqt6widgets6 frostmark-cli; do
  grep -qxF "$library" "$work/frostmark.depends" || fail "frostmark: Depends lacks $library"
done
dpkg-deb -f "${deb[frostmark]}" Depends | grep -qF "frostmark-cli (= $version)" ||
  fail "frostmark does not depend on frostmark-cli (= $version)"
for recommended in qt6-wayland qt6-translations-l10n; do  # Wayland sessions; Qt's dialogs translated
  dpkg-deb -f "${deb[frostmark]}" Recommends | grep -q "$recommended" || fail "frostmark: Recommends lacks $recommended"
done
dpkg-deb -f "${deb[frostmark-demo]}" Depends | grep -qF "frostmark (= $version)" ||
  fail "frostmark-demo does not depend on frostmark (= $version) for its icon"
dpkg-deb --ctrl-tarfile "${deb[frostmark-cli]}" | tar -t >"$work/control"
for script in postinst postrm; do
  grep -qx "./$script" "$work/control" || fail "frostmark-cli has no $script"
done

# --- Contents: each package holds its own part.
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
for package in "${packages[@]}"; do
  dpkg-deb -x "${deb[$package]}" "$work/root"
  contents "${deb[$package]}" >"$work/$package.contents"
done
expect() {  # expect PACKAGE PATH...
  local package="$1"
  shift
  for path in "$@"; do
    grep -qx -- "$path" "$work/$package.contents" || fail "$package lacks $path"
  done
}
expect frostmark-cli /usr/bin/frostmark-cli /usr/lib/udev/rules.d/70-frostmark.rules \
  /usr/share/bash-completion/completions/frostmark-cli /usr/share/man/man1/frostmark-cli.1.gz \
  /usr/share/doc/frostmark-cli/copyright /usr/share/doc/frostmark-cli/changelog.gz \
  /usr/share/doc/frostmark-cli/manual.html /usr/share/doc/frostmark-cli/manual.md.gz
expect frostmark /usr/bin/frostmark /usr/share/applications/frostmark.desktop \
  /usr/share/kio/servicemenus/frostmark-validate.desktop \
  /usr/share/nemo/actions/frostmark-validate.nemo_action \
  /usr/share/icons/hicolor/scalable/apps/frostmark.svg /usr/share/icons/hicolor/48x48/apps/frostmark.png \
  /usr/share/metainfo/invalid.frostmark.report.metainfo.xml /usr/share/man/man1/frostmark.1.gz \
  /usr/share/doc/frostmark/copyright
expect frostmark-demo /usr/bin/frostmark-demo /usr/share/applications/frostmark-demo.desktop \
  /usr/share/man/man1/frostmark-demo.1.gz /usr/share/doc/frostmark-demo/copyright
grep -q demo "$work/frostmark.contents" && fail "frostmark carries the demo"
grep -q '^/usr/bin/frostmark$' "$work/frostmark-cli.contents" && fail "frostmark-cli carries the GUI"

# --- Debian's checkers.
suppress=()
if [ "$hardened" = 0 ]; then
  # shellcheck disable=SC2054 # one argument: lintian takes the tags comma-separated
  suppress=(--suppress-tags hardening-no-relro,hardening-no-fortify-functions,hardening-no-bindnow,hardening-no-pie)
fi
# Errors and warnings fail; the rest is shown for information.
lintian --info --display-info --fail-on error,warning "${suppress[@]}" "$changes" \
  >"$work/lintian.log" 2>&1 || fail "lintian: $(grep -E '^[EW]: ' "$work/lintian.log" || cat "$work/lintian.log")"
grep -E '^[IPX]: ' "$work/lintian.log" || true
if [ "$hardened" = 1 ]; then
  # Control flow protection (CET) is left out: Debian 12's C start files carry
  # no CET marks, so no program linked there has it.
  for program in "$work"/root/usr/bin/*; do
    hardening-check --nocfprotection "$program" >"$work/hardening.log" ||
      fail "hardening-check: $(cat "$work/hardening.log")"
  done
fi
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli: $(cat "$work/appstream.log")"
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

# Runs the installed programs found under prefix (/usr, or the unpacked tree),
# those of the packages given.
try_programs() {
  local prefix="$1" cli="$1/bin/frostmark-cli"
  shift
  for package in "$@"; do
    local program="$prefix/bin/$package"
    [ "$package" = frostmark-cli ] || [ -x "$program" ] || continue
    if ldd "$program" | grep -q "not found"; then
      fail "$package misses libraries: $(ldd "$program" | grep "not found" | tr -s ' \t\n' ' ')"
    fi
  done
  rm -rf "$work/reports"
  mkdir -p "$work/reports"
  chmod 755 "$work"
  chmod 777 "$work/reports"
  # The programs need no root: as an unprivileged user where there is one.
  local as=()
  if [ "$(id -u)" -eq 0 ]; then as=(runuser -u nobody --); fi
  "${as[@]}" "$cli" --version >/dev/null || fail "frostmark-cli --version failed"
  "${as[@]}" "$cli" --help >"$work/out" && grep -q '^Usage:' "$work/out" ||
    fail "frostmark-cli --help shows no usage"
  "${as[@]}" "$cli" dump --simulate builtin >"$work/out" && [ -s "$work/out" ] ||
    fail "frostmark-cli dump failed"
  local report
  report="$(cd "$work/reports" && "${as[@]}" "$cli" report --simulate builtin)" || fail "frostmark-cli report failed"
  (cd "$work/reports" && "${as[@]}" "$cli" validate "$report" >/dev/null) || fail "frostmark-cli rejects its own report"
  for gui in frostmark frostmark-demo; do
    [ -x "$prefix/bin/$gui" ] || continue
    "${as[@]}" "$prefix/bin/$gui" --version >/dev/null || fail "$gui --version failed"
    "${as[@]}" "$prefix/bin/$gui" --help >"$work/out" && [ -s "$work/out" ] ||
      fail "$gui --help shows nothing"
    # Without a display: one line and status 69, no abort.
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY "${as[@]}" "$prefix/bin/$gui" "$work/reports/$report" 2>/dev/null || status=$?
    [ "$status" = 69 ] || fail "$gui without a display ends with status $status, not 69"
  done
  # The demo on a virtual display reads its simulated indicator and waits at
  # the save dialog: still running when it is ended after a while.
  if [ -x "$prefix/bin/frostmark-demo" ] && command -v xvfb-run >/dev/null; then
    local status=0
    (cd "$work/reports" && "${as[@]}" xvfb-run -a timeout 15 "$prefix/bin/frostmark-demo" \
      >/dev/null 2>"$work/demo.err") || status=$?
    [ "$status" = 124 ] ||
      fail "frostmark-demo on a virtual display ended with status $status: $(tail -n 3 "$work/demo.err")"
  fi
}

if [ "$mode" = extract ]; then
  # apt resolves the declared dependencies without installing anything.
  apt-get install --simulate "${deb[frostmark-cli]}" "${deb[frostmark]}" "${deb[frostmark-demo]}" \
    >"$work/apt.log" 2>&1 || fail "apt cannot satisfy the dependencies: $(tail -n 5 "$work/apt.log")"
  try_programs "$work/root/usr" "${packages[@]}"
else
  for package in "${packages[@]}"; do
    state="$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)"
    if [ -n "$state" ] && [ "$state" != not-installed ]; then
      echo "check-package: a $package package is installed already; remove it or use --extract" >&2
      exit 2
    fi
  done
  export DEBIAN_FRONTEND=noninteractive
  dpkg-query -W -f='${Package}\n' | sort >"$work/before"
  purge_all() {
    dpkg --purge frostmark-demo frostmark frostmark-cli >"$work/purge.log" 2>&1
    dpkg-query -W -f='${Package}\n' | sort >"$work/after"
    local brought
    brought="$(comm -13 "$work/before" "$work/after")"
    if [ -n "$brought" ]; then
      # shellcheck disable=SC2086 # one package name a word
      apt-get -o DPkg::Lock::Timeout=600 purge -y -qq $brought >/dev/null 2>&1 || true
    fi
  }
  trap 'purge_all || true; cleanup' EXIT
  # Each package alone (with what it depends on), then all three.
  for set in "frostmark-cli" "frostmark-cli frostmark" "frostmark-cli frostmark frostmark-demo"; do
    files=()
    for package in $set; do files+=("${deb[$package]}"); done
    echo "check-package: installing $set"
    if ! apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${files[@]}" >"$work/apt.log" 2>&1; then
      fail "$set did not install: $(tail -n 5 "$work/apt.log")"
      continue
    fi
    # shellcheck disable=SC2086 # one package name a word
    try_programs /usr $set
    for package in $set; do
      [ "$package" = frostmark-cli ] && page=frostmark-cli || page="$package"
      MANWIDTH=80 man "$page" >/dev/null 2>&1 || fail "man $page finds no manual page"
    done
    # Purging leaves nothing behind: no program, rule, entry or manual page.
    purge_all || fail "the packages do not purge: $(tail -n 5 "$work/purge.log")"
    for package in $set; do
      while IFS= read -r path; do
        [ -d "$path" ] || [ ! -e "$path" ] || fail "purging $package left $path behind"
      done <"$work/$package.contents"
    done
  done
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "check-package: the packages install, declare their dependencies, run and purge cleanly"
