#!/usr/bin/env bash
# frostmark-cli.exe under wine reading virtual indicators through hidapi's
# Windows backend (scripts/wine-with-virtual-indicator), beside the Linux
# frostmark-cli reading the same scenario through hidraw
# (scripts/with-virtual-indicator): the same statuses, output, messages and
# traffic, no Linux-only advice, and with a pinned clock, zone and locale the
# same report bytes.
#
#   wine-device-test.sh cli WINDOWS_BUILD_DIR LINUX_BUILD_DIR SCENARIO...
#
# Where the Linux build or its virtual indicator is not available, the Windows
# program is compared with its own --simulate instead (no traffic, no bytes).
#
#   wine-device-test.sh planted WINDOWS_BUILD_DIR LINUX_BUILD_DIR SCENARIO
#
# A hid.dll planted beside frostmark-cli.exe is never loaded: the program reads
# the scenario's indicator through the system folder's.
set -uo pipefail

check="$1"
win_build="$2"
linux_build="$3"
shift 3
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
wine_run="$root/scripts/wine-run"
cli_exe="$win_build/cli/frostmark-cli.exe"
sample_exe="$win_build/tests/report/frostmark-report-sample.exe"
linux_cli="$linux_build/cli/frostmark-cli"
linux_sample="$linux_build/tests/report/frostmark-report-sample"
export FROSTMARK_WINDOWS_BUILD_DIR="$win_build" FROSTMARK_BUILD_DIR="$linux_build"
# What the output depends on, pinned alike on both sides; no signing identity.
export TZ=UTC LC_ALL=C LANG=C LANGUAGE='' XDG_DATA_HOME=/nonexistent

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# session SIDE SCENARIO DIR PROGRAM ARG...: runs the program once against its
# own virtual indicators (an unplugged one stays so), in DIR: out, err, status
# and the traffic log. SIDE: windows | linux | simulate (no indicator, the
# program's --simulate after its command word).
session() {
  local side="$1" scenario="$2" dir="$3"
  shift 3
  mkdir -p "$dir"
  local inner='cd "$1" && shift && "$@" >out 2>err; echo $? >status; cp "${FROSTMARK_VIRTUAL_TRAFFIC:-/dev/null}" traffic'
  case "$side" in
    windows) "$root/scripts/wine-with-virtual-indicator" "$scenario" -- \
      bash -c "$inner" - "$dir" "$wine_run" "$@" ;;
    linux) "$root/scripts/with-virtual-indicator" "$scenario" -- bash -c "$inner" - "$dir" "$@" ;;
    simulate) local command="$2"
      shift 2
      bash -c "$inner" - "$dir" "$wine_run" "$cli_exe" "$command" --simulate "$scenario" "$@" ;;
  esac
}

if [ "$check" = planted ]; then
  app="$scratch/downloads"
  mkdir -p "$app"
  cp "$cli_exe" "$win_build/tests/windows/frostmark-window-probe.exe" "$app/"
  cp "$win_build/tests/windows/standin/planted/hid.dll" "$app/hid.dll"
  # The premise: a program that does not limit its search loads the one beside
  # it, with the override the virtual indicator's programs run with.
  loaded="$(WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;cfgmgr32,hid=n,b" \
    "$wine_run" "$app/frostmark-window-probe.exe" library hid.dll 2>/dev/null | tr -d '\r')"
  case "$loaded" in
    *downloads\\hid.dll) ;;
    *) fail "the probe loaded '$loaded', not the planted hid.dll: the check would prove nothing" ;;
  esac
  session windows "$1" "$scratch/run" "$app/frostmark-cli.exe" dump --json
  [ "$(cat "$scratch/run/status")" = 0 ] || fail "dump beside the planted hid.dll: $(cat "$scratch/run/err")"
  grep -q PLANTED "$scratch/run/out" && fail "frostmark-cli.exe loaded the planted hid.dll"
  [ -s "$scratch/run/traffic" ] || fail "the indicator was not read through the system's hid.dll"
  [ "$failures" = 0 ] && echo "planted: all checks passed"
  [ "$failures" = 0 ]
  exit
fi

# Windows' advice when the indicator refuses to be opened for reading and
# writing: hidapi's Windows backend opens it without either then, and reports
# success.
held="The indicator is in use by another program. Close the program that works with the indicator, or unplug the indicator and plug it in again."

