#pragma once
// Paths and folders as the plug-in sees them (8-bit paths in the system code page).
#include <string>

namespace playlist {

// A drive root such as "C:\" counts as existing; otherwise "?" is dropped from the path
// (long-path prefixes) and a file search decides.
bool PathExists(std::string path);

// Creates a folder and, where needed, its parents. Gives up quietly: whether the folder
// exists afterwards is for the caller to test.
void CreateFolderTree(const std::string& path);
void CreateFolderTree(const std::wstring& path);

// The user's application-data folder joined with "Orvanta\Mavrin"; empty when the platform
// does not name one.
std::wstring AppDataFolderWide();
// The same folder in the code page (its short form where the user's folder has characters the
// code page lacks); empty when the platform names none or the code page cannot spell it.
std::string AppDataFolder();

}  // namespace playlist
