#pragma once
// Paths the platform gives in UTF-16, and their spelling in the 8-bit code page the plug-in
// interface speaks. A folder under a user profile may hold characters the code page has no
// byte for (a Thai or Vietnamese user name in code page 949): the 8-bit functions then give '?'
// in their place, and the path names nothing.
#include <windows.h>

#include <string>
#include <string_view>

namespace base {

// The text in the code page when every character converts as itself (no best-fit stand-in, no
// default character); false otherwise. Empty text converts. For the ANSI and OEM code pages:
// UTF-8 spells everything and the platform refuses the check for it.
bool SpellInCodePage(std::wstring_view text, std::string& out, UINT codePage = CP_ACP);

// An 8-bit path that names what `path` names: the path itself where the code page spells it,
// otherwise its short form (the short name of the deepest part that exists, then the rest as
// it is), which is ASCII where the volume keeps short names. Empty when neither is spelt.
std::string CodePagePath(std::wstring_view path, UINT codePage = CP_ACP);

// A shell folder such as CSIDL_APPDATA, without creating it; empty when the platform names none.
std::wstring ShellFolderPath(int csidl);

// The full path of a loaded module's file (nullptr: the program); empty on failure.
std::wstring ModuleFilePath(HMODULE module);

// The folder holding a loaded module's file, without a trailing separator; empty on failure.
std::wstring ModuleFolder(HMODULE module);

}  // namespace base
