// Damaged, truncated and hostile files: every call answers 0 or an empty value, never a crash,
// and a write either fails or leaves a file that still reads.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "TagTestSupport.h"

using tagtest::Open;
using tagtest::ScratchDir;

namespace {

// The truncation and random damage tests run over this list. Each copy they write keeps the
// fixture's name behind a prefix, so the extension still matches the content.
const char* const kFixtures[] = {"cbr_v23.mp3", "vbr_v24.mp3", "v22.mp3",  "mpeg2_v1.mp3", "vbr_noheader.mp3",
                                 "vorbis.ogg",  "tone.opus",   "tone.flac", "info.wav", "tone.wma"};

// Touches every call of a handle; the answers only have to be safe.
void Exercise(TagParserHandle h) {
    // The loop runs past the field numbers on both sides. strlen needs a non-null, terminated
    // text, so even a number that names no field has to answer with "" and not with null.
    for (int field = -1; field <= 20; ++field) (void)std::strlen(TagParserGetData(h, field));
    for (int n = 0; n <= 10; ++n) (void)std::strlen(TagParserGetFileInfo(h, n));
    // Styles are tried from -1 up to 4, and the flags value 7 sets the three lowest flag bits at
    // once.
    for (int style = -1; style <= 4; ++style)
        (void)std::strlen(TagParserGetDescription(h, style, "[%artist% - ]%title% %track%", 7));
}

// Overwrites four bytes in place and never grows the string, so at + 4 must not pass its end. The
// lowest byte goes first: 0xFFFFFFF0 is stored as F0 FF FF FF.
void PutU32LE(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}
// The same with the highest byte first, as ID3v2 stores its sizes: 0x7FFFFFF0 is stored as 7F FF
// FF F0.
void PutU32BE(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * (3 - i)));
}

TEST(TagCorrupt, PathsThatAreNoMusicFiles) {
    ScratchDir dir;
    EXPECT_EQ(TagParserOpenFile(nullptr), nullptr);
    EXPECT_EQ(TagParserOpenFile(""), nullptr);
    EXPECT_EQ(TagParserOpenFile(dir.path().c_str()), nullptr);  // a folder
    EXPECT_EQ(TagParserOpenFile((dir.path() + "\\missing.mp3").c_str()), nullptr);
    EXPECT_EQ(TagParserOpenFile(dir.Write("empty.mp3", "").c_str()), nullptr);
    EXPECT_EQ(TagParserOpenFile(dir.Write("text.mp3", std::string(5000, 'a')).c_str()), nullptr);
    EXPECT_EQ(TagParserOpenFile(dir.Write("tiny.ogg", "OggS").c_str()), nullptr);
    EXPECT_EQ(TagParserOpenFile(dir.Write("tiny.wav", "RIFF\x10\0\0\0WAVE").c_str()), nullptr);
}

TEST(TagCorrupt, FramePatternsDeepInsideOtherFiles) {
    ScratchDir dir;
    // Data that happens to hold MPEG frames far from its start is no music file by content alone.
    std::string mp3 = tagtest::ReadAll(tagtest::Fixture("vbr_noheader.mp3"));
    // The same bytes must be refused as .dat and accepted as .mp3, while the stream without the
    // 20000 leading bytes opens even as .dat. The name therefore only decides when the first frame
    // lies far from the start.
    std::string data = std::string(20000, '\x11') + mp3;
    EXPECT_EQ(TagParserOpenFile(dir.Write("blob.dat", data).c_str()), nullptr);
    Open named(dir.Write("blob.mp3", data));
    EXPECT_NE(named.h, nullptr);
    Open bare(dir.Write("bare.dat", mp3));
    EXPECT_NE(bare.h, nullptr);
}

TEST(TagCorrupt, HandlesThatAreNotOpen) {
    // Windows maps nothing in the lowest 64 KB of a process, so a library that followed this
    // pointer instead of first checking that it is an open handle would crash here.
    auto bogus = reinterpret_cast<TagParserHandle>(static_cast<uintptr_t>(0x1234));
    EXPECT_STREQ(TagParserGetData(nullptr, 0), "");
    EXPECT_STREQ(TagParserGetData(bogus, 0), "");
    EXPECT_STREQ(TagParserGetFileInfo(bogus, 5), "");
    EXPECT_STREQ(TagParserGetDescription(bogus, 0, "%title%", 0), "");
    EXPECT_EQ(TagParserSetData(bogus, 0, "x"), 0);
    EXPECT_EQ(TagParserApplyFile(bogus), 0);
    TagParserCloseFile(bogus);
    TagParserHandle h = TagParserOpenFile(tagtest::Fixture("tone.flac").c_str());
    ASSERT_NE(h, nullptr);
    TagParserCloseFile(h);
    TagParserCloseFile(h);  // closing twice is harmless
    // The pointer is stale but not null, so a null check alone would not give this answer.
    EXPECT_STREQ(TagParserGetData(h, 0), "");
}

TEST(TagCorrupt, TruncatedFiles) {
    ScratchDir dir;
    for (const char* name : kFixtures) {
        std::string whole = tagtest::ReadAll(tagtest::Fixture(name));
        // substr stops at the end of the string, so a cut beyond a short fixture simply writes it
        // whole. The last two cuts depend on the size and land in the middle of the data and one
        // byte before its end.
        for (size_t cut : {size_t(3), size_t(10), size_t(40), size_t(200), size_t(1500), whole.size() / 2,
                           whole.size() - 1}) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
            std::string path = dir.Write(std::string("cut_") + name, whole.substr(0, cut));
            Open f(path);
            // Refusing a cut file is a correct answer. The rest applies only to files the library
            // accepts.
            if (!f.h) continue;
            Exercise(f.h);
            TagParserSetData(f.h, kTagTitle, "t");
            // The write may fail as well, but one that reports success must leave a file that
            // opens again.
            if (TagParserApplyFile(f.h)) {
                Open again(path);
                EXPECT_NE(again.h, nullptr);
            }
        }
    }
}

