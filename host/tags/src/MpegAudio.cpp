/*
 * Finds the first believable MPEG audio frame in a range of a file and works out codec, channels,
 * duration and bit rate from it. Analyze leads: it takes the frame count from a Xing, Info or VBRI
 * header inside that frame, or walks through the frames when there is none. Search and walk share
 * first_ and first_header_, so FindFirstFrame must have succeeded before ScanFrames runs.
 */
#include "MpegAudio.h"

#include <cstring>

namespace tags {

namespace {
const uint16_t kBitrates[2][3][15] = {
    // MPEG-1: layers 1, 2, 3
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    // MPEG-2 and 2.5
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
const uint32_t kSampleRates[3] = {44100, 48000, 32000};
const char* const kModes[4] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono"};
}  // namespace

bool MpegFrameHeader::Parse(uint32_t h) {
    if ((h & 0xFFE00000u) != 0xFFE00000u) return false;
    int v = (h >> 19) & 3, l = (h >> 17) & 3, b = (h >> 12) & 15, s = (h >> 10) & 3;
    // Reserved values are refused, and so are bit rate indexes 0 (free format) and 15, because no
    // frame size can be computed for them. This also keeps every table index below in range and
    // the sample rate above zero.
    if (v == 1 || l == 0 || b == 0 || b == 15 || s == 3) return false;
    version = v == 3 ? 10 : v == 2 ? 20 : 25;
    layer = 4 - l;
    bitrate_kbps = kBitrates[version == 10 ? 0 : 1][layer - 1][b];
    // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: 44100 becomes 22050 and 11025.
    sample_rate = kSampleRates[s] / (version == 10 ? 1 : version == 20 ? 2 : 4);
    channel_mode = (h >> 6) & 3;
    uint32_t padding = (h >> 9) & 1;
    if (layer == 1) {
        frame_size = (12 * bitrate_kbps * 1000 / sample_rate + padding) * 4;
        samples = 384;
    } else {
        uint32_t per = (layer == 3 && version != 10) ? 72 : 144;
        // At 128 kbit/s and 44100 Hz, MPEG-1 layer 3 gives 144 * 128000 / 44100 = 417 bytes, or
        // 418 with padding. The division must round down, or the next header is missed.
        frame_size = per * bitrate_kbps * 1000 / sample_rate + padding;
        samples = (layer == 3 && version != 10) ? 576 : 1152;
    }
    return frame_size >= 4;
}

bool MpegAudio::ReadHeader(FileReader& file, uint64_t pos, uint64_t end, MpegFrameHeader& header) {
    if (pos + 4 > end) return false;
    uint8_t b[4];
    return file.ReadExact(pos, b, 4) && header.Parse(ReadU32BE(b));
}

// `limit` bounds only where a frame may start; confirming it may read on up to `end`. On success
// first_ and first_header_ are overwritten, on failure they are left alone.
bool MpegAudio::FindFirstFrame(FileReader& file, uint64_t start, uint64_t end, uint64_t limit) {
    uint64_t stop = std::min(end, start + limit);
    for (uint64_t block = start; block < stop; block += 4096) {
        // Three extra bytes let a header that crosses the block border be seen whole.
        Bytes data = file.Read(block, 4096 + 3);
        for (size_t i = 0; i + 4 <= data.size() && block + i < stop; ++i) {
            if (data[i] != 0xFF || (data[i + 1] & 0xE0) != 0xE0) continue;
            MpegFrameHeader h, next;
            if (!h.Parse(ReadU32BE(&data[i]))) continue;
            uint64_t pos = block + i;
            // A second frame must follow, unless the first one fills the audio to its end.
            bool confirmed = pos + h.frame_size == end ||
                             (ReadHeader(file, pos + h.frame_size, end, next) && next.SameStream(h));
            if (confirmed) {
                first_ = pos;
                first_header_ = h;
                return true;
            }
        }
    }
    return false;
}

// Counts the frames from first_ to `end` by jumping from header to header. It reads four bytes per
// frame, so it is much slower than a stored frame count.
uint64_t MpegAudio::ScanFrames(FileReader& file, uint64_t end, uint64_t& samples) {
    uint64_t frames = 0, pos = first_;
    samples = 0;
    varied_ = false;
    while (pos + 4 <= end) {
        MpegFrameHeader h;
        if (ReadHeader(file, pos, end, h) && h.SameStream(first_header_)) {
            if (pos + h.frame_size > end) break;  // a cut-off last frame does not play
            ++frames;
            samples += h.samples;
            varied_ |= h.bitrate_kbps != first_header_.bitrate_kbps;
            pos += h.frame_size;
            continue;
        }
        // Damage inside the stream: find the next confirmed frame and go on from there.
        if (!FindFirstFrame(file, pos + 1, end, end - pos)) break;
        pos = first_;
    }
    return frames;
}

bool MpegAudio::Analyze(FileReader& file, uint64_t start, uint64_t end, uint64_t search_limit, StreamInfo& info) {
    if (end <= start || !FindFirstFrame(file, start, end, search_limit)) return false;
    // Copied because ScanFrames may search again and replace first_ and first_header_.
    const MpegFrameHeader first = first_header_;
    const uint64_t audio_start = first_;
    info.codec = std::string(first.version == 10 ? "MPEG-1" : first.version == 20 ? "MPEG-2" : "MPEG-2.5") +
                 " Layer " + std::to_string(first.layer);
    info.sample_rate = first.sample_rate;
    info.channels = first.channel_mode == 3 ? 1 : 2;
    info.channel_mode = kModes[first.channel_mode];

    // Xing/Info sit after the side information of the first frame, VBRI at a fixed place.
    Bytes frame = file.Read(audio_start, std::min<uint32_t>(first.frame_size, 2048));
    // Behind the four header bytes, MPEG-1 has 32 bytes of side information, or 17 in mono, so the
    // Xing mark is at 36 or 21.
    size_t side = first.version == 10 ? (first.channel_mode == 3 ? 17 : 32) : (first.channel_mode == 3 ? 9 : 17);
    uint64_t frames = 0, bytes = 0;
    bool vbr = false;
    // The 16 bytes cover the mark, the flags and both optional counts.
    if (first.layer == 3 && frame.size() >= 4 + side + 16) {
        const uint8_t* x = &frame[4 + side];
        if (std::memcmp(x, "Xing", 4) == 0 || std::memcmp(x, "Info", 4) == 0) {
            uint32_t flags = ReadU32BE(x + 4);
            size_t at = 8;
            // Each count is stored only when its flag is set, so the byte count moves up when the
            // frame count is absent.
            if (flags & 1) {
                frames = ReadU32BE(x + at);
                at += 4;
            }
            if ((flags & 2) && 4 + side + at + 4 <= frame.size()) bytes = ReadU32BE(x + at);
            // "Info" has the same layout but marks a constant bit rate.
            vbr = std::memcmp(x, "Xing", 4) == 0;
        }
    }
    if (!frames && frame.size() >= 36 + 18 && std::memcmp(&frame[36], "VBRI", 4) == 0) {
        bytes = ReadU32BE(&frame[36 + 10]);
        frames = ReadU32BE(&frame[36 + 14]);
        vbr = true;
    }
    uint64_t samples = 0;
    if (frames) {
        samples = frames * first.samples;
        // A missing or impossible byte count is replaced by the size of the audio range.
        if (!bytes || bytes > end - audio_start) bytes = end - audio_start;
    } else {
        frames = ScanFrames(file, end, samples);
        bytes = end - audio_start;
        // Constant bit rates keep their nominal figure; otherwise the average.
        vbr = varied_;
    }
    // Multiplied before dividing, in 64 bits, to keep the milliseconds.
    info.duration_ms = samples * 1000 / first.sample_rate;
    if (vbr && info.duration_ms)
        info.bitrate_kbps = static_cast<uint32_t>(bytes * 8 / info.duration_ms);
    else
        info.bitrate_kbps = first.bitrate_kbps;
    if (vbr) info.codec += " VBR";
    return true;
}

}  // namespace tags
