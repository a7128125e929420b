#pragma once
// A button with states (0 off, 1 on): a click moves to the next state and reports
// "OnClick"(1, new state), which a caller can apply as an explicit value.
#include "ButtonItem.h"

namespace zirozo {

class ToggleItem : public ButtonItem {
public:
    explicit ToggleItem(std::string name) : ButtonItem(std::move(name), ItemKind::Toggle) {}

    bool Configure(const ItemAttributes& attributes) override;
    void TakeStateFrom(const SkinItem& previous) override;
    void OnRelease(POINT point, bool inside, ItemContext& context, EventList& events) override;
    INT_PTR Command(ItemContext& context, std::string_view command, INT_PTR first, INT_PTR second,
                    bool& handled) override;

protected:
    int Row() const override { return index_; }

private:
    int states_ = 2;
    int index_ = 0;
};

}  // namespace zirozo
