/*
 * Runs a modeless dialog that collects music files in a list and has a worker thread write the
 * ticked tag values into them. Files come from the view's selection, the playlist, a file or
 * folder picker, or a drop; each becomes a row whose item parameter owns a heap record with path
 * and title. StartJob copies the fields into jobValues_ and starts the thread, which posts
 * kMsgJobEnded at its end; FinishJob then waits the thread out, reads outcome_ and removes the
 * written rows. busy_ doubles as the stop signal. Records are freed only after the worker has
 * ended, because it reads them through the list.
 */
#include "CTagBatchDlg.h"

#include "base/Thread.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdlib>

#include "PlaylistView.h"
#include "base/Text.h"
#include "resource.h"
#include "roDivuzi.h"
#include "vaZuvevi.h"

namespace {

// Serves both as the file dialog's filter and as the text PassesPattern searches. Entries must
// stay lower case, since the extension is lowered before the search.
constexpr const char* kMusicPattern = "*.mp3;*.ogg;*.wma;*.mpga;*.asf;";
constexpr const char* kArchivePattern = "*.qzp;*.zip;*.sab;*.rar;";
// The folder the open-folder button starts in, kept in the host configuration.
constexpr const char* kFolderSetting = "TagBatchFolder";
// Room for the folder and all chosen names together. A selection that does not fit makes
// GetOpenFileNameA fail, and then nothing is added.
constexpr DWORD kOpenFilesBuffer = 20480;

// The ID3v1 genre table with its common extension (0 to 147).
const char* const kGenres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop",
    "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game",
    "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative",
    "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
    "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta",
    "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
    "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka",
    "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing",
    "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock",
    "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
    "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata",
    "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba",
    "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo",
    "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror",
    "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "JPop", "Synthpop"};

// Check box and value control of each field slot (kTrack has no value control).
struct FieldControls {
    int check;
    int value;
};
// Indexed by Field, like flags_ and texts_, so the entries must keep the enum's order. A zero
// value control tells PushFields and ReadFields to skip the text.
constexpr FieldControls kControls[CTagBatchDlg::kFieldCount] = {
    {IDC_TB_CHECK_TRACK, 0},
    {IDC_TB_CHECK_ARTIST, IDC_TB_EDIT_ARTIST},
    {IDC_TB_CHECK_ALBUM, IDC_TB_EDIT_ALBUM},
    {IDC_TB_CHECK_YEAR, IDC_TB_EDIT_YEAR},
    {IDC_TB_CHECK_COMMENT, IDC_TB_EDIT_COMMENT},
    {IDC_TB_CHECK_GENRE, IDC_TB_COMBO_GENRE},
    {IDC_TB_CHECK_COMPOSER, IDC_TB_EDIT_COMPOSER},
    {IDC_TB_CHECK_ORIG_ARTIST, IDC_TB_EDIT_ORIG_ARTIST},
    {IDC_TB_CHECK_COPYRIGHT, IDC_TB_EDIT_COPYRIGHT},
    {IDC_TB_CHECK_URL, IDC_TB_EDIT_URL},
    {IDC_TB_CHECK_ENCODED_BY, IDC_TB_EDIT_ENCODED_BY},
};

// Changes A to Z only, whatever the locale; other bytes, such as accented letters of the ANSI code
// page, stay as they are.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A forward slash counts only when the path has no backslash at all: "C:/m/a.mp3" gives "a.mp3",
// but "C:\m/a.mp3" gives "m/a.mp3".
std::string NamePart(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text after the last "." of the file name part; empty without a dot.
std::string Extension(const std::string& path) {
    const std::string name = NamePart(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Searches for the lowered extension as plain text inside the pattern: "Song.MP3" gives "mp3",
// found at index 2 of "*.mp3;*.ogg;...", so it passes. A name without an extension is turned away
// first, because an empty string would be found at index 0.
bool PassesPattern(const std::string& path, const char* pattern) {
    const std::string ext = Lower(Extension(path));
    if (ext.empty()) return false;
    const size_t at = std::string(pattern).find(ext);
    return at != std::string::npos && at > 0;
}

// Holds the replaceable file dialog in a function-local static, built on first use. While it is
// empty, OpenFiles falls back to CommonOpenFiles.
CTagBatchDlg::OpenFilesDialog& FileDialogSeam() {
    static CTagBatchDlg::OpenFilesDialog seam;
    return seam;
}

// Appends to paths and returns true only when the user chose something; a cancel and a failure of
// the common dialog both give false.
bool CommonOpenFiles(HWND owner, const std::string& filter, std::vector<std::string>& paths) {
    std::string filterText = filter;
    // The common dialog wants NUL-separated strings closed by an empty one. "Music|*.mp3;||"
    // becomes "Music", "*.mp3;" and the empty end string.
    std::replace(filterText.begin(), filterText.end(), '|', '\0');
    std::vector<char> buffer(kOpenFilesBuffer, '\0');
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filterText.c_str();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = kOpenFilesBuffer;
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!::GetOpenFileNameA(&ofn)) return false;
    // One name: the full path. Several: the folder, then each name, each ending in a NUL.
    const char* p = buffer.data();
    const std::string first = p;
    // Steps over the first string and its NUL. With "C:\M", "a.mp3", "b.mp3" in the buffer, p
    // moves 5 characters to "a.mp3" and the loop joins each name to "C:\M". With a single choice p
    // lands on the zero fill of the buffer, which marks the first string as a full path.
    p += first.size() + 1;
    if (!*p) {
        paths.push_back(first);
        return true;
    }
    while (*p) {
        const std::string name = p;
        paths.push_back(base::JoinPath(first, name));
        p += name.size() + 1;
    }
    return true;
}

}  // namespace

// WM_INITDIALOG has no entry here because the set-up is done in the OnInitDialog override.
BEGIN_MESSAGE_TABLE(CTagBatchDlg, CDialogBase)
    ON_MESSAGE(WM_COMMAND, OnCommand)
    ON_MESSAGE(WM_ACTIVATE, OnActivate)
    ON_MESSAGE(kMsgJobEnded, OnJobEnded)
    ON_MESSAGE(WM_CLOSE, OnClose)
    ON_MESSAGE(WM_DESTROY, OnDestroy)
END_MESSAGE_TABLE()

void CTagBatchDlg::SetOpenFilesDialog(OpenFilesDialog dialog) { FileDialogSeam() = std::move(dialog); }

CTagBatchDlg::CTagBatchDlg(CPlaylistView* view) : view_(view), module_(OwnModule()) {}

// The worker uses this object and its list, so it must have ended before the window and the
// members go. Clearing busy_ first makes it stop after the row in hand instead of going through
// the rest.
CTagBatchDlg::~CTagBatchDlg() {
    busy_.store(0);
    WaitForWorker();
    if (hwnd()) Destroy();
}

// The view's slot owns the dialog; the returned pointer is only borrowed. The slot is filled after
// Create has succeeded, so a failed creation leaves it empty and the next call tries again.
CTagBatchDlg* CTagBatchDlg::Open(CPlaylistView& view) {
    auto& slot = view.TagBatchDialog();
    // A dialog whose window has gone (destroyed with an owner) is made again.
    if (slot && !slot->IsWindow()) slot.reset();
    if (!slot) {
        auto dialog = std::make_shared<CTagBatchDlg>(&view);
        if (!dialog->Create(view.hwnd())) return nullptr;
        slot = dialog;
    }
    CTagBatchDlg* dialog = slot.get();
    dialog->AddViewSelection();
    ::ShowWindow(dialog->hwnd(), SW_SHOW);
    return dialog;
}

BOOL CTagBatchDlg::Create(HWND parent) { return CreateFromTemplate(module_, IDD_TAG_BATCH, parent) ? TRUE : FALSE; }

std::string CTagBatchDlg::PluginString(UINT id) const { return GetResourceString(module_, id); }

BOOL CTagBatchDlg::OnInitDialog() {
    // A non-null list_ is what AddFile, ClearRows and RowCount take as the sign that the window is
    // there, so it is set before anything can add rows.
    list_ = Item(IDC_TB_LIST);
    genre_ = Item(IDC_TB_COMBO_GENRE);
    for (const char* genre : kGenres) ::SendMessageA(genre_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(genre));
    if (HICON icon = ::LoadIconW(module_, MAKEINTRESOURCEW(IDI_TAG_BATCH)))
        Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // RegisterDragDrop needs OLE initialised on this thread. The result is kept because each
    // successful OleInitialize must be paired with one OleUninitialize, which OnDestroy makes.
    oleInitialized_ = SUCCEEDED(::OleInitialize(nullptr));
    dropTarget_ = base::ComPtr<CTagBatchDropTarget>::Attach(
        CTagBatchDropTarget::New(this, ::RegisterClipboardFormatA("Mavrin_Unit_Clipboard_type")));
    if (dropTarget_ && FAILED(::RegisterDragDrop(hwnd(), dropTarget_.get()))) {
        dropTarget_->Detach();
        dropTarget_.reset();
    }
    // The list font follows the host's strings: height = string 2000 + 2, face = string 2033.
    const std::string height = GetResourceString(GetCenterInstance(2000), 2000);
    const std::string face = GetResourceString(GetCenterInstance(2033), 2033);
    // A positive height asks for the cell height, so a host string of "12" gives a 14 unit font.
    // listFont_ keeps the font alive, as the list uses the handle without owning it.
    listFont_.reset(::CreateFontA(std::atoi(height.c_str()) + 2, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH, face.c_str()));
    if (listFont_) ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(listFont_.get()), TRUE);
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT);
    // The strings sit in a named array so that the pointers handed over in pszText stay valid
    // through the insert loop.
    const std::string titles[3] = {"#", PluginString(IDS_COLUMN_TITLE), PluginString(IDS_COLUMN_STATUS)};
    const int widths[3] = {30, 243, 57};
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = widths[i];
        column.pszText = const_cast<char*>(titles[i].c_str());
        column.iSubItem = i;
        ::SendMessageA(list_, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    ResetFields();
    PushFields();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Fields

void CTagBatchDlg::ResetFields() {
    // Clears the members only; PushFields has to follow for the controls to show it.
    for (int i = 0; i < kFieldCount; ++i) {
        flags_[i] = 0;
        texts_[i].clear();
    }
}

// Copies flags_ and texts_ into the controls. The boxes must be set after the texts, since each
// SetDlgItemTextA on an edit comes back through OnCommand as EN_CHANGE and ticks its box.
void CTagBatchDlg::PushFields() {
    for (int i = 0; i < kFieldCount; ++i) {
        ::CheckDlgButton(hwnd(), kControls[i].check, flags_[i] ? BST_CHECKED : BST_UNCHECKED);
        if (i == kGenre) {
            // The search covers the whole list and wants the entire string, so "Pop" does not stop
            // at "Pop/Funk". An empty or unknown genre selects -1, which clears the combo box.
            const LRESULT at = texts_[i].empty() ? CB_ERR
                                                 : ::SendMessageA(genre_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                                  reinterpret_cast<LPARAM>(texts_[i].c_str()));
            ::SendMessageA(genre_, CB_SETCURSEL, at == CB_ERR ? static_cast<WPARAM>(-1) : at, 0);
        } else if (kControls[i].value) {
            ::SetDlgItemTextA(hwnd(), kControls[i].value, texts_[i].c_str());
        }
    }
    // Setting the texts ticked the boxes through EN_CHANGE: the flags decide.
    for (int i = 0; i < kFieldCount; ++i)
        ::CheckDlgButton(hwnd(), kControls[i].check, flags_[i] ? BST_CHECKED : BST_UNCHECKED);
}

// The opposite of PushFields: the controls overwrite flags_ and texts_. The track slot has a flag
// but no text, because the worker derives the number from the row.
void CTagBatchDlg::ReadFields() {
    for (int i = 0; i < kFieldCount; ++i) {
        flags_[i] = ::IsDlgButtonChecked(hwnd(), kControls[i].check) == BST_CHECKED ? 1 : 0;
        if (!kControls[i].value) continue;
        HWND control = Item(kControls[i].value);
        const int length = ::GetWindowTextLengthA(control);
        // One character more than the length leaves room for the NUL. The reported length may be
        // larger than the real text, so the string is cut at the first NUL afterwards.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        ::GetWindowTextA(control, text.data(), length + 1);
        text.resize(::strlen(text.c_str()));
        texts_[i] = text;
    }
}

// ---------------------------------------------------------------------------------------------
// Rows

int CTagBatchDlg::RowCount() const { return list_ ? static_cast<int>(::SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0)) : 0; }

// The worker calls this too. The message then crosses threads and blocks the worker until the
// dialog's thread handles it, which is why WaitForWorker keeps answering sent messages.
void CTagBatchDlg::SetCell(int row, int column, const std::string& text) const {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text.c_str());
    ::SendMessageA(list_, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

// Returns at most 1023 characters; the zeroed buffer gives an empty string when the row does not
// exist.
std::string CTagBatchDlg::CellText(int row, int column) const {
    char buffer[1024] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = sizeof(buffer);
    ::SendMessageA(list_, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
}

// The row keeps ownership of the record. Null comes back for a row that does not exist and for one
// whose parameter RemoveRows has already cleared.
CTagBatchDlg::RowRecord* CTagBatchDlg::RecordAt(int row) const {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!::SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<RowRecord*>(item.lParam);
}

// Returns a copy, so the worker holds its own string while it writes the file. An empty path makes
// WriteRow report the row as not opened.
std::string CTagBatchDlg::RowPath(int row) const {
    const RowRecord* record = RecordAt(row);
    return record ? record->path : std::string();
}

bool CTagBatchDlg::IsMusicFile(const std::string& path) { return PassesPattern(path, kMusicPattern); }
bool CTagBatchDlg::IsArchiveName(const std::string& name) { return PassesPattern(name, kArchivePattern); }

// Cuts at the last dot only: "C:\m\01.Intro.mp3" shows as "01.Intro".
std::string CTagBatchDlg::DisplayTitle(const std::string& path) {
    const std::string name = NamePart(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Appends without testing the name, so callers apply IsMusicFile first. An empty title makes the
// list show one derived from the path.
void CTagBatchDlg::AddFile(const std::string& path, const std::string& title) {
    if (!list_) return;
    const int row = RowCount();
    auto record = std::make_unique<RowRecord>(RowRecord{path, title});
    const std::string number = std::to_string(row + 1);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = const_cast<char*>(number.c_str());
    // The pointer goes in with the insert itself, so a row is never visible to the worker without
    // its record.
    item.lParam = reinterpret_cast<LPARAM>(record.get());
    const int at = static_cast<int>(::SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (at < 0) return;
    // From here the row owns the record, and ClearRows or RemoveRows must delete it. Until this
    // point a failed insert frees it through the unique_ptr.
    record.release();
    SetCell(at, 1, title.empty() ? DisplayTitle(path) : title);
    SetCell(at, 2, PluginString(IDS_READY));
}

void CTagBatchDlg::AddPaths(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (IsMusicFile(path)) AddFile(path, std::string());
}

void CTagBatchDlg::AddViewSelection() {
    if (!view_) return;
    std::vector<std::string> paths;
    view_->CollectSelectedPaths([&paths](const std::string& path) { paths.push_back(path); });
    AddPaths(paths);
}

void CTagBatchDlg::AddDropped(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const DWORD attributes = ::GetFileAttributesA(name.c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be
        // ruled out before that bit is tested. Folders are checked ahead of the name, so a folder
        // called "live.mp3" is walked and not added as a file.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            WalkFolder(name);
        else if (IsMusicFile(name))
            AddFile(name, std::string());
    }
}

void CTagBatchDlg::ClearRows() {
    if (!list_) return;
    // The row holds the only pointer to its record, so the records are deleted while the items
    // still exist.
    for (int row = RowCount() - 1; row >= 0; --row) delete RecordAt(row);
    ::SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0);
}

void CTagBatchDlg::RemoveSelected() {
    // Records the worker may be reading stay until the job is over.
    if (Busy() || !list_) return;
    std::vector<int> removed;
    // Each search starts after the previous hit, which yields the rows in ascending order as
    // RemoveRows needs them.
    for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list_, row, LVNI_SELECTED))
        removed.push_back(row);
    RemoveRows(removed);
    // The fields stay as the user typed and ticked them.
    ListView_SetItemState(list_, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Expects ascending row numbers without duplicates. The first pass frees each record and clears
// the parameter, so no item is left pointing at freed memory while the second pass deletes.
void CTagBatchDlg::RemoveRows(const std::vector<int>& rows) {
    for (int row : rows) {
        delete RecordAt(row);
        LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        item.lParam = 0;
        ::SendMessageA(list_, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Deletes from the bottom up so the remaining numbers stay valid. For rows 1 and 3, row 3 goes
    // first; had row 1 gone first, the old row 3 would sit at 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) ::SendMessageA(list_, LVM_DELETEITEM, *it, 0);
}

// ---------------------------------------------------------------------------------------------
// Adding files

void CTagBatchDlg::TakeFromPlaylist() {
    // The rows as they are now; while the list changes (a load or removal runs) it is not read.
    if (!view_ || view_->IsBusy()) return;
    const UNIT_LIST order = view_->CurrentFileUnits();
    char temp[MAX_PATH + 1] = {};
    const DWORD tempLength = ::GetTempPathA(sizeof(temp), temp);
    // GetTempPathA returns 0 on failure and the needed size when the buffer is too small. Either
    // case leaves the string empty, which switches the temp folder test below off.
    const std::string tempFolder = tempLength && tempLength < sizeof(temp) ? temp : "";
    for (FACTORY_UNIT_INFO* unit : order) {
        if (!unit) continue;
        try {
            const std::string title = unit->title;
            // Units from an archive are judged by their title, others by whether their path
            // contains the temp folder. Those that get through must still have a music file path.
            if (unit->sourceKind == kSourceArchive) {
                if (!IsArchiveName(title)) continue;
            } else if (!tempFolder.empty() && unit->path.find(tempFolder) != std::string::npos) {
                continue;
            }
            if (IsMusicFile(unit->path)) AddFile(unit->path, title);
        } catch (...) {
            // One unit that cannot be read does not end the walk.
        }
    }
}

void CTagBatchDlg::OpenFiles() {
    const std::string description = GetResourceString(GetCenterInstance(2035), 2035);
    // The closing "||" turns into the end marker of the filter list once CommonOpenFiles has
    // replaced the bars.
    const std::string filter = description + "|" + kMusicPattern + "||";
    std::vector<std::string> paths;
    const OpenFilesDialog& seam = FileDialogSeam();
    const bool chosen = seam ? seam(hwnd(), filter, paths) : CommonOpenFiles(hwnd(), filter, paths);
    if (!chosen) return;
    AddPaths(paths);
    Invalidate();
}

// Adds music files of the folder and its subfolders, depth first, in the order the system lists
// them. A folder that cannot be searched adds nothing, and the walk goes on with its siblings.
void CTagBatchDlg::WalkFolder(const std::string& folder) {
    WIN32_FIND_DATAA found{};
    base::UniqueFindHandle find(::FindFirstFileA(base::JoinPath(folder, "*.*").c_str(), &found));
    if (!find) return;
    do {
        const std::string name = found.cFileName;
        // Without this the walk would enter the same folder or its parent again and never end.
        if (name == "." || name == "..") continue;
        const std::string path = base::JoinPath(folder, name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            WalkFolder(path);
        else if (IsMusicFile(path))
            AddFile(path, std::string());
    } while (::FindNextFileA(find.get(), &found));
}

void CTagBatchDlg::OpenFolder() {
    CConfig* config = GetConfig();
    std::string folder = config ? config->GetString(kFolderSetting) : std::string();
    // folder goes in as the starting place and comes back as the choice. A cancel leaves both the
    // setting and the list untouched.
    if (!SelectDirectory(hwnd(), nullptr, &folder) || folder.empty()) return;
    if (config) config->SetString(kFolderSetting, folder.c_str());
    WalkFolder(folder);
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Commands

LRESULT CTagBatchDlg::OnCommand(WPARAM wp, LPARAM) {
    const int id = LOWORD(wp);
    const int code = HIWORD(wp);
    switch (id) {
    case IDC_TB_FROM_PLAYLIST: if (code == BN_CLICKED) TakeFromPlaylist(); return 0;
    case IDC_TB_OPEN_FILES: if (code == BN_CLICKED) OpenFiles(); return 0;
    case IDC_TB_OPEN_FOLDER: if (code == BN_CLICKED) OpenFolder(); return 0;
    case IDC_TB_REMOVE: if (code == BN_CLICKED) RemoveSelected(); return 0;
    case IDOK: if (code == BN_CLICKED) StartJob(); return 0;
    case IDCANCEL: CancelJob(); return 0;
    default: break;
    }
    // Only a pick by the user sends CBN_SELCHANGE; the CB_SETCURSEL in PushFields does not, so it
    // leaves the box alone.
    if (id == IDC_TB_COMBO_GENRE) {
        if (code == CBN_SELCHANGE) ::CheckDlgButton(hwnd(), IDC_TB_CHECK_GENRE, BST_CHECKED);
        return Default();
    }
    // Typing into a value field ticks its box, so the user need not do both. Texts set by the
    // program arrive here as well.
    if (code == EN_CHANGE) {
        for (const FieldControls& field : kControls)
            if (field.value == id && id != IDC_TB_COMBO_GENRE) ::CheckDlgButton(hwnd(), field.check, BST_CHECKED);
        return 0;
    }
    return Default();
}

LRESULT CTagBatchDlg::OnActivate(WPARAM wp, LPARAM) {
    const LRESULT result = Default();
    // The player's message loop hands keys to the dialog while it is the active one.
    ActivateModalessDialog(hwnd(), LOWORD(wp) == WA_INACTIVE ? FALSE : TRUE);
    return result;
}

// Closing acts as a cancel. Default() is not called, since the default handling would not keep the
// dialog and its rows for the next Open.
LRESULT CTagBatchDlg::OnClose(WPARAM, LPARAM) {
    CancelJob();
    return 0;
}

LRESULT CTagBatchDlg::OnDestroy(WPARAM, LPARAM) {
    // Also when the owner goes first: the worker ends before the rows and their records go.
    busy_.store(0);
    WaitForWorker();
    ClearRows();
    // With the handles null, later calls to RowCount, AddFile and ClearRows find no list and do
    // nothing.
    list_ = nullptr;
    genre_ = nullptr;
    ActivateModalessDialog(hwnd(), FALSE);
    if (dropTarget_) {
        ::RevokeDragDrop(hwnd());
        dropTarget_->Detach();
        dropTarget_.reset();
    }
    // Comes after RevokeDragDrop, which still needs OLE on this thread.
    if (oleInitialized_) ::OleUninitialize();
    oleInitialized_ = false;
    return Default();
}

// The number tells a stale message from a current one. If job 3 is cancelled, FinishJob sets
// runningJob_ to 0; its message, still queued, then meets 0 or a later number such as 4 and is
// dropped.
LRESULT CTagBatchDlg::OnJobEnded(WPARAM wp, LPARAM) {
    // A job a cancel has closed already says nothing more.
    if (!runningJob_ || static_cast<unsigned>(wp) != runningJob_) return 0;
    if (confirmingCancel_) {
        jobEndPending_ = true;  // told once the question is answered
        return 0;
    }
    FinishJob();
    return 0;
}

void CTagBatchDlg::FinishJob() {
    // The worker's last word has been posted; only the end of its thread is left.
    WaitForWorker();
    runningJob_ = 0;
    jobEndPending_ = false;
    busy_.store(0);
    // Reading outcome_ needs no lock: the worker moves it in before it ends, and WaitForWorker has
    // seen that end.
    const JobOutcome outcome = std::move(outcome_);
    outcome_ = JobOutcome();
    // Rows written go. Rows that failed stay, with their status, so the user sees which and can
    // try again with the same fields; rows a broken job never reached stay too, a cancel's go.
    std::vector<int> dropped;
    const int rows = RowCount();
    for (int row = 0; row < rows; ++row) {
        const bool reached = row < static_cast<int>(outcome.rows.size());
        // Take five rows and an outcome of done, not saved. After a cancel rows 0, 2, 3 and 4 go
        // and row 1 stays; after a job broken by an exception only row 0 goes, and the other four
        // count as failed.
        if (reached ? outcome.rows[row] == kRowDone : outcome.cancelled) dropped.push_back(row);
    }
    const int failed = rows - static_cast<int>(dropped.size());
    if (failed == 0) {
        ClearRows();
        ResetFields();
        PushFields();
        ::ShowWindow(hwnd(), SW_HIDE);
        if (!outcome.cancelled) MavrinMsgBox(hwnd(), kMsgIconInfo, PluginString(IDS_TAGGING_DONE).c_str(), 1);
        return;
    }
    // dropped was filled from the top down the list, so it has the ascending order RemoveRows
    // needs. The fields are not reset here, ready for another try.
    RemoveRows(dropped);
    ::ShowWindow(hwnd(), SW_SHOW);
    const std::string text = base::Format(PluginString(IDS_TAGGING_FAILED).c_str(), failed);
    MavrinMsgBox(hwnd(), kMsgIconWarning, text.c_str(), 1);
}

bool CTagBatchDlg::WorkerRunning() const {
    // A zero timeout only asks for the state and does not wait.
    return worker_ && ::WaitForSingleObject(worker_.get(), 0) == WAIT_TIMEOUT;
}

void CTagBatchDlg::StartJob() {
    // One job at a time.
    if (Busy() || worker_) {
        // A thread that has ended may still have its handle here; releasing it lets a new job
        // start. While busy_ is set, the old job has not been closed and the start is refused.
        if (worker_ && ::WaitForSingleObject(worker_.get(), 0) == WAIT_OBJECT_0) worker_.reset();
        if (Busy() || worker_) return;
    }
    ReadFields();
    if (RowCount() == 0) {
        MavrinMsgBox(nullptr, kMsgIconQuestion, PluginString(IDS_NO_FILES_TO_TAG).c_str(), 1);
        return;
    }
    if (std::none_of(std::begin(flags_), std::end(flags_), [](int flag) { return flag != 0; })) {
        MavrinMsgBox(nullptr, kMsgIconQuestion, PluginString(IDS_TICK_FIELDS).c_str(), 1);
        return;
    }
    char genre[256] = {};
    ::GetWindowTextA(genre_, genre, sizeof(genre));
    texts_[kGenre] = genre;
    // The job gets its own copy, so edits made in the dialog while it runs do not change what is
    // written.
    for (int i = 0; i < kFieldCount; ++i) {
        jobValues_.flags[i] = flags_[i];
        jobValues_.texts[i] = texts_[i];
    }
    // Must be set before the thread starts: RunJob checks it after each row and would take a zero
    // for a cancel.
    busy_.store(1);
    // Also set before the start, as WorkerEntry reads it first. Zero means no job, so when the
    // counter wraps from 4294967295 to 0 it is raised once more to 1.
    runningJob_ = ++jobNumber_ ? jobNumber_ : ++jobNumber_;  // never 0
    outcome_ = JobOutcome();
    worker_.reset(base::StartPinnedThread(&CTagBatchDlg::WorkerEntry, this));
    // Without a thread no end message will ever arrive, so the state is rolled back here. The rows
    // and fields stay for another attempt.
    if (!worker_) {
        runningJob_ = 0;
        busy_.store(0);
    }
}

void CTagBatchDlg::CancelJob() {
    if (confirmingCancel_) return;
    if (runningJob_) {
        // While the question stands the job may end; its end waits for the answer. The box is the
        // dialog's, so the dialog takes no second cancel meanwhile.
        confirmingCancel_ = true;
        const int answer = MavrinMsgBox(hwnd(), kMsgIconError, PluginString(IDS_CONFIRM_CANCEL_JOB).c_str(), 2);
        confirmingCancel_ = false;
        if (jobEndPending_) {
            FinishJob();  // nothing was left to cancel: the job is told as it went
            return;
        }
        if (answer != 1 || !runningJob_) return;
        // The worker looks at this after each row, so the file in hand is still written and its
        // result counted.
        busy_.store(0);
        // The worker leaves the row in hand first; only then are the records freed.
        FinishJob();
        return;
    }
    // With no job open, cancel empties the list and the fields and hides the window, which stays
    // ready for the next Open.
    busy_.store(0);
    WaitForWorker();
    ClearRows();
    ResetFields();
    PushFields();
    ::ShowWindow(hwnd(), SW_HIDE);
}

// A plain wait would deadlock: the worker's SetCell and RowPath send messages to this thread's
// list and block until they are answered.
void CTagBatchDlg::WaitForWorker() {
    if (!worker_) return;
    for (;;) {
        HANDLE thread = worker_.get();
        const DWORD woken = ::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
        // WAIT_OBJECT_0 + 1 means a sent message is waiting; the peek that follows lets the system
        // deliver it and removes nothing from the queue. The end of the thread, or a failed wait,
        // leaves the loop.
        if (woken != WAIT_OBJECT_0 + 1) break;
        // Only sent messages: the worker's SendMessage calls are answered while the queue waits.
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    // Closes the handle and leaves worker_ empty, so a second call returns at once and StartJob
    // may begin a new job.
    worker_.reset();
}
