// The list's model-based stress test. Random sequences of what a user and the host do (adding
// files and folders, loading, replacing and saving playlists, removing, keeping only the
// selection, moving, sorting, shuffling, changing the view mode, searching, refreshing tags,
// the tag batch import, "/play" and "/add" requests, playback requests) are fired in bursts, so
// that the workers run while more arrives; after each burst the list is let settle and checked
// against a reference model: the rows equal the model, the numbers count the file rows 1..n in
// display order, the display order and the saved .mvl equal the rows, the play order is a
// permutation of the file units, and no list reaches a freed unit (the lifetime's checking mode
// keeps freed units poisoned, so a use after free is seen every time; the trees' checking mode
// fails the run when a deleted row's handle would reach the tree control).
//
//   stress_tests.exe                 a few sequences (the suite's run, seconds)
//   stress_tests.exe --minutes=10    sequences until the time is up
//   stress_tests.exe --seed=N        the sequence of seed N alone (what a failure prints)
//   --sequences=K --steps=S          how many sequences, and bursts in each
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "CTagBatchDlg.h"
#include "PluginHarness.h"
#include "StaleRowCheck.h"
#include "StressModel.h"
#include "ViewFixture.h"
#include "ViewShared.h"
#include "base/Text.h"
#include "formats/MvlFile.h"
#include "roDivuziTestHooks.h"
#include "system/ShellParam.h"
#include "window/CPlaylistWnd.h"

using stress::Forest;
using stress::ListModel;
using stress::ModelRow;
using stress::Node;

namespace {

struct Options {
    unsigned seed = 1;
    bool oneSeed = false;
    int sequences = 3;
    int steps = 10;
    double minutes = 0;
} g_options;

CPlaylistWnd& Wnd() { return ThePlaylistWnd(); }
CPlaylistView& View() { return Wnd().view(); }

// Music on disk: folders d0..d3 (d0 with a subfolder), loose files; WAV data, some of it under
// ".mp3" names (the tag batch dialog takes only those).
class Library {
public:
    void Make(const std::string& root) {
        root_ = root;
        view_test::RemoveTree(root_);
        ::CreateDirectoryA(root_.c_str(), nullptr);
        for (int f = 0; f < 4; ++f) {
            const std::string folder = base::JoinPath(root_, base::Format("d%d", f));
            ::CreateDirectoryA(folder.c_str(), nullptr);
            if (f == 0) {
                const std::string sub = base::JoinPath(folder, "s");
                ::CreateDirectoryA(sub.c_str(), nullptr);
                for (int i = 0; i < 2; ++i) Write(base::JoinPath(sub, base::Format("d0s_%02d.wav", i)));
            }
            for (int i = 0; i < 3 + f % 2; ++i)
                Write(base::JoinPath(folder, base::Format("d%d_%02d%s", f, i, i % 2 ? ".mp3" : ".wav")));
            folders_.push_back(folder);
        }
        for (int i = 0; i < 24; ++i) loose_.push_back(Write(base::JoinPath(root_, base::Format("l%02d%s", i, i % 3 ? ".wav" : ".mp3"))));
    }
    void Remove() { view_test::RemoveTree(root_); }

    const std::vector<std::string>& Folders() const { return folders_; }
    const std::vector<std::string>& Loose() const { return loose_; }
    const std::string& Root() const { return root_; }

    // The folder as the host's builder makes it: subfolders first, then files, by name.
    std::unique_ptr<Node> FolderTree(const std::string& folder) const {
        auto node = std::make_unique<Node>();
        node->folder = true;
        node->path = folder;
        std::vector<std::string> folders, files;
        WIN32_FIND_DATAA data{};
        HANDLE find = ::FindFirstFileA(base::JoinPath(folder, "*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = data.cFileName;
                if (name == "." || name == "..") continue;
                (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? folders : files).push_back(name);
            } while (::FindNextFileA(find, &data));
            ::FindClose(find);
        }
        std::sort(folders.begin(), folders.end());
        std::sort(files.begin(), files.end());
        for (const std::string& name : folders) {
            auto child = FolderTree(base::JoinPath(folder, name));
            child->parent = node.get();
            node->children.push_back(std::move(child));
        }
        for (const std::string& name : files) {
            auto child = std::make_unique<Node>();
            child->path = base::JoinPath(folder, name);
            child->parent = node.get();
            node->children.push_back(std::move(child));
        }
        return node;
    }

private:
    std::string Write(const std::string& path) {
        std::string stem(base::FileNamePart(path));
        stem = stem.substr(0, stem.rfind('.'));
        EXPECT_TRUE(view_test::WriteWav(path, stem, "Band", 1)) << path;
        return path;
    }

