#pragma once
// RIFF WAVE files: duration from the format and data chunks, tags in the LIST INFO chunk.
// INFO texts carry no declared encoding: valid UTF-8 is read as UTF-8, anything else in the
// system code page; texts are written in UTF-8, as other tools expect.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TagFile.h"

namespace tags {

class WavFile : public TagFile {
public:
    bool Load(FileReader& file) override;
    std::wstring Get(int field) const override;
    bool Set(int field, const std::wstring& value) override;
    bool Write(FileReader& source, AtomicFile& out) override;

private:
    struct Chunk {
        std::string id;
        uint64_t offset = 0;  // of the chunk header
        uint64_t size = 0;    // of the data, without header and pad byte
        bool info = false;    // the LIST INFO chunk that holds the tags
    };
    struct InfoEntry {
        std::string id;
        Bytes value;  // as stored, without terminator
    };
    void ParseInfo(ByteSpan list);
    Bytes InfoChunk() const;

    std::vector<Chunk> chunks_;
    std::vector<InfoEntry> info_;
    uint64_t chunks_end_ = 0;  // after the last chunk read, its pad byte included
    uint64_t riff_end_ = 0;    // end of the RIFF chunk; bytes after it are not the RIFF's
    bool rewritable_ = false;
};

}  // namespace tags
