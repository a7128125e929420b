/*
 * Steps an index through a fixed number of states when the mouse is released inside the item.
 * Clamping or wrapping at every change keeps it below the state count.
 */
#include "ToggleItem.h"

#include <algorithm>

namespace zirozo {

bool ToggleItem::Configure(const ItemAttributes& attributes) {
    int states = 2;
    if (attributes.Int("states", states)) states_ = std::clamp(states, 2, 16);
    return ButtonItem::Configure(attributes);
}

void ToggleItem::TakeStateFrom(const SkinItem& previous) {
    // The new skin may have fewer states: index 3 becomes 1 when only two remain.
    if (previous.kind() == ItemKind::Toggle)
        index_ = std::clamp(static_cast<const ToggleItem&>(previous).index_, 0, states_ - 1);
}

void ToggleItem::OnRelease(POINT, bool inside, ItemContext&, EventList& events) {
    if (!inside) return;
    index_ = (index_ + 1) % states_;
    events.push_back({name(), "OnClick", 1, index_});
}

INT_PTR ToggleItem::Command(ItemContext& context, std::string_view command, INT_PTR first, INT_PTR second,
                            bool& handled) {
    handled = true;
    if (command == "SetIndex") {
        // Clamped before narrowing, so a huge value gives the last state.
        index_ = static_cast<int>(std::clamp<INT_PTR>(first, 0, states_ - 1));
        return 1;
    }
    if (command == "GetIndex") return index_;
    return ButtonItem::Command(context, command, first, second, handled);
}

}  // namespace zirozo
