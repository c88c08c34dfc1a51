#!/usr/bin/env bash
# Whom frostmark-cli.exe trusts under wine, in a wine prefix of its own with an
# identity made by the program itself and a report it signed:
#
#   store    a certificate added to a Trusted People store (this user's, then
#            the computer's) through crypt32 makes the report trusted, naming
#            that store; taken out again, it is not trusted
#   planted  OpenSSL configuration, module and certificate files and trust
#            folders planted on the root of the current drive, where any user
#            may create folders, at every folder OpenSSL's defaults or an old
#            build's paths would name, change no verdict, and none is opened
#
#   folders  the report's issuer put into the user's trust folder
#            (%APPDATA%\frostmark\trusted), then into the computer's
#            (%ProgramData%\frostmark\trusted), makes it trusted without
#            --trust, naming the file; taken out, it is not; a file, the
#            trusted folder or the frostmark folder above it that belongs to
#            another user (wine: a file of another Unix user) is refused, named
#
#   names    with a CA in the computer's Root store and --system-trust, a
#            certificate of that CA that claims the name a trusted one-time
#            issuer stands for (another key) is never trusted, nor one without
#            a subject under an issuer bound to a name, whether that issuer is
#            trusted by --trust, a trust folder or a Trusted People store; the
#            CA's certificate for another name is
#
#   help     the help and the manual name these folders and stores as Windows
#            writes them, and none of Linux's
#
#   library  the programs import only KnownDLLs, which Windows never takes from
#            a program's folder; crypt32.dll, which is not one, is loaded when
#            first used, from System32: a crypt32.dll planted beside a copy of
#            frostmark-cli.exe is never loaded, and the store check still works
#
#   wine-trust-test.sh CHECK WINDOWS_BUILD_DIR STORE_TOOL.exe DEPS_PREFIX
set -uo pipefail
# English whatever the runner's language; nothing of OpenSSL's from outside.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE LC_MESSAGES OPENSSL_CONF OPENSSL_MODULES OPENSSL_ENGINES SSL_CERT_FILE SSL_CERT_DIR

check="$1"
win_build="$2"
store_tool="$3"
deps_prefix="$4"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
wine_run="$root/scripts/wine-run"
cli_exe="$win_build/cli/frostmark-cli.exe"
manpage_exe="$win_build/packaging/frostmark-manpage.exe"

scratch="$(mktemp -d)"
# A prefix of its own: the stores and the identity are this test's alone.
export HOME="$scratch/home" WINEPREFIX="$scratch/prefix"
mkdir -p "$HOME"
trap 'wineserver -k 2>/dev/null; rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
win() { "$wine_run" "$cli_exe" "$@"; }
# validate_as NAME ARG...: validates signed.pdf, requiring a signature; its
# output in NAME.out, NAME.err and its status in NAME.status.
validate_as() {
  local name="$1"
  shift
  win validate --require-signature "$@" signed.pdf >"$name.out" 2>"$name.err"
  echo $? >"$name.status"
}

"$wine_run" cmd /c exit >/dev/null 2>&1 || { echo "wine cannot start a program" >&2; exit 1; }
# The programs run from a folder of drive C:, so that "\" is C:'s root, a
# folder of this prefix, never the host's own root.
drive="$WINEPREFIX/drive_c"
mkdir -p "$drive/reports" && cd "$drive/reports" || exit 1
[ "$("$wine_run" cmd /c cd | tr -d '\r')" = 'C:\reports' ] || fail "the current folder is not C:\\reports"

