#!/usr/bin/env bash
# Both Windows installers under wine, silently, in a prefix of their own.
#
# The NSIS setup: what it puts in place (files, Start menu, "Open with" without
# taking .pdf's default, PATH, the uninstall entry), the icacls commands that
# lock the program folder (wine has no access lists: that they run, and on which
# folder), that a folder holding other files is refused and one that cannot be
# locked ends the setup, with the present installation and PATH as they were,
# that PATH never gets an empty entry, that a reinstall keeps the
# folder chosen before, that uninstall.exe /S returns only when everything is
# gone (a reinstall into another folder follows at once), that /PATH=0 leaves
# PATH alone. The MSI: its tables read back (the folder's access list too), an
# install of an older version
# with properties, the upgrade over it, a rebuilt package of the same version
# over that, and msiexec /x. After each uninstaller
# the files and the registry are as they were before.
#
#   installer-test.sh SETUP.exe PACKAGE.msi BUILD
#
# BUILD is the cross build whose staging folder scripts/windows-package.sh
# made: the test builds the older MSI from it.
set -uo pipefail

setup="$1"
msi="$2"
build="$3"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
for package in "$setup" "$msi"; do
  [ -f "$package" ] || { echo "skipped: $package is not built (make windows-package)"; exit 77; }
done
version="$(grep -om1 ' VERSION [0-9.]*' "$root/CMakeLists.txt" | cut -d' ' -f3)"
scratch="$(mktemp -d)"
trap 'WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null; rm -rf "$scratch"' EXIT
export WINEPREFIX="$scratch/prefix"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=en TZ=UTC
run() { "$root/scripts/wine-run" "$@"; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
# A key that exists always prints at least its own name: a failed answer with
# nothing in it may be a reg.exe that wine ended without a word on a busy
# machine, so it is asked again (a missing key answers the same each time).
query() {
  local out status tries
  for tries in 1 2 3; do
    out="$(run reg query "$@" /reg:64 2>/dev/null)"
    status=$?
    { [ "$status" = 0 ] || [ -n "$out" ]; } && break
    [ "$tries" = 3 ] || sleep 1
  done
  [ -z "$out" ] || printf '%s\n' "$out" | tr -d '\r'
  return "$status"
}
# The uninstall entries (keys with their values) named Frostmark-MU.
entries() {
  query "$uninstall_key" /s | awk '/^HKEY/ { if (ours) printf "%s", block; block = ""; ours = 0 }
    { block = block $0 "\n" } /DisplayName +REG_SZ +Frostmark-MU$/ { ours = 1 }
    END { if (ours) printf "%s", block }'
}
machine_path() { query "$environment_key" /v Path | sed -n 's/^ *Path *REG_[A-Z_]* *//p'; }

# The prefix's files (but wine's own folder) and its machine-wide registry,
# without the empty keys Windows Installer makes for its own bookkeeping the
# first time it runs. A snapshot that could not be made, or holds nothing, ends
# the test: two empty snapshots would compare equal.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | sort) >"$1.files"
  grep -qx './Program Files' "$1.files" || { echo "FAIL: no files in the snapshot $1" >&2; exit 1; }
  : >"$1.reg.txt"
  local key part=0
  for key in 'HKLM\Software' "$environment_key"; do
    part=$((part + 1))
    if ! run reg export "$key" "$1.$part.reg" /y >/dev/null 2>&1; then
      echo "FAIL: reg export $key failed" >&2
      exit 1
    fi
    iconv -f UTF-16 -t UTF-8 "$1.$part.reg" | tr -d '\r' | grep -v '^$' |
      grep -v '^\[HKEY_LOCAL_MACHINE\\Software\\\(Classes\\Installer\|Microsoft\\Windows\\CurrentVersion\\Installer\)\(\\[^]]*\)\?\]$' \
        >>"$1.reg.txt"
  done
  grep -q '^\[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\]' "$1.reg.txt" &&
    grep -qi '^"Path"=' "$1.reg.txt" ||
    { echo "FAIL: the registry snapshot $1 is incomplete" >&2; exit 1; }
}
compare() {
  snapshot "$scratch/$1"
  diff "$scratch/before.files" "$scratch/$1.files" >&2 || fail "$2: files differ from before"
  diff "$scratch/before.reg.txt" "$scratch/$1.reg.txt" >&2 || fail "$2: the registry differs from before"
}
# The program's keys, shown in the log, and the checks every installation passes.
installed() {
  local folder="$1" what="$2" menu="${3:-$common_menu}" unix
  unix="$WINEPREFIX/drive_c/${folder#C:\\}"
  unix="${unix//\\//}"
  for file in frostmark.exe frostmark-demo.exe frostmark-cli.exe manual.html manual-ru.html LICENSE.txt; do
    [ -f "$unix/$file" ] || fail "$what: $file is not installed in $folder"
  done
  for entry in Frostmark-MU "Validate a report..." "Frostmark-MU demo" "Frostmark-MU manual"; do
    [ -f "$menu/$entry.lnk" ] || fail "$what: no Start menu entry $entry in $menu"
  done
  echo "--- $what: the program's keys"
  query 'HKLM\Software\Classes\Applications\frostmark.exe' /s
  query 'HKLM\Software\Classes\.pdf' /s
  entries | tee "$scratch/entry"
  query "$environment_key" /v Path
  query 'HKLM\Software\Classes\Applications\frostmark.exe\shell\open\command' | grep -qF "\"$folder\\frostmark.exe\" \"%1\"" ||
    fail "$what: no \"Open with\" command for $folder"
  query 'HKLM\Software\Classes\.pdf\OpenWithList\frostmark.exe' >/dev/null || fail "$what: not in .pdf's Open With list"
  query 'HKLM\Software\Classes\.pdf' /ve | grep -qi frostmark && fail "$what: the installer took .pdf's default"
  [ "$(grep -c '^HKEY' "$scratch/entry")" = 1 ] || fail "$what: not exactly one uninstall entry"
  for value in DisplayVersion Publisher HelpLink EstimatedSize; do
    grep -q "^ *$value " "$scratch/entry" || fail "$what: the uninstall entry has no $value"
  done
  grep -q "DisplayVersion.* $version$" "$scratch/entry" || fail "$what: the uninstall entry is not of version $version"
  run "$unix/frostmark-cli.exe" --version 2>/dev/null | tr -d '\r' | grep -qx "frostmark-cli $version" ||
    fail "$what: the installed frostmark-cli.exe does not run"
}
no_empty_entry() {  # WHAT: PATH has no empty entry (";;", or ";" at an end)
  machine_path | grep -qE '^;|;;|;$' && fail "$1: an empty entry on PATH: $(machine_path)"
}
# The icacls command lines a traced setup ran (WINEDEBUG=trace+process), as
# written: "C:\windows\system32\icacls.exe" "FOLDER" ARG...
icacls_commands() {
  grep -a 'trace:process:CreateProcessInternalW app (null) cmdline L"\\"C:\\\\windows\\\\system32\\\\icacls\.exe' "$1" |
    sed 's/^.* cmdline L"//; s/"$//; s/\\"/"/g; s/\\\\/\\/g'
}
on_path() {  # FOLDER COUNT: how often FOLDER (with or without a closing "\") is on PATH
  [ "$(machine_path | tr ';' '\n' | sed 's/\\$//' | grep -cixF "$1")" = "$2" ] ||
    fail "$3: $1 is not $2 time(s) on PATH: $(machine_path)"
}

