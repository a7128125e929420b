// Files written by other programs (eyeD3, id3v2, lame, oggenc, flac, ffmpeg) read back through
// the library: texts in the system code page, track numbers, durations, stream information.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TagTestSupport.h"

using tagtest::Cp;
using tagtest::Fixture;
using tagtest::Open;

namespace {

// Title, artist, album, year, genre and comment are UTF-8 and go through Cp before the comparison.
// Track, format and info_part are compared byte for byte, so they have to stay plain ASCII.
struct Expected {
    const char* file;
    const char* title;
    const char* artist;
    const char* album;
    const char* year;
    const char* genre;
    const char* comment;
    const char* track;
    const char* format;
    const char* info_part;  // a piece the information text must contain
};

// Tracks are expected as text, not as numbers: "07" keeps its zero and "03/12" its total. An empty
// string means that the field must read as empty, not that it goes unchecked.
const Expected kFiles[] = {
    {"cbr_v23.mp3", "한글 제목", "가수 이름", "앨범 Album", "", "Rock", "설명 comment", "07", "MP3",
     "MPEG-1 Layer 3, 128 kbps, 44100 Hz, Joint Stereo"},
    {"vbr_v24.mp3", "UTF-8 제목", "Artist Ⅱ", "Album", "", "Jazz", "", "03/12", "MP3", "Layer 3 VBR"},
    {"vbr_noheader.mp3", "", "", "", "", "", "", "", "MP3", "44100 Hz"},
    {"mpeg2_v1.mp3", "옛날 제목", "옛 가수", "Old Album", "1999", "Rock", "v1 comment", "4", "MP3",
     "MPEG-2 Layer 3, 64 kbps, 22050 Hz, Mono"},
    {"latin1_949.mp3", "노래 제목", "가수", "", "", "", "", "", "MP3", "MPEG-1 Layer 3"},
    {"v22.mp3", "이전 판 제목", "Old Artist", "", "", "", "", "1", "MP3", "MPEG-1 Layer 3"},
    {"vorbis.ogg", "오그 제목", "오그 가수", "오그 앨범", "2021", "Ballad", "오그 설명", "5", "OGG",
     "Ogg Vorbis, 112 kbps, 44100 Hz, Stereo"},
    {"tone.opus", "오푸스 제목", "오푸스 가수", "Opus Album", "2015", "Ambient", "opus comment", "6", "OGG",
     "Ogg Opus"},
    {"tone.flac", "플락 제목", "플락 가수", "Flac Album", "2018", "Classical", "", "9", "FLAC",
     "FLAC 16 bit"},
    {"info.wav", "웨이브 제목", "웨이브 가수", "Wave Album", "2017", "Pop", "wave comment", "2", "WAV",
     "PCM 16 bit, 1411 kbps, 44100 Hz, Stereo"},
    {"tone.wma", "윈도 제목", "윈도 가수", "WMA Album", "2016", "Rock", "wma comment", "11", "WMA",
     "WMA v2, 128 kbps, 44100 Hz, Stereo"},
};

TEST(TagRead, FieldsDurationAndInfoOfFilesOtherToolsWrote) {
    for (const Expected& e : kFiles) {
        SCOPED_TRACE(e.file);
        Open f(Fixture(e.file));
        ASSERT_NE(f.h, nullptr);
        EXPECT_EQ(f.Get(kTagTitle), Cp(e.title));
        EXPECT_EQ(f.Get(kTagArtist), Cp(e.artist));
        EXPECT_EQ(f.Get(kTagAlbum), Cp(e.album));
        EXPECT_EQ(f.Get(kTagYear), Cp(e.year));
        EXPECT_EQ(f.Get(kTagGenre), Cp(e.genre));
        EXPECT_EQ(f.Get(kTagComment), Cp(e.comment));
        EXPECT_EQ(f.Get(kTagTrack), e.track);
        EXPECT_EQ(f.Info(kInfoFormat), e.format);
        // Every fixture holds a 7.4-second tone.
        EXPECT_NEAR(f.DurationMs(), 7400, 1000);
        // The duration in seconds is a whole number, so 7.4 seconds must read as "7", which is
        // stricter than the tolerance of one second above.
        EXPECT_EQ(f.Info(kInfoDuration), "7");
        // Only a part is searched for, so the text may say more than the table does. A failure
        // prints the whole text.
        EXPECT_NE(f.Info(kInfoText).find(e.info_part), std::string::npos) << f.Info(kInfoText);
    }
}

TEST(TagRead, Id3v2OnlyFieldsOfMp3) {
    Open f(Fixture("cbr_v23.mp3"));
    ASSERT_NE(f.h, nullptr);
    EXPECT_EQ(f.Get(kId3Artist), Cp("가수 이름"));
    EXPECT_EQ(f.Get(kId3Album), Cp("앨범 Album"));
    EXPECT_EQ(f.Get(kId3Genre), "Rock");
    EXPECT_EQ(f.Get(kId3Comment), Cp("설명 comment"));
    EXPECT_EQ(f.Get(kId3Track), "07");
    EXPECT_EQ(f.Get(kId3Composer), Cp("작곡가"));
    EXPECT_EQ(f.Get(kId3OriginalArtist), Cp("원곡 가수"));
    EXPECT_EQ(f.Get(kId3Copyright), "(c) 2019");
    EXPECT_EQ(f.Get(kId3Url), "http://example.com/a");
    EXPECT_EQ(f.Get(kId3EncodedBy), Cp("인코더"));
    // Field 7 is no field; other formats hold no ID3v2 fields.
    EXPECT_EQ(f.Get(7), "");
    Open ogg(Fixture("vorbis.ogg"));
    EXPECT_EQ(ogg.Get(kId3Composer), "");
    EXPECT_EQ(ogg.Get(kId3Artist), "");
}

TEST(TagRead, Mp3CommonFieldsPreferId3v2AndFallBackToId3v1) {
    // An ID3v1-only file answers the ID3v2 numbers with nothing.
    Open v1(Fixture("mpeg2_v1.mp3"));
    EXPECT_EQ(v1.Get(kTagArtist), Cp("옛 가수"));
    EXPECT_EQ(v1.Get(kId3Artist), "");
}

TEST(TagRead, StreamNumbers) {
    Open f(Fixture("mpeg2_v1.mp3"));
    EXPECT_EQ(f.Info(kInfoSampleRate), "22050");
    EXPECT_EQ(f.Info(kInfoChannels), "1");
    EXPECT_EQ(f.Info(kInfoBitRate), "64");
    // Numbers that name no information answer with an empty text, just like unknown fields.
    EXPECT_EQ(f.Info(0), "");
    EXPECT_EQ(f.Info(99), "");
}

TEST(TagRead, KoreanFileName) {
    tagtest::ScratchDir dir;
    // The name is converted first because the library and the file calls of the helpers take paths
    // in the system code page.
    std::string path = dir.Copy("vorbis.ogg", tagtest::Cp("한글 파일.ogg"));
    Open f(path);
    ASSERT_NE(f.h, nullptr);
    EXPECT_EQ(f.Get(kTagTitle), Cp("오그 제목"));
    EXPECT_STREQ(TagParserGetDescription(f.h, kTitleStyleFileName, nullptr, 0), Cp("한글 파일").c_str());
}

}  // namespace

