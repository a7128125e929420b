#pragma once
// What the hostile-input cases share: the per-case deadline, a scratch folder per case and
// whole-file reads and writes.
#include <windows.h>

#include <string>

#include "CaseDeadline.h"

namespace hostile {

// A case that has not ended by then is a hang: the program stops, naming it.
constexpr DWORD kCaseDeadlineMs = 10000;

// A fresh folder under the temporary folder (inside the build's Wine prefix), removed with its
// contents at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const;

private:
    std::string path_;
};

bool WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);

}  // namespace hostile
