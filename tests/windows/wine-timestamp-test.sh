#!/usr/bin/env bash
# Timestamps with the Windows frostmark-cli.exe under wine, through WinHTTP,
# against the test's own TSA on 127.0.0.1 (tests/support/test-tsa.py): a
# report signed with a one-day identity and a timestamp is trusted two years
# later on both platforms with the same lines and JSON, the token passes
# openssl ts -verify, and a TSA that cannot be reached costs only the
# timestamp, which `frostmark-cli.exe timestamp` adds later: its document
# timestamp passes openssl ts -verify over the bytes it covers, and the report
# is trusted two years later with the same verdict bytes on both platforms
# (for a file timestamped by either).
#
#   wine-timestamp-test.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR
#
# In a wine prefix of its own. Exit 77 (skipped) without the Linux build or
# faketime.
set -uo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
unset LANGUAGE LC_MESSAGES

win_build="$1"
linux_build="$2"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
wine_run="$root/scripts/wine-run"
cli_exe="$win_build/cli/frostmark-cli.exe"
linux_cli="$linux_build/cli/frostmark-cli"
[ -x "$linux_cli" ] || { echo "skipped: $linux_cli is not built"; exit 77; }
command -v faketime >/dev/null || { echo "skipped: no faketime"; exit 77; }

scratch="$(mktemp -d)"
export WINEPREFIX="$scratch/prefix"
tsa_pid=
trap '[ -n "$tsa_pid" ] && kill "$tsa_pid"; wineserver -k 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/work" "$scratch/tsa"
cd "$scratch/work" || exit 1
"$wine_run" cmd /c exit >/dev/null 2>&1

