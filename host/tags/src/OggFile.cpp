/*
 * Parses the header packets of an Ogg Vorbis or Ogg Opus stream, works out its duration, and
 * writes a copy with a new comment packet. ReadHeaders joins lacing segments into packets_ and
 * notes where the audio begins; LastGranule then finds the end position that Load turns into
 * milliseconds. Write depends on serial_, first_sequence_, header_pages_ and headers_end_ from
 * that load, so it needs the same source file. packets_ and header_pages_ are only added to, so
 * Load expects a fresh object.
 */
#include "OggFile.h"

#include <cstring>

namespace tags {

namespace {
constexpr size_t kMaxHeaderBytes = 64u << 20;
constexpr int kMaxHeaderPages = 4096;

// CRC-32 with polynomial 0x04C11DB7, most significant bit first and without reflection, as Ogg
// requires. The initializer of ready fills the table on the first call, and C++ runs it once even
// with several threads.
const uint32_t* CrcTable() {
    static uint32_t table[256] = {};
    static bool ready = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            table[i] = r;
        }
        return true;
    }();
    (void)ready;
    return table;
}

bool StartsWith(const Bytes& packet, std::string_view prefix) {
    return packet.size() >= prefix.size() && std::memcmp(packet.data(), prefix.data(), prefix.size()) == 0;
}
}  // namespace

uint32_t OggCrc(ByteSpan data) {
    const uint32_t* table = CrcTable();
    uint32_t crc = 0;
    for (uint8_t b : data) crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
    return crc;
}

bool OggPage::Read(FileReader& file, uint64_t at) {
    uint8_t h[27];
    if (!file.ReadExact(at, h, sizeof h) || std::memcmp(h, "OggS", 4) != 0 || h[4] != 0) return false;
    flags = h[5];
    granule = ReadU64LE(h + 6);
    serial = ReadU32LE(h + 14);
    sequence = ReadU32LE(h + 18);
    lacing.resize(h[26]);
    if (!lacing.empty() && !file.ReadExact(at + 27, lacing.data(), lacing.size())) return false;
    data_size = 0;
    // A lacing table of 255, 45 gives 300 data bytes and a page of 27 + 2 + 300 = 329 bytes.
    for (uint8_t l : lacing) data_size += l;
    offset = at;
    size = 27 + lacing.size() + data_size;
    return size <= file.size() - at;
}

bool OggFile::ParseIdentification(ByteSpan p) {
    ByteReader r(p);
    if (r.Peek("\x01vorbis")) {
        r.Skip(7);
        r.U32LE();  // version
        stream_.channels = r.U8();
        stream_.sample_rate = r.U32LE();
        r.U32LE();
        uint32_t nominal = r.U32LE();
        stream_.codec = "Ogg Vorbis";
        // Zero and values from 0x7FFFFFFF up (negative when signed) count as unset; the resulting
        // 0 makes Load compute an average instead.
        stream_.bitrate_kbps = nominal > 0 && nominal < 0x7FFFFFFF ? nominal / 1000 : 0;
        return r.ok() && stream_.sample_rate > 0;
    }
    if (r.Peek("OpusHead")) {
        r.Skip(9);
        stream_.channels = r.U8();
        pre_skip_ = r.U16LE();
        stream_.sample_rate = r.U32LE();  // the input rate; Opus always plays at 48 kHz
        if (stream_.sample_rate == 0) stream_.sample_rate = 48000;
        stream_.codec = "Ogg Opus";
        opus_ = true;
        return r.ok();
    }
    return false;
}

