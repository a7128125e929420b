#include "tree/TreeDropTarget.h"

#include "tree/DragTree.h"

namespace {

bool Offers(IDataObject* data, UINT format) {
    if (!data || !format) return false;
    FORMATETC etc{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data->QueryGetData(&etc) == S_OK;
}

}  // namespace

CTreeDropTarget* CTreeDropTarget::New() { return new (std::nothrow) CTreeDropTarget(); }

void CTreeDropTarget::SetOwner(CDragTree* tree, UINT unitFormat, UINT internalFormat, UINT externalFormat) {
    tree_ = tree;
    unitFormat_ = unitFormat;
    internalFormat_ = internalFormat;
    externalFormat_ = externalFormat;
}

STDMETHODIMP CTreeDropTarget::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDropTarget) {
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTreeDropTarget::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) CTreeDropTarget::Release() {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

int CTreeDropTarget::KindOf(IDataObject* data) const {
    if (Offers(data, externalFormat_)) return kExternal;
    if (Offers(data, internalFormat_)) return kInternal;
    if (Offers(data, CF_HDROP)) return kFileList;
    return kNone;
}

STDMETHODIMP CTreeDropTarget::DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    dragKind_ = KindOf(data);
    *effect = DROPEFFECT_NONE;
    if (!tree_ || dragKind_ == kNone) return S_OK;
    if (dragKind_ != kInternal) tree_->SetDragging(true);
    *effect = tree_->DragOverRows(dragKind_, POINT{point.x, point.y});
    return S_OK;
}

STDMETHODIMP CTreeDropTarget::DragOver(DWORD, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    if (tree_ && dragKind_ != kNone) *effect = tree_->DragOverRows(dragKind_, POINT{point.x, point.y});
    return S_OK;
}

STDMETHODIMP CTreeDropTarget::DragLeave() {
    if (tree_) tree_->LeaveRows(dragKind_);
    dragKind_ = kNone;
    return S_OK;
}

STDMETHODIMP CTreeDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    const int kind = KindOf(data);
    int done = 0;
    if (tree_ && kind != kNone) done = tree_->DropRows(kind, data, *effect, POINT{point.x, point.y});
    dragKind_ = kNone;
    *effect = done ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    return S_OK;
}
