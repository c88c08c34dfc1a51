#!/usr/bin/env bash
# Signing with the Windows frostmark-cli.exe under wine, beside the Linux build:
# the identity set up, shown, exported and imported; reports signed on either
# platform validate on the other with the same lines and the same JSON; paths
# shown as Windows writes them.
#
#   wine-signing-cli-test.sh CHECK WINDOWS_BUILD_DIR LINUX_BUILD_DIR
#
# CHECK: identity | cross | paths | prompt. Each runs in a wine prefix of its
# own, so that the user's identity there is the test's alone. Exit 77
# (skipped) when a check needs the Linux build and it is not there.
set -uo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
unset LANGUAGE LC_MESSAGES

check="$1"
win_build="$2"
linux_build="$3"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
wine_run="$root/scripts/wine-run"
cli_exe="$win_build/cli/frostmark-cli.exe"
linux_cli="$linux_build/cli/frostmark-cli"

scratch="$(mktemp -d)"
export WINEPREFIX="$scratch/prefix"
trap 'wineserver -k 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/work" "$scratch/linux-data"
cd "$scratch/work" || exit 1
"$wine_run" cmd /c exit >/dev/null 2>&1
local_data="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local"
windows_identity="C:\\users\\$(id -un)\\AppData\\Local\\frostmark\\signing"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# expect STATUS COMMAND...: runs the command, its output in out/err (line ends
# as Linux writes them), and checks its status.
expect() {
  local want="$1"
  shift
  "$@" >out 2>err
  local got=$?
  sed -i 's/\r$//' out err
  [ "$got" = "$want" ] || fail "$* exited $got, expected $want; stderr: $(head -c 400 err)"
}
win() { "$wine_run" "$cli_exe" "$@"; }
linux() { XDG_DATA_HOME="$scratch/linux-data" "$linux_cli" "$@"; }
# shellcheck source=tests/windows/win-measured.sh
. "$root/tests/windows/win-measured.sh"
linux_measured() {
  XDG_DATA_HOME="$scratch/linux-data" FROSTMARK_BUILD_DIR="$linux_build" \
    "$root/scripts/with-virtual-indicator" builtin -- "$linux_cli" "$@"
}
need_linux() {
  [ -x "$linux_cli" ] || { echo "skipped: $linux_cli is not built"; exit 77; }
}
# A key and certificate made by the host's openssl, as a PKCS#12 file with a passphrase.
make_pkcs12() {
  openssl req -x509 -newkey rsa:2048 -nodes -keyout depot.key -out depot.pem -days 30 \
    -subj '/CN=Depot 4/O=Example Org' 2>/dev/null &&
    openssl pkcs12 -export -inkey depot.key -in depot.pem -out depot.p12 -passout pass:s3cret &&
    printf 's3cret\r\n' >passphrase && printf 'secret\n' >wrong
}
# same_verdicts ARGS...: validate prints the same lines, the same status and the
# same JSON on Linux and under wine. A valid report's "Made" line shows its
# time in each system's own short date format (C here, wine's en-US there), so
# the lines are compared without it; the JSON holds the time in UTC.
same_verdicts() {
  local linux_status win_status
  linux validate "$@" >linux.out 2>linux.err
  linux_status=$?
  win validate "$@" 2>win.err | tr -d '\r' >win.out
  win_status=${PIPESTATUS[0]}
  [ "$linux_status" = "$win_status" ] || fail "validate $*: status $linux_status on Linux, $win_status on Windows"
  diff <(grep -v ': Made ' linux.out) <(grep -v ': Made ' win.out) >&2 ||
    fail "validate $*: the lines differ"
  linux validate --json "$@" >linux.json 2>/dev/null
  win validate --json "$@" 2>/dev/null | tr -d '\r' >win.json
  cmp -s linux.json win.json || fail "validate --json $*: $(diff linux.json win.json)"
}

if [ "$check" = paths ] || [ "$check" = prompt ]; then
  command -v script >/dev/null || { echo "skipped: no script (util-linux) for a terminal"; exit 77; }
