#pragma once
// What one parser handle holds: the file's path, its parsed tags, and the buffer that the
// handle's returned strings point into.
#include <windows.h>

#include <memory>
#include <string>

#include "TagFile.h"

namespace tags {

class TagSession {
public:
    bool Open(const std::string& ansi_path);

    const char* Description(int style, const char* pattern, unsigned flags);
    const char* FileInfo(int number);
    const char* Get(int field);
    bool Set(int field, const char* text);
    bool Apply();

private:
    const char* Result(std::wstring text);
    const char* ResultAnsi(std::string text);

    std::wstring path_;
    std::wstring file_name_;  // without folder and extension
    std::wstring extension_;
    uint64_t size_ = 0;
    FILETIME last_write_{};
    std::unique_ptr<TagFile> tag_;
    std::string result_;
};

}  // namespace tags
