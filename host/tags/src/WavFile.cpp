/*
 * Reads the chunk list of a RIFF WAVE file, works out its stream data and rewrites the file with
 * changed tags. Load records where each chunk lies and hands the first LIST INFO chunk to
 * ParseInfo, which fills info_; Get and Set work on that list. Write then copies the recorded
 * chunks from the source and puts a chunk built by InfoChunk in place of the old one. It depends
 * on the offsets from Load, so it must be given the same file content, and it refuses files whose
 * structure did not add up.
 */
#include "WavFile.h"

#include <algorithm>
#include <cstring>

#include "TextCodec.h"
#include "base/Text.h"

namespace tags {

namespace {
// Field numbers 0 to 6; the first id of each is the one written.
const std::vector<std::vector<const char*>> kInfoIds = {
    {"INAM"}, {"IART"}, {"IPRD"}, {"ICRD"}, {"IGNR"}, {"ICMT"}, {"ITRK", "IPRT"}};
// Bounds the walk through a damaged file; one with more chunks can be read but not rewritten.
constexpr int kMaxChunks = 4096;

// The bit depth is used for PCM and float only. A tag not listed is shown in hex, for example
// 0x0161 as "WAV format 0x0161".
std::string CodecName(uint16_t tag, uint16_t bits) {
    switch (tag) {
        case 1: case 0xFFFE: return base::Format("PCM %u bit", bits);
        case 3: return base::Format("IEEE float %u bit", bits);
        case 2: return "MS ADPCM";
        case 6: return "A-law";
        case 7: return "mu-law";
        case 0x11: return "IMA ADPCM";
        case 0x50: return "MPEG Layer 2";
        case 0x55: return "MPEG Layer 3";
        default: return base::Format("WAV format 0x%04X", tag);
    }
}
}  // namespace

bool WavFile::Load(FileReader& file) {
    stream_.format = "WAV";
    uint8_t h[12];
    if (!file.ReadExact(0, h, 12)) return false;
    // The stored size leaves out the 8 bytes of id and size. Widening to 64 bits first keeps a
    // size near 4 GB from wrapping around.
    uint64_t riff_end = uint64_t(ReadU32LE(h + 4)) + 8;
    bool consistent = riff_end <= file.size();
    if (!consistent) riff_end = file.size();
    uint16_t format = 0, block_align = 0, bits = 0;
    uint32_t avg_bytes = 0;
    uint64_t data_size = 0, samples = 0;
    bool have_fmt = false, have_data = false;
    uint64_t pos = 12;
    for (int n = 0; n < kMaxChunks && pos + 8 <= riff_end; ++n) {
        uint8_t c[8];
        if (!file.ReadExact(pos, c, 8)) break;
        Chunk chunk{std::string(reinterpret_cast<char*>(c), 4), pos, ReadU32LE(c + 4), false};
        // Cannot go below zero, as the loop condition guarantees that the 8-byte header fits.
        uint64_t room = riff_end - pos - 8;
        if (chunk.size > room) {
            consistent = false;  // cut short, or a streamed size: read what is there
            chunk.size = room;
        }
        // The first format chunk counts; its fields are little-endian and lie within the first 16
        // bytes, so longer variants read the same way.
        if (chunk.id == "fmt " && chunk.size >= 16 && !have_fmt) {
            Bytes f = file.Read(pos + 8, 16);
            format = uint16_t(f[0] | (f[1] << 8));
            stream_.channels = uint16_t(f[2] | (f[3] << 8));
            stream_.sample_rate = ReadU32LE(&f[4]);
            avg_bytes = ReadU32LE(&f[8]);
            block_align = uint16_t(f[12] | (f[13] << 8));
            bits = uint16_t(f[14] | (f[15] << 8));
            have_fmt = true;
        } else if (chunk.id == "data" && !have_data) {
            data_size = chunk.size;
            have_data = true;
        } else if (chunk.id == "fact" && chunk.size >= 4) {
            // The number of samples, used below for the duration of formats that are not PCM or
            // float.
            Bytes f = file.Read(pos + 8, 4);
            samples = ReadU32LE(f.data());
        } else if (chunk.id == "LIST" && chunk.size >= 4 && chunk.size <= (16u << 20)) {
            // Only the first INFO list is taken as the tags. A later one, or a LIST above 16 MB,
            // is kept as an ordinary chunk and copied unchanged.
            Bytes list = file.Read(pos + 8, static_cast<size_t>(chunk.size));
            if (list.size() >= 4 && std::memcmp(list.data(), "INFO", 4) == 0 &&
                std::none_of(chunks_.begin(), chunks_.end(), [](const Chunk& k) { return k.info; })) {
                chunk.info = true;
                ParseInfo(ByteSpan(list).subspan(4));
            }
        }
        chunks_.push_back(chunk);
        // Chunks start at even offsets: 5 bytes of data take 8 + 5 + 1 = 14 bytes in the file.
        pos += 8 + chunk.size + (chunk.size & 1);
    }
    if (pos + 8 <= riff_end) consistent = false;  // more chunks than are read: they would be lost
    // A few bytes inside the RIFF chunk that make no chunk, and whatever follows the chunk
    // (an appended tag), are written back as they are.
    chunks_end_ = std::min(pos, file.size());
    // The pad byte of the last chunk can lie past the stated RIFF end. Taking the larger value
    // keeps riff_end_ - chunks_end_ in Write from wrapping.
    riff_end_ = std::max(riff_end, chunks_end_);
    if (!have_fmt || !have_data) return false;
    stream_.codec = CodecName(format, bits);
    stream_.bitrate_kbps = avg_bytes * 8 / 1000;
    bool pcm = format == 1 || format == 3 || format == 0xFFFE;
    // PCM and float have a fixed frame size: 1764000 bytes at 4 bytes per frame and 44100 Hz are
    // 441000 frames, or 10000 ms. Other formats use the sample count, and failing that the average
    // byte rate.
    if (pcm && block_align && stream_.sample_rate)
        stream_.duration_ms = data_size / block_align * 1000 / stream_.sample_rate;
    else if (samples && stream_.sample_rate)
        stream_.duration_ms = samples * 1000 / stream_.sample_rate;
    else if (avg_bytes)
        stream_.duration_ms = data_size * 1000 / avg_bytes;
    rewritable_ = consistent;
    return true;
}

// Stops at the first entry that runs past the list and keeps those before it. The text is kept
// without its terminator, which InfoChunk adds again.
void WavFile::ParseInfo(ByteSpan list) {
    ByteReader r(list);
    while (r.remaining() >= 8) {
        ByteSpan id = r.Take(4);
        uint32_t size = r.U32LE();
        ByteSpan value = r.Take(size);
        if (!r.ok()) break;
        if (size & 1) r.Skip(1);
        ByteSpan text = UntilNul(value);
        info_.push_back({std::string(id.begin(), id.end()), Bytes(text.begin(), text.end())});
    }
}

// Gives the first non-empty text, trying the ids in order, so IPRT is read only when ITRK has
// none. Several entries are not joined.
std::wstring WavFile::Get(int field) const {
    if (field < 0 || field > 6) return {};
    for (const char* id : kInfoIds[static_cast<size_t>(field)])
        for (const auto& e : info_)
            if (e.id == id && !e.value.empty()) return FromUnknown8Bit(e.value);
    return {};
}

bool WavFile::Set(int field, const std::wstring& value) {
    if (field < 0 || field > 6) return false;
    const auto& ids = kInfoIds[static_cast<size_t>(field)];
    size_t at = info_.size();
    // Removes all entries of the field from the back, so that `at` ends on the first one and the
    // new text takes its position.
    for (size_t i = info_.size(); i-- > 0;) {
        for (const char* id : ids)
            if (info_[i].id == id) {
                info_.erase(info_.begin() + static_cast<ptrdiff_t>(i));
                at = i;
                // After the erase info_[i] is another entry or lies past the end, so it must not
                // be compared with the remaining ids.
                break;
            }
    }
    if (!value.empty()) {
        std::string utf8 = ToUtf8(value);
        info_.insert(info_.begin() + static_cast<ptrdiff_t>(std::min(at, info_.size())),
                     InfoEntry{ids[0], Bytes(utf8.begin(), utf8.end())});
    }
    dirty_ = true;
    return true;
}

// Builds the whole LIST chunk. Its length is always even, so the chunk itself needs no pad byte.
Bytes WavFile::InfoChunk() const {
    ByteWriter w;
    w.Append("LIST");
    // Holds the place of the size, which is filled in at offset 4 once the entries are written.
    w.U32LE(0);
    w.Append("INFO");
    for (const auto& e : info_) {
        w.Append(e.id);
        // The size counts the terminator but not the pad byte: "Abcd" is stored as 5, followed by
        // one pad byte.
        w.U32LE(static_cast<uint32_t>(e.value.size() + 1));
        w.Append(e.value);
        w.U8(0);
        if ((e.value.size() + 1) & 1) w.U8(0);
    }
    w.PutU32LE(4, static_cast<uint32_t>(w.size() - 8));
    return std::move(w.bytes());
}

// Goes through the chunks twice, first to add up the RIFF size that the header needs, then to
// write. Both passes must place the INFO chunk by the same rule, or the size would not match the
// content. With no entries left the chunk is omitted.
bool WavFile::Write(FileReader& source, AtomicFile& out) {
    if (!rewritable_) return false;
    Bytes info = info_.empty() ? Bytes() : InfoChunk();
    // Starts with the 4 bytes of "WAVE", which the RIFF size includes.
    uint64_t total = 4;
    bool placed = false;
    // The new INFO chunk takes the old one's place, or goes before the audio data.
    auto place_before = [&](const Chunk& c) { return c.info || (c.id == "data" && !placed); };
    for (const auto& c : chunks_) {
        if (place_before(c) && !placed) {
            total += info.size();
            placed = true;
        }
        if (!c.info) total += 8 + c.size + (c.size & 1);
    }
    total += riff_end_ - chunks_end_;
    // The RIFF size field has 32 bits.
    if (total > 0xFFFFFFFFull) return false;
    ByteWriter head;
    head.Append("RIFF");
    head.U32LE(static_cast<uint32_t>(total));
    head.Append("WAVE");
    if (!out.Write(head.bytes())) return false;
    placed = false;
    for (const auto& c : chunks_) {
        if (place_before(c) && !placed) {
            if (!out.Write(info)) return false;
            placed = true;
        }
        if (c.info) continue;
        uint64_t length = 8 + c.size + (c.size & 1);
        // Catches a source that has become shorter since Load recorded the offsets.
        if (c.offset + length > source.size()) return false;
        if (!out.CopyFrom(source, c.offset, length)) return false;
    }
    if (riff_end_ > chunks_end_ && !out.CopyFrom(source, chunks_end_, riff_end_ - chunks_end_)) return false;
    // Data after the RIFF chunk is copied too, but is not part of the total in the header.
    if (source.size() > riff_end_ && !out.CopyFrom(source, riff_end_, source.size() - riff_end_)) return false;
    return true;
}

}  // namespace tags
