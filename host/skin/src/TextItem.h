#pragma once
// One line of text in the skin's font and colour, set by the program ("SetText").
#include "SkinItem.h"
#include "base/Gdi.h"

namespace zirozo {

class TextItem : public SkinItem {
public:
    explicit TextItem(std::string name) : SkinItem(ItemKind::Text, std::move(name)) {}

    bool Configure(const ItemAttributes& attributes) override;
    void Paint(Painter& painter, ItemContext& context) override;
    void TakeStateFrom(const SkinItem& previous) override;
    INT_PTR Command(ItemContext& context, std::string_view command, INT_PTR first, INT_PTR second,
                    bool& handled) override;

private:
    std::string text_;
    COLORREF color_ = RGB(255, 255, 255);
    UINT align_ = DT_LEFT;
    base::UniqueFont font_;
    bool set_by_program_ = false;
};

}  // namespace zirozo
