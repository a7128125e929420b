#pragma once
// Files refused before the platform's decoders see them: what no decoder can play, in shapes
// that have left a platform's parser waiting for ever (an empty file; a WAV header claiming
// no rate or hundreds of channels).
#include <windows.h>

#include <string>

namespace rodivuzi::audio {

// MF_E_INVALID_FILE_FORMAT for such a file; S_OK for anything else, the unreadable included
// (the platform says what is wrong with those).
HRESULT RefuseDamagedFile(const std::wstring& path);

}  // namespace rodivuzi::audio
