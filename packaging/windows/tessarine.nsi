; The Windows installer, made by scripts/dist.sh with makensis:
;   makensis -DVERSION=1.0.0 -DPROGRAMS=DIR -DICON=FILE -DOUTFILE=FILE tessarine.nsi
; It installs tessarine.exe and tessarine-replay.exe under Program Files, the screen saver
; tessarine.scr in the system folder (where the screen-saver settings list savers), a Start-menu
; entry and an entry in the installed programs, and offers to make Tessarine the user's screen
; saver: ticked when run by hand, off with /S unless /SETSAVER is given too. The uninstaller
; takes away every file and registry value the installer wrote and puts back the screen saver
; the user had before.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarine"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "Tessarine"
Caption "Tessarine ${VERSION} Setup"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\Tessarine"
RequestExecutionLevel admin
; The installed files keep no time of the build machine's.
SetDateSave off
ManifestDPIAware true
BrandingText "Tessarine ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Tessarine"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Tessarine ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "The Tessarine developers"

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Tessarine" SecMain
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\tessarine.exe"
  File "${PROGRAMS}\tessarine-replay.exe"
  ; Where the screen-saver settings look for savers.
  SetOutPath "$SYSDIR"
  File "${PROGRAMS}\tessarine.scr"
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\Tessarine.lnk" "$INSTDIR\tessarine.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tessarine"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Tessarine developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tessarine.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntOp $0 $0 + 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make Tessarine my screen saver" SecSaver
  ; What the user had, for the uninstaller to put back ("" for none).
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} ${Errors}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousScreenSaverUnset" "1"
  ${Else}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver" "$0"
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\tessarine.scr"
SectionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Tessarine needs a 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  ; Silent installs leave the user's screen saver alone unless /SETSAVER asks.
  ${If} ${Silent}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/SETSAVER" $1
    ${If} ${Errors}
      SectionSetFlags ${SecSaver} 0
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  ; The screen saver back to what it was, if it is still ours.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == "$SYSDIR\tessarine.scr"
    ClearErrors
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "PreviousScreenSaverUnset"
    ${If} $1 == "1"
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${Else}
      ClearErrors
      ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver"
      ${IfNot} ${Errors}
        WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$1"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Delete "$SYSDIR\tessarine.scr"
  Delete "$SMPROGRAMS\Tessarine.lnk"
  Delete "$INSTDIR\tessarine.exe"
  Delete "$INSTDIR\tessarine-replay.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
