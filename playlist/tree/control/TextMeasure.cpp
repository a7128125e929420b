/*
 * Measures UTF-16 text by adding up cached character widths, which are read from the font in
 * blocks of 256 when first needed. Reset must be called when the font changes, as the blocks
 * belong to one font. Text with surrogates, or with a block that can't be loaded, is measured
 * whole by the platform instead.
 */
#include "treecontrol/TextMeasure.h"

#include <new>

namespace treecontrol {

void CTextMeasure::Reset(HFONT font) {
    for (auto& block : blocks_) block.reset();
    font_ = font;
}

bool CTextMeasure::Ready() {
    if (!dc_) dc_.reset(::CreateCompatibleDC(nullptr));
    return static_cast<bool>(dc_);
}

bool CTextMeasure::LoadBlock(unsigned block) {
    auto widths = std::unique_ptr<std::array<uint16_t, 256>>(new (std::nothrow) std::array<uint16_t, 256>());
    if (!widths) return false;
    INT raw[256] = {};
    const UINT first = block << 8;
    {
        // Selected only while read, so that the owner of the font may delete it when it likes.
        base::SelectObjectScope font(dc_.get(), font_ ? static_cast<HGDIOBJ>(font_) : ::GetStockObject(SYSTEM_FONT));
        if (!::GetCharWidth32W(dc_.get(), first, first + 255, raw)) return false;
    }
    // Widths are clamped to 0..0xFFFF to fit the 16-bit entries.
    for (int k = 0; k < 256; ++k)
        (*widths)[static_cast<size_t>(k)] = static_cast<uint16_t>(raw[k] < 0 ? 0 : raw[k] > 0xFFFF ? 0xFFFF : raw[k]);
    // Stored after a successful read, so a failed block is tried again next time.
    blocks_[block] = std::move(widths);
    return true;
}

int CTextMeasure::Whole(std::wstring_view text) {
    base::SelectObjectScope font(dc_.get(), font_ ? static_cast<HGDIOBJ>(font_) : ::GetStockObject(SYSTEM_FONT));
    SIZE size{};
    ::GetTextExtentPoint32W(dc_.get(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

int CTextMeasure::Width(std::wstring_view text) {
    if (text.empty() || !Ready()) return 0;
    long total = 0;
    for (wchar_t c : text) {
        const unsigned code = static_cast<unsigned>(c);
        if (code >= 0xD800 && code <= 0xDFFF) return Whole(text);
        // For 0x0416 the block is 4 and the entry 0x16.
        const unsigned block = code >> 8;
        if (!blocks_[block] && !LoadBlock(block)) return Whole(text);
        total += (*blocks_[block])[code & 0xFF];
    }
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
}

}  // namespace treecontrol
