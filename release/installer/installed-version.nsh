; The version an installation over an earlier one would replace, read from the programs list's
; entry (mavrin.nsi includes this after its language strings).

!searchparse "${VERSION}" "" OWN_VERSION_1 "." OWN_VERSION_2 "." OWN_VERSION_3 "." OWN_VERSION_4

Var VersionText
Var VersionOk
Var Version1
Var Version2
Var Version3
Var Version4

; $VersionText ("1.02.0.7") as four numbers, $Version1..4, the missing ones 0. $VersionOk is 1
; when the text is one to four numbers of up to five digits, at most 65535 each, else 0.
Function ReadVersionNumbers
  StrCpy $Version1 0
  StrCpy $Version2 0
  StrCpy $Version3 0
  StrCpy $Version4 0
  StrCpy $VersionOk 0
  StrCpy $R0 1 ; which number
  StrCpy $R1 0 ; its value
  StrCpy $R2 0 ; its digits
  StrCpy $R3 0 ; where in the text
  ${Do}
    StrCpy $R4 $VersionText 1 $R3
    IntOp $R3 $R3 + 1
    ${If} $R4 == "."
    ${OrIf} $R4 == ""
      ${IfThen} $R2 = 0 ${|} Return ${|}
      ${If} $R0 = 1
        StrCpy $Version1 $R1
      ${ElseIf} $R0 = 2
        StrCpy $Version2 $R1
      ${ElseIf} $R0 = 3
        StrCpy $Version3 $R1
      ${Else}
        StrCpy $Version4 $R1
      ${EndIf}
      ${If} $R4 == ""
        StrCpy $VersionOk 1
        Return
      ${EndIf}
      IntOp $R0 $R0 + 1
      ${IfThen} $R0 > 4 ${|} Return ${|}
      StrCpy $R1 0
      StrCpy $R2 0
      ${Continue}
    ${EndIf}
    ; Digits by name: a number from the registry is text, and IntOp reads "08" as octal.
    StrCpy $R5 0
    ${DoUntil} $R4 == $R5
      IntOp $R5 $R5 + 1
      ${IfThen} $R5 > 9 ${|} Return ${|}
    ${Loop}
    IntOp $R2 $R2 + 1
    ${IfThen} $R2 > 5 ${|} Return ${|}
    IntOp $R1 $R1 * 10
    IntOp $R1 $R1 + $R5
    ${IfThen} $R1 > 65535 ${|} Return ${|}
  ${Loop}
FunctionEnd

!macro COMPARE_VERSION_NUMBER installed own
  ${If} $R0 = 0
    ${If} ${installed} > ${own}
      StrCpy $R0 1
    ${ElseIf} ${installed} < ${own}
      StrCpy $R0 -1
    ${EndIf}
  ${EndIf}
!macroend

; Going over a newer installation takes the user back a version: asked first, and never silently.
; An entry whose version cannot be read is gone over as before.
Function CheckInstalledVersion
  ReadRegStr $VersionText HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  Call ReadVersionNumbers
  ${IfThen} $VersionOk != 1 ${|} Return ${|}
  StrCpy $R0 0
  !insertmacro COMPARE_VERSION_NUMBER $Version1 ${OWN_VERSION_1}
  !insertmacro COMPARE_VERSION_NUMBER $Version2 ${OWN_VERSION_2}
  !insertmacro COMPARE_VERSION_NUMBER $Version3 ${OWN_VERSION_3}
  !insertmacro COMPARE_VERSION_NUMBER $Version4 ${OWN_VERSION_4}
  ${IfThen} $R0 != 1 ${|} Return ${|}
  ${IfNot} ${Silent}
    MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$(NewerInstalled)" IDYES go_on
  ${EndIf}
  SetErrorLevel 4
  Quit
  go_on:
FunctionEnd
