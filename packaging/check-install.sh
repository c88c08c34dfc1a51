#!/usr/bin/env bash
# Installs a build into a throw-away prefix and checks that a workstation gets
# what it needs: the programs, the udev rule, the menu entry with its icon and
# the manual page; then runs the installed command line.
#
#   packaging/check-install.sh BUILD_DIR [--no-gui]
#
# --no-gui: the build has no Qt front ends (FROSTMARK_BUILD_GUI=OFF).
set -euo pipefail

build="$1"
gui=1
if [ "${2:-}" = "--no-gui" ]; then gui=0; fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() {
  echo "check-install: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

programs=(frostmark-cli)
if [ "$gui" = 1 ]; then programs+=(frostmark frostmark-demo); fi
for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done

rule="$prefix/lib/udev/rules.d/70-frostmark.rules"
grep -Eq '^KERNEL=="hidraw\*", ATTRS\{idVendor\}=="2047", ATTRS\{idProduct\}=="0304", .*TAG\+="uaccess"' "$rule" ||
  fail "no uaccess rule for hidraw 2047:0304 in $rule"

desktop="$prefix/share/applications/frostmark.desktop"
if [ -f "$desktop" ]; then
  grep -qx 'Exec=frostmark %f' "$desktop" || fail "the menu entry does not pass the file to frostmark"
  grep -qx 'MimeType=application/pdf;' "$desktop" || fail "the menu entry is not offered for PDF files"
  icon="$(sed -n 's/^Icon=//p' "$desktop")"
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon \"$icon\" is not installed"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
  fi
else
  fail "share/applications/frostmark.desktop is not installed"
fi

# The manual page renders and shows every synopsis line of --help.
manpage="$prefix/share/man/man1/frostmark-cli.1"
cli="$prefix/bin/frostmark-cli"
if [ -f "$manpage" ]; then
  LC_ALL=C MANWIDTH=120 man -l "$manpage" >"$work/man.txt" 2>"$work/man.err" || fail "man cannot render $manpage"
  [ ! -s "$work/man.err" ] || fail "man warns: $(cat "$work/man.err")"
  "$cli" --help | sed -n '/^Usage:/,/^$/{/^  /s/^ *//p}' >"$work/synopsis.txt"
  [ -s "$work/synopsis.txt" ] || fail "--help shows no synopsis"
  while IFS= read -r line; do
    grep -qF -- "$line" "$work/man.txt" || fail "the manual page lacks \"$line\""
  done <"$work/synopsis.txt"
else
  fail "share/man/man1/frostmark-cli.1 is not installed"
fi

# The installed command line runs and validates the report it writes.
"$cli" --version | grep -Eq '^frostmark-cli [0-9]+\.[0-9]+\.[0-9]+$' || fail "frostmark-cli --version"
mkdir "$work/reports"
report="$(cd "$work/reports" && "$cli" report --simulate builtin)" || fail "frostmark-cli report failed"
(cd "$work/reports" && "$cli" validate "$report") || fail "the installed program rejects its own report"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "check-install: the install tree is complete and frostmark-cli runs from it"
