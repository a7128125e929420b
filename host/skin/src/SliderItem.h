#pragma once
// A slider: a track stretched between fixed caps and a thumb strip (normal, hover, pressed).
// Vertical (minimum at the top) unless horizontal="1" (minimum at the left). Dragging the
// thumb reports "OnPosChanging"(position, 1) for every new position and (position, 0) when it
// ends; a press on the track pages towards the press, or with jump="1" takes the thumb there
// and drags it (a position slider).
#include "SkinItem.h"

namespace zirozo {

class SliderItem : public SkinItem {
public:
    explicit SliderItem(std::string name) : SkinItem(ItemKind::Slider, std::move(name)) {}

    bool Configure(const ItemAttributes& attributes) override;
    void Paint(Painter& painter, ItemContext& context) override;
    void AddBitmapFiles(std::vector<std::wstring>& files) const override;
    void TakeStateFrom(const SkinItem& previous) override;
    bool Interactive() const override { return true; }
    void OnPress(POINT point, ItemContext& context, EventList& events) override;
    void OnDrag(POINT point, ItemContext& context, EventList& events) override;
    void OnRelease(POINT point, bool inside, ItemContext& context, EventList& events) override;
    void OnCancel(ItemContext& context, EventList& events) override;
    void OnWheel(int delta, ItemContext& context, EventList& events) override;
    INT_PTR Command(ItemContext& context, std::string_view command, INT_PTR first, INT_PTR second,
                    bool& handled) override;

private:
    int ThumbLength(ItemContext& context) const;
    RECT ThumbRect(ItemContext& context) const;
    int PositionAt(int thumb_start, ItemContext& context) const;
    // Along the slider's axis.
    int Along(POINT point) const { return horizontal_ ? point.x : point.y; }
    int Start(const RECT& rect) const { return horizontal_ ? rect.left : rect.top; }
    int Length(const RECT& rect) const { return horizontal_ ? rect.right - rect.left : rect.bottom - rect.top; }
    void SetPosition(int position) { position_ = position < minimum_ ? minimum_ : position > maximum_ ? maximum_ : position; }

    std::wstring track_;
    std::wstring thumb_;
    int track_caps_[2] = {};
    int page_ = 10;
    bool horizontal_ = false;
    bool jump_ = false;
    int minimum_ = 0;
    int maximum_ = 0;
    int position_ = 0;
    bool dragging_ = false;
    int grab_offset_ = 0;
};

}  // namespace zirozo
