; The Windows installer: frostmark-setup-VERSION.exe (make windows-package).
; Per machine under Program Files, Start menu entries for the program, its
; "Validate a report..." (the open-file dialog), the demo and the manual,
; "Open with" for .pdf files that never makes the program the default PDF
; handler (a report handed to it is validated, not shown), the
; program folder on the machine's PATH (unless /PATH=0), and an uninstaller
; that takes away everything it put there. The program folder's access list
; lets only administrators and SYSTEM change it (users read and run), wherever
; it is: a folder made under a drive root would otherwise let every user
; replace the programs on every user's PATH.
;
;   makensis -DVERSION=1.0.129 -DSTAGE=... -DSOURCE=. -DOUTFILE=... [-DSIGN=...] frostmark.nsi
;
; STAGE holds the files to install and the pictures (scripts/windows-package.sh);
; SIGN, when given, is the command that signs the uninstaller as it is written.
;
; Silent use, for deployment scripts (docs/admin-guide.md, "Windows: the MSI and the setup program"):
;   frostmark-setup-VERSION.exe /S [/PATH=0] [/D=FOLDER]   (/D= last, unquoted)
;   uninstall.exe /S       returns when every file and key of it is gone
; A setup over an existing installation installs into its folder; /D= naming
; another folder moves it there. /D= may name a folder that does not exist or
; is empty; one that holds anything else is refused (files someone put there
; would stay beside the programs). Exit status 0 done, 1 cancelled, 2 failed.
; uninstall.exe is the launcher of uninstall.nsi (in STAGE); the uninstaller
; proper is uninstall-core.exe.
Unicode true
; A 64-bit installer: it runs where the programs do (and under a 64-bit-only wine).
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "WinMessages.nsh"

!define PRODUCT "Frostmark-MU"
!define COMPANY "Glacierwind Instruments Ltd."
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define APP_KEY "Software\Classes\Applications\frostmark.exe"
!define ENV_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

!ifdef SIGN
!uninstfinalize '"${SIGN}" "%1"' = 0
!endif

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; A reinstall or an upgrade goes where the present installation is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "${PRODUCT} report utility setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${COMPANY}"

!define MUI_ICON "${STAGE}/frostmark.ico"
!define MUI_UNICON "${STAGE}/frostmark.ico"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${STAGE}/header.bmp"
!define MUI_HEADERIMAGE_UNBITMAP "${STAGE}/header.bmp"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${STAGE}/welcome.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${STAGE}/welcome.bmp"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${SOURCE}/LICENSE"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\frostmark.exe"
!define MUI_FINISHPAGE_RUN_TEXT "$(StartNow)"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\manual.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(ShowManual)"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(LeftBehind)"
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString StartNow ${LANG_ENGLISH} "Start ${PRODUCT}"
LangString StartNow ${LANG_RUSSIAN} "Запустить ${PRODUCT}"
LangString ShowManual ${LANG_ENGLISH} "Show the manual"
LangString ShowManual ${LANG_RUSSIAN} "Открыть руководство"
LangString ProgramSection ${LANG_ENGLISH} "${PRODUCT}"
LangString ProgramSection ${LANG_RUSSIAN} "${PRODUCT}"
LangString PathSection ${LANG_ENGLISH} "The command line frostmark-cli on PATH"
LangString PathSection ${LANG_RUSSIAN} "Командная строка frostmark-cli в PATH"
LangString PathTooLong ${LANG_ENGLISH} "The machine's PATH is too long to change here: add $INSTDIR to it by hand."
LangString FolderInUse ${LANG_ENGLISH} "$INSTDIR already holds other files. Choose a folder that does not exist yet or is empty: ${PRODUCT} is installed only into a folder whose access list it sets, so that only administrators can change the programs."
LangString FolderInUse ${LANG_RUSSIAN} "В папке $INSTDIR уже есть другие файлы. Выберите папку, которой ещё нет, или пустую: ${PRODUCT} устанавливается только в папку, права доступа к которой он задаёт сам, чтобы программы могли изменять только администраторы."
LangString FolderLocked ${LANG_ENGLISH} "Access list of $INSTDIR: administrators and SYSTEM may change it, users read and run."
LangString FolderLocked ${LANG_RUSSIAN} "Права доступа к $INSTDIR: изменять могут администраторы и SYSTEM, пользователи — читать и запускать."
LangString FolderNotLocked ${LANG_ENGLISH} "The access list of $INSTDIR could not be set (icacls: $0). Nothing was installed."
LangString FolderNotLocked ${LANG_RUSSIAN} "Не удалось задать права доступа к $INSTDIR (icacls: $0). Ничего не установлено."
LangString PathTooLong ${LANG_RUSSIAN} "Системная переменная PATH слишком длинна для изменения: добавьте $INSTDIR в неё вручную."
LangString LeftBehind ${LANG_ENGLISH} "${PRODUCT} has been removed.$\r$\n$\r$\nThe signing identity and the trusted certificates stay: %LOCALAPPDATA%\frostmark and %APPDATA%\frostmark of each user, and %ProgramData%\frostmark. Delete these folders when they are no longer needed."
LangString LeftBehind ${LANG_RUSSIAN} "${PRODUCT} удалён.$\r$\n$\r$\nКлюч подписи и доверенные сертификаты остаются: %LOCALAPPDATA%\frostmark и %APPDATA%\frostmark каждого пользователя и %ProgramData%\frostmark. Удалите эти папки, когда они больше не нужны."

