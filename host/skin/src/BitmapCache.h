#pragma once
// The bitmaps of one loaded skin, loaded from files on first use and kept until the skin
// or the colour theme changes. A theme replaces the frame's face and, through its prefix,
// any skin bitmap it has its own file for.
#include <map>
#include <string>
#include <vector>

#include "base/Gdi.h"

namespace zirozo {

struct SkinBitmap {
    base::UniqueBitmap handle;
    int width = 0;
    int height = 0;
    bool alpha = false;  // 32-bit with premultiplied alpha
};

class BitmapCache {
public:
    void SetFolder(std::wstring folder);
    // Full path of the theme bitmap file; empty for none.
    void SetTheme(std::wstring theme_file);
    const std::wstring& theme_file() const { return theme_file_; }
    // A skin bitmap by file name relative to the folder; null when it cannot be loaded.
    const SkinBitmap* Get(const std::wstring& file);
    // Loads every file now; false when one of them is there but is no bitmap (a missing file is
    // drawn as nothing, a broken one makes the skin broken).
    bool Preload(const std::vector<std::wstring>& files);
    // The theme's face, null without a theme or when its file is missing.
    const SkinBitmap* ThemeFace();
    void Clear();

private:
    const SkinBitmap* LoadOnce(const std::wstring& key, const std::wstring& path);

    std::wstring folder_;
    std::wstring theme_file_;
    std::wstring theme_prefix_;
    std::map<std::wstring, SkinBitmap> loaded_;  // key: lower-case path; missing files too
};

}  // namespace zirozo
