#include "Mp3File.h"

#include "MpegAudio.h"
#include "base/Text.h"

namespace tags {

Mp3File::Mp3File(std::wstring_view extension) {
    for (const char* e : {"mp3", "mp2", "mp1", "mpga", "mpeg"})
        if (base::EqualsNoCase(base::ToAnsi(extension), e)) mpeg_extension_ = true;
}

bool Mp3File::Load(FileReader& file) {
    stream_.format = "MP3";
    uint64_t size = file.size();
    bool has_v2 = false;
    // Some files carry several tags in a row; the first one counts, the rest are skipped.
    uint64_t pos = 0;
    for (int n = 0; n < 8; ++n) {
        Bytes header = file.Read(pos, Id3v2::kHeaderSize);
        uint64_t tag_size = Id3v2::TagSize(header);
        if (!tag_size) break;
        if (tag_size > size - pos) {
            damaged_ = true;
            break;
        }
        if (n == 0) {
            if (tag_size > (64u << 20)) {
                damaged_ = true;
                break;
            }
            Bytes tag = file.Read(pos, static_cast<size_t>(tag_size));
            has_v2 = v2_.Parse(tag);
            damaged_ |= !has_v2;  // a tag we cannot read is not replaced by one that lost it
        }
        pos += tag_size;
    }
    tags_end_ = pos;
    audio_end_ = size;
    had_v2_ = has_v2;
    if (size >= tags_end_ + Id3v1::kSize) {
        Bytes last = file.Read(size - Id3v1::kSize, Id3v1::kSize);
        if (v1_.Parse(last)) audio_end_ = size - Id3v1::kSize;
    }
    // Frames found only far into a file that neither its name nor a tag calls MPEG audio
    // are more likely chance patterns in some other kind of file.
    uint64_t search = mpeg_extension_ || has_v2 || v1_.present() ? 256 * 1024 : 4096;
    MpegAudio audio;
    bool frames = audio.Analyze(file, tags_end_, audio_end_, search, stream_);
    // Without frames, only a file that is plainly an MP3 by its tags or its name is accepted.
    if (!frames && !has_v2 && !v1_.present() && !(mpeg_extension_ && damaged_)) return false;
    if (!frames) damaged_ = true;
    return true;
}

std::wstring Mp3File::Get(int field) const {
    if (field >= 0 && field <= 6) {
        std::wstring v = v2_.Get(field);
        return v.empty() ? v1_.Get(field) : v;
    }
    return v2_.Get(field);
}

bool Mp3File::Set(int field, const std::wstring& value) {
    if (!(field >= 0 && field <= 6) && !(field >= 8 && field <= 18)) return false;
    v2_.Set(field, value);
    if (field <= 6) v1_.Set(field, value);
    dirty_ = true;
    return true;
}

bool Mp3File::Write(FileReader& source, AtomicFile& out) {
    if (damaged_ || tags_end_ > audio_end_) return false;
    // Under a name that does not say MPEG, the tag is what lets the file be found far into it
    // again (see Load): it stays, empty if need be, so that a write never makes it unreadable.
    if (v2_.HasFrames() || (had_v2_ && !mpeg_extension_)) {
        Bytes tag = v2_.Serialize();
        if (tag.empty() || !out.Write(tag)) return false;
    }
    if (!out.CopyFrom(source, tags_end_, audio_end_ - tags_end_)) return false;
    if (v1_.present() || !v1_.Empty()) {
        // A new ID3v1 tag starts from the ID3v2 values, so it is never half empty.
        Id3v1 v1 = v1_;
        if (!v1_.present())
            for (int field = 0; field <= 6; ++field)
                if (v1.Get(field).empty()) v1.Set(field, v2_.Get(field));
        if (!out.Write(v1.Serialize())) return false;
    }
    return true;
}

}  // namespace tags
