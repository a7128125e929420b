#pragma once
// An area that hosts a child window of the owner ("SetWindow") and keeps it on its
// rectangle; without a window it shows its optional bitmap.
#include "SkinItem.h"

namespace zirozo {

class PanelItem : public SkinItem {
public:
    explicit PanelItem(std::string name) : SkinItem(ItemKind::Panel, std::move(name)) {}

    bool Configure(const ItemAttributes& attributes) override;
    void Paint(Painter& painter, ItemContext& context) override;
    void AddBitmapFiles(std::vector<std::wstring>& files) const override;
    void TakeStateFrom(const SkinItem& previous) override;
    void Place(ItemContext& context) override;
    INT_PTR Command(ItemContext& context, std::string_view command, INT_PTR first, INT_PTR second,
                    bool& handled) override;

private:
    std::wstring bitmap_;
    HWND window_ = nullptr;
};

}  // namespace zirozo
