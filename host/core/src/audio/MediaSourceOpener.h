#pragma once
// Media sources made through the platform's resolver, with a bound on how long that may take.
// Some damaged files leave the platform's parser waiting for ever, and a stalled server can do
// the same; the caller then gets a timeout instead of losing its thread. A source that comes
// after all, once its caller has gone, is shut down.
#include <mfidl.h>

#include <string>

#include "base/ComPtr.h"

namespace rodivuzi::audio {

// From `bytes` when given (named `url`), otherwise from the file or address `url`.
HRESULT OpenMediaSource(const std::wstring& url, IMFByteStream* bytes, DWORD timeoutMs,
                        base::ComPtr<IMFMediaSource>* source);

}  // namespace rodivuzi::audio
