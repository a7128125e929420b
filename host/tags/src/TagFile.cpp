/*
 * Chooses a format class from the first bytes of a file, loads the file with it, and renders
 * stream information as one line of text. Recognised signatures are tried first; whatever matches
 * none goes to Mp3File, whose Load has the final say.
 */
#include "TagFile.h"

#include "AsfFile.h"
#include "FlacFile.h"
#include "Mp3File.h"
#include "OggFile.h"
#include "WavFile.h"
#include "base/Text.h"

namespace tags {

std::string StreamInfo::Text() const {
    std::string out = codec.empty() ? format : codec;
    if (bitrate_kbps) out += base::Format(", %u kbps", bitrate_kbps);
    if (sample_rate) out += base::Format(", %u Hz", sample_rate);
    if (!channel_mode.empty())
        out += ", " + channel_mode;
    else if (channels == 1)
        out += ", Mono";
    else if (channels == 2)
        out += ", Stereo";
    else if (channels > 2)
        out += base::Format(", %u channels", channels);
    return out;
}

// ID3 at the start fits both MP3 and FLAC, so HasId3Prefix must agree before FlacFile is taken.
// Fewer than 4 bytes, or a failed Load, give null.
std::unique_ptr<TagFile> LoadTagFile(FileReader& file, std::wstring_view extension) {
    Bytes head = file.Read(0, 64);
    if (head.size() < 4) return nullptr;
    ByteReader r(head);
    std::unique_ptr<TagFile> tag;
    if (r.Peek("OggS"))
        tag = std::make_unique<OggFile>();
    else if (r.Peek("fLaC"))
        tag = std::make_unique<FlacFile>();
    else if (r.Peek("RIFF") && head.size() >= 12 && std::string_view(reinterpret_cast<char*>(&head[8]), 4) == "WAVE")
        tag = std::make_unique<WavFile>();
    else if (AsfFile::HasSignature(head))
        tag = std::make_unique<AsfFile>();
    else if (r.Peek("ID3") && FlacFile::HasId3Prefix(file))
        tag = std::make_unique<FlacFile>();
    else
        tag = std::make_unique<Mp3File>(extension);
    if (!tag->Load(file)) return nullptr;
    return tag;
}

}  // namespace tags
