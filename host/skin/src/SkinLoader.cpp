/*
 * Turns an XML skin description into a list of items in one forward pass. The read loop tracks
 * nesting depth: the root sits at depth 0, elements at depth 1 become items, and elements at depth
 * 2 add typed values to the item still open. Everything gathers in a local description that moves
 * to the caller only at the end, so a failed load leaves the output untouched.
 */
#include "SkinLoader.h"

#include "ButtonItem.h"
#include "FrameItem.h"
#include "PanelItem.h"
#include "SliderItem.h"
#include "TextItem.h"
#include "ToggleItem.h"
#include "base/BoundedXml.h"
#include "base/Files.h"
#include "base/Text.h"

namespace zirozo {

namespace {

// A skin is content the user installs: far beyond any real description, and below what
// makes the platform's reader fall over.
constexpr base::XmlLimits kSkinLimits{256 * 1024, 16};

// Null for an unknown element; the caller then skips it together with its values.
std::unique_ptr<SkinItem> MakeItem(std::string_view element, std::string name) {
    if (base::EqualsNoCase(element, "Frame")) return std::make_unique<FrameItem>(std::move(name));
    if (base::EqualsNoCase(element, "Button")) return std::make_unique<ButtonItem>(std::move(name));
    if (base::EqualsNoCase(element, "Toggle")) return std::make_unique<ToggleItem>(std::move(name));
    if (base::EqualsNoCase(element, "Slider")) return std::make_unique<SliderItem>(std::move(name));
    if (base::EqualsNoCase(element, "Text")) return std::make_unique<TextItem>(std::move(name));
    if (base::EqualsNoCase(element, "Panel")) return std::make_unique<PanelItem>(std::move(name));
    return nullptr;
}

bool ReadAttributes(IXmlReader* reader, ItemAttributes& out) {
    constexpr int kMaxAttributes = 64;  // an item has a handful
    // S_FALSE ends the loop and still counts as success, both for an element without attributes
    // and after the last one. A 65th attribute rejects the whole skin.
    HRESULT hr = reader->MoveToFirstAttribute();
    for (int count = 0; hr == S_OK; ++count) {
        if (count == kMaxAttributes) return false;
        const wchar_t* name = nullptr;
        const wchar_t* value = nullptr;
        if (FAILED(reader->GetLocalName(&name, nullptr)) || FAILED(reader->GetValue(&value, nullptr))) return false;
        out.Set(base::ToAnsi(name), value);
        hr = reader->MoveToNextAttribute();
    }
    // The reader must stand on the element again before the caller goes on reading.
    return SUCCEEDED(hr) && SUCCEEDED(reader->MoveToElement());
}

// <Int name= value=/>, <Color name= value=/>, <Bitmap name= file=/> inside an item.
void AddValue(SkinItem& item, std::string_view element, const ItemAttributes& attributes) {
    std::string name = attributes.Text("name");
    if (name.empty()) return;
    ItemValue value;
    if (base::EqualsNoCase(element, "Int")) {
        // A value that does not parse is dropped, and the item itself stays.
        if (!attributes.Int("value", value.number)) return;
    } else if (base::EqualsNoCase(element, "Color")) {
        COLORREF color = 0;
        if (!attributes.Color("value", color)) return;
        value.number = static_cast<int>(color);
    } else if (base::EqualsNoCase(element, "Bitmap")) {
        value.type = ItemValue::Type::Bitmap;
        value.file = attributes.Wide("file");
    } else {
        return;
    }
    item.AddValue(name, std::move(value));
}

}  // namespace

bool LoadSkinDescription(const std::wstring& path, SkinDescription& out) {
    std::string document;
    base::BoundedXmlReader reader;
    if (!base::ReadSmallFile(path, kSkinLimits.maxBytes, document) || !reader.Open(document, kSkinLimits))
        return false;

    SkinDescription description;
    int depth = 0;
    bool root_seen = false;
    SkinItem* current = nullptr;   // item element open at depth 1
    XmlNodeType type;
    while (reader.Read(type)) {
        if (type == XmlNodeType_EndElement) {
            // An open item holds the depth at 2, so its end tag brings it back to 1 and closes it.
            // The end of a value element only goes from 3 to 2 and leaves the item open.
            if (--depth == 1) current = nullptr;
            continue;
        }
        if (type != XmlNodeType_Element) continue;
        const wchar_t* local = nullptr;
        if (FAILED(reader->GetLocalName(&local, nullptr))) return false;
        // Copied now, because the reader's pointer holds only until it moves on to the attributes.
        std::string element = base::ToAnsi(local);
        bool empty = reader->IsEmptyElement();
        ItemAttributes attributes;
        if (!ReadAttributes(reader.get(), attributes)) return false;

        if (depth == 0) {
            if (root_seen || !base::EqualsNoCase(element, "Skin")) return false;
            root_seen = true;
        } else if (depth == 1) {
            // A self-closing item has no end tag to clear this. Without the reset, values inside a
            // rejected element would go to the item before it.
            current = nullptr;
            std::string name = attributes.Text("name");
            std::unique_ptr<SkinItem> item = name.empty() ? nullptr : MakeItem(element, name);
            // A frame needs no rectangle; other kinds are dropped when theirs does not parse.
            if (item && item->kind() != ItemKind::Frame) {
                AnchoredRect anchor;
                if (!ParseAnchoredRect(attributes.Text("rect"), anchor)) item.reset();
                else item->set_anchor(anchor);
            }
            if (item && item->Configure(attributes)) {
                // The pointer outlives the move into the list, since only ownership moves, not the
                // item.
                current = item.get();
                if (!description.frame && item->kind() == ItemKind::Frame)
                    description.frame = static_cast<FrameItem*>(item.get());
                description.items.push_back(std::move(item));
            }
        } else if (depth == 2 && current) {
            AddValue(*current, element, attributes);
        }
        // A self-closing element gets no end tag, so counting it would leave the depth one too
        // high.
        if (!empty) ++depth;
    }
    if (reader.failed() || !root_seen || description.items.empty()) return false;
    out = std::move(description);
    return true;
}

}  // namespace zirozo