fi
case "$check" in
  identity)
    expect 64 win signing show
    grep -q 'no signing identity is set up' err || fail "show without an identity: $(cat err)"
    expect 0 win signing create --subject 'CN=Cold room 3,O=Example\, Ltd' --days 30
    grep -qx 'Subject: CN=Cold room 3, O="Example, Ltd"' out || fail "create printed $(cat out)"
    # In the local (not roaming) application data, the key protected by the
    # system: nothing of it in the clear.
    [ -n "$(ls -A "$local_data/frostmark/signing" 2>/dev/null)" ] ||
      fail "no identity in $local_data/frostmark/signing"
    [ -e "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/frostmark/signing" ] &&
      fail "an identity in the roaming profile"
    grep -rqa 'PRIVATE KEY' "$local_data/frostmark/signing" && fail "the private key lies there in the clear"
    # Never replaced by accident; the identity's place named as Windows writes it.
    expect 7 win signing create --subject CN=Other
    grep -qF "a signing identity is already set up ($windows_identity\\" err ||
      fail "create over an identity: $(cat err)"
    expect 0 win signing show
    cp out shown
    expect 0 win signing export-certificate
    cp out exported.pem
    fingerprint="$(openssl x509 -in exported.pem -noout -fingerprint -sha256 | cut -d= -f2)"
    [ -n "$fingerprint" ] || fail "export-certificate wrote no certificate: $(cat exported.pem)"
    grep -qx "SHA-256 fingerprint to compare: $fingerprint" shown || fail "show: $(cat shown), exported $fingerprint"
    openssl x509 -in exported.pem -noout -subject | grep -q 'CN *= *Cold room 3' ||
      fail "the exported certificate is not the identity's issuer"

    # A report made now is signed, and poppler reads the signature.
    expect 0 win_measured report -o signed.pdf
    expect 0 win validate --trust exported.pem --require-signature signed.pdf
    grep -qx 'signed.pdf: Signature trusted' out || fail "validate printed $(cat out)"
    # A certificate in a folder named in Cyrillic, given as Windows names it.
    mkdir Сертификаты && cp exported.pem Сертификаты/Сертификат.pem
    trust="Z:${PWD//\//\\}\\Сертификаты\\Сертификат.pem"
    expect 0 win validate --trust "$trust" --require-signature signed.pdf
    grep -qx 'signed.pdf: Signature trusted' out || fail "--trust $trust: $(cat out)"
    grep -qF "($trust)" out || fail "--trust $trust is not named as given: $(cat out)"
    if command -v pdfsig >/dev/null; then
      pdfsig signed.pdf >pdfsig.out 2>&1
      grep -q 'Signature Validation: Signature is Valid' pdfsig.out || fail "pdfsig: $(cat pdfsig.out)"
    fi

    # An identity from a PKCS#12 file made elsewhere; a wrong passphrase changes nothing.
    make_pkcs12 || fail "openssl could not make a PKCS#12 file"
    expect 0 win signing remove
    expect 64 win signing import depot.p12 --passphrase-file wrong
    expect 64 win signing show
    expect 0 win signing import depot.p12 --passphrase-file passphrase
    grep -qx 'Subject: CN=Depot 4, O=Example Org' out || fail "import printed $(cat out)"
    expect 0 win_measured report -o depot.pdf
    expect 0 win validate --trust depot.pem --require-signature depot.pdf
    grep -qx 'depot.pdf: Signer: "CN=Depot 4, O=Example Org"' out || fail "validate printed $(cat out)"

    # An identity an older version kept as PEM in the roaming profile: moved
    # into the local folder under the system's protection, gone from there.
    expect 0 win signing remove
    roaming="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/frostmark/signing"
    mkdir -p "$roaming" && cat depot.key depot.pem >"$roaming/identity.pem"
    expect 0 win signing show
    grep -qx 'Subject: CN=Depot 4, O=Example Org' out || fail "the older identity: $(cat out err)"
    [ -e "$roaming/identity.pem" ] && fail "the older identity is still in the roaming profile"
    grep -rqa 'PRIVATE KEY' "$local_data/frostmark/signing" && fail "the moved key lies in the clear"
    expect 0 win_measured report -o moved.pdf
    expect 0 win validate --trust depot.pem --require-signature moved.pdf
    ;;

  cross)
    need_linux
    expect 0 win signing create --subject 'CN=Windows clerk,O=Example Logistics'
    expect 0 win signing export-certificate
    cp out windows.pem
    linux signing create --subject 'CN=Linux clerk,O=Example Logistics' >/dev/null || fail "Linux create"
    linux signing export-certificate >linux.pem || fail "Linux export-certificate"
    expect 0 win_measured report -o windows.pdf
    linux_measured report -o linux.pdf >/dev/null 2>err
    case $? in
      0) ;;
      77) echo "skipped: $(cat err)"; exit 77 ;;
      *) fail "Linux report: $(cat err)" ;;
    esac
    expect 0 win report --no-sign --simulate builtin -o unsigned.pdf
    for pair in windows.pdf:linux.pem linux.pdf:windows.pem; do
      report="${pair%%:*}" other="${pair#*:}"
      same_verdicts --trust windows.pem --trust linux.pem --require-signature "$report"
      grep -q ': Signature trusted$' linux.out || fail "$report: $(cat linux.out)"
      grep -q ': Signer: "CN=.* clerk, O=Example Logistics"$' linux.out || fail "$report: $(cat linux.out)"
      # Trusted by the other platform's certificate alone: the same reason on both.
      same_verdicts --require-signature --trust "$other" "$report"
      grep -q ': Signature NOT trusted: ' linux.out || fail "$report: $(cat linux.out)"
    done
    # An unsigned report is refused alike where a signature is required.
    same_verdicts --require-signature --trust linux.pem unsigned.pdf
    grep -q 'unsigned.pdf: ' linux.out || fail "no verdict for the unsigned report: $(cat linux.out)"
    win validate --require-signature --trust linux.pem unsigned.pdf >/dev/null 2>&1
    [ $? = 5 ] || fail "an unsigned report passed --require-signature"
    ;;

  paths)
    # Paths as Windows writes them: a backslash shown once, to a pipe and to a
    # terminal (wine's console on a pseudo-terminal); what could add a line or
    # turn the text around is still escaped.
    folder='C:\Reports\Отчёты 2026'
    mkdir -p "$WINEPREFIX/drive_c/Reports/Отчёты 2026"
    expect 0 win report --no-sign --simulate builtin -o "$folder\a.pdf"
    [ "$(cat out)" = "$folder\a.pdf" ] || fail "report printed $(cat out)"
    expect 0 win validate "$folder\a.pdf"
    [ "$(head -n 1 out)" = "$folder\a.pdf: Validation successfull!" ] ||
      fail "validate printed $(cat out)"
    expect 5 win validate 'C:\Reports\missing.pdf'
    grep -qxF 'frostmark-cli: C:\Reports\missing.pdf: not found' err || fail "validate of a missing file: $(cat err)"
    # U+202E would show the name reversed from there on.
    expect 0 win report --no-sign --simulate builtin -o $'C:\\Reports\\b\u202efdp.exe.pdf'
    expect 0 win validate $'C:\\Reports\\b\u202efdp.exe.pdf'
    grep -qxF 'C:\Reports\b\342\200\256fdp.exe.pdf: Validation successfull!' out ||
      fail "validate of a name with U+202E: $(cat out)"
    on_terminal() {
      script -qfec "$(printf '%q ' "$wine_run" "$cli_exe" "$@")" /dev/null </dev/null |
        sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g; s/\r//g' >out
    }
    on_terminal validate "$folder\a.pdf" $'C:\\Reports\\b\u202efdp.exe.pdf'
    grep -qxF "$folder\a.pdf: Validation successfull!" out || fail "validate on a terminal: $(cat out)"
    grep -qxF 'C:\Reports\b\342\200\256fdp.exe.pdf: Validation successfull!' out ||
      fail "validate on a terminal, U+202E: $(cat out)"
    on_terminal report --no-sign --simulate builtin -o $'C:\\Reports\\c\u202efdp.exe.pdf'
    grep -qxF 'C:\Reports\c\342\200\256fdp.exe.pdf' out || fail "report on a terminal: $(cat out)"
    # The signing identity's messages.
    expect 64 win signing import "$folder\none.p12" --passphrase-file 'C:\Reports\none'
    grep -qF "$folder\none.p12" err || grep -qF 'C:\Reports\none' err || fail "import of a missing file: $(cat err)"
    grep -qF '\\' err && fail "a doubled backslash: $(cat err)"
    ;;

  prompt)
    # The passphrase asked at the console: wine gives its console a
    # pseudo-terminal, typed at as a person would, nothing echoed.
    make_pkcs12 || fail "openssl could not make a PKCS#12 file"
    typed() {
      (sleep 3; printf '%s\r' "$1"; sleep 8) |
        script -qfec "$(printf '%q ' "$wine_run" "$cli_exe" signing import depot.p12); echo status \$?" \
          /dev/null | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g; s/\r//g' >out
    }
    typed secret
    grep -q '^Passphrase for depot.p12:' out || fail "no prompt: $(cat out)"
    grep -qx 'status 64' out || fail "a wrong passphrase: $(cat out)"
    typed s3cret
    grep -q 's3cret' out && fail "the passphrase was echoed: $(cat out)"
    grep -qx 'Subject: CN=Depot 4, O=Example Org' out || fail "import through the prompt: $(cat out)"
    grep -qx 'status 0' out || fail "import through the prompt: $(cat out)"
    # Without a console there is nobody to ask.
    expect 0 win signing remove
    expect 64 win signing import depot.p12 </dev/null
    grep -q 'no terminal to ask for the passphrase' err || fail "import without a console: $(cat err)"
    ;;

  *)
    echo "unknown check $check" >&2
    exit 64
    ;;
esac

[ "$failures" = 0 ] && echo "$check: all checks passed"
[ "$failures" = 0 ]
