#pragma once
// Vorbis comments (Ogg Vorbis and FLAC): a vendor string and "NAME=value" entries in UTF-8.
// Entries other than the common fields are kept in their order.
#include <string>
#include <vector>

#include "ByteReader.h"

namespace tags {

class VorbisComment {
public:
    // Parses the comment list (without the Ogg packet type and "vorbis" prefix).
    bool Parse(ByteSpan data);
    // framing: Ogg Vorbis ends the packet with a framing bit, FLAC does not.
    Bytes Serialize(bool framing) const;

    std::wstring Get(int field) const;
    bool Set(int field, const std::wstring& value);

private:
    struct Entry {
        std::string name;   // upper case
        std::string value;  // UTF-8
    };
    std::string vendor_;
    std::vector<Entry> entries_;
};

}  // namespace tags
