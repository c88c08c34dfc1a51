#!/usr/bin/env bash
# The installer under wine, silently (/S) in a prefix of its own: what it puts
# in place (files, Start menu, "Open with" without taking .pdf's default, the
# uninstall entry), that the installed program works, and that the uninstaller
# leaves the files and the registry as they were before.
#
#   installer-test.sh SETUP.exe
set -uo pipefail

setup="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
[ -f "$setup" ] || { echo "skipped: $setup is not built (make windows-package)"; exit 77; }
scratch="$(mktemp -d)"
trap 'WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null; rm -rf "$scratch"' EXIT
export WINEPREFIX="$scratch/prefix"
# wineserver -w below waits for every program of the prefix: no lingering server.
export FROSTMARK_WINE_PERSIST=0
run() { "$root/scripts/wine-run" "$@"; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# The prefix's files (but wine's own folder, and the empty folder the
# uninstaller's copy of itself ran from, which a restart empties and wine does
# not remove) and its machine-wide registry.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | grep -v '/Temp/~nsu[^/]*\.tmp$' |
    sort) >"$1.files"
  run reg export 'HKLM\Software' "$1.reg" /y >/dev/null 2>&1
  iconv -f UTF-16 -t UTF-8 "$1.reg" 2>/dev/null | tr -d '\r' | grep -v '^$' >"$1.reg.txt"
}
query() { run reg query "$@" /reg:64 2>/dev/null | tr -d '\r'; }

run wineboot -i >/dev/null 2>&1
wineserver -w
snapshot "$scratch/before"

run "$setup" /S
wineserver -w
program="$WINEPREFIX/drive_c/Program Files/Frostmark-MU"
for file in frostmark.exe frostmark-demo.exe frostmark-cli.exe LICENSE.txt uninstall.exe; do
  [ -f "$program/$file" ] || fail "$file is not installed"
done
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Frostmark-MU"
[ -f "$menu/Frostmark-MU.lnk" ] || fail "no Start menu entry for the program"
[ -f "$menu/Frostmark-MU demo.lnk" ] || fail "no Start menu entry for the demo"
query 'HKLM\Software\Classes\Applications\frostmark.exe\shell\open\command' |
  grep -q 'frostmark.exe" "%1"' || fail "no \"Open with\" command"
query 'HKLM\Software\Classes\.pdf\OpenWithList\frostmark.exe' >/dev/null ||
  fail "not in .pdf's Open With list"
query 'HKLM\Software\Classes\.pdf' /ve | grep -qi frostmark && fail "the installer took .pdf's default"
query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Frostmark-MU' /v DisplayVersion |
  grep -q '1.0.129' || fail "no uninstall entry with the version"
run "$program/frostmark-cli.exe" --version 2>/dev/null | tr -d '\r' | grep -qx 'frostmark-cli 1.0.129' ||
  fail "the installed frostmark-cli.exe does not run"

run "$program/uninstall.exe" /S
wineserver -w
# The uninstaller runs from a copy of itself in the temporary folder, which
# Windows deletes at the next start (NSIS's way): start the prefix again.
run wineboot -r >/dev/null 2>&1
wineserver -w
snapshot "$scratch/after"
diff "$scratch/before.files" "$scratch/after.files" >&2 || fail "files differ after uninstalling"
diff "$scratch/before.reg.txt" "$scratch/after.reg.txt" >&2 || fail "the registry differs after uninstalling"

[ "$failures" = 0 ] && echo "installer: all checks passed"
[ "$failures" = 0 ]
