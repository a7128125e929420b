// tags_bench [COUNT]: copies the tag test fixtures into a scratch folder until it holds COUNT
// files (1,000 by default), then opens, describes, reads duration and information text, and
// closes each; prints the time per file for each kind of fixture and for all.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/Text.h"
#include "vaZuvevi.h"

namespace {
// Each name serves three times: as the source file, as the end of the copy's name and as the key
// the times are summed under.
const char* const kFixtures[] = {"cbr_v23.mp3", "vbr_v24.mp3", "vbr_noheader.mp3", "mpeg2_v1.mp3", "v22.mp3",
                                 "vorbis.ogg",  "tone.opus",   "tone.flac",        "info.wav", "tone.wma"};
}

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // The process id keeps the folders of two runs at the same time apart.
    std::string dir = base::JoinPath(temp, base::Format("tags_bench_%lu", ::GetCurrentProcessId()));
    ::CreateDirectoryA(dir.c_str(), nullptr);
    std::vector<std::pair<std::string, std::string>> files;  // path, fixture
    for (int i = 0; i < count; ++i) {
        // Takes the kinds in turn, so 1,000 files hold 100 of each; with 12, the first two kinds
        // get two copies and the rest one.
        const char* fixture = kFixtures[i % std::size(kFixtures)];
        // The number makes the path unique and the fixture's name at the end keeps its extension:
        // file 12 is 0012_vbr_noheader.mp3.
        std::string path = base::JoinPath(dir, base::Format("%04d_%s", i, fixture));
        if (!::CopyFileA(base::JoinPath(TAGS_FIXTURE_DIR, fixture).c_str(), path.c_str(), FALSE)) {
            std::fprintf(stderr, "tags_bench: cannot copy %s (fixtures are made by the build)\n", fixture);
            return 1;
        }
        files.emplace_back(path, fixture);
    }

    // What opening and reading the start of each file costs without any parsing, for scale.
    std::vector<char> buffer(64 * 1024);
    auto raw_start = std::chrono::steady_clock::now();
    for (const auto& f : files) {
        HANDLE h = ::CreateFileW(base::ToWide(f.first).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 0, nullptr);
        DWORD got = 0;
        if (h != INVALID_HANDLE_VALUE) {
            ::ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr);
            ::CloseHandle(h);
        }
    }
    std::chrono::duration<double, std::micro> raw = std::chrono::steady_clock::now() - raw_start;

    // Comes after the raw pass and before the clock starts, so its cost is in neither figure.
    TagParserInitialize(nullptr);
    std::map<std::string, std::pair<double, int>> by_format;
    int failed = 0;
    auto all_start = std::chrono::steady_clock::now();
    for (const auto& [path, format] : files) {
        // The clock covers opening, the three queries and closing; a file that fails to open still
        // adds its time and counts in its kind.
        auto start = std::chrono::steady_clock::now();
        TagParserHandle h = TagParserOpenFile(path.c_str());
        if (h) {
            TagParserGetDescription(h, kDefaultTitleStyle, kDefaultTitlePattern, kDefaultPatternFlags);
            TagParserGetFileInfo(h, kInfoDuration);
            TagParserGetFileInfo(h, kInfoText);
            TagParserCloseFile(h);
        } else {
            ++failed;
        }
        std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        // operator[] starts a new kind at zero time and zero files, so a printed kind has at least
        // one file to divide by.
        by_format[format].first += spent.count();
        by_format[format].second += 1;
    }
    std::chrono::duration<double, std::micro> total = std::chrono::steady_clock::now() - all_start;
    TagParserFinalize();

    for (const auto& [format, figures] : by_format)
        std::printf("%-16s %5d files  %8.1f us per file\n", format.c_str(), figures.second, figures.first / figures.second);
    std::printf("%-16s %5d files  %8.1f us per file  (%.1f ms in all, %d not opened)\n", "all", count, total.count() / count,
                total.count() / 1000, failed);
    std::printf("%-16s %5d files  %8.1f us per file  (open, read 64 KB, close: no parsing)\n", "file system", count,
                raw.count() / count);

    for (const auto& f : files) ::DeleteFileA(f.first.c_str());
    ::RemoveDirectoryA(dir.c_str());
    // A file that could not be opened fails the run, but only after the figures are printed and
    // the copies deleted.
    return failed ? 1 : 0;
}
