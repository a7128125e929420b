/*
 * Connects OLE drag and drop to the tree. DragEnter sorts the data object into a kind by the
 * clipboard formats it offers and remembers it, since DragOver and DragLeave get no data object.
 * The tree picks the effect while the pointer moves and carries out the drop. Without a tree or a
 * known kind, the answer is no effect.
 */
#include "tree/TreeDropTarget.h"

#include "tree/DragTree.h"

namespace {

bool Offers(IDataObject* data, UINT format) {
    // A format of 0 stands for none, so a format that was not set matches nothing.
    if (!data || !format) return false;
    FORMATETC etc{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data->QueryGetData(&etc) == S_OK;
}

}  // namespace

// Gives null when memory runs out instead of throwing.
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
    // The count is kept in a local because the members are gone after the delete.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// The order decides when several formats are offered: external wins over internal, and both win
// over a file list.
int CTreeDropTarget::KindOf(IDataObject* data) const {
    if (Offers(data, externalFormat_)) return kExternal;
    if (Offers(data, internalFormat_)) return kInternal;
    if (Offers(data, CF_HDROP)) return kFileList;
    return kNone;
}

DWORD CTreeDropTarget::EffectFor(int kind) {
    // Files dropped from outside are copied into the list: a move would let their source delete
    // the originals once the drop is done.
    return kind == kFileList ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

STDMETHODIMP CTreeDropTarget::DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    // effect is both input and output, so the source's permitted effects are saved before it is
    // overwritten. If the tree answers move (2) and the source allows only copy (1), 2 & 1 gives
    // 0, no effect.
    const DWORD allowed = *effect;
    dragKind_ = KindOf(data);
    *effect = DROPEFFECT_NONE;
    if (!tree_ || dragKind_ == kNone) return S_OK;
    if (dragKind_ != kInternal) tree_->SetDragging(true);
    *effect = tree_->DragOverRows(dragKind_, POINT{point.x, point.y}) & allowed;
    return S_OK;
}

STDMETHODIMP CTreeDropTarget::DragOver(DWORD, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    const DWORD allowed = *effect;
    *effect = DROPEFFECT_NONE;
    if (tree_ && dragKind_ != kNone) *effect = tree_->DragOverRows(dragKind_, POINT{point.x, point.y}) & allowed;
    return S_OK;
}

STDMETHODIMP CTreeDropTarget::DragLeave() {
    if (tree_) tree_->LeaveRows(dragKind_);
    dragKind_ = kNone;
    return S_OK;
}

STDMETHODIMP CTreeDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    // The kind is worked out again from the object actually dropped, not taken from dragKind_.
    const int kind = KindOf(data);
    // Only an effect the source allows: without it the drop does nothing.
    const DWORD answer = EffectFor(kind) & *effect;
    int done = 0;
    if (tree_ && kind != kNone) done = tree_->DropRows(kind, data, answer, POINT{point.x, point.y});
    dragKind_ = kNone;
    *effect = done ? answer : DROPEFFECT_NONE;
    return S_OK;
}
