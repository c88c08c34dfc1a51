#!/usr/bin/env bash
# frostmark.exe and frostmark-demo.exe under wine on a virtual display (Xvfb)
# with a window manager (icewm), looked at through frostmark-window-probe.exe
# and screen pictures, answered with keys as a person would (xdotool).
#
#   wine-gui-test.sh WINDOWS_BUILD_DIR [programs | device | pick]
#
# programs: the verdict box for a valid report with a Cyrillic name and for a
# file that is no report, the ring turning on the white disc, the demo's save
# dialog proposing the report's name.
# device: frostmark.exe reading virtual indicators through hidapi's Windows
# backend (scripts/wine-with-virtual-indicator), in a prefix of its own whose
# Documents is a scratch folder: the ring turns while the indicator is read,
# the save dialog proposes the report number in Documents, the report saved
# under the proposed or a typed name validates and goes to the PDF viewer
# registered for .pdf (a probe that records what it got), without one a box
# names the saved file, Cancel saves nothing, and each failing indicator gets
# its message (no Linux advice).
# signed: as device, with a signing identity made by frostmark-cli.exe: the
# saved report is signed; a broken identity gives the "cannot be signed" box.
# pick: the Start menu's "Validate a report..." (frostmark.exe --pick): the
# open-file dialog offers PDF files, two reports typed into it get the verdict
# boxes the same two get when dropped on the program (and when a wildcard
# names them at cmd's prompt); Cancel ends the program quietly; a usage error
# is a box with its text and status 64.
set -uo pipefail
# The programs take their language from the environment (wine hands it on):
# English here, whatever the runner's; a check that wants Russian says so.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE LC_MESSAGES