namespace {

// MPEG-1 Layer 3, 128 kbps, 44100 Hz, stereo: 417-byte frames of 1152 samples.
std::string Frame() {
    // 144 * 128000 / 44100 is 417.96, and a frame without padding drops the fraction, which gives
    // 417 bytes.
    std::string f(417, '\0');
    // FF FB is the sync pattern with MPEG-1, Layer 3 and no checksum. 90 selects 128 kbps at 44100
    // Hz without padding, and 00 selects stereo.
    f[0] = char(0xFF), f[1] = char(0xFB), f[2] = char(0x90), f[3] = char(0x00);
    return f;
}

TEST(TagRead, VbriHeaderGivesTheDurationWithoutWalkingFrames) {
    tagtest::ScratchDir dir;
    std::string first = Frame();
    // VBRI at its fixed place: version, delay, quality, stream bytes, frame count.
    std::string vbri = std::string("VBRI") + std::string("\x00\x01\x00\x00\x00\x50", 6) +
                       std::string("\x00\x06\x5D\x28", 4) + std::string("\x00\x00\x03\xE8", 4);
    // Position 36 is the 4-byte frame header plus 32 bytes. As many bytes are replaced as are put
    // in, so the frame keeps its 417 bytes and the next one starts where a parser expects it. The
    // frame count 00 00 03 E8 is 1000.
    first.replace(36, vbri.size(), vbri);
    std::string file = first;
    // Counting the six frames would give only about 157 ms, so the result below can come only from
    // the header.
    for (int i = 0; i < 5; ++i) file += Frame();
    Open f(dir.Write("vbri.mp3", file));
    ASSERT_NE(f.h, nullptr);
    // 1000 frames of 1152 samples at 44100 Hz: 26.1 seconds (the file itself holds six frames).
    EXPECT_NEAR(f.DurationMs(), 26122, 5);
    EXPECT_NE(f.Info(kInfoText).find("VBR"), std::string::npos);
}

TEST(TagRead, FramesAreWalkedPastDamage) {
    tagtest::ScratchDir dir;
    std::string file;
    for (int i = 0; i < 20; ++i) file += Frame();
    // 0x55 never looks like the 0xFF that starts a frame, so the parser has to skip all 1000 bytes
    // to find the next real one.
    file += std::string(1000, '\x55');  // garbage inside the stream
    for (int i = 0; i < 20; ++i) file += Frame();
    Open f(dir.Write("damaged.mp3", file));
    ASSERT_NE(f.h, nullptr);
    // 40 frames make 1044 ms in whole numbers. Counting the garbage as audio at 128 kbps would add
    // about 62 ms, far outside the tolerance of 2.
    EXPECT_NEAR(f.DurationMs(), 40 * 1152 * 1000 / 44100, 2);
}

}  // namespace

