#include "base/PlatformPath.h"

#include <shlobj.h>

#include <vector>

namespace base {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The short form of an existing path; empty when the platform gives none.
std::wstring ShortPath(const std::wstring& path) {
    DWORD size = ::GetShortPathNameW(path.c_str(), nullptr, 0);
    // The path may change between the two calls: a few tries, then none.
    for (int attempt = 0; size > 0 && attempt < 3; ++attempt) {
        std::wstring out(size, L'\0');
        const DWORD n = ::GetShortPathNameW(path.c_str(), out.data(), size);
        if (n == 0) return {};
        if (n < size) {
            out.resize(n);
            return out;
        }
        size = n;
    }
    return {};
}

// The short form of the deepest part of `path` that exists, then the rest appended.
std::wstring ShortFormOfDeepestPart(std::wstring_view path) {
    const bool trailing = path.size() > 1 && IsSeparator(path.back());
    std::wstring existing(path);
    while (existing.size() > 1 && IsSeparator(existing.back())) existing.pop_back();
    std::wstring rest;
    for (;;) {
        std::wstring shortened = ShortPath(existing);
        if (!shortened.empty()) {
            if (!rest.empty()) {
                if (!IsSeparator(shortened.back())) shortened += L'\\';
                shortened += rest;
            }
            if (trailing && !IsSeparator(shortened.back())) shortened += L'\\';
            return shortened;
        }
        const size_t cut = existing.find_last_of(L"\\/");
        if (cut == std::wstring::npos) return {};
        std::wstring parent = existing.substr(0, cut);
        // "C:" alone names the drive's current folder: its root is "C:\".
        if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
        // Nothing but separators left ("\" of "\\server"): no part of the path exists.
        if (parent.find_first_not_of(L"\\/") == std::wstring::npos) return {};
        const std::wstring name = existing.substr(cut + 1);
        if (!name.empty()) rest = rest.empty() ? name : name + L'\\' + rest;
        existing = std::move(parent);
    }
}

}  // namespace

bool SpellInCodePage(std::wstring_view text, std::string& out, UINT codePage) {
    out.clear();
    if (text.empty()) return true;
    const int length = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    const int n = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, nullptr,
                                        &usedDefault);
    if (n <= 0 || usedDefault) return false;
    std::string spelt(static_cast<size_t>(n), '\0');
    if (::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, spelt.data(), n, nullptr,
                              &usedDefault) != n ||
        usedDefault)
        return false;
    out = std::move(spelt);
    return true;
}

std::string CodePagePath(std::wstring_view path, UINT codePage) {
    std::string out;
    if (path.empty()) return out;
    if (SpellInCodePage(path, out, codePage)) return out;
    const std::wstring shortened = ShortFormOfDeepestPart(path);
    if (!shortened.empty() && SpellInCodePage(shortened, out, codePage)) return out;
    return {};
}

std::wstring ShellFolderPath(int csidl) {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))) return {};
    return folder;
}

std::wstring ModuleFilePath(HMODULE module) {
    // Longer than MAX_PATH where the program lives under a long path.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::vector<wchar_t> buffer(size);
        const DWORD n = ::GetModuleFileNameW(module, buffer.data(), size);
        if (n == 0) return {};
        if (n < size) return std::wstring(buffer.data(), n);
    }
    return {};
}

std::wstring ModuleFolder(HMODULE module) {
    const std::wstring file = ModuleFilePath(module);
    const size_t slash = file.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
}

}  // namespace base
