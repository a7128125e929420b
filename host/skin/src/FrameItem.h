#pragma once
// "MainFrame": the window's face, its resize grip and its size limits.
#include "SkinItem.h"

namespace zirozo {

class FrameItem : public SkinItem {
public:
    explicit FrameItem(std::string name) : SkinItem(ItemKind::Frame, std::move(name)) {}

    SIZE design_size() const { return design_; }
    // The face covers the whole client area, whatever the window's size.
    RECT Rect(const ItemContext& context) const override;
    bool Configure(const ItemAttributes& attributes) override;
    void Paint(Painter& painter, ItemContext& context) override;
    void AddBitmapFiles(std::vector<std::wstring>& files) const override;
    INT_PTR Command(ItemContext& context, std::string_view command, INT_PTR first, INT_PTR second,
                    bool& handled) override;

private:
    SIZE design_{};
    SIZE minimum_{};
    bool fixed_ = false;
    std::wstring face_;
    int margins_[4] = {};
    AnchoredRect grip_;
    bool has_grip_ = false;
};

}  // namespace zirozo
