// Start-up parameters: 500 ms after 0x851F the shell's request (the key Param\Shell under
// Software\Orvanta\Mavrin) is read once, deleted and acted on; without one, the host loads the
// last playlist.
#include <algorithm>

#include "base/Text.h"
#include "resource.h"
#include "core/FileSystem.h"
#include "core/PluginModule.h"
#include "dialogs/BeforePlaylistAlert.h"
#include "system/RegistryTree.h"
#include "system/ShellParam.h"
#include "window/CPlaylistWnd.h"
#include "window/StartupParams.h"

namespace playlist_startup {

namespace {

PCUBEUNIT SplitFields(std::string_view text) {
    PCUBEUNIT unit;
    int field = 0;
    for (char c : text) {
        if (c == '*') {
            ++field;
        } else if (c != '$' && field < 6) {
            unit.text[field].push_back(c);
        }
    }
    unit.kind = 3;
    return unit;
}

}  // namespace

PCUBEUNIT SongListEntryToUnit(std::string_view inverted) {
    std::string text(inverted);
    for (char& c : text) c = static_cast<char>(~static_cast<unsigned char>(c));
    return SplitFields(text);
}

PCUBEUNIT SongListEntryToUnit(std::wstring_view inverted) {
    std::wstring text(inverted);
    for (wchar_t& c : text) c = static_cast<wchar_t>(~static_cast<unsigned>(c) & 0xFFFF);
    return SplitFields(base::ToAnsi(text));
}

}  // namespace playlist_startup

namespace {

constexpr wchar_t kBackupPlaylist[] = L"MavrinBackup.mvl";

bool UsesWideReader() {
    const int version = MavrinGetOsVersion();
    return version == 6 || version == 7 || version == 8;
}

// The options that make the request build the list itself.
bool HasListOption(const CShellParam& param) {
    for (const char* option : {"/add", "/audiocd", "/play", "/addplay", "/AddSongList", "/SetSongList"})
        if (param.HasOption(option)) return true;
    return false;
}

// The names of the file list in order, empty ones skipped.
std::vector<std::string> Names(const CShellParam& param) {
    std::vector<std::string> names;
    for (size_t i = 0; i < param.FileCount(); ++i) {
        std::string name = param.FileAt(i);
        if (name.empty()) continue;
        std::string longName = GetLongPathNameEx(name.c_str());
        names.push_back(longName.empty() ? name : longName);
    }
    return names;
}

std::vector<std::wstring> WideNames(const CShellParam& param) {
    std::vector<std::wstring> names;
    for (size_t i = 0; i < param.WideFileCount(); ++i)
        if (std::wstring name = param.WideFileAt(i); !name.empty()) names.push_back(std::move(name));
    return names;
}

std::vector<std::string> Narrow(const std::vector<std::wstring>& names) {
    std::vector<std::string> out;
    for (const std::wstring& name : names) out.push_back(base::ToAnsi(name));
    return out;
}

std::vector<std::string> Narrow(const std::vector<std::string>& names) { return names; }

std::vector<PCUBEUNIT> SongList(const std::vector<std::string>& names) {
    std::vector<PCUBEUNIT> units;
    for (const std::string& name : names) units.push_back(playlist_startup::SongListEntryToUnit(name));
    return units;
}

std::vector<PCUBEUNIT> SongList(const std::vector<std::wstring>& names) {
    std::vector<PCUBEUNIT> units;
    for (const std::wstring& name : names) units.push_back(playlist_startup::SongListEntryToUnit(name));
    return units;
}

BOOL OpenList(CUnitFactoryMgr* manager, const std::vector<std::string>& names, BOOL play) {
    return manager ? manager->OpenUnits(names, play, 0, 0) : FALSE;
}

BOOL OpenList(CUnitFactoryMgr* manager, const std::vector<std::wstring>& names, BOOL play) {
    return manager ? manager->OpenUnitsUnicode(names, play, 0, 0) : FALSE;
}

}  // namespace

