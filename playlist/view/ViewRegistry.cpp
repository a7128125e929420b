/*
 * Keeps the resume index and takes over an album request through values under one key of the
 * current user. Each public function opens the key for itself and closes it on return; a failed
 * open reads as 0 or an empty title, and makes a write return false.
 */
#include "ViewRegistry.h"

#include "base/Handles.h"

namespace playlist_view {
namespace {

base::UniqueRegKey OpenViewKey() {
    base::UniqueRegKey key;
    // Creates the key when it is missing, so even a first read leaves it behind.
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, kViewRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                          nullptr) != ERROR_SUCCESS)
        key.reset();
    return key;
}

DWORD ReadDword(HKEY key, const char* name) {
    DWORD value = 0, type = 0, size = sizeof(value);
    // A value of another type or size also reads as 0, so a result of 0 does not prove that 0 was
    // stored.
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return 0;
    return value;
}

bool WriteDword(HKEY key, const char* name, DWORD value) {
    return ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

}  // namespace

DWORD ReadResumeIndex() {
    base::UniqueRegKey key = OpenViewKey();
    return key ? ReadDword(key.get(), "promptlyIndex") : 0;
}

bool WriteResumeIndexValue(DWORD value) {
    base::UniqueRegKey key = OpenViewKey();
    return key && WriteDword(key.get(), "promptlyIndex", value);
}

void TakeAlbumHandOver(DWORD* album, std::string* unitTitle) {
    *album = 0;
    unitTitle->clear();
    base::UniqueRegKey key = OpenViewKey();
    if (!key) return;
    *album = ReadDword(key.get(), "promptlyAlbum");
    // One byte more than the query may fill: registry text can be stored without its ending null,
    // which is added below. Text over 1024 bytes fails the query and leaves the title empty.
    char buffer[1025] = {};
    DWORD type = 0, size = 1024;
    if (::RegQueryValueExA(key.get(), "promptlyUnit", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        buffer[size < 1024 ? size : 1024] = '\0';
        *unitTitle = buffer;
    }
    // Reset after reading, so the next call finds album 0; the title value stays.
    WriteDword(key.get(), "promptlyAlbum", 0);
}

}  // namespace playlist_view