common_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Frostmark-MU"
# The first start sets the prefix up (scripts/wine-run), and keeps a wine
# server running for the programs that follow.
run cmd /c exit >/dev/null 2>&1
snapshot "$scratch/before"
path_before="$(machine_path)"

echo "=== NSIS: $setup"
apps='C:\Frostmark'
# An empty folder made before is taken, and locked like a new one; an empty
# entry left on PATH by someone else is not passed on.
mkdir -p "$WINEPREFIX/drive_c/Frostmark"
run reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$path_before;" /f >/dev/null 2>&1
WINEDEBUG=trace+process run "$setup" /S "/D=$apps" 2>"$scratch/setup.trace" ||
  fail "setup /S /D= ended with status $?"
installed "$apps" "setup /D="
on_path "$apps" 1 "setup"
no_empty_entry "setup"
# The folder's access list: Administrators own the folder and all in it; the
# list is reset, then made its own (nothing inherited) with exactly
# Administrators and SYSTEM full control and Users read and run, inherited by
# everything in it.
icacls_commands "$scratch/setup.trace" >"$scratch/icacls"
cat "$scratch/icacls"
icacls='"C:\windows\system32\icacls.exe" "C:\Frostmark"'
printf '%s\n' "$icacls /setowner *S-1-5-32-544 /T /Q" "$icacls /reset /T /Q" \
  "$icacls /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX /Q" |
  cmp -s - "$scratch/icacls" || fail "the setup did not lock $apps as it should: $(cat "$scratch/icacls")"

