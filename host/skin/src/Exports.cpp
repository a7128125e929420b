// Exported entry points of the skin engine.
#include "ZIRozo.h"

extern "C" {
ZIROZO_API HANDLE ZIRozoCreate(HWND, const char*, const char*) { return nullptr; }
ZIROZO_API BOOL ZIRozoDestroy(HANDLE) { return FALSE; }
ZIROZO_API BOOL ZIRozoReload(HANDLE, const char*) { return FALSE; }
ZIROZO_API BOOL ZIRozoSetActivePannel(HANDLE, const char*) { return FALSE; }
ZIROZO_API BOOL ZIRozoWindowProc(HANDLE, UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
ZIROZO_API INT_PTR ZIRozoSendCommand(HANDLE, const char*, const char*, void*, INT_PTR) { return 0; }
}
