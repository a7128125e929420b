#pragma once
// One loaded skin of the skin engine, drawn on one owner window.
#include <windows.h>

#include "ZIRozo.h"

class CSkinInstance {
public:
    CSkinInstance() = default;
    ~CSkinInstance() { Release(); }
    CSkinInstance(const CSkinInstance&) = delete;
    CSkinInstance& operator=(const CSkinInstance&) = delete;

    // The owner must be a live window and a skin file must be named.
    BOOL Create(HWND owner, const char* skinFilePath, const char* themeBmpFile);
    // The handle is dropped only when the engine agrees to free it.
    BOOL Release();
    // Switches to the theme file first when one is given, then reads the skin again.
    BOOL Reload(const char* skinFilePath, const char* themeBmpFile);
    // Non-zero when the engine handled the message; *result has its answer.
    BOOL WindowProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    INT_PTR Command(const char* itemName, const char* command, void* argument);

    HANDLE handle() const { return skin_; }
    HWND owner() const { return owner_; }

private:
    HANDLE skin_ = nullptr;
    HWND owner_ = nullptr;
};
