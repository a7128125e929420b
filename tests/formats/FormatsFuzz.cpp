// In-process fuzz driver for the playlist readers: random and mutated .mvl, M3U/M3U8 and PLS
// files, each read whole and every entry resolved as the host's loader would, plus writer and
// reader round trips of random entries. Runs for a given time:
//   formats_fuzz --seconds N --seed S [--reader mvl|m3u|pls|all]
// A case that takes longer than its deadline is a hang: the driver writes it to
// fuzz-hang.<ext> in the temporary folder and exits with 2; a broken property exits with 1
// after writing fuzz-fail.<ext>.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FuzzInput.h"
#include "TempFolder.h"
#include "formats/EntryPath.h"
#include "formats/M3uFile.h"
#include "formats/MvlFile.h"
#include "formats/PlsFile.h"

namespace {

// Watch looks every 200 ms, so a hang is reported up to about that much after these 5 seconds.
constexpr DWORD kCaseDeadlineMs = 5000;

// Tick count at which the current case began, or 0 while none is being timed. Case sets and clears
// it; Watch only reads it.
std::atomic<DWORD> g_caseStarted{0};
// Set once by main after its last round; it is what lets Watch return.
std::atomic<bool> g_done{false};
std::string g_caseBytes;  // written by the main thread before each case
std::wstring g_caseFile;

// Writes the input to the temporary folder under a fixed name, so a failing case can be replayed.
// Both threads use it: the main one through Fail, the watcher on a hang.
void Keep(const wchar_t* prefix, const std::wstring& extension, const std::string& bytes) {
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns a path that ends in a backslash, so no separator is added.
    const std::wstring path = std::wstring(temp) + prefix + extension;
    WriteBytes(base::ToAnsi(path), bytes);
    std::printf("case kept in %ls\n", path.c_str());
}

using fuzz_input::Mutate;
using fuzz_input::RandomBytes;

// Gives 1 to maxLength units. Two thirds come from kUnits, the rest from 0x20 to 0xFFEF, so no
// control character below 0x20 ever appears.
std::wstring RandomWide(std::mt19937& rng, size_t maxLength) {
    // Units such as 0x0A0D, 0xAC7C and 0x7C0D contain the byte values of CR, LF or '|'. A reader
    // that searched wide text byte by byte would take them for line ends or separators.
    static const wchar_t kUnits[] = {L'a', L'Z', L'\\', L'/', L'.', L' ', L'|', 0xAC00, 0xAC0D, 0xAC7C, 0x0A0D,
                                     0x0D0A, 0x0D7C, 0xFDD0, 0xFDD1, 0x1EC7, 0x00E9, 0xD800, 0xDC00, 0x7C0D};
    std::wstring text(1 + rng() % maxLength, L'a');
    for (wchar_t& c : text)
        c = rng() % 3 ? kUnits[rng() % (sizeof kUnits / sizeof kUnits[0])] : static_cast<wchar_t>(0x20 + rng() % 0xFFD0);
    return text;
}

// Prints code units in hexadecimal, so that lone surrogates, odd spaces and look-alike letters can
// be told apart in the console.
void Show(const char* label, const std::wstring& text) {
    std::printf("%s:", label);
    for (wchar_t c : text) std::printf(" %04X", static_cast<unsigned>(c));
    std::printf("\n");
}

// The result is false in every case, so a check can report, keep its bytes and leave with one
// return; the false passes up through Round and ends the loop in main.
bool Fail(const char* what, const std::wstring& extension, const std::string& bytes) {
    std::printf("FAIL: %s\n", what);
    Keep(L"fuzz-fail", extension, bytes);
    return false;
}

// Every entry resolved as the loader does: bounded, no control characters.
bool CheckResolved(const std::wstring& entry, const std::wstring& list) {
    // An empty result, which is how a refused entry comes back, passes both checks.
    const std::wstring path = formats::ResolveEntryPath(entry, list);
    if (path.size() > formats::kMaxPathChars) return false;
    for (wchar_t c : path)
        if (c < 0x20) return false;
    return true;
}

// Holds the state of one run. Every random choice draws from the one rng, so the same seed and
// reader repeat the same sequence of cases; only how far it gets depends on the time given. Adding
// or moving a draw changes what an old seed produces.
struct Driver {
    std::mt19937 rng;
    TempFolder folder;
    long long cases = 0;

