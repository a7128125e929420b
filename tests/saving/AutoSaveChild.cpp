// autosave_child.exe LIBRARY LOG SEED [--read]: playlist.dll in a process of its own, for the
// test that kills it. It starts as the player does (0x851F: the saved list is loaded), writes
// the list it shows to LOG, then edits the list without end (adds, removals, keep-only, sorts,
// undo and redo) with the automatic playlist kept saved, and logs the list after each edit.
// With --read it only logs the list it started with and ends.
//
// Each log line is "tick count signature": GetTickCount when the list settled, its number of
// files and a hash of their paths in order; every line reaches the disk before the next edit.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ListSignature.h"
#include "PluginHarness.h"
#include "base/Handles.h"
#include "base/Text.h"
#include "roDivuziTestHooks.h"

namespace {

HWND FindChildOfClass(HWND parent, const wchar_t* className) {
    struct Search {
        const wchar_t* name;
        HWND found;
    } search{className, nullptr};
    ::EnumChildWindows(
        parent,
        [](HWND child, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            wchar_t name[64] = {};
            ::GetClassNameW(child, name, 64);
            if (std::wstring(name) != s->name) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The file units of the host's list in order: the rows of file view.
std::vector<std::string> ListedPaths() {
    std::vector<std::string> paths;
    for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits())
        if (unit->nodeKind == kNodeFile) paths.push_back(unit->path);
    return paths;
}

class Child {
public:
    Child(std::string library, const std::string& log, unsigned seed)
        : library_(std::move(library)), random_(seed) {
        log_.reset(::CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    bool Start() {
        if (!log_) return false;
        WIN32_FIND_DATAA found{};
        HANDLE find = ::FindFirstFileA(base::JoinPath(library_, "*.wav").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return false;
        do files_.push_back(base::JoinPath(library_, found.cFileName));
        while (::FindNextFileA(find, &found));
        ::FindClose(find);

        CConfig* config = GetConfig();
        config->SetString(mavrin_config::kSkinFolder, playlist_test::DefaultSkinFolder().c_str());
        config->SetInt(mavrin_config::kViewMode, 1);
        config->SetInt(mavrin_config::kAutoSaveQuietMs, 30);
        config->SetInt(mavrin_config::kAutoSaveLatestMs, 250);
        config->SetInt(mavrin_config::kStartupHandled, 0);
        TestScriptMsgBoxes(TRUE, 1);
        kernel_.swallowInput = true;
        if (!kernel_.Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP)) return false;
        if (!plugin_.loaded() || !plugin_.Initialize(kernel_.hwnd())) return false;
        HWND window = playlist_test::FindPlaylistWindow();
        view_ = window ? ::GetDlgItem(window, 0x7000) : nullptr;
        tree_ = window ? FindChildOfClass(window, L"MavrinTree") : nullptr;
        if (!view_ || !tree_) return false;
        SendCallFunction("playlist", 0x851F, 1, 0);
        return Settle([] { return GetConfig()->GetInt(mavrin_config::kStartupHandled, 0) == 1; }) && Log();
    }

    // Edits until killed (or, as a safety, for two minutes).
    int Run() {
        const DWORD start = ::GetTickCount();
        while (::GetTickCount() - start < 120000) {
            Edit();
            if (!Settle([] { return true; }) || !Log()) return 3;
            // A pause of a few milliseconds now and then, so that saves and edits interleave.
            const DWORD pause = Pick(0, 40);
            const DWORD until = ::GetTickCount() + pause;
            playlist_test::PumpUntil([&] { return static_cast<LONG>(::GetTickCount() - until) >= 0; }, pause + 50);
        }
        return 0;
    }

    void Finish() { plugin_.Finalize(); }

private:
    DWORD Pick(DWORD low, DWORD high) { return std::uniform_int_distribution<DWORD>(low, high)(random_); }

    bool Settled() {
        CUnitFactory* factory = GetUnitFactory();
        return !IsGeneratorWorking() && factory->GetWaitUnitCount() == 0 &&
               static_cast<size_t>(TreeView_GetCount(tree_)) == factory->GetUnitCount() &&
               SendCallFunction("playlist", 0x8534, 0, 0) == 0;
    }
    bool Settle(const std::function<bool()>& also) {
        return playlist_test::PumpUntil([&] { return also() && Settled(); }, 60000);
    }

    bool Log() {
        const std::vector<std::string> paths = ListedPaths();
        const std::string line = base::Format("%lu %u %016llx\n", ::GetTickCount(), static_cast<unsigned>(paths.size()),
                                              static_cast<unsigned long long>(saving_test::ListSignature(paths)));
        DWORD written = 0;
        return ::WriteFile(log_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
               written == line.size() && ::FlushFileBuffers(log_.get());
    }

    std::vector<HTREEITEM> Rows() {
        std::vector<HTREEITEM> rows;
        for (HTREEITEM row = TreeView_GetRoot(tree_); row; row = TreeView_GetNextSibling(tree_, row)) rows.push_back(row);
        return rows;
    }

    void SelectSome(size_t count) {
        std::vector<HTREEITEM> rows = Rows();
        for (HTREEITEM row : rows) TreeView_SetItemState(tree_, row, 0, TVIS_SELECTED);
        std::shuffle(rows.begin(), rows.end(), random_);
        for (size_t i = 0; i < count && i < rows.size(); ++i) TreeView_SetItemState(tree_, rows[i], TVIS_SELECTED, TVIS_SELECTED);
    }

    void Command(UINT id) { ::SendMessageW(view_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    void Edit() {
        const size_t rows = Rows().size();
        DWORD choice = Pick(0, 9);
        if (rows < 6) choice = 0;
        if (rows > 30) choice = 2;
        switch (choice) {
        case 0:
        case 1: {
            std::vector<std::string> paths;
            for (DWORD i = Pick(1, 3); i > 0; --i) paths.push_back(files_[Pick(0, static_cast<DWORD>(files_.size() - 1))]);
            GetUnitFactoryMgr()->OpenUnits(paths, FALSE, 0, 0);
            break;
        }
        case 2:
        case 3:
            SelectSome(Pick(1, 3));
            Command(36009);  // remove the selection
            break;
        case 4:
            SelectSome(rows - Pick(1, 3));
            Command(36005);  // keep only the selection
            break;
        case 5: Command(Pick(0, 1) ? 36002 : 36030); break;  // sort by file name, or shuffle
        case 6:
        case 7: Command(36042); break;  // undo
        default: Command(36043); break;  // redo
        }
    }

    std::string library_;
    std::mt19937 random_;
    base::UniqueHandle log_;
    std::vector<std::string> files_;
    playlist_test::RecorderWindow kernel_;
    playlist_test::PluginLibrary plugin_;
    HWND view_ = nullptr;
    HWND tree_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: autosave_child LIBRARY LOG SEED [--read]\n");
        return 2;
    }
    const bool readOnly = argc > 4 && std::string(argv[4]) == "--read";
    Child child(argv[1], argv[2], static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    if (!child.Start()) return 1;
    if (readOnly) {
        child.Finish();
        return 0;
    }
    return child.Run();
}