if [ "$check" = help ]; then
  # The help and the manual (English and Russian) name Windows' folders and
  # stores, and nothing of Linux's: its folders, its tools, its permission bits.
  : >help.txt
  for topic in "--help" "help validate" "help report" "help signing"; do
    # shellcheck disable=SC2086 # the topic is one or two words
    win $topic >>help.txt 2>&1
  done
  for program in frostmark-cli frostmark; do
    "$wine_run" "$manpage_exe" --html "$program" >>help.txt 2>&1
    "$wine_run" "$manpage_exe" --html "$program" ru >>help.txt 2>&1
  done
  for wanted in '%APPDATA%\frostmark\trusted' '%ProgramData%\frostmark\trusted' \
    '%LOCALAPPDATA%\frostmark\signing' 'Trusted People stores'; do
    grep -qF -- "$wanted" help.txt || fail "the help does not name $wanted"
  done
  # shellcheck disable=SC2088 # "~/." is the text searched for, not a path
  for unwanted in XDG_DATA_HOME .local/share '~/.' /etc/ /usr/ 'ls -b' 'permission bits' udev lsusb \
    plugdev sudo 'apt ' Dolphin Nemo; do
    found="$(grep -F -- "$unwanted" help.txt | head -n 3)"
    [ -z "$found" ] || fail "the help names $unwanted: $found"
  done
  [ "$failures" = 0 ]
  exit
fi

# shellcheck source=tests/windows/win-measured.sh
. "$root/tests/windows/win-measured.sh"
win signing create --subject "CN=Cold Room 3" >/dev/null 2>create.err || fail "signing create: $(cat create.err)"
# From an indicator (the built-in scenario's, as virtual devices): a simulated
# one's report is never signed.
win_measured report -o signed.pdf >/dev/null 2>report.err || fail "report: $(cat report.err)"
win signing export-certificate >issuer.pem 2>export.err || fail "export-certificate: $(cat export.err)"
grep -q 'BEGIN CERTIFICATE' issuer.pem || fail "export-certificate wrote no certificate"
[ "$failures" = 0 ] || exit 1

untrusted() {
  [ "$(cat "$1.status")" = 5 ] || fail "$1: status $(cat "$1.status"), expected 5"
  grep -q '^signed.pdf: Signature NOT trusted' "$1.out" || fail "$1: $(cat "$1.out" "$1.err")"
}
# trusted NAME STORE: trusted, through the exported certificate found in STORE.
trusted() {
  [ "$(cat "$1.status")" = 0 ] || fail "$1: status $(cat "$1.status"), expected 0: $(cat "$1.err")"
  grep -qx 'signed.pdf: Signature trusted' <(tr -d '\r' <"$1.out") || fail "$1: $(cat "$1.out")"
  grep -q "^signed.pdf: Trusted through .*($2)" "$1.out" || fail "$1 names no anchor in $2: $(cat "$1.out")"
}

