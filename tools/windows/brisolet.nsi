; The Windows setup program: brisolet-setup.exe. tools/build-windows.sh builds it with makensis from
; the deployment folder:
;
;   makensis -DDIST=<dist/windows> -DOUTFILE=<dist/brisolet-setup.exe> -DVERSION=<x.y[.z]> brisolet.nsi
;
; A per-user install that needs no administrator: the program and its DLLs go to
; %LOCALAPPDATA%\Programs\Brisolet, the designer gets a Start-menu entry, design files (.bri) open in
; the designer, and (an option, on by default) brisolet.scr becomes the current user's screen saver.
; The uninstaller, uninstall.exe in the install folder, is registered with Windows under the current
; user's Uninstall key; it removes all of it and gives back the screen saver that was set before.
; Both run silently with /S.

; A 64-bit setup program for a 64-bit program (and Wine's 64-bit loader runs it where no 32-bit
; Windows is installed).
Target amd64-unicode
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "MUI2.nsh"

!ifndef DIST
  !error "DIST (the deployment folder) is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "brisolet-setup.exe"
!endif
!ifndef VERSION
  !define VERSION "0"
!endif
; The version block wants four numbers: 1.0 is 1.0.0.0.
!searchparse /noerrors "${VERSION}.0.0.0.0" "" V1 "." V2 "." V3 "." V4 "."
!ifndef V1
  !define V1 0
!endif
!ifndef V2
  !define V2 0
!endif
!ifndef V3
  !define V3 0
!endif
!define FILEVERSION "${V1}.${V2}.${V3}.0"

!define NAME "Brisolet Screen Saver Designer"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Brisolet"
; What the setup program itself keeps: the screen saver that was set before it set ours.
!define SETUP_KEY "Software\Brisolet\Setup"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SHORTCUT "$SMPROGRAMS\${NAME}.lnk"
; The design files' type, for the current user (HKCU\Software\Classes is HKCR for that user).
!define CLASSES "Software\Classes"
!define DESIGN_TYPE "Brisolet.Design"

Name "${NAME}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Brisolet"
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${FILEVERSION}"
VIFileVersion "${FILEVERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${NAME} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "The Brisolet developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The Brisolet developers, MIT License"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\brisolet.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "/c"
!define MUI_FINISHPAGE_RUN_TEXT "Open the designer"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${DIST}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Files in use cannot be replaced: a designer or saver still running from the install folder is
; asked to be closed first. Silently (/S) the setup program gives up at once, with exit code 2, and
; leaves the installed program as it was.
!macro RefuseWhileRunning FILE
  ${If} ${FileExists} "$INSTDIR\${FILE}"
    ${Do}
      ClearErrors
      FileOpen $0 "$INSTDIR\${FILE}" a
      ${IfNot} ${Errors}
        FileClose $0
        ${Break}
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "Brisolet is running: the designer or the screen saver ($INSTDIR\${FILE}).$\r$\n$\r$\nClose it, then click Retry. Cancel stops the setup and leaves Brisolet as it is." \
        /SD IDCANCEL IDRETRY +2
      Abort "Brisolet is running: close the designer and the screen saver, then run the setup program again."
    ${Loop}
  ${EndIf}
!macroend

Section "-Program"
  SetShellVarContext current
  !insertmacro RefuseWhileRunning "brisolet.exe"
  !insertmacro RefuseWhileRunning "brisolet.scr"
  SetOutPath "$INSTDIR"
  File /r "${DIST}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\brisolet.exe" "/c" "$INSTDIR\brisolet.exe" 0 \
    SW_SHOWNORMAL "" "Designs the Brisolet screen saver"

  ; A design file opens in the designer, loaded.
  WriteRegStr HKCU "${CLASSES}\.bri" "" "${DESIGN_TYPE}"
  WriteRegStr HKCU "${CLASSES}\${DESIGN_TYPE}" "" "Brisolet design"
  WriteRegStr HKCU "${CLASSES}\${DESIGN_TYPE}\DefaultIcon" "" "$INSTDIR\brisolet.exe,0"
  WriteRegStr HKCU "${CLASSES}\${DESIGN_TYPE}\shell\open\command" "" '"$INSTDIR\brisolet.exe" /c "%1"'

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Brisolet developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\brisolet.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Make it the current screen saver" SaverSection
  ; Windows starts the saver from this value, which must be a short (8.3) path.
  GetFullPathName /SHORT $2 "$INSTDIR\brisolet.scr"
  ; The screen saver set now, unless it is ours (an install over an earlier one that set it): that
  ; is the one the uninstaller gives back, so a saver chosen since an earlier install replaces the
  ; one kept then. ScreenSaveActive is kept as it was before the first install that set ours.
  ClearErrors
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} ${Errors}
    StrCpy $3 0
  ${Else}
    StrCpy $3 1
  ${EndIf}
  StrCpy $4 1
  ${If} $3 == 1
    ${If} $1 == $2
    ${OrIf} $1 == "$INSTDIR\brisolet.scr"
      StrCpy $4 0
    ${EndIf}
  ${EndIf}
  ${If} $4 == 1
    WriteRegDWORD HKCU "${SETUP_KEY}" "HadScreenSaver" $3
    ${If} $3 == 1
      WriteRegStr HKCU "${SETUP_KEY}" "ScreenSaver" "$1"
    ${Else}
      DeleteRegValue HKCU "${SETUP_KEY}" "ScreenSaver"
    ${EndIf}
  ${EndIf}
  ClearErrors
  ReadRegDWORD $5 HKCU "${SETUP_KEY}" "HadScreenSaveActive"
  ${If} ${Errors}
    ClearErrors
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${If} ${Errors}
      WriteRegDWORD HKCU "${SETUP_KEY}" "HadScreenSaveActive" 0
    ${Else}
      WriteRegDWORD HKCU "${SETUP_KEY}" "HadScreenSaveActive" 1
      WriteRegStr HKCU "${SETUP_KEY}" "ScreenSaveActive" "$1"
    ${EndIf}
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$2"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; The screen saver set before ours, when ours is still the one set; nothing when the setup
  ; program never set it.
  ClearErrors
  ReadRegDWORD $0 HKCU "${SETUP_KEY}" "HadScreenSaver"
  ${IfNot} ${Errors}
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    GetFullPathName /SHORT $2 "$INSTDIR\brisolet.scr"
    ${If} $1 == $2
    ${OrIf} $1 == "$INSTDIR\brisolet.scr"
      ${If} $0 == 1
        ReadRegStr $3 HKCU "${SETUP_KEY}" "ScreenSaver"
        WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$3"
      ${Else}
        DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
      ${EndIf}
      ReadRegDWORD $4 HKCU "${SETUP_KEY}" "HadScreenSaveActive"
      ${If} $4 == 1
        ReadRegStr $5 HKCU "${SETUP_KEY}" "ScreenSaveActive"
        WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "$5"
      ${Else}
        DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "${SETUP_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Brisolet"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The design files' type, and .bri when it still names it.
  ReadRegStr $0 HKCU "${CLASSES}\.bri" ""
  ${If} $0 == "${DESIGN_TYPE}"
    DeleteRegKey HKCU "${CLASSES}\.bri"
  ${EndIf}
  DeleteRegKey HKCU "${CLASSES}\${DESIGN_TYPE}"

  Delete "${SHORTCUT}"
  ; The program's files, by name: the folder itself only when nothing else was put in it.
  Delete "$INSTDIR\brisolet.exe"
  Delete "$INSTDIR\brisolet.scr"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  RMDir /r "$INSTDIR\licenses"
  RMDir /r "$INSTDIR\fonts"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\imageformats"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
