/*
 * Shows message boxes through MessageBoxA, unless an answer is already at hand. Both entry points
 * first report the box to the hooks and then ask TakeAnswer. If that yields a value, no box
 * appears and the value is translated into the result the caller expects; otherwise the platform
 * box opens and blocks until it is closed.
 */
#include "env/HostMessageBox.h"

#include <string>

#include "base/Handles.h"
#include "base/Text.h"

#include "env/HostStrings.h"
#include "roDivuzi.h"
#include "hooks/HookPoints.h"

namespace rodivuzi {
namespace {

UINT IconStyle(int iconKind) {
    switch (iconKind) {
        case kMsgIconWarning: return MB_ICONWARNING;
        case kMsgIconError: return MB_ICONERROR;
        case kMsgIconQuestion: return MB_ICONQUESTION;
        default: return MB_ICONINFORMATION;
    }
}

// What a scripted answer means for a platform box of this type: 1 confirms.
int ScriptedSystemAnswer(UINT type, int answer) {
    bool yes = answer == 1 || answer == IDOK || answer == IDYES;
    // The mask leaves only the button set, dropping icon and modality bits. An answer of 0 gives
    // IDNO for a yes/no box and IDCANCEL for a retry/cancel box.
    switch (type & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL: return yes ? IDYES : (answer == IDCANCEL ? IDCANCEL : IDNO);
        case MB_RETRYCANCEL: return yes ? IDRETRY : IDCANCEL;
        case MB_OKCANCEL: return yes ? IDOK : IDCANCEL;
        default: return IDOK;
    }
}

// Under Wine's headless graphics driver nobody can answer a box: it would wait for ever.
bool Headless() {
    // The registry is read once, on the first call, and the result is kept for the process. A
    // missing key or value counts as not headless.
    static const bool headless = [] {
        char driver[32] = {};
        DWORD size = sizeof(driver);
        if (::RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers", "Graphics", RRF_RT_REG_SZ, nullptr, driver,
                           &size) != ERROR_SUCCESS)
            return false;
        return base::EqualsNoCase(driver, "null");
    }();
    return headless;
}

// The scripted answer, or "not confirmed" where no box can be shown.
std::optional<int> TakeAnswer() {
    std::optional<int> answer = hooks::ScriptedMsgBoxAnswer();
    if (!answer && Headless()) answer = 0;
    return answer;
}

}  // namespace

int ShowHostMessageBox(HWND owner, int iconKind, const char* text, int buttonCount) {
    hooks::RecordMsgBox(text, "", iconKind, buttonCount, owner);
    if (auto answer = TakeAnswer()) {
        hooks::MsgBoxStandsOpen();
        return *answer == 1 ? 1 : 0;
    }
    UINT buttons = MB_OK;
    // Two buttons read Yes and No for a question, OK and Cancel for the other icon kinds.
    if (buttonCount >= 2) buttons = iconKind == kMsgIconQuestion ? MB_YESNO : MB_OKCANCEL;
    std::string caption = HostString(kHostStringAppTitle);
    int result = ::MessageBoxA(owner, text ? text : "", caption.c_str(), buttons | IconStyle(iconKind) | MB_SETFOREGROUND);
    // Both confirming answers become 1. No, Cancel and a failed MessageBoxA, which returns 0,
    // become 0.
    return (result == IDOK || result == IDYES) ? 1 : 0;
}

int ShowSystemMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    // Records the raw icon and button bits of type, whereas ShowHostMessageBox records its own
    // icon kind and button count.
    hooks::RecordMsgBox(text, caption, static_cast<int>(type & MB_ICONMASK), static_cast<int>(type & MB_TYPEMASK), owner);
    if (auto answer = TakeAnswer()) {
        hooks::MsgBoxStandsOpen();
        return ScriptedSystemAnswer(type, *answer);
    }
    return ::MessageBoxA(owner, text ? text : "", caption ? caption : "", type);
}

}  // namespace rodivuzi
