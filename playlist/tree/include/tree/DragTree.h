#pragma once
// The platform tree view with what dragging rows needs: the drag state the painter and the
// view read, the drop target and the clipboard formats.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "base/ComPtr.h"
#include "base/Window.h"

class IPlaylistTreeOwner;

// Where a drop would land; handed to the view as the drop description.
struct TREE_DRAG_STATE {
    HTREEITEM source = nullptr;  // row whose drag started in this tree
    HTREEITEM target = nullptr;  // row under the pointer, null when refused
    int mark = 0;                // 1 above, 2 onto (folder), 3 below the target; 0 none
};

class CDragTree : public base::Window {
public:
    static constexpr const char* kUnitFormatName = "Mavrin_Unit_Clipboard_type";
    static constexpr const char* kInternalFormatName = "Mavrin_Internal_Unit_Clipboard_type";
    static constexpr const char* kExternalFormatName = "Mavrin_External_Unit_Clipboard_type";

    CDragTree();
    ~CDragTree() override;

    // Stores the view, registers the formats and the drop target. Returns 1.
    int Initialize(IPlaylistTreeOwner* view);

    const TREE_DRAG_STATE& DragState() const { return dragState_; }
    void ClearDragState() { dragState_ = TREE_DRAG_STATE{}; }
    bool IsDragging() const { return dragging_ != 0; }
    UINT UnitFormat() const { return unitFormat_; }
    UINT InternalFormat() const { return internalFormat_; }
    UINT ExternalFormat() const { return externalFormat_; }
    IPlaylistTreeOwner* DragOwner() const { return dragOwner_; }

    // A left press on a row became a drag (reflected TVN_BEGINDRAG).
    LRESULT BeginDrag(WPARAM, LPARAM);

protected:
    // Runs the platform's drag loop for the rows being dragged; none yet.
    virtual void RunDragLoop() {}
    // Registers the drop target on the tree window; none yet.
    virtual bool RegisterDropTarget() { return false; }
    void SetDragging(bool on) { dragging_ = on ? 1 : 0; }

    TREE_DRAG_STATE dragState_;
    base::ComPtr<IDropTarget> dropTarget_;
    UINT unitFormat_ = 0;
    UINT internalFormat_ = 0;
    UINT externalFormat_ = 0;
    int dragging_ = 0;
    IPlaylistTreeOwner* dragOwner_ = nullptr;
};
