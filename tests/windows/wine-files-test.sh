#!/usr/bin/env bash
# The Windows frostmark-cli.exe under wine against the Windows rules of saving
# and of its standard output: a read-only file is never replaced, a device name
# (NUL, CON) is no place for a report, and output that cannot be written ends
# with status 74.
#
#   wine-files-test.sh CHECK WINDOWS_BUILD_DIR
#
# CHECK: read-only | devices | output.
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
