#pragma once
// The playlist view: the child of the playlist window that mirrors the host's units into the
// three-column tree (number, music information, time), keeps the indexes that navigation and
// saving read, and refreshes the rows on screen from the files' tags. Long work runs on short
// workers (load, reindex, tag refresh); containers the user-interface thread reads are
// published complete.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AutoSave.h"
#include "PlayOrder.h"
#include "UndoHistory.h"
#include "TagReader.h"
#include "TagRequests.h"
#include "ViewShared.h"
#include "base/FileMemory.h"
#include "base/Lock.h"
#include "roDivuzi.h"
#include "system/RecycleBin.h"
#include "tree/HeaderTreeWnd.h"
#include "tree/PlaylistTreeOwner.h"
#include "window/CSkinItem.h"

class CTagBatchDlg;

// The search bar's artwork and placement as the skin gives them; the owner's search bar takes
// them in this order.
struct SearchBarSkin {
    HBITMAP leftBar = nullptr;
    HBITMAP rightBar = nullptr;
    HBITMAP bar = nullptr;
    HBITMAP button = nullptr;
    HBITMAP buttonHover = nullptr;
    HBITMAP buttonPressed = nullptr;
    COLORREF background = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class CPlaylistView : public CHeaderTreeWnd, public IPlaylistTreeOwner {
    DECLARE_MESSAGE_TABLE()

public:
    static constexpr UINT kControlId = 0x7000;
    static constexpr DWORD kTreeStyle = 0x80;
    // Posted by workers: apply the header layout when the number width changed.
    static constexpr UINT kMsgFollowNumberWidth = WM_APP + 0x31;
    // Posted by a numbering pass refused while the list was busy (wParam: passes completed then).
    static constexpr UINT kMsgNumberingOwed = WM_APP + 0x32;
    // Sent by workers: lParam, a const std::function<void()>*, is run on this thread.
    static constexpr UINT kMsgRunOnViewThread = WM_APP + 0x33;
    // Posted by the tag worker: tags of single units were read (ReadUnitTags), to be applied.
    static constexpr UINT kMsgUnitTagsRead = WM_APP + 0x34;
    // Posted by a numbering pass that durations overtook while it walked: the total is counted
    // again here.
    static constexpr UINT kMsgRecountTotal = WM_APP + 0x35;

    CPlaylistView();
    ~CPlaylistView() override;

    // Creation through the container, then the view's own set-up. Nonzero on success.
    BOOL Create(DWORD treeStyle, const RECT& rect, HWND parent, UINT id);

    // Skin: bind to the control name and take its values. Returns 1.
    int ApplySkin(CSkinInstance* skin, const char* name);
    void FitToSkin();
    CSkinItem& skinItem() { return skinItem_; }
    const SearchBarSkin& searchBarSkin() const { return searchBar_; }
    // The total playing time as last announced, formatted with the host's GetUnitTime and
    // followed by kPartialTotalMark while the host is still reading durations. The event
    // "OnRecalcTotalTime" carries (0, total seconds): a text pointer does not fit its 32-bit
    // arguments in a 64-bit process, so the receiver reads the text here.
    std::string TotalTimeText();
    static constexpr const char* kPartialTotalMark = "+";
    // How a total reads now: its time, and the mark while durations are still to come.
    static std::string TotalText(unsigned seconds);
    // The host read more durations (kernel message 0x853C): the total follows, and loses its
    // mark with the last of them.
    void OnDurationsRead();

    // Loading.
    void StartLoad(int source, int resume);
    void SetDeferredList(const std::vector<std::string>* list, int addKind);
    void SetDeferredList(const std::vector<std::wstring>* list, int addKind);
    void SetPlayFirstNewUnit() { playFirstNewUnit_.store(true); }
    // The next load shows the list saved at the last exit (the start-up step asked the host for
    // it): it is the list as it stands, not a change to save or to undo.
    void ExpectBaseLoad(bool expect) { baseLoadExpected_.store(expect); }
    bool PlayFirstNewUnitPending() const { return playFirstNewUnit_.load(); }
    // Rows in the tree when the last stopped load ended (-1: no load was stopped yet).
    int AbortedLoadRows() const { return abortedLoadRows_.load(); }

    // Saving and opening playlist files. SaveToFile: 1 when the extension named a format
    // (.mvl, .m3u, .m3u8, .pls; the previous file stays when writing fails), 0 otherwise. An
    // .m3u (system code page) that could not hold every entry is not written (kNeedsUtf8).
    int SaveToFile(const std::string& path);
    int SaveToFile(const std::wstring& path);
    enum class SaveResult { kSaved, kUnsupported, kFailed, kNeedsUtf8 };
    // What the last SaveToFile did, and the platform's error when it failed.
    SaveResult LastSaveResult() const { return lastSave_; }
    DWORD LastSaveError() const { return lastSaveError_; }
    bool LastSaveSucceeded() const { return lastSave_ == SaveResult::kSaved; }
    void SavePlaylistDialog();
    void OpenPlaylistDialog();
    // Saves and tells the user what went wrong, if anything (the save dialog's part).
    void SaveAndTell(const std::wstring& path);
    // The automatic playlist, kept saved after every change.
    CAutoSave& AutoSave() { return autoSave_; }
    // The list changed (units, order, folders, titles): the automatic playlist is saved soon.
    // Any thread; workers' notes reach the user-interface thread as a message.
    void NoteListChanged();
    static constexpr UINT kMsgListChanged = WM_APP + 0x3F;
    bool DeferredListPending() const { return deferredPending_.load(); }

    // Numbering, row index, tag refresh and resume.
    void RequestReindex(int mode, int clearRemovalSet, int keepShuffle);
    void RefreshVisible(int resetTotal, int force) override;
    // Queues the unit for the tag worker and returns; the tags are applied on this thread
    // when they have been read (a slow or unreachable file never holds the window).
    void ReadUnitTags(FACTORY_UNIT_INFO* unit);
    HTREEITEM ItemAtRow(int row) override;
    FACTORY_UNIT_INFO* UnitAtRow(int row);
    DWORD WriteResumeIndex(int write, DWORD value);
    void StoreResumeIndex(HTREEITEM row);

    // Active unit and streams.
    void OnActiveUnitChanged();
    void SetStreamTitle(const char* text);
    void SetUserActivation(bool on) { userActivation_ = on ? 1 : 0; }

    // Selection and units.
    FACTORY_UNIT_INFO* FirstSelectedUnit();
    FACTORY_UNIT_INFO* LastSelectedUnit();
    void CollectSelectedUnits(std::vector<FACTORY_UNIT_INFO*>& units);
    void CollectAllUnits(std::vector<FACTORY_UNIT_INFO*>& units);
    void CollectSelectedPaths(const std::function<void(const std::string&)>& receiver);
    size_t UnitCount();
    // The display-order list as last published (every file unit in tree pre-order). A removal
    // publishes it again without the removed units; a load's new rows join with the next
    // numbering pass.
    std::shared_ptr<const UNIT_LIST> DisplayOrder();
    // The file units of the rows as they are now, in pre-order (user-interface thread): what
    // saving and the tag batch dialog read, so that they never lag behind the rows.
    UNIT_LIST CurrentFileUnits();
    // The visible-row map as last published: index i holds the row shown at i.
    std::shared_ptr<const std::vector<HTREEITEM>> VisibleRows();
    HTREEITEM LastRowItem() const { return lastRowItem_.load(); }
    unsigned TotalSeconds() const { return totalSeconds_.load(); }

    // The busy rule, which every entry point obeys. The list is changing (busy) while a load
    // runs or is still to come (deferred, or units wait in the host for one), while a removal
    // runs, and while the host's generator works. Then:
    //  - commands and requests that change the list do nothing (the host's get 0): removals,
    //    remove-and-play, moves, sorting, replacing the list, the open and save dialogs; the
    //    context menu does not open and the cursor is the wait cursor;
    //  - adds and loads are never refused: the host queues adds, and a load asked for during a
    //    removal starts when the removal has ended;
    //  - whatever waited for the user (a message box, a file dialog, the alert) tests again
    //    before it changes anything, and the start-up step comes back later instead of acting
    //    on a list in motion;
    //  - readers of the whole list read the rows as they are now (CurrentFileUnits); the tag
    //    batch import does nothing and the automatic save waits (bounded) for the list to settle;
    //  - the numbering pass is skipped (whatever made the list busy ends with its own).
    // A change never dispatches messages while it is half done: removals do not pump, and show
    // their boxes and delete files once the list is whole again.
    bool IsBusy() override;
    // No load, reindex, refresh or removal is running or waiting to run (a deferred load
    // included).
    bool WorkersIdle() const;

    // Deletes rows with fn (DeleteRow, DeleteAllRows): a running numbering pass is stopped first
    // and never writes into a record that is being freed. fn runs on the user-interface thread,
    // the only one that takes the row lock exclusively: a worker holding it while it sent to
    // that thread would wait for a thread that waits for the lock.
    template <typename Fn>
    void DeleteRowsSafely(Fn&& fn) {
        RunOnViewThread([&] {
            playlist_view::Shared().reindexGeneration.fetch_add(1);
            ::AcquireSRWLockExclusive(&rowWriteLock_);
            fn();
            ::ReleaseSRWLockExclusive(&rowWriteLock_);
        });
    }
    // Runs fn on the view's thread: at once there, by one sent message from a worker (not at
    // all once the window is gone).
    void RunOnViewThread(const std::function<void()>& fn);

    // Removal set (rows being removed; every pass skips them) and retagged file names.
    void AddToRemovalSet(HTREEITEM row);
    void ClearRemovalSet();
    bool InRemovalSet(HTREEITEM row);
    void AddRetaggedFileName(const std::string& fileName);
    bool IsRetagged(const std::string& fileName);

    // Tag batch dialog: CTagBatchDlg::Open makes it on first use; the view keeps it until
    // teardown.
    std::shared_ptr<CTagBatchDlg>& TagBatchDialog() { return tagBatchDialog_; }

    // View mode: 0 folder view, 1 file view. The playlist window copies the configured mode in.
    int ViewMode() const { return viewMode_.load(); }
    void SetViewModeValue(int mode) { viewMode_.store(mode ? 1 : 0); }

    // --- Play order, sorting and view modes (PlaylistViewOrder.cpp) ---
    // Display-order neighbours of from (none: the host's active unit) under rule 0 (no repeat),
    // 1 (repeat the list) or 3 (repeat the folder); null when there is none.
    FACTORY_UNIT_INFO* NextUnit(FACTORY_UNIT_INFO* from, int rule);
    FACTORY_UNIT_INFO* PrevUnit(FACTORY_UNIT_INFO* from, int rule);
    // Asks the host to sort (0 file name, 1 random, 2 title, 3 full path); not while busy (then
    // 0).
    int RequestSort(int key);
    // 0 folder view, 1 file view: stored in the view and the host, then the tree is rebuilt.
    void SetViewMode(int mode);
    // Opens or closes every folder row; the units' expanded flags and folder images follow the
    // rows, then (unless a load runs) the slider range and the row index are renewed.
    void ExpandAll(bool open);
    // --- end play order ---

    CPlayOrder& PlayOrder() { return playOrder_; }
    // The playlist window (the view's parent).
    base::Window* Owner() const { return owner_; }
    HINSTANCE Module() const { return module_; }
    const std::string& ArchiveLabel(int index) const { return archiveLabels_[(index >= 1 && index <= 3) ? index - 1 : 0]; }

    // Header layout: column 0 the number width, column 2 40 pixels, column 1 the rest.
    void ApplyHeaderLayout();
    // Applies the layout again when the painter measured another number width.
    void FollowNumberColumnWidth();

    // Waits for the workers (bounded), then frees what the workers share. Runs once.
    void TeardownView();
    bool TornDown() const { return tornDown_ != 0; }

    // IPlaylistTreeOwner.
    void RaiseSkinEvent(const char* event, int a, int b) override;
    int NumberColumnWidth() override { return numberColumnWidth_.load(); }
    void SetNumberColumnWidth(int width) override { numberColumnWidth_.store(width); }

    // Hooks of the container, in slot order.
    int OnTreeLButtonDblClk(WPARAM keys, LPARAM point) override;
    int OnTreeRButtonDown(WPARAM keys, LPARAM point) override;
    int OnTreeRClick(WPARAM, LPARAM, LRESULT* result) override;
    int OnTreeHook4(WPARAM, LPARAM) override;
    int OnTreeKeyDown(WPARAM key, LPARAM flags) override;
    int OnTreeKeyUp(WPARAM key, LPARAM flags) override;
    int OnTreeClick(const NMHDR* header, LRESULT* result) override;
    int OnTreeSelChanged(const NMTREEVIEWA* info, LRESULT* result) override;
    int OnTreeItemExpanded(const NMTREEVIEWA* info, LRESULT* result) override;
    int OnTreeGetDispInfo(NMTVDISPINFOA* info, LRESULT* result) override;

    // The folder row rule: expanded flag and folder images follow the row; then the slider
    // range and a row pass, unless a load runs.
    void ApplyFolderState(HTREEITEM row, bool open);
    // The expanded flag and the open or closed image of a local folder unit.
    void SetFolderImage(FACTORY_UNIT_INFO* unit, bool open);
    // Opens the folder rows wantOpen chooses and closes the others; flags and icons follow.
    void SetFolderRows(const std::function<bool(const FACTORY_UNIT_INFO&)>& wantOpen);

    // Drag and drop (PlaylistViewDrop.cpp).
    int CanDropOn(HTREEITEM target, int checkSelection) override;
    void MoveSelection(const TREE_DRAG_STATE& drop) override;
    void InsertDropped(HDROP data, const TREE_DRAG_STATE& drop) override;
    void ExternalDropped(HTREEITEM target, DWORD value) override;
    // Where a drop lands: the parent row (null: top level) and the row to insert after (a row,
    // TVI_FIRST or TVI_LAST; null when the target has no unit).
    void DropPosition(const TREE_DRAG_STATE& drop, HTREEITEM* parent, HTREEITEM* insertAfter);

    // Search (PlaylistViewSearch.cpp). SearchUnits returns at once; a worker walks the rows.
    // The worker posts its outcome (lParam: the search's token); the user-interface thread
    // checks a found row again before it selects it, and reports "no results" itself.
    static constexpr UINT kMsgSearchFound = WM_APP + 0x3C;     // wParam: the row found
    static constexpr UINT kMsgSearchNotFound = WM_APP + 0x3D;
    void SearchUnits(const char* text);
    // No search is walking or waiting for its outcome to be handled.
    static bool SearchIdle();
    // The running search stops at its next row and its outcome is dropped.
    static void CancelSearch();
    // The search bar's edit box, brought to the foreground after "no results".
    void SetSearchEdit(HWND edit) { searchEdit_ = edit; }
    void ClearSearchState();
    HTREEITEM LastFoundItem();
    // Brings the row near the middle of the view.
    void CentreOnItem(HTREEITEM item);

    // Albums and file information (PlaylistViewAlbum.cpp).
    // Asks the album plug-in to make an album, unless busy.
    void RequestAlbum();
    // Unpacks the album's pages into the temporary folder and has its index page shown; an
    // archive without the album marker gets the host's file information instead.
    void OpenAlbum(FACTORY_UNIT_INFO* unit);
    // The album page for album rows, the host's information dialog for the others.
    void ShowFileInfo();
    // Command 36037 in folder view: asks for a name, then has the host make the favourite folder.
    void AddFavouriteFolder();

    // --- Unit commands, menus and keys (PlaylistViewCommands.cpp, PlaylistViewMenu.cpp) ---
    void PlaySelected();
    // Plays a file unit, or opens / closes a folder (then 1: the folder was toggled).
    int ActivateSelected();
    // Commands 36009 / 36010: asks for a selection first.
    void RemoveSelectedFromMenu(int deleteFiles);
    // The removal commands: 1 when they changed the list, 0 when they did nothing (busy, nothing
    // selected, confirmation refused).
    int RemoveSelected(int deleteFiles);
    int RemoveOthers();
    // 1 when the list was emptied, 0 when busy or without a factory.
    int RemoveAll(int clearTree);
    // The user asked for the list to be replaced: a change in progress (a load or removal that
    // began while a dialog or box stood open) is waited for, dispatching this thread's messages,
    // for at most kReplaceWaitMs. True when the list settled in time (it is not emptied here).
    static constexpr DWORD kReplaceWaitMs = 5000;
    bool WaitUntilSettled();
    int RemoveUnitAndPlay(FACTORY_UNIT_INFO* unit, FACTORY_UNIT_INFO* next);
    // Sends files (absolute paths) to the recycle bin; asks once before deleting for good the
    // ones no bin takes (answer no: they stay), and shows 4039 for each one that could be
    // neither moved nor deleted. One result per path.
    std::vector<Disposal> SendFilesToBin(const std::vector<std::wstring>& paths);
    void SelectCurrent();
    void SelectAll();
    // Moves the selected rows to the drop position (mark 1 above the target, 2 onto it, 3
    // below it); nonzero when rows were moved.
    int MoveSelection(HTREEITEM target, int mark);
    bool SelectAllFlag() const { return selectAll_ != 0; }
    // Popup index 0-5 of menu 4001, at the named skin control or (null) at the cursor.
    void ShowContextMenu(int subMenu, const char* skinItemName);
    // --- end of unit commands, menus and keys ---

    // --- Undo and redo of list edits; duplicates and dead entries (PlaylistViewUndo.cpp) ---
    // Every settled change of the list is one step. Undo (Ctrl+Z) takes back the newest, Redo
    // (Ctrl+Y, Ctrl+Shift+Z) does again the newest taken back; the rows follow with a rebuild,
    // after which the units brought back or moved are selected. 1 when the list changed; 0 when
    // busy or there is nothing to do. Files deleted with their entries stay in the recycle bin:
    // the user is told so and asked before their entries come back.
    int Undo();
    int Redo();
    bool CanUndo();
    bool CanRedo();
    playlist_view::CUndoHistory& UndoHistory() { return undo_; }
    // Remove the later entries of a path that is in the list more than once (ignoring case; the
    // first stays), or the entries of local files that no longer exist (never streams or online
    // units; a volume that cannot be reached keeps its entries). A folder left with nothing in it
    // goes with them. The files are looked at on a worker, during which the list counts as busy
    // (a removal runs); 1 when the worker started.
    int RemoveDuplicates();
    int RemoveDeadEntries();
    static constexpr UINT kMsgScanDone = WM_APP + 0x41;
    // --- end of undo and redo ---

private:
    struct SearchBlock;
    static void SearchWorker(SearchBlock& block);
    void StartSearch(const std::string& text, int retries);
    // The walk of one search; stops early when its token is no longer current. True when it
    // posted an outcome.
    bool FindNextUnit(const std::string& query, unsigned token);
    LRESULT OnSearchFound(WPARAM, LPARAM);
    LRESULT OnSearchNotFound(WPARAM, LPARAM);
    void ReportNoSearchResult();

    struct LoadBlock;
    struct ReindexBlock;
    struct RefreshBlock;

    // Window messages.
    LRESULT OnViewSize(WPARAM, LPARAM);
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM, LPARAM);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnMouseWheel(WPARAM, LPARAM);
    LRESULT OnSysKeyDown(WPARAM, LPARAM);
    LRESULT OnViewNotify(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnViewTimer(WPARAM, LPARAM);
    LRESULT OnListChanged(WPARAM, LPARAM);
    LRESULT OnAutoSaved(WPARAM, LPARAM);

    // Workers.
    static void LoadUnits(LoadBlock& block);
    static void ReindexWorker(ReindexBlock& block);
    static void RefreshVisibleRows(RefreshBlock& block);
    // settled() is called once the rows are in and the load no longer counts as busy. base: the
    // list saved at the last exit, which is no change to save.
    void RunLoad(int source, int resume, bool base, const std::function<void()>& settled);
    // A load asked for while a removal holds the list starts after it (a rebuild covers an
    // append; resume requests add up).
    void DeferLoad(int source, int resume);
    static constexpr UINT_PTR kDeferredLoadTimer = 0x7101;
    void OpenDeferredList();
    // walking() is called once the numbering pass is about to read the rows.
    void RunReindex(int mode, int clearRemovalSet, int keepShuffle, unsigned generation, unsigned ticket,
                    const std::function<void()>& walking);
    bool NumberingPass(const std::vector<TREE_ROW_SNAPSHOT>& rows, unsigned generation);
    bool RowPass(const std::vector<TREE_ROW_SNAPSHOT>& rows, unsigned generation);
    void RunRefresh(unsigned generation, int force);
    void StartTagWorker();
    // Reads a local file's tags. A file that could not be read is not opened again until it
    // changes, nor one that gave no duration unless its title is wanted (titleWanted: the
    // title rule changed or the file was retagged).
    std::optional<playlist_view::TagReading> ReadLocalFile(const std::string& path,
                                                           const playlist_view::TitleSettings& settings,
                                                           bool titleWanted);
    // Rebuilds a local file's texts from its tags; false when nothing was read.
    bool RereadLocalFile(HTREEITEM row, FACTORY_UNIT_INFO* unit, FACTORY_UNIT_INFO* active,
                         const playlist_view::TitleSettings& settings, bool titleWanted);
    // The tag worker's reading of single units; the results go to OnUnitTagsRead.
    void ReadUnits(const UNIT_LIST& units);
    LRESULT OnUnitTagsRead(WPARAM, LPARAM);
    // The total of the published display order.
    unsigned RecountTotal();
    // Durations changed: the total is counted again and announced, unless a numbering pass
    // yet to walk the rows will count them. Called on the user-interface thread only.
    void FollowDurations();
    LRESULT OnRecountTotal(WPARAM, LPARAM);
    void ApplyTitleRule(HTREEITEM row, FACTORY_UNIT_INFO* unit);

    std::set<HTREEITEM> RemovalSetCopy();
    std::string HostString(UINT id) const;
    // Keeps the total and raises "OnRecalcTotalTime".
    void AnnounceTotalTime(unsigned seconds);
    LRESULT OnFollowNumberWidth(WPARAM, LPARAM);
    LRESULT OnRunOnViewThread(WPARAM, LPARAM);
    LRESULT OnNumberingOwed(WPARAM, LPARAM);
    // The owed numbering pass, once the list has settled and no pass has run since.
    void PayOwedNumbering();
    static constexpr UINT_PTR kNumberingOwedTimer = 0x7102;
    // (0x7104 is the automatic save's, CAutoSave::kTimer.)

    // --- Unit commands, menus and keys ---
    LRESULT OnCommand(WPARAM, LPARAM);
    LRESULT OnInitMenuPopup(WPARAM, LPARAM);
    void RouteCommand(UINT id);
    // A unit file to delete once a removal is complete (empty path: only playback stops).
    struct FileToDelete {
        std::wstring path;
        bool stopPlayback = false;
        bool folder = false;  // a folder unit's folder: it goes only when nothing is left in it
    };
    // Takes the rows' units out of them and hands them to doomed, for the host to remove in one
    // pass; the rows go into the removal set.
    void RemoveItem(HTREEITEM row, bool withSiblings, bool deleteFiles, std::vector<FileToDelete>& files,
                    std::vector<UnitRef>& doomed);
    // The path of a unit's own file: empty for units without one.
    static std::wstring FileToDeleteOf(const FACTORY_UNIT_INFO& unit);
    // Stops playback if asked, sends the files to the bin (SendFilesToBin), then each folder
    // that is left empty, inner folders first.
    void DeleteFiles(const std::vector<FileToDelete>& files);
    void DeleteFolderIfEmpty(const std::wstring& folder);
    bool AskDeleteForGood(const std::vector<std::wstring>& paths);
    bool EveryRowSelected();
    // Stops running numbering and tag passes before units go away.
    void StopPassesForRemoval();
    void ClearListState();
    // RemoveAll's body, without the busy test; the caller holds the removing flag.
    void RemoveEverything(bool clearTree);
    // RemoveOthers' change of the host's list to the kept units (ascending ID, each once), every
    // row gone; the caller holds the removing flag and rebuilds the rows. In place: the kept
    // units stay in the host's lists, which take them in one pass in the order pushing copies
    // would give; false, with the host's units as they were, where a unit's insert-after would
    // place its push elsewhere or the host refuses. By copies: the list emptied and private
    // copies pushed back.
    bool KeepOnlyInPlace(const std::vector<UnitRef>& kept);
    void KeepOnlyByCopies(const std::vector<UnitRef>& kept);
    // After rows and units went: the published lists again, without what was removed.
    void RepublishWithoutRemoved();
    HTREEITEM CopyItemTo(HTREEITEM row, HTREEITEM parent, HTREEITEM insertAfter, int& number, bool single);
    // RemoveSelected's body for the given top rows (folders take their subtrees); the caller holds
    // the removing flag.
    void RemoveRows(const std::vector<HTREEITEM>& tops, bool deleteFiles, std::vector<FileToDelete>& files);

    // Undo and redo.
    int StepHistory(bool undo);
    // Records the list's settled change as a step; while the list is busy, comes back later.
    void RecordListEdit();
    // The list now shown is the one saved at the last exit: the history starts here.
    void RebaseHistory();
    void SelectUnitsById(const std::vector<UINT>& ids);
    // File view, when no row leaves (PlaylistViewArrange.cpp): the rows that come are added at
    // the end, a few thousand a step, then the level takes the host's order in one pass and the
    // units brought back are selected (rows, handles and states kept), where a rebuild would
    // delete and insert every row. Each step is a message posted to this thread, so that it
    // answers between them; the list counts as busy (the removing flag, taken by the caller) until
    // the last, and a step that finds the host's list or the rows changed all the same gives the
    // rows to a rebuild. False, with nothing changed and the flag the caller's, where it does not
    // hold: the caller rebuilds.
    bool StartRowArrangement();
    LRESULT OnArrangeStep(WPARAM, LPARAM);
    // The last step, or a step that gives up (arranged false: a rebuild follows). Releases the flag.
    void EndRowArrangement(bool arranged);
    static constexpr UINT kMsgArrangeStep = WM_APP + 0x42;
    static constexpr size_t kArrangeStepRows = 8192;
    struct RowArrangement {
        UNIT_LIST units;             // the host's list when the steps began
        std::vector<size_t> coming;  // the places in it of the units whose rows come, in order
        size_t next = 0;             // the next of them to get its row
        bool ordered = false;        // the level has taken the host's order
        UINT revision = 0;           // the host's list the steps are for
        int rows = 0;                // the rows the tree should hold now
        std::vector<UINT> select;    // the units to select at the end
        std::vector<TREE_ROW_INSERT> inserts;  // kept from step to step: their texts' room serves again
    };
    static constexpr UINT_PTR kRecordEditTimer = 0x7108;
    struct ScanBlock;
    struct ScanResult;
    int StartScan(bool dead);
    static void ScanWorker(ScanBlock& block);
    LRESULT OnScanDone(WPARAM, LPARAM);
    // Teardown: the scan stops (its outcome then only ends the removal), and one whose outcome
    // never came gives the list back as it was.
    void CancelScan();
    void DropScan();
    // MoveSelection's two forms: every moving row (tops, in visible order) already on the drop's
    // level is put in place by reordering that level; otherwise each is copied there and the old
    // rows deleted. False when nothing moved.
    bool ReorderLevel(HTREEITEM parent, HTREEITEM after, const std::vector<HTREEITEM>& tops);
    bool CopySelection(HTREEITEM parent, HTREEITEM after, const std::vector<HTREEITEM>& tops, HTREEITEM* firstNew,
                       HTREEITEM* lastNew);
    void ScrollToEdge(bool bottom);
    // --- end of unit commands, menus and keys ---

    // Fields, in the order the view keeps them.
    HINSTANCE module_ = nullptr;
    base::Window* owner_ = nullptr;
    HWND ownerWindow_ = nullptr;
    CSkinInstance* skin_ = nullptr;
    CSkinItem skinItem_;
    std::atomic<unsigned> totalSeconds_{0};
    HTREEITEM lastFoundItem_ = nullptr;
    std::string lastQuery_;
    std::atomic<int> selectAll_{0};
    std::atomic<bool> expandingAll_{false};  // ExpandAll's walk: the folder notifications leave the refresh to it
    int userActivation_ = 0;
    int dialogOpen_ = 0;
    std::shared_ptr<CTagBatchDlg> tagBatchDialog_;  // made on first use; freed at teardown
    UINT unitToPlayAfterRemovalId_ = 0;  // the unit to play after a removal, looked up by ID
    std::string archiveLabels_[3];
    std::atomic<int> viewMode_{1};
    base::CriticalSection publishLock_;  // guards the two published containers below
    std::shared_ptr<const std::vector<HTREEITEM>> visibleRows_;
    std::shared_ptr<const UNIT_LIST> displayOrder_;
    std::atomic<HTREEITEM> lastRowItem_{nullptr};
    SRWLOCK rowWriteLock_ = SRWLOCK_INIT;  // shared: numbering writes; exclusive: row deletion
    base::CriticalSection removalLock_;
    std::set<HTREEITEM> removalSet_;
    base::CriticalSection retaggedLock_;
    std::set<std::string> retaggedFileNames_;
    CPlayOrder playOrder_;
    // Copies: the start-up step's lists end with its reading; the load worker opens these later.
    base::CriticalSection deferredLock_;
    std::vector<std::string> deferredList_;
    std::vector<std::wstring> deferredWideList_;
    std::atomic<bool> deferredPending_{false};
    int deferredAddKind_ = 1;
    std::atomic<bool> resumeRequest_{false};
    std::atomic<UINT> resumeUnitId_{0};
    std::atomic<bool> playFirstNewUnit_{false};
    std::atomic<bool> baseLoadExpected_{false};
    std::atomic<int> numberColumnWidth_{18};
    std::atomic<int> appliedNumberWidth_{18};
    std::string musicLabel_;
    std::string musicVideoLabel_;
    std::atomic<int> tornDown_{0};

    SearchBarSkin searchBar_;
    std::atomic<int> abortedLoadRows_{-1};
    std::atomic<int> deferredLoadSource_{-1};  // -1: none waits
    std::atomic<bool> numberingOwed_{false};  // set and cleared on the user-interface thread
    unsigned numberingOwedMark_ = 0;
    int deferredLoadResume_ = 0;
    // A rebuild stopped halfway has deleted rows it did not put back: the next load rebuilds.
    std::atomic<bool> rebuildOwed_{false};
    SaveResult lastSave_ = SaveResult::kSaved;
    DWORD lastSaveError_ = 0;
    std::atomic<unsigned> announcedTotal_{0};  // the total the last "OnRecalcTotalTime" told of
    // Raised on the user-interface thread before it counts durations that changed: a numbering
    // pass that sees it move while walking knows its own total may have missed some.
    std::atomic<unsigned> durationsChanged_{0};
    playlist_view::TagRequests tagRequests_;
    // Local files whose reading taught nothing a pass looks for, until they change.
    enum FruitlessRead : uint32_t { kUnopenable = 0, kNoDuration = 1 };
    base::FileMemory fruitless_{20000};
    struct UnitReading {
        UnitRef unit;
        playlist_view::TagReading reading;
    };
    base::CriticalSection unitReadingsLock_;
    std::vector<UnitReading> unitReadings_;  // read by the worker, not yet applied
    std::shared_ptr<playlist_view::WorkerLocks> locks_;
    bool tagParserInitialized_ = false;
    // Search: lastFoundItem_ and lastQuery_ are shared with the search worker; the text of the
    // search in progress and how often it was tried again.
    base::CriticalSection searchLock_;
    std::string searchText_;
    int searchRetries_ = 0;
    HWND searchEdit_ = nullptr;
    CAutoSave autoSave_{*this};
    playlist_view::CUndoHistory undo_;
    std::vector<UINT> selectAfterRebuild_;  // units to select once the rebuild after an undo is in
    std::shared_ptr<ScanResult> scan_;      // the duplicates or dead-entries scan running
    std::unique_ptr<RowArrangement> arranging_;  // the undo's rows still coming
};