case "$check" in
  library)
    # Windows 10's KnownDLLs (HKLM\System\CurrentControlSet\Control\Session
    # Manager\KnownDLLs), by the names the programs import.
    known=(advapi32 clbcatq combase comdlg32 coml2 difxapi gdi32 gdiplus imagehlp imm32 kernel32
      msctf msvcrt normaliz nsi ole32 oleaut32 psapi rpcrt4 sechost setupapi shcore shell32 shlwapi
      user32 wldap32 ws2_32)
    for program in "$cli_exe" "$win_build/app/win32/frostmark.exe" "$win_build/app/win32/frostmark-demo.exe"; do
      imports="$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]')"
      [ -n "$imports" ] || fail "$(basename "$program"): no imports read"
      for dll in $imports; do
        [[ " ${known[*]} " == *" ${dll%.dll} "* ]] ||
          fail "$(basename "$program") imports $dll, which is no KnownDLL"
      done
    done
    app="$drive/downloads"
    mkdir -p "$app"
    cp "$cli_exe" "$win_build/tests/windows/frostmark-window-probe.exe" "$app/"
    cp "$win_build/tests/windows/standin/planted/crypt32.dll" "$app/crypt32.dll"
    # Native libraries first, as for a DLL wine does not have: the premise is
    # that a program that does not limit its search loads the planted one.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;crypt32=n,b"
    loaded="$("$wine_run" "$app/frostmark-window-probe.exe" library crypt32.dll 2>/dev/null | tr -d '\r')"
    case "$loaded" in
      *downloads\\crypt32.dll) ;;
      *) fail "the probe loaded '$loaded', not the planted crypt32.dll: the check would prove nothing" ;;
    esac
    "$wine_run" "$store_tool" add user issuer.pem || fail "adding to the user's store failed"
    "$wine_run" "$app/frostmark-cli.exe" validate --require-signature --system-trust signed.pdf \
      >planted.out 2>planted.err
    echo $? >planted.status
    grep -q PLANTED planted.err && fail "frostmark-cli.exe loaded the planted crypt32.dll"
    trusted planted "Windows store Trusted People (this user)"
    ;;

  store)
    validate_as before
    untrusted before
    for where in user machine; do
      store="Windows store Trusted People (this user)"
      [ "$where" = machine ] && store="Windows store Trusted People (this computer)"
      "$wine_run" "$store_tool" add "$where" issuer.pem || fail "adding to the $where store failed"
      validate_as "added-$where"
      trusted "added-$where" "$store"
      "$wine_run" "$store_tool" remove "$where" issuer.pem || fail "removing from the $where store failed"
      validate_as "removed-$where"
      untrusted "removed-$where"
    done
    ;;

  planted)
    validate_as plain
    validate_as plain-system --system-trust
    validate_as plain-named --trust issuer.pem
    untrusted plain
    untrusted plain-system
    [ "$(cat plain-named.status)" = 0 ] || fail "--trust issuer.pem: $(cat plain-named.out)"

    # A configuration that, read, would load a module and leave no algorithm
    # usable, in every folder OpenSSL could take its configuration, modules or
    # certificates from: the build prefix as given and as it really is, a
    # temporary build folder, OpenSSL's and Debian's defaults; beside them the
    # trust folders an old build named, each holding the report's issuer.
    planted_roots=("$deps_prefix" "$(realpath -m "$deps_prefix")" /tmp/build/windows-deps
      /usr/local /usr/local/ssl /usr/lib/ssl /etc/ssl /usr/local/etc /etc)
    hash="$(openssl x509 -hash -noout -in issuer.pem 2>/dev/null || echo 00000000)"
    for planted in "${planted_roots[@]}" "/Program Files/Common Files"; do
      for ssl in "$drive$planted" "$drive$planted/ssl" "$drive$planted/SSL"; do
        mkdir -p "$ssl/certs" "$ssl/private"
        cat >"$ssl/openssl.cnf" <<'EOF'
openssl_conf = planted_init
[planted_init]
providers = planted_providers
alg_section = planted_algorithms
[planted_providers]
planted = planted_module
[planted_module]
module = C:\tmp\planted\planted.dll
activate = 1
[planted_algorithms]
default_properties = fips=yes
EOF
        cp issuer.pem "$ssl/cert.pem"
        cp issuer.pem "$ssl/certs/$hash.0"
      done
      for lib in "$drive$planted/lib/ossl-modules" "$drive$planted/lib/engines-3"; do
        mkdir -p "$lib"
        echo "not a module" >"$lib/legacy.dll"
        echo "not a module" >"$lib/capi.dll"
      done
      mkdir -p "$drive$planted/frostmark/trusted"
      cp issuer.pem "$drive$planted/frostmark/trusted/planted.pem"
    done
    mkdir -p "$drive/tmp/planted" && echo "not a module" >"$drive/tmp/planted/planted.dll"

    validate_as planted
    validate_as planted-system --system-trust
    validate_as planted-named --trust issuer.pem
    for run in planted planted-system planted-named; do
      plain="plain${run#planted}"
      if ! cmp -s "$plain.out" "$run.out" || ! cmp -s "$plain.err" "$run.err" ||
        ! cmp -s "$plain.status" "$run.status"; then
        fail "$run: the planted files changed the verdict: $(cat "$run.out" "$run.err")"
      fi
    done

    # Nothing planted is even opened (wine's trace of file opens).
    WINEDEBUG=trace+file win validate --require-signature --system-trust signed.pdf \
      >/dev/null 2>trace.log
    opened="$(grep -aiE 'openssl\.cnf|cert\.pem|ossl-modules|engines-3|planted|common files\\+ssl|C:\\+(usr|etc|tmp)\\' \
      trace.log | head -n 5)"
    [ -z "$opened" ] || fail "a planted file or folder was opened:
