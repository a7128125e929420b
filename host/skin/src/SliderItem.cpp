/*
 * Maps a position within a range to a thumb on a track and back again. ThumbRect turns the
 * position into pixels for painting and hit testing, and PositionAt does the reverse while
 * dragging. OnPress decides whether a drag starts; OnDrag, OnRelease and OnCancel do nothing
 * unless one is running. Mouse and wheel changes queue events, while commands change the position
 * silently.
 */
#include "SliderItem.h"

#include <algorithm>

namespace zirozo {

bool SliderItem::Configure(const ItemAttributes& attributes) {
    track_ = attributes.Wide("track");
    thumb_ = attributes.Wide("thumb");
    attributes.Ints("margins", track_caps_, 2);
    int page = 0;
    // A missing, zero or negative page keeps the current step.
    if (attributes.Int("page", page) && page > 0) page_ = page;
    int flag = 0;
    horizontal_ = attributes.Int("horizontal", flag) && flag != 0;
    flag = 0;
    jump_ = attributes.Int("jump", flag) && flag != 0;
    return true;
}

// Only range and position carry over; bitmaps, page size and direction come from the new
// description.
void SliderItem::TakeStateFrom(const SkinItem& previous) {
    if (previous.kind() != ItemKind::Slider) return;
    const auto& old = static_cast<const SliderItem&>(previous);
    minimum_ = old.minimum_;
    maximum_ = old.maximum_;
    position_ = old.position_;
}

// Size along the axis: a horizontal strip 96 pixels wide gives 32. Without a bitmap the thumb is
// as long as the track is thick. The cap at the track length keeps the travel from going negative.
int SliderItem::ThumbLength(ItemContext& context) const {
    RECT rect = Rect(context);
    const SkinBitmap* thumb = context.Bitmap(thumb_);
    // The strip holds three frames side by side.
    int length = thumb ? (horizontal_ ? thumb->width / 3 : thumb->height)
                       : (horizontal_ ? rect.bottom - rect.top : rect.right - rect.left);
    return std::min<int>(length, Length(rect));
}

RECT SliderItem::ThumbRect(ItemContext& context) const {
    RECT rect = Rect(context);
    int thumb = ThumbLength(context);
    int travel = Length(rect) - thumb;
    int start = Start(rect);
    // With an empty range or no room to travel the thumb stays at the start. Otherwise range 0 to
    // 100, position 25 and travel 180 put it 45 pixels along.
    if (maximum_ > minimum_ && travel > 0)
        start += static_cast<int>(static_cast<long long>(position_ - minimum_) * travel / (maximum_ - minimum_));
    if (horizontal_) return RECT{start, rect.top, start + thumb, rect.bottom};
    return RECT{rect.left, start, rect.right, start + thumb};
}

// Inverse of ThumbRect. Adding half the travel rounds to the nearest position, which makes up for
// the truncation there: with range 0 to 100 and travel 180, position 26 is drawn at 46 and reads
// back as 26, where plain division would give 25.
int SliderItem::PositionAt(int thumb_start, ItemContext& context) const {
    RECT rect = Rect(context);
    int travel = Length(rect) - ThumbLength(context);
    if (maximum_ <= minimum_ || travel <= 0) return minimum_;
    long long offset = std::clamp<long long>(thumb_start - Start(rect), 0, travel);
    long long span = static_cast<long long>(maximum_) - minimum_;
    return minimum_ + static_cast<int>((offset * span + travel / 2) / travel);
}

void SliderItem::Paint(Painter& painter, ItemContext& context) {
    RECT rect = Rect(context);
    if (const SkinBitmap* track = context.Bitmap(track_)) {
        const RECT whole{0, 0, track->width, track->height};
        if (horizontal_) {
            const int margins[4] = {track_caps_[0], 0, track_caps_[1], 0};
            painter.DrawNineSlice(*track, whole, margins, rect);
        } else {
            painter.DrawThreeSliceVertical(*track, whole, track_caps_[0], track_caps_[1], rect);
        }
    }
    if (const SkinBitmap* thumb = context.Bitmap(thumb_)) {
        RECT dest = ThumbRect(context);
        // Follows the drag and not the press, so paging on the track does not show the pressed
        // thumb.
        int column = dragging_ ? 2 : hot() ? 1 : 0;
        painter.Draw(*thumb, StripFrame(*thumb, SIZE{dest.right - dest.left, dest.bottom - dest.top}, column, 0),
                     dest);
    }
}

void SliderItem::OnPress(POINT point, ItemContext& context, EventList& events) {
    RECT thumb = ThumbRect(context);
    const int thumb_start = horizontal_ ? thumb.left : thumb.top;
    if (RectHasPoint(thumb, point)) {
        dragging_ = true;
        // OnDrag subtracts this distance, so the thumb keeps its place under the pointer instead
        // of jumping to it.
        grab_offset_ = Along(point) - thumb_start;
        return;
    }
    if (jump_) {
        // The thumb's middle goes under the press, and the press drags it on from there.
        dragging_ = true;
        grab_offset_ = ThumbLength(context) / 2;
        OnDrag(point, context, events);
        return;
    }
    // SetPosition limits the step to the range, so paging at either end changes nothing and sends
    // no event.
    int before = position_;
    SetPosition(Along(point) < thumb_start ? position_ - page_ : position_ + page_);
    if (position_ != before) events.push_back({name(), "OnPosChanging", position_, 0});
}

void SliderItem::OnDrag(POINT point, ItemContext& context, EventList& events) {
    if (!dragging_) return;
    int position = PositionAt(Along(point) - grab_offset_, context);
    // Pointer moves too small to reach another position stay silent.
    if (position == position_) return;
    position_ = position;
    events.push_back({name(), "OnPosChanging", position_, 1});
}

void SliderItem::OnRelease(POINT point, bool, ItemContext& context, EventList& events) {
    if (!dragging_) return;
    // The release point counts as a last move and may queue its own event before the closing one,
    // which goes out even when the position did not change.
    OnDrag(point, context, events);
    dragging_ = false;
    events.push_back({name(), "OnPosChanging", position_, 0});
}

// Ends the drag where it stands; the position from before the press is not restored.
void SliderItem::OnCancel(ItemContext&, EventList& events) {
    if (!dragging_) return;
    dragging_ = false;
    events.push_back({name(), "OnPosChanging", position_, 0});
}

void SliderItem::OnWheel(int delta, ItemContext&, EventList& events) {
    // Three positions a notch, as a list scrolls three lines.
    int steps = delta * 3 / WHEEL_DELTA;
    // Fine wheels send less than a notch: 30 units give 30 * 3 / 120 = 0, which becomes one step.
    if (steps == 0 && delta != 0) steps = delta > 0 ? 1 : -1;
    int before = position_;
    // Turning the wheel away from the user moves up, or to the right.
    SetPosition(horizontal_ ? position_ + steps : position_ - steps);
    if (position_ != before) events.push_back({name(), "OnPosChanging", position_, 0});
}

INT_PTR SliderItem::Command(ItemContext& context, std::string_view command, INT_PTR first, INT_PTR second,
                            bool& handled) {
    handled = true;
    if (command == "SetRange") {
        int low = static_cast<int>(first), high = static_cast<int>(second);
        // A reversed range collapses to 0..0.
        if (high < low) low = high = 0;
        minimum_ = low;
        maximum_ = high;
        // Pulls the old position into the new range.
        SetPosition(position_);
        return 1;
    }
    if (command == "SetPos") {
        SetPosition(static_cast<int>(first));
        return 1;
    }
    if (command == "GetPos") return position_;
    if (command == "GetRange") {
        // Either pointer may be null when the caller wants only one end.
        if (auto* low = reinterpret_cast<int*>(first)) *low = minimum_;
        if (auto* high = reinterpret_cast<int*>(second)) *high = maximum_;
        return 1;
    }
    return SkinItem::Command(context, command, first, second, handled);
}

void SliderItem::AddBitmapFiles(std::vector<std::wstring>& files) const {
    SkinItem::AddBitmapFiles(files);
    files.push_back(track_);
    files.push_back(thumb_);
}

}  // namespace zirozo
