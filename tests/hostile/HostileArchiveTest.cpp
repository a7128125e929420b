// Links and junctions already inside the target folder: the archive library writes nothing
// through them, and the entries beside them still arrive.
#include <gtest/gtest.h>

#include "HostileSupport.h"
#include "QzpMain.h"
#include "base/Text.h"

namespace {

std::string Fixture(const char* name) { return base::JoinPath(HOSTILE_FIXTURE_DIR, name); }

int Extract(const std::string& archive, const std::string& folder, const char* entry) {
    QZP_EXTRACT_REQUEST request{sizeof(request), archive.c_str(), folder.c_str(), entry, nullptr, 0};
    return ExtractEx(&request);
}

TEST(ArchiveCases, NothingIsWrittenThroughALinkInsideTheTarget) {
    const std::string archive = Fixture("links.zip");
    const std::string target = Fixture("target");
    const std::string outside = Fixture("outside");
    const struct {
        const char* entry;
        const char* mustNotAppear;  // below the outside folder
    } cases[] = {
        {"link/through.txt", "through.txt"},
        {"link/deeper/x.txt", "deeper"},
        {"kept.txt", nullptr},   // a link to outside\kept.txt
        {"aside.txt", nullptr},  // its aside name is a link to outside\aside.txt
        {"*.*", "through.txt"},
    };
    for (const auto& c : cases) {
        test_support::RunWithDeadline(c.entry, hostile::kCaseDeadlineMs, [&] {
            EXPECT_EQ(Extract(archive, target, c.entry), 0) << c.entry;
            if (c.mustNotAppear) {
                const std::string escaped = base::JoinPath(outside, c.mustNotAppear);
                EXPECT_FALSE(hostile::Exists(escaped)) << c.entry;
                ::DeleteFileA(escaped.c_str());  // keep the fixture as it was for the next run
            }
            EXPECT_EQ(hostile::ReadBytes(base::JoinPath(outside, "kept.txt")), "outside\n") << c.entry;
            EXPECT_EQ(hostile::ReadBytes(base::JoinPath(outside, "aside.txt")), "outside\n") << c.entry;
        });
    }
    // The entry beside them came out.
    const std::string ok = base::JoinPath(target, "ok.txt");
    EXPECT_EQ(hostile::ReadBytes(ok), "from the archive: ok.txt");
    ::DeleteFileA(ok.c_str());
    EXPECT_EQ(Extract(archive, target, "ok.txt"), 1);
    ::DeleteFileA(ok.c_str());
}

}  // namespace
