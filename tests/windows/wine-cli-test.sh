#!/usr/bin/env bash
# The Windows frostmark-cli.exe under wine against its command-line contract,
# and beside the Linux build: reports made on either validate on the other, and
# the same scenario with a pinned clock gives the same bytes on both.
#
#   wine-cli-test.sh CHECK WINDOWS_BUILD_DIR LINUX_BUILD_DIR
#
# CHECK: contract | cross | locale | same-bytes. Exit 77 (skipped) when a check
# needs the Linux build (or faketime) and it is not there.
#
# locale: with a time zone that has summer time and the user's regional
# settings a decimal comma and the day first (wine's registry), the times of
# dump, the report's page, its data, validate's "Made" line and a signature's
# appearance take each instant's own offset, as the Linux build's do, and the
# page writes numbers and dates as the user does.
set -uo pipefail
# The programs take their language from the environment (wine hands it on):
# English here, whatever the runner's; a check that wants Russian says so.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE LC_MESSAGES

check="$1"
win_build="$2"
linux_build="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
data="$root/tests/data"
wine_run="$root/scripts/wine-run"
cli_exe="$win_build/cli/frostmark-cli.exe"
sample_exe="$win_build/tests/report/frostmark-report-sample.exe"
linux_cli="$linux_build/cli/frostmark-cli"
linux_sample="$linux_build/tests/report/frostmark-report-sample"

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
  "$@" >out 2>err
  local got=$?
  if [ "$got" != "$want" ]; then
    fail "$* exited $got, expected $want; stderr: $(head -c 400 err)"
  fi
}
win() { "$wine_run" "$cli_exe" "$@"; }
need_linux() {
  if [ ! -x "$1" ]; then
    echo "skipped: $1 is not built (cmake --preset default && cmake --build --preset default)"
    exit 77
  fi
}

case "$check" in
  contract)
    expect 0 win --version
    grep -qx "frostmark-cli 1.0.129" out || fail "--version printed $(cat out)"
    expect 0 win help
    grep -q '^Usage:' out || fail "help printed no usage"
    expect 64 win validate --no-such-option
    grep -q '^frostmark-cli: ' err || fail "a usage error without the program's prefix: $(cat err)"

    # A report from the simulated indicator: saved under the proposed name, the name printed.
    expect 0 win report --simulate builtin
    report="$(tr -d '\r\n' <out)"
    [ -f "$report" ] || fail "report printed '$report', which is not there"
    expect 0 win validate "$report"
    grep -qx "$report: Validation successfull!" out || fail "validate printed $(cat out)"
    # The same verdict for a Russian user.
    LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 LANGUAGE=ru expect 0 win validate "$report"
    grep -qx "$report: Валидация пройдена успешно!" out || fail "validate in Russian printed $(cat out)"

    # A name in Cyrillic, from the wide-character command line.
    cp "$report" "Отчёт №1.pdf"
    expect 0 win validate "Отчёт №1.pdf"
    grep -qx "Отчёт №1.pdf: Validation successfull!" out || fail "Cyrillic name: $(cat out)"
    expect 0 win report --simulate builtin -o "Новый.pdf"
    [ -f "Новый.pdf" ] || fail "report -o with a Cyrillic name saved nothing"

    # Wildcards: cmd passes them on, and the program expands them as Windows
    # programs do; a quoted one, or one that matches nothing, stays a name.
    mkdir wild
    cp "$report" wild/a.pdf && cp "$report" wild/b.PDF && cp "$report" "wild/Отчёт 1.pdf"
    cp "$report" "wild/Отчёт 2.pdf" && echo note >wild/note.txt && mkdir wild/sub && cp "$report" wild/sub/c.pdf
    cp "$cli_exe" wild/
    printf '%s\r\n' '@echo off' 'frostmark-cli.exe validate *.pdf' 'echo status %errorlevel%' \
      'frostmark-cli.exe validate "*.pdf" none*.pdf sub\?.pdf' 'echo status %errorlevel%' >wild/check.cmd
    # Only the verdicts: the lines beneath a valid one (simulated, number,
    # creation time, the indicator's serial and verdict) are validate's own
    # tests' to check.
    (cd wild && "$wine_run" cmd /c check.cmd 2>&1) | tr -d '\r' |
      grep -Ev ': (Made |Report No\. |Indicator )' >wild.out
    printf '%s\n' 'a.pdf: Validation successfull!' 'b.PDF: Validation successfull!' \
      'Отчёт 1.pdf: Validation successfull!' 'Отчёт 2.pdf: Validation successfull!' 'status 0' \
      'frostmark-cli: *.pdf: not found' '*.pdf: The report is invalid!' \
      'frostmark-cli: none*.pdf: not found' 'none*.pdf: The report is invalid!' \
      'sub\c.pdf: Validation successfull!' 'status 5' >wild.expected
    diff <(sort wild.expected) <(sort wild.out) >&2 || fail "wildcards from cmd: $(cat wild.out)"
    # A batch file is read in the OEM code page: the Cyrillic pattern comes
    # through cmd's own command line.
    (cd wild && "$wine_run" cmd /c frostmark-cli.exe validate 'Отчёт*.pdf') >out 2>err ||
      fail "Отчёт*.pdf from cmd: $(cat err)"
    [ "$(tr -d '\r' <out | grep -Ev ': (Made |Report No\. |Indicator )')" = $'Отчёт 1.pdf: Validation successfull!\nОтчёт 2.pdf: Validation successfull!' ] ||
      fail "Отчёт*.pdf from cmd: $(cat out)"

    # The table of many reports: *.pdf expanded by the program, Cyrillic names
    # as UTF-8 rows after the byte order mark, CRLF after each row.
    printf '%s\r\n' '@echo off' 'frostmark-cli.exe validate --csv *.pdf > table.csv' \
      'echo status %errorlevel%' >wild/table.cmd
    (cd wild && "$wine_run" cmd /c table.cmd 2>&1) | tr -d '\r' >table.out
    [ "$(cat table.out)" = "status 0" ] || fail "validate --csv *.pdf: $(cat table.out)"
    python3 - wild/table.csv <<'PY' || fail "validate --csv *.pdf wrote $(head -c 600 wild/table.csv)"
