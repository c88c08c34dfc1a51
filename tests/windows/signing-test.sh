#!/usr/bin/env bash
# Authenticode signing of the Windows build (scripts/authenticode-sign.sh) with
# a throwaway code-signing certificate made here: every program, the
# uninstaller, the setup program and the MSI, signed, verify
# against the throwaway CA with osslsigncode, and a file with one byte changed
# no longer does.
#
#   signing-test.sh BUILD
#
# BUILD is the cross build that make windows-package packaged.
set -uo pipefail

build="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
version="$(grep -om1 ' VERSION [0-9.]*' "$root/CMakeLists.txt" | cut -d' ' -f3)"
[ -f "$build/frostmark-$version-x64.msi" ] || { echo "skipped: $build is not packaged (make windows-package)"; exit 77; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A CA and a code-signing certificate it issued, as a vendor's would be.
cd "$scratch" || exit 1
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Throwaway CA" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
  -subj "/CN=Glacierwind Instruments Ltd./O=Glacierwind Instruments Ltd." 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >ext
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 -extfile ext \
  -out signer.pem 2>/dev/null
echo 'throwaway passphrase' >password
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -passout file:password \
  -out signer.p12 || { echo "FAIL: no PKCS#12 file"; exit 1; }

# Copies of what make windows-package made, signed as a configured build signs
# them (the setup program signs the uninstaller it writes the same way).
mkdir signed
cp "$build/package/frostmark.exe" "$build/package/frostmark-demo.exe" "$build/package/frostmark-cli.exe" \
  "$build/package/uninstall.exe" "$build/frostmark-setup-$version.exe" "$build/frostmark-$version-x64.msi" signed/
FROSTMARK_SIGN_PKCS12="$scratch/signer.p12" FROSTMARK_SIGN_PASSWORD_FILE="$scratch/password" \
  "$root/scripts/authenticode-sign.sh" signed/* >log 2>&1 || { cat log; fail "signing failed"; }
grep -c ': signed$' log | grep -qx 6 || fail "not every file was signed: $(cat log)"
"$root/scripts/authenticode-sign.sh" signed/frostmark.exe | grep -q 'frostmark.exe: unsigned' ||
  fail "without a certificate the build does not say the files stay unsigned"

for file in signed/*; do
  osslsigncode verify -CAfile ca.pem -in "$file" >verify.log 2>&1 || { cat verify.log; fail "$file does not verify"; }
  grep -q 'Signer.*Glacierwind\|Subject: .*Glacierwind' verify.log || fail "$file is not signed by the test's signer"
  grep -qi 'digest algorithm *: *sha256' verify.log || fail "$file is not signed with SHA-256"
  # One byte changed in the middle of the file: the signature no longer holds.
  cp "$file" changed
  size=$(stat -c %s changed)
  byte=$(od -An -tu1 -j $((size / 2)) -N1 changed | tr -d ' ')
  printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of=changed bs=1 seek=$((size / 2)) conv=notrunc 2>/dev/null
  osslsigncode verify -CAfile ca.pem -in changed >/dev/null 2>&1 && fail "$file with a changed byte still verifies"
done

[ "$failures" = 0 ] && echo "signing: all checks passed"
[ "$failures" = 0 ]
