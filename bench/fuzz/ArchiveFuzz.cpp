// archive_fuzz --seconds N --seed S: archives (the archive tests' fixtures, mutated) listed and
// extracted through the archive library's entry points into a target folder. Every case must
// end within its deadline, and nothing may appear outside the target folder.
#include <cstdio>

#include "FuzzDriver.h"
#include "QzpMain.h"
#include "base/Text.h"

namespace {

const std::vector<const char*> kFixtures = {"album.sab", "utf8.zip", "slip.zip", "streamed.zip"};
const char kSpecial[] = "PK\x03\x04\x01\x02\x05\x06\x07\x08/\\.:\0\xFF";

}  // namespace

int main(int argc, char** argv) {
    fuzz::Options options;
    if (!fuzz::ParseOptions(argc, argv, "archive_fuzz", options)) return 2;
    std::vector<std::string> seeds;
    if (!fuzz::ReadSeeds("archive_fuzz", ARCHIVE_FIXTURE_DIR, kFixtures, seeds)) return 2;
    // root holds the archive and the target folder, and nothing else may ever appear in it.
    const std::string root = fuzz::MakeScratchFolder("archive");
    const std::string archive = base::JoinPath(root, "case.zip");
    const std::string target = base::JoinPath(root, "target");
    QZP_CALLBACKS callbacks{};
    callbacks.size = sizeof(callbacks);
    QZPDllInitEx(&callbacks);
    fuzz::Driver driver("archive_fuzz", options);
    const int result = driver.Run([&](std::mt19937& random, int64_t) -> fuzz::Verdict {
        const std::string bytes =
            fuzz::Mutate(random, seeds[random() % seeds.size()], std::string_view(kSpecial, sizeof(kSpecial) - 1));
        fuzz::WriteBytes(archive, bytes);
        fuzz::Driver::Keep(bytes, "zip");
        std::string chosen = "*.*";
        if (const char* listing = GetArchiveStringEx(archive.c_str())) {
            driver.Count("listed");
            const std::string names = listing;
            // Sometimes one listed entry alone.
            if (!names.empty() && random() % 2) {
                size_t start = 0, pick = random() % 8;
                for (size_t bar; (bar = names.find('|', start)) != std::string::npos && pick--; start = bar + 1) {
                }
                chosen = names.substr(start, names.find('|', start) - start);
            }
        }
        QZP_EXTRACT_REQUEST request{sizeof(request), archive.c_str(), target.c_str(), chosen.c_str(), nullptr, 0};
        if (ExtractEx(&request)) driver.Count("extracted");
        fuzz::Verdict verdict;
        for (const std::string& name : test_support::ListFolder(root))
            if (name != "case.zip" && name != "target") verdict = "an entry was written outside the target: " + name;
        fuzz::RemoveTree(target);
        for (const std::string& name : test_support::ListFolder(root))
            if (name != "case.zip") fuzz::RemoveTree(base::JoinPath(root, name));
        return verdict;
    });
    fuzz::RemoveTree(root);
    return result;
}
