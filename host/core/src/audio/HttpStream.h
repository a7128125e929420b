#pragma once
// A media file over http or https as a stream the source reader can read, where the platform's
// reader cannot open the address itself: downloaded as it is read (into memory, up to a bound),
// so that reading may move back and forth. Only files of a stated length: a live stream with no
// end has no place to move to, and is left to the platform.
#include <objidl.h>
#include <winhttp.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace rodivuzi::audio {

class CHttpStream final : public IStream {
public:
    // Connects and reads the response's head; null with the reason when it cannot be played.
    static HRESULT Open(const std::wstring& url, CHttpStream** stream);
    const std::wstring& contentType() const { return contentType_; }

    static constexpr ULONGLONG kMaxBytes = 256ull << 20;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override;
    // ISequentialStream
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    // IStream
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    CHttpStream() = default;
    ~CHttpStream();
    HRESULT Connect(const std::wstring& url);
    // Downloads until `until` bytes are held or the body ends.
    HRESULT Fill(ULONGLONG until);

    std::atomic<ULONG> references_{1};
    std::mutex lock_;  // the media platform may read from its own work threads
    HINTERNET session_ = nullptr, connection_ = nullptr, request_ = nullptr;
    ULONGLONG length_ = 0;
    ULONGLONG position_ = 0;
    std::vector<char> data_;
    std::wstring contentType_;
};

}  // namespace rodivuzi::audio
