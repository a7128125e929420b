#pragma once
// The host's string table (res/strings.rc) and the module that holds it.
#include <windows.h>

#include <string>

namespace rodivuzi {

constexpr UINT kHostStringAppTitle = 1000;
constexpr UINT kHostStringFontHeight = 2000;
constexpr UINT kHostStringFontFace = 2033;
constexpr UINT kHostStringFileDialog = 2035;
constexpr UINT kHostStringSkinMissing = 2036;
constexpr UINT kHostStringWalkRoot = 2040;   // "%s": the drive or share
constexpr UINT kHostStringWalkLarge = 2041;

HINSTANCE HostModule();
void SetHostModule(HINSTANCE module);
// A string of a module's table in the ANSI code page; empty when there is none.
std::string LoadModuleString(HINSTANCE module, UINT id);
std::string HostString(UINT id);

}  // namespace rodivuzi
