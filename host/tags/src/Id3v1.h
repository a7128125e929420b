#pragma once
// The 128-byte ID3v1 (and v1.1, with track number) tag at the end of an MP3 file. Its texts are
// in the system code page.
#include <array>
#include <string>

#include "ByteReader.h"

namespace tags {

class Id3v1 {
public:
    static constexpr size_t kSize = 128;

    // Reads the tag from the last 128 bytes of a file; false when they are no tag.
    bool Parse(ByteSpan last128);
    Bytes Serialize() const;

    bool present() const { return present_; }
    // Common fields 0 to 6.
    std::wstring Get(int field) const;
    void Set(int field, const std::wstring& value);
    bool Empty() const;

private:
    bool present_ = false;
    std::array<std::wstring, 7> fields_;
};

}  // namespace tags