    // Writes the bytes to a file and reads it to the end with the reader its extension selects. A
    // file that the reader refuses to open still counts as a passed case; only a broken bound or a
    // badly resolved entry fails.
    bool Case(const std::wstring& extension, const std::string& bytes) {
        const std::wstring file = folder.Path() + L"\\case" + extension;
        g_caseBytes = bytes;
        g_caseFile = extension;
        // Stored after the bytes and the extension: once Watch sees a tick here, the two strings
        // it may have to save are already filled in.
        g_caseStarted = ::GetTickCount();
        WriteBytes(base::ToAnsi(file), bytes);
        // A made-up location, used only as the base for relative entries; the real file lies in
        // the temporary folder.
        const std::wstring list = L"D:\\lists\\case" + extension;
        size_t entries = 0;
        if (extension == L".mvl") {
            CMvlFile reader;
            if (reader.OpenForRead(file))
                for (MVL_ENTRY_INFO entry; reader.ReadEntry(entry); ++entries)
                    if (entries > bytes.size()) return Fail("more .mvl entries than bytes", extension, bytes);
        } else if (extension == L".pls") {
            CPlsFile reader;
            // The count must be limited by the file's size, not by what the file claims: the valid
            // sample in Round says NumberOfEntries=2147483647, and the loop below runs up to
            // whatever is returned.
            const int count = reader.ReadCount(file);
            if (count < 0 || static_cast<size_t>(count) > bytes.size()) return Fail("PLS count", extension, bytes);
            M3U_ENTRY_INFO entry;
            for (int i = 1; i <= count; ++i) {
                reader.ReadEntry(i, entry);
                if (!CheckResolved(entry.path, list)) return Fail("PLS entry resolves badly", extension, bytes);
            }
        } else {
            CM3uFile reader;
            if (reader.OpenForRead(file))
                for (M3U_ENTRY_INFO entry; reader.ReadEntry(entry); ++entries) {
                    // An entry takes at least a byte, so more entries than bytes means that the
                    // reader no longer moves forward. Without this check such a loop would end
                    // only at the deadline.
                    if (entries > bytes.size()) return Fail("more M3U entries than bytes", extension, bytes);
                    if (!CheckResolved(entry.path, list)) return Fail("M3U entry resolves badly", extension, bytes);
                }
        }
        // Stops the clock, so that time spent between cases is not taken for a hang.
        g_caseStarted = 0;
        ++cases;
        return true;
    }

    // Builds the sample that Mutate damages, with one or more entries of each form: file, wide and
    // online. The writer lives in an inner block so that it is destroyed before the bytes are read
    // back.
    std::string ValidMvl() {
        const std::wstring file = folder.Path() + L"\\valid.mvl";
        {
            CMvlFile writer;
            writer.WriteHeader(file);
            writer.WriteFileEntry(0, "", base::ToAnsi(L"C:\\음악"), 1, 0, 1, 2, 5);
            writer.WriteFileEntry(215, base::ToAnsi(L"노래"), base::ToAnsi(L"C:\\음악\\노래.mp3"), 2, 1, 0, 1, 0, true);
            // Low byte first, these units hold 0D, 7C, then 0D 0A: a CR, a '|' and a whole line
            // end inside one path.
            writer.WriteWideEntry(0, "w", L"C:\\\xAC0D\xAC7C\x0A0D\xFDD0.mp3", 3, 1, 0, 1, true);
            std::string info = base::ToAnsi(L"9*노래*가수*앨범*http://m/9*") + "|";
            writer.WriteOnlineEntry(info, "x", 4, 0, 0, 4, 3);
        }
        return ReadBytes(base::ToAnsi(file));
    }

