#!/usr/bin/env bash
# Installs a build into a throw-away prefix and checks that a workstation gets
# what it needs: the programs, the udev rule, the menu entries with their icons
# the manual pages and the user guide; then runs the installed command line.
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
# A home and language of its own: the signing identity, trusted certificates and
# language of whoever runs the check take no part.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export XDG_CACHE_HOME="$work/home/cache" LC_ALL=C LANGUAGE=
mkdir -p "$HOME"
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
grep -Eq '^SUBSYSTEM=="hidraw", ATTRS\{idVendor\}=="2047", ATTRS\{idProduct\}=="0304", .*TAG\+="uaccess"' "$rule" ||
  fail "no uaccess rule for hidraw 2047:0304 in $rule"
grep -q 'MODE="0660", GROUP="plugdev"' "$rule" || fail "no group fallback (plugdev) in $rule"

if [ "$gui" = 1 ]; then
  applications="$prefix/share/applications"
  for entry in frostmark frostmark-demo; do
    desktop="$applications/$entry.desktop"
    if [ ! -f "$desktop" ]; then
      fail "share/applications/$entry.desktop is not installed"
      continue
    fi
    icon="$(sed -n 's/^Icon=//p' "$desktop")"
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$entry: icon \"$icon\" is not installed"
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $entry.desktop"
  done
  grep -qx 'Exec=frostmark %F' "$applications/frostmark.desktop" ||
    fail "the menu entry does not pass a file to frostmark"
  grep -qx 'Exec=frostmark %F' "$prefix/share/kio/servicemenus/frostmark-validate.desktop" ||
    fail "the KDE service menu does not pass the file to frostmark"
  grep -qx 'Exec=frostmark %F' "$prefix/share/nemo/actions/frostmark-validate.nemo_action" ||
    fail "the Nemo action does not pass the file to frostmark"
  for size in 16 22 24 32 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x$size/apps/frostmark.png" | grep -q "PNG image data, $size x $size" ||
      fail "no ${size}x$size PNG icon"
  done
fi

# Every manual page renders without a warning and has the sections a user looks
# for; the command line's shows every synopsis line of its --help.
for program in "${programs[@]}"; do
  manpage="$prefix/share/man/man1/$program.1.gz"
  if [ ! -f "$manpage" ]; then
    fail "share/man/man1/$program.1.gz is not installed"
    continue
  fi
  LC_ALL=C MANWIDTH=120 man --warnings -l "$manpage" >"$work/man.txt" 2>"$work/man.err" ||
    fail "man cannot render $manpage"
  [ ! -s "$work/man.err" ] || fail "man warns about $program.1: $(cat "$work/man.err")"
  sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT EXAMPLES "SEE ALSO")
  if [ "$program" != frostmark-demo ]; then sections+=(FILES); fi
  for section in "${sections[@]}"; do
    grep -qx "$section" "$work/man.txt" || fail "the manual page of $program has no $section section"
  done
  if [ "$program" = frostmark-cli ]; then
    "$prefix/bin/$program" --help | sed -n '/^Usage:/,/^$/{/^  /s/^ *//p}' >"$work/synopsis.txt"
    [ -s "$work/synopsis.txt" ] || fail "frostmark-cli --help shows no synopsis"
    while IFS= read -r line; do
      grep -qF -- "$line" "$work/man.txt" || fail "the manual page of frostmark-cli lacks \"$line\""
    done <"$work/synopsis.txt"
  fi
  # Its long form, the user guide, is named where it is installed (under the
  # prefix the build was configured with).
  grep -qF "/share/doc/frostmark-cli/manual.html" "$work/man.txt" ||
    fail "the manual page of $program does not name the user guide"
done
for manual in manual.html manual.md.gz; do
  [ -s "$prefix/share/doc/frostmark-cli/$manual" ] || fail "share/doc/frostmark-cli/$manual is not installed"
done
grep -q '<h2 id="setting-up-signing-an-organisation">\|<h3 id="setting-up-signing-an-organisation">' \
  "$prefix/share/doc/frostmark-cli/manual.html" || fail "the installed manual has no signing set-up"

# The installed command line runs and validates the report it writes.
cli="$prefix/bin/frostmark-cli"
"$cli" --version | grep -Eq '^frostmark-cli [0-9]+\.[0-9]+\.[0-9]+$' || fail "frostmark-cli --version"
mkdir "$work/reports"
report="$(cd "$work/reports" && "$cli" report --simulate builtin)" || fail "frostmark-cli report failed"
(cd "$work/reports" && "$cli" validate "$report") || fail "the installed program rejects its own report"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "check-install: the install tree is complete and frostmark-cli runs from it"
