// Random and mutated bytes for every reader: each must end, without crashing, in a bounded
// number of entries.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "FuzzInput.h"
#include "TempFolder.h"
#include "formats/M3uFile.h"
#include "formats/MvlFile.h"
#include "formats/PlsFile.h"

namespace {

using fuzz_input::Mutate;
using fuzz_input::RandomBytes;

// Writes a list with file, wide and online entries to path and returns its bytes for Mutate. The
// inner block destroys the writer before the file is read.
std::string ValidMvl(const std::string& path) {
    {
        CMvlFile file;
        file.WriteHeader(path);
        file.WriteFileEntry(0, "", Ansi("C:\\음악"), 1, 0, 1, 2, 5);
        file.WriteFileEntry(215, Ansi("노래"), Ansi("C:\\음악\\노래.mp3"), 2, 1, 0, 1, 0);
        // Low byte first, the units give 0D AC, 7C AC, 15 0D and 0A AC, so CR, '|' and LF occur as
        // halves of characters.
        file.WriteWideEntry(60, "w", L"C:\\\xAC0D\xAC7C\x0D15\xAC0A", 3, 1, 0, 1);
        std::string info = Ansi("9*노래*가수*앨범*http://m/9*") + "|";
        file.WriteOnlineEntry(info, "x", 4, 0, 0, 4, 3);
    }
    return ReadBytes(path);
}

// Each test gets a new fixture, so a new folder and the same fixed seed: its inputs do not depend
// on which tests ran before, and a failing round number can be repeated.
class FuzzTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::mt19937 rng{20261222};
};

}  // namespace

TEST_F(FuzzTest, MvlReaderEndsOnAnyBytes) {
    const std::string path = folder.File("fuzz.mvl");
    const std::string valid = ValidMvl(path);
    const std::string header = "<MAVRIN_PL> <VERSION=1.2>\r\n";
    // Rounds take turns by remainder: round 0 is any bytes, 1 the format's own characters, 2 a
    // damaged valid file, then again from 3.
    for (int round = 0; round < 400; ++round) {
        std::string bytes = round % 3 == 0   ? header + RandomBytes(rng, 2000)
                            : round % 3 == 1 ? header + RandomBytes(rng, 600, "0123456789|-\r\n<>MAVRIN_F,x\x0D")
                                             : Mutate(rng, valid);
        // Asserted, since a failed write would leave the reader with the bytes of an earlier
        // round.
        ASSERT_TRUE(WriteBytes(path, bytes));
        CMvlFile file;
        // Refusing a damaged file is a valid outcome; only files that open must end within the
        // bound.
        if (!file.OpenForRead(path)) continue;
        MVL_ENTRY_INFO entry;
        // Counted before it is compared, so an empty file must give no entry at all. The assertion
        // also ends the loop if the reader stops advancing.
        size_t entries = 0;
        while (file.ReadEntry(entry)) ASSERT_LE(++entries, bytes.size()) << round;
    }
}

TEST_F(FuzzTest, M3uReaderEndsOnAnyBytes) {
    const std::string path = folder.File("fuzz.m3u");
    const std::string valid = "#EXTM3U\r\n#EXTINF:0," + Ansi("노래") + "\r\nC:\\a.mp3\r\n#EXTINF:-1,b\nC:\\b.mp3";
    for (int round = 0; round < 400; ++round) {
        // The first kind puts random bytes straight after "#EXTM3U", so the header line itself is
        // spoilt; the second ends that line first.
        std::string bytes = round % 3 == 0   ? "#EXTM3U" + RandomBytes(rng, 2000)
                            : round % 3 == 1 ? "#EXTM3U\n" + RandomBytes(rng, 600, "#EXTINF:,0123456789-\r\n ")
                                             : Mutate(rng, valid);
        ASSERT_TRUE(WriteBytes(path, bytes));
        CM3uFile file;
        if (!file.OpenForRead(path)) continue;
        M3U_ENTRY_INFO entry;
        size_t entries = 0;
        while (file.ReadEntry(entry)) ASSERT_LE(++entries, bytes.size()) << round;
    }
}

TEST_F(FuzzTest, PlsReaderEndsOnAnyBytes) {
    const std::string path = folder.File("fuzz.pls");
    const std::string valid =
        "[playlist]\r\nFile1=C:\\a.mp3\r\nTitle1=" + Ansi("제목") + "\r\nFile2=b\r\nNumberOfEntries=2\r\n";
    for (int round = 0; round < 200; ++round) {
        std::string bytes = round % 2 == 0 ? Mutate(rng, valid)
                                           : "[playlist]\r\n" + RandomBytes(rng, 800, "FileTitleNumberOfEntries=0123456789[]\r\n");
        ASSERT_TRUE(WriteBytes(path, bytes));
        CPlsFile file;
        int count = file.ReadCount(path);
        ASSERT_GE(count, 0);
        M3U_ENTRY_INFO entry;
        // Reads at most 50 entries a round to keep it short. The results are ignored: the calls
        // only have to return, also for numbers the file does not define.
        for (int i = 1; i <= count && i <= 50; ++i) file.ReadEntry(i, entry);
    }
}
