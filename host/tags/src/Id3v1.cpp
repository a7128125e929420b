/*
 * Converts between the fixed 128-byte ID3v1 layout and seven text fields. Parse replaces all the
 * fields, Set changes one, and Serialize builds a full tag from them whether or not one was
 * present.
 */
#include "Id3v1.h"

#include <cstring>

#include "Genres.h"
#include "TextCodec.h"

namespace tags {

namespace {
// Fields may be padded with zeros or with spaces; both are removed.
std::wstring Text(ByteSpan raw) {
    ByteSpan t = UntilNul(raw);
    while (!t.empty() && t.back() == ' ') t = t.first(t.size() - 1);
    return FromAnsi(t);
}

// Relies on `out` being zero-filled: a short value is padded by what is already there, and a
// full-width one has no terminator.
void PutText(Bytes& out, size_t at, size_t width, const std::wstring& value) {
    std::string ansi = TruncateAnsi(ToAnsi(value), width);
    std::memcpy(out.data() + at, ansi.data(), ansi.size());
}
}  // namespace

bool Id3v1::Parse(ByteSpan tag) {
    present_ = false;
    if (tag.size() != kSize || std::memcmp(tag.data(), "TAG", 3) != 0) return false;
    present_ = true;
    fields_[0] = Text(tag.subspan(3, 30));
    fields_[1] = Text(tag.subspan(33, 30));
    fields_[2] = Text(tag.subspan(63, 30));
    fields_[3] = Text(tag.subspan(93, 4));
    // v1.1: a zero before the last comment byte makes that byte the track number.
    if (tag[125] == 0 && tag[126] != 0) {
        // Field numbers do not follow the tag's layout: genre is 4, comment 5 and track 6.
        fields_[5] = Text(tag.subspan(97, 28));
        fields_[6] = std::to_wstring(tag[126]);
    } else {
        fields_[5] = Text(tag.subspan(97, 30));
        fields_[6].clear();
    }
    fields_[4] = GenreName(tag[127]);
    return true;
}

Bytes Id3v1::Serialize() const {
    Bytes out(kSize, 0);
    std::memcpy(out.data(), "TAG", 3);
    PutText(out, 3, 30, fields_[0]);
    PutText(out, 33, 30, fields_[1]);
    PutText(out, 63, 30, fields_[2]);
    PutText(out, 93, 4, fields_[3]);
    int track = 0;
    try {
        // stoi stops at the first non-digit, so "5/12" gives track 5; text without a leading
        // number throws and counts as no track.
        track = fields_[6].empty() ? 0 : std::stoi(fields_[6]);
    } catch (...) {
        track = 0;
    }
    if (track > 0 && track < 256) {
        // With 28 bytes of comment, byte 125 stays zero, which marks byte 126 as the track.
        PutText(out, 97, 28, fields_[5]);
        out[126] = static_cast<uint8_t>(track);
    } else {
        PutText(out, 97, 30, fields_[5]);
    }
    out[127] = static_cast<uint8_t>(fields_[4].empty() ? 255 : GenreNumber(fields_[4]));
    return out;
}

std::wstring Id3v1::Get(int field) const {
    return field >= 0 && field < static_cast<int>(fields_.size()) ? fields_[field] : std::wstring();
}

void Id3v1::Set(int field, const std::wstring& value) {
    if (field >= 0 && field < static_cast<int>(fields_.size())) fields_[field] = value;
}

bool Id3v1::Empty() const {
    for (const auto& f : fields_)
        if (!f.empty()) return false;
    return true;
}

}  // namespace tags
