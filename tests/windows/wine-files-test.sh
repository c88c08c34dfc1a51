#!/usr/bin/env bash
# The Windows frostmark-cli.exe under wine against the Windows rules of saving
# and of its standard output: a read-only file is never replaced, a replaced
# file keeps its hidden and system attributes, a device name (NUL, CON) is no
# place for a report, output that cannot be written ends with status 74, and
# a saved report is never handed to our own programs as its PDF viewer.
#
#   wine-files-test.sh CHECK WINDOWS_BUILD_DIR
#
# CHECK: read-only | replace | devices | output | viewer.
set -uo pipefail
# English messages, whatever the runner's language.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE LC_MESSAGES

check="$1"
win_build="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
wine_run="$root/scripts/wine-run"
cli_exe="$win_build/cli/frostmark-cli.exe"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# expect STATUS COMMAND...: runs the command, its output in out/err, and checks its status.
expect() {
  local want="$1"
  shift
  "$@" >out 2>err </dev/null
  local got=$?
  if [ "$got" != "$want" ]; then
    fail "$* exited $got, expected $want; stderr: $(head -c 400 err)"
  fi
}
win() { "$wine_run" "$cli_exe" "$@"; }
# The path of a host file as wine's programs name it (drive Z:).
windows_path() { local path; path="$(realpath -m "$1")"; echo "Z:${path//\//\\}"; }
# Runs the command with its standard output a pipe whose reading end is already
# closed, so that its first write fails whenever it comes; prints the status.
into_closed_pipe() {
  python3 -c 'import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.call(sys.argv[1:], stdout=w, stdin=subprocess.DEVNULL))' "$@"
}