bool OggFile::ReadHeaders(FileReader& file) {
    OggPage page;
    if (!page.Read(file, 0) || !(page.flags & 0x02)) return false;
    serial_ = page.serial;
    first_sequence_ = page.sequence;
    first_page_size_ = page.size;
    size_t needed = 0;  // known once the identification packet is read
    // Kept outside the page loop because a packet may continue on the next page.
    Bytes current;
    uint64_t pos = 0;
    bool foreign = false, packet_ended_page = false;
    size_t total = 0;
    for (int n = 0; n < kMaxHeaderPages; ++n) {
        if (n > 0 && !page.Read(file, pos)) return false;
        pos = page.offset + page.size;
        if (page.serial != serial_) {
            foreign = true;  // multiplexed streams: readable, but not rewritten
            continue;
        }
        ++header_pages_;
        Bytes data = file.Read(page.offset + 27 + page.lacing.size(), static_cast<size_t>(page.data_size));
        if (data.size() != page.data_size) return false;
        size_t at = 0;
        for (size_t i = 0; i < page.lacing.size(); ++i) {
            current.insert(current.end(), data.begin() + at, data.begin() + at + page.lacing[i]);
            at += page.lacing[i];
            total += page.lacing[i];
            if (total > kMaxHeaderBytes) return false;
            // A segment of 255 means the packet goes on; a shorter one, even 0, ends it. A
            // 510-byte packet is therefore laced 255, 255, 0.
            if (page.lacing[i] == 255) continue;
            packets_.push_back(std::move(current));
            current.clear();
            if (packets_.size() == 1) {
                if (!ParseIdentification(packets_[0])) return false;
                needed = opus_ ? 2 : 3;
                // The identification packet must fill page 0 alone, as both codecs require.
                if (n != 0 || i + 1 != page.lacing.size()) return false;
            }
            if (needed && packets_.size() == needed) {
                packet_ended_page = i + 1 == page.lacing.size();
                headers_end_ = pos;
                bool comment_ok = opus_ ? StartsWith(packets_[1], "OpusTags") : StartsWith(packets_[1], "\x03vorbis");
                if (!comment_ok) return false;
                size_t skip = opus_ ? 8 : 7;
                bool parsed = comment_.Parse(ByteSpan(packets_[1]).subspan(skip));
                if (!opus_ && !StartsWith(packets_[2], "\x05vorbis")) return false;
                // Audio that starts on the page of the last header packet could not be copied by
                // whole pages, so such a file stays read-only, as does one with other streams
                // among its headers or a comment that did not parse.
                rewritable_ = parsed && packet_ended_page && !foreign;
                return true;
            }
        }
    }
    return false;
}

// Searches backwards for the last page of this stream that has a granule position, first in the
// final 64 KB and then in the final 1 MB; 0 means none was found.
uint64_t OggFile::LastGranule(FileReader& file) const {
    for (uint64_t window : {uint64_t(64 * 1024), uint64_t(1024 * 1024)}) {
        uint64_t start = file.size() > window ? file.size() - window : 0;
        Bytes tail = file.Read(start, static_cast<size_t>(file.size() - start));
        // The last candidate leaves room for a 27-byte header: with a 100-byte tail the first i
        // tested is 73, and i-- > 0 runs down to 0 without wrapping.
        for (size_t i = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; i-- > 0;) {
            if (tail[i] != 'O' || std::memcmp(&tail[i], "OggS", 4) != 0) continue;
            OggPage page;
            if (page.Read(file, start + i) && page.serial == serial_ && page.granule != OggPage::kNoGranule)
                return page.granule;
        }
        if (start == 0) break;
    }
    return 0;
}

bool OggFile::Load(FileReader& file) {
    stream_.format = "OGG";
    if (!ReadHeaders(file)) return false;
    uint64_t granule = LastGranule(file);
    if (opus_) {
        // Opus granules count 48 kHz samples including the pre-skip: 480312 with a pre-skip of 312
        // leaves 480000, which is 10000 ms.
        granule = granule > pre_skip_ ? granule - pre_skip_ : 0;
        stream_.duration_ms = granule * 1000 / 48000;
    } else {
        stream_.duration_ms = granule * 1000 / stream_.sample_rate;
    }
    // Bits per millisecond equal kilobits per second: 160000 bytes over 10000 ms give 128.
    if (!stream_.bitrate_kbps && stream_.duration_ms)
        stream_.bitrate_kbps = static_cast<uint32_t>((file.size() - headers_end_) * 8 / stream_.duration_ms);
    return true;
}

std::wstring OggFile::Get(int field) const { return comment_.Get(field); }

bool OggFile::Set(int field, const std::wstring& value) {
    if (!comment_.Set(field, value)) return false;
    dirty_ = true;
    return true;
}

