; The list of installed files the installer leaves in the program folder, and the uninstaller's
; reading of it (mavrin.nsi includes this; RELEASE_FILES gives this version's names).

; What was installed, one name a line (UTF-16, a folder's name ending in "\").
!define FILE_LIST "installed-files.txt"

Var ListIn
Var ListOut
Var ListSkip
Var ListFailed

; $R0 a name from a list of installed files; $R1 1 when it names something inside the program
; folder, else 0. The list is outside input: no drive, stream or absolute name, no wildcard, no
; empty part, and no part that ends in "." or " " (".." among them), which Windows would rewrite.
!macro IS_SAFE_LISTED_NAME un
Function ${un}IsSafeListedName
  StrCpy $R1 0
  StrCpy $R2 $R0
  StrCpy $R3 $R2 1 -1
  ${IfThen} $R3 == "\" ${|} StrCpy $R2 $R2 -1 ${|}
  ${IfThen} $R2 == "" ${|} Return ${|}
  ; Every part, the last one too, then ends in "\".
  StrCpy $R2 "$R2\"
  StrCpy $R4 0
  StrCpy $R5 ""
  ${Do}
    StrCpy $R3 $R2 1 $R4
    ${IfThen} $R3 == "" ${|} ${Break} ${|}
    ${If} $R3 == "\"
      ${IfThen} $R5 == "" ${|} Return ${|}
      ${IfThen} $R5 == "\" ${|} Return ${|}
      ${IfThen} $R5 == "." ${|} Return ${|}
      ${IfThen} $R5 == " " ${|} Return ${|}
    ${EndIf}
    ${IfThen} $R3 == ":" ${|} Return ${|}
    ${IfThen} $R3 == "/" ${|} Return ${|}
    ${IfThen} $R3 == "*" ${|} Return ${|}
    ${IfThen} $R3 == "?" ${|} Return ${|}
    ${IfThen} $R3 == "<" ${|} Return ${|}
    ${IfThen} $R3 == ">" ${|} Return ${|}
    ${IfThen} $R3 == "|" ${|} Return ${|}
    ${IfThen} $R3 == '"' ${|} Return ${|}
    StrCpy $R5 $R3
    IntOp $R4 $R4 + 1
  ${Loop}
  StrCpy $R1 1
FunctionEnd
!macroend
!insertmacro IS_SAFE_LISTED_NAME ""
!insertmacro IS_SAFE_LISTED_NAME "un."

; The next name of the list open in $ListIn into $R0, "" at its end ($ListSkip 0 before the
; first; the reader passes over the list's byte order mark). Only whole lines count: a line too long to read at once, or one without its line end,
; is passed over.
!macro NEXT_LISTED_NAME un
Function ${un}NextListedName
  ${Do}
    ClearErrors
    FileReadUTF16LE $ListIn $R0
    ${If} ${Errors}
      StrCpy $R0 ""
      Return
    ${EndIf}
    StrCpy $R1 $R0 1 -1
    ${If} $R1 != "$\n"
      StrCpy $ListSkip 1
      ${Continue}
    ${EndIf}
    ${If} $ListSkip = 1
      StrCpy $ListSkip 0
      ${Continue}
    ${EndIf}
    StrCpy $R0 $R0 -1
    StrCpy $R1 $R0 1 -1
    ${IfThen} $R1 == "$\r" ${|} StrCpy $R0 $R0 -1 ${|}
    Call ${un}IsSafeListedName
    ${IfThen} $R1 = 1 ${|} Return ${|}
  ${Loop}
FunctionEnd
!macroend
!insertmacro NEXT_LISTED_NAME ""
!insertmacro NEXT_LISTED_NAME "un."

Function IsShipped
  !insertmacro RELEASE_IS_SHIPPED
FunctionEnd

; The list of what is installed: this version's files, and what an earlier installation listed
; that this one does not ship and that is still there, so that the uninstaller removes that too.
; The new list replaces the old one only once it is written whole.
Function WriteFileList
  ClearErrors
  FileOpen $ListOut "$INSTDIR\${FILE_LIST}.new" w
  ${IfThen} ${Errors} ${|} Return ${|}
  FileWriteUTF16LE /BOM $ListOut ""
  !insertmacro RELEASE_WRITE_LIST $ListOut
  StrCpy $ListFailed 0
  ${IfThen} ${Errors} ${|} StrCpy $ListFailed 1 ${|}
  ClearErrors
  FileOpen $ListIn "$INSTDIR\${FILE_LIST}" r
  ${IfNot} ${Errors}
    StrCpy $ListSkip 0
    ${Do}
      Call NextListedName
      ${IfThen} $R0 == "" ${|} ${Break} ${|}
      Call IsShipped
      ${IfThen} $R1 = 1 ${|} ${Continue} ${|}
      StrCpy $R2 $R0
      StrCpy $R3 $R2 1 -1
      ${IfThen} $R3 == "\" ${|} StrCpy $R2 $R2 -1 ${|}
      ${If} ${FileExists} "$INSTDIR\$R2"
        ClearErrors
        FileWriteUTF16LE $ListOut "$R0$\r$\n"
        ${IfThen} ${Errors} ${|} StrCpy $ListFailed 1 ${|}
      ${EndIf}
    ${Loop}
    FileClose $ListIn
  ${EndIf}
  FileClose $ListOut
  ${If} $ListFailed = 1
    Delete "$INSTDIR\${FILE_LIST}.new"
    Return
  ${EndIf}
  Delete "$INSTDIR\${FILE_LIST}"
  Rename "$INSTDIR\${FILE_LIST}.new" "$INSTDIR\${FILE_LIST}"
FunctionEnd

; The files the list in the program folder names, earlier versions' among them.
Function un.RemoveListedFiles
  ClearErrors
  FileOpen $ListIn "$INSTDIR\${FILE_LIST}" r
  ${IfThen} ${Errors} ${|} Return ${|}
  StrCpy $ListSkip 0
  ${Do}
    Call un.NextListedName
    ${IfThen} $R0 == "" ${|} ${Break} ${|}
    StrCpy $R1 $R0 1 -1
    ${IfThen} $R1 != "\" ${|} Delete "$INSTDIR\$R0" ${|}
  ${Loop}
  FileClose $ListIn
FunctionEnd

; The folders it names, once empty; round after round while one goes, as the list need not name
; a folder's subfolders before it.
Function un.RemoveListedFolders
  ${Do}
    StrCpy $R9 0
    ClearErrors
    FileOpen $ListIn "$INSTDIR\${FILE_LIST}" r
    ${IfThen} ${Errors} ${|} Return ${|}
    StrCpy $ListSkip 0
    ${Do}
      Call un.NextListedName
      ${IfThen} $R0 == "" ${|} ${Break} ${|}
      StrCpy $R1 $R0 1 -1
      ${If} $R1 == "\"
        StrCpy $R0 $R0 -1
        ${If} ${FileExists} "$INSTDIR\$R0"
          RMDir "$INSTDIR\$R0"
          ${IfNot} ${FileExists} "$INSTDIR\$R0"
            StrCpy $R9 1
          ${EndIf}
        ${EndIf}
      ${EndIf}
    ${Loop}
    FileClose $ListIn
  ${LoopWhile} $R9 = 1
FunctionEnd