case "$check" in
  read-only)
    # FILE_ATTRIBUTE_READONLY, set as a Windows user sets it (attrib +R).
    printf 'the old report' >kept.pdf
    cp kept.pdf before.pdf
    "$wine_run" cmd /c attrib +R kept.pdf >/dev/null 2>&1 </dev/null
    "$wine_run" cmd /c attrib kept.pdf </dev/null 2>/dev/null | grep -q 'R.*kept.pdf' ||
      fail "attrib +R did not make kept.pdf read-only"
    expect 7 win report --simulate builtin --force -o kept.pdf
    grep -qx 'frostmark-cli: The report could not be saved to kept.pdf: Permission denied' err ||
      fail "a read-only file with --force: $(cat err)"
    cmp -s kept.pdf before.pdf || fail "the read-only file was changed"
    expect 7 win report --simulate builtin -o kept.pdf
    grep -q 'kept.pdf: File exists' err || fail "a read-only file without --force: $(cat err)"
    [ "$(find . -mindepth 1 | sort | tr '\n' ' ')" = "./before.pdf ./err ./kept.pdf ./out " ] ||
      fail "files were left beside it: $(find . -mindepth 1 | sort | tr '\n' ' ')"
    # Without the attribute, the same --force replaces it: the attribute refused it.
    "$wine_run" cmd /c attrib -R kept.pdf >/dev/null 2>&1 </dev/null
    expect 0 win report --simulate builtin --force -o kept.pdf
    expect 0 win validate kept.pdf
    ;;
  replace)
    # Hidden and system, set as a Windows user sets them (attrib), stay with
    # the name when --force replaces the file, named as given or in full;
    # a file without them gets none.
    attributes() { "$wine_run" cmd /c attrib "$1" </dev/null 2>/dev/null | tr -d '\r' | cut -c1-12 | tr -d ' '; }
    for name in kept.pdf "$(windows_path "$PWD")\\full.pdf"; do
      file="${name##*\\}"
      printf 'the old report' >"$file"
      "$wine_run" cmd /c attrib +H "$file" >/dev/null 2>&1 </dev/null
      "$wine_run" cmd /c attrib +S "$file" >/dev/null 2>&1 </dev/null
      before="$(attributes "$file")"
      [[ "$before" == *S* && "$before" == *H* ]] || fail "attrib did not make $file hidden and system: $before"
      expect 0 win report --simulate builtin --force -o "$name"
      [ "$(attributes "$file")" = "$before" ] || fail "$name replaced: attributes $(attributes "$file"), were $before"
      expect 0 win validate "$file"
    done
    printf 'the old report' >plain.pdf
    expect 0 win report --simulate builtin --force -o plain.pdf
    [ "$(attributes plain.pdf)" = A ] || fail "plain.pdf replaced: attributes $(attributes plain.pdf)"
    leftover="$(find . -name '.frostmark-*')"
    [ -z "$leftover" ] || fail "temporary files were left: $leftover"
    ;;
  devices)
    # A device name is a device in every folder and with any extension; it is
    # refused before anything is written.
    mkdir sub
    for name in NUL nul NUL.pdf 'sub\NUL'; do
      expect 7 win report --simulate builtin --force -o "$name"
      grep -qxF "frostmark-cli: The report could not be saved to $name: Not a regular file" err ||
        fail "report -o $name: $(cat err)"
    done
    # wine without a console cannot open CON at all (Input/output error); the
    # report is refused either way.
    expect 7 win report --simulate builtin --force -o CON
    grep -q '^frostmark-cli: The report could not be saved to CON: ' err ||
      fail "report -o CON: $(cat err)"
    expect 5 win validate NUL
    grep -qx 'frostmark-cli: NUL: not a regular file' err || fail "validate NUL: $(cat err)"
    [ "$(find . -mindepth 1 | sort | tr '\n' ' ')" = "./err ./out ./sub " ] ||
      fail "a file was made: $(find . -mindepth 1 | sort | tr '\n' ' ')"
    ;;
  output)
    # A closed pipe: each command whose standard output is its result.
    expect 0 win report --simulate builtin -o report.pdf
    for command in "report --simulate builtin -o -" "dump --simulate builtin" \
      "validate report.pdf" "validate --json report.pdf" "help"; do
      # shellcheck disable=SC2086 # the words of the command
      into_closed_pipe "$wine_run" "$cli_exe" $command 2>err
      status=$?
      [ "$status" = 74 ] || fail "$command into a closed pipe exited $status; stderr: $(cat err)"
      grep -q '^frostmark-cli: cannot write to standard output: ' err ||
        fail "$command into a closed pipe said: $(cat err)"
    done
    # A full disk.
    win validate --json report.pdf >/dev/full 2>err </dev/null
    status=$?
    [ "$status" = 74 ] || fail "validate onto a full disk exited $status"
    grep -qx 'frostmark-cli: cannot write to standard output: No space left on device' err ||
      fail "validate onto a full disk said: $(cat err)"
    ;;
  viewer)
    # A prefix of its own: its .pdf association is this check's to change.
    export WINEPREFIX="$scratch/prefix"
    trap 'wineserver -k 2>/dev/null; rm -rf "$scratch"' EXIT
    "$wine_run" cmd /c exit >/dev/null 2>&1
    probe="$win_build/tests/windows/frostmark-window-probe.exe"
    log="$scratch/viewer.log"
    mkdir viewers
    # viewer NAME: the shell opens a PDF with a program of that file name (the
    # probe, copied, records what it is handed). The machine's classes: wine
    # registers .pdf there, for its browser.
    viewer() {
      cp "$probe" "viewers/$1"
      "$wine_run" reg add 'HKLM\Software\Classes\.pdf' /ve /d FrostmarkTestViewer /f >/dev/null 2>&1
      "$wine_run" reg add 'HKLM\Software\Classes\FrostmarkTestViewer\shell\open\command' /ve \
        /d "\"$(windows_path "viewers/$1")\" record \"$(windows_path "$log")\" \"%1\"" /f >/dev/null 2>&1
    }
    saved_no_viewer='frostmark-cli: The report was saved as report.pdf. Open it with a PDF viewer.'
    # Our own programs, however the name is written: a report handed to them
    # would be validated, not shown, so the report is saved and named instead.
    for own in frostmark.exe FROSTMARK.EXE frostmark-demo.exe; do
      viewer "$own"
      expect 0 win report --simulate builtin --open --force -o report.pdf
      grep -qxF "$saved_no_viewer" <(tr -d '\r' <err) || fail "$own as the viewer: $(cat err)"
    done
    # Any other program is the viewer it is meant to be.
    viewer viewer.exe
    expect 0 win report --simulate builtin --open --force -o report.pdf
    grep -qF 'Open it with a PDF viewer' err && fail "viewer.exe as the viewer: $(cat err)"
    for _ in $(seq 100); do [ -s "$log" ] && break; sleep 0.1; done
    # Only viewer.exe was started (the others would have had time by now).
    [ "$(tr -d '\r' <"$log" 2>/dev/null)" = "$(windows_path "$PWD/report.pdf")" ] ||
      fail "the viewers got: $(cat "$log" 2>/dev/null)"
    ;;
  *)
    echo "unknown check $check" >&2
    exit 64
    ;;
esac

if [ "$failures" != 0 ]; then
  echo "$failures failure(s) in $check" >&2
  exit 1
fi
echo "$check: passed"
