#pragma once
// One named item of a skin: its kind, anchored rectangle, typed values, drawing, mouse
// behaviour and commands. One derived class per kind.
#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "BitmapCache.h"
#include "Geometry.h"
#include "Painter.h"

namespace zirozo {

enum class ItemKind { Frame, Button, Toggle, Slider, Text, Panel };

// What an item needs of the engine that owns it.
class ItemContext {
public:
    virtual SIZE ReferenceSize() const = 0;
    virtual HWND Owner() const = 0;
    virtual const SkinBitmap* Bitmap(const std::wstring& file) = 0;
    virtual const SkinBitmap* ThemeFace() = 0;

protected:
    ~ItemContext() = default;
};

// An event an item wants raised; the engine sends it once it has left its own state.
struct PendingEvent {
    std::string item;
    const char* event;
    int first;
    int second;
};
using EventList = std::vector<PendingEvent>;

// Attributes of one element of the skin description, keyed by lower-case name.
class ItemAttributes {
public:
    void Set(std::string name, std::wstring value);
    const std::wstring* Find(std::string_view name) const;
    std::wstring Wide(std::string_view name) const;
    std::string Text(std::string_view name) const;  // ANSI code page
    bool Int(std::string_view name, int& out) const;
    bool Color(std::string_view name, COLORREF& out) const;
    // Up to `count` comma-separated integers; false unless exactly `count` were given.
    bool Ints(std::string_view name, int* out, int count) const;

private:
    std::map<std::string, std::wstring, std::less<>> values_;
};

struct ItemValue {
    enum class Type { Number, Bitmap } type = Type::Number;
    int number = 0;  // ints and colours (COLORREF)
    std::wstring file;
};

// Case-insensitive key for item and value names.
std::string NameKey(std::string_view name);

class SkinItem {
public:
    SkinItem(ItemKind kind, std::string name) : kind_(kind), name_(std::move(name)), key_(NameKey(name_)) {}
    virtual ~SkinItem() = default;
    SkinItem(const SkinItem&) = delete;
    SkinItem& operator=(const SkinItem&) = delete;

    ItemKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    const std::string& key() const { return key_; }  // NameKey(name())
    bool visible() const { return visible_; }
    void set_anchor(const AnchoredRect& anchor) { anchor_ = anchor; }
    virtual RECT Rect(const ItemContext& context) const { return anchor_.Resolve(context.ReferenceSize()); }

    // Kind-specific attributes; false rejects the item.
    virtual bool Configure(const ItemAttributes& attributes) { return true; }
    void AddValue(std::string_view name, ItemValue value);
    const ItemValue* FindValue(std::string_view name) const;

    virtual void Paint(Painter& painter, ItemContext& context) {}
    // The bitmap files the item draws or hands out, relative to the skin folder.
    virtual void AddBitmapFiles(std::vector<std::wstring>& files) const;
    // Keeps what the program set on the item of the same name before a reload.
    virtual void TakeStateFrom(const SkinItem& previous) {}
    // After the window or the item moved.
    virtual void Place(ItemContext& context) {}

    // Mouse. Only interactive items are hovered and pressed.
    virtual bool Interactive() const { return false; }
    // Visual state; true when it changed (the item needs repainting).
    bool SetMouseState(bool hot, bool pushed);
    virtual void OnPress(POINT point, ItemContext& context, EventList& events) {}
    virtual void OnDrag(POINT point, ItemContext& context, EventList& events) {}
    virtual void OnRelease(POINT point, bool inside, ItemContext& context, EventList& events) {}
    virtual void OnCancel(ItemContext& context, EventList& events) {}
    // Wheel turned over the item, in WHEEL_DELTA units (positive: away from the user).
    virtual void OnWheel(int delta, ItemContext& context, EventList& events) {}

    // One command; `handled` false when this item does not know it.
    virtual INT_PTR Command(ItemContext& context, std::string_view command, INT_PTR first, INT_PTR second,
                            bool& handled);

protected:
    bool hot() const { return hot_; }
    bool pushed() const { return pushed_; }
    const AnchoredRect& anchor() const { return anchor_; }

private:
    ItemKind kind_;
    std::string name_;
    std::string key_;
    AnchoredRect anchor_;
    bool visible_ = true;
    bool hot_ = false;
    bool pushed_ = false;
    std::map<std::string, ItemValue, std::less<>> values_;
};

}  // namespace zirozo
