#pragma once
// Colour themes: each theme is a bitmap per window in the skin folder.
#include "roDivuzi.h"

namespace rodivuzi {

class ColorThemeMgr : public CColorThemeMgr {
public:
    static ColorThemeMgr& Instance();
    int GetThemeCount() override;
    // "<skin folder>\Theme<index>_<window>.bmp"
    std::string GetBmpFile(int index, const char* windowName) override;

private:
    ColorThemeMgr() = default;
};

}  // namespace rodivuzi
