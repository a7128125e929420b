/*
 * Supplies the two COM objects of an OLE drag: a data object offering global memory blocks under
 * clipboard formats, and a drop source that decides when the drag ends. Offer fills two parallel
 * vectors, in which one index pairs a format with its block; Find turns a request into that index
 * and GetData copies the block. Both objects delete themselves when their count reaches zero, so
 * they have to live on the heap; New returns null when memory runs out.
 */
#include "tree/DragSource.h"

#include <shlobj.h>

#include <cstring>

CDragDataObject* CDragDataObject::New() { return new (std::nothrow) CDragDataObject(); }

CDragDataObject::~CDragDataObject() {
    for (HGLOBAL block : blocks_) ::GlobalFree(block);
}

// On true the object owns the block and frees it in its destructor, so the caller must not free
// it.
bool CDragDataObject::Offer(UINT format, HGLOBAL memory) {
    if (!memory) return false;
    FORMATETC etc{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    formats_.push_back(etc);
    blocks_.push_back(memory);
    return true;
}

bool CDragDataObject::OfferBytes(UINT format, const void* data, size_t size) {
    // A movable block of zero bytes would be created discarded and could not be locked, so at
    // least one byte is allocated.
    HGLOBAL block = ::GlobalAlloc(GMEM_SHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
    if (!block) return false;
    if (void* p = ::GlobalLock(block)) {
        if (data && size) std::memcpy(p, data, size);
        ::GlobalUnlock(block);
    } else {
        ::GlobalFree(block);
        return false;
    }
    return Offer(format, block);
}

STDMETHODIMP CDragDataObject::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CDragDataObject::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) CDragDataObject::Release() {
    // Kept in a local, since refs_ no longer exists after the delete.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// tymed and dwAspect are bit masks, so a request that lists TYMED_HGLOBAL among other media still
// matches. With a format offered twice, the first one wins.
int CDragDataObject::Find(const FORMATETC* format) const {
    if (!format) return -1;
    for (size_t i = 0; i < formats_.size(); ++i) {
        if (formats_[i].cfFormat == format->cfFormat && (format->tymed & TYMED_HGLOBAL) &&
            (format->dwAspect & DVASPECT_CONTENT))
            return static_cast<int>(i);
    }
    return -1;
}

STDMETHODIMP CDragDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (!medium) return E_POINTER;
    const int i = Find(format);
    if (i < 0) return DV_E_FORMATETC;
    // The receiver owns what it gets: a copy, so our block lives until we are released.
    HGLOBAL copy = static_cast<HGLOBAL>(::OleDuplicateData(blocks_[i], formats_[i].cfFormat, 0));
    if (!copy) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    // With no release object set, ReleaseStgMedium frees the copy itself on the receiver's side.
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

STDMETHODIMP CDragDataObject::QueryGetData(FORMATETC* format) { return Find(format) >= 0 ? S_OK : DV_E_FORMATETC; }

STDMETHODIMP CDragDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CDragDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    return ::SHCreateStdEnumFmtEtc(static_cast<UINT>(formats_.size()), formats_.data(), out);
}

CDragDropSource* CDragDropSource::New() { return new (std::nothrow) CDragDropSource(); }

STDMETHODIMP CDragDropSource::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDropSource) {
        *out = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CDragDropSource::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) CDragDropSource::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// Escape is tested first, so it cancels even if the button is already up. Only the left button
// keeps a drag alive.
STDMETHODIMP CDragDropSource::QueryContinueDrag(BOOL escape, DWORD keys) {
    if (escape) return DRAGDROP_S_CANCEL;
    if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
    return S_OK;
}
