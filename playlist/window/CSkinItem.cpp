/*
 * Ties an item name to the interface the skin engine gives for it and turns queries into text
 * commands on that interface. Bind has to succeed first; after that IsBound guards each command,
 * so a skin whose handle is gone or has changed yields 0 instead of a call. RaiseEvent goes the
 * other way, straight to the owner window.
 */
#include "window/CSkinItem.h"

BOOL CSkinItem::Bind(CSkinInstance* skin, const char* name) {
    if (!skin || !skin->handle() || !name || !*name) return FALSE;
    skin_ = skin;
    name_ = name;
    item_ = nullptr;
    boundHandle_ = skin->handle();
    skin->Command(name, "QueryInterface", &item_);
    return item_ != nullptr;
}

BOOL CSkinItem::IsBound() const { return skin_ && item_ && skin_->handle() && skin_->handle() == boundHandle_; }

INT_PTR CSkinItem::Command(const char* command, INT_PTR first, INT_PTR second) const {
    if (!IsBound() || !command) return 0;
    return item_->Command(command, first, second);
}

BOOL CSkinItem::GetRect(RECT* rect) const {
    if (!rect) return FALSE;
    *rect = RECT{};
    return Command("GetRect", reinterpret_cast<INT_PTR>(rect)) != 0;
}

BOOL CSkinItem::GetMinSize(SIZE* size) const {
    if (!size) return FALSE;
    *size = SIZE{0, 0};
    return Command("GetMinSize", reinterpret_cast<INT_PTR>(size)) != 0;
}

BOOL CSkinItem::GetFitSize(SIZE* size) const {
    if (!size) return FALSE;
    *size = SIZE{0, 0};
    return Command("GetFitSize", reinterpret_cast<INT_PTR>(size)) != 0;
}

BOOL CSkinItem::PtInResize(POINT clientPoint) const {
    // Stays 0 when the item is not bound, because the command then writes nothing.
    int inside = 0;
    Command("PtInResize", reinterpret_cast<INT_PTR>(&clientPoint), reinterpret_cast<INT_PTR>(&inside));
    return inside != 0;
}

INT_PTR CSkinItem::SetRange(int minimum, int maximum) const {
    // A reversed range collapses: 10 to 3 is sent as 0 to 0.
    if (maximum < minimum) minimum = maximum = 0;
    return Command("SetRange", minimum, maximum);
}

LRESULT CSkinItem::RaiseEvent(const char* event, INT32 first, INT32 second) const {
    HWND owner = skin_ ? skin_->owner() : nullptr;
    if (!owner || !::IsWindow(owner) || name_.empty()) return 0;
    SKIN_EVENT_INFO info{event, first, second};
    // SendMessage returns only after the owner has handled the event, so the local info outlives
    // its use.
    return ::SendMessageA(owner, ZIROZO_EVENT_MESSAGE, reinterpret_cast<WPARAM>(name_.c_str()),
                          reinterpret_cast<LPARAM>(&info));
}
