#pragma once
// What the hostile-input cases share: the per-case deadline and a scratch folder per case.
#include <windows.h>

#include <string>

#include "CaseDeadline.h"
#include "TestFiles.h"
#include "base/Text.h"

namespace hostile {

// A case that has not ended by then is a hang: the program stops, naming it.
constexpr DWORD kCaseDeadlineMs = 10000;

using test_support::Exists;
using test_support::ReadBytes;
using test_support::WriteBytes;

// A fresh folder under the temporary folder, removed with its contents at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* name) : path_(test_support::MakeScratchFolder(name)) {}
    ~ScratchFolder() { test_support::RemoveTree(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return base::JoinPath(path_, name); }

private:
    std::string path_;
};

}  // namespace hostile
