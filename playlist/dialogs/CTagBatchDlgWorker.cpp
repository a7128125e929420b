// The tag batch worker: one pass over the rows, top to bottom, on its own thread.
#include <cstring>
#include <utility>

#include "CTagBatchDlg.h"
#include "PlaylistView.h"
#include "base/Text.h"
#include "resource.h"
#include "roDivuzi.h"
#include "vaZuvevi.h"

namespace {

// Parser handle of the file in hand; at most one is open.
class ParserFile {
public:
    ParserFile() = default;
    ~ParserFile() { Close(); }
    ParserFile(const ParserFile&) = delete;
    ParserFile& operator=(const ParserFile&) = delete;
    bool Open(const std::string& path) {
        Close();
        handle_ = TagParserOpenFile(path.c_str());
        return handle_ != nullptr;
    }
    void Close() {
        if (handle_) TagParserCloseFile(handle_);
        handle_ = nullptr;
    }
    TagParserHandle get() const { return handle_; }

private:
    TagParserHandle handle_ = nullptr;
};

bool CanOpenForWriting(const std::string& path) {
    base::UniqueHandle file(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

// The file being played may be held by the player; any other file that cannot be opened is an
// error.
bool IsHeldByPlayer(const std::string& path) {
    CUnitFactoryMgr* manager = GetUnitFactoryMgr();
    FACTORY_UNIT_INFO* active = manager ? manager->GetActiveUnit(TRUE) : nullptr;
    return !active || base::EqualsNoCase(active->path, path);
}

std::string FileNamePart(const std::string& path) { return std::string(base::FileNamePart(path)); }

}  // namespace

DWORD WINAPI CTagBatchDlg::WorkerEntry(void* param) {
    auto* self = static_cast<CTagBatchDlg*>(param);
    try {
        const JobValues values = self->jobValues_;
        self->RunJob(values);
    } catch (...) {
        self->Send(kMsgJobEnded);
        self->busy_.store(0);
    }
    return 0;
}

void CTagBatchDlg::RunJob(const JobValues& values) {
    bool openError = false;
    for (int row = 0; row < RowCount(); ++row) {
        WriteRow(row, values, openError);
        if (!Busy()) {
            // Cancelled: the file in hand is done; the dialog empties itself.
            SendCallFunction("playlist", 0x8522, 0, 0);
            return;
        }
    }
    if (openError) MavrinMsgBox(hwnd(), kMsgIconWarning, PluginString(IDS_OPEN_FAILED).c_str(), 1);
    SendCallFunction("playlist", 0x8522, 0, 0);
    Send(kMsgJobEnded);
    busy_.store(0);
    MavrinMsgBox(hwnd(), kMsgIconInfo, PluginString(IDS_TAGGING_DONE).c_str(), 1);
}

void CTagBatchDlg::WriteRow(int row, const JobValues& values, bool& openError) {
    const std::string path = RowPath(row);
    if (path.empty()) return;
    if (!CanOpenForWriting(path) && !IsHeldByPlayer(path)) {
        openError = true;
        return;
    }
    ParserFile file;
    if (!file.Open(path)) return;
    const std::string track = std::to_string(row + 1);
    auto text = [&](Field field) -> const char* {
        return field == kTrack ? track.c_str() : values.texts[field].c_str();
    };
    const std::string ext = std::string(base::ExtensionPart(path));
    // Common numbers in the order 6, 1, 2, 3, 4, 5.
    static const std::pair<Field, int> kCommon[] = {{kTrack, kTagTrack}, {kArtist, kTagArtist}, {kAlbum, kTagAlbum},
                                                    {kYear, kTagYear},   {kGenre, kTagGenre},   {kComment, kTagComment}};
    const bool ogg = base::EqualsNoCase(ext, "ogg");
    for (const auto& [field, number] : kCommon) {
        if (values.flags[field]) {
            TagParserSetData(file.get(), number, text(field));
        } else if (ogg) {
            // Vorbis comments are rewritten as a whole: unticked fields keep their values.
            const std::string current = TagParserGetData(file.get(), number);
            TagParserSetData(file.get(), number, current.c_str());
        }
    }
    if (ogg) {
        const std::string title = TagParserGetData(file.get(), kTagTitle);
        TagParserSetData(file.get(), kTagTitle, title.c_str());
    }
    if (base::EqualsNoCase(ext, "mp3")) {
        static const std::pair<Field, int> kMp3[] = {
            {kTrack, kId3Track},         {kArtist, kId3Artist},       {kAlbum, kId3Album},
            {kYear, kId3Year},           {kGenre, kId3Genre},         {kComment, kId3Comment},
            {kComposer, kId3Composer},   {kCopyright, kId3Copyright}, {kUrl, kId3Url},
            {kEncodedBy, kId3EncodedBy}, {kOriginalArtist, kId3OriginalArtist}};
        for (const auto& [field, number] : kMp3)
            if (values.flags[field]) TagParserSetData(file.get(), number, text(field));
    }
    if (!TagParserApplyFile(file.get())) {
        // The player lets go of the file for the second try.
        SendCallFunction("_kernel", 0x83F8, 0, 0);
        TagParserApplyFile(file.get());
        SendCallFunction("_kernel", 0x83F7, 0, 0);
    }
    file.Close();
    SetCell(row, 2, PluginString(IDS_DONE));
    ::SendMessageA(list_, LVM_ENSUREVISIBLE, row, FALSE);
    if (view_) view_->AddRetaggedFileName(FileNamePart(path));
}