    // What the writer accepts reads back as written.
    bool MvlRoundTrip() {
        const std::wstring file = folder.Path() + L"\\round.mvl";
        std::vector<std::wstring> wide(1 + rng() % 8);
        // Paths are used as drawn, with surrogates, quotes and trailing spaces; the wide form has
        // to carry them all. ListRoundTrip must filter its paths.
        for (std::wstring& path : wide) path = L"C:\\" + RandomWide(rng, 40);
        {
            CMvlFile writer;
            writer.WriteHeader(file);
            for (size_t i = 0; i < wide.size(); ++i)
                writer.WriteWideEntry(static_cast<int>(rng() % 3), "t", wide[i], static_cast<int>(i + 1), 0, 0, 1, true);
        }
        CMvlFile reader;
        if (!reader.OpenForRead(file)) return Fail("round trip file refused", L".mvl", ReadBytes(base::ToAnsi(file)));
        size_t next = 0;
        for (MVL_ENTRY_INFO entry; reader.ReadEntry(entry);) {
            if (entry.formMarker != 1) continue;  // the header's line end
            // The bound is tested first, so an extra entry fails instead of indexing past the end.
            // next then moves on, which makes the order of the entries part of the check.
            if (next >= wide.size() || entry.widePath != wide[next++])
                return Fail("wide path read back differently", L".mvl", ReadBytes(base::ToAnsi(file)));
        }
        // Catches a reader that stops early; the loop above sees only the entries it was given.
        if (next != wide.size()) return Fail("wide entries lost", L".mvl", ReadBytes(base::ToAnsi(file)));
        return true;
    }

    // Writes 1 to 8 random paths as PLS or M3U8 and expects the same paths in the same order.
    bool ListRoundTrip(bool pls) {
        const std::wstring file = folder.Path() + (pls ? L"\\round.pls" : L"\\round.m3u8");
        std::vector<std::wstring> paths(1 + rng() % 8);
        for (std::wstring& path : paths) {
            // Draws again while the path ends in a space or holds a quote, as those would not come
            // back unchanged. The surrogate step below puts in only 'x', so it cannot bring either
            // back.
            do path = L"C:\\" + RandomWide(rng, 40);
            while (path.back() == L' ' || path.find_first_of(L"\"'") != std::wstring::npos);  // trimmed, unquoted
            for (wchar_t& c : path)
                if (c >= 0xD800 && c <= 0xDFFF) c = L'x';  // UTF-8 cannot carry a lone surrogate
        }
        if (pls) {
            CPlsFile writer;
            writer.SetFileName(file);
            for (size_t i = 0; i < paths.size(); ++i) writer.WriteEntry(static_cast<int>(i + 1), paths[i], "t", 1);
            // PLS entries carry their own numbers from 1, and the total is written once after
            // them.
            writer.WriteCount(static_cast<int>(paths.size()));
            CPlsFile reader;
            if (reader.ReadCount(file) != static_cast<int>(paths.size()))
                return Fail("PLS entries lost", L".pls", ReadBytes(base::ToAnsi(file)));
            M3U_ENTRY_INFO entry;
            for (size_t i = 0; i < paths.size(); ++i)
                if (!reader.ReadEntry(static_cast<int>(i + 1), entry) || entry.path != paths[i]) {
                    Show("written", paths[i]);
                    Show("read", entry.path);
                    return Fail("PLS path read back differently", L".pls", ReadBytes(base::ToAnsi(file)));
                }
            return true;
        }
        {
            CM3uFile writer;
            // true asks for UTF-8, which can hold every path left after the filtering above.
            writer.WriteHeader(file, true);
            for (const std::wstring& path : paths) writer.WriteEntry(1, "t", path);
        }
        CM3uFile reader;
        reader.OpenForRead(file);
        M3U_ENTRY_INFO entry;
        for (const std::wstring& path : paths)
            if (!reader.ReadEntry(entry) || entry.path != path)
                return Fail("M3U8 path read back differently", L".m3u8", ReadBytes(base::ToAnsi(file)));
        return true;
    }

