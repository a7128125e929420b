#pragma once
// Where an entry goes inside the target folder. Names that would leave it (a "..", a root, a
// drive or stream colon), and names that reach through a link or junction already inside the
// folder, get no path at all.
#include <string>
#include <string_view>

// The entry's path below `folder` (full, with backslashes); empty when refused.
std::wstring EntryTargetPath(std::wstring_view folder, std::wstring_view entryName);

// A symbolic link, junction or other reparse point.
bool IsLink(const std::wstring& path);
// Creates the folder and every missing parent; true when it exists afterwards.
bool CreateFolderTree(const std::wstring& folder);

// Whether the entry is `wanted`: the same name, an entry inside the folder of that name, or
// any entry for "*.*". Both use "/" or "\", case ignored.
bool EntryChosen(std::string_view entryName, std::string_view wanted);
