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
    const unsigned job = self->runningJob_;
    JobOutcome outcome;
    try {
        const JobValues values = self->jobValues_;
        self->RunJob(values, outcome);
    } catch (...) {
        // Rows not reached count as not written.
    }
    // The dialog's thread reads the outcome once this thread has ended, and shows the boxes:
    // a box shown here could stand behind a wait of that thread.
    self->outcome_ = std::move(outcome);
    self->Post(kMsgJobEnded, job, 0);
    return 0;
}

void CTagBatchDlg::RunJob(const JobValues& values, JobOutcome& outcome) {
    for (int row = 0; row < RowCount(); ++row) {
        outcome.rows.push_back(WriteRow(row, values));
        if (!Busy()) {
            outcome.cancelled = true;  // the file in hand is done
            break;
        }
    }
    SendCallFunction("playlist", 0x8522, 0, 0);
}

CTagBatchDlg::RowResult CTagBatchDlg::WriteRow(int row, const JobValues& values) {
    const std::string path = RowPath(row);
    RowResult result = kRowNotOpened;
    if (!path.empty() && (CanOpenForWriting(path) || IsHeldByPlayer(path))) result = WriteFile(path, row, values);
    SetCell(row, 2, PluginString(result == kRowDone ? IDS_DONE : result == kRowNotSaved ? IDS_STATUS_NOT_SAVED
                                                                                         : IDS_STATUS_NOT_OPENED));
    ::SendMessageA(list_, LVM_ENSUREVISIBLE, row, FALSE);
    if (result == kRowDone && view_) view_->AddRetaggedFileName(FileNamePart(path));
    return result;
}

CTagBatchDlg::RowResult CTagBatchDlg::WriteFile(const std::string& path, int row, const JobValues& values) {
    ParserFile file;
    if (!file.Open(path)) return kRowNotOpened;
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
    if (TagParserApplyFile(file.get())) return kRowDone;
    // The player lets go of the file for the second try.
    SendCallFunction("_kernel", 0x83F8, 0, 0);
    const bool saved = TagParserApplyFile(file.get()) != 0;
    SendCallFunction("_kernel", 0x83F7, 0, 0);
    return saved ? kRowDone : kRowNotSaved;
}
