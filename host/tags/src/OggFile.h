#pragma once
// Ogg Vorbis (and Ogg Opus) files. Tags live in the comment packet, the second of the stream;
// writing rebuilds the header pages and renumbers the pages after them, audio bytes unchanged.
#include <cstdint>
#include <vector>

#include "TagFile.h"
#include "VorbisComment.h"

namespace tags {

struct OggPage {
    uint8_t flags = 0;
    uint64_t granule = 0;
    uint32_t serial = 0;
    uint32_t sequence = 0;
    std::vector<uint8_t> lacing;
    uint64_t offset = 0;     // of "OggS" in the file
    uint64_t size = 0;       // header and data
    uint64_t data_size = 0;

    static constexpr uint64_t kNoGranule = ~0ull;
    // Reads the page header at offset; false when there is no whole page.
    bool Read(FileReader& file, uint64_t offset);
};

uint32_t OggCrc(ByteSpan data);

class OggFile : public TagFile {
public:
    bool Load(FileReader& file) override;
    std::wstring Get(int field) const override;
    bool Set(int field, const std::wstring& value) override;
    bool Write(FileReader& source, AtomicFile& out) override;

private:
    bool ReadHeaders(FileReader& file);
    bool ParseIdentification(ByteSpan packet);
    uint64_t LastGranule(FileReader& file) const;
    Bytes CommentPacket() const;
    void AppendPages(ByteWriter& w, const std::vector<Bytes>& packets, uint32_t& sequence) const;

    bool opus_ = false;
    bool rewritable_ = false;
    uint32_t serial_ = 0;
    uint32_t pre_skip_ = 0;
    std::vector<Bytes> packets_;        // the header packets
    uint64_t first_page_size_ = 0;      // page 0: the identification packet alone
    uint32_t first_sequence_ = 0;
    uint64_t headers_end_ = 0;          // where the first audio page starts
    uint32_t header_pages_ = 0;
    VorbisComment comment_;
};

}  // namespace tags
