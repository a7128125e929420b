/*
 * Downloads a file over HTTP with blocking WinHTTP calls and serves it as a COM stream. Open
 * creates the object and runs Connect, which sends the request and checks status and length but
 * reads no body. Read then pulls the body through Fill into data_, where it stays, so Seek only
 * has to move position_. Read, Seek and Stat take lock_, since they share the position, the length
 * and the one request.
 */
#include "audio/HttpStream.h"

#include <mferror.h>

#include <algorithm>
#include <cstring>

namespace rodivuzi::audio {
namespace {

constexpr int kResolveTimeoutMs = 5000, kConnectTimeoutMs = 5000, kSendTimeoutMs = 10000, kReceiveTimeoutMs = 15000;
constexpr DWORD kChunkBytes = 64 * 1024;

void Close(HINTERNET& handle) {
    if (handle) ::WinHttpCloseHandle(handle);
    handle = nullptr;
}

HRESULT LastError() { return HRESULT_FROM_WIN32(::GetLastError()); }

}  // namespace

HRESULT CHttpStream::Open(const std::wstring& url, CHttpStream** stream) {
    *stream = nullptr;
    auto* made = new (std::nothrow) CHttpStream();
    if (!made) return E_OUTOFMEMORY;
    const HRESULT hr = made->Connect(url);
    if (FAILED(hr)) {
        // The object starts with one reference, so this deletes it, and the destructor closes
        // whichever handles Connect had opened.
        made->Release();
        return hr;
    }
    *stream = made;
    return S_OK;
}

CHttpStream::~CHttpStream() {
    Close(request_);
    Close(connection_);
    Close(session_);
}

HRESULT CHttpStream::Connect(const std::wstring& url) {
    URL_COMPONENTS parts{sizeof(parts)};
    // Lengths of -1 with null pointers make WinHttpCrackUrl point into url itself. Those parts are
    // not null-terminated, hence the copies by length below.
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return LastError();
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return E_INVALIDARG;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path;
    if (parts.lpszUrlPath) path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";

    session_ = ::WinHttpOpen(L"Mavrin/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session_) return LastError();
    ::WinHttpSetTimeouts(session_, kResolveTimeoutMs, kConnectTimeoutMs, kSendTimeoutMs, kReceiveTimeoutMs);
    connection_ = ::WinHttpConnect(session_, host.c_str(), parts.nPort, 0);
    if (!connection_) return LastError();
    request_ = ::WinHttpOpenRequest(connection_, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES,
                                    parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
    if (!request_) return LastError();
    if (!::WinHttpSendRequest(request_, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !::WinHttpReceiveResponse(request_, nullptr))
        return LastError();
    DWORD status = 0, size = sizeof(status);
    if (!::WinHttpQueryHeaders(request_, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) ||
        status != 200)
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    wchar_t text[32] = {};
    size = sizeof(text);
    if (!::WinHttpQueryHeaders(request_, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                               WINHTTP_NO_HEADER_INDEX))
        return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;  // no end: a live stream
    // Text that is no number gives 0 and a number too large gives the highest value, so the test
    // below refuses both, along with an empty file and anything over 256 MiB.
    length_ = std::wcstoull(text, nullptr, 10);
    if (length_ == 0 || length_ > kMaxBytes) return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
    wchar_t type[128] = {};
    // One character is left for the terminator. The header is optional: without it contentType_
    // stays empty.
    size = sizeof(type) - sizeof(wchar_t);
    if (::WinHttpQueryHeaders(request_, WINHTTP_QUERY_CONTENT_TYPE, WINHTTP_HEADER_NAME_BY_INDEX, type, &size,
                              WINHTTP_NO_HEADER_INDEX))
        contentType_ = type;
    try {
        // The stated length is reserved at once, so lack of memory shows at open and the resizes
        // in Fill never have to move the data.
        data_.reserve(static_cast<size_t>(length_));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Called with lock_ held. It asks for whole chunks while the body has them: for 100000 bytes of a
// 1000000-byte file, two full chunks leave 131072 in data_.
HRESULT CHttpStream::Fill(ULONGLONG until) {
    until = std::min(until, length_);
    while (data_.size() < until) {
        const size_t at = data_.size();
        const DWORD want = static_cast<DWORD>(std::min<ULONGLONG>(kChunkBytes, length_ - at));
        data_.resize(at + want);
        DWORD got = 0;
        if (!::WinHttpReadData(request_, data_.data() + at, want, &got)) {
            data_.resize(at);
            return LastError();
        }
        data_.resize(at + got);
        if (got == 0) {
            // Lowered so that Stat and seeks from the end agree with what arrived; later calls
            // then read no more from the request.
            length_ = data_.size();  // the body ended short of its stated length
            break;
        }
    }
    return S_OK;
}

HRESULT CHttpStream::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
        *out = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CHttpStream::Release() {
    // The count is taken once, since no member may be touched after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT CHttpStream::Read(void* buffer, ULONG size, ULONG* read) {
    if (read) *read = 0;
    if (!buffer) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> hold(lock_);
    try {
        // After a move forward this first downloads everything up to the new position, with the
        // lock held. On failure position_ has not moved.
        const HRESULT hr = Fill(position_ + size);
        if (FAILED(hr)) return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // position_ may lie past the data, where the subtraction would wrap round.
    const ULONGLONG available = data_.size() > position_ ? data_.size() - position_ : 0;
    const ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(available, size));
    if (n) std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    if (read) *read = n;
    return n < size ? S_FALSE : S_OK;
}

HRESULT CHttpStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
    std::lock_guard<std::mutex> hold(lock_);
    LONGLONG base = 0;
    switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(position_); break;
    case STREAM_SEEK_END: base = static_cast<LONGLONG>(length_); break;
    default: return STG_E_INVALIDFUNCTION;
    }
    const LONGLONG target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    // A target past the end is accepted; a read there gives no bytes and S_FALSE.
    position_ = static_cast<ULONGLONG>(target);
    if (position) position->QuadPart = position_;
    return S_OK;
}

HRESULT CHttpStream::Stat(STATSTG* stat, DWORD) {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> hold(lock_);
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = length_;
    return S_OK;
}

}  // namespace rodivuzi::audio