$opened"
    grep -aqi 'signed\.pdf' trace.log || fail "the trace shows no file opened: it proves nothing"
    ;;

  folders)
    # The folders as Windows names them, and where they are in the prefix.
    user_folder="$("$wine_run" cmd /c echo '%APPDATA%' | tr -d '\r')\frostmark\trusted"
    machine_folder="$("$wine_run" cmd /c echo '%ProgramData%' | tr -d '\r')\frostmark\trusted"
    validate_as none
    untrusted none
    # Another user's file: wine shows a file of another Unix user as the
    # anonymous user's (S-1-5-7); only root can make one.
    others=""
    if [ "$(id -u)" = 0 ]; then
      others=65534
    else
      echo "note: not root: no file can be given to another user, the owner rule is not tried"
    fi
    for folder in "$user_folder" "$machine_folder"; do
      host="$(winepath -u "$folder" 2>/dev/null)"
      [ -n "$host" ] || { fail "winepath cannot name $folder"; continue; }
      mkdir -p "$host" && cp issuer.pem "$host/issuer.pem"
      validate_as placed
      [ "$(cat placed.status)" = 0 ] || fail "issuer in $folder: status $(cat placed.status): $(cat placed.out)"
      grep -qxF "signed.pdf: Trusted through \"CN=Cold Room 3, OU=One-time issuer\" ($folder\\issuer.pem)" \
        <(tr -d '\r' <placed.out) || fail "issuer in $folder: $(cat placed.out)"
      # Whatever belongs to another user is not used, and says so: the file,
      # the folder, the frostmark folder above it (whose owner could swap the
      # whole folder).
      if [ -n "$others" ]; then
        for entry in "$folder\\issuer.pem" "$folder" "${folder%\\trusted}"; do
          entry_host="$(winepath -u "$entry" 2>/dev/null)"
          chown "$others" "$entry_host" || fail "chown $entry_host"
          validate_as others
          untrusted others
          grep -qF "not used: $entry belongs to S-1-5-7, not to you or the administrators" others.out ||
            fail "$entry of another user is not named: $(cat others.out)"
          chown "$(id -u)" "$entry_host"
        done
        validate_as again
        [ "$(cat again.status)" = 0 ] || fail "issuer in $folder, given back: $(cat again.out)"
      fi
      rm -rf "$host"
      validate_as removed
      untrusted removed
    done
    ;;

  names)
    # A CA every system trusts, its certificate in the computer's Root store;
    # an issuer of our own bound by name constraints to the name of the
    # program's identity, as the identity's own one-time issuer (issuer.pem).
    cat >ca.cnf <<'EOF'
