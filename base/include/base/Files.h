#pragma once
// Whole small files from outside, read with a bound.
#include <string>

namespace base {

// The whole file when it holds at most maxBytes; false when it is larger, missing, a folder or
// cannot be read.
bool ReadSmallFile(const std::wstring& path, size_t maxBytes, std::string& contents);

}  // namespace base