; Entries of a ";"-separated list, such as PATH: Each entry of the list on the
; stack but those naming the folder on top of it (letter case and a closing
; "\" aside) and empty ones, in order; other entries stay as they were. An empty
; entry means nothing to Windows, but ends the search of some programs (wine's
; cmd); one left by another installer's removal is not passed on.
!macro PATH_WITHOUT un
Function ${un}PathWithout
  Exch $R0 ; the folder
  Exch
  Exch $R1 ; the list
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  StrCpy $R2 ""  ; the kept entries, each after a ";"
  StrCpy $R3 ""  ; the entry being read
  StrCpy $R5 0
  ${Do}
    StrCpy $R4 $R1 1 $R5
    IntOp $R5 $R5 + 1
    ${If} $R4 == ";"
    ${OrIf} $R4 == ""
      ${If} $R3 != $R0
      ${AndIf} $R3 != "$R0\"
      ${AndIf} $R3 != ""
        StrCpy $R2 "$R2;$R3"
      ${EndIf}
      StrCpy $R3 ""
      ${IfThen} $R4 == "" ${|} ${ExitDo} ${|}
    ${Else}
      StrCpy $R3 "$R3$R4"
    ${EndIf}
  ${Loop}
  StrCpy $R1 $R2 "" 1
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R0
  Exch $R1
FunctionEnd
!macroend
!insertmacro PATH_WITHOUT ""
!insertmacro PATH_WITHOUT "un."

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; 1 when the folder on the stack holds nothing, else 0.
Function IsEmptyFolder
  Exch $R0
  Push $R1
  Push $R2
  FindFirst $R1 $R2 "$R0\*.*"
  StrCpy $R0 1
  ${DoWhile} $R2 != ""
    ${If} $R2 != "."
    ${AndIf} $R2 != ".."
      StrCpy $R0 0
      ${ExitDo}
    ${EndIf}
    FindNext $R1 $R2
  ${Loop}
  FindClose $R1
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Gives $INSTDIR an access list of its own, inherited from nowhere:
; administrators and SYSTEM full control, users read and run, for the folder
; and everything in it; Administrators own it all (an owner may change the
; list, and a user may have made the folder). Well-known SIDs: every language
; of Windows knows them. Anything that fails ends the setup before a file or a
; PATH entry is in place.
Function LockFolder
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /setowner *S-1-5-32-544 /T /Q'
  Pop $0
  ${If} $0 == 0
    nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /reset /T /Q'
    Pop $0
  ${EndIf}
  ${If} $0 == 0
    nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX /Q'
    Pop $0
  ${EndIf}
  ${If} $0 != 0
    DetailPrint "$(FolderNotLocked)"
    MessageBox MB_ICONSTOP "$(FolderNotLocked)" /SD IDOK
    ${If} $R8 != 1
      SetOutPath "$TEMP"  ; a folder in use is not removed
      RMDir "$INSTDIR"
    ${EndIf}
    Abort
  ${EndIf}
  DetailPrint "$(FolderLocked)"
FunctionEnd

Section "$(ProgramSection)" SectionProgram
  SectionIn RO
  ; A folder that holds files of someone else is refused before anything
  ; changes: whatever was put there would stay beside the programs, on PATH.
  ; The present installation's own folder, an empty or a new one is locked.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$INSTDIR\*.*"
    Push $INSTDIR
    Call IsEmptyFolder
    Pop $1
    ${If} $1 != 1
      DetailPrint "$(FolderInUse)"
      MessageBox MB_ICONSTOP "$(FolderInUse)" /SD IDOK
      Abort
    ${EndIf}
  ${EndIf}
  ; Locked before anything else changes: a folder that cannot be locked ends
  ; the setup with the present installation still in place.
  StrCpy $R8 0  ; 1: the folder was there before (LockFolder leaves it then)
  ${IfThen} ${FileExists} "$INSTDIR\*.*" ${|} StrCpy $R8 1 ${|}
  SetOutPath "$INSTDIR"
  Call LockFolder
  ; An installation elsewhere (a new /D= folder) is removed first, so that none
  ; is left orphaned; one in this folder is simply replaced.
  ClearErrors
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${IfNot} ${Errors}
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the installation in $0"
    ExecWait '"$0\uninstall.exe" /S'
  ${EndIf}
  ; An upgrade over a folder on PATH keeps it there only when chosen again.
  Call RemoveFromPath

  SetOutPath "$INSTDIR"
  File "${STAGE}/frostmark.exe"
  File "${STAGE}/frostmark-demo.exe"
  File "${STAGE}/frostmark-cli.exe"
  File "${STAGE}/manual.html"
  File "${STAGE}/manual-ru.html"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/uninstall.exe"
  WriteUninstaller "$INSTDIR\uninstall-core.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\frostmark.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} demo.lnk" "$INSTDIR\frostmark-demo.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} manual.lnk" "$INSTDIR\manual.html"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Validate a report....lnk" "$INSTDIR\frostmark.exe" "--pick"

  ; "Open with": the program is offered for .pdf files, and a report dropped on
  ; it is validated; .pdf's own default stays as it was.
  WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "${PRODUCT} (validate the report)"
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".pdf" ""
  WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\frostmark.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\.pdf\OpenWithList\frostmark.exe" "" ""

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\frostmark.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\manual.html"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "$INSTDIR\manual.html"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "$(PathSection)" SectionPath
  ClearErrors
  ReadRegStr $0 HKLM "${ENV_KEY}" "Path"
  StrLen $1 $0
  StrLen $2 $INSTDIR
  IntOp $1 $1 + $2
  IntOp $1 $1 + 8
  ; A value longer than NSIS's strings is not read at all: never write it back cut.
  ${If} ${Errors}
  ${OrIf} $1 > ${NSIS_MAX_STRLEN}
    DetailPrint "$(PathTooLong)"
    Return
  ${EndIf}
  Push $0
  Push $INSTDIR
  Call PathWithout
  Pop $1
  ${If} $1 == ""
    WriteRegExpandStr HKLM "${ENV_KEY}" "Path" "$INSTDIR"
  ${Else}
    WriteRegExpandStr HKLM "${ENV_KEY}" "Path" "$1;$INSTDIR"
  ${EndIf}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "OnPath" 1
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
  ; /PATH=0 leaves PATH alone.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH=" $1
  ${IfNot} ${Errors}
  ${AndIf} $1 == "0"
    !insertmacro UnselectSection ${SectionPath}
  ${EndIf}
FunctionEnd

; Takes the folder this installation put on PATH off it again, and nothing else.
!macro REMOVE_FROM_PATH un
Function ${un}RemoveFromPath
  ClearErrors
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "OnPath"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} ${Errors}
  ${OrIf} $0 != 1
    Return
  ${EndIf}
  ClearErrors
  ReadRegStr $0 HKLM "${ENV_KEY}" "Path"
  ${IfThen} ${Errors} ${|} Return ${|}
  Push $0
  Push $1
  Call ${un}PathWithout
  Pop $1
  ${If} $1 != $0
    WriteRegExpandStr HKLM "${ENV_KEY}" "Path" $1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
  DeleteRegValue HKLM "${UNINSTALL_KEY}" "OnPath"
FunctionEnd
!macroend
!insertmacro REMOVE_FROM_PATH ""
!insertmacro REMOVE_FROM_PATH "un."

Section "Uninstall"
  Call un.RemoveFromPath
  Delete "$INSTDIR\frostmark.exe"
  Delete "$INSTDIR\frostmark-demo.exe"
  Delete "$INSTDIR\frostmark-cli.exe"
  Delete "$INSTDIR\manual.html"
  Delete "$INSTDIR\manual-ru.html"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} demo.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} manual.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Validate a report....lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "Software\Classes\.pdf\OpenWithList\frostmark.exe"
  DeleteRegKey /ifempty HKLM "Software\Classes\.pdf\OpenWithList"
  DeleteRegKey /ifempty HKLM "Software\Classes\.pdf"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DetailPrint "$(LeftBehind)"
  ; uninstall.exe, which started this one in place, takes away the rest.
SectionEnd