import csv, io, sys
raw = open(sys.argv[1], "rb").read()
assert raw.startswith(b"\xef\xbb\xbf"), raw[:8]
assert raw.count(b"\r\n") == 5, raw.count(b"\r\n")
rows = list(csv.DictReader(io.StringIO(raw[3:].decode("utf-8"), newline="")))
names = sorted(r["name"] for r in rows)
assert names == sorted(["a.pdf", "b.PDF", "Отчёт 1.pdf", "Отчёт 2.pdf"]), names
for r in rows:
    assert (r["verdict"], r["report_number"], r["indicator_serial"]) == ("valid", "b4e1-14", "B4E1"), r
    assert r["simulated"] == "true" and r["zone_0_verdict"] in ("OK", "VIOLATION"), r
PY

    # An existing file is kept without --force and replaced with it.
    cp "$report" before.pdf
    echo "not a report" >keep.pdf
    expect 7 win report --simulate builtin -o keep.pdf
    [ "$(cat keep.pdf)" = "not a report" ] || fail "keep.pdf was replaced without --force"
    grep -q 'File exists' err || fail "no reason for the refusal: $(cat err)"
    expect 0 win report --simulate builtin -o keep.pdf --force
    expect 0 win validate keep.pdf
    compgen -G '.frostmark-*' >/dev/null && fail "a temporary file was left behind: $(ls -a)"
    mkdir folder
    expect 7 win report --simulate builtin -o folder
    grep -q 'Is a directory' err || fail "saving over a folder: $(cat err)"

    # Standard output and standard input carry the report byte for byte.
    "$wine_run" "$cli_exe" report --simulate builtin -o - >stdout.pdf 2>err ||
      fail "report -o - failed: $(cat err)"
    head -c 5 stdout.pdf | grep -q '%PDF-' || fail "report -o - wrote no PDF"
    expect 0 win validate - <stdout.pdf
    grep -qx -- "-: Validation successfull!" out || fail "validate - printed $(cat out)"

    # Verdicts and reasons, one JSON document.
    printf 'x' >>before.pdf
    expect 5 win validate --json "$report" before.pdf missing.pdf folder
    tr -d '\r' <out >verdicts.json
    python3 - verdicts.json "$report" <<'PY' || fail "validate --json: $(cat verdicts.json)"
import json, sys
doc = json.load(open(sys.argv[1]))
files = [(f["name"], f["verdict"], f["reason"]) for f in doc["files"]]
assert files == [(sys.argv[2], "valid", None), ("before.pdf", "invalid", "seal does not match"),
                 ("missing.pdf", "invalid", "not found"), ("folder", "invalid", "not a regular file")], files