# Refused: a folder that holds someone else's files, and one the access list
# of which cannot be set (a failing icacls: frostmark-cli.exe in its place, a
# usage error). Each time nothing is installed there, and the installation in
# place and PATH stay as they were.
path_installed="$(machine_path)"
mkdir -p "$WINEPREFIX/drive_c/Occupied"
echo "planted" >"$WINEPREFIX/drive_c/Occupied/version.dll"
system32="$WINEPREFIX/drive_c/windows/system32"
cp "$system32/icacls.exe" "$scratch/icacls.exe"
for refused in 'C:\Occupied' 'C:\Unlocked'; do
  if [ "$refused" = 'C:\Unlocked' ]; then
    cp "$build/cli/frostmark-cli.exe" "$system32/icacls.exe"
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;icacls.exe=n" run "$setup" /S "/D=$refused"
  else
    run "$setup" /S "/D=$refused"
  fi
  status=$?
  cp "$scratch/icacls.exe" "$system32/icacls.exe"
  [ "$status" = 2 ] || fail "setup /D=$refused: status $status, expected 2 (refused)"
  [ -e "$WINEPREFIX/drive_c/${refused#C:\\}/frostmark.exe" ] && fail "setup /D=$refused installed"
  installed "$apps" "refused $refused"
  [ "$(machine_path)" = "$path_installed" ] || fail "setup /D=$refused changed PATH: $(machine_path)"
done
[ -e "$WINEPREFIX/drive_c/Unlocked" ] && fail "the folder that could not be locked stayed"
[ "$(ls -A "$WINEPREFIX/drive_c/Occupied")" = version.dll ] || fail "the occupied folder was changed"
rm -rf "$WINEPREFIX/drive_c/Occupied"
# A new command prompt finds the command line by its name.
run cmd /c 'cd /d C:\ && frostmark-cli --version' 2>/dev/null | tr -d '\r' | grep -qx "frostmark-cli $version" ||
  fail "frostmark-cli is not found on PATH"

run "$setup" /S || fail "the reinstall ended with status $?"
installed "$apps" "reinstall"
[ -e "$WINEPREFIX/drive_c/Program Files/Frostmark-MU" ] && fail "the reinstall did not keep the folder chosen before"
on_path "$apps" 1 "reinstall"

# uninstall.exe /S returns when everything is gone: checked at once, and a
# reinstall elsewhere follows at once. (Wine cannot move a running program away
# as Windows does: uninstall.exe itself goes at wine's next start.)
run "$WINEPREFIX/drive_c/Frostmark/uninstall.exe" /S || fail "uninstall.exe /S ended with status $?"
left="$(find "$WINEPREFIX/drive_c/Frostmark" -mindepth 1 -maxdepth 1 ! -name uninstall.exe -printf '%f\n' 2>/dev/null)"
[ -z "$left" ] || fail "uninstall.exe /S returned before these were gone: $left"
[ -z "$(entries)" ] || fail "uninstall.exe /S returned before the uninstall entry was gone"
[ "$(machine_path)" = "$path_before" ] || fail "uninstall.exe /S left PATH as $(machine_path)"
run "$setup" /S /PATH=0 || fail "setup /S /PATH=0 ended with status $?"
installed 'C:\Program Files\Frostmark-MU' "setup /PATH=0"
[ "$(machine_path)" = "$path_before" ] || fail "setup /PATH=0 changed PATH"
run "$WINEPREFIX/drive_c/Program Files/Frostmark-MU/uninstall.exe" /S || fail "uninstall.exe /S ended with status $?"
run wineboot -r >/dev/null 2>&1
compare nsis "NSIS uninstall"

echo "=== MSI: $msi"
table() { msiinfo export "$msi" "$1" | tr -d '\r'; }
table Property | grep -q "^UpgradeCode	{9E0885AA-4D39-4C25-97BE-873327886C72}" ||
  fail "the MSI's UpgradeCode changed"
table Property | grep -qx "ProductVersion	$version" || fail "the MSI is not of version $version"
table Environment | grep -qx $'PathEntry\t\\*=-PATH\t\\[~\\];\\[INSTALLDIR\\]\tOnPath' ||
  fail "the MSI has no PATH entry"
table Component | grep -q $'^OnPath\t.*\tADDTOPATH = "1"\t' || fail "PATH does not follow ADDTOPATH"
table InstallExecuteSequence | grep -q '^WriteEnvironmentStrings' ||
  fail "the MSI does not write the environment"
