#pragma once
// Bitmap files (.bmp) from outside, checked before the platform sees them: the file is read
// whole with a size bound, its headers must be of a known kind with sane sizes, and the
// colour table and every pixel row must lie inside it. The platform's own loader reads past
// the end of a file shorter than its header declares.
#include <windows.h>

#include <string>
#include <string_view>

namespace base {

// Larger files and dimensions are refused.
constexpr size_t kMaxBitmapFileBytes = 64u << 20;
constexpr int kMaxBitmapSide = 16384;

// A DIB section with the file's pixels (as LoadImage with LR_CREATEDIBSECTION makes), or null
// for a file that is missing or not such a bitmap. The caller owns the handle.
HBITMAP LoadBitmapFile(const std::wstring& path);
HBITMAP DecodeBitmapFile(std::string_view file);

}  // namespace base
