#pragma once
// The platform tree view with what dragging rows needs: the drag state the painter and the
// view read, the drop target and the clipboard formats.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "base/ComPtr.h"
#include "base/Window.h"

class IPlaylistTreeOwner;
class CTreeDropTarget;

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

    // The drop target's handlers, by drag kind (CTreeDropTarget::DragKind); screen points.
    // Over returns the drop effect; drop returns nonzero when the drop was carried out.
    DWORD DragOverRows(int kind, POINT screen);  // CTreeDropTarget::EffectFor(kind) when accepted
    int DropRows(int kind, IDataObject* data, DWORD effect, POINT screen);
    void LeaveRows(int kind);
    // Scrolls one line when y (client) is near the top or bottom edge.
    void AutoScrollOnDrag(int y);
    CTreeDropTarget* DropTarget() const;
    // Revokes the drop target and balances OLE; the tree's destroy handler calls it.
    void RevokeDropTarget();
    void SetDragging(bool on) { dragging_ = on ? 1 : 0; }

protected:
    // Runs the platform's drag loop offering the unit and internal formats; 0 when no drag ran.
    virtual int RunDragLoop();
    // Initialises OLE when needed and registers the drop target on the tree window.
    virtual bool RegisterDropTarget();
    // Node kind of the row's unit (2 a folder); 0 when the row has none.
    virtual int DropNodeKind(HTREEITEM) const { return 0; }

    TREE_DRAG_STATE dragState_;
    base::ComPtr<IDropTarget> dropTarget_;
    bool oleInitialized_ = false;
    UINT unitFormat_ = 0;
    UINT internalFormat_ = 0;
    UINT externalFormat_ = 0;
    int dragging_ = 0;
    IPlaylistTreeOwner* dragOwner_ = nullptr;
};
