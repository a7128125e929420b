/*
 * Owns one engine skin handle for an owner window and forwards reloads, messages and item commands
 * to it; without a handle each of those calls gives 0 and never reaches the engine.
 */
#include "window/CSkinInstance.h"

BOOL CSkinInstance::Create(HWND owner, const char* skinFilePath, const char* themeBmpFile) {
    if (!owner || !::IsWindow(owner) || !skinFilePath || !*skinFilePath) return FALSE;
    if (skin_) Release();
    owner_ = owner;
    skin_ = ZIRozoCreate(owner, skinFilePath, themeBmpFile);
    return skin_ != nullptr;
}

BOOL CSkinInstance::Release() {
    if (!skin_) return FALSE;
    if (!ZIRozoDestroy(skin_)) return FALSE;
    skin_ = nullptr;
    return TRUE;
}

BOOL CSkinInstance::Reload(const char* skinFilePath, const char* themeBmpFile) {
    if (!skin_) return FALSE;
    // Null or empty leaves the engine's theme as it is; CSkinWnd passes an empty name when it has
    // chosen none.
    if (themeBmpFile && *themeBmpFile) ZIRozoSetActivePannel(skin_, themeBmpFile);
    return ZIRozoReload(skin_, skinFilePath);
}

BOOL CSkinInstance::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!skin_) return FALSE;
    return ZIRozoWindowProc(skin_, msg, wParam, lParam, result);
}

INT_PTR CSkinInstance::Command(const char* itemName, const char* command, void* argument) {
    if (!skin_) return 0;
    return ZIRozoSendCommand(skin_, itemName, command, argument, 0);
}
