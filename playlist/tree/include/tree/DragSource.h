#pragma once
// The data object and drop source of drags that start in the playlist tree. The data object
// offers global-memory blocks by clipboard format; it owns them and frees them when released.
#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <vector>

class CDragDataObject : public IDataObject {
public:
    static CDragDataObject* New();  // reference count 1

    // Takes ownership of a global-memory block offered under a format (content aspect, index -1).
    bool Offer(UINT format, HGLOBAL memory);
    // Copies bytes into a new shareable, movable, zero-filled block and offers it.
    bool OfferBytes(UINT format, const void* data, size_t size);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IDataObject
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override;
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    CDragDataObject() = default;
    virtual ~CDragDataObject();
    int Find(const FORMATETC* format) const;

    std::atomic<ULONG> refs_{1};
    std::vector<FORMATETC> formats_;
    std::vector<HGLOBAL> blocks_;
};

class CDragDropSource : public IDropSource {
public:
    static CDragDropSource* New();  // reference count 1

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keys) override;
    STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    CDragDropSource() = default;
    virtual ~CDragDropSource() = default;
    std::atomic<ULONG> refs_{1};
};
