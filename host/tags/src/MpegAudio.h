#pragma once
// Duration and stream information of MPEG audio (layers 1 to 3): from a Xing, Info or VBRI
// header when the first frame carries one, otherwise by walking every frame.
#include <cstdint>

#include "FileReader.h"
#include "TagFile.h"

namespace tags {

struct MpegFrameHeader {
    int version = 0;  // 10 MPEG-1, 20 MPEG-2, 25 MPEG-2.5
    int layer = 0;
    uint32_t bitrate_kbps = 0;
    uint32_t sample_rate = 0;
    int channel_mode = 0;  // 3 mono
    uint32_t frame_size = 0;
    uint32_t samples = 0;

    // False for anything that is not a usable frame header (free format included).
    bool Parse(uint32_t header);
    bool SameStream(const MpegFrameHeader& other) const {
        return version == other.version && layer == other.layer && sample_rate == other.sample_rate;
    }
};

class MpegAudio {
public:
    // Analyses the audio between start and end; false when no MPEG frames start within
    // search_limit bytes of start.
    bool Analyze(FileReader& file, uint64_t start, uint64_t end, uint64_t search_limit, StreamInfo& info);

private:
    bool FindFirstFrame(FileReader& file, uint64_t start, uint64_t end, uint64_t limit);
    bool ReadHeader(FileReader& file, uint64_t pos, uint64_t end, MpegFrameHeader& header);
    uint64_t ScanFrames(FileReader& file, uint64_t end, uint64_t& samples);

    uint64_t first_ = 0;
    MpegFrameHeader first_header_;
    bool varied_ = false;
};

}  // namespace tags
