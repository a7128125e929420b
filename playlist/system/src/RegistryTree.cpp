/*
 * Deletes a registry key with everything below it, first emptying it through its own handle, then
 * removing it by name from its parent.
 */
#include "system/RegistryTree.h"

#include "base/Handles.h"

namespace playlist_system {

LONG DeleteKeyTree(HKEY parent, const char* name) {
    // An empty name would open the parent itself, whose contents would then be deleted.
    if (!parent || !name || !*name) return ERROR_INVALID_PARAMETER;
    HKEY opened = nullptr;
    LONG result = ::RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &opened);
    if (result != ERROR_SUCCESS) return result;
    base::UniqueRegKey key(opened);
    result = ::RegDeleteTreeA(key.get(), nullptr);
    key.reset();
    if (result != ERROR_SUCCESS) return result;
    return ::RegDeleteKeyA(parent, name);
}

}  // namespace playlist_system