    std::string root_;
    std::vector<std::string> folders_;
    std::vector<std::string> loose_;
};

Forest FilesForest(const std::vector<std::string>& paths) {
    Forest forest;
    for (const std::string& path : paths) {
        auto node = std::make_unique<Node>();
        node->path = path;
        forest.push_back(std::move(node));
    }
    return forest;
}

Forest CopyForest(const Forest& forest) {
    Forest copy;
    for (const auto& tree : forest) copy.push_back(ListModel::Copy(*tree, nullptr));
    return copy;
}

std::string Describe(const std::vector<ModelRow>& rows) {
    std::string text;
    for (const ModelRow& row : rows)
        text += std::string(static_cast<size_t>(row.depth), ' ') + (row.folder ? "[" : "") +
                std::string(base::FileNamePart(row.path)) + (row.folder ? "]" : "") + "\n";
    return text;
}

bool ShellKeyExists() {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, CShellParam::kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

// One sequence: the operations, the model, and the checks.
class Sequence {
public:
    Sequence(unsigned seed, const Library& library, const std::string& scratch)
        : seed_(seed), random_(seed), library_(library), scratch_(scratch) {}

    void Run(int steps) {
        viewMode_ = View().ViewMode();
        for (step_ = 0; step_ < steps && !::testing::Test::HasFatalFailure(); ++step_) {
            const int burst = 1 + Pick(3);
            for (int i = 0; i < burst; ++i) {
                FireOne();
                PumpSome(Pick(30));
            }
            Settle();
            Check();
            if (::testing::Test::HasFailure()) return;
        }
    }

private:
    int Pick(int n) { return n <= 0 ? 0 : static_cast<int>(random_() % static_cast<unsigned>(n)); }
    template <typename T>
    const T& PickOf(const std::vector<T>& items) {
        return items[static_cast<size_t>(Pick(static_cast<int>(items.size())))];
    }

    void Log(const std::string& text) { log_ += base::Format("  %d: ", step_) + text + "\n"; }

    static void PumpSome(int messages) {
        MSG msg;
        for (int i = 0; i < messages && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

    static bool Busy() { return View().IsBusy(); }

    // Async effects in the order the host will apply them; applied once they have all been shown.
    void Later(std::function<void()> effect) { pending_.push_back(std::move(effect)); }
    void ApplyPending() {
        for (auto& effect : pending_) effect();
        pending_.clear();
    }

    static bool Settled() {
        return !IsGeneratorWorking() && !View().IsBusy() && View().WorkersIdle() && CPlaylistView::SearchIdle() &&
               !ShellKeyExists();
    }

    void Settle() {
        const bool settled = view_test::PumpUntil([] { return Settled(); }, 60000);
        ASSERT_TRUE(settled) << "the list never settled" << Trace();
        ApplyPending();
        if (GetAudio()) GetAudio()->Stop();
        // Folder view shows every row once all folders are open (selections need them visible).
        if (View().ViewMode() == 0) View().ExpandAll(true);
        ASSERT_TRUE(view_test::PumpUntil([] { return Settled(); }, 60000)) << Trace();
        if (adoptOrder_) AdoptObservedOrder();
    }

    // Before rows or entries are matched to the model by their place: an order the host chose
    // (keeping the selection, a random sort) is taken into the model first, or they would be
    // matched to the wrong entries. False when the list did not settle.
    bool TakeHostOrder() {
        if (adoptOrder_) Settle();
        return !::testing::Test::HasFailure();
    }

    std::string Trace() const {
        return base::Format("\nseed %u (reproduce with --seed=%u), step %d\n", seed_, seed_, step_) + log_;
    }

    // ---------------------------------------------------------------------------------------
    // Observations

    std::vector<TREE_ROW_SNAPSHOT> Snapshot() { return View().Tree().SnapshotRows(); }

    std::vector<ModelRow> ObservedRows() {
        std::vector<ModelRow> rows;
        for (const TREE_ROW_SNAPSHOT& row : Snapshot()) {
            ModelRow observed;
            observed.depth = row.depth;
            observed.folder = row.unit && row.unit->nodeKind == kNodeFolder;
            observed.path = row.unit ? row.unit->path : std::string("<no unit>");
            rows.push_back(observed);
        }
        return rows;
    }

    // The host's list with each unit's folder and insert-after field, for failure messages.
    static std::string HostListText() {
        std::string text = "host list:\n";
        for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits())
            text += base::Format("  %u in %u after %x %s\n", unit->unitId, unit->parentId.load(), unit->insertAfter.load(),
                                 std::string(base::FileNamePart(unit->path)).c_str());
        return text;
    }

    // The host's list as a forest: its order and folders (shown or not).
    static Forest HostForest() {
        Forest top;
        std::map<UINT, Node*> byId;
        for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits()) {
            auto node = std::make_unique<Node>();
            node->folder = unit->nodeKind == kNodeFolder;
            node->path = unit->path;
            Node* raw = node.get();
            auto parent = byId.find(unit->parentId);
            if (unit->parentId && parent != byId.end()) {
                node->parent = parent->second;
                parent->second->children.push_back(std::move(node));
            } else {
                top.push_back(std::move(node));
            }
            byId[unit->unitId] = raw;
        }
        return top;
    }

    // After an operation whose order is the host's to choose: the same entries under the same
    // folders, and from now on in the host's order.
    void AdoptObservedOrder() {
        adoptOrder_ = false;
        Forest observed = HostForest();
        ListModel shown;
        shown.Replace(observed);
        EXPECT_TRUE(ListModel::SameUpToOrder(observed, model_.Top()))
            << "entries differ (in any order)\nhost:\n" << Describe(shown.Rows(0)) << "model:\n"
            << Describe(model_.Rows(0)) << Trace();
        model_.Replace(observed);
    }

    // ---------------------------------------------------------------------------------------
    // Operations

    void FireOne() {
        static const int weights[] = {
            12,  // add files
            6,   // add a folder
            3,   // load a saved playlist (append)
            2,   // replace the list by a saved playlist
            10,  // remove selected
            3,   // keep only the selection
            8,   // move the selection
            3,   // sort
            2,   // view mode
            3,   // shuffle
            4,   // search
            4,   // tag refresh
            2,   // tag batch import
            3,   // save
            2,   // "/play"
            2,   // "/add"
            5,   // ask what plays next, previous, around
            2,   // play a unit
            1,   // remove everything
            3,   // undo
            2,   // redo
            2,   // remove duplicates
            1,   // remove dead entries
        };
        int total = 0;
        for (int w : weights) total += w;
        int roll = Pick(total);
        int op = 0;
        while (roll >= weights[op]) roll -= weights[op++];
        switch (op) {
        case 0: AddFiles(); break;
        case 1: AddFolder(); break;
        case 2: LoadSaved(false); break;
        case 3: LoadSaved(true); break;
        case 4: RemoveSelected(); break;
        case 5: RemoveOthers(); break;
        case 6: Move(); break;
        case 7: Sort(); break;
        case 8: ChangeViewMode(); break;
        case 9: Shuffle(); break;
        case 10: Search(); break;
        case 11: View().RefreshVisible(0, 1); Log("refresh"); break;
        case 12: Import(); break;
        case 13: SaveNow(); break;
        case 14: StartupRequest("/play"); break;
        case 15: StartupRequest("/add"); break;
        case 16: AskNeighbours(); break;
        case 17: PlaySome(); break;
        case 18: RemoveEverything(); break;
        case 19: StepHistory(true); break;
        case 20: StepHistory(false); break;
        case 21: RemoveDuplicates(); break;
        case 22: ScanDead(); break;
        }
    }

    // What undo and redo give back is the table test's to check; here the list they leave must
    // be whole while the workers run. They change the host's list at once (the rows follow), so
    // the model takes the host's list right away.
    void StepHistory(bool undo) {
        const int done = undo ? View().Undo() : View().Redo();
        Log(std::string(undo ? "undo: " : "redo: ") + (done ? "done" : "refused"));
        if (!done) return;
        pending_.clear();  // started only on a settled list: what was pending is in the host's list
        model_.Replace(HostForest());
        adoptOrder_ = false;
    }

    void RemoveDuplicates() {
        const int started = View().RemoveDuplicates();
        Log(std::string("remove duplicates: ") + (started ? "started" : "refused"));
        if (!started) return;
        ApplyPending();  // started only on a settled list
        model_.RemoveDuplicates();
    }

    // The library's files all exist: nothing goes, whatever runs meanwhile.
    void ScanDead() {
        const int started = View().RemoveDeadEntries();
        Log(std::string("remove dead entries: ") + (started ? "started" : "refused"));
    }

    void AddFiles() {
        std::vector<std::string> paths;
        const int count = 1 + Pick(5);
        for (int i = 0; i < count; ++i) paths.push_back(PickOf(library_.Loose()));
        if (!GetUnitFactoryMgr()->OpenUnits(paths, FALSE, 0, 0)) return;
        Log(base::Format("add %d files", count));
        auto forest = std::make_shared<Forest>(FilesForest(paths));
        Later([this, forest] { model_.Append(*forest); });
    }

    void AddFolder() {
        const std::string& folder = PickOf(library_.Folders());
        if (!GetUnitFactoryMgr()->OpenUnits({folder}, FALSE, 0, 0)) return;
        Log("add folder " + std::string(base::FileNamePart(folder)));
        auto forest = std::make_shared<Forest>();
        forest->push_back(library_.FolderTree(folder));
        Later([this, forest] { model_.Append(*forest); });
    }

    // Saves the list as it is now (only when it has settled, so that the model knows it).
    void SaveNow() {
        if (Busy()) {
            View().SaveToFile(base::JoinPath(scratch_, "busy.mvl"));  // a save while things move
            Log("save while busy");
            return;
        }
        if (!TakeHostOrder()) return;
        ApplyPending();
        const std::string path = base::JoinPath(scratch_, base::Format("saved%d.mvl", static_cast<int>(saves_.size())));
        ASSERT_EQ(View().SaveToFile(path), 1);
        saves_.push_back({path, std::make_shared<Forest>(model_.Saved())});
        Log("save " + path);
    }

    void LoadSaved(bool replace) {
        if (saves_.empty()) return SaveNow();
        const auto& [path, forest] = saves_[static_cast<size_t>(Pick(static_cast<int>(saves_.size())))];
        if (!GetUnitFactoryMgr()->LoadPlaylistFile(path.c_str(), FALSE, replace ? TRUE : FALSE)) return;
        Log(std::string(replace ? "replace by " : "load ") + path);
        auto kept = forest;
        if (replace)
            Later([this, kept] { model_.Replace(*kept); });
        else
            Later([this, kept] { model_.Append(*kept); });
    }

    // The rows chosen for a command: from the model when the list has settled (every folder
    // open), else top-level rows of the tree as it is (by index; what loads meanwhile only adds
    // rows at the end, and a rebuild leaves nothing selected).
    struct Selection {
        bool mapped = false;
        std::vector<Node*> nodes;
        std::vector<size_t> indexes;  // unmapped: indexes into the tree's rows
    };

    Selection Choose(int most) {
        Selection selection;
        if (!TakeHostOrder()) return selection;
        CPlaylistTree& tree = View().Tree();
        tree.SelectAll(FALSE);
        const std::vector<TREE_ROW_SNAPSHOT> rows = Snapshot();
        if (rows.empty()) return selection;
        std::set<size_t> picked;
        const int count = 1 + Pick(most);
        if (!Busy()) {
            ApplyPending();
            if (View().ViewMode() == 0) View().ExpandAll(true);
            selection.mapped = true;
            const std::vector<ModelRow> model = model_.Rows(viewMode_);
            if (model.size() != rows.size()) return selection;  // checked at the next settle
            for (int i = 0; i < count; ++i) picked.insert(static_cast<size_t>(Pick(static_cast<int>(rows.size()))));
            for (size_t i : picked) {
                tree.SetItemState(rows[i].item, TVIS_SELECTED, TVIS_SELECTED);
                selection.nodes.push_back(model[i].node);
            }
            return selection;
        }
        for (int i = 0; i < count; ++i) {
            const size_t at = static_cast<size_t>(Pick(static_cast<int>(rows.size())));
            if (rows[at].depth == 0) picked.insert(at);
        }
        for (size_t i : picked) {
            tree.SetItemState(rows[i].item, TVIS_SELECTED, TVIS_SELECTED);
            selection.indexes.push_back(i);
        }
        return selection;
    }

    // After a command that ran although the list looked busy: the pending changes are in, and
    // the chosen rows are the model's rows at those indexes.
    std::vector<Node*> Resolve(const Selection& selection) {
        if (selection.mapped) return selection.nodes;
        ApplyPending();
        const std::vector<ModelRow> model = model_.Rows(viewMode_);
        std::vector<Node*> nodes;
        for (size_t i : selection.indexes)
            if (i < model.size()) nodes.push_back(model[i].node);
        return nodes;
    }

    void RemoveSelected() {
        const Selection selection = Choose(4);
        const int removed = View().RemoveSelected(0);
        Log(base::Format("remove %d rows: %s", static_cast<int>(selection.nodes.size() + selection.indexes.size()),
                         removed ? "done" : "refused"));
        if (removed) model_.Remove(Resolve(selection));
    }

    void RemoveOthers() {
        const Selection selection = Choose(4);
        if (selection.nodes.empty() && selection.indexes.empty()) return;
        const int done = View().RemoveOthers();
        Log(std::string("keep the selection: ") + (done ? "done" : "refused"));
        if (!done) return;
        model_.KeepOnly(Resolve(selection));
        adoptOrder_ = true;  // the host orders the kept units by their IDs
    }

    void RemoveEverything() {
        const int done = View().RemoveAll(1);
        Log(std::string("remove all: ") + (done ? "done" : "refused"));
        if (done) {
            ApplyPending();  // refused unless nothing was pending
            model_.Clear();
        }
    }

    void Move() {
        if (Busy()) return;  // the drop position is a row of the settled list
        Selection selection = Choose(3);
        if (!selection.mapped || selection.nodes.empty()) return;
        const std::vector<ModelRow> model = model_.Rows(viewMode_);
        const std::vector<TREE_ROW_SNAPSHOT> rows = Snapshot();
        if (model.size() != rows.size()) return;
        // A file row that is neither selected nor below a selected folder.
        const std::set<const Node*> chosen(selection.nodes.begin(), selection.nodes.end());
        std::vector<size_t> targets;
        for (size_t i = 0; i < model.size(); ++i) {
            const Node* node = model[i].node;
            if (node->folder || chosen.count(node)) continue;
            bool below = false;
            for (const Node* up = node->parent; up; up = up->parent) below |= chosen.count(up) != 0;
            if (!below) targets.push_back(i);
        }
        if (targets.empty()) return;
        const size_t target = PickOf(targets);
        const int mark = Pick(2) ? 3 : 1;
        const int moved = View().MoveSelection(rows[target].item, mark);
        Log(base::Format("move %d rows %s %s", static_cast<int>(selection.nodes.size()), mark == 1 ? "above" : "below",
                         std::string(base::FileNamePart(model[target].path)).c_str()));
        if (moved) model_.Move(selection.nodes, model[target].node, mark, viewMode_);
    }

    void Sort() {
        static const int keys[] = {0, 3, 1, 2};
        const int key = keys[Pick(4)];
        const int requested = View().RequestSort(key);
        Log(base::Format("sort %d: %s", key, requested ? "asked" : "refused"));
        if (!requested) return;
        if (key == 1 || key == 2) {
            // Random order, or titles that depend on which tags were read: the order is checked
            // as a set and taken as shown.
            adoptOrder_ = true;
        } else {
            Later([this, key] { model_.Sort(key); });
        }
    }

    void ChangeViewMode() {
        viewMode_ = 1 - View().ViewMode();
        View().SetViewMode(viewMode_);
        Log(viewMode_ ? "file view" : "folder view");
    }

    void Shuffle() {
        CConfig* config = GetConfig();
        config->SetInt(mavrin_config::kShuffle, 1 - config->GetInt(mavrin_config::kShuffle, 0));
        View().PlayOrder().RebuildOrder(0);
        Log("shuffle");
    }

    void Search() {
        std::string query = "zz-nothing";
        if (Pick(4)) query = std::string(base::FileNamePart(PickOf(library_.Loose()))).substr(0, 3);
        TestClearMsgBoxes();
        const bool idle = !Busy();
        View().SearchUnits(query.c_str());
        Log("search " + query);
        if (!idle) return;
        ASSERT_TRUE(view_test::PumpUntil([] { return CPlaylistView::SearchIdle(); })) << Trace();
        // With nothing else going on, the search selects a row that holds the text, or says
        // there is none only when none does.
        std::vector<HTREEITEM> selected;
        View().Tree().GetSelectedList(selected);
        bool any = false;
        for (const TREE_ROW_SNAPSHOT& row : Snapshot())
            any |= Lower(View().Tree().GetRowText(row.item, 1)).find(Lower(query)) != std::string::npos;
        if (any) {
            ASSERT_EQ(selected.size(), 1u) << Trace();
            EXPECT_NE(Lower(View().Tree().GetRowText(selected[0], 1)).find(Lower(query)), std::string::npos) << Trace();
            EXPECT_TRUE(TestGetMsgBoxes().empty()) << Trace();
        } else {
            EXPECT_EQ(TestGetMsgBoxes().size(), 1u) << "no \"no results\" for " << query << Trace();
        }
    }

    static std::string Lower(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    void Import() {
        if (!Busy() && !TakeHostOrder()) return;
        CTagBatchDlg* dialog = CTagBatchDlg::Open(View());
        ASSERT_NE(dialog, nullptr);
        const bool idle = !Busy();
        if (idle) ApplyPending();
        const int before = dialog->RowCount();
        dialog->TakeFromPlaylist();
        std::vector<std::string> imported;
        for (int i = before; i < dialog->RowCount(); ++i) imported.push_back(dialog->RowPath(i));
        Log(base::Format("import %d", static_cast<int>(imported.size())));
        if (!idle) return;
        std::vector<std::string> expected;
        for (const Node* node : model_.Files())
            if (CTagBatchDlg::IsMusicFile(node->path)) expected.push_back(node->path);
        EXPECT_EQ(imported, expected) << "the import is not the list" << Trace();
    }

    void StartupRequest(const char* option) {
        if (Busy()) return;  // fired on a settled list; the step's own waiting has its tests
        ApplyPending();
        // One file: the registry gives the files of one request in an order of its own.
        const std::vector<std::string> paths{PickOf(library_.Loose())};
        const int count = 1;
        CShellParam sender;
        std::string quoted;
        for (const std::string& path : paths) quoted += "\"" + path + "\"";
        sender.AddFiles(quoted);
        sender.AddOption(option);
        sender.WriteOptions();
        Wnd().RunStartupStep();
        Log(std::string(option) + base::Format(" %d files", count));
        auto forest = std::make_shared<Forest>(FilesForest(paths));
        if (std::strcmp(option, "/play") == 0) model_.Clear();
        Later([this, forest] { model_.Append(*forest); });
    }

    void AskNeighbours() {
        FACTORY_UNIT_INFO* unit = nullptr;
        Wnd().Send(0x8518, reinterpret_cast<WPARAM>(&unit), 1);
        Wnd().Send(0x8517, reinterpret_cast<WPARAM>(&unit), 1);
        PLAYLIST_NEIGHBOURS around;
        Wnd().Send(0x8524, reinterpret_cast<WPARAM>(&around), 0);
        Wnd().Send(0x8516, reinterpret_cast<WPARAM>(&unit), 0);
        std::vector<FACTORY_UNIT_INFO*> all;
        Wnd().Send(0x8532, reinterpret_cast<WPARAM>(&all), 0);
        for (FACTORY_UNIT_INFO* held : all) EXPECT_NE(held->life.load(), kUnitFreed) << Trace();
        Log("neighbours");
    }

    void PlaySome() {
        const std::vector<TREE_ROW_SNAPSHOT> rows = Snapshot();
        if (rows.empty()) return;
        const TREE_ROW_SNAPSHOT& row = rows[static_cast<size_t>(Pick(static_cast<int>(rows.size())))];
        if (row.unit && row.unit->nodeKind == kNodeFile)
            if (CAudio* audio = GetAudio()) audio->Play(row.unit);
        Log("play");
    }

    // ---------------------------------------------------------------------------------------
    // Checks after a settle

    void Check() {
        SCOPED_TRACE(Trace());
        viewMode_ = View().ViewMode();
        const std::vector<TREE_ROW_SNAPSHOT> rows = Snapshot();
        const std::vector<ModelRow> expected = model_.Rows(viewMode_);
        const std::vector<ModelRow> shown = ObservedRows();
        std::string shownText = Describe(shown), expectedText = Describe(expected);
        ASSERT_EQ(shownText, expectedText) << "the rows are not the model (view mode " << viewMode_ << ")\n"
                                           << HostListText();

        // Numbers 1..n over the file rows in pre-order; the display order is those rows.
        CPlaylistTree& tree = View().Tree();
        std::vector<FACTORY_UNIT_INFO*> fileRows;
        int number = 0;
        for (const TREE_ROW_SNAPSHOT& row : rows) {
            ASSERT_TRUE(row.unit);
            EXPECT_NE(row.unit->life.load(), kUnitFreed);
            EXPECT_FALSE(row.unit->IsRemoved()) << row.unit->path;
            EXPECT_EQ(row.unit->hItem.load(), row.item) << row.unit->path;
            EXPECT_FALSE(View().InRemovalSet(row.item));
            if (row.unit->nodeKind == kNodeFile) {
                fileRows.push_back(row.unit);
                EXPECT_EQ(tree.GetRowText(row.item, 0), std::to_string(++number)) << row.unit->path;
            } else {
                EXPECT_EQ(tree.GetRowText(row.item, 0), " ");
            }
        }
        const auto order = View().DisplayOrder();
        ASSERT_TRUE(order);
        std::vector<FACTORY_UNIT_INFO*> published(order->begin(), order->end());
        EXPECT_EQ(published, fileRows) << "the display order is not the file rows";
        unsigned total = 0;
        for (FACTORY_UNIT_INFO* unit : published) total += unit->duration;
        EXPECT_EQ(View().TotalSeconds(), total);

        // The host's list is the rows (folders hidden in file view).
        std::vector<FACTORY_UNIT_INFO*> host, rowUnits;
        for (FACTORY_UNIT_INFO* unit : GetUnitFactory()->GetAllUnits())
            if (viewMode_ == 0 || unit->nodeKind == kNodeFile) host.push_back(unit);
        for (const TREE_ROW_SNAPSHOT& row : rows) rowUnits.push_back(row.unit);
        EXPECT_EQ(host, rowUnits) << "the host's list is not the rows";

        // The play order is a permutation of the file units.
        std::vector<FACTORY_UNIT_INFO*> shuffled = View().PlayOrder().ShuffledList();
        for (FACTORY_UNIT_INFO* unit : shuffled) EXPECT_NE(unit->life.load(), kUnitFreed);
        std::sort(shuffled.begin(), shuffled.end());
        std::vector<FACTORY_UNIT_INFO*> files = fileRows;
        std::sort(files.begin(), files.end());
        EXPECT_EQ(shuffled, files) << "the play order is not a permutation of the file units";

        // The saved .mvl is the rows: each file after the folders around it, once each.
        CheckSaved();

        EXPECT_EQ(TestUnitViolations(), 0u) << TestFirstUnitViolation();
    }

    void CheckSaved() {
        const std::string path = base::JoinPath(scratch_, "check.mvl");
        ASSERT_EQ(View().SaveToFile(path), 1);
        CMvlFile file;
        ASSERT_EQ(file.OpenForRead(path), 1);
        // Entries by their ID; each with its folder's ID.
        std::vector<ModelRow> saved;
        MVL_ENTRY_INFO entry;
        std::map<int, int> depths;
        while (file.ReadEntry(entry)) {
            if (entry.text.empty()) continue;
            ModelRow row;
            row.folder = entry.kindSum == kNodeFolder;  // local units only
            row.path = entry.text;
            row.depth = entry.parentId && depths.count(entry.parentId) ? depths[entry.parentId] + 1 : 0;
            depths[entry.unitId] = row.depth;
            saved.push_back(row);
        }
        ListModel expected;
        expected.Replace(model_.Saved());
        EXPECT_EQ(Describe(saved), Describe(expected.Rows(0))) << "the saved .mvl is not the list";
    }

    unsigned seed_;
    std::mt19937 random_;
    const Library& library_;
    std::string scratch_;
    ListModel model_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::pair<std::string, std::shared_ptr<Forest>>> saves_;
    int viewMode_ = 1;
    int step_ = 0;
    bool adoptOrder_ = false;
    std::string log_;
};

std::string DocumentsFolder(const char* name) {
    char documents[MAX_PATH] = {};
    ::SHGetSpecialFolderPathA(nullptr, documents, CSIDL_PERSONAL, TRUE);
    return base::JoinPath(documents, name);
}

class Stress : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestResetConfig();
        GetUnitFactory()->RemoveAllUnits();
        kernel_ = new playlist_test::RecorderWindow();
        kernel_->swallowInput = true;
        ASSERT_TRUE(kernel_->Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP));
        GetConfig()->SetString(mavrin_config::kSkinFolder, playlist_test::DefaultSkinFolder().c_str());
        SetLanguageResource();
        SetKernelWnd(kernel_->hwnd());
        started_ = Wnd().InitializeFrame("playlist") != 0;
        ::ShowWindow(Wnd().hwnd(), SW_SHOWNOACTIVATE);
        // "/play" saves the automatic playlist and its backup: what was there comes back at the end.
        automatic_ = Wnd().AutomaticPlaylistPath();
        for (const std::string& path : {automatic_, Backup()}) kept_.push_back(Keep(path));
    }
    static void TearDownTestSuite() {
        const std::string paths[] = {automatic_, Backup()};
        for (size_t i = 0; i < 2 && i < kept_.size(); ++i) Restore(paths[i], kept_[i]);
        if (started_) Wnd().Finalize();
        view_test::PumpUntil([] { return playlist_view::Shared().runningWorkers.load() == 0; });
        playlist_test::Pump();
        kernel_->Destroy();
        delete kernel_;
        GetUnitFactory()->RemoveAllUnits();
    }