# The TSA: its first line is the port it listens on.
coproc TSA { exec python3 "$root/tests/support/test-tsa.py" "$scratch/tsa"; }
tsa_pid=$TSA_PID
read -r port <&"${TSA[0]}" || { echo "FAIL: the test TSA did not start" >&2; exit 1; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
win() { "$wine_run" "$cli_exe" "$@"; }
# shellcheck source=tests/windows/win-measured.sh
. "$root/tests/windows/win-measured.sh"
linux() { "$linux_cli" "$@"; }
# Two years on, when the one-day certificate has long ended.
later() { FROSTMARK_WINE_PERSIST=0 faketime -f +730d "$@"; }

win signing create --subject 'CN=Wine room,O=Example' --days 1 \
  --timestamp-url "http://127.0.0.1:$port/" >/dev/null 2>&1 || fail "signing create"
win signing export-certificate 2>/dev/null | tr -d '\r' >issuer.pem
win_measured report -o stamped.pdf >out 2>err || fail "report: $(cat err)"
[ -s err ] && fail "report with a TSA said: $(cat err)"
trust=(--trust issuer.pem --trust "$scratch/tsa/ca.crt")

# Two years later: trusted through the timestamp, the same on both platforms.
later "$linux_cli" validate --require-signature "${trust[@]}" stamped.pdf >linux.out 2>&1 ||
  fail "Linux validate two years later: $(cat linux.out)"
later "$wine_run" "$cli_exe" validate --require-signature "${trust[@]}" stamped.pdf 2>&1 |
  tr -d '\r' >win.out
grep -q '^stamped.pdf: Signature trusted$' win.out || fail "not trusted under wine: $(cat win.out)"
grep -q '^stamped.pdf: valid when timestamped at .* UTC by "CN=Test TSA tsa, O=Frostmark Tests"$' \
  win.out || fail "no timestamp line under wine: $(cat win.out)"
# The "Made" line shows the time in each system's short date format (C here,
# wine's en-US there); the JSON below holds it in UTC.
diff <(grep -v ': Made ' linux.out) <(grep -v ': Made ' win.out) >&2 || fail "the verdicts differ"
later "$linux_cli" validate --json "${trust[@]}" stamped.pdf >linux.json 2>/dev/null
later "$wine_run" "$cli_exe" validate --json "${trust[@]}" stamped.pdf 2>/dev/null | tr -d '\r' >win.json
cmp -s linux.json win.json || fail "the JSON differs: $(diff linux.json win.json)"

# The outside checker on the token the Windows program embedded: found with
# openssl asn1parse, verified by openssl ts -verify for the digest of the
# signature value it follows.
python3 - stamped.pdf <<'PY' >digest || fail "no token in the report"
import hashlib, re, subprocess, sys
data = open(sys.argv[1], "rb").read()
der = bytes.fromhex(re.findall(rb"/Contents\s*<([0-9A-Fa-f]+)>", data)[-1].decode()).rstrip(b"\0")
open("signature.der", "wb").write(der)
lines = subprocess.run(["openssl", "asn1parse", "-inform", "DER", "-in", "signature.der"],
                       capture_output=True, check=True, text=True).stdout.splitlines()
rows = []
for line in lines:
    m = re.match(r"\s*(\d+):d=\s*(\d+)\s+hl=\s*(\d+)\s+l=\s*(\d+)\s+\w+:\s*(.*)", line)
    if m:
        rows.append((int(m[1]), int(m[2]), int(m[3]), int(m[4]), m[5]))
at = next(i for i, r in enumerate(rows) if "id-smime-aa-timeStampToken" in r[4])
off, _, hl, length, _ = rows[at + 2]
open("token.der", "wb").write(der[off:off + hl + length])
unsigned = max(i for i in range(at) if rows[i][4].startswith("cont [ 1 ]"))
value = max(i for i in range(unsigned) if rows[i][1] == rows[unsigned][1])
off, _, hl, length, _ = rows[value]
print(hashlib.sha256(der[off + hl:off + hl + length]).hexdigest())
PY
openssl ts -verify -token_in -in token.der -digest "$(cat digest)" -CAfile "$scratch/tsa/ca.crt" \
  >verify.out 2>&1 || true
grep -q 'Verification: OK' verify.out || fail "openssl ts -verify: $(cat verify.out)"

# A TSA that cannot be reached: saved, signed, status 0, the reason said.
win signing set --timestamp-url "http://127.0.0.1:1/" >/dev/null 2>&1
win_measured report -o unstamped.pdf >out 2>err || fail "report without a TSA failed"
grep -q 'The report is signed without a timestamp' err || fail "no message: $(cat err)"
grep -q 'cannot be reached' err || fail "the reason is not said: $(cat err)"
linux validate --require-signature --trust issuer.pem unstamped.pdf >/dev/null ||
  fail "the report without a timestamp is not trusted today"

grep -q 'frostmark-cli timestamp unstamped.pdf' err || fail "the command is not named: $(cat err)"

# The timestamp added later through WinHTTP; a copy of the same report
# timestamped by the Linux program beside it.
cp unstamped.pdf linux-stamped.pdf
win timestamp --timestamp-url "http://127.0.0.1:$port/" unstamped.pdf 2>err | tr -d '\r' >out ||
  fail "timestamp under wine: $(cat err)"
grep -q '^unstamped.pdf: timestamped at .* UTC by "CN=Test TSA tsa, O=Frostmark Tests"$' out ||
  fail "timestamp under wine said: $(cat out err)"
linux timestamp --timestamp-url "http://127.0.0.1:$port/" linux-stamped.pdf >/dev/null 2>err ||
  fail "timestamp on Linux: $(cat err)"
# The TSA's certificate names the root's revocation list on the loopback
# server: fetched by WinHTTP's GET, it is in the store.
grep -aq '/CRLs \[' unstamped.pdf || fail "no revocation list in the store under wine"

# The outside checker on the document timestamp: the token in the last
# /Contents over the bytes its /ByteRange names.
python3 - unstamped.pdf <<'PY' || fail "no document timestamp in the report"
import re, sys
data = open(sys.argv[1], "rb").read()
ranges = [int(n) for n in re.findall(rb"/ByteRange\s*\[([0-9 ]+)\]", data)[-1].split()]
contents = re.findall(rb"/Contents\s*<([0-9A-Fa-f]+)>", data)[-1]
der = bytes.fromhex(contents.decode())
# The token's own length (its free bytes may end in zeros, as the padding does).
size, at = der[1], 2
if size & 0x80:
    size, at = int.from_bytes(der[2:2 + (size & 0x7F)], "big"), 2 + (size & 0x7F)
open("doc.tst", "wb").write(der[:at + size])
open("covered.bin", "wb").write(data[ranges[0]:ranges[0] + ranges[1]] +
                                data[ranges[2]:ranges[2] + ranges[3]])
PY
openssl ts -verify -data covered.bin -in doc.tst -token_in -CAfile "$scratch/tsa/ca.crt" \
  -untrusted "$scratch/tsa/tsa.crt" >verify.out 2>&1 || true
grep -q 'Verification: OK' verify.out || fail "openssl ts -verify (document): $(cat verify.out)"

# Two years later, each file on each platform: trusted through the document
# timestamp, the same verdict bytes.
for file in unstamped.pdf linux-stamped.pdf; do
  later "$linux_cli" validate --require-signature "${trust[@]}" "$file" >linux.out 2>&1 ||
    fail "Linux validate of $file two years later: $(cat linux.out)"
  later "$wine_run" "$cli_exe" validate --require-signature "${trust[@]}" "$file" 2>&1 |
    tr -d '\r' >win.out
  grep -q "^$file: Signature trusted\$" win.out || fail "$file not trusted under wine: $(cat win.out)"
  diff <(grep -v ': Made ' linux.out) <(grep -v ': Made ' win.out) >&2 ||
    fail "the verdicts on $file differ"
  later "$linux_cli" validate --json "${trust[@]}" "$file" >linux.json 2>/dev/null
  later "$wine_run" "$cli_exe" validate --json "${trust[@]}" "$file" 2>/dev/null |
    tr -d '\r' >win.json
  cmp -s linux.json win.json || fail "the JSON on $file differs: $(diff linux.json win.json)"
done

# A renewal under wine: another timestamp after the first, still valid.
win timestamp --timestamp-url "http://127.0.0.1:$port/" unstamped.pdf 2>err | tr -d '\r' >out
grep -q '^unstamped.pdf: timestamp renewed at ' out || fail "renewal under wine: $(cat out err)"
linux validate --require-signature "${trust[@]}" unstamped.pdf >/dev/null ||
  fail "the renewed report is not valid"

[ "$failures" = 0 ] || exit 1
echo "ok"
