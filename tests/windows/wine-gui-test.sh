#!/usr/bin/env bash
# frostmark.exe and frostmark-demo.exe under wine on a virtual display (Xvfb)
# with a window manager (icewm), looked at through frostmark-window-probe.exe
# and screen pictures:
# the verdict box for a valid report with a Cyrillic name and for a file that is
# no report, the ring turning on the white disc, the save dialog proposing the
# report's name.
#
#   wine-gui-test.sh WINDOWS_BUILD_DIR
set -uo pipefail
# The programs take their language from the environment (wine hands it on):
# English here, whatever the runner's; a check that wants Russian says so.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE LC_MESSAGES

build="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
wine_run="$root/scripts/wine-run"
probe="$build/tests/windows/frostmark-window-probe.exe"
for tool in Xvfb icewm xdotool xwd xwininfo; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done

scratch="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
cd "$scratch" || exit 1

# A display of our own: Xvfb says which number it took.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s display ] && break; sleep 0.2; done
[ -s display ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat display)"
HOME="$scratch" icewm >/dev/null 2>&1 &
pids+=($!)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# until_probe SECONDS ARGS...: runs the probe until it succeeds; its output in probe.out.
until_probe() {
  local seconds="$1"
  shift
  local end=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$end" ]; do
    "$wine_run" "$probe" "$@" 2>/dev/null | tr -d '\r' >probe.out
    [ "${PIPESTATUS[0]}" = 0 ] && return 0
    sleep 0.2
  done
  return 1
}
# finish PID: waits for the program's end (at most 30 s) and gives its status.
finish() {
  local pid="$1" end=$((SECONDS + 30))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.2; done
  kill "$pid" 2>/dev/null && { echo "still running"; return 1; }
  wait "$pid"
}

# A valid report named in Cyrillic, made by the Windows command line.
"$wine_run" "$build/cli/frostmark-cli.exe" report --simulate builtin -o "Отчёт.pdf" >/dev/null 2>&1 ||
  fail "no report to validate"

# ring_turns: the busy window shows the white disc, its cream see-through,
# and its ring turns. The dialog above it is moved aside to look (the ring
# turns on while a dialog is up).
ring_turns() {
  local window place id
  window="$(xwininfo -root -tree | grep '"Frostmark-MU"' | grep ' 76x76+')"
  place="$(sed -n 's/.* 76x76+[0-9-]*+[0-9-]*  *+\([0-9]*\)+\([0-9]*\).*/\1 \2/p' <<<"$window")"
  [ -n "$place" ] || { fail "no busy window"; return; }
  for id in $(xwininfo -root -tree | grep '"Frostmark-MU"' | grep -v ' 76x76+' | awk '{print $1}'); do
    xdotool windowmove "$id" 0 0
  done
  sleep 0.5
  xwd -root -silent >first.xwd
  sleep 0.35
  xwd -root -silent >second.xwd
  # shellcheck disable=SC2086
  python3 "$root/tests/windows/ring-check.py" first.xwd second.xwd $place ||
    fail "the busy window at $place"
}

# The verdict box for a report dropped on the program.
"$wine_run" "$build/app/win32/frostmark.exe" "Отчёт.pdf" &
gui=$!
if until_probe 60 texts; then
  grep -qx "Validation successfull!" probe.out || fail "the verdict box reads: $(cat probe.out)"
  grep -qx "Отчёт.pdf" probe.out || fail "the verdict box names no report: $(cat probe.out)"
  ring_turns
  "$wine_run" "$probe" press ok
else
  fail "no verdict box"
fi
finish "$gui" || fail "frostmark.exe did not end with status 0 after the verdict"

echo "no report" >"Не отчёт.pdf"
"$wine_run" "$build/app/win32/frostmark.exe" "Не отчёт.pdf" &
gui=$!
if until_probe 60 texts; then
  grep -qx "The report is invalid!" probe.out || fail "the verdict box reads: $(cat probe.out)"
  "$wine_run" "$probe" press ok
else
  fail "no verdict box for a file that is no report"
fi
finish "$gui" || fail "frostmark.exe did not end after the invalid verdict"

# The same box for a Russian user.
LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LANGUAGE=ru "$wine_run" "$build/app/win32/frostmark.exe" "Не отчёт.pdf" &
gui=$!
if until_probe 60 texts; then
  grep -qx "Ошибка валидации отчета!" probe.out || fail "the Russian verdict box reads: $(cat probe.out)"
  "$wine_run" "$probe" press ok
else
  fail "no Russian verdict box"
fi
finish "$gui" || fail "frostmark.exe did not end after the Russian verdict"

# The demo: the save dialog proposes the report's name; cancelled, nothing is
# saved and the program ends by itself.
"$wine_run" "$build/app/win32/frostmark-demo.exe" &
gui=$!
if until_probe 60 texts; then
  grep -qx "b4e1-14" probe.out || fail "the save dialog proposes: $(cat probe.out)"
  grep -qx "Adobe PDF (\*.PDF)" probe.out || fail "the save dialog's filter: $(cat probe.out)"
  grep -qx "Documents" probe.out || fail "the save dialog starts elsewhere: $(cat probe.out)"
  "$wine_run" "$probe" press cancel
else
  fail "no save dialog"
fi
finish "$gui" || fail "frostmark-demo.exe did not end after the dialog was cancelled"

[ "$failures" = 0 ] && echo "gui: all checks passed"
[ "$failures" = 0 ]
