#pragma once
// A push button: a strip of normal, hover and pressed frames; "OnClick" on release inside.
#include "SkinItem.h"

namespace zirozo {

class ButtonItem : public SkinItem {
public:
    explicit ButtonItem(std::string name, ItemKind kind = ItemKind::Button) : SkinItem(kind, std::move(name)) {}

    bool Configure(const ItemAttributes& attributes) override;
    void Paint(Painter& painter, ItemContext& context) override;
    void AddBitmapFiles(std::vector<std::wstring>& files) const override;
    bool Interactive() const override { return true; }
    void OnRelease(POINT point, bool inside, ItemContext& context, EventList& events) override;

protected:
    // Strip row to draw; a toggle draws its state's row.
    virtual int Row() const { return 0; }

private:
    std::wstring bitmap_;
};

}  // namespace zirozo