    void SetUp() override {
        ASSERT_TRUE(started_);
        library_.Make(DocumentsFolder("stress_lib"));
        scratch_ = DocumentsFolder("stress_scratch");
        view_test::RemoveTree(scratch_);
        ::CreateDirectoryA(scratch_.c_str(), nullptr);
        TestScriptMsgBoxes(TRUE, 1);
        TestSetUnitChecking(TRUE);
    }
    void TearDown() override {
        TestSetUnitChecking(FALSE);
        TestScriptMsgBoxes(FALSE, 0);
        library_.Remove();
        view_test::RemoveTree(scratch_);
    }

    // Back to an empty list in the chosen view mode, settled.
    void Reset(int viewMode) {
        view_test::PumpUntil([] { return !IsGeneratorWorking() && !View().IsBusy() && View().WorkersIdle(); }, 60000);
        if (GetAudio()) GetAudio()->Stop();
        View().RemoveAll(1);
        GetConfig()->SetInt(mavrin_config::kAlertSuppressed, 1);
        GetConfig()->SetInt(mavrin_config::kShuffle, 0);
        GetConfig()->SetInt(mavrin_config::kRepeatMode, 0);
        GetConfig()->SetInt(mavrin_config::kViewMode, viewMode);
        View().SetViewMode(viewMode);
        view_test::PumpUntil([] { return !IsGeneratorWorking() && !View().IsBusy() && View().WorkersIdle(); }, 60000);
        TestClearMsgBoxes();
        // Nothing reaches what was freed in the last sequence any more.
        TestReleaseQuarantine();
    }

