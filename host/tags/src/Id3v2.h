#pragma once
// ID3v2 tags: versions 2.2, 2.3 and 2.4 read; 2.3 written (2.4 tags are written back as 2.4).
// Frames this parser does not understand are kept and written back unchanged.
#include <cstdint>
#include <string>
#include <vector>

#include "ByteReader.h"

namespace tags {

class Id3v2 {
public:
    static constexpr size_t kHeaderSize = 10;

    // The whole size of the tag (header, body and footer) that starts with these ten bytes;
    // 0 when they are no ID3v2 header.
    static uint64_t TagSize(ByteSpan header);

    // Parses a complete tag (its TagSize bytes); false when it cannot be understood at all.
    bool Parse(ByteSpan tag);
    Bytes Serialize() const;

    // Field numbers of the public interface (common 0 to 6 and ID3v2 8 to 18).
    std::wstring Get(int field) const;
    void Set(int field, const std::wstring& value);
    bool HasFrames() const { return !frames_.empty(); }

private:
    struct Frame {
        std::string id;
        uint16_t flags = 0;
        Bytes body;  // as stored, after the tag-wide unsynchronisation was undone (v2.2, v2.3)
    };

    void ParseFrames(ByteSpan body, uint8_t major, bool tag_unsync);
    std::wstring FrameText(const Frame& frame) const;
    ByteSpan FrameData(const Frame& frame, Bytes& scratch) const;
    const Frame* FindComment(bool url) const;
    std::string FieldFrame(int field) const;
    void SetText(const std::string& id, const std::wstring& value);
    void SetDescribed(const std::string& id, const std::wstring& value);

    uint8_t major_ = 3;
    std::vector<Frame> frames_;
};

}  // namespace tags
