// Saving the list to a playlist file (.mvl, .m3u, .m3u8, .pls) and the open and save dialogs.
#include <algorithm>
#include <climits>
#include <set>

#include "FileDialog.h"
#include "MvlSave.h"
#include "PlaylistView.h"
#include "base/Text.h"
#include "formats/M3uFile.h"
#include "formats/MvlFile.h"
#include "formats/PlsFile.h"
#include "resource.h"

namespace playlist_view {
namespace {

BOOL PlatformFileDialog(OPENFILENAMEW* info, bool save) {
    return save ? ::GetSaveFileNameW(info) : ::GetOpenFileNameW(info);
}

FileDialogFn g_fileDialog = &PlatformFileDialog;

}  // namespace

FileDialogFn SetFileDialog(FileDialogFn fn) {
    FileDialogFn previous = g_fileDialog;
    g_fileDialog = fn ? fn : &PlatformFileDialog;
    return previous;
}

BOOL ShowFileDialog(OPENFILENAMEW* info, bool save) { return g_fileDialog(info, save); }

}  // namespace playlist_view

namespace {

enum class PlaylistFormat { kNone, kMvl, kM3u, kM3u8, kPls };

// The extension of the file name part, compared on a lower-cased copy.
PlaylistFormat FormatOf(std::wstring_view path) {
    const size_t nameAt = path.find_last_of(L"\\/");
    const std::wstring_view name = nameAt == std::wstring_view::npos ? path : path.substr(nameAt + 1);
    const size_t dot = name.rfind(L'.');
    std::wstring extension(dot == std::wstring_view::npos ? std::wstring_view() : name.substr(dot + 1));
    for (wchar_t& c : extension)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (extension == L"mvl") return PlaylistFormat::kMvl;
    if (extension == L"m3u") return PlaylistFormat::kM3u;
    if (extension == L"m3u8") return PlaylistFormat::kM3u8;
    if (extension == L"pls") return PlaylistFormat::kPls;
    return PlaylistFormat::kNone;
}

// The path exactly: the UTF-16 one where the unit has it.
std::wstring WidePathOf(const FACTORY_UNIT_INFO& unit) {
    return unit.hasWidePath && !unit.widePath.empty() ? unit.widePath : base::ToWide(unit.path);
}

}  // namespace

int CPlaylistView::SaveToFile(const std::string& path) { return SaveToFile(base::ToWide(path)); }

void CPlaylistView::NoteListChanged() {
    HWND window = hwnd();
    if (!window || tornDown_) return;
    if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId()) {
        autoSave_.NoteChange();
        RecordListEdit();
    } else {
        ::PostMessageW(window, kMsgListChanged, 0, 0);
    }
}

LRESULT CPlaylistView::OnListChanged(WPARAM, LPARAM) {
    autoSave_.NoteChange();
    RecordListEdit();
    return 0;
}

LRESULT CPlaylistView::OnAutoSaved(WPARAM wp, LPARAM lp) {
    autoSave_.OnSaved(wp, lp);
    return 0;
}

