/*
 * Stores item attributes and named values under lower-case keys, and supplies the behaviour that
 * items share. Typed attribute getters convert the stored wide text with the parsers from the
 * geometry code. Derived items try their own commands first and pass the rest to
 * SkinItem::Command, which clears the handled flag for names it does not know either.
 */
#include "SkinItem.h"

#include "base/Text.h"

namespace zirozo {

// Folds only the letters A to Z, so the result does not depend on the locale: "OkButton" becomes
// "okbutton".
std::string NameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// Setting a name twice, even in different case, keeps the last value.
void ItemAttributes::Set(std::string name, std::wstring value) { values_[NameKey(name)] = std::move(value); }

const std::wstring* ItemAttributes::Find(std::string_view name) const {
    auto found = values_.find(NameKey(name));
    return found == values_.end() ? nullptr : &found->second;
}

std::wstring ItemAttributes::Wide(std::string_view name) const {
    const std::wstring* value = Find(name);
    return value ? *value : std::wstring();
}

std::string ItemAttributes::Text(std::string_view name) const { return base::ToAnsi(Wide(name)); }

bool ItemAttributes::Int(std::string_view name, int& out) const {
    // A missing or malformed attribute leaves out unchanged, so callers can store a default in it
    // beforehand.
    return Find(name) && ParseInt(Text(name), out);
}

bool ItemAttributes::Color(std::string_view name, COLORREF& out) const {
    return Find(name) && ParseColor(Text(name), out);
}

bool ItemAttributes::Ints(std::string_view name, int* out, int count) const {
    // False does not mean untouched: numbers read before the list ended or failed are already
    // stored in out.
    return Find(name) && ParseIntList(Text(name), out, count) == count;
}

void SkinItem::AddValue(std::string_view name, ItemValue value) { values_.emplace(NameKey(name), std::move(value)); }

const ItemValue* SkinItem::FindValue(std::string_view name) const {
    auto found = values_.find(NameKey(name));
    return found == values_.end() ? nullptr : &found->second;
}

// Overrides call this first and then add their own files, so that loading can check the bitmaps of
// named values too.
void SkinItem::AddBitmapFiles(std::vector<std::wstring>& files) const {
    for (const auto& [name, value] : values_)
        if (value.type == ItemValue::Type::Bitmap) files.push_back(value.file);
}

// True means that the state changed and the caller should repaint.
bool SkinItem::SetMouseState(bool hot, bool pushed) {
    if (hot == hot_ && pushed == pushed_) return false;
    hot_ = hot;
    pushed_ = pushed;
    return true;
}

INT_PTR SkinItem::Command(ItemContext& context, std::string_view command, INT_PTR first, INT_PTR second,
                          bool& handled) {
    handled = true;
    if (command == "GetRect") {
        auto* rect = reinterpret_cast<RECT*>(first);
        if (!rect) return 0;
        *rect = Rect(context);
        return 1;
    }
    // Position and size are optional and independent; a null pointer keeps that half. The numbers
    // are anchored values, so an x of -20 stays 20 pixels from the right edge as the window
    // resizes.
    if (command == "ModifyPos") {
        const auto* position = reinterpret_cast<const POINT*>(first);
        const auto* size = reinterpret_cast<const SIZE*>(second);
        if (position) {
            anchor_.x = position->x;
            anchor_.y = position->y;
        }
        if (size) {
            anchor_.width = size->cx;
            anchor_.height = size->cy;
        }
        // Lets an item that hosts a window move it along with the new rectangle.
        Place(context);
        return 1;
    }
    // The output pointer may be null, in which case the answer just tells whether a number of that
    // name exists.
    if (command == "GetValueInt" || command == "GetValueColor") {
        const char* name = reinterpret_cast<const char*>(first);
        const ItemValue* value = name ? FindValue(name) : nullptr;
        if (!value || value->type != ItemValue::Type::Number) return 0;
        if (command == "GetValueInt") {
            if (auto* out = reinterpret_cast<int*>(second)) *out = value->number;
        } else if (auto* out = reinterpret_cast<COLORREF*>(second)) {
            *out = static_cast<COLORREF>(value->number);
        }
        return 1;
    }
    // The handle still belongs to the skin's bitmap, so the caller must not delete it. A missing
    // value gives null both in the output and as the answer.
    if (command == "GetValueBitmap") {
        const char* name = reinterpret_cast<const char*>(first);
        const ItemValue* value = name ? FindValue(name) : nullptr;
        const SkinBitmap* bitmap =
            value && value->type == ItemValue::Type::Bitmap ? context.Bitmap(value->file) : nullptr;
        HBITMAP handle = bitmap ? bitmap->handle.get() : nullptr;
        if (auto* out = reinterpret_cast<HBITMAP*>(second)) *out = handle;
        return reinterpret_cast<INT_PTR>(handle);
    }
    if (command == "Show") {
        visible_ = first != 0;
        return 1;
    }
    // Undoes the assignment at the top, so that ItemCommand answers 0 and skips the repaint.
    handled = false;
    return 0;
}

}  // namespace zirozo
