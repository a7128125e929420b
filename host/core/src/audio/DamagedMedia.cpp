#include "audio/DamagedMedia.h"

#include <mferror.h>

#include <cstring>

#include "audio/PcmFormat.h"
#include "base/Handles.h"

namespace rodivuzi::audio {
namespace {

// A WAV's format chunk comes first in every writer's files; one further in is left alone.
constexpr DWORD kHeadBytes = 4096;
// More than any speaker layout names (the extensible format's mask has 18 positions), with room.
constexpr UINT32 kMaxWavChannels = 32;

UINT32 Le32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<UINT32>(p[3]) << 24; }
UINT16 Le16(const BYTE* p) { return static_cast<UINT16>(p[0] | p[1] << 8); }

bool ImpossibleWavHeader(const BYTE* head, DWORD size) {
    if (size < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
    for (DWORD at = 12; at + 8 <= size;) {
        const UINT32 length = Le32(head + at + 4);
        if (std::memcmp(head + at, "fmt ", 4) == 0) {
            if (length < 16 || at + 8 + 16 > size) return length < 16;
            const BYTE* fmt = head + at + 8;
            const UINT32 channels = Le16(fmt + 2), rate = Le32(fmt + 4), align = Le16(fmt + 12);
            return channels == 0 || channels > kMaxWavChannels || rate < PcmFormat::kMinRate ||
                   rate > PcmFormat::kMaxRate || align == 0;
        }
        if (length > size) return false;  // beyond what was read: the platform judges
        at += 8 + length + (length & 1);
    }
    return false;
}

}  // namespace

HRESULT RefuseDamagedFile(const std::wstring& path) {
    base::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return S_OK;
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return S_OK;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return S_OK;
    if (size.QuadPart == 0) return MF_E_INVALID_FILE_FORMAT;
    BYTE head[kHeadBytes];
    DWORD read = 0;
    if (!::ReadFile(file.get(), head, kHeadBytes, &read, nullptr)) return S_OK;
    return ImpossibleWavHeader(head, read) ? MF_E_INVALID_FILE_FORMAT : S_OK;
}

}  // namespace rodivuzi::audio