build="$1"
check="${2:-programs}"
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
DISPLAY=":$(cat display)"
export DISPLAY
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
# until_text SECONDS PATTERN: the windows' texts, in probe.out, until one matches.
until_text() {
  local end=$((SECONDS + $1))
  while [ "$SECONDS" -lt "$end" ]; do
    "$wine_run" "$probe" texts 2>/dev/null | tr -d '\r' >probe.out
    grep -q -- "$2" probe.out && return 0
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

if [ "$check" = device ] || [ "$check" = signed ]; then
  # A prefix of its own: its Documents is the scratch home, its .pdf handler ours.
  export HOME="$scratch/home" WINEPREFIX="$scratch/prefix"
  mkdir -p "$HOME"
  export FROSTMARK_WINDOWS_BUILD_DIR="$build"
  export TZ=UTC LC_ALL=C LANG=C LANGUAGE=
  cli() { "$wine_run" "$build/cli/frostmark-cli.exe" "$@"; }
  # The prefix's own wineserver goes with the test.
  trap 'WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null; cleanup' EXIT
  "$wine_run" cmd /c exit >/dev/null 2>&1
  docs="$WINEPREFIX/drive_c/users/$(id -un)/Documents"
  [ -d "$docs" ] || { fail "no Documents folder in the prefix"; exit 1; }
  probe_win="Z:${probe//\//\\}"
  viewer_log="$scratch/viewer.log"
  # The prefix is ours alone: the machine's classes are ours to change (wine
  # takes .pdf there, for its browser).
  register_viewer() {
    "$wine_run" reg add 'HKLM\Software\Classes\.pdf' /ve /d FrostmarkTestViewer /f >/dev/null 2>&1
    "$wine_run" reg add 'HKLM\Software\Classes\FrostmarkTestViewer\shell\open\command' /ve \
      /d "\"$probe_win\" record \"Z:${viewer_log//\//\\}\" \"%1\"" /f >/dev/null 2>&1
  }
  unregister_viewer() {
    "$wine_run" reg delete 'HKLM\Software\Classes\.pdf' /f >/dev/null 2>&1
    "$wine_run" reg delete 'HKLM\Software\Classes\FrostmarkTestViewer' /f >/dev/null 2>&1
  }
  # start_gui SCENARIO: frostmark.exe with the scenario's indicators plugged in.
  start_gui() {
    "$root/scripts/wine-with-virtual-indicator" "$1" -- "$wine_run" "$build/app/win32/frostmark.exe" &
    gui=$!
  }
  # dialog_window: the X window of the program's dialog (not the busy window).
  dialog_window() {
    xwininfo -root -tree | grep '"Frostmark-MU"' | grep -v ' 76x76+' | awk '{print $1}' | head -1
  }
  # answer KEYS...: keys typed into the program's dialog, as a person does.
  answer() {
    local id
    id="$(dialog_window)"
    [ -n "$id" ] || { fail "no dialog window to answer"; return 1; }
    # Raised by the window manager, then given the keyboard: icewm alone
    # leaves it with the window below.
    xdotool windowactivate --sync "$id" 2>/dev/null
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool "$@"
  }
  # The name the report gets: the CLI's report of the same scenario tells it.
  proposed() {
    mkdir -p "$scratch/names"
    (cd "$scratch/names" && cli report --no-sign --simulate "$1" 2>/dev/null | tr -d '\r' | sed 's/\.pdf$//')
  }
  data="$root/tests/data"

  # signed: an identity set up with frostmark-cli.exe signs the report
  # frostmark.exe saves; a broken one refuses with a box and saves nothing.
  if [ "$check" = signed ]; then
    unregister_viewer
    cli signing create --subject 'CN=Cold room 3,O=Example Logistics' >/dev/null 2>&1 ||
      fail "signing create"
    (cd "$scratch" && cli signing export-certificate 2>/dev/null | tr -d '\r' >issuer.pem)
    start_gui "$data/sim/hex_blocks.json"
    if until_probe 60 texts; then
      answer key Return
      until_text 30 'saved as'
      answer key Return
    else
      fail "no save dialog with an identity set up"
    fi
    finish "$gui" || fail "frostmark.exe did not end after saving a signed report"
    saved="$(cd "$docs" && ls ./*.pdf 2>/dev/null | head -1)"
    if [ -n "$saved" ]; then
      cp "$docs/$saved" "$scratch/signed.pdf"
      (cd "$scratch" && cli validate --require-signature --trust issuer.pem signed.pdf) 2>&1 |
        tr -d '\r' >validate.out
      grep -qx 'signed.pdf: Signature trusted' validate.out || fail "the saved report: $(cat validate.out)"
      grep -qx 'signed.pdf: Signer: "CN=Cold room 3, O=Example Logistics"' validate.out ||
        fail "the saved report's signer: $(cat validate.out)"
      if command -v pdfsig >/dev/null; then
        pdfsig "$scratch/signed.pdf" 2>&1 | grep -q 'Signature Validation: Signature is Valid' ||
          fail "pdfsig: $(pdfsig "$scratch/signed.pdf" 2>&1)"
      fi
    else
      fail "no report saved with an identity set up: $(ls "$docs")"
    fi

    rm -f "$docs"/*.pdf
    for file in "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/frostmark/signing"/*; do
      echo broken >"$file"
    done
    start_gui "$data/sim/hex_blocks.json"
    if until_probe 60 texts; then
      grep -q '^The report cannot be signed: ' probe.out || fail "a broken identity: $(cat probe.out)"
      answer key Return
    else
      fail "no box for a broken identity"
    fi
    finish "$gui" || fail "frostmark.exe did not end after the box for a broken identity"
    ls "$docs"/*.pdf >/dev/null 2>&1 && fail "a broken identity saved $(ls "$docs")"
    [ "$failures" = 0 ] && echo "gui signed: all checks passed"
    [ "$failures" = 0 ]
    exit
  fi

  # A slow indicator: the ring turns while it is read, then the save dialog
  # proposes the report number in Documents; Enter takes it; the viewer gets it.
  register_viewer
  name="$(proposed "$data/windows/slow.json")"
  [ -n "$name" ] || fail "no proposed name for the slow indicator"
  start_gui "$data/windows/slow.json"
  for _ in $(seq 300); do
    xwininfo -root -tree | grep '"Frostmark-MU"' | grep -q ' 76x76+' && break
    sleep 0.1
  done
  ring_turns
  "$wine_run" "$probe" texts >/dev/null 2>&1 && fail "the save dialog came before the indicator was read"
  if until_probe 60 texts; then
    grep -qx "$name" probe.out || fail "the save dialog proposes: $(cat probe.out)"
    grep -qx "Documents" probe.out || fail "the save dialog starts elsewhere: $(cat probe.out)"
    answer key Return
  else
    fail "no save dialog for the slow indicator"
  fi
  finish "$gui" || fail "frostmark.exe did not end after saving"
  saved="$docs/$name.pdf"
  if [ -f "$saved" ]; then
    (cd "$docs" && cli validate "$name.pdf" >/dev/null 2>&1) || fail "the saved report does not validate"
  else
    fail "no $name.pdf in Documents: $(ls "$docs")"
  fi
  # The viewer may start after frostmark.exe ended.
  for _ in $(seq 100); do [ -s "$viewer_log" ] && break; sleep 0.1; done
  grep -qxF "C:\\users\\$(id -un)\\Documents\\$name.pdf" "$viewer_log" 2>/dev/null ||
    fail "the viewer got: $(cat "$viewer_log" 2>/dev/null)"

  # A name typed over the proposed one.
  rm -f "$viewer_log"
  start_gui "$data/sim/hex_blocks.json"
  if until_probe 60 texts; then
    answer key ctrl+a type "typed by hand"
    answer key Return
  else
    fail "no save dialog for the typed name"
  fi
  finish "$gui" || fail "frostmark.exe did not end after saving a typed name"
  [ -f "$docs/typed by hand.pdf" ] || fail "no report under the typed name: $(ls "$docs")"
  for _ in $(seq 100); do [ -s "$viewer_log" ] && break; sleep 0.1; done
  grep -q 'typed by hand.pdf' "$viewer_log" 2>/dev/null || fail "the viewer got: $(cat "$viewer_log" 2>/dev/null)"

  # No viewer: a box names the saved file.
  unregister_viewer
  rm -f "$docs"/*.pdf
  start_gui "$data/sim/hex_blocks.json"
  if until_probe 60 texts; then
    answer key Return
    until_text 30 'saved as'
    grep -q "The report was saved as .*Documents.*\.pdf\. Open it with a PDF viewer\." probe.out ||
      fail "without a viewer the box reads: $(cat probe.out)"
    answer key Return
  else
    fail "no save dialog without a viewer"
  fi
  finish "$gui" || fail "frostmark.exe did not end after the saved-file box"
  ls "$docs"/*.pdf >/dev/null 2>&1 || fail "nothing saved without a viewer"

  # Cancel: nothing written, the program ends.
  rm -f "$docs"/*.pdf
  start_gui "$data/sim/hex_blocks.json"
  if until_probe 60 texts; then
    answer key Escape
  else
    fail "no save dialog to cancel"
  fi
  finish "$gui" || fail "frostmark.exe did not end after Cancel"
  ls "$docs"/*.pdf >/dev/null 2>&1 && fail "Cancel saved $(ls "$docs")"

  # The failing indicators: their message, read back from the box, with the
  # advice of a refused open where the indicator refuses reading and writing
  # (another program holds it), and nothing about udev (a Linux matter).
  held="The indicator is in use by another program."
  while IFS='|' read -r scenario message advice; do
    start_gui "$data/$scenario"
    if until_probe 60 texts; then
      grep -qx "$message" probe.out || fail "$scenario: the box reads: $(cat probe.out)"
      if [ -n "$advice" ]; then
        grep -qF "$advice" probe.out || fail "$scenario: no advice in the box: $(cat probe.out)"
      else
        grep -qF "$held" probe.out && fail "$scenario: advice without cause: $(cat probe.out)"
      fi
      grep -qi 'udev' probe.out && fail "$scenario: Linux advice in the box: $(cat probe.out)"
      answer key Return
    else
      fail "$scenario: no message box"
    fi
    finish "$gui" || fail "$scenario: frostmark.exe did not end after its message"
  done <<'CASES'
hidraw/cli/none.json|Plug in the device before run or drag and drop the report for validation.
hidraw/cli/silent_config.json|Device error!
hidraw/cli/unplugged.json|Device error!
hidraw/cli/open_fails.json|Communicate error!|The indicator is in use by another program.
sim/not_started.json|The device was not started.
CASES
  ls "$docs"/*.pdf >/dev/null 2>&1 && fail "a failing indicator saved $(ls "$docs")"

  [ "$failures" = 0 ] && echo "gui device: all checks passed"
  [ "$failures" = 0 ]
  exit
fi

if [ "$check" = pick ]; then
  frostmark="$build/app/win32/frostmark.exe"
  mkdir picked
  cp "Отчёт.pdf" picked/valid.pdf
  # A changed byte in the middle of the report: its seal no longer holds.
  python3 - picked/valid.pdf picked/changed.pdf <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 2] ^= 1
open(sys.argv[2], "wb").write(data)
PY
  # read_boxes NAME COUNT: reads COUNT verdict boxes in turn into NAME.N,
  # answering each with OK.
  read_boxes() {
    local i previous=""
    for i in $(seq "$2"); do
      local end=$((SECONDS + 60))
      while [ "$SECONDS" -lt "$end" ]; do
        # The next box, not the one just answered while it goes.
        until_probe 60 texts && [ "$(cat probe.out)" != "$previous" ] && break
        sleep 0.2
      done
      [ "$(cat probe.out)" != "$previous" ] || { fail "$1: no box $i"; return 1; }
      cp probe.out "$1.$i"
      previous="$(cat probe.out)"
      "$wine_run" "$probe" press ok
    done
  }

  # Dropped on the program: a box for each report, in turn.
  (cd picked && "$wine_run" "$frostmark" valid.pdf changed.pdf) &
  gui=$!
  read_boxes dropped 2
  finish "$gui" || fail "frostmark.exe did not end with status 0 after two verdicts"
  { grep -qx "Validation successfull!" dropped.1 && grep -qx "valid.pdf" dropped.1; } ||
    fail "the first verdict reads: $(cat dropped.1)"
  { grep -qx "The report is invalid!" dropped.2 && grep -qx "changed.pdf" dropped.2; } ||
    fail "the second verdict reads: $(cat dropped.2)"

  # Picked: the dialog's folder typed into its name field, then both names.
  "$wine_run" "$frostmark" --pick &
  gui=$!
  title="Validate a report"
  if until_probe 60 texts "$title"; then
    grep -qx "Adobe PDF (\*.PDF)" probe.out || fail "the open dialog's filter: $(cat probe.out)"
    id="$(xwininfo -root -tree | grep "\"$title\"" | awk '{print $1}' | head -1)"
    xdotool windowactivate --sync "$id" 2>/dev/null
    xdotool windowfocus --sync "$id" 2>/dev/null
    picked_win="Z:${scratch//\//\\}\\picked\\"
    xdotool type --delay 20 "$picked_win"
    xdotool key Return
    sleep 1
    xdotool key ctrl+a type --delay 20 '"valid.pdf" "changed.pdf"'
    xdotool key Return
    read_boxes picked 2
    for i in 1 2; do
      diff -q "picked.$i" "dropped.$i" >/dev/null ||
        fail "picked verdict $i reads: $(cat "picked.$i"), dropped: $(cat "dropped.$i")"
    done
  else
    fail "no open dialog"
  fi
  finish "$gui" || fail "frostmark.exe did not end with status 0 after the picked reports"

  # Cancelled: no box, status 0.
  "$wine_run" "$frostmark" --pick &
  gui=$!
  if until_probe 60 texts "$title"; then
    "$wine_run" "$probe" press cancel "$title"
  else
    fail "no open dialog to cancel"
  fi
  finish "$gui" || fail "frostmark.exe did not end with status 0 after the dialog was cancelled"
  "$wine_run" "$probe" texts >/dev/null 2>&1 && fail "a box after Cancel"

  # A wildcard typed at cmd's prompt names the same reports, sorted.
  (cd picked && "$wine_run" cmd /c "Z:${frostmark//\//\\}" '*.pdf') &
  gui=$!
  read_boxes wildcard 2
  finish "$gui" || fail "frostmark.exe *.pdf did not end with status 0"
  { diff -q dropped.2 wildcard.1 >/dev/null && diff -q dropped.1 wildcard.2 >/dev/null; } ||
    fail "frostmark.exe *.pdf showed: $(cat wildcard.1 wildcard.2)"

  # A usage error: its text in a box, and status 64.
  "$wine_run" "$frostmark" --bogus picked/valid.pdf 2>/dev/null &
  gui=$!
  if until_probe 60 texts; then
    { grep -qx "frostmark: unknown option '--bogus'" probe.out &&
      grep -qx "frostmark: Try 'frostmark --help' for more information." probe.out; } ||
      fail "the usage box reads: $(cat probe.out)"
    "$wine_run" "$probe" press ok
  else
    fail "no usage box"
  fi
  finish "$gui"
  status=$?
  [ "$status" = 64 ] || fail "a usage error ended with status $status"

  [ "$failures" = 0 ] && echo "gui pick: all checks passed"
  [ "$failures" = 0 ]
  exit
fi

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