LRESULT CPlaylistWnd::OnStartupParams(WPARAM wp, LPARAM) {
    if (startupRunning_) {
        startupQueued_ = true;
        queuedPending_ = static_cast<int>(wp);
        return 1;
    }
    startupParamsPending_ = static_cast<int>(wp);
    ::KillTimer(hwnd(), kStartupTimer);
    ::SetTimer(hwnd(), kStartupTimer, 500, nullptr);
    return 1;
}

LRESULT CPlaylistWnd::OnTimer(WPARAM wp, LPARAM) {
    if (wp == kStartupTimer) {
        try {
            RunStartupStep();
        } catch (...) {
        }
    }
    return Default();
}

void CPlaylistWnd::RunStartupStep() {
    ::KillTimer(hwnd(), kStartupTimer);
    if (startupRunning_) {
        // A timer that fired inside the step: the step runs again once this one has ended.
        if (!startupQueued_) {
            startupQueued_ = true;
            queuedPending_ = startupParamsPending_;
        }
        return;
    }
    // The request is acted on once the list has settled (busy rule); until then it waits.
    if (view_.hwnd() && view_.IsBusy()) {
        ::SetTimer(hwnd(), kStartupTimer, kStartupRetryMs, nullptr);
        return;
    }
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{startupRunning_};
    startupRunning_ = true;
    RunStartupStepOnce();
    if (startupQueued_) {
        // The request that came meanwhile, half a second from now as any other.
        startupQueued_ = false;
        startupParamsPending_ = queuedPending_;
        ::SetTimer(hwnd(), kStartupTimer, 500, nullptr);
    }
}

void CPlaylistWnd::RunStartupStepOnce() {
    const bool wide = UsesWideReader();
    CConfig* config = GetConfig();
    if (startupParamsPending_) {
        if (!(wide ? ReadStartupParamsWide() : ReadStartupParams())) {
            CUnitFactoryMgr* manager = GetUnitFactoryMgr();
            const BOOL autoPlay = config && config->GetInt(mavrin_config::kAutoPlay, 0) ? TRUE : FALSE;
            view_.ExpectBaseLoad(true);
            const BOOL queued = manager && manager->LoadPlaylistFile("", autoPlay, TRUE);
            if (!queued) view_.ExpectBaseLoad(false);
            // No last playlist to load (a first start): files waiting for it are added now.
            if (!queued && view_.DeferredListPending()) view_.StartLoad(0, 0);
        }
    } else {
        wide ? ReadStartupParamsWide() : ReadStartupParams();
    }
    startupParamsPending_ = 0;
    if (config) config->SetInt(mavrin_config::kStartupHandled, 1);
    // The saved list has been taken up (or replaced on request): from now on it is kept saved.
    view_.AutoSave().Enable();
}

namespace {

std::string PlayWhileBusyText() { return GetResourceString(playlist::PluginModule(), IDS_PLAY_WHILE_BUSY); }

}  // namespace

bool CPlaylistWnd::ReplaceListForPlay() {
    PrepareAppDataFolder();
    // An empty view at start-up leaves the last session's list in the automatic playlist, which
    // the backup then takes; units added under the alert never replace it there.
    // (The rows as they are now: the published count lags behind a load that has just ended.)
    const bool listShown = !view_.CurrentFileUnits().empty();
    CConfig* config = GetConfig();
    if (!(config && config->GetInt(mavrin_config::kAlertSuppressed, 0))) {
        CBeforePlaylistAlert alert;
        alert.DoModal();
    }
    // The alert ran a message loop: a change that began meanwhile ends first, so that what is
    // saved and backed up is the whole list. One that does not end in time keeps the list, and
    // the user is told that the new files are added to it.
    if (!view_.WaitUntilSettled()) {
        MavrinMsgBox(hwnd(), kMsgIconWarning, PlayWhileBusyText().c_str(), 1);
        return false;
    }
    const std::wstring automatic = AutomaticPlaylistPathWide();
    if (!automatic.empty() && listShown && !view_.CurrentFileUnits().empty()) {
        view_.AutoSave().SetPath(automatic);
        view_.AutoSave().SaveNow();
        // Emptying a list that exists nowhere else would lose it: the new files are added instead.
        if (!view_.LastSaveSucceeded()) return false;
    }
    if (!automatic.empty())
        ::CopyFileW(automatic.c_str(), base::JoinPath(appDataFolderWide_, kBackupPlaylist).c_str(), FALSE);
    if (!view_.RemoveAll(1)) {
        MavrinMsgBox(hwnd(), kMsgIconWarning, PlayWhileBusyText().c_str(), 1);
        return false;
    }
    view_.WriteResumeIndex(1, 0);
    return true;
}

