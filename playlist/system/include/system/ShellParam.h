#pragma once
// The mailbox in the per-user registry through which another process of the player hands the
// running playlist a request: files (one GUID-named value each), "Option" and the inverted
// "Info" text, under Software\Orvanta\Mavrin\Param\Shell.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

class CShellParam {
public:
    static constexpr char kKeyPath[] = "Software\\Orvanta\\Mavrin\\Param\\Shell";
    static constexpr char kParentPath[] = "Software\\Orvanta\\Mavrin\\Param";

    // Reading side. A key that cannot be opened leaves the lists as they are.
    void ReadOptions();
    void ReadFiles();
    void ReadFilesWide();
    void ReadInfo();

    int HasOption(std::string_view name) const;
    std::string FileAt(size_t i) const;
    std::wstring WideFileAt(size_t i) const;
    size_t FileCount() const { return files_.size(); }
    size_t WideFileCount() const { return wideFiles_.size(); }
    const std::string& InfoText() const { return info_; }
    const std::vector<std::string>& Options() const { return options_; }

    // Deletes "Option", then every remaining value of the key, and empties the lists.
    void Clear();

    // Writing side (what a sender does; the plug-in itself only reads).
    // Every non-empty text between a pair of double quotes becomes a file value.
    void AddFiles(std::string_view quoted);
    // Tokens between double quotes of a command line; the first `skip` tokens are not files.
    void AddFilesWide(std::wstring_view commandLine, int skip);
    void AddOption(std::string_view option);
    void RemoveOption(std::string_view option);
    void WriteOptions();
    void WriteInfo(std::string_view text);

    // "Option" split into options: each from a "/" up to and including the first space or line
    // feed, trailing spaces removed; an option the text ends inside is dropped.
    static std::vector<std::string> SplitOptions(std::string_view text);
    // Bitwise NOT of every byte; its own inverse.
    static std::string Invert(std::string_view text);
    static std::string NewValueName();

private:
    std::string rawFiles_;
    std::string rawOptions_;
    std::string info_;
    std::vector<std::string> options_;
    std::vector<std::string> files_;
    std::vector<std::wstring> wideFiles_;
};
