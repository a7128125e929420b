// tagparser.exe: shows and sets tags through the library, for debugging and for tests.
//   tagparser show FILE
//   tagparser describe FILE [STYLE [PATTERN [FLAGS]]]
//   tagparser set FILE N TEXT [N TEXT ...]
//   tagparser set-from FILE N TEXTFILE     (a text too long for a command line)
// Texts in and out are in the system code page. Exit status 0 on success.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Text.h"
#include "vaZuvevi.h"

namespace {
// Indexed by field number. Field 7 has no name here, and "show" passes over it.
const char* const kFieldNames[kTagFieldCount] = {
    "title", "artist", "album", "year", "genre", "comment", "track", nullptr, "id3_artist", "id3_album",
    "id3_year", "id3_genre", "id3_comment", "id3_track", "composer", "original_artist", "copyright", "url",
    "encoded_by"};

// Takes the wide command line and converts each argument to the code page, the form the library
// calls below are given. If splitting fails the list is empty, and main answers with the usage
// text.
std::vector<std::string> Arguments() {
    std::vector<std::string> out;
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    for (int i = 0; argv && i < argc; ++i) out.push_back(base::ToAnsi(argv[i]));
    // CommandLineToArgvW returns one block holding both the pointers and the strings, so a single
    // LocalFree releases it.
    if (argv) ::LocalFree(argv);
    return out;
}

// Returns 2, so that a caller can tell a wrong command line from a failed operation, which gives
// 1.
int Usage() {
    std::fputs("usage: tagparser show FILE | describe FILE [STYLE [PATTERN [FLAGS]]] | set FILE N TEXT [N TEXT ...] |\n"
               "       set-from FILE N TEXTFILE\n",
               stderr);
    return 2;
}

// Closes the file on every return path of main. It must not be copied, as each copy would close
// the same handle.
struct Handle {
    TagParserHandle h;
    ~Handle() { TagParserCloseFile(h); }
};
}  // namespace

int main() {
    std::vector<std::string> args = Arguments();
    // The program name, the command and the file are needed by every command.
    if (args.size() < 3) return Usage();
    const std::string& command = args[1];
    TagParserInitialize(nullptr);
    // The file is opened before the command is looked at, so an unknown command with an unreadable
    // file ends with 1, not with the usage text.
    Handle file{TagParserOpenFile(args[2].c_str())};
    if (!file.h) {
        std::fprintf(stderr, "tagparser: cannot read %s\n", args[2].c_str());
        return 1;
    }
    if (command == "show") {
        for (int field = 0; field < kTagFieldCount; ++field) {
            const char* value = TagParserGetData(file.h, field);
            // Fields without a value are left out, so the output lists only what the file holds.
            if (kFieldNames[field] && *value) std::printf("%s: %s\n", kFieldNames[field], value);
        }
        std::printf("duration: %s\n", TagParserGetFileInfo(file.h, kInfoDuration));
        std::printf("info: %s\n", TagParserGetFileInfo(file.h, kInfoText));
        return 0;
    }
    if (command == "describe") {
        int style = args.size() > 3 ? std::atoi(args[3].c_str()) : kDefaultTitleStyle;
        const char* pattern = args.size() > 4 ? args[4].c_str() : kDefaultTitlePattern;
        // Base 0 accepts decimal, 0x for hex and a leading 0 for octal: 16, 0x10 and 020 are the
        // same flags.
        unsigned flags = args.size() > 5 ? static_cast<unsigned>(std::strtoul(args[5].c_str(), nullptr, 0))
                                         : kDefaultPatternFlags;
        std::printf("%s\n", TagParserGetDescription(file.h, style, pattern, flags));
        return 0;
    }
    if (command == "set") {
        // After the first three arguments come pairs of number and text. "set FILE 0 Abc" has 5
        // arguments, and 5 - 3 is even; a number without its text makes the count odd.
        if (args.size() < 5 || (args.size() - 3) % 2) return Usage();
        for (size_t i = 3; i + 1 < args.size(); i += 2) {
            // A refused field returns before TagParserApplyFile, so the pairs set before it are
            // not applied either.
            if (!TagParserSetData(file.h, std::atoi(args[i].c_str()), args[i + 1].c_str())) {
                std::fprintf(stderr, "tagparser: field %s is not held by this file\n", args[i].c_str());
                return 1;
            }
        }
        if (!TagParserApplyFile(file.h)) {
            std::fprintf(stderr, "tagparser: writing %s failed (error %lu)\n", args[2].c_str(), ::GetLastError());
            return 1;
        }
        return 0;
    }
    if (command == "set-from" && args.size() == 5) {
        // Binary mode keeps line ends in the text as they are in the file.
        std::ifstream in(base::ToWide(args[4]).c_str(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Tests the input stream and not `text`: an empty file sets the fail bit on `text` only,
        // and so counts as an empty value rather than a read error.
        if (!in) {
            std::fprintf(stderr, "tagparser: cannot read %s\n", args[4].c_str());
            return 1;
        }
        // Passed as a C string, so the value ends at the first zero byte in the file.
        if (!TagParserSetData(file.h, std::atoi(args[3].c_str()), text.str().c_str())) {
            std::fprintf(stderr, "tagparser: field %s is not held by this file\n", args[3].c_str());
            return 1;
        }
        if (!TagParserApplyFile(file.h)) {
            std::fprintf(stderr, "tagparser: writing %s failed (error %lu)\n", args[2].c_str(), ::GetLastError());
            return 1;
        }
        return 0;
    }
    return Usage();
}
