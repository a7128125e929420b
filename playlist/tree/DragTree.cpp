/*
 * Runs both sides of drag and drop for a tree control: it starts OLE drags of its own rows, and
 * judges and carries out drops on them. BeginDrag notes the dragged row in dragState_ and stays in
 * RunDragLoop until the drag ends. DragOverRows keeps the target row and insertion mark in the
 * same state, and DropRows passes a copy of it to the owner. The dragged row is not in the data
 * object, which carries just a marker and a zero, so dragState_.source must last as long as the
 * drag.
 */
#include "tree/DragTree.h"

#include <cstring>

#include "tree/DragSource.h"
#include "tree/PlaylistTreeOwner.h"
#include "tree/TreeDropTarget.h"

namespace {

constexpr char kDropSourceMarker[] = "Mavrin_Playlist_DropSource";
constexpr int kEdgeBand = 20;   // auto-scroll band at the top and bottom edges
constexpr int kAboveBand = 5;   // the top pixels of a row that mean "above"
constexpr int kFolderNode = 2;

}  // namespace

CDragTree::CDragTree() = default;

CDragTree::~CDragTree() { RevokeDropTarget(); }

// The formats are registered first because RegisterDropTarget passes them on. The result is 1 even
// when no drop target could be set up, for instance without a window; a later call then tries
// again.
int CDragTree::Initialize(IPlaylistTreeOwner* view) {
    dragOwner_ = view;
    unitFormat_ = ::RegisterClipboardFormatA(kUnitFormatName);
    internalFormat_ = ::RegisterClipboardFormatA(kInternalFormatName);
    externalFormat_ = ::RegisterClipboardFormatA(kExternalFormatName);
    if (!dropTarget_) RegisterDropTarget();
    return 1;
}

bool CDragTree::RegisterDropTarget() {
    if (!hwnd()) return false;
    // The host's thread may have OLE already (S_FALSE); each success is balanced at revoke.
    if (!oleInitialized_) oleInitialized_ = SUCCEEDED(::OleInitialize(nullptr));
    auto target = base::ComPtr<CTreeDropTarget>::Attach(CTreeDropTarget::New());
    if (!target) return false;
    if (FAILED(::RegisterDragDrop(hwnd(), target.get()))) return false;
    target->SetOwner(this, unitFormat_, internalFormat_, externalFormat_);
    dropTarget_ = base::ComPtr<IDropTarget>::Attach(target.detach());
    return true;
}

// RegisterDropTarget stores a CTreeDropTarget in this pointer, which makes the downcast valid.
CTreeDropTarget* CDragTree::DropTarget() const { return static_cast<CTreeDropTarget*>(dropTarget_.get()); }

// OleUninitialize comes last because revoking the window and releasing the target still need OLE.
// A second call does nothing, as the pointer and the flag are both reset.
void CDragTree::RevokeDropTarget() {
    if (dropTarget_) {
        DropTarget()->Detach();
        if (hwnd()) ::RevokeDragDrop(hwnd());
        dropTarget_.reset();
    }
    if (oleInitialized_) {
        oleInitialized_ = false;
        ::OleUninitialize();
    }
}

LRESULT CDragTree::BeginDrag(WPARAM, LPARAM lp) {
    const auto* info = reinterpret_cast<const NMTREEVIEWA*>(lp);
    SetDragging(true);
    // Must come before the assignment below, which writes into the state being reset.
    ClearDragState();
    dragState_.source = info ? info->itemNew.hItem : nullptr;
    RunDragLoop();
    SetDragging(false);
    return 0;
}

