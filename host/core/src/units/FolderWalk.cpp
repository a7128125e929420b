/*
 * Decides whether a folder walk may start, enter a folder and go on. A walker calls BeginFolder
 * for the folder it was given, Enter before it lists a folder and SeeName after each name. A no
 * from Enter skips one folder, while a no from SeeName sets a flag that every later BeginFolder
 * and SeeName obeys. Counts, answers and walked folders add up over the object's life.
 */
#include "units/FolderWalk.h"

#include <cwctype>

#include "base/Text.h"
#include "env/HostMessageBox.h"
#include "env/HostStrings.h"
#include "roDivuzi.h"
#include "hooks/HookPoints.h"

namespace rodivuzi {

bool CFolderWalk::IsRoot(const std::wstring& folder) {
    std::wstring path = folder;
    // The prefix is eight characters: "\\?\UNC\server\share" becomes "\\server\share", which the
    // share test below understands.
    if (path.starts_with(L"\\\\?\\UNC\\")) path = L"\\\\" + path.substr(8);
    else if (path.starts_with(L"\\\\?\\")) path = path.substr(4);
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    if (path.size() == 2 && path[1] == L':') return true;
    if (path.starts_with(L"\\\\")) {
        // "\\server\share" and nothing below it.
        size_t server = path.find_first_of(L"\\/", 2);
        return server == std::wstring::npos || path.find_first_of(L"\\/", server + 1) == std::wstring::npos;
    }
    return path == L"\\" || path == L"/";
}

bool CFolderWalk::Ask(UINT stringId, const std::string& detail) {
    std::string text = HostString(stringId);
    if (text.find("%s") != std::string::npos) text = base::Format(text.c_str(), detail.c_str());
    return ShowHostMessageBox(GetKernelWnd(), kMsgIconQuestion, text.c_str(), 2) == 1;
}

bool CFolderWalk::Enter(const std::wstring& folder) {
    std::wstring key = folder;
    for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(c));
    while (key.size() > 3 && (key.back() == L'\\' || key.back() == L'/')) key.pop_back();
    // insert reports false for a key already there, so "C:\Music\" after "c:\music" is refused.
    return walked_.insert(std::move(key)).second;
}

bool CFolderWalk::BeginFolder(const std::wstring& folder) {
    if (stopped_) return false;
    if (IsRoot(folder)) {
        // One answer covers every later root, even that of another drive.
        if (rootAnswer_ < 0) rootAnswer_ = Ask(kHostStringWalkRoot, base::ToAnsi(folder)) ? 1 : 0;
        return rootAnswer_ == 1;
    }
    return true;
}

bool CFolderWalk::SeeName(bool madeUnit) {
    if (stopped_) return false;
    ++names_;
    if (madeUnit) ++units_;
    const size_t units = hooks::FolderWalkUnitsOverride(), names = hooks::FolderWalkNamesOverride();
    // An override of 0 means the constant. The test is strict: 20,000 units pass silently, the
    // next one asks.
    if (!askedSize_ && (names_ > (names ? names : kAskAfterNames) || units_ > (units ? units : kAskAfterUnits))) {
        askedSize_ = true;
        stopped_ = !Ask(kHostStringWalkLarge, {});
    }
    return !stopped_;
}

}  // namespace rodivuzi
