/*
 * Keeps a hosted window aligned with the item's rectangle and paints a bitmap while no visible
 * window is there. SetWindow stores the handle and places the window at once; later calls to Place
 * follow changes of layout. The handle is not owned, so it is tested with IsWindow before it is
 * used to draw or move.
 */
#include "PanelItem.h"

namespace zirozo {

bool PanelItem::Configure(const ItemAttributes& attributes) {
    bitmap_ = attributes.Wide("bitmap");
    return true;
}

// Called on the new item during a reload, so that the hosted window survives it. The kind check is
// what makes the cast valid.
void PanelItem::TakeStateFrom(const SkinItem& previous) {
    if (previous.kind() == ItemKind::Panel) window_ = static_cast<const PanelItem&>(previous).window_;
}

void PanelItem::Paint(Painter& painter, ItemContext& context) {
    if (window_ && ::IsWindow(window_) && ::IsWindowVisible(window_)) return;
    if (const SkinBitmap* bitmap = context.Bitmap(bitmap_))
        painter.Draw(*bitmap, RECT{0, 0, bitmap->width, bitmap->height}, Rect(context));
}

void PanelItem::Place(ItemContext& context) {
    if (!window_) return;
    // The window may have been destroyed since SetWindow, so the dead handle is dropped here.
    if (!::IsWindow(window_)) {
        window_ = nullptr;
        return;
    }
    RECT rect = Rect(context);
    // Only a child of the owner is placed in the owner's client coordinates.
    if (::GetAncestor(window_, GA_PARENT) != context.Owner()) return;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // A command from another thread must not wait on the window's thread while the engine is locked.
    if (::GetWindowThreadProcessId(window_, nullptr) != ::GetCurrentThreadId()) flags |= SWP_ASYNCWINDOWPOS;
    ::SetWindowPos(window_, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags);
}

INT_PTR PanelItem::Command(ItemContext& context, std::string_view command, INT_PTR first, INT_PTR second,
                           bool& handled) {
    handled = true;
    if (command == "SetWindow") {
        HWND window = reinterpret_cast<HWND>(first);
        // A dead handle is refused and the current window stays; null is accepted and detaches it.
        if (window && !::IsWindow(window)) return 0;
        window_ = window;
        Place(context);
        return 1;
    }
    if (command == "GetWindow") return reinterpret_cast<INT_PTR>(window_);
    return SkinItem::Command(context, command, first, second, handled);
}

void PanelItem::AddBitmapFiles(std::vector<std::wstring>& files) const {
    SkinItem::AddBitmapFiles(files);
    files.push_back(bitmap_);
}

}  // namespace zirozo
