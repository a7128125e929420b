#pragma once
// Deletion of a registry key with everything below it.
#include <windows.h>

namespace playlist_system {

// Opens `parent`\`name` with full access and deletes it with its subkeys and values.
// ERROR_SUCCESS, or the error of the step that failed (ERROR_FILE_NOT_FOUND: no such key).
LONG DeleteKeyTree(HKEY parent, const char* name);

}  // namespace playlist_system