table Shortcut | cut -f3 | grep -c '^Frostmark-MU\|^Validate a report\.\.\.$' | grep -qx 4 ||
  fail "the MSI has not four Start menu entries"
table Shortcut | grep -q $'^PickShortcut\t.*frostmark\\.exe\t--pick\t' || fail "\"Validate a report...\" does not pass --pick"
table Registry | grep -q 'Classes\\\.pdf\\OpenWithList\\frostmark\.exe' || fail "the MSI has no \"Open with\" entry"
table Registry | grep -qi 'Classes\\\.pdf	' && fail "the MSI takes .pdf's default"
# The program folder's access list, set as CreateFolders makes INSTALLDIR
# (before any file and the PATH entry): owned by Administrators, nothing
# inherited, Administrators and SYSTEM full control, Users read and run, for
# the folder and all in it.
table CreateFolder | grep -qx $'INSTALLDIR\tPrograms' || fail "the MSI does not create INSTALLDIR itself"
table MsiLockPermissionsEx | grep -qx $'ProgramFolder\tINSTALLDIR\tCreateFolder\tO:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)\t' ||
  fail "the MSI does not lock INSTALLDIR: $(table MsiLockPermissionsEx)"
sequence() { table InstallExecuteSequence | awk -F'\t' -v a="$1" '$1 == a { print $3 }'; }
if [ -z "$(sequence CreateFolders)" ] || [ "$(sequence CreateFolders)" -ge "$(sequence InstallFiles)" ] ||
  [ "$(sequence CreateFolders)" -ge "$(sequence WriteEnvironmentStrings)" ]; then
  fail "INSTALLDIR is not locked before the files and PATH are written"
fi

older="$scratch/frostmark-1.0.0-x64.msi"
"$root/scripts/windows-package.sh" --msi "$build" 1.0.0 "$older" || fail "no older MSI"
tools='C:\Frostmark-Tools'
run msiexec /i "$older" /qn "INSTALLDIR=$tools\\" ADDTOPATH=0 || fail "msiexec /i (1.0.0) ended with status $?"
[ -f "$WINEPREFIX/drive_c/Frostmark-Tools/frostmark-cli.exe" ] || fail "INSTALLDIR was not followed"
[ "$(machine_path)" = "$path_before" ] || fail "ADDTOPATH=0 changed PATH"
run msiexec /i "$msi" /qn || fail "msiexec /i (upgrade) ended with status $?"
# Wine's msiexec puts ProgramMenuFolder's entries in the user's Start menu
# whatever ALLUSERS says; Windows puts them in every user's.
installed "$tools" "MSI upgrade" \
  "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Frostmark-MU"
on_path "$tools" 1 "MSI upgrade"
# A package of the same version built again (a product code of its own)
# replaces the installed one too.
again="$scratch/frostmark-$version-again-x64.msi"
"$root/scripts/windows-package.sh" --msi "$build" "$version" "$again" || fail "no second MSI"
run msiexec /i "$again" /qn || fail "msiexec /i (same version) ended with status $?"
[ "$(entries | grep -c '^HKEY')" = 1 ] || fail "a package of the same version left two entries: $(entries)"
# (No check for an empty entry here: wine's removal of the replaced package
# leaves its ";", and Windows Installer appends after it. Windows takes the ";"
# away with the entry.)
run msiexec /x "$again" /qn || fail "msiexec /x ended with status $?"
# Wine's RemoveEnvironmentStrings takes the folder off PATH but leaves its ";"
# (one for each removal: the upgrades removed it too).
path_after="$(machine_path)"
[ "$(sed 's/;*$//' <<<"$path_after")" = "$path_before" ] || fail "msiexec /x left PATH as $path_after"
# The setup program after that appends its folder without an empty entry.
run "$setup" /S '/D=C:\Frostmark-After' || fail "setup after the MSI ended with status $?"
on_path 'C:\Frostmark-After' 1 "setup after the MSI"
no_empty_entry "setup after the MSI"
run "$WINEPREFIX/drive_c/Frostmark-After/uninstall.exe" /S || fail "uninstall.exe /S ended with status $?"
run wineboot -r >/dev/null 2>&1
run reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$path_before" /f >/dev/null 2>&1
compare msi "MSI uninstall"

[ "$failures" = 0 ] && echo "installer: all checks passed"
[ "$failures" = 0 ]
