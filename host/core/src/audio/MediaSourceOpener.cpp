/*
 * Turns the platform's asynchronous open into a call that waits a bounded time. OpenMediaSource
 * starts the open with a callback object, waits on that object's event and then asks it for the
 * outcome; the platform's thread reports through Invoke. Either side may come first, so the two
 * meet under one lock: the source is handed to the caller or, if the caller has given up, shut
 * down in Invoke.
 */
#include "audio/MediaSourceOpener.h"

#include <mfapi.h>
#include <mferror.h>

#include <new>

#include "base/Handles.h"
#include "hooks/HookPoints.h"
#include "base/Lock.h"

namespace rodivuzi::audio {
namespace {

// Shared by the waiting caller and the platform's work queue, which may call it long after.
class CResolveCallback final : public IMFAsyncCallback {
public:
    CResolveCallback(IMFSourceResolver* resolver, bool fromBytes)
        : resolver_(resolver), fromBytes_(fromBytes), done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        // Held by hand until the destructor, because Invoke still needs the resolver when it runs
        // after OpenMediaSource has returned.
        resolver_->AddRef();
    }
    bool ready() const { return static_cast<bool>(done_); }
    HANDLE doneEvent() const { return done_.get(); }

    // The caller's part, once it stops waiting: the outcome, or a timeout when there is none
    // yet (a source that comes later is then shut down).
    HRESULT Take(base::ComPtr<IMFMediaSource>* source) {
        // The lock decides the race, not the wait: an open that ends just after the wait ran out
        // has set finished_ and is still handed over.
        base::ScopedCriticalSection hold(lock_);
        if (!finished_) {
            abandoned_ = true;
            return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
        }
        *source = std::move(source_);
        return result_;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IMFAsyncCallback) {
            *out = static_cast<IMFAsyncCallback*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = ::InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    STDMETHODIMP GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(IMFAsyncResult* result) override {
        hooks::AudioSourceOpened();
        MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
        base::ComPtr<IUnknown> object;
        // The End call has to match the Begin call that OpenMediaSource chose, hence the flag
        // given at construction.
        HRESULT hr = fromBytes_ ? resolver_->EndCreateObjectFromByteStream(result, &type, object.put())
                                : resolver_->EndCreateObjectFromURL(result, &type, object.put());
        base::ComPtr<IMFMediaSource> source;
        if (SUCCEEDED(hr)) hr = object->QueryInterface(IID_IMFMediaSource, source.put_void());
        base::ScopedCriticalSection hold(lock_);
        // The caller has already been told of a timeout and will not collect this source.
        // Releasing it is not enough, as a media source must be shut down explicitly.
        if (abandoned_) {
            if (source) source->Shutdown();
        } else {
            result_ = hr;
            source_ = std::move(source);
        }
        finished_ = true;
        ::SetEvent(done_.get());
        return S_OK;
    }

private:
    ~CResolveCallback() { resolver_->Release(); }

    // The first reference is the creator's, which Attach takes over in OpenMediaSource; the
    // platform holds its own while the open is in progress.
    LONG refs_ = 1;
    IMFSourceResolver* const resolver_;
    const bool fromBytes_;
    base::UniqueHandle done_;
    base::CriticalSection lock_;
    bool finished_ = false;   // under lock_
    bool abandoned_ = false;  // under lock_
    HRESULT result_ = E_FAIL;
    base::ComPtr<IMFMediaSource> source_;
};

}  // namespace

HRESULT OpenMediaSource(const std::wstring& url, IMFByteStream* bytes, DWORD timeoutMs,
                        base::ComPtr<IMFMediaSource>* source) {
    base::ComPtr<IMFSourceResolver> resolver;
    HRESULT hr = ::MFCreateSourceResolver(resolver.put());
    if (FAILED(hr)) return hr;
    base::ComPtr<CResolveCallback> callback =
        base::ComPtr<CResolveCallback>::Attach(new (std::nothrow) CResolveCallback(resolver.get(), bytes != nullptr));
    if (!callback || !callback->ready()) return E_OUTOFMEMORY;
    base::ComPtr<IUnknown> cookie;
    hr = bytes ? resolver->BeginCreateObjectFromByteStream(bytes, url.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr,
                                                           cookie.put(), callback.get(), nullptr)
               : resolver->BeginCreateObjectFromURL(url.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr, cookie.put(),
                                                    callback.get(), nullptr);
    if (FAILED(hr)) return hr;
    // An override of zero keeps the caller's limit.
    if (const DWORD limit = hooks::AudioOpenLimitOverride()) timeoutMs = limit;
    const bool finished = ::WaitForSingleObject(callback->doneEvent(), timeoutMs) == WAIT_OBJECT_0;
    hr = callback->Take(source);
    // Cancelled only when Take gave up on the open. An open that itself failed with ERROR_TIMEOUT
    // has set the event, so finished is true and there is nothing left to cancel.
    if (!finished && hr == HRESULT_FROM_WIN32(ERROR_TIMEOUT) && cookie) resolver->CancelObjectCreation(cookie.get());
    return hr;
}

}  // namespace rodivuzi::audio
