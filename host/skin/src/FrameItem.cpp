/*
 * Paints the window background as a nine-slice image across the whole client area and answers
 * queries about its size, limits and resize grip. Configure runs first and fills the fields that
 * painting, bitmap listing and the commands read later. Commands not recognised here go on to
 * SkinItem::Command, which sets the handled flag itself.
 */
#include "FrameItem.h"

namespace zirozo {

RECT FrameItem::Rect(const ItemContext& context) const {
    SIZE size = context.ReferenceSize();
    return RECT{0, 0, size.cx, size.cy};
}

bool FrameItem::Configure(const ItemAttributes& attributes) {
    int width = 0, height = 0;
    // A missing, malformed or non-positive size refuses the item before any field has changed.
    if (!attributes.Int("width", width) || !attributes.Int("height", height) || width <= 0 || height <= 0)
        return false;
    design_ = {width, height};
    int min_width = 0, min_height = 0;
    attributes.Int("minWidth", min_width);
    attributes.Int("minHeight", min_height);
    minimum_ = {min_width > 0 ? min_width : 0, min_height > 0 ? min_height : 0};
    int fixed = 0;
    fixed_ = attributes.Int("fixed", fixed) && fixed != 0;
    face_ = attributes.Wide("face");
    // The result is ignored, so a short list such as "4,5" still sets the left and top margins.
    attributes.Ints("margins", margins_, 4);
    std::string grip = attributes.Text("grip");
    has_grip_ = ParseAnchoredRect(grip, grip_);
    return true;
}

void FrameItem::Paint(Painter& painter, ItemContext& context) {
    RECT dest = Rect(context);
    // A theme face wins over the face named in the skin.
    const SkinBitmap* face = context.ThemeFace();
    if (!face) face = context.Bitmap(face_);
    if (!face) return;
    painter.DrawNineSlice(*face, RECT{0, 0, face->width, face->height}, margins_, dest);
}

INT_PTR FrameItem::Command(ItemContext& context, std::string_view command, INT_PTR first, INT_PTR second,
                           bool& handled) {
    handled = true;
    // Answers with the design size at the origin, where the base class would give the current
    // rectangle.
    if (command == "GetRect") {
        auto* rect = reinterpret_cast<RECT*>(first);
        if (!rect) return 0;
        *rect = RECT{0, 0, design_.cx, design_.cy};
        return 1;
    }
    if (command == "PtInResize") {
        const auto* point = reinterpret_cast<const POINT*>(first);
        // The grip is resolved at the current size: "-16,-16,16,16" in an 800x600 client covers x
        // 784 to 799 and y 584 to 599.
        int inside = point && has_grip_ && RectHasPoint(grip_.Resolve(context.ReferenceSize()), *point) ? 1 : 0;
        if (auto* out = reinterpret_cast<int*>(second)) *out = inside;
        return inside;
    }
    // A frame that is not fixed reports a fit size of 0x0.
    if (command == "GetMinSize" || command == "GetFitSize") {
        auto* size = reinterpret_cast<SIZE*>(first);
        if (!size) return 0;
        *size = command == "GetMinSize" ? minimum_ : (fixed_ ? design_ : SIZE{0, 0});
        return 1;
    }
    return SkinItem::Command(context, command, first, second, handled);
}

void FrameItem::AddBitmapFiles(std::vector<std::wstring>& files) const {
    SkinItem::AddBitmapFiles(files);
    files.push_back(face_);
}

}  // namespace zirozo