int CPlaylistView::SaveToFile(const std::wstring& path) {
    lastSave_ = SaveResult::kUnsupported;
    lastSaveError_ = 0;
    // A torn-down view has let its list go: what it would write is an empty list over the user's.
    if (path.empty() || tornDown_) return 0;
    const PlaylistFormat format = FormatOf(path);
    if (format == PlaylistFormat::kNone) return 0;
    lastSave_ = SaveResult::kFailed;
    bool complete = false;
    DWORD error = 0;
    try {
        // The rows as they are now (not the last published list, which may lag behind a load).
        const UNIT_LIST units = CurrentFileUnits();
        const std::string tempFolder = CMvlSave::TempFolder();

        if (format == PlaylistFormat::kMvl) {
            const CMvlSave::Outcome outcome = CMvlSave::Write(path, CMvlSave::MakePlan(units, GetUnitFactory()), nullptr, true);
            complete = outcome.complete;
            error = outcome.error;
        } else {
            // M3U and PLS: files and streams that can be opened again.
            std::vector<FACTORY_UNIT_INFO*> written;
            for (FACTORY_UNIT_INFO* unit : units)
                if (unit && !CMvlSave::IsOnline(*unit) && !CMvlSave::LeftOut(*unit, tempFolder)) written.push_back(unit);
            auto lengthOf = [](const FACTORY_UNIT_INFO& unit) {
                const UINT seconds = unit.duration;
                return seconds > 0 && seconds <= INT_MAX ? static_cast<int>(seconds) : -1;
            };
            if (format == PlaylistFormat::kM3u &&
                std::any_of(written.begin(), written.end(), [](const FACTORY_UNIT_INFO* unit) {
                    return unit->hasWidePath && !formats::FitsSystemCodePage(unit->widePath);
                })) {
                lastSave_ = SaveResult::kNeedsUtf8;  // nothing written: the caller offers .m3u8
                return 1;
            }
            if (format == PlaylistFormat::kPls) {
                CPlsFile file;
                file.SetFileName(path);
                file.ReserveEntries(written.size());
                int number = 0;
                std::string title;
                for (FACTORY_UNIT_INFO* unit : written) {
                    try {
                        unit->title.CopyTo(title);
                        if (unit->hasWidePath && !unit->widePath.empty())
                            file.WriteEntry(number + 1, std::wstring_view(unit->widePath), title, lengthOf(*unit));
                        else
                            file.WriteEntry(number + 1, std::string_view(unit->path), title, lengthOf(*unit));
                        ++number;
                    } catch (...) {
                    }
                }
                complete = file.WriteCount(number);
                error = file.LastError();
            } else {
                const bool utf8 = format == PlaylistFormat::kM3u8;
                CM3uFile file;
                const bool opened = file.WriteHeader(path, utf8) != 0;
                if (opened) {
                    for (FACTORY_UNIT_INFO* unit : written) {
                        try {
                            // .m3u as it always was: duration 0 and the 8-bit path.
                            if (!utf8 && !unit->hasWidePath)
                                file.WriteEntry(0, unit->title.get(), unit->path);
                            else
                                file.WriteEntry(utf8 ? lengthOf(*unit) : 0, unit->title.get(), WidePathOf(*unit));
                        } catch (...) {
                        }
                    }
                }
                complete = file.Close() && opened && file.LostEntries() == 0;
                error = file.LastError();
            }
        }
    } catch (...) {
    }
    lastSave_ = complete ? SaveResult::kSaved : SaveResult::kFailed;
    lastSaveError_ = complete ? 0 : error;
    CMvlSave::OpenToEveryone(path);
    return 1;
}

namespace {

// A "|"-separated filter string with the dialog's zero separators.
std::wstring DialogFilter(const std::string& text) {
    std::wstring filter = base::ToWide(text);
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    filter.push_back(L'\0');
    return filter;
}

// The first extension of the filter the user chose ("*.m3u8" gives "m3u8"); "mvl" by default.
std::wstring FilterExtension(const std::wstring& filter, DWORD index) {
    const wchar_t* at = filter.c_str();
    for (DWORD pair = 1; *at; ++pair) {
        const wchar_t* pattern = at + wcslen(at) + 1;
        if (!*pattern) break;
        if (pair == index) {
            std::wstring_view text(pattern);
            text = text.substr(0, text.find(L';'));
            if (text.starts_with(L"*.") && text.size() > 2 && text.find(L'*', 1) == std::wstring_view::npos)
                return std::wstring(text.substr(2));
            break;
        }
        at = pattern + wcslen(pattern) + 1;
    }
    return L"mvl";
}

bool HasExtension(const std::wstring& path) {
    const size_t name = path.find_last_of(L"\\/");
    const size_t dot = path.rfind(L'.');
    return dot != std::wstring::npos && (name == std::wstring::npos || dot > name) && dot + 1 < path.size();
}

}  // namespace

