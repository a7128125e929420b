#pragma once
// Files and registry values for tests and fuzz drivers: scratch folders under the temporary
// folder (inside the build's Wine prefix), whole-file reads and writes, folder listings.
#include <windows.h>

#include <string>
#include <vector>

namespace test_support {

// A new folder under the temporary folder, named after `name` and this process.
std::string MakeScratchFolder(const char* name);
// Removes a folder and everything in it; links are removed, never followed. Names inside it
// that the code page cannot spell are removed too.
void RemoveTree(const std::string& folder);
void RemoveTree(const std::wstring& folder);
// The names in a folder (not "." and ".."); files only when filesOnly.
std::vector<std::string> ListFolder(const std::string& folder, bool filesOnly = false);
bool WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);
// How many values the key holds; 0 when it cannot be opened.
DWORD RegistryValueCount(HKEY root, const char* path);

}  // namespace test_support
