#pragma once
// The plug-in's record under HKCU\Software\Orvanta\Mavrin\PlugIn\playlist, through which the
// host finds it, and the version text written there.
#include <windows.h>

#include <string>

namespace playlist {

constexpr const char kPluginRoot[] = "Software\\Orvanta\\Mavrin\\PlugIn";

// Writes the record; ERROR_SUCCESS, or the error that kept the key from being created.
LONG WriteRegistrationRecord();
// Removes the record with everything below it; ERROR_SUCCESS also when there was none.
LONG RemoveRegistrationRecord();

// "%d.%02d.%d.%d" when the minor number is above 0, else "%d.%d.%d.%d"; "0.0.0.0" when the
// file has no version block.
std::string FileVersionText(const std::string& file);

}  // namespace playlist