    // One sequence; true when it passed.
    bool RunSequence(unsigned seed) {
        Reset(static_cast<int>(seed % 2));
        Sequence sequence(seed, library_, scratch_);
        sequence.Run(g_options.steps);
        // A failure seen outside the sequence's own checks (the tree's checking mode) names
        // its seed here.
        if (HasFailure()) std::printf("failed: the sequence of seed %u (reproduce with --seed=%u)\n", seed, seed);
        return !HasFailure();
    }

    static std::string Backup() {
        const size_t cut = automatic_.find_last_of('\\');
        return cut == std::string::npos ? std::string() : automatic_.substr(0, cut + 1) + "MavrinBackup.mvl";
    }
    // A file's bytes, or nothing when there is no such file.
    static std::pair<bool, std::string> Keep(const std::string& path) {
        FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
        if (!file) return {false, {}};
        std::string bytes;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
        std::fclose(file);
        return {true, bytes};
    }
    static void Restore(const std::string& path, const std::pair<bool, std::string>& kept) {
        if (path.empty()) return;
        if (!kept.first) {
            ::DeleteFileA(path.c_str());
            return;
        }
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(kept.second.data(), 1, kept.second.size(), file);
            std::fclose(file);
        }
    }

    static inline playlist_test::RecorderWindow* kernel_ = nullptr;
    static inline bool started_ = false;
    static inline std::string automatic_;
    static inline std::vector<std::pair<bool, std::string>> kept_;
    StaleRowCheck staleRows_;  // a deleted row's handle reaching the control fails the run
    Library library_;
    std::string scratch_;
};

