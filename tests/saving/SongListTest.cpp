// Song-list entries of the file list back into the host's online track records.
#include <gtest/gtest.h>

#include "window/StartupParams.h"

namespace {

// Flipping every bit is its own inverse, so the same step turns plain text into the stored form
// and back.
std::string Inverted(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(~static_cast<unsigned char>(c));
    return out;
}

// In "$1$*S$ong" the dollars vanish and the star splits the rest into "1" and "Song"; the four
// fields not given stay empty. An empty field between stars keeps its place, so "**x" puts "x"
// third.
TEST(SongListEntry, FieldsSplitAtStarsDropDollarsAndStopAfterTheSixth) {
    struct Case {
        std::string entry;
        std::vector<std::string> fields;
    } cases[] = {
        {"1*Song*Singer*Album*url*img", {"1", "Song", "Singer", "Album", "url", "img"}},
        {"1*Song*Singer*Album*url*img*seventh*eighth", {"1", "Song", "Singer", "Album", "url", "img"}},
        {"$1$*S$ong", {"1", "Song", "", "", "", ""}},
        {"", {"", "", "", "", "", ""}},
        {"**x", {"", "", "x", "", "", ""}},
        {std::string(600, 'a'), {std::string(600, 'a'), "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        const PCUBEUNIT unit = playlist_startup::SongListEntryToUnit(Inverted(c.entry));
        EXPECT_EQ(unit.kind, 3);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(unit.text[i], c.fields[i]) << c.entry << " field " << i;
    }
}

}  // namespace
