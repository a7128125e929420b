#pragma once
// Shared helpers of the tag parser tests: fixture paths, scratch copies, text conversion.
#include <windows.h>

#include <string>

#include "vaZuvevi.h"

namespace tagtest {

// The fixture's path in the system code page.
std::string Fixture(const std::string& name);
// A fresh scratch folder under the temporary folder, removed with its files at destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    // Copies a fixture in and returns the copy's path.
    std::string Copy(const std::string& fixture, const std::string& as = {}) const;
    std::string Write(const std::string& name, const std::string& bytes) const;
    int FileCount() const;

private:
    std::string path_;
};

std::string ReadAll(const std::string& path);
// UTF-8 test text to the system code page, which the library speaks.
std::string Cp(const char* utf8);

// Closes its handle.
struct Open {
    explicit Open(const std::string& path) : h(TagParserOpenFile(path.c_str())) {}
    ~Open() { TagParserCloseFile(h); }
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;
    std::string Get(int field) const { return TagParserGetData(h, field); }
    std::string Info(int number) const { return TagParserGetFileInfo(h, number); }
    int DurationMs() const { return std::atoi(TagParserGetFileInfo(h, kInfoDurationMs)); }
    TagParserHandle h;
};

}  // namespace tagtest
