; The Mavrin installer: per user (no administrator rights), Korean and English pages.
; Made by release/CMakeLists.txt:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.2.0.7 -DVERSION_TEXT=1.02.0.7 -DSTAGE=<release folder>
;            -DRELEASE_FILES=<generated file lists> -DICON=<mavrin.ico> -DOUTFILE=<setup.exe> mavrin.nsi
; Silent: setup.exe /S [/D=FOLDER]; uninstall.exe /S [/REMOVEDATA].
; Exit codes: 2 the player is running (silent), 3 the plug-in could not be registered, 4 a newer
; version is installed (silent, or the user chose not to go on): nothing was installed.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include WinMessages.nsh
!include "${RELEASE_FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mavrin"
!define DATA_KEY "Software\Orvanta\Mavrin"
!define PLUGIN_ROOT "Software\Orvanta\Mavrin\PlugIn"
!define PLAYER_WINDOW_CLASS "MavrinMainWindow"

Name "$(ProductName)"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Mavrin"
; An installation over an earlier one goes where that one is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText " "
ShowInstDetails nevershow
ShowUninstDetails nevershow

Var RemoveData
Var RemoveDataBox

!define MUI_ABORTWARNING
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_LANGDLL_REGISTRY_ROOT HKCU
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "InstallerLanguage"
!define MUI_LANGDLL_WINDOWTITLE "마브린 / Mavrin"
!define MUI_LANGDLL_INFO "설치에 쓸 언어를 고르세요.$\r$\nPlease select the installer's language."

!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\mavrin.exe"
!insertmacro MUI_PAGE_FINISH

UninstPage custom un.RemovePage un.RemovePageLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Korean"
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_RESERVEFILE_LANGDLL

LangString ProductName ${LANG_KOREAN} "마브린"
LangString ProductName ${LANG_ENGLISH} "Mavrin"
LangString WelcomeText ${LANG_KOREAN} "마브린(버전 ${VERSION_TEXT})을 설치합니다.$\r$\n$\r$\n관리자 권한 없이 지금 로그인한 사용자에게 설치됩니다. 마브린이 이미 설치되어 있으면 그 위에 새 버전을 설치하며, 재생 목록과 설정은 그대로 남습니다.$\r$\n$\r$\n계속하려면 [다음]을 누르세요."
LangString WelcomeText ${LANG_ENGLISH} "This installs Mavrin ${VERSION_TEXT} for you; no administrator rights are needed. If Mavrin is already installed, the new version goes over it, and your playlists and settings stay.$\r$\n$\r$\nClick Next to continue."
LangString PlayerRunning ${LANG_KOREAN} "마브린이 실행 중입니다. 마브린을 끈 다음 [재시도]를 누르세요."
LangString PlayerRunning ${LANG_ENGLISH} "Mavrin is running. Close Mavrin, then click Retry."
LangString NewerInstalled ${LANG_KOREAN} "이 컴퓨터에는 더 새 버전의 마브린($VersionText)이 설치되어 있습니다.$\r$\n그 위에 이 버전(${VERSION_TEXT})을 설치하면 이전 버전으로 돌아갑니다. 계속할까요?"
LangString NewerInstalled ${LANG_ENGLISH} "A newer version of Mavrin ($VersionText) is installed.$\r$\nInstalling this version (${VERSION_TEXT}) over it goes back to an older version. Continue?"
LangString RegisterFailed ${LANG_KOREAN} "재생 목록 창을 등록하지 못했습니다. 설치를 다시 해 주세요."
LangString RegisterFailed ${LANG_ENGLISH} "The playlist window could not be registered. Please run the installer again."
LangString RemoveTitle ${LANG_KOREAN} "마브린 제거"
LangString RemoveTitle ${LANG_ENGLISH} "Uninstall Mavrin"
LangString RemoveSubtitle ${LANG_KOREAN} "컴퓨터에서 마브린을 제거합니다."
LangString RemoveSubtitle ${LANG_ENGLISH} "Remove Mavrin from your computer."
LangString RemoveFrom ${LANG_KOREAN} "다음 폴더에 설치된 마브린을 제거합니다."
LangString RemoveFrom ${LANG_ENGLISH} "Mavrin will be removed from this folder."
LangString RemoveDataText ${LANG_KOREAN} "재생 목록과 설정도 모두 지웁니다"
LangString RemoveDataText ${LANG_ENGLISH} "Also remove my playlists and settings"
LangString RemoveDataNote ${LANG_KOREAN} "선택하지 않으면 재생 목록과 설정이 남아 있어서, 나중에 다시 설치하면 그대로 이어서 쓸 수 있습니다."
LangString RemoveDataNote ${LANG_ENGLISH} "Unless you tick this, your playlists and settings stay, and a later installation picks them up again."

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_KOREAN} "ProductName" "마브린"
VIAddVersionKey /LANG=${LANG_KOREAN} "CompanyName" "Orvanta"
VIAddVersionKey /LANG=${LANG_KOREAN} "FileDescription" "마브린 설치 프로그램"
VIAddVersionKey /LANG=${LANG_KOREAN} "FileVersion" "${VERSION_TEXT}"
VIAddVersionKey /LANG=${LANG_KOREAN} "ProductVersion" "${VERSION_TEXT}"
VIAddVersionKey /LANG=${LANG_KOREAN} "LegalCopyright" "Orvanta"

