/*
 * Keeps a text and a font and draws them as one line. Configure takes both from the skin; SetText
 * replaces the text and marks it as the program's, and that mark decides whether a reload carries
 * it over.
 */
#include "TextItem.h"

#include <cstring>

#include "base/Text.h"

namespace zirozo {

bool TextItem::Configure(const ItemAttributes& attributes) {
    text_ = attributes.Text("text");
    attributes.Color("color", color_);
    std::string align = attributes.Text("align");
    align_ = base::EqualsNoCase(align, "right") ? DT_RIGHT : base::EqualsNoCase(align, "center") ? DT_CENTER : DT_LEFT;
    int size = 12, bold = 0;
    attributes.Int("size", size);
    attributes.Int("bold", bold);
    std::wstring face = attributes.Wide("font");
    // A LOGFONT face name has room for 31 characters and a terminator, so a longer name falls back
    // like a missing one.
    if (face.empty() || face.size() >= LF_FACESIZE) face = L"Tahoma";
    // The negative height asks for character height, without the font's internal leading.
    font_.reset(::CreateFontW(-size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                              face.c_str()));
    return true;
}

void TextItem::TakeStateFrom(const SkinItem& previous) {
    if (previous.kind() != ItemKind::Text) return;
    const auto& old = static_cast<const TextItem&>(previous);
    // Text from the old skin gives way to the new skin's text. The mark is copied too, so the
    // program's text also survives the next reload.
    if (old.set_by_program_) {
        text_ = old.text_;
        set_by_program_ = true;
    }
}

void TextItem::Paint(Painter& painter, ItemContext& context) {
    if (text_.empty()) return;
    RECT rect = Rect(context);
    HDC dc = painter.dc();
    base::SelectObjectScope font(dc, font_.get());
    int old_mode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF old_color = ::SetTextColor(dc, color_);
    ::DrawTextA(dc, text_.c_str(), static_cast<int>(text_.size()), &rect,
                align_ | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SetTextColor(dc, old_color);
    ::SetBkMode(dc, old_mode);
}

INT_PTR TextItem::Command(ItemContext& context, std::string_view command, INT_PTR first, INT_PTR second,
                          bool& handled) {
    handled = true;
    if (command == "SetText") {
        const char* text = reinterpret_cast<const char*>(first);
        text_ = text ? text : "";
        set_by_program_ = true;
        return 1;
    }
    if (command == "GetText") {
        auto* buffer = reinterpret_cast<char*>(first);
        if (buffer && second > 0) {
            // Leaves room for the terminator: "Hello" into 4 bytes gives "Hel" and returns 5. The
            // full length comes back even without a buffer, so a caller can ask for the size
            // first.
            size_t count = std::min<size_t>(text_.size(), static_cast<size_t>(second) - 1);
            std::memcpy(buffer, text_.data(), count);
            buffer[count] = '\0';
        }
        return static_cast<INT_PTR>(text_.size());
    }
    return SkinItem::Command(context, command, first, second, handled);
}

}  // namespace zirozo