namespace {

TEST(TagRead, UnsynchronisedId3v23Tag) {
    tagtest::ScratchDir dir;
    // TIT2 in UTF-16 with a byte order mark; unsynchronisation turns FF FE into FF 00 FE.
    std::string frame = std::string("TIT2\0\0\0\x05\0\0", 10) + std::string("\x01\xFF\xFE\x00\xAC", 5);
    std::string unsynced;
    for (size_t i = 0; i < frame.size(); ++i) {
        unsynced += frame[i];
        // A zero goes between 0xFF and any byte from 0xE0 up, since the two together would look
        // like an MPEG sync. Here that happens once, so the 15 bytes of the frame become 16.
        if (uint8_t(frame[i]) == 0xFF && i + 1 < frame.size() && uint8_t(frame[i + 1]) >= 0xE0) unsynced += '\0';
    }
    // Flag 0x80 marks the tag as unsynchronised. The size is written as one byte behind three
    // zeros, which holds only below 128, and it counts the 16 bytes after insertion, while the
    // frame's own size stays at the 5 bytes before it.
    std::string tag = std::string("ID3\x03\x00\x80\0\0\0", 9) + char(unsynced.size()) + unsynced;
    std::string file = tag;
    for (int i = 0; i < 4; ++i) file += Frame();
    Open f(dir.Write("unsync.mp3", file));
    ASSERT_NE(f.h, nullptr);
    // The bytes 00 AC are U+AC00 with the low byte first. If the inserted zero were not removed,
    // the byte order mark and the character would be misread.
    EXPECT_EQ(f.Get(kTagTitle), Cp("가"));
}

}  // namespace