# The Linux side, when it can run here (root, namespaces, its build).
reference=simulate
if [ -x "$linux_cli" ] && [ -x "$linux_sample" ]; then
  "$root/scripts/with-virtual-indicator" builtin -- true >/dev/null 2>&1
  [ $? = 0 ] && reference=linux
fi
echo "compared with: $reference"

for scenario in "$@"; do
  name="$(basename "$scenario" .json)"
  mapfile -t serials < <(python3 -c '
import json, sys
for d in json.load(open(sys.argv[1]))["devices"]:
    s = d.get("serial_number", "FM0001")
    print("" if s is None else s)' "$scenario")
  commands=("dump" "dump --json" "report --no-sign -o report.pdf")
  if [ "${#serials[@]}" -ge 2 ] && [ -n "${serials[-1]}" ]; then
    commands+=("dump --json --device ${serials[-1]}" "report --no-sign -o report.pdf --device ${serials[-1]}")
  fi
  for i in "${!commands[@]}"; do
    # shellcheck disable=SC2206
    command=(${commands[$i]})
    here="$scratch/$name/$i"
    session windows "$scenario" "$here/windows" "$cli_exe" "${command[@]}"
    if [ "$reference" = linux ]; then
      session linux "$scenario" "$here/reference" "$linux_cli" "${command[@]}"
    else
      session simulate "$scenario" "$here/reference" "${command[@]}"
    fi
    what="$name: ${commands[$i]}"
    w="$here/windows" r="$here/reference"
    [ -s "$w/status" ] || { fail "$what: the Windows side did not run"; continue; }
    [ "$(cat "$w/status")" = "$(cat "$r/status")" ] ||
      fail "$what: exit $(cat "$w/status") on Windows, $(cat "$r/status") on $reference; stderr: $(head -c 300 "$w/err")"
    cmp -s "$w/out" "$r/out" || fail "$what: the output differs: $(diff "$r/out" "$w/out" | head -10)"
    # Where Linux advises on the udev rule, Windows says another program holds
    # the indicator (a refused open), and never speaks of udev.
    grep -qi 'udev' "$w/err" && fail "$what: Linux advice on Windows: $(cat "$w/err")"
    if grep -qi 'udev' "$r/err"; then
      grep -qxF "frostmark-cli: $held" <(tr -d '\r' <"$w/err") ||
        fail "$what: no advice on the held indicator: $(cat "$w/err")"
    else
      grep -qF "$held" "$w/err" && fail "$what: advice on a held indicator without cause: $(cat "$w/err")"
    fi
    cmp -s <(grep -vi 'udev' "$r/err") <(grep -vF "$held" "$w/err") ||
      fail "$what: the messages differ: $(diff <(grep -vi udev "$r/err") <(grep -vF "$held" "$w/err") | head -10)"
    if [ "$reference" = linux ]; then
      cmp -s "$w/traffic" "$r/traffic" ||
        fail "$what: the traffic differs: $(diff "$r/traffic" "$w/traffic" | head -6)"
    fi
    if [ -f "$w/report.pdf" ] || [ -f "$r/report.pdf" ]; then
      if [ ! -f "$w/report.pdf" ] || [ ! -f "$r/report.pdf" ]; then
        fail "$what: a report on one side only"
      else
        # Their dates follow each system's short date format for the user's
        # locale (C: 08/01/26; wine's en-US: 8/1/2026): the pinned sample below
        # compares bytes.
        (cd "$w" && "$wine_run" "$cli_exe" validate report.pdf >/dev/null 2>&1) ||
          fail "$what: the Windows report does not validate"
        pdftotext "$w/report.pdf" - 2>/dev/null | grep -qi simulat &&
          fail "$what: a report read from the indicator is marked as simulated"
      fi
    fi
  done
  # The same bytes with the clock, zone and locale pinned.
  if [ "$reference" = linux ] && [ "$(cat "$scratch/$name/2/windows/status")" = 0 ]; then
    here="$scratch/$name/sample"
    session windows "$scenario" "$here/windows" "$sample_exe" --hid sample.pdf
    session linux "$scenario" "$here/linux" "$linux_sample" --hid sample.pdf
    cmp -s "$here/windows/sample.pdf" "$here/linux/sample.pdf" ||
      fail "$name: the pinned reports differ ($(cat "$here/windows/err" "$here/linux/err"))"
  fi
  echo "$name: checked"
done

[ "$failures" = 0 ] && echo "device: all checks passed"
[ "$failures" = 0 ]
