/*
 * Builds the path of a window's theme bitmap in the skin folder, without looking whether the file
 * exists.
 */
#include "themes/ColorThemeMgr.h"

#include "base/Text.h"
#include "env/SkinPath.h"

namespace rodivuzi {
namespace {
constexpr int kThemeCount = 2;
}

ColorThemeMgr& ColorThemeMgr::Instance() {
    static ColorThemeMgr manager;
    return manager;
}

int ColorThemeMgr::GetThemeCount() { return kThemeCount; }

std::string ColorThemeMgr::GetBmpFile(int index, const char* windowName) {
    // Valid indexes are 0 and 1; any other, such as -1 or 2, falls back to theme 0.
    if (index < 0 || index >= kThemeCount) index = 0;
    std::string name = base::Format("Theme%d_%s.bmp", index, windowName ? windowName : "");
    return base::JoinPath(RealSkinPath(), name);
}

}  // namespace rodivuzi

extern "C" CColorThemeMgr* GetColorThemeMgr() { return &rodivuzi::ColorThemeMgr::Instance(); }
