#!/usr/bin/env bash
# The Windows packages of a cross build (make windows-package):
#
#   windows-package.sh BUILD VERSION
#       BUILD/frostmark-setup-VERSION.exe (NSIS) and BUILD/frostmark-VERSION-x64.msi
#       (wixl), both made of one staging folder, BUILD/package: the programs, the
#       manual, the licence, the icon and the installer's pictures.
#   windows-package.sh --msi BUILD VERSION OUTPUT.msi
#       only an MSI of that version from the staging folder made before (the
#       installer test builds an older version to upgrade from).
#
# With a code-signing certificate configured (scripts/authenticode-sign.sh),
# every program, the uninstaller, the setup program and the MSI are signed;
# without one the build says they stay unsigned.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sign() { "$root/scripts/authenticode-sign.sh" "$@"; }

# The MSI: wixl's tables, then what wixl cannot express. The program folder's
# access list is a MsiLockPermissionsEx row (Windows Installer 5) on its
# CreateFolder row, in SDDL: owned by Administrators, protected from what the
# parent would pass on, full control for SYSTEM and Administrators, read and
# run (0x1200a9) for Users, for the folder and all in it; the CreateFolders
# action applies it to INSTALLDIR whether it exists or not, before any file or
# the PATH entry is written, and a failure rolls the installation back. The
# PATH entry is an Environment row ("*": the machine's variable, "=-": set on install, removed
# on uninstall; "[~];": appended to the present value) of the component that
# ADDTOPATH switches; the help link is formatted at install time, so that it
# names the folder chosen; a package of the same version replaces the one
# installed too (the upgrade's highest version inclusive, 512), as each build
# has a product code of its own.
program_folder_sddl='O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)'
make_msi() {
  local stage="$1" version="$2" output="$3"
  (cd "$stage" && wixl -a x64 -D Version="$version" -o "$output" "$root/packaging/windows/frostmark.wxs")
  printf '%s\n' $'Environment\tName\tValue\tComponent_' $'s72\tl255\tL255\ts72' \
    $'Environment\tEnvironment' $'PathEntry\t*=-PATH\t[~];[INSTALLDIR]\tOnPath' >"$stage/Environment.idt"
  printf '%s\n' $'MsiLockPermissionsEx\tLockObject\tTable\tSDDLText\tCondition' $'s72\ts72\ts32\tl0\tS255' \
    $'MsiLockPermissionsEx\tMsiLockPermissionsEx' \
    "ProgramFolder"$'\t'"INSTALLDIR"$'\t'"CreateFolder"$'\t'"$program_folder_sddl"$'\t' >"$stage/MsiLockPermissionsEx.idt"
  local code
  code="$(msiinfo export "$output" Property | tr -d '\r' | sed -n 's/^UpgradeCode\t//p')"
  msibuild "$output" -i "$stage/Environment.idt" -i "$stage/MsiLockPermissionsEx.idt" \
    -q "UPDATE Component SET Condition = 'ADDTOPATH = \"1\"' WHERE Component = 'OnPath'" \
    -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)" \
    -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)" \
    -q "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('SetHelpLink', 51, 'ARPHELPLINK', '[INSTALLDIR]manual.html')" \
    -q "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('SetAboutLink', 51, 'ARPURLINFOABOUT', '[INSTALLDIR]manual.html')" \
    -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('SetHelpLink', 1010)" \
    -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('SetAboutLink', 1011)" \
    -q "DELETE FROM Upgrade WHERE ActionProperty = 'WIX_UPGRADE_DETECTED'" \
    -q "INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty) VALUES ('$code', '$version', 513, 'WIX_UPGRADE_DETECTED')" \
    -q "UPDATE Property SET Value = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;ADDTOPATH;INSTALLDIR' WHERE Property = 'SecureCustomProperties'"
  rm -f "$stage/Environment.idt" "$stage/MsiLockPermissionsEx.idt"
}

if [ "${1:-}" = --msi ]; then
  make_msi "$2/package" "$3" "$(realpath "$4")"
  exit 0
fi

build="$(realpath "$1")"
version="$2"
stage="$build/package"
rm -rf "$stage"
mkdir -p "$stage"
cp "$build/app/win32/frostmark.exe" "$build/app/win32/frostmark-demo.exe" "$build/cli/frostmark-cli.exe" \
  "$build/packaging/windows/frostmark.ico" "$stage/"
cp "$root/LICENSE" "$stage/LICENSE.txt"
python3 "$root/scripts/make-bitmap.py" "$root/packaging/frostmark.svg" 150 57 48 98 4 '#ffffff' "$stage/header.bmp"
python3 "$root/scripts/make-bitmap.py" "$root/packaging/frostmark.svg" 164 314 128 18 48 '#ffffff' "$stage/welcome.bmp"
python3 "$root/scripts/make-manual.py" "$root" "$build" "$stage"
sign "$stage/frostmark.exe" "$stage/frostmark-demo.exe" "$stage/frostmark-cli.exe"

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" "$root/packaging/windows/uninstall.nsi"
sign "$stage/uninstall.exe"
setup="$build/frostmark-setup-$version.exe"
signing=()
# The uninstaller proper is written by the setup program when it installs: NSIS
# signs it as it builds the setup program.
[ -n "${FROSTMARK_SIGN_PKCS12:-}" ] && signing=(-DSIGN="$root/scripts/authenticode-sign.sh")
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DSOURCE="$root" -DOUTFILE="$setup" "${signing[@]}" \
  "$root/packaging/windows/frostmark.nsi"
sign "$setup"

msi="$build/frostmark-$version-x64.msi"
make_msi "$stage" "$version" "$msi"
sign "$msi"
echo "windows-package: $setup"
echo "windows-package: $msi"
