; uninstall.exe of the Windows installer, a launcher: it runs the uninstaller
; proper (uninstall-core.exe, which frostmark.nsi writes) in place and waits for
; it, then removes that, itself and the folder. A plain NSIS uninstaller
; returns at once and works on from a copy of itself in the temporary folder,
; so a deployment script's "uninstall, then install" would race it; this one
; returns when everything is gone, with the uninstaller's exit status (0 done,
; 1 cancelled, 2 failed). Its switches go to the uninstaller (/S: silent).
;
;   makensis -DVERSION=1.0.129 -DSTAGE=... uninstall.nsi   (writes STAGE/uninstall.exe)
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
SilentInstall silent
RequestExecutionLevel admin
OutFile "${STAGE}/uninstall.exe"
Icon "${STAGE}/frostmark.ico"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Frostmark-MU"
VIAddVersionKey "CompanyName" "Glacierwind Instruments Ltd."
VIAddVersionKey "FileDescription" "Frostmark-MU uninstaller"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Glacierwind Instruments Ltd."

!include "FileFunc.nsh"
!include "LogicLib.nsh"

Section
  ${GetParameters} $0
  ClearErrors
  ExecWait '"$EXEDIR\uninstall-core.exe" $0 _?=$EXEDIR' $1
  ${If} ${Errors}
    SetErrorLevel 2
    Return
  ${EndIf}
  SetErrorLevel $1
  ${IfThen} $1 != 0 ${|} Return ${|}
  Delete "$EXEDIR\uninstall-core.exe"
  ; A running program cannot be deleted, but it can be moved away: into the
  ; temporary folder, deleted there at the next start.
  GetTempFileName $2
  Delete $2
  ClearErrors
  Rename "$EXEPATH" $2
  ${If} ${Errors}
    Delete /REBOOTOK "$EXEPATH"
  ${Else}
    Delete /REBOOTOK $2
  ${EndIf}
  RMDir /REBOOTOK "$EXEDIR"
SectionEnd