Bytes OggFile::CommentPacket() const {
    ByteWriter w;
    w.Append(opus_ ? std::string_view("OpusTags") : std::string_view("\x03vorbis"));
    w.Append(comment_.Serialize(!opus_));
    return std::move(w.bytes());
}

// Each packet ends with a segment below 255, so one whose size is a multiple of 255 gets an extra
// empty segment. sequence moves on by one per page, which tells Write how many pages resulted.
void OggFile::AppendPages(ByteWriter& w, const std::vector<Bytes>& packets, uint32_t& sequence) const {
    // Lace every packet, then cut the lacing into pages of at most 255 segments.
    struct Segment {
        const Bytes* packet;
        size_t offset;
        uint8_t size;
        bool last;
    };
    std::vector<Segment> segments;
    for (const Bytes& p : packets) {
        size_t at = 0;
        for (;;) {
            size_t n = std::min<size_t>(255, p.size() - at);
            segments.push_back({&p, at, uint8_t(n), n < 255});
            at += n;
            if (n < 255) break;
        }
    }
    bool continued = false;
    for (size_t first = 0; first < segments.size();) {
        size_t count = std::min<size_t>(255, segments.size() - first);
        bool ends_packet = false;
        for (size_t i = first; i < first + count; ++i) ends_packet |= segments[i].last;
        size_t start = w.size();
        w.Append("OggS");
        w.U8(0);
        w.U8(continued ? 1 : 0);
        // Header pages carry granule 0; a page on which no packet ends carries the no-position
        // value.
        w.U64LE(ends_packet ? 0 : OggPage::kNoGranule);
        w.U32LE(serial_);
        w.U32LE(sequence++);
        // The checksum covers the page with this field at zero, so it is filled in at offset 22
        // after the data is appended.
        w.U32LE(0);
        w.U8(uint8_t(count));
        for (size_t i = first; i < first + count; ++i) w.U8(segments[i].size);
        for (size_t i = first; i < first + count; ++i)
            w.Append(ByteSpan(segments[i].packet->data() + segments[i].offset, segments[i].size));
        w.PutU32LE(start + 22, OggCrc(ByteSpan(w.bytes()).subspan(start)));
        continued = !segments[first + count - 1].last;
        first += count;
    }
}

// Page 0 is copied as it is, packet 1 is replaced by the current tags, and a later header packet
// (the Vorbis setup) is reused.
bool OggFile::Write(FileReader& source, AtomicFile& out) {
    if (!rewritable_) return false;
    if (!out.CopyFrom(source, 0, first_page_size_)) return false;
    std::vector<Bytes> packets{CommentPacket()};
    for (size_t i = 2; i < packets_.size(); ++i) packets.push_back(packets_[i]);
    uint32_t sequence = first_sequence_ + 1;
    ByteWriter headers;
    AppendPages(headers, packets, sequence);
    if (!out.Write(headers.bytes())) return false;
    uint32_t old_next = first_sequence_ + header_pages_;
    if (sequence == old_next) return out.CopyFrom(source, headers_end_, source.size() - headers_end_);
    // The page count changed: every later page of the stream gets its new number and checksum.
    uint64_t pos = headers_end_;
    // Unsigned wraparound handles a shrinking header: when the next number drops from 5 to 3,
    // delta is 0xFFFFFFFE and page 5 becomes 3.
    const uint32_t delta = sequence - old_next;
    while (pos < source.size()) {
        OggPage page;
        if (!page.Read(source, pos)) return out.CopyFrom(source, pos, source.size() - pos);  // trailing bytes as they are
        Bytes bytes = source.Read(pos, static_cast<size_t>(page.size));
        if (bytes.size() != page.size) return false;
        // Pages with other serials pass through with their number and checksum intact.
        if (page.serial == serial_) {
            uint32_t seq = page.sequence + delta;
            for (int k = 0; k < 4; ++k) bytes[18 + k] = uint8_t(seq >> (8 * k));
            std::memset(&bytes[22], 0, 4);
            uint32_t crc = OggCrc(bytes);
            for (int k = 0; k < 4; ++k) bytes[22 + k] = uint8_t(crc >> (8 * k));
        }
        if (!out.Write(bytes)) return false;
        pos += page.size;
    }
    return true;
}

}  // namespace tags
