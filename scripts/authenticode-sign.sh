#!/usr/bin/env bash
# Signs Windows programs and packages in place (Authenticode, SHA-256) with
# osslsigncode, when the build is given a code-signing certificate:
#
#   FROSTMARK_SIGN_PKCS12         the certificate and its key, a PKCS#12 file
#   FROSTMARK_SIGN_PASSWORD_FILE  a file whose first line is its passphrase
#                                 (optional; without it the file has none)
#   FROSTMARK_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamping server (optional):
#                                 the signature stays valid after the
#                                 certificate expires
#
#   authenticode-sign.sh FILE...
#
# The key never lives in the tree, and the passphrase is never on a command
# line. Without FROSTMARK_SIGN_PKCS12 it says the files stay unsigned and
# succeeds: a developer's build needs no certificate.
set -euo pipefail

if [ -z "${FROSTMARK_SIGN_PKCS12:-}" ]; then
  for file in "$@"; do echo "authenticode-sign: $(basename "$file"): unsigned (FROSTMARK_SIGN_PKCS12 not set)"; done
  exit 0
fi
[ -r "$FROSTMARK_SIGN_PKCS12" ] || { echo "authenticode-sign: cannot read $FROSTMARK_SIGN_PKCS12" >&2; exit 66; }
options=(-pkcs12 "$FROSTMARK_SIGN_PKCS12" -h sha256 -n "Frostmark-MU")
if [ -n "${FROSTMARK_SIGN_PASSWORD_FILE:-}" ]; then
  [ -r "$FROSTMARK_SIGN_PASSWORD_FILE" ] ||
    { echo "authenticode-sign: cannot read $FROSTMARK_SIGN_PASSWORD_FILE" >&2; exit 66; }
  options+=(-readpass "$FROSTMARK_SIGN_PASSWORD_FILE")
fi
if [ -n "${FROSTMARK_SIGN_TIMESTAMP_URL:-}" ]; then
  options+=(-ts "$FROSTMARK_SIGN_TIMESTAMP_URL")
fi
for file in "$@"; do
  signed="$file.signed"
  rm -f "$signed"
  if ! osslsigncode sign "${options[@]}" -in "$file" -out "$signed" >"$signed.log" 2>&1; then
    cat "$signed.log" >&2
    rm -f "$signed" "$signed.log"
    echo "authenticode-sign: $(basename "$file") could not be signed" >&2
    exit 1
  fi
  rm -f "$signed.log"
  mv -f "$signed" "$file"
  echo "authenticode-sign: $(basename "$file"): signed"
done
