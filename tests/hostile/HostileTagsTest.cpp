// Tag writes that used to lose bytes or leave a file the parser no longer opens.
#include <gtest/gtest.h>

#include "HostileSupport.h"
#include "vaZuvevi.h"

namespace {

std::string U32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A RIFF WAVE file of a tenth of a second of silence, mono 8 kHz 16 bit.
std::string Wav(const std::string& insideAfterData = "") {
    const std::string fmt = "fmt " + U32(16) + std::string("\x01\x00\x01\x00", 4) + U32(8000) + U32(16000) +
                            std::string("\x02\x00\x10\x00", 4);
    const std::string data = "data" + U32(1600) + std::string(1600, '\0');
    const std::string body = "WAVE" + fmt + data + insideAfterData;
    return "RIFF" + U32(uint32_t(body.size())) + body;
}

// MPEG-1 Layer III frames of 417 bytes (128 kbit/s, 44.1 kHz).
std::string Frames(int count) {
    std::string frame(417, '\0');
    frame[0] = char(0xFF), frame[1] = char(0xFB), frame[2] = char(0x90), frame[3] = char(0x64);
    std::string frames;
    for (int i = 0; i < count; ++i) frames += frame;
    return frames;
}

// An ID3v2.3 tag with one title frame and no padding.
std::string Id3v2Title(const std::string& title) {
    const std::string frame = "TIT2" + std::string{0, 0, 0, char(title.size() + 1)} + std::string(2, '\0') +
                              std::string(1, '\0') + title;
    const size_t size = frame.size();
    return std::string("ID3\x03\x00\x00", 6) + std::string{0, 0, char(size >> 7), char(size & 0x7F)} + frame;
}

struct Opened {
    explicit Opened(const std::string& path) : handle(TagParserOpenFile(path.c_str())) {}
    ~Opened() { TagParserCloseFile(handle); }
    TagParserHandle handle;
};

// Sets one field and writes; 1 when Apply reported success.
int WriteField(const std::string& path, int field, const char* text) {
    Opened file(path);
    if (!file.handle || !TagParserSetData(file.handle, field, text)) return -1;
    return TagParserApplyFile(file.handle);
}

TEST(TagCases, WritesKeepEveryByteAndLeaveTheFileReadable) {
    const std::string appended = "TAG" + std::string(125, 'x');  // a tag after the RIFF chunk
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        int field;
        const char* text;
        std::string kept;  // bytes the file must still hold, in one piece
    } cases[] = {
        {"WAV with a tag after the RIFF chunk", "a.wav", Wav() + appended, kTagTitle, "new",
         std::string(1600, '\0') + appended},
        {"WAV with stray bytes inside the RIFF chunk", "b.wav", Wav("\x01\x02\x03"), kTagTitle, "new",
         std::string(1600, '\0') + "\x01\x02\x03"},
        {"WAV emptied of its tags", "c.wav", Wav() + appended, kTagTitle, "", std::string(1600, '\0') + appended},
        {"MPEG far into a file not named MPEG, its only field cleared", "d.dat",
         Id3v2Title("old") + std::string(8192, '\0') + Frames(20), kTagTitle, "", Frames(20)},
        {"MPEG far into a file not named MPEG, retitled", "e.dat",
         Id3v2Title("old") + std::string(8192, '\0') + Frames(20), kTagTitle, "new", Frames(20)},
    };
    for (const auto& c : cases) {
        test_support::RunWithDeadline(c.name, hostile::kCaseDeadlineMs, [&] {
            hostile::ScratchFolder folder("tags");
            const std::string path = folder.File(c.file);
            ASSERT_TRUE(hostile::WriteBytes(path, c.bytes));
            ASSERT_NE(Opened(path).handle, nullptr) << c.name;
            const std::string before = hostile::ReadBytes(path);
            const int applied = WriteField(path, c.field, c.text);
            const std::string after = hostile::ReadBytes(path);
            if (applied != 1) {  // a refused write leaves the file as it was
                EXPECT_EQ(after, before) << c.name;
                return;
            }
            Opened reopened(path);
            ASSERT_NE(reopened.handle, nullptr) << c.name << ": the write made the file unreadable";
            EXPECT_EQ(std::string(TagParserGetData(reopened.handle, c.field)), c.text) << c.name;
            EXPECT_NE(after.find(c.kept), std::string::npos) << c.name;
        });
    }
}

}  // namespace