void CPlaylistView::SavePlaylistDialog() {
    if (IsBusy() || dialogOpen_) return;
    dialogOpen_ = 1;
    try {
        const std::wstring filter = DialogFilter(HostString(IDS_SAVE_FILTER));
        std::vector<wchar_t> name(32768, L'\0');
        OPENFILENAMEW info{};
        info.lStructSize = sizeof(info);
        info.hwndOwner = hwnd();
        info.lpstrFilter = filter.c_str();
        info.nFilterIndex = 1;
        info.lpstrFile = name.data();
        info.nMaxFile = static_cast<DWORD>(name.size());
        // One default extension: the dialog would append the whole text.
        info.lpstrDefExt = L"mvl";
        info.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
        if (playlist_view::ShowFileDialog(&info, true)) {
            std::wstring path = name.data();
            if (!HasExtension(path)) path += L"." + FilterExtension(filter, info.nFilterIndex);
            SaveAndTell(path);
        }
    } catch (...) {
    }
    dialogOpen_ = 0;
}

// The user's save: every outcome but success is told, and a list that .m3u cannot hold is
// offered as .m3u8 under the same name.
void CPlaylistView::SaveAndTell(const std::wstring& path) {
    SaveToFile(path);
    if (lastSave_ == SaveResult::kNeedsUtf8) {
        if (MavrinMsgBox(hwnd(), kMsgIconQuestion, HostString(IDS_SAVE_AS_M3U8).c_str(), 2, 0, 0, 0, 0) != 1) return;
        SaveToFile(path + L"8");
    }
    UINT message = 0;
    switch (lastSave_) {
    case SaveResult::kSaved:
    case SaveResult::kNeedsUtf8: return;
    case SaveResult::kUnsupported: message = IDS_SAVE_UNSUPPORTED; break;
    case SaveResult::kFailed:
        message = lastSaveError_ == ERROR_SHARING_VIOLATION || lastSaveError_ == ERROR_LOCK_VIOLATION ? IDS_SAVE_IN_USE
                                                                                                      : IDS_SAVE_FAILED;
        break;
    }
    MavrinMsgBox(hwnd(), kMsgIconWarning, HostString(message).c_str(), 1, 0, 0, 0, 0);
}

void CPlaylistView::OpenPlaylistDialog() {
    if (IsBusy() || dialogOpen_) return;
    dialogOpen_ = 1;
    try {
        const std::wstring filter = DialogFilter(HostString(IDS_OPEN_FILTER));
        CConfig* config = GetConfig();
        const std::wstring folder =
            base::ToWide(config ? config->GetString(mavrin_config::kLastPlaylistFolder, "") : std::string());
        // 10240 bytes, as the dialog's list of chosen names may be long.
        std::vector<wchar_t> names(10240 / sizeof(wchar_t), L'\0');
        OPENFILENAMEW info{};
        info.lStructSize = sizeof(info);
        info.hwndOwner = hwnd();
        info.lpstrFilter = filter.c_str();
        info.lpstrFile = names.data();
        info.nMaxFile = static_cast<DWORD>(names.size());
        info.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
        info.Flags = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER;
        if (playlist_view::ShowFileDialog(&info, false) && IsWindow()) {
            // One name is the full path; several are the folder, then each name, zero-separated.
            std::vector<std::wstring> files;
            const wchar_t* first = names.data();
            const wchar_t* next = first + wcslen(first) + 1;
            if (*next == L'\0') {
                files.push_back(first);
            } else {
                for (; *next; next += wcslen(next) + 1) files.push_back(base::JoinPath(first, next));
            }
            // The dialog ran a message loop: a list that began to change meanwhile is waited for,
            // and one still changing is left alone with the user told; the chosen lists are never
            // added to a list the user asked to replace.
            if (!files.empty() && !(WaitUntilSettled() && RemoveAll(1))) {
                files.clear();
                MavrinMsgBox(hwnd(), kMsgIconWarning, HostString(IDS_OPEN_WHILE_BUSY).c_str(), 1);
            }
            if (CUnitFactoryMgr* manager = GetUnitFactoryMgr())
                for (const std::wstring& file : files) manager->LoadPlaylistFileUnicode(file.c_str(), TRUE, FALSE);
            if (!files.empty() && config) {
                const std::wstring& last = files.back();
                const size_t cut = last.find_last_of(L"\\/");
                config->SetString(mavrin_config::kLastPlaylistFolder,
                                  cut == std::wstring::npos ? "" : base::ToAnsi(last.substr(0, cut)).c_str());
            }
        }
    } catch (...) {
    }
    dialogOpen_ = 0;
}
