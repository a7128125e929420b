#include "tree/DragTree.h"

CDragTree::CDragTree() = default;

CDragTree::~CDragTree() {
    if (dropTarget_ && IsWindow()) ::RevokeDragDrop(hwnd());
}

int CDragTree::Initialize(IPlaylistTreeOwner* view) {
    dragOwner_ = view;
    unitFormat_ = ::RegisterClipboardFormatA(kUnitFormatName);
    internalFormat_ = ::RegisterClipboardFormatA(kInternalFormatName);
    externalFormat_ = ::RegisterClipboardFormatA(kExternalFormatName);
    // OLE and the drop target come in here.
    RegisterDropTarget();
    return 1;
}

LRESULT CDragTree::BeginDrag(WPARAM, LPARAM lp) {
    const auto* info = reinterpret_cast<const NMTREEVIEWA*>(lp);
    SetDragging(true);
    ClearDragState();
    dragState_.source = info ? info->itemNew.hItem : nullptr;
    RunDragLoop();
    SetDragging(false);
    return 0;
}
