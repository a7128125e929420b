#pragma once
// Kernel messages the host sends to "playlist".
#include <windows.h>

namespace rodivuzi {

constexpr const char kPlaylistTarget[] = "playlist";
constexpr UINT kMsgActiveUnitChanged = 0x844F;
constexpr UINT kMsgUnitEnded = 0x8453;
constexpr UINT kMsgUnitsReady = 0x8515;  // wParam: 0 append the waiting units, 1 rebuild; lParam: resume

constexpr WPARAM kLoadAppend = 0;
constexpr WPARAM kLoadRebuild = 1;

}  // namespace rodivuzi
