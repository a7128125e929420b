#pragma once
#include <string>

namespace rodivuzi {

// The skin folder in use: the configured folder when it exists, else the per-user
// application-data folder's Orvanta\Mavrin\MavrinSkin.
std::string RealSkinPath();
bool DirectoryExists(const std::string& path);

}  // namespace rodivuzi