; Files in use cannot be replaced or removed: the player has to be closed first. Silent runs
; give up with exit code 2 instead of asking.
!macro WAIT_FOR_PLAYER_TO_CLOSE un
Function ${un}WaitForPlayerToClose
  ${Do}
    FindWindow $0 "${PLAYER_WINDOW_CLASS}"
    ${If} $0 == 0
      Return
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel 2
      Quit
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(PlayerRunning)" IDRETRY +2
    Quit
  ${Loop}
FunctionEnd
!macroend
!insertmacro WAIT_FOR_PLAYER_TO_CLOSE ""
!insertmacro WAIT_FOR_PLAYER_TO_CLOSE "un."

!include "installed-version.nsh"

Function .onInit
  SetShellVarContext current
  !insertmacro MUI_LANGDLL_DISPLAY
  Call CheckInstalledVersion
  Call WaitForPlayerToClose
FunctionEnd

!include "installed-files.nsh"

Section "Mavrin"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  Call WriteFileList

  ; The plug-in writes its own record, exactly as it always does; a record already there keeps
  ; its "showmode".
  ClearErrors
  RegDLL "$INSTDIR\playlist.dll"
  ${If} ${Errors}
    SetErrorLevel 3
    MessageBox MB_OK|MB_ICONSTOP "$(RegisterFailed)" /SD IDOK
  ${EndIf}

  CreateShortcut "$SMPROGRAMS\$(ProductName).lnk" "$INSTDIR\mavrin.exe" "" "$INSTDIR\mavrin.exe" 0

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "$(ProductName)"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION_TEXT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mavrin.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Orvanta"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetShellVarContext current
  !insertmacro MUI_UNGETLANGUAGE
  StrCpy $RemoveData 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    StrCpy $RemoveData 1
  ${EndIf}
  Call un.WaitForPlayerToClose
FunctionEnd

Function un.RemovePage
  !insertmacro MUI_HEADER_TEXT "$(RemoveTitle)" "$(RemoveSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 12u "$(RemoveFrom)"
  ${NSD_CreateText} 0 16u 100% 12u "$INSTDIR"
  Pop $0
  SendMessage $0 ${EM_SETREADONLY} 1 0
  ${NSD_CreateCheckbox} 0 44u 100% 12u "$(RemoveDataText)"
  Pop $RemoveDataBox
  ${If} $RemoveData == 1
    ${NSD_Check} $RemoveDataBox
  ${EndIf}
  ${NSD_CreateLabel} 12u 60u -12u 36u "$(RemoveDataNote)"
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^UninstallBtn)"
  nsDialogs::Show
FunctionEnd

Function un.RemovePageLeave
  ${NSD_GetState} $RemoveDataBox $RemoveData
  ${If} $RemoveData == ${BST_CHECKED}
    StrCpy $RemoveData 1
  ${Else}
    StrCpy $RemoveData 0
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; The plug-in removes its own record while its files are still there.
  ClearErrors
  UnRegDLL "$INSTDIR\playlist.dll"
  DeleteRegKey /ifempty HKCU "${PLUGIN_ROOT}"

  ; Only what an installer put there: the folder may hold files of the user's.
  Call un.RemoveListedFiles
  !insertmacro RELEASE_REMOVE_FILES
  Call un.RemoveListedFolders
  Delete "$INSTDIR\${FILE_LIST}"
  Delete "$INSTDIR\${FILE_LIST}.new"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\마브린.lnk"
  Delete "$SMPROGRAMS\Mavrin.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ${If} $RemoveData == 1
    RMDir /r "$APPDATA\Orvanta\Mavrin"
    RMDir "$APPDATA\Orvanta"
    DeleteRegKey HKCU "${DATA_KEY}"
    DeleteRegKey /ifempty HKCU "Software\Orvanta"
  ${Else}
    DeleteRegKey /ifempty HKCU "${DATA_KEY}"
  ${EndIf}
SectionEnd
