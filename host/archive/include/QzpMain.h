#pragma once
// QzpMain.dll, the archive library: lists and extracts the entries of ZIP archives (albums are
// ZIP files with the extension sab). Loaded at run time by file name; the records below are the
// ones its callers fill in.
#include <windows.h>

#ifdef QZPMAIN_BUILD
#define QZP_API extern "C" __declspec(dllexport)
#else
#define QZP_API extern "C" __declspec(dllimport)
#endif

// Entry points the library may call while it works; a caller without a progress window answers
// every question with its default.
struct QZP_CALLBACKS {
    DWORD size;  // sizeof(QZP_CALLBACKS)
    int (*notify[4])(void* context, INT_PTR a, INT_PTR b, INT_PTR c);
    INT_PTR (*question)(void* context, INT_PTR a, INT_PTR b, INT_PTR answer);
    void (*progress)(void* context);
    void (*ask)(void* context, INT_PTR value, DWORD* answer);
    void* reserved1;
    int (*idle)(void* context);
    BYTE reserved2[12];
};

struct QZP_EXTRACT_REQUEST {
    DWORD size;                // sizeof(QZP_EXTRACT_REQUEST)
    const char* archivePath;   // system code page
    const char* targetFolder;  // created as needed
    const char* entryName;     // one entry, a folder of entries, or "*.*" for all
    void* reserved;
    DWORD option;
};

// Keeps the callbacks for later calls; 1 when the record is usable.
QZP_API int QZPDllInitEx(const QZP_CALLBACKS* callbacks);
// 1 when every chosen entry was extracted (at least one), 0 otherwise. Entries whose names would
// leave the target folder, fail their check sum or cannot be read are not written.
QZP_API int ExtractEx(const QZP_EXTRACT_REQUEST* request);
// Every entry name followed by "|", in the system code page; null when the archive cannot be
// read. The text stays valid until the next call on the same thread.
QZP_API const char* GetArchiveStringEx(const char* archivePath);
