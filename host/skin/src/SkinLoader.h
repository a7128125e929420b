#pragma once
// Reads a skin description (XML) into items.
#include <memory>
#include <string>
#include <vector>

#include "SkinItem.h"

namespace zirozo {

class FrameItem;

struct SkinDescription {
    std::vector<std::unique_ptr<SkinItem>> items;  // in drawing order
    FrameItem* frame = nullptr;                    // first frame item, if any
};

// False for a missing or unreadable file, malformed XML, a root other than <Skin> or a
// skin without items. Unknown elements and items without a name are skipped.
bool LoadSkinDescription(const std::wstring& path, SkinDescription& out);

}  // namespace zirozo
