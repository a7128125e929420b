/*
 * Ties one path to its parsed tags and serves them as strings in the system code page. Open must
 * succeed before the other calls, since they use tag_ without checking it. Set changes only the
 * tags in memory; Apply writes them to a new file, then loads that file again. Returned strings
 * share result_, so each is valid only until the next call that returns one.
 */
#include "TagSession.h"

#include "TextCodec.h"
#include "TitleFormatter.h"
#include "base/Text.h"
#include "vaZuvevi.h"

namespace tags {

bool TagSession::Open(const std::string& ansi_path) {
    path_ = AnsiToWide(ansi_path);
    std::wstring name = path_.substr(path_.find_last_of(L"\\/") == std::wstring::npos ? 0 : path_.find_last_of(L"\\/") + 1);
    // Only the last dot counts: a.b.mp3 gives a.b and mp3, while a name without a dot has an empty
    // extension.
    size_t dot = name.rfind(L'.');
    extension_ = dot == std::wstring::npos ? L"" : name.substr(dot + 1);
    file_name_ = dot == std::wstring::npos ? name : name.substr(0, dot);
    FileReader file;
    if (!file.Open(path_) || file.size() == 0) return false;
    tag_ = LoadTagFile(file, extension_);
    size_ = file.size();
    last_write_ = file.LastWrite();
    return tag_ != nullptr;
}

const char* TagSession::Result(std::wstring text) { return ResultAnsi(ToAnsi(text)); }

const char* TagSession::ResultAnsi(std::string text) {
    result_ = std::move(text);
    return result_.c_str();
}

const char* TagSession::Description(int style, const char* pattern, unsigned flags) {
    TitleFormatter formatter(
        [this](const std::wstring& name, std::wstring& value) {
            static const wchar_t* const kNames[] = {L"title", L"artist", L"album", L"year", L"genre", L"comment", L"track"};
            // The index is also the field number passed to Get, so the order of kNames must match
            // the field numbering.
            for (int i = 0; i < 7; ++i)
                if (name == kNames[i]) {
                    value = tag_->Get(i);
                    return true;
                }
            if (name == L"composer") {
                value = tag_->Get(kId3Composer);
                return true;
            }
            if (name == L"ext") {
                value = extension_;
                return true;
            }
            return false;
        },
        file_name_);
    std::wstring wide_pattern = pattern ? AnsiToWide(pattern) : std::wstring();
    return Result(formatter.Format(TitleFormatter::PatternOf(style, wide_pattern), flags));
}

const char* TagSession::FileInfo(int number) {
    const StreamInfo& s = tag_->stream();
    switch (number) {
        case kInfoFormat: return ResultAnsi(s.format);
        case kInfoBitRate: return ResultAnsi(std::to_string(s.bitrate_kbps));
        case kInfoSampleRate: return ResultAnsi(std::to_string(s.sample_rate));
        case kInfoChannels: return ResultAnsi(std::to_string(s.channels));
        // Rounds to the nearest second: 2499 ms gives 2, 2500 ms gives 3.
        case kInfoDuration: return ResultAnsi(std::to_string((s.duration_ms + 500) / 1000));
        case kInfoDurationMs: return ResultAnsi(std::to_string(s.duration_ms));
        case kInfoText: return ResultAnsi(s.Text());
        default: return ResultAnsi("");
    }
}

const char* TagSession::Get(int field) { return Result(tag_->Get(field)); }

bool TagSession::Set(int field, const char* text) {
    std::string ansi = text ? text : "";
    // A value the code page cannot express reads back with '?' in it; written back unchanged
    // (as the batch editor does with fields it keeps), it keeps its real characters.
    std::wstring current = tag_->Get(field);
    // The second conversion limits this to values the code page loses; returning here leaves the
    // dirty flag as it was.
    if (!current.empty() && ToAnsi(current) == ansi && AnsiToWide(ansi) != current) return true;
    return tag_->Set(field, AnsiToWide(ansi));
}

bool TagSession::Apply() {
    if (!tag_->dirty()) return true;
    FileReader source;
    if (!source.Open(path_)) return false;
    // Offsets of the parsed structure are only good for the file as it was opened.
    FILETIME now = source.LastWrite();
    if (source.size() != size_ || ::CompareFileTime(&now, &last_write_) != 0) return false;
    {
        AtomicFile out;
        // A failure up to the commit leaves the dirty flag set, so a later Apply tries again.
        if (!out.Create(path_) || !tag_->Write(source, out)) return false;
        source.Close();
        if (!out.Commit()) return false;
    }
    tag_->set_clean();
    // Read the new file back so that a later apply works from its layout.
    FileReader written;
    // The new file is already committed, so trouble reading it back does not make the call fail;
    // the old tag_, size_ and last_write_ then stay.
    if (!written.Open(path_)) return true;
    if (auto fresh = LoadTagFile(written, extension_)) {
        tag_ = std::move(fresh);
        size_ = written.size();
        last_write_ = written.LastWrite();
    }
    return true;
}

}  // namespace tags
