/*
 * Draws one frame of a bitmap strip according to pointer state and reports a click when the button
 * is released inside. The column comes from the pushed and hot states, the row from Row(), which
 * lets a derived item reuse the painting.
 */
#include "ButtonItem.h"

namespace zirozo {

bool ButtonItem::Configure(const ItemAttributes& attributes) {
    bitmap_ = attributes.Wide("bitmap");
    return true;
}

void ButtonItem::Paint(Painter& painter, ItemContext& context) {
    const SkinBitmap* bitmap = context.Bitmap(bitmap_);
    if (!bitmap) return;
    RECT dest = Rect(context);
    SIZE frame{dest.right - dest.left, dest.bottom - dest.top};
    // Pressed and under the pointer gives 2, only under it 1, anything else 0. A button held while
    // the pointer is elsewhere thus shows its normal frame.
    int column = pushed() && hot() ? 2 : hot() ? 1 : 0;
    painter.Draw(*bitmap, StripFrame(*bitmap, frame, column, Row()), dest);
}

void ButtonItem::OnRelease(POINT, bool inside, ItemContext&, EventList& events) {
    // The event is only queued in the caller's list here, not sent.
    if (inside) events.push_back({name(), "OnClick", 0, 0});
}

void ButtonItem::AddBitmapFiles(std::vector<std::wstring>& files) const {
    SkinItem::AddBitmapFiles(files);
    files.push_back(bitmap_);
}

}  // namespace zirozo
