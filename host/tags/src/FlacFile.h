#pragma once
// FLAC files: STREAMINFO gives the duration, a VORBIS_COMMENT block the tags. Writing rebuilds
// the metadata blocks (others kept as they are) in front of the unchanged audio frames.
#include <cstdint>
#include <vector>

#include "TagFile.h"
#include "VorbisComment.h"

namespace tags {

class FlacFile : public TagFile {
public:
    // True when an ID3v2 tag at the start is followed by a FLAC stream.
    static bool HasId3Prefix(FileReader& file);

    bool Load(FileReader& file) override;
    std::wstring Get(int field) const override;
    bool Set(int field, const std::wstring& value) override;
    bool Write(FileReader& source, AtomicFile& out) override;

private:
    // Blocks other than the stream information and the comments (pictures, seek tables) stay
    // in the file and are copied from there when writing.
    struct Block {
        uint8_t type = 0;
        uint64_t offset = 0;  // of the data in the source file
        uint32_t length = 0;
        Bytes data;           // only for the blocks we read or replace
        bool in_memory = false;
    };
    static uint64_t StreamStart(FileReader& file);

    uint64_t start_ = 0;        // of "fLaC"
    uint64_t audio_start_ = 0;  // after the last metadata block
    std::vector<Block> blocks_;
    VorbisComment comment_;
    bool broken_comment_ = false;
};

}  // namespace tags
