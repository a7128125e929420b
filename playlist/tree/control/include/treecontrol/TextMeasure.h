#pragma once
// Text widths for a font without a round trip to GDI per text: each character's advance is read
// once per block of 256 characters, and a text's width is the sum of its characters' advances,
// as the platform's text extent is for the fonts a tree draws with. Texts with characters
// outside the basic plane are measured by GDI whole.
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/Gdi.h"

namespace treecontrol {

class CTextMeasure {
public:
    CTextMeasure() = default;
    CTextMeasure(const CTextMeasure&) = delete;
    CTextMeasure& operator=(const CTextMeasure&) = delete;

    // Forgets every width (the font changed).
    void Reset(HFONT font);
    int Width(std::wstring_view text);

private:
    bool Ready();
    bool LoadBlock(unsigned block);
    int Whole(std::wstring_view text);  // GDI's extent of the whole text

    HFONT font_ = nullptr;
    base::UniqueMemoryDc dc_;
    std::array<std::unique_ptr<std::array<uint16_t, 256>>, 256> blocks_;
};

}  // namespace treecontrol
