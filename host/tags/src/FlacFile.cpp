/*
 * Loads the metadata block list of a FLAC stream and writes the file back with a new comment
 * block. Load keeps stream info and comment blocks in memory but records only offset and length
 * for the others, so Write needs the same source content that was loaded. Get and Set work on the
 * parsed comment alone; nothing reaches a file before Write.
 */
#include "FlacFile.h"

#include <cstring>

#include "Id3v2.h"
#include "TextCodec.h"
#include "base/Text.h"

namespace tags {

namespace {
constexpr int kMaxBlocks = 1024;
constexpr uint8_t kStreamInfo = 0, kVorbisComment = 4;
}  // namespace

// Looks for the marker right after the leading tag, whose size comes from its header. All bits set
// means no marker was found, since 0 is a valid start.
uint64_t FlacFile::StreamStart(FileReader& file) {
    uint64_t tag = Id3v2::TagSize(file.Read(0, Id3v2::kHeaderSize));
    Bytes magic = file.Read(tag, 4);
    return magic.size() == 4 && std::memcmp(magic.data(), "fLaC", 4) == 0 ? tag : ~0ull;
}

bool FlacFile::HasId3Prefix(FileReader& file) { return StreamStart(file) != ~0ull; }

bool FlacFile::Load(FileReader& file) {
    stream_.format = "FLAC";
    start_ = StreamStart(file);
    if (start_ == ~0ull) return false;
    uint64_t pos = start_ + 4;
    bool last = false, have_info = false, have_comment = false;
    // The limit bounds the work on a damaged file: if no block carries the last flag within it,
    // the load fails below.
    for (int n = 0; n < kMaxBlocks && !last; ++n) {
        uint8_t h[4];
        if (!file.ReadExact(pos, h, 4)) return false;
        last = (h[0] & 0x80) != 0;
        Block b;
        b.type = h[0] & 0x7F;
        uint32_t len = (uint32_t(h[1]) << 16) | (uint32_t(h[2]) << 8) | h[3];
        // The header was just read in full, so pos + 4 is within the file and the subtraction
        // cannot wrap.
        if (len > file.size() - pos - 4) return false;
        b.offset = pos + 4;
        b.length = len;
        if (b.type == kStreamInfo || b.type == kVorbisComment) {
            b.data = file.Read(pos + 4, len);
            b.in_memory = true;
        }
        pos += 4 + len;
        if (b.type == 127) return false;  // invalid by definition
        if (b.type == kStreamInfo && b.data.size() >= 18 && !have_info) {
            const uint8_t* s = b.data.data() + 10;
            // The rate takes 20 bits, channels 3, sample depth 5 and the sample count 36, with
            // channels and depth stored less one. Bytes 0A C4 42 F0 give 0xAC44 = 44100 Hz, 2
            // channels and 16 bits.
            stream_.sample_rate = (uint32_t(s[0]) << 12) | (uint32_t(s[1]) << 4) | (s[2] >> 4);
            stream_.channels = ((s[2] >> 1) & 7) + 1;
            uint32_t bits = (((s[2] & 1) << 4) | (s[3] >> 4)) + 1;
            uint64_t samples = (uint64_t(s[3] & 0x0F) << 32) | ReadU32BE(s + 4);
            if (stream_.sample_rate) stream_.duration_ms = samples * 1000 / stream_.sample_rate;
            stream_.codec = base::Format("FLAC %u bit", bits);
            have_info = true;
        } else if (b.type == kVorbisComment && !have_comment) {
            // Once a comment has parsed, later ones are not read; after a failed one the next
            // still gets a chance and clears broken_comment_ if it parses.
            have_comment = comment_.Parse(b.data);
            broken_comment_ = !have_comment;
        }
        blocks_.push_back(std::move(b));
    }
    if (!have_info || !last) return false;
    audio_start_ = pos;
    // Bits per millisecond equal kbit/s: 30,000,000 bytes over 240,000 ms give 1000.
    if (stream_.duration_ms)
        stream_.bitrate_kbps = static_cast<uint32_t>((file.size() - audio_start_) * 8 / stream_.duration_ms);
    return true;
}

std::wstring FlacFile::Get(int field) const { return comment_.Get(field); }

bool FlacFile::Set(int field, const std::wstring& value) {
    if (!comment_.Set(field, value)) return false;
    dirty_ = true;
    return true;
}

bool FlacFile::Write(FileReader& source, AtomicFile& out) {
    if (broken_comment_) return false;  // replacing it would lose what we could not read
    if (!out.CopyFrom(source, 0, start_)) return false;
    Bytes comment = comment_.Serialize(false);
    // The block header has only 24 bits for the length.
    if (comment.size() >= (1u << 24)) return false;
    std::vector<const Block*> order;
    // Braced values are evaluated left to right, so the size is taken before the bytes are moved
    // out.
    Block comment_block{kVorbisComment, 0, static_cast<uint32_t>(comment.size()), std::move(comment), true};
    bool placed = false;
    for (const Block& b : blocks_) {
        if (b.type == kVorbisComment) {
            // Reached only when a comment precedes the stream info; otherwise the new block
            // already follows that one, and old comment blocks are left out.
            if (!placed) order.push_back(&comment_block);
            placed = true;
            continue;
        }
        order.push_back(&b);
        if (b.type == kStreamInfo && !placed) {
            order.push_back(&comment_block);
            placed = true;
        }
    }
    if (!out.Write(AsBytes("fLaC"))) return false;
    for (size_t i = 0; i < order.size(); ++i) {
        const Block& b = *order[i];
        // The last flag is set afresh because the order may have changed. A length of 300 is
        // stored as 00 01 2C.
        uint8_t h[4] = {uint8_t(b.type | (i + 1 == order.size() ? 0x80 : 0)), uint8_t(b.length >> 16),
                        uint8_t(b.length >> 8), uint8_t(b.length)};
        if (!out.Write(ByteSpan(h, 4))) return false;
        if (!(b.in_memory ? out.Write(b.data) : out.CopyFrom(source, b.offset, b.length))) return false;
    }
    return out.CopyFrom(source, audio_start_, source.size() - audio_start_);
}

}  // namespace tags
