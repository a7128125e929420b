// Damaged archives: every call answers, nothing crashes, and what does get written is exactly
// an original file (check sums verified), never a damaged one over a good one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ArchiveTestSupport.h"
#include "QzpMain.h"
#include "ZipArchive.h"

namespace {

int Extract(const std::string& archive, const std::string& folder, const char* entry) {
    QZP_EXTRACT_REQUEST request{};
    // The structure carries its own size, and its pointers borrow the caller's strings, which
    // outlive the call.
    request.size = sizeof request;
    request.archivePath = archive.c_str();
    request.targetFolder = folder.c_str();
    request.entryName = entry;
    return ExtractEx(&request);
}

uint32_t Get32(const std::string& bytes, size_t at) {
    // Little-endian. The unsigned casts stop a byte of 0x80 or more from spreading its sign, and
    // the wider one keeps the top byte out of int's sign bit. The bytes 50 4B 05 06 read as
    // 0x06054B50.
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
           static_cast<unsigned char>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}
void Put32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Where an entry's data starts in the archive's bytes.
size_t DataOffset(const std::string& bytes, const char* utf8Name) {
    ZipArchive archive;
    // Entry positions come from the intact fixture, so bytes must share its layout. 0 can stand
    // for not found, since an entry's data always follows a header.
    if (!archive.Open(base::ToWide(Fixture("album.sab")))) return 0;
    for (const ZIP_ENTRY& entry : archive.Entries()) {
        if (entry.name != Ansi(utf8Name)) continue;
        size_t local = entry.headerOffset;
        // A local header has 30 fixed bytes, then the name and an extra field, whose lengths stand
        // at offsets 26 and 28: a 9-byte name without an extra field puts the data 39 bytes after
        // the header's start.
        return local + 30 + (static_cast<unsigned char>(bytes[local + 26]) | bytes[local + 27] << 8) +
               (static_cast<unsigned char>(bytes[local + 28]) | bytes[local + 29] << 8);
    }
    return 0;
}

// Runs the library over `bytes` and checks that only whole originals came out, inside the target.
void ExpectSafeOutcome(const std::string& bytes, const std::string& label) {
    ScratchFolder outer;
    std::string archive = outer.Sub("damaged.sab");
    ASSERT_TRUE(WriteBytes(archive, bytes));
    // Listing may succeed or fail on damaged bytes; here the call only has to return.
    GetArchiveStringEx(archive.c_str());
    Extract(archive, outer.Sub("t"), "*.*");
    for (const std::string& file : outer.Files()) {
        if (file == "damaged.sab") continue;
        // The list covers the folder around the target, so a file that escaped into it shows up
        // without the t/ prefix.
        ASSERT_EQ(0u, file.rfind("t/", 0)) << label << ": " << file;
        std::string relative = file.substr(2);
        std::replace(relative.begin(), relative.end(), '/', '\\');
        std::string original = base::JoinPath(Fixture("orig"), relative);
        // Damage can change a name into one that has no original; such a file has no contents to
        // be compared with.
        if (Exists(original)) {
            EXPECT_EQ(ReadBytes(original), ReadBytes(outer.Sub("t\\") + relative)) << label << ": " << file;
        }
        EXPECT_EQ(std::string::npos, file.find(".qzp-part")) << label;
    }
}

TEST(CorruptArchive, TruncatedArchivesFailSafely) {
    std::string bytes = ReadBytes(Fixture("album.sab"));
    ASSERT_GT(bytes.size(), 1000u);
    // Starts at 0, so an empty file is tried too, and stops short of the full length.
    for (size_t length = 0; length < bytes.size(); length += length + 100 < bytes.size() ? 1499 : 7) {
        std::string cut = bytes.substr(0, length);
        ExpectSafeOutcome(cut, "length " + std::to_string(length));
        ScratchFolder target;
        std::string archive = target.Sub("cut.sab");
        ASSERT_TRUE(WriteBytes(archive, cut));
        // A zip keeps its directory and end record last, so a cut archive has lost what a listing
        // is made from.
        EXPECT_EQ(nullptr, GetArchiveStringEx(archive.c_str())) << length;
    }
}

TEST(CorruptArchive, DamagedDataKeepsThePreviousFile) {
    std::string bytes = ReadBytes(Fixture("album.sab"));
    for (const char* name : {"index.htm", "노래 하나.mp3", "그림/사진.bmp"}) {  // deflated, stored, deflated in a folder
        size_t data = DataOffset(bytes, name);
        ASSERT_GT(data, 0u) << name;
        std::string damaged = bytes;
        // XOR with a non-zero value always changes the byte. In the stored song only the check sum
        // can reveal it, as the size stays right.
        damaged[data + 500] ^= 0x55;
        ScratchFolder target;
        std::string archive = target.Sub("damaged.sab");
        ASSERT_TRUE(WriteBytes(archive, damaged));
        std::string relative = Ansi(name);
        std::replace(relative.begin(), relative.end(), '/', '\\');
        std::string previous = base::JoinPath(target.Sub("out"), relative);
        // The good archive is extracted in full first because WriteBytes makes no folders, and one
        // of the files lies in one.
        ASSERT_EQ(1, Extract(Fixture("album.sab"), target.Sub("out"), "*.*"));
        ASSERT_TRUE(WriteBytes(previous, "previous contents"));
        EXPECT_EQ(0, Extract(archive, target.Sub("out"), Ansi(name).c_str())) << name;
        EXPECT_EQ("previous contents", ReadBytes(previous)) << name;
        EXPECT_FALSE(Exists(previous + ".qzp-part")) << name;
    }
}

TEST(CorruptArchive, DirectoryValuesOutOfRange) {
    std::string bytes = ReadBytes(Fixture("album.sab"));
    // Searched from the back, since the end record follows the entries and the directory; its
    // offset 16 holds the directory's start.
    size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(std::string::npos, end);
    size_t directory = Get32(bytes, end + 16);
    // Fields of the first entry's directory record, and of the end record.
    struct Case { const char* label; size_t at; uint32_t value; } cases[] = {
        {"header offset past the end", directory + 42, 0xFFFFFF00u},
        {"header offset into the directory", directory + 42, static_cast<uint32_t>(directory)},
        {"packed size past the end", directory + 20, 0x7FFFFFFFu},
        {"smaller size than the data", directory + 24, 10},
        {"check sum", directory + 16, 0x12345678u},
        {"method", directory + 10, 99},
        {"name length past the directory", directory + 28, 0xFFFF},
        {"directory offset past the end", end + 16, 0xFFFFFFF0u},
        {"directory size past the end", end + 12, 0x7FFFFFFFu},
        {"entry count", end + 8, 0x00FF00FFu},
    };
    for (const Case& c : cases) {
        std::string damaged = bytes;
        uint32_t value = c.value;
        // Four bytes would run into the next field. The entry count does go through Put32, which
        // sets two neighbouring 16-bit counts to 255 each.
        if (c.at == directory + 10 || c.at == directory + 28) {  // 16-bit fields
            damaged[c.at] = static_cast<char>(value);
            damaged[c.at + 1] = static_cast<char>(value >> 8);
        } else {
            Put32(damaged, c.at, value);
        }
        ExpectSafeOutcome(damaged, c.label);
    }
}

TEST(CorruptArchive, RandomDamageNeverCrashes) {
    std::string bytes = ReadBytes(Fixture("album.sab"));
    // The fixed seed repeats the same damage on every run, so the round named in a failure can be
    // reproduced.
    std::mt19937 random(949);
    for (int round = 0; round < 150; ++round) {
        std::string damaged = bytes;
        int flips = 1 + static_cast<int>(random() % 8);
        // Half the rounds aim at the directory and headers, where a flip changes most.
        size_t from = round % 2 ? 0 : damaged.size() - std::min<size_t>(damaged.size(), 700);
        // Even rounds hit only the last 700 bytes, or all of a shorter file; odd rounds hit any
        // byte. The XOR value runs from 1 to 255, so one flip always alters its byte.
        for (int i = 0; i < flips; ++i) damaged[from + random() % (damaged.size() - from)] ^= static_cast<char>(1 + random() % 255);
        ExpectSafeOutcome(damaged, "round " + std::to_string(round));
    }
}

}  // namespace
