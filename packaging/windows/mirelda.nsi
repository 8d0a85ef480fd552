; The Windows installer: the portable folder into Program Files, a Start-menu
; shortcut that starts in the user's own Documents\Mirelda (where the
; catalogue lives: Program Files cannot be written), and an uninstaller that
; removes only what was installed. makensis -DVERSION=… -DSOURCE=<folder>
; -DOUTFILE=<setup.exe>, after scripts/windows.sh has listed the folder's files
; as <folder>.nsh.
Unicode true
; 64-bit, as the program is.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

Name "Mirelda ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Mirelda"
InstallDirRegKey HKLM "Software\Mirelda" "InstallDir"
BrandingText "Mirelda ${VERSION}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirelda"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "Mirelda 需要 64 位的 Windows。"
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Section "Mirelda"
    SetOutPath "$INSTDIR"
    File /r "${SOURCE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The user's own folder for the catalogue, never removed again.
    SetShellVarContext current
    CreateDirectory "$DOCUMENTS\Mirelda"
    CreateDirectory "$SMPROGRAMS\Mirelda"
    SetOutPath "$DOCUMENTS\Mirelda"
    CreateShortcut "$SMPROGRAMS\Mirelda\Mirelda.lnk" "$INSTDIR\Mirelda.exe"
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\Mirelda\使用说明.lnk" "$INSTDIR\使用说明.txt"

    WriteRegStr HKLM "Software\Mirelda" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Mirelda"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Mirelda"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Mirelda.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

; Only the installed files: a catalogue someone kept in the program's folder
; (Anime.ini, Backup.txt, the lock, the recovery file) stays, and the folder
; with it.
Section "Uninstall"
    ; The folder's list of files, written by scripts/windows.sh.
    !include "${SOURCE}.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR\platforms"
    RMDir "$INSTDIR\styles"
    RMDir "$INSTDIR\imageformats"
    RMDir "$INSTDIR\printsupport"
    RMDir "$INSTDIR\translations"
    RMDir "$INSTDIR\licences"
    RMDir "$INSTDIR"
    SetShellVarContext current
    Delete "$SMPROGRAMS\Mirelda\Mirelda.lnk"
    Delete "$SMPROGRAMS\Mirelda\使用说明.lnk"
    RMDir "$SMPROGRAMS\Mirelda"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "Software\Mirelda"
SectionEnd
