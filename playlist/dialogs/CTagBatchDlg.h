#pragma once
// The tag batch edit dialog: a modeless dialog that gathers music files and writes the same
// ticked tag values into each of them on a worker thread. The playlist view owns the one
// dialog; it is hidden, never destroyed, while the view lives.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CDialogBase.h"
#include "CTagBatchDropTarget.h"
#include "base/ComPtr.h"
#include "base/Gdi.h"
#include "base/Handles.h"

class CPlaylistView;

class CTagBatchDlg : public CDialogBase {
    DECLARE_MESSAGE_TABLE()

public:
    // Posted by the worker as its last word, with the job's number.
    static constexpr UINT kMsgJobEnded = WM_USER + 1;
    // Field slots, in the order of the check flags.
    enum Field { kTrack, kArtist, kAlbum, kYear, kComment, kGenre, kComposer, kOriginalArtist, kCopyright, kUrl,
                 kEncodedBy, kFieldCount };

    // The file-open dialog: fills paths with the chosen files; false when cancelled. Tests put
    // their own in place of the common dialog.
    using OpenFilesDialog = std::function<bool(HWND owner, const std::string& filter, std::vector<std::string>& paths)>;
    static void SetOpenFilesDialog(OpenFilesDialog dialog);

    explicit CTagBatchDlg(CPlaylistView* view);
    ~CTagBatchDlg() override;

    // Command 36032 and kernel message 0x852C: creates the view's dialog on first use, adds the
    // view's selected files and shows it. The dialog, null when it cannot be made.
    static CTagBatchDlg* Open(CPlaylistView& view);
    // Creates the window (hidden). Nonzero on success.
    BOOL Create(HWND parent);
    // Adds every path that passes the music-file test, with no title.
    void AddPaths(const std::vector<std::string>& paths);
    void AddFile(const std::string& path, const std::string& title);
    // The view's selected files (on opening, and when units of the playlist are dropped).
    void AddViewSelection();
    // A dropped file list: folders are walked, music files added.
    void AddDropped(const std::vector<std::string>& names);

    // Button handlers, public so that the owner and tests drive them as the buttons do.
    void TakeFromPlaylist();
    void OpenFiles();
    void OpenFolder();
    void RemoveSelected();
    void StartJob();
    void CancelJob();

    bool Busy() const { return busy_.load() != 0; }
    // The worker thread of the last job has not ended yet.
    bool WorkerRunning() const;
    IDropTarget* DropTarget() const { return dropTarget_.get(); }
    int RowCount() const;
    std::string CellText(int row, int column) const;
    std::string RowPath(int row) const;

    // Rules shared by every way of adding files.
    static bool IsMusicFile(const std::string& path);
    static bool IsArchiveName(const std::string& name);
    static std::string DisplayTitle(const std::string& path);

private:
    struct RowRecord {
        std::string path;
        std::string title;
    };
    struct JobValues {
        int flags[kFieldCount] = {};
        std::string texts[kFieldCount];  // kTrack unused
    };
    enum RowResult { kRowDone, kRowNotOpened, kRowNotSaved };
    // What the worker did, row by row from the top; read by this thread once the worker ended.
    struct JobOutcome {
        std::vector<RowResult> rows;
        bool cancelled = false;
    };

    BOOL OnInitDialog() override;
    LRESULT OnCommand(WPARAM, LPARAM);
    LRESULT OnActivate(WPARAM, LPARAM);
    LRESULT OnJobEnded(WPARAM, LPARAM);
    // The job is over (ended, cancelled or broken): rows written go, rows that failed stay with
    // their status, and the user is told how it went.
    void FinishJob();
    void RemoveRows(const std::vector<int>& rows);
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);

    void ResetFields();
    void PushFields();
    void ReadFields();
    void ClearRows();
    void WalkFolder(const std::string& folder);
    void SetCell(int row, int column, const std::string& text) const;
    RowRecord* RecordAt(int row) const;
    std::string PluginString(UINT id) const;
    // Waits for the worker while this thread keeps answering the messages it sends.
    void WaitForWorker();

    static DWORD WINAPI WorkerEntry(void* param);
    void RunJob(const JobValues& values, JobOutcome& outcome);
    // Writes one row's file and shows how it went in its status column.
    RowResult WriteRow(int row, const JobValues& values);
    RowResult WriteFile(const std::string& path, int row, const JobValues& values);

    base::ComPtr<CTagBatchDropTarget> dropTarget_;
    bool oleInitialized_ = false;
    CPlaylistView* view_ = nullptr;
    HWND list_ = nullptr;
    HWND genre_ = nullptr;
    int flags_[kFieldCount] = {};
    std::string texts_[kFieldCount];
    std::atomic<int> busy_{0};
    base::UniqueFont listFont_;
    HINSTANCE module_ = nullptr;
    base::UniqueHandle worker_;
    JobValues jobValues_;
    JobOutcome outcome_;
    unsigned jobNumber_ = 0;   // the last job started
    unsigned runningJob_ = 0;  // its number until this thread has closed it, else 0
    bool confirmingCancel_ = false;
    bool jobEndPending_ = false;  // the job ended while the cancel question stood
};
