; The installer a school runs: DOV for every account of the PC, under
; Program Files; a catalogue folder asked at install (C:\DOV by default,
; made with the rights README's administrator section gives), the demo
; copied there only when the folder is empty; the Start-menu entry "DOV"
; starting the program in that folder; an uninstaller that never removes a
; catalogue file. Built by scripts/paquets-windows.sh:
;
;   makensis -DVERSION=3.0 -DDOSSIER=<folder holding dov3.exe...> -DSORTIE=<file.exe> dov.nsi
;
; Silent install, for a classroom: dov3-installation.exe /S [/CATALOGUE=D:\QCM] [/D=C:\Programmes\DOV]
; (/D, NSIS's own, comes last and takes no quotes).
; A 64-bit installer for a 64-bit program (and Wine in CI runs 64-bit programs only).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

Name "DOV"
OutFile "${SORTIE}"
InstallDir "$PROGRAMFILES64\DOV"
InstallDirRegKey HKLM "Software\Lycee Tarvinel\DOV installation" "Dossier"
BrandingText "DOV ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1036 "ProductName" "DOV"
VIAddVersionKey /LANG=1036 "FileDescription" "Installation de DOV"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "CompanyName" "Lycée Tarvinel"
VIAddVersionKey /LANG=1036 "LegalCopyright" "DOV ; Qt sous licence LGPL v3"

Var Catalogue
Var CatalogueNeuf

!define MUI_ICON "${DOSSIER}\dov3.ico"
!define MUI_UNICON "${DOSSIER}\dov3.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_LICENSE "${DOSSIER}\LICENCE-Qt.txt"
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "Dossier du catalogue"
!define MUI_PAGE_HEADER_SUBTEXT "Le dossier où DOV lit et écrit les questionnaires."
!define MUI_DIRECTORYPAGE_TEXT_TOP "DOV démarre dans ce dossier, le catalogue des questionnaires (il peut être sur un partage). S'il est vide, la démonstration y est copiée ; un dossier qui n'existe pas encore est créé, modifiable par les administrateurs seulement, lisible par tous, et son sous-dossier resultats où les élèves écrivent leurs résultats."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Dossier du catalogue"
!define MUI_DIRECTORYPAGE_VARIABLE $Catalogue
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Function .onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
    SetShellVarContext all
    ; The default catalogue: C:\DOV on the system's drive, or the one chosen
    ; at an earlier install, or the one given with /CATALOGUE=.
    StrCpy $Catalogue "$WINDIR" 2
    StrCpy $Catalogue "$Catalogue\DOV"
    ReadRegStr $0 HKLM "Software\Lycee Tarvinel\DOV installation" "Catalogue"
    ${If} $0 != ""
        StrCpy $Catalogue $0
    ${EndIf}
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/CATALOGUE=" $0
    ${IfNot} ${Errors}
        ; Quotes around the folder, or around the whole option, go.
        StrCpy $2 $0 1
        ${If} $2 == '"'
            StrCpy $0 $0 "" 1
        ${EndIf}
        StrCpy $2 $0 "" -1
        ${If} $2 == '"'
            StrCpy $0 $0 -1
        ${EndIf}
        ${If} $0 != ""
            StrCpy $Catalogue $0
        ${EndIf}
    ${EndIf}
FunctionEnd

Function un.onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
    SetShellVarContext all
FunctionEnd

Section "DOV"
    SetOutPath "$INSTDIR"
    File "${DOSSIER}\dov3.exe"
    File "${DOSSIER}\LISEZMOI.txt"
    File "${DOSSIER}\LICENCE-Qt.txt"
    File "${DOSSIER}\dov-sources.zip"
    SetOutPath "$INSTDIR\demo"
    File "${DOSSIER}\demo\*.*"

    ; The catalogue folder: made with its rights when it is new (the
    ; administrators and the system: everything; the users: read; in
    ; resultats, the users create files and change only their own), the
    ; demo copied only into an empty folder. SIDs, not names: they are the
    ; same whatever Windows' language.
    StrCpy $CatalogueNeuf 0
    ${IfNot} ${FileExists} "$Catalogue\*.*"
        StrCpy $CatalogueNeuf 1
        CreateDirectory "$Catalogue"
    ${EndIf}
    Call DossierVide
    Pop $0
    ${If} $0 == 1
        CopyFiles /SILENT "$INSTDIR\demo\*.*" "$Catalogue"
    ${EndIf}
    ${If} $CatalogueNeuf == 1
        CreateDirectory "$Catalogue\resultats"
        nsExec::ExecToLog 'icacls "$Catalogue" /inheritance:r /grant:r "*S-1-5-32-544:(OI)(CI)F" "*S-1-5-18:(OI)(CI)F" "*S-1-5-32-545:(OI)(CI)RX"'
        Pop $0
        nsExec::ExecToLog 'icacls "$Catalogue\resultats" /grant:r "*S-1-5-32-545:(WD,AD,X)" "*S-1-3-0:(OI)(CI)(IO)M"'
        Pop $0
    ${EndIf}

    ; The Start-menu entry starts the program in the catalogue folder (the
    ; output path is the shortcut's working folder).
    SetOutPath "$Catalogue"
    CreateShortCut "$SMPROGRAMS\DOV.lnk" "$INSTDIR\dov3.exe" "" "$INSTDIR\dov3.exe" 0 SW_SHOWMAXIMIZED "" "DOV, questionnaires à choix multiples"
    SetOutPath "$INSTDIR"

    WriteRegStr HKLM "Software\Lycee Tarvinel\DOV installation" "Dossier" "$INSTDIR"
    WriteRegStr HKLM "Software\Lycee Tarvinel\DOV installation" "Catalogue" "$Catalogue"
    WriteUninstaller "$INSTDIR\desinstaller.exe"
    !define CLE_DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\DOV"
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayName" "DOV"
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "Publisher" "Lycée Tarvinel"
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "DisplayIcon" "$INSTDIR\dov3.exe"
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
    WriteRegStr HKLM "${CLE_DESINSTALLATION}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
    WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "NoModify" 1
    WriteRegDWORD HKLM "${CLE_DESINSTALLATION}" "NoRepair" 1
SectionEnd

; 1 on the stack when the catalogue folder holds nothing but "." and "..".
Function DossierVide
    Push 1
    FindFirst $1 $2 "$Catalogue\*.*"
    ${DoWhile} $2 != ""
        ${If} $2 != "."
        ${AndIf} $2 != ".."
            Pop $0
            Push 0
            ${Break}
        ${EndIf}
        FindNext $1 $2
    ${Loop}
    FindClose $1
FunctionEnd

; Only what the installer put under Program Files and the shortcut: the
; catalogue, its results and the settings stay.
Section "Uninstall"
    Delete "$SMPROGRAMS\DOV.lnk"
    Delete "$INSTDIR\dov3.exe"
    Delete "$INSTDIR\LISEZMOI.txt"
    Delete "$INSTDIR\LICENCE-Qt.txt"
    Delete "$INSTDIR\dov-sources.zip"
    ; A catalogue chosen inside the install folder keeps its files too.
    ReadRegStr $0 HKLM "Software\Lycee Tarvinel\DOV installation" "Catalogue"
    ${If} $0 != "$INSTDIR\demo"
    ${AndIf} $0 != "$INSTDIR"
        RMDir /r "$INSTDIR\demo"
    ${EndIf}
    Delete "$INSTDIR\desinstaller.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "Software\Lycee Tarvinel\DOV installation"
    DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\DOV"
SectionEnd