TEST_F(Stress, RandomSequencesKeepTheListWhole) {
    if (g_options.oneSeed) {
        RunSequence(g_options.seed);
        return;
    }
    const DWORD start = ::GetTickCount();
    int done = 0;
    for (unsigned seed = g_options.seed;; ++seed) {
        if (g_options.minutes > 0) {
            if (::GetTickCount() - start > static_cast<DWORD>(g_options.minutes * 60000)) break;
        } else if (done >= g_options.sequences) {
            break;
        }
        if (!RunSequence(seed)) break;
        ++done;
    }
    std::printf("stress: %d sequences of %d bursts in %.1f s\n", done, g_options.steps,
                (::GetTickCount() - start) / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            const size_t n = std::strlen(name);
            return arg.compare(0, n, name) == 0 ? arg.c_str() + n : nullptr;
        };
        if (const char* v = value("--seed=")) {
            g_options.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
            g_options.oneSeed = true;
        } else if (const char* v2 = value("--sequences=")) {
            g_options.sequences = std::atoi(v2);
        } else if (const char* v3 = value("--steps=")) {
            g_options.steps = std::atoi(v3);
        } else if (const char* v4 = value("--minutes=")) {
            g_options.minutes = std::atof(v4);
        } else if (const char* v5 = value("--first-seed=")) {
            g_options.seed = static_cast<unsigned>(std::strtoul(v5, nullptr, 10));
        }
    }
    return RUN_ALL_TESTS();
}