[req]
distinguished_name = dn
[dn]
[root]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[bound]
basicConstraints = critical,CA:TRUE,pathlen:0
keyUsage = critical,keyCertSign
subjectKeyIdentifier = hash
nameConstraints = critical,permitted;dirName:bound_name
[bound_name]
CN = Cold Room 3
[leaf]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,nonRepudiation
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[nameless]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,nonRepudiation
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = email:cold-room-3@example.com
EOF
    new_key() { openssl req -config ca.cnf -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "$@"; }
    # ca NAME SUBJECT EXTENSIONS; leaf NAME SUBJECT ISSUER EXTENSIONS (a
    # PKCS#12 with the issuer's certificate).
    ca() { new_key -x509 -extensions "$3" -keyout "$1.key" -out "$1.pem" -days 365 -subj "$2"; }
    leaf() {
      new_key -new -keyout "$1.key" -subj "$2" -out "$1.csr" &&
        openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$3.key" -CAcreateserial -days 30 \
          -extfile ca.cnf -extensions "$4" -out "$1.pem" &&
        openssl pkcs12 -export -inkey "$1.key" -in "$1.pem" -certfile "$3.pem" -out "$1.p12" \
          -passout pass:s3cret
    }
    {
      ca root '/CN=Stand-in Root CA/O=Nowhere' root &&
        ca bound '/CN=Cold Room 3/OU=Bound issuer' bound &&
        leaf claim '/CN=Cold Room 3' root leaf &&
        leaf claim-issuer '/CN=Cold Room 3/OU=One-time issuer' root leaf &&
        leaf mail '/CN=Mail user/O=Anywhere' root leaf &&
        leaf nameless '/' bound nameless
    } >openssl.log 2>&1 || { fail "openssl: $(cat openssl.log)"; exit 1; }
    [ "$(openssl x509 -in claim-issuer.pem -noout -subject)" = "$(openssl x509 -in issuer.pem -noout -subject)" ] ||
      fail "claim-issuer does not claim the one-time issuer's own name: the case proves nothing"
    printf 's3cret\r\n' >passphrase
    # Each report signed by frostmark-cli.exe with that certificate as its identity.
    for name in claim claim-issuer mail nameless; do
      win signing remove >/dev/null 2>&1
      win signing import "$name.p12" --passphrase-file passphrase >import.out 2>&1 ||
        fail "signing import $name.p12: $(cat import.out)"
      win_measured report -o "$name.pdf" >/dev/null 2>report.err || fail "report $name: $(cat report.err)"
    done
    # The CA counts only once it is in the Root store.
    win validate --require-signature --system-trust mail.pdf >before.out 2>&1
    [ $? = 5 ] || fail "the CA is trusted before it is in the Root store: $(cat before.out)"
    "$wine_run" "$store_tool" add machine root.pem Root || fail "adding to the computer's Root store failed"
    cat issuer.pem bound.pem >issuers.pem

    claim="a trusted certificate has this subject, but the signature is made with another key"
    nameless="the signer's certificate has no subject, and its issuer may issue only within names"
    user_folder="$(winepath -u "$("$wine_run" cmd /c echo '%APPDATA%' | tr -d '\r')\\frostmark\\trusted")"
    # How the two issuers are trusted: named, in the user's trust folder, in
    # the user's Trusted People store; the CA always through the Root store.
    for how in named folder store; do
      options="--system-trust"
      case "$how" in
        named) options="--trust issuers.pem --system-trust" ;;
        folder) mkdir -p "$user_folder" && cp issuer.pem bound.pem "$user_folder/" ;;
        store)
          rm -rf "$user_folder"
          for cert in issuer.pem bound.pem; do
            "$wine_run" "$store_tool" add user "$cert" || fail "adding $cert to the user's store failed"
          done
          ;;
      esac
      # FILE|STATE|PROBLEM, or for a trusted one where its anchor is: "root"
      # (the Root store) or "own" (anywhere else).
      while IFS='|' read -r file state problem; do
        # shellcheck disable=SC2086 # the options are words
        win validate --json $options "$file.pdf" 2>/dev/null | tr -d '\r' >verdict.json
        python3 - "$state" "$problem" verdict.json <<'PY' || fail "$how, $file: $(cat verdict.json)"
import json, sys
state, problem, path = sys.argv[1:]
signature = json.load(open(path))["files"][0]["signature"]
assert signature["state"] == state, signature["state"]
root = "the system's certificate store"
if state == "trusted":
    assert (signature["anchor"]["source"] == root) == (problem == "root"), signature["anchor"]
else:
    assert signature["problem"] == problem, signature["problem"]
PY
        # shellcheck disable=SC2086
        win validate --require-signature $options "$file.pdf" >status.out 2>&1
        status=$?
        [ "$status" = "$([ "$state" = trusted ] && echo 0 || echo 5)" ] ||
          fail "$how, $file: --require-signature exited $status: $(cat status.out)"
      done <<CASES
signed|trusted|own
claim|not trusted|$claim
claim-issuer|not trusted|$claim
nameless|not trusted|$nameless
mail|trusted|root
CASES
    done
    ;;

  *)
    echo "wine-trust-test: unknown check $check" >&2
    exit 64
    ;;
esac

[ "$failures" = 0 ]