TEST(TagCorrupt, SizesLargerThanTheFile) {
    ScratchDir dir;
    // The patch is a plain function pointer, so the lambdas below cannot capture anything. Each
    // one changes bytes in place and leaves the length of the file as it was.
    struct Hostile {
        const char* fixture;
        const char* what;
        void (*patch)(std::string&);
    };
    // The fixed offsets follow from the headers. An ID3v2 tag header takes 10 bytes and a frame
    // name 4, so the first frame size lies at 14, or at 13 in ID3v2.2 with its 3-byte names. ID3v2
    // tag sizes use 7 bits per byte, so four times 0x7F means 268435455 bytes. RIFF has 12 bytes
    // before its first chunk, whose size follows the 4-byte name at 16. The ASF header object is
    // 30 bytes long, and its first child's size follows a 16-byte GUID.
    const Hostile cases[] = {
        {"cbr_v23.mp3", "ID3v2 tag size", [](std::string& s) { s[6] = 0x7F, s[7] = 0x7F, s[8] = 0x7F, s[9] = 0x7F; }},
        {"cbr_v23.mp3", "ID3v2 frame size", [](std::string& s) { PutU32BE(s, 14, 0x7FFFFFF0); }},
        {"vbr_v24.mp3", "ID3v2.4 frame size", [](std::string& s) { PutU32BE(s, 14, 0x7F7F7F7F); }},
        {"v22.mp3", "ID3v2.2 frame size", [](std::string& s) { s[13] = char(0xFF), s[14] = char(0xFF), s[15] = char(0xFF); }},
        {"vorbis.ogg", "Vorbis comment count",
         [](std::string& s) {
             // The packet starts with a type byte and "vorbis", 7 bytes in all. Then come the
             // 4-byte vendor length, the vendor text at 11 and, right behind that text, the
             // comment count.
             size_t at = s.find("\x03vorbis");
             uint32_t vendor = uint8_t(s[at + 7]) | (uint8_t(s[at + 8]) << 8);
             PutU32LE(s, at + 11 + vendor, 0xFFFFFFFF);
         }},
        {"vorbis.ogg", "Vorbis vendor length", [](std::string& s) { PutU32LE(s, s.find("\x03vorbis") + 7, 0xFFFFFFF0); }},
        {"vorbis.ogg", "Ogg lacing", [](std::string& s) { std::memset(&s[s.find("OggS", 4) + 27], 0xFF, 3); }},
        {"tone.flac", "FLAC block length", [](std::string& s) { s[5] = char(0xFF), s[6] = char(0xFF), s[7] = char(0xFF); }},
        {"tone.flac", "FLAC comment count",
         [](std::string& s) {
             // The search finds the vendor text itself, and its length stands in the 4 bytes
             // before it. Reading only the lowest one is enough for a text under 256 bytes.
             size_t at = s.find("reference libFLAC");
             uint32_t vendor = uint8_t(s[at - 4]);
             PutU32LE(s, at + vendor, 0x7FFFFFFF);
         }},
        {"info.wav", "RIFF chunk size", [](std::string& s) { PutU32LE(s, 16, 0xFFFFFFF0); }},
        {"info.wav", "LIST entry size",
         [](std::string& s) { PutU32LE(s, s.find("INFO") + 8, 0x7FFFFFF0); }},
        {"info.wav", "data size", [](std::string& s) { PutU32LE(s, s.find("data") + 4, 0xFFFFFFFF); }},
        {"tone.wma", "ASF header size", [](std::string& s) { PutU32LE(s, 16, 0xFFFFFFF0); }},
        {"tone.wma", "ASF object count", [](std::string& s) { PutU32LE(s, 24, 0xFFFFFFFF); }},
        {"tone.wma", "ASF first object size", [](std::string& s) { PutU32LE(s, 30 + 16, 0xFFFFFF00); }},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = tagtest::ReadAll(tagtest::Fixture(c.fixture));
        c.patch(bytes);
        // Cases with the same fixture write to the same path, which is free again because both
        // handles of the previous round are closed when it ends.
        std::string path = dir.Write(std::string("hostile_") + c.fixture, bytes);
        Open f(path);
        if (!f.h) continue;
        Exercise(f.h);
        TagParserSetData(f.h, kTagTitle, "t");
        if (TagParserApplyFile(f.h)) {
            Open again(path);
            EXPECT_NE(again.h, nullptr);
        } else {
            EXPECT_EQ(tagtest::ReadAll(path), bytes);  // a refused write leaves the file alone
        }
    }
    EXPECT_LE(dir.FileCount(), static_cast<int>(std::size(cases)));
}

TEST(TagCorrupt, RandomDamage) {
    ScratchDir dir;
    // With a fixed seed the generator gives the same sequence on every run, so a failure can be
    // repeated.
    std::mt19937 random(20240611);
    for (const char* name : kFixtures) {
        std::string whole = tagtest::ReadAll(tagtest::Fixture(name));
        // The front holds the tags and headers, where damage matters most.
        size_t front = std::min<size_t>(whole.size(), 8192);
        for (int round = 0; round < 40; ++round) {
            std::string bytes = whole;
            // Up to eight bytes change, fewer when a position comes up twice or the new value
            // equals the old one. The length stays the same.
            for (int k = 0; k < 8; ++k) bytes[random() % front] = char(random());
            std::string path = dir.Write(std::string("fuzz_") + name, bytes);
            Open f(path);
            if (f.h) Exercise(f.h);
        }
    }
}

}  // namespace
