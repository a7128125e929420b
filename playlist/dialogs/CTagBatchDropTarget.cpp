/*
 * Accepts drags over the tag batch dialog and turns a drop into one call on that dialog. DragEnter
 * decides whether the data carries the playlist's unit format or a file list, DragOver repeats
 * that answer, and Drop tests the formats again before it acts. The object lives by its COM
 * reference count, while the dialog pointer is only borrowed: once Detach clears it, DragEnter and
 * DragOver report no effect and Drop does nothing.
 */
#include "CTagBatchDropTarget.h"

#include <shellapi.h>

#include <new>
#include <string>
#include <vector>

#include "CTagBatchDlg.h"

// Gives null when memory runs out, because the nothrow form is used; otherwise the caller holds
// the first reference and ends it through Release.
CTagBatchDropTarget* CTagBatchDropTarget::New(CTagBatchDlg* dialog, UINT unitFormat) {
    return new (std::nothrow) CTagBatchDropTarget(dialog, unitFormat);
}

STDMETHODIMP CTagBatchDropTarget::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDropTarget) {
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTagBatchDropTarget::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) CTagBatchDropTarget::Release() {
    // The count is kept in a local because refs_ must not be read once the object is deleted.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

bool CTagBatchDropTarget::Offers(IDataObject* data, CLIPFORMAT format) const {
    // A format of 0 never counts as offered, so a missing unit format still leaves file lists
    // working.
    if (!data || !format) return false;
    FORMATETC wanted{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data->QueryGetData(&wanted) == S_OK;
}

STDMETHODIMP CTagBatchDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    acceptable_ = dialog_ && (Offers(data, static_cast<CLIPFORMAT>(unitFormat_)) || Offers(data, CF_HDROP));
    if (effect) *effect = acceptable_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

STDMETHODIMP CTagBatchDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    // dialog_ is tested again because Detach may come between DragEnter and this call.
    if (effect) *effect = acceptable_ && dialog_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

STDMETHODIMP CTagBatchDropTarget::DragLeave() { return S_OK; }

STDMETHODIMP CTagBatchDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    if (effect) *effect = DROPEFFECT_NONE;
    if (!dialog_ || !data) return S_OK;
    try {
        // Units go first: data that carries both formats adds the view's selection, and its file
        // list is ignored.
        if (Offers(data, static_cast<CLIPFORMAT>(unitFormat_))) {
            // The dragged units are the view's selection; the data itself is not read.
            dialog_->AddViewSelection();
            if (effect) *effect = DROPEFFECT_COPY;
            return S_OK;
        }
        FORMATETC wanted{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (data->GetData(&wanted, &medium) != S_OK) return S_OK;
        std::vector<std::string> names;
        auto drop = static_cast<HDROP>(medium.hGlobal);
        const UINT count = drop ? ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) : 0;
        for (UINT i = 0; i < count; ++i) {
            // The length leaves out the closing null, so a path of 12 bytes needs a buffer of 13;
            // the resize below drops the extra byte.
            const UINT length = ::DragQueryFileA(drop, i, nullptr, 0);
            std::string name(length + 1, '\0');
            ::DragQueryFileA(drop, i, name.data(), length + 1);
            name.resize(length);
            names.push_back(name);
        }
        ::ReleaseStgMedium(&medium);
        dialog_->AddDropped(names);
        if (effect) *effect = DROPEFFECT_COPY;
    } catch (...) {
        // Nothing crosses back into the platform's drag loop.
    }
    return S_OK;
}