assert doc["valid"] is False
PY

    # Exit statuses of the device commands.
    expect 6 win report --simulate "$data/sim/not_started.json"
    echo '{"devices": []}' >none.json
    expect 3 win report --simulate none.json
    expect 3 win dump --simulate none.json
    expect 0 win dump --json --simulate "$data/sim/hex_blocks.json"
    expect 64 win report --simulate missing.json

    # The real HID backend: wine's HID stack may refuse (hid_init); never a crash.
    win report -o real.pdf >out 2>err
    status=$?
    case "$status" in
      1 | 2 | 3) ;;
      *) fail "report through the real HID backend exited $status: $(head -c 400 err)" ;;
    esac
    grep -qi 'unhandled exception\|wine: ' err && fail "report through the real HID backend crashed: $(head -c 400 err)"
    ;;

  cross)
    need_linux "$linux_cli"
    expect 0 win report --simulate builtin -o windows.pdf
    "$linux_cli" report --simulate builtin -o linux.pdf >/dev/null 2>err || fail "Linux report: $(cat err)"
    expect 0 "$linux_cli" validate windows.pdf
    expect 0 win validate linux.pdf
    cp linux.pdf "Отчёт из Linux.pdf"
    expect 0 win validate "Отчёт из Linux.pdf"
    cp windows.pdf "Отчёт из Windows.pdf"
    expect 0 "$linux_cli" validate "Отчёт из Windows.pdf"
    # The same verdicts in the same JSON.
    printf 'x' >>linux.pdf
    "$linux_cli" validate --json windows.pdf linux.pdf missing.pdf >linux.json 2>/dev/null
    win validate --json windows.pdf linux.pdf missing.pdf 2>/dev/null | tr -d '\r' >windows.json
    cmp -s linux.json windows.json || fail "validate --json differs: $(diff linux.json windows.json)"
    # The same table, and the same data inside the reports.
    "$linux_cli" validate --csv windows.pdf linux.pdf missing.pdf >linux.csv 2>/dev/null
    win validate --csv windows.pdf linux.pdf missing.pdf >windows.csv 2>/dev/null
    cmp -s linux.csv windows.csv || fail "validate --csv differs: $(diff linux.csv windows.csv)"
    pdfdetach -save 1 -o windows-data.json windows.pdf || fail "pdfdetach found no data in windows.pdf"
    "$linux_cli" report --simulate builtin -o linux2.pdf >/dev/null 2>err || fail "Linux report: $(cat err)"
    pdfdetach -save 1 -o linux-data.json linux2.pdf || fail "pdfdetach found no data in linux2.pdf"
    cmp -s linux-data.json windows-data.json ||
      fail "the data inside the reports differs: $(diff linux-data.json windows-data.json | head -20)"
    ;;

  locale)
    need_linux "$linux_cli"
    command -v faketime >/dev/null || { echo "skipped: no faketime"; exit 77; }
    # A prefix of its own: its regional settings are this check's to change.
    export WINEPREFIX="$scratch/prefix"
    trap 'wineserver -k 2>/dev/null; rm -rf "$scratch"' EXIT
    # Central European time by its rule, for both programs (no time-zone
    # database needed): summer time (+02:00) until 25 October 2026, 01:00
    # UTC. The built-in indicator started on 5 October and was last read on 4
    # November: its times fall on both sides.
    export TZ='CET-1CEST,M3.5.0,M10.5.0/3'
    "$wine_run" cmd /c exit >/dev/null 2>&1
    # The user's regional settings as Windows keeps them: a decimal comma and
    # the day first.
    intl='HKCU\Control Panel\International'
    "$wine_run" reg add "$intl" /v sDecimal /d , /f >/dev/null 2>&1
    "$wine_run" reg add "$intl" /v sShortDate /d dd.MM.yyyy /f >/dev/null 2>&1
    # at TIME COMMAND...: the command with the clock moved to TIME (local), in
    # a wine server of its own that ends with it. Moved by the same amount in
    # every process, so that the server's clock and its programs' agree.
    at() {
      local offset
      offset=$(($(date -d "$1" +%s) - $(date +%s)))
      shift
      [ "$offset" -ge 0 ] && offset="+$offset"
      wineserver -k 2>/dev/null
      FROSTMARK_WINE_PERSIST=0 faketime -f "${offset}s" "$@"
      local status=$?
      wineserver -w
      return "$status"
    }

    # The indicator's times in local time with each one's own offset, as the
    # Linux build gives them.
    expect 0 win dump --simulate builtin
    tr -d '\r' <out | grep -E '^  (Start|First reading|Last reading|Violation) ' >win.times
    "$linux_cli" dump --simulate builtin | grep -E '^  (Start|First reading|Last reading|Violation) ' >linux.times
    diff linux.times win.times >&2 || fail "dump's times differ from Linux's"
    grep -q '^  Start  .* local 2026-10-05T09:42:00+02:00 ' win.times || fail "summer time: $(cat win.times)"
    grep -q '^  Last reading  .* local 2026-11-04T08:43:00+01:00 ' win.times || fail "winter time: $(cat win.times)"
    expect 0 win dump --json --simulate builtin
    tr -d '\r' <out >win.json
    "$linux_cli" dump --json --simulate builtin >linux.json
    cmp -s linux.json win.json || fail "dump --json differs: $(diff linux.json win.json | head -20)"

    # A report made in summer and one made in winter: the page's time zone is
    # the offset of its day; its times and numbers as the user writes them.
    for season in "summer|2027-07-01 12:00:00|01.07.2027|GMT+02" "winter|2027-01-15 12:00:00|15.01.2027|GMT+01"; do
      IFS='|' read -r name when day zone <<<"$season"
      at "$when" "$wine_run" "$cli_exe" report --simulate builtin -o "$name.pdf" >/dev/null 2>err ||
        fail "report in $name: $(cat err)"
      pdftotext -layout "$name.pdf" "$name.txt" || { fail "pdftotext $name.pdf"; continue; }
      for wanted in "Time zone: $zone" 'First Reading: 05.10.2026 09:43' 'Violation fixed: 29.10.2026 13:56' \
        'Last Reading: 04.11.2026 08:43' 'Elapsed Time: 720,0 hrs.' 'above +45,0 degC' '1,00 hrs.'; do
        grep -qF -- "$wanted" "$name.txt" || fail "$name.pdf has no '$wanted': $(head -c 3000 "$name.txt")"
      done
      # Validated later (now, whenever that is), the report was made at that
      # day's local time.
      expect 0 win validate "$name.pdf"
      grep -qE "^$name\\.pdf: Made ${day//./\\.} 12:0[0-9]:[0-9]{2}$" <(tr -d '\r' <out) ||
        fail "$name.pdf: $(cat out)"
      # The data inside, with local times, as the Linux build's of the same.
      pdfdetach -save 1 -o "$name-data.json" "$name.pdf" || fail "pdfdetach found no data in $name.pdf"
    done
    "$linux_cli" report --simulate builtin -o linux.pdf >/dev/null 2>err || fail "Linux report: $(cat err)"
    pdfdetach -save 1 -o linux-data.json linux.pdf || fail "pdfdetach found no data in linux.pdf"
    cmp -s linux-data.json summer-data.json ||
      fail "the data inside the reports differs: $(diff linux-data.json summer-data.json | head -20)"

    # A report signed in summer: the signature's appearance on the page says
    # when in UTC and in local time with that day's offset. From an indicator
    # (virtual devices): a simulated one's report is never signed; asked once
    # more where the busy machine's pipe missed the indicator's answer.
    win signing create --subject 'CN=Cold Room 3' >/dev/null 2>err || fail "signing create: $(cat err)"
    for _ in 1 2; do
      FROSTMARK_WINDOWS_BUILD_DIR="$win_build" at '2027-07-01 12:00:00' \
        "$root/scripts/wine-with-virtual-indicator" builtin -- "$wine_run" "$cli_exe" report -o signed.pdf \
        >/dev/null 2>err
      status=$?
      [ "$status" = 2 ] || break
    done
    [ "$status" = 0 ] || fail "signed report: $(cat err)"
    pdftotext signed.pdf signed.txt || fail "pdftotext signed.pdf"
    grep -qE '^Signed at: 2027-07-01 10:0[0-9]:[0-9]{2} UTC, local time 2027-07-01 12:0[0-9]:[0-9]{2} \(UTC\+02:00\)$' \
      signed.txt || fail "the signature's appearance: $(grep -a 'Signed at' signed.txt)"
    ;;

  same-bytes)
    need_linux "$linux_sample"
    for scenario in builtin "$data/sim/hex_blocks.json"; do
      "$linux_sample" "$scenario" linux.pdf || fail "Linux sample of $scenario"
      "$wine_run" "$sample_exe" "$scenario" windows.pdf || fail "Windows sample of $scenario"
      if ! cmp linux.pdf windows.pdf; then
        fail "the reports of $scenario differ"
        pdftotext -layout linux.pdf linux.txt && pdftotext -layout windows.pdf windows.txt &&
          diff linux.txt windows.txt | head -20 >&2
      fi
    done
    ;;
  *)
    echo "unknown check $check" >&2
    exit 64
    ;;
esac

[ "$failures" = 0 ] && echo "$check: all checks passed"
[ "$failures" = 0 ]
