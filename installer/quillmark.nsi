; Per-user installer for Quillmark Odia: no elevation, %LOCALAPPDATA%\Programs\Quillmark.
; makensis -DVERSION=x.y.z -DSTAGE=<folder with the files> -DOUTFILE=<setup.exe> quillmark.nsi
Unicode true
Target amd64-unicode
ManifestSupportedOS Win10

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!ifndef VERSION | STAGE | OUTFILE
  !error "VERSION, STAGE and OUTFILE must be defined"
!endif

!define PRODUCT "Quillmark Odia"
!define PUBLISHER "Quillmark Project"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmark"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Quillmark"
; Where Settings > Apps > Startup and Task Manager keep a start switched off: a binary
; value named as ours under Run, its first byte odd when the start is disabled.
!define APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
!define SHORTCUT "$SMPROGRAMS\Quillmark Odia.lnk"
; Where an uninstall leaves the removal of a file that was still in use.
!define RUNONCE_KEY "Software\Microsoft\Windows\CurrentVersion\RunOnce"
!define CLEANUP_VALUE "QuillmarkCleanup"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillmark"
RequestExecutionLevel user
SetCompressor /SOLID lzma
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
; Started as the user, never from an elevated setup's context (see StartAsUser).
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartAsUser
!define MUI_FINISHPAGE_RUN_TEXT "Start Quillmark Odia now"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Var WasRunning  ; an interactive Quillmark was running when the setup began
Var EndResult   ; what `quillmark.exe --exit` answered: 0 once none is left running

; Asks a running Quillmark to end and waits until it has, so no file stays locked.
; The setup's own copy does the asking, so this works whatever is installed.
!macro END_RUNNING_INSTANCE
  FindWindow $WasRunning "QuillmarkSleekBarClass"
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  File "/oname=$PLUGINSDIR\quillmark-ender.exe" "${STAGE}\quillmark.exe"
  ClearErrors
  ExecWait '"$PLUGINSDIR\quillmark-ender.exe" --exit' $EndResult
  ${If} ${Errors}
    StrCpy $EndResult 1
  ${EndIf}
  Delete "$PLUGINSDIR\quillmark-ender.exe"
!macroend

; Clears the way for a new program file. One still held (a program that would not end,
; a run without a bar, a scanner) cannot be deleted or overwritten, but can be renamed:
; it moves aside in its own folder (so on the same volume) as FILE.<n>.old, and the
; program removes it at its next start.
!macro MAKE_WAY FILE
  StrCpy $R9 0
  ${DoWhile} ${FileExists} "${FILE}"
    ClearErrors
    Delete "${FILE}"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    IntOp $R9 $R9 + 1
    ; After a program that would not end there is nothing to wait for.
    ${If} $EndResult <> 0
    ${OrIf} $R9 >= 8
      ${Break}
    ${EndIf}
    Sleep 250
  ${Loop}
  StrCpy $R9 1
  ${DoWhile} ${FileExists} "${FILE}"
    ${IfNot} ${FileExists} "${FILE}.$R9.old"
      ClearErrors
      Rename "${FILE}" "${FILE}.$R9.old"
      ${IfNot} ${Errors}
        ${Break}
      ${EndIf}
    ${EndIf}
    IntOp $R9 $R9 + 1
    ${If} $R9 > 50
      SetErrorLevel 2
      Abort "${FILE} is in use and cannot be replaced. Close Quillmark and run the setup again."
    ${EndIf}
  ${Loop}
!macroend

; Starts the installed program as the signed-in user. A setup that runs elevated (started
; with "Run as administrator") hands the start to the user's own shell instead, so the
; program never inherits administrator rights; an unknown elevation counts as elevated.
Function StartAsUser
  StrCpy $2 1
  System::Call 'advapi32::OpenProcessToken(p -1, i 0x8, *p .r1) i .r0'
  ${If} $0 <> 0
    System::Call 'advapi32::GetTokenInformation(p r1, i 20, *i .r3, i 4, *i .r4) i .r0'
    ${If} $0 <> 0
      StrCpy $2 $3
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  ${If} $2 = 0
    Exec '"$INSTDIR\quillmark.exe"'
  ${Else}
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\quillmark.exe"'
  ${EndIf}
FunctionEnd

Section "Quillmark Odia (required)" SecMain
  SectionIn RO
  !insertmacro END_RUNNING_INSTANCE
  ; An earlier uninstall's pending removal would take the new files at the next sign-in.
  DeleteRegValue HKCU "${RUNONCE_KEY}" "${CLEANUP_VALUE}"
  SetOutPath "$INSTDIR"
  !insertmacro MAKE_WAY "$INSTDIR\quillmark.exe"
  !insertmacro MAKE_WAY "$INSTDIR\quillmark-cli.exe"
  File "${STAGE}\quillmark.exe"
  File "${STAGE}\quillmark-cli.exe"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\licenses"
  File "${STAGE}\licenses\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\quillmark.exe" "" "$INSTDIR\quillmark.exe" 0

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\quillmark.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Start Quillmark when I sign in to Windows" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\quillmark.exe"'
  ; Ticked, it starts: a "disabled" left in Startup apps would silently keep it off.
  DeleteRegValue HKCU "${APPROVED_KEY}" "${RUN_VALUE}"
