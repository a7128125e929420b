// tags_fuzz --seconds N --seed S: music files of every format the tag parser reads (the tag
// tests' fixtures, mutated), opened, described and read through the parser's entry points,
// then given a new field and written. Every case must end within its deadline; a write the
// parser accepts must leave a file it opens again with the new text, and a write it refuses
// must leave the file as it was.
#include <cstdio>

#include "FuzzDriver.h"
#include "base/Text.h"
#include "vaZuvevi.h"

namespace {

const std::vector<const char*> kFixtures = {"cbr_v23.mp3", "vbr_v24.mp3", "v22.mp3",    "latin1_949.mp3", "vorbis.ogg",
                                 "tone.opus",   "tone.flac",   "wide.flac",  "info.wav",       "tone.wma"};
// Names the parser decides by as well as by content.
const char* const kExtensions[] = {"mp3", "ogg", "flac", "wav", "wma", "dat"};
const char kSpecial[] = "\0\xFF\xFB" "ID3TAGRIFFOggSfLaCLIST";

struct Opened {
    explicit Opened(const std::string& path) : handle(TagParserOpenFile(path.c_str())) {}
    ~Opened() { TagParserCloseFile(handle); }
    TagParserHandle handle;
};

}  // namespace

int main(int argc, char** argv) {
    fuzz::Options options;
    if (!fuzz::ParseOptions(argc, argv, "tags_fuzz", options)) return 2;
    std::vector<std::string> seeds;
    if (!fuzz::ReadSeeds("tags_fuzz", TAGS_FIXTURE_DIR, kFixtures, seeds)) return 2;
    const std::string folder = fuzz::MakeScratchFolder("tags");
    TagParserInitialize(nullptr);
    fuzz::Driver driver("tags_fuzz", options);
    const int result = driver.Run([&](std::mt19937& random, int64_t number) -> fuzz::Verdict {
        const size_t kind = random() % seeds.size();
        std::string bytes = fuzz::Mutate(random, seeds[kind], std::string_view(kSpecial, sizeof(kSpecial) - 1));
        if (random() % 4 == 0) bytes += fuzz::RandomBytes(random, 512);  // something after the end
        // Mostly the fixture's own extension, sometimes another.
        std::string name = kFixtures[kind];
        if (random() % 4 == 0) name = name.substr(0, name.rfind('.') + 1) + kExtensions[random() % std::size(kExtensions)];
        const std::string path = base::JoinPath(folder, base::Format("%lld_%s", static_cast<long long>(number), name.c_str()));
        fuzz::WriteBytes(path, bytes);
        fuzz::Driver::Keep(bytes, name.substr(name.rfind('.') + 1).c_str());
        fuzz::Verdict verdict;
        {
            Opened file(path);
            if (file.handle) {
                driver.Count("opened");
                TagParserGetDescription(file.handle, kTitleStyleArtistAlbumTitle, "", kPatternTrimSpaces);
                for (int info : {kInfoFormat, kInfoBitRate, kInfoDurationMs, kInfoText}) TagParserGetFileInfo(file.handle, info);
                for (int field = 0; field < kTagFieldCount; ++field) TagParserGetData(file.handle, field);
                // Fields every format keeps as written (years and track numbers may be normalised).
                static const int kTextFields[] = {kTagTitle, kTagArtist, kTagAlbum, kTagComment};
                const int field = kTextFields[random() % std::size(kTextFields)];
                const std::string text = random() % 3 ? "fuzz " + std::to_string(number) : std::string();
                if (TagParserSetData(file.handle, field, text.c_str())) {
                    const std::string before = fuzz::ReadBytes(path);
                    if (TagParserApplyFile(file.handle)) {
                        driver.Count("written");
                        Opened again(path);
                        if (!again.handle)
                            verdict = "a write the parser accepted left a file it does not open";
                        else if (TagParserGetData(again.handle, field) != text)
                            verdict = "a write the parser accepted does not read back";
                    } else if (fuzz::ReadBytes(path) != before) {
                        verdict = "a write the parser refused changed the file";
                    }
                }
            }
        }
        ::DeleteFileA(path.c_str());
        return verdict;
    });
    TagParserFinalize();
    fuzz::RemoveTree(folder);
    return result;
}
