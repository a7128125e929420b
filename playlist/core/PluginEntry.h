#pragma once
// The plug-in's entry points, as the host calls them.
#include <windows.h>

#ifdef PLAYLIST_BUILD
#define PLAYLIST_API __declspec(dllexport)
#else
#define PLAYLIST_API __declspec(dllimport)
#endif

extern "C" {
// Builds the playlist window; the plug-in object's address, or null when a step failed.
PLAYLIST_API void* InitializeItem(HWND kernel);
// Takes down what InitializeItem built, whatever part of it exists.
PLAYLIST_API void FinalizeItem();
// The registry record the host finds the plug-in by.
PLAYLIST_API HRESULT DllRegisterServer();
PLAYLIST_API HRESULT DllUnregisterServer();
}
