#pragma once
// Builds a row title from a pattern such as "[%artist% - ]%title%" (syntax in vaZuvevi.h).
#include <functional>
#include <string>

namespace tags {

class TitleFormatter {
public:
    // Looks a field up by its lower-case name; false for names that are no field.
    using Lookup = std::function<bool(const std::wstring& name, std::wstring& value)>;

    TitleFormatter(Lookup lookup, std::wstring file_name) : lookup_(std::move(lookup)), file_name_(std::move(file_name)) {}

    // The pattern a title style stands for; `pattern` for the pattern style.
    static std::wstring PatternOf(int style, const std::wstring& pattern);
    std::wstring Format(const std::wstring& pattern, unsigned flags) const;

private:
    bool Field(const std::wstring& name, unsigned flags, std::wstring& value) const;

    Lookup lookup_;
    std::wstring file_name_;  // without folder and extension
};

}  // namespace tags