namespace {

// What both readers share once the names are known; `Names` is the 8-bit or the wide list.
template <typename NameList>
int ActOnRequest(CPlaylistWnd& window, CPlaylistView& view, const CShellParam& param, const NameList& names,
                 bool pending, bool (CPlaylistWnd::*replaceForPlay)()) {
    if (names.empty()) return 0;
    if (!HasListOption(param)) {
        if (param.HasOption("/album")) {
            std::vector<std::string> list = Narrow(names);
            SendCallFunction("album", 0x8709, reinterpret_cast<WPARAM>(&list), 0);
        }
        return 0;
    }
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    if (param.HasOption("/play")) {
        (window.*replaceForPlay)();
        OpenList(manager, names, TRUE);
    } else if (param.HasOption("/add")) {
        if (pending) {
            view.SetDeferredList(&names, 1);
            return 0;
        }
        OpenList(manager, names, FALSE);
    } else if (param.HasOption("/addplay")) {
        if (pending) {
            view.SetDeferredList(&names, 0);
            return 0;
        }
        view.SetPlayFirstNewUnit();
        if (CUnitFactory* factory = GetUnitFactory()) factory->ReadyFirstUnit();
        OpenList(manager, names, FALSE);
    } else if (param.HasOption("/AddSongList")) {
        if (manager) manager->OpenUnitsPcube(SongList(names), TRUE, 0);
    } else if (param.HasOption("/SetSongList")) {
        view.RemoveAll(1);
        view.WriteResumeIndex(1, 0);
        if (manager) manager->OpenUnitsPcube(SongList(names), TRUE, 0);
    } else {
        OpenList(manager, names, FALSE);
    }
    return 1;
}

bool HasSongList(const CShellParam& param) { return param.HasOption("/AddSongList") || param.HasOption("/SetSongList"); }

// The request is taken whole, then its key goes, whatever follows: a request is used at most
// once, and one that a sender writes while this one is acted on (the alert waits for the user)
// is not mixed into it nor deleted with it.
void TakeRequest(CShellParam& param, bool wide) {
    param.ReadOptions();
    wide ? param.ReadFilesWide() : param.ReadFiles();
    if (HasSongList(param)) param.ReadInfo();
    HKEY parent = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, CShellParam::kParentPath, 0, KEY_ALL_ACCESS, &parent) == ERROR_SUCCESS) {
        base::UniqueRegKey key(parent);
        playlist_system::DeleteKeyTree(key.get(), "Shell");
    }
}

// Steps before the names: song-list info to "stream", and "/clr".
void Prepare(CPlaylistView& view, const CShellParam& param) {
    if (HasSongList(param)) {
        const std::string& info = param.InfoText();
        SendCallFunction("stream", 0x87D5, reinterpret_cast<WPARAM>(info.c_str()), static_cast<LPARAM>(info.size()));
    }
    if (param.HasOption("/clr")) view.RemoveAll(1);
}

}  // namespace

int CPlaylistWnd::ReadStartupParams() {
    CShellParam param;
    TakeRequest(param, false);
    Prepare(view_, param);
    // The request is ignored whole (it was taken already).
    if (param.FileCount() > 0 && base::EqualsNoCase(base::ExtensionPart(base::FileNamePart(param.FileAt(0))), "dozari"))
        return 1;
    return ActOnRequest(*this, view_, param, Names(param), startupParamsPending_ != 0,
                        &CPlaylistWnd::ReplaceListForPlay);
}

int CPlaylistWnd::ReadStartupParamsWide() {
    CShellParam param;
    TakeRequest(param, true);
    Prepare(view_, param);
    return ActOnRequest(*this, view_, param, WideNames(param), startupParamsPending_ != 0,
                        &CPlaylistWnd::ReplaceListForPlay);
}
