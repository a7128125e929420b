#pragma once
// A borderless top-level window whose whole face the skin engine draws. The engine sees every
// message that reaches the default procedure; its item events become OnSkinEvent calls.
#include <windows.h>

#include <string>

#include "base/Window.h"
#include "window/CSkinInstance.h"

class CSkinWnd : public base::Window {
    DECLARE_MESSAGE_TABLE()

public:
    CSkinWnd() = default;
    ~CSkinWnd() override;

    // Extension points, in slot order; the defaults do nothing.
    virtual int OnSkinEvent(const char* itemName, SKIN_EVENT_INFO* info) { return 0; }

    // Registers the class when asked (once per object), creates the window and loads its skin
    // from the skin folder.
    BOOL Create(const char* className, HWND owner, const char* skinFileName, DWORD style, BOOL registerClass);
    // The colour-theme bitmap of the host's current theme for this window.
    void SelectColorTheme(const char* windowName);
    BOOL ReloadSkin();
    // Releases the skin, then destroys the window when it still exists.
    void ReleaseSkin();
    // Forgets the window class this object registered, once no window of it is left.
    void UnregisterOwnClass();

    CSkinInstance& skin() { return skin_; }
    const std::string& skinFileName() const { return skinFileName_; }
    const std::string& themeBmpFile() const { return themeBmpFile_; }

    // Finds the skin folder (the configured one, else the user's default) and tests that the
    // skin file is there. A missing file (and, at creation, a skin the engine refuses) is
    // reported once: the host's skin-error flag silences every later report.
    static BOOL ApplySkinFolderRule(const std::string& skinFileName);
    // Shared by every skinned window of the library.
    static const std::string& SkinFolder();

protected:
    LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    LRESULT OnSkinEventMessage(WPARAM wp, LPARAM lp);

    ATOM classAtom_ = 0;
    std::wstring className_;
    CSkinInstance skin_;
    std::string skinFileName_;
    std::string themeBmpFile_;
};