SectionEnd

; Unticked over an earlier install: the earlier autostart is switched off too.
Section "-autostart off"
  ${IfNot} ${SectionIsSelected} ${SecAutostart}
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    DeleteRegValue HKCU "${APPROVED_KEY}" "${RUN_VALUE}"
  ${EndIf}
SectionEnd

; A silent upgrade that ended the running program starts it again (one that would not end
; still runs); with the wizard, the finish page offers to.
Section "-start again"
  ${If} ${Silent}
  ${AndIf} $WasRunning <> 0
  ${AndIf} $EndResult = 0
    Call StartAsUser
  ${EndIf}
SectionEnd

; Pushes 1 when Startup apps has our start switched off (the first byte of its value
; odd), else 0. HKEY_CURRENT_USER is (HKEY)(LONG)0x80000001, sign-extended.
Function StartupApprovedDisabled
  Push $0
  Push $1
  Push $2
  Push $3
  System::Alloc 12
  Pop $1
  StrCpy $3 0
  System::Call 'advapi32::RegGetValueW(p -2147483647, w "${APPROVED_KEY}", w "${RUN_VALUE}", i 0x8, p 0, p r1, *i 12) i .r0'
  ${If} $0 = 0
    System::Call '*$1(&i1 .r2)'
    IntOp $3 $2 & 1
  ${EndIf}
  System::Free $1
  StrCpy $0 $3
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

Function .onInit
  ; Over an earlier install the earlier autostart choice is kept.
  ReadRegStr $0 HKCU "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
    ClearErrors
    ReadRegStr $1 HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${If} ${Errors}
      !insertmacro UnselectSection ${SecAutostart}
    ${EndIf}
    ; Switched off under Startup apps is a choice too: the box starts unticked.
    Call StartupApprovedDisabled
    Pop $1
    ${If} $1 = 1
      !insertmacro UnselectSection ${SecAutostart}
    ${EndIf}
  ${EndIf}
  ${GetParameters} $2
  ClearErrors
  ${GetOptions} $2 "/NOAUTOSTART" $3
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecAutostart}
  ${EndIf}
FunctionEnd

; Deletes a file, retrying for a few seconds while something (a virus scanner, the
; shell reading its icon) still holds it open. A file still held then is removed at the
; next sign-in: removal at restart needs administrator rights, which a per-user setup
; does not have, so the user's own RunOnce entry does it.
!macro DELETE_HELD FILE
  StrCpy $R9 0
  ${Do}
    ClearErrors
    Delete "${FILE}"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    IntOp $R9 $R9 + 1
    ${If} $R9 >= 24
      WriteRegStr HKCU "${RUNONCE_KEY}" "${CLEANUP_VALUE}" \
        '"$SYSDIR\cmd.exe" /d /c del /f /q "$INSTDIR\quillmark.exe" "$INSTDIR\quillmark-cli.exe" & rmdir "$INSTDIR"'
      ${Break}
    ${EndIf}
    Sleep 250
  ${Loop}
!macroend

Section "un.Quillmark Odia (required)" UnSecMain
  SectionIn RO
  ; Run from a copy, so the installed program is not itself in use when it is removed.
  InitPluginsDir
  CopyFiles /SILENT "$INSTDIR\quillmark.exe" "$PLUGINSDIR\quillmark-ender.exe"
  ExecWait '"$PLUGINSDIR\quillmark-ender.exe" --exit' $0
  Delete "$PLUGINSDIR\quillmark-ender.exe"
  !insertmacro DELETE_HELD "$INSTDIR\quillmark.exe"
  !insertmacro DELETE_HELD "$INSTDIR\quillmark-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\licenses\*.txt"
  RMDir "$INSTDIR\licenses"
  ; The copy the program keeps beside itself, named with its version, and program files
  ; an upgrade renamed aside.
  Delete "$INSTDIR\quillmark-odia-v*.exe"
  Delete "$INSTDIR\quillmark.exe.*.old"
  Delete "$INSTDIR\quillmark-cli.exe.*.old"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  DeleteRegValue HKCU "${APPROVED_KEY}" "${RUN_VALUE}"
  DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd

Section /o "un.Also remove my settings" UnSecSettings
  RMDir /r "$APPDATA\Quillmark"
SectionEnd

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${UnSecSettings}
  ${EndIf}
FunctionEnd