    // Runs one case and one round trip for the chosen reader, or for all three in turn, and stops
    // at the first failure.
    bool Round(const std::string& which) {
        const std::string header = "<MAVRIN_PL> <VERSION=1.2>\r\n";
        if (which == "mvl" || which == "all") {
            // Static, so the sample is written once, on the first round that needs it. Making it
            // draws nothing from rng.
            static const std::string valid = ValidMvl();
            // One round in three takes the first branch; the other two thirds are split evenly, so
            // each kind of input gets about a third. Both random kinds keep the header in front,
            // while a mutated file may lose or damage it.
            const std::string bytes = rng() % 3 == 0 ? header + RandomBytes(rng, 2000, "")
                                      : rng() % 2    ? header + RandomBytes(rng, 600, "0123456789|-\r\n<>MAVRIN_F,x\x0D\x0A")
                                                     : Mutate(rng, valid);
            if (!Case(L".mvl", bytes) || !MvlRoundTrip()) return false;
        }
        if (which == "m3u" || which == "all") {
            // Mixes what a list may hold: a UTF-8 mark, a file URL with an escape, a quoted comma,
            // a stream, a relative path and a network path, with both kinds of line end.
            const std::string valid = "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:215,\xED\x95\x9C\r\nfile:///C:/a%20b.mp3\r\n"
                                      "#EXTINF:-1 x=\"a,b\",R\nhttp://r/s\n..\\..\\x\\..\\y.mp3\n\\\\srv\\share\\z.mp3\n";
            const std::string bytes = rng() % 3 == 0 ? RandomBytes(rng, 2000, "")
                                      : rng() % 2    ? RandomBytes(rng, 600, "#EXTINF:,0123456789-\r\n file:/\\%.aC|")
                                                     : Mutate(rng, valid);
            // The extension is drawn apart from the bytes, so the same kinds of input are read
            // both as .m3u, where the encoding must be found out, and as .m3u8, which is UTF-8 by
            // its name.
            if (!Case(rng() % 2 ? L".m3u" : L".m3u8", bytes) || !ListRoundTrip(false)) return false;
        }
        if (which == "pls" || which == "all") {
            // The entry number and the count are both the largest int, which tests the reader's
            // limits and its arithmetic on them.
            const std::string valid = "[other]\r\nk=v\r\n[playlist]\r\nFile1=C:\\a.mp3\r\nTitle1=\xED\x95\x9C\r\nLength1=5\r\n"
                                      "File2147483647=x\r\nNumberOfEntries=2147483647\r\nVersion=2\r\n";
            const std::string bytes = rng() % 2 ? Mutate(rng, valid)
                                                : "[playlist]\r\n" + RandomBytes(rng, 800, "FileTitleLengthNumberOfEntries=0123456789[]\r\n \"'");
            if (!Case(L".pls", bytes) || !ListRoundTrip(true)) return false;
        }
        return true;
    }
};

// A case running past its deadline is a hang: keep it and end the process.
void Watch() {
    while (!g_done.load()) {
        ::Sleep(200);
        // Read once into a local. The main thread may clear the tick at any moment, and a second
        // read could give 0, making the elapsed time look like the whole system uptime.
        const DWORD started = g_caseStarted.load();
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is
        // 0x200, or 512 ms.
        if (started && ::GetTickCount() - started > kCaseDeadlineMs) {
            std::printf("HANG: a case ran longer than %lu ms\n", static_cast<unsigned long>(kCaseDeadlineMs));
            Keep(L"fuzz-hang", g_caseFile, g_caseBytes);
            // Flushed by hand, because the process ends on the next line without the C library's
            // normal exit.
            std::fflush(stdout);
            ::ExitProcess(2);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    unsigned seed = 1;
    std::string reader = "all";
    // Arguments are taken as pairs of name and value. An unknown name is skipped with its value,
    // and a last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed")) seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (!std::strcmp(argv[i], "--reader")) reader = argv[i + 1];
    }
    std::thread watcher(Watch);
    Driver driver{std::mt19937(seed)};
    // Time is checked only between rounds, so the last round may run past the limit.
    const DWORD start = ::GetTickCount();
    bool ok = true;
    while (ok && ::GetTickCount() - start < seconds * 1000) ok = driver.Round(reader);
    // Must come before the join, or Watch would loop forever. The join can wait for one last 200
    // ms sleep, which the printed time includes.
    g_done = true;
    watcher.join();
    std::printf("%s: %lld cases in %.1f s, seed %u\n", ok ? "ok" : "FAILED", driver.cases,
                (::GetTickCount() - start) / 1000.0, seed);
    return ok ? 0 : 1;
}
