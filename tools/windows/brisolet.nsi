; The Windows setup program: brisolet-setup.exe. tools/build-windows.sh builds it with makensis from
; the deployment folder:
;
;   makensis -DDIST=<dist/windows> -DOUTFILE=<dist/brisolet-setup.exe> -DVERSION=<x.y.z> brisolet.nsi
;
; A per-user install that needs no administrator: the program and its DLLs go to
; %LOCALAPPDATA%\Programs\Brisolet, the designer gets a Start-menu entry, and (an option, on by
; default) brisolet.scr becomes the current user's screen saver. The uninstaller, uninstall.exe in
; the install folder, is registered with Windows under the current user's Uninstall key; it removes
; all of it and gives back the screen saver that was set before. Both run silently with /S.

; A 64-bit setup program for a 64-bit program (and Wine's 64-bit loader runs it where no 32-bit
; Windows is installed).
Target amd64-unicode
!include "LogicLib.nsh"

!ifndef DIST
  !error "DIST (the deployment folder) is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "brisolet-setup.exe"
!endif
!ifndef VERSION
  !define VERSION "0"
!endif

!define NAME "Brisolet Screen Saver Designer"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Brisolet"
; What the setup program itself keeps: the screen saver that was set before it set ours.
!define SETUP_KEY "Software\Brisolet\Setup"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SHORTCUT "$SMPROGRAMS\${NAME}.lnk"

Name "${NAME}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Brisolet"
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "-Program"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${DIST}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\brisolet.exe" "/c" "$INSTDIR\brisolet.exe" 0 \
    SW_SHOWNORMAL "" "Designs the Brisolet screen saver"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Brisolet"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\brisolet.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Make it the current screen saver" SaverSection
  ; The screen saver set before, kept once: installing again over our own keeps the first one.
  ReadRegDWORD $0 HKCU "${SETUP_KEY}" "Kept"
  ${If} $0 <> 1
    ClearErrors
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${If} ${Errors}
      WriteRegDWORD HKCU "${SETUP_KEY}" "HadScreenSaver" 0
    ${Else}
      WriteRegDWORD HKCU "${SETUP_KEY}" "HadScreenSaver" 1
      WriteRegStr HKCU "${SETUP_KEY}" "ScreenSaver" "$1"
    ${EndIf}
    ClearErrors
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${IfNot} ${Errors}
      WriteRegStr HKCU "${SETUP_KEY}" "ScreenSaveActive" "$1"
    ${EndIf}
    WriteRegDWORD HKCU "${SETUP_KEY}" "Kept" 1
  ${EndIf}
  ; Windows starts the saver from this value, which must be a short (8.3) path.
  GetFullPathName /SHORT $2 "$INSTDIR\brisolet.scr"
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$2"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; The screen saver set before ours, when ours is still the one set.
  ReadRegDWORD $0 HKCU "${SETUP_KEY}" "Kept"
  ${If} $0 == 1
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    GetFullPathName /SHORT $2 "$INSTDIR\brisolet.scr"
    ${If} $1 == $2
      ReadRegDWORD $3 HKCU "${SETUP_KEY}" "HadScreenSaver"
      ${If} $3 == 1
        ReadRegStr $4 HKCU "${SETUP_KEY}" "ScreenSaver"
        WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$4"
      ${Else}
        DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
      ${EndIf}
      ClearErrors
      ReadRegStr $5 HKCU "${SETUP_KEY}" "ScreenSaveActive"
      ${IfNot} ${Errors}
        WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "$5"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "${SETUP_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Brisolet"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  Delete "${SHORTCUT}"
  ; The program's files, by name: the folder itself only when nothing else was put in it.
  Delete "$INSTDIR\brisolet.exe"
  Delete "$INSTDIR\brisolet.scr"
  Delete "$INSTDIR\*.dll"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\imageformats"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
