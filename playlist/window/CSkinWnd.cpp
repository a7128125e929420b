/*
 * Carries a skinned window from class registration to teardown. Create registers the class when
 * asked, makes the window, settles the shared skin folder and hands the skin file and the stored
 * theme bitmap to the engine, so SelectColorTheme has to run before Create or ReloadSkin to affect
 * them. Messages without a table entry fall to DefaultProc, which offers them to the engine before
 * the base class. Item events arrive as a window message and end in OnSkinEvent.
 */
#include "window/CSkinWnd.h"

#include <shlobj.h>

#include "base/Text.h"
#include "core/FileSystem.h"
#include "core/PluginModule.h"
#include "roDivuzi.h"

namespace {

constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
constexpr UINT kMissingSkinString = 2036;

// Built on first use, so it is ready even for a window object constructed while the library loads.
std::string& SharedSkinFolder() {
    static std::string folder;
    return folder;
}

bool IsDirectory(const std::string& path) {
    if (path.empty()) return false;
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so a missing path would
    // pass without the first test.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string DefaultSkinFolder() {
    return base::JoinPath(playlist::AppDataFolder(), "MavrinSkin");
}

// Once: the host's skin-error flag silences every later report.
void ReportSkinErrorOnce() {
    CConfig* config = GetConfig();
    if (config && config->GetInt(mavrin_config::kSkinError, 0)) return;
    // Set before the box is shown, so a second failure while it is open stays silent; without a
    // config nothing is remembered.
    if (config) config->SetInt(mavrin_config::kSkinError, 1);
    std::string text = GetResourceString(GetCenterInstance(kMissingSkinString), kMissingSkinString);
    MavrinSystemMsgBox(GetKernelWnd(), text.c_str(), GetAppTitle(), MB_ICONERROR);
}

}  // namespace

BEGIN_MESSAGE_TABLE(CSkinWnd, base::Window)
    ON_MESSAGE(ZIROZO_EVENT_MESSAGE, OnSkinEventMessage)
END_MESSAGE_TABLE()

CSkinWnd::~CSkinWnd() {
    // The engine lets go while the window still exists, and the class can go only once the window
    // is destroyed.
    skin_.Release();
    if (IsWindow()) Destroy();
    UnregisterOwnClass();
}

const std::string& CSkinWnd::SkinFolder() { return SharedSkinFolder(); }

BOOL CSkinWnd::ApplySkinFolderRule(const std::string& skinFileName) {
    CConfig* config = GetConfig();
    std::string configured = config ? config->GetString(mavrin_config::kSkinFolder, "") : std::string();
    SharedSkinFolder() = IsDirectory(configured) ? configured : DefaultSkinFolder();
    if (playlist::PathExists(base::JoinPath(SharedSkinFolder(), skinFileName))) return TRUE;
    ReportSkinErrorOnce();
    return FALSE;
}

BOOL CSkinWnd::Create(const char* className, HWND owner, const char* skinFileName, DWORD style,
                      BOOL registerClass) {
    if (!className || !skinFileName) return FALSE;
    className_ = base::ToWide(className);
    if (registerClass && !classAtom_) {
        HICON icon = ::LoadIconA(nullptr, IDI_APPLICATION);
        // A class left behind by another object keeps its own procedure: creation then fails.
        classAtom_ = base::Window::RegisterWindowClass(className_.c_str(), kClassStyle, icon,
                                                       ::LoadCursorA(nullptr, IDC_ARROW),
                                                       reinterpret_cast<HBRUSH>(COLOR_MENUTEXT + 1), icon,
                                                       playlist::PluginModule());
    }
    if (!base::Window::Create(WS_EX_ACCEPTFILES, className_.c_str(), L"", style, RECT{}, owner, 0,
                              playlist::PluginModule()))
        return FALSE;
    skinFileName_ = skinFileName;
    // The window already exists here, so a FALSE from this line on leaves it to ReleaseSkin or the
    // destructor.
    if (!ApplySkinFolderRule(skinFileName_)) return FALSE;
    std::string path = base::JoinPath(SkinFolder(), skinFileName_);
    if (skin_.Create(hwnd(), path.c_str(), themeBmpFile_.c_str())) return TRUE;
    // The file is there but the engine refused it (a broken description or bitmap): as good as
    // missing to the user, who is told the same way.
    if (::IsWindow(hwnd())) ReportSkinErrorOnce();
    return FALSE;
}

void CSkinWnd::SelectColorTheme(const char* windowName) {
    CConfig* config = GetConfig();
    CColorThemeMgr* themes = GetColorThemeMgr();
    if (!config || !themes) return;
    int index = config->GetInt(mavrin_config::kColorTheme, 0);
    // A stored index that does not fit is written back as 0: with 3 themes, both 3 and -1 become
    // 0.
    if (index < 0 || index >= themes->GetThemeCount()) {
        index = 0;
        config->SetInt(mavrin_config::kColorTheme, 0);
    }
    themeBmpFile_ = themes->GetBmpFile(index, windowName ? windowName : "");
}

BOOL CSkinWnd::ReloadSkin() {
    // The setting is read again, so a folder changed since Create is used from this reload on.
    if (!ApplySkinFolderRule(skinFileName_)) return FALSE;
    std::string path = base::JoinPath(SkinFolder(), skinFileName_);
    BOOL reloaded = skin_.Reload(path.c_str(), themeBmpFile_.c_str());
    if (IsWindow()) ::InvalidateRect(hwnd(), nullptr, TRUE);
    return reloaded;
}

void CSkinWnd::ReleaseSkin() {
    skin_.Release();
    if (IsWindow()) Destroy();
}

void CSkinWnd::UnregisterOwnClass() {
    if (!classAtom_ || IsWindow()) return;
    // A class outlives the library that registered it; a later load would find a dead procedure.
    if (::UnregisterClassW(className_.c_str(), playlist::PluginModule())) classAtom_ = 0;
}

LRESULT CSkinWnd::OnSkinEventMessage(WPARAM wp, LPARAM lp) {
    return OnSkinEvent(reinterpret_cast<const char*>(wp), reinterpret_cast<SKIN_EVENT_INFO*>(lp));
}

LRESULT CSkinWnd::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Answered before the engine sees it, so the class brush never paints under the skin.
    if (msg == WM_ERASEBKGND) return 0;
    LRESULT result = 0;
    if (skin_.WindowProc(msg, wp, lp, &result)) return result;
    return base::Window::DefaultProc(msg, wp, lp);
}
