/*
 * Finds, loads and remembers a skin's bitmaps. Get turns a file name into a path, preferring the
 * theme's own file, and LoadOnce stores the outcome, including failure, under a key that does not
 * mention the theme. Changing the folder or theme therefore has to empty the map, which also ends
 * the life of every SkinBitmap pointer handed out before.
 */
#include "BitmapCache.h"

#include <algorithm>
#include <cwctype>

#include "base/BitmapFile.h"
#include "base/Text.h"

namespace zirozo {

namespace {

std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

bool FileExists(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A 32-bit bitmap whose alpha bytes are all zero was written without alpha: draw it opaque.
bool HasAlpha(const DIBSECTION& dib) {
    if (dib.dsBm.bmBitsPixel != 32 || !dib.dsBm.bmBits) return false;
    const auto* pixels = static_cast<const BYTE*>(dib.dsBm.bmBits);
    size_t count = static_cast<size_t>(dib.dsBm.bmWidthBytes) * dib.dsBm.bmHeight;
    // The alpha byte is the fourth of each pixel. A 2 x 2 bitmap has 8 bytes a row and 16 in all,
    // so bytes 3, 7, 11 and 15 are tested.
    for (size_t i = 3; i < count; i += 4)
        if (pixels[i] != 0) return true;
    return false;
}

}  // namespace

void BitmapCache::SetFolder(std::wstring folder) {
    folder_ = std::move(folder);
    Clear();
}

void BitmapCache::SetTheme(std::wstring theme_file) {
    theme_file_ = std::move(theme_file);
    theme_prefix_.clear();
    if (!theme_file_.empty()) {
        size_t slash = theme_file_.find_last_of(L"\\/");
        std::wstring name = slash == std::wstring::npos ? theme_file_ : theme_file_.substr(slash + 1);
        size_t underscore = name.find(L'_');
        // For "Theme1_playlist.bmp" the underscore is at 6, and the first 7 characters give
        // "Theme1_". A name without an underscore, or starting with one, gives no prefix, so only
        // the face is themed.
        if (underscore != std::wstring::npos && underscore > 0) theme_prefix_ = name.substr(0, underscore + 1);
    }
    Clear();
}

void BitmapCache::Clear() { loaded_.clear(); }

const SkinBitmap* BitmapCache::LoadOnce(const std::wstring& key, const std::wstring& path) {
    auto found = loaded_.find(key);
    if (found == loaded_.end()) {
        SkinBitmap bitmap;
        bitmap.handle.reset(base::LoadBitmapFile(path));
        DIBSECTION dib{};
        // For a bitmap that is no DIB section GetObjectW fills only the BITMAP part. That is
        // enough for the size, and the null bits pointer makes HasAlpha answer false.
        if (bitmap.handle && ::GetObjectW(bitmap.handle.get(), sizeof(dib), &dib) >= static_cast<int>(sizeof(BITMAP))) {
            bitmap.width = dib.dsBm.bmWidth;
            bitmap.height = dib.dsBm.bmHeight;
            bitmap.alpha = HasAlpha(dib);
        } else {
            bitmap.handle.reset();
        }
        // A failed load is stored with a null handle, so the file is not tried again until Clear.
        // Map entries do not move on insertion, so pointers returned earlier stay valid.
        found = loaded_.emplace(key, std::move(bitmap)).first;
    }
    return found->second.handle ? &found->second : nullptr;
}

const SkinBitmap* BitmapCache::Get(const std::wstring& file) {
    if (file.empty()) return nullptr;
    std::wstring key = Lower(file);
    // Looking here first spares repeated requests the file checks below.
    if (auto found = loaded_.find(key); found != loaded_.end()) return found->second.handle ? &found->second : nullptr;
    std::wstring path = base::JoinPath(folder_, file);
    if (!theme_prefix_.empty()) {
        std::wstring themed = base::JoinPath(folder_, theme_prefix_ + file);
        if (FileExists(themed)) path = themed;
    }
    return LoadOnce(key, path);
}

bool BitmapCache::Preload(const std::vector<std::wstring>& files) {
    for (const std::wstring& file : files) {
        // Get answers null both for a missing file and for an unreadable one; the existence checks
        // below tell them apart. Empty names are skipped.
        if (file.empty() || Get(file)) continue;
        const std::wstring path = base::JoinPath(folder_, file);
        const std::wstring themed = theme_prefix_.empty() ? std::wstring() : base::JoinPath(folder_, theme_prefix_ + file);
        // Either file being there makes the failure count. A broken themed file fails the preload
        // even when the plain one is good, since Get does not fall back after choosing the themed
        // path.
        if (FileExists(path) || (!themed.empty() && FileExists(themed))) return false;
    }
    return true;
}

const SkinBitmap* BitmapCache::ThemeFace() {
    // '|' cannot occur in a file name, so this key never meets a skin bitmap's.
    return theme_file_.empty() ? nullptr : LoadOnce(L"|theme", theme_file_);
}

}  // namespace zirozo