// Returns 0 when the drag could not start, and 1 once DoDragDrop has returned, whether by a drop
// or a cancel.
int CDragTree::RunDragLoop() {
    auto data = base::ComPtr<CDragDataObject>::Attach(CDragDataObject::New());
    auto source = base::ComPtr<CDragDropSource>::Attach(CDragDropSource::New());
    if (!data || !source) return 0;
    const DWORD zero = 0;
    if (!data->OfferBytes(unitFormat_, kDropSourceMarker, sizeof(kDropSourceMarker)) ||
        !data->OfferBytes(internalFormat_, &zero, sizeof(zero)))
        return 0;
    DWORD effect = DROPEFFECT_NONE;
    ::DoDragDrop(data.get(), source.get(), DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    return 1;
}

void CDragTree::AutoScrollOnDrag(int y) {
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    WPARAM code;
    // Each band reaches 20 pixels to both sides of its edge: in a client area 300 high, y from -19
    // to 19 scrolls up and from 281 to 319 down.
    if (client.top - kEdgeBand < y && y < client.top + kEdgeBand)
        code = SB_LINEUP;
    else if (client.bottom - kEdgeBand < y && y < client.bottom + kEdgeBand)
        code = SB_LINEDOWN;
    else
        return;
    ::ImageList_DragShowNolock(FALSE);
    // The drag image is hidden around the scroll, since moving rows beneath a visible one would
    // leave traces of it.
    Send(WM_VSCROLL, code, 0);
    ::ImageList_DragShowNolock(TRUE);
    if (dragOwner_) dragOwner_->RaiseSkinEvent("OnPosChanged", ::GetScrollPos(hwnd(), SB_VERT), 0);
}

// Returns the effect to show, DROPEFFECT_NONE for a refusal, and records target and mark in
// dragState_ for painting and for DropRows.
DWORD CDragTree::DragOverRows(int kind, POINT screen) {
    POINT client = screen;
    ::ScreenToClient(hwnd(), &client);
    TVHITTESTINFO hit{};
    hit.pt = client;
    HTREEITEM row = reinterpret_cast<HTREEITEM>(Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (dragging_) AutoScrollOnDrag(client.y);

    bool accepted = true;
    const bool busy = dragOwner_ && dragOwner_->IsBusy();
    switch (kind) {
    case CTreeDropTarget::kFileList:
        accepted = (!dragOwner_ || dragOwner_->CanDropOn(row, 0)) && !busy;
        break;
    case CTreeDropTarget::kInternal:
        accepted = (!dragOwner_ || dragOwner_->CanDropOn(row, 1)) && !busy;
        break;
    case CTreeDropTarget::kExternal:
        // Unlike the other two kinds, this one is not refused while the owner is busy.
        accepted = !dragOwner_ || dragOwner_->CanDropOn(row, 0);
        break;
    default:
        return DROPEFFECT_NONE;
    }
    if (!accepted) {
        // A refused place and the empty area both leave a null target; only the returned effect
        // tells them apart.
        dragState_.target = nullptr;
        Invalidate(false);
        return DROPEFFECT_NONE;
    }

    dragState_.target = row;
    const int nodeKind = row ? DropNodeKind(row) : 0;
    RECT label{};
    if (row) {
        std::memcpy(&label, &row, sizeof(row));  // TVM_GETITEMRECT takes the item in the rectangle
        Send(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
    }
    const int top = label.top;
    const int y = client.y;
    // At top 0 each y up to 5 counts as above, negative ones included. Without a row the rectangle
    // stays zero, so the same test covers the empty area.
    const bool touchingTop = top == 0 && y <= kAboveBand;
    bool above = touchingTop;
    if (kind != CTreeDropTarget::kExternal) above = above || (top <= y && y < top + kAboveBand);
    // For a row with top 40, y from 40 to 44 gives mark 1, and lower down 2 on a folder node or 3
    // otherwise. External data gets 1 only through touchingTop.
    dragState_.mark = above ? 1 : (nodeKind == kFolderNode ? 2 : 3);
    Invalidate(false);
    return CTreeDropTarget::EffectFor(kind);
}

void CDragTree::LeaveRows(int kind) {
    Send(TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    Invalidate(false);
    // An internal drag goes on outside the window and may return, so its source is kept and only
    // the target is dropped.
    if (kind == CTreeDropTarget::kInternal)
        dragState_.target = nullptr;
    else
        ClearDragState();
}

int CDragTree::DropRows(int kind, IDataObject* data, DWORD effect, POINT screen) {
    Invalidate(false);
    // The last position decides: a refused place or a busy view takes no drop, where the
    // state left by an earlier refusal would otherwise move rows to the end of the list.
    const bool accepted = DragOverRows(kind, screen) != DROPEFFECT_NONE;
    Invalidate(false);
    const bool copyOrMove = (effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE)) != 0;
    // Copied after DragOverRows, so it holds the final target and mark.
    const TREE_DRAG_STATE drop = dragState_;
    int result = 1;
    switch (kind) {
    case CTreeDropTarget::kExternal:
        if (copyOrMove && accepted) {
            FORMATETC etc{static_cast<CLIPFORMAT>(externalFormat_), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
            STGMEDIUM medium{};
            if (data && SUCCEEDED(data->GetData(&etc, &medium))) {
                DWORD value = 0;
                // The block comes from the data's provider and may be smaller than a DWORD; the
                // owner is then told 0.
                if (::GlobalSize(medium.hGlobal) >= sizeof(DWORD)) {
                    if (const void* p = ::GlobalLock(medium.hGlobal)) {
                        value = *static_cast<const DWORD*>(p);
                        ::GlobalUnlock(medium.hGlobal);
                    }
                }
                ::ReleaseStgMedium(&medium);
                if (dragOwner_) dragOwner_->ExternalDropped(drop.target, value);
            }
        }
        break;
    case CTreeDropTarget::kInternal:
        // A row dropped on itself moves nothing.
        if (copyOrMove && drop.source == drop.target)
            result = 0;
        else if (copyOrMove && accepted && dragOwner_)
            dragOwner_->MoveSelection(drop);
        else if (!accepted)
            result = 0;
        break;
    case CTreeDropTarget::kFileList:
        // Files from outside have no source row, so over the empty area both are null. Without the
        // second test that would pass for a drop of a row on itself.
        if (copyOrMove && (drop.source != drop.target || (!drop.source && !drop.target))) {
            if (!accepted) {
                result = 0;
                break;
            }
            FORMATETC etc{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
            STGMEDIUM medium{};
            if (data && SUCCEEDED(data->GetData(&etc, &medium))) {
                // The HDROP belongs to the medium and is released right after the call, so the
                // owner must neither keep nor free it.
                if (dragOwner_) dragOwner_->InsertDropped(static_cast<HDROP>(medium.hGlobal), drop);
                ::ReleaseStgMedium(&medium);
            }
        } else if (copyOrMove) {
            result = 0;
        }
        break;
    default:
        result = 0;
        break;
    }
    ClearDragState();
    return result;
}
