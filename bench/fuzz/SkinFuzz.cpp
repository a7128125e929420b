// skin_fuzz --seconds N --seed S: skin descriptions and bitmaps, mutated from the default skin
// or made of XML fragments, loaded through the skin engine's entry points. Every load must end
// within the case's deadline without a crash; a skin the engine takes is painted, asked every
// query command, reloaded and released.
#include <cstdio>
#include <vector>

#include "FuzzDriver.h"
#include "ZIRozo.h"
#include "base/Text.h"

namespace {

// Mixes complete elements with bare delimiters, so that joined pieces give both nearly valid skins
// and broken nesting. The rectangles include negative and extreme 32-bit numbers to reach the
// layout arithmetic.
const std::vector<const char*> kFragments = {
    "<Skin>", "</Skin>", "<Frame name=\"MainFrame\" width=\"320\" height=\"200\" face=\"Face.bmp\"/>",
    "<Button name=\"B\" rect=\"1,1,16,14\" bitmap=\"ButtonExit.bmp\"/>", "<Slider name=\"S\" rect=\"-20,30,12,-60\" "
    "track=\"SliderTrack.bmp\" thumb=\"SliderThumb.bmp\"/>", "<Text name=\"T\" rect=\"0,0,50,12\" text=\"x\"/>",
    "<Panel name=\"P\" rect=\"4,4,-8,-8\">", "</Panel>", "<Int name=\"I\" value=\"7\"/>", "<Color name=\"C\" value=\"#123456\"/>",
    "<Bitmap name=\"Icon\" file=\"NoticeIcon.bmp\"/>", "<!--", "-->", "<![CDATA[", "]]>", "<?pi ", "?>", "<", ">", "/>",
    "=\"", "\"", "&amp;", "&#0;", "&#xFFFF;", "&undefined;", "" /* a NUL */, "\xEF\xBB\xBF", "\xFF\xFE",
    "<!DOCTYPE Skin [<!ENTITY e \"x\">]>", "rect=\"2147483647,-2147483648,0,0\"", " ", "\n"};

// Copies the skin into the scratch folder, so that the cases damage only the copy, and collects
// the bitmap names they may pick from. An empty source folder counts as failure, just like a
// failed copy.
bool CopyFolder(const std::string& from, const std::string& to, std::vector<std::string>& bitmaps) {
    const std::vector<std::string> names = test_support::ListFolder(from, true);
    for (const std::string& name : names) {
        if (!::CopyFileA(base::JoinPath(from, name).c_str(), base::JoinPath(to, name).c_str(), FALSE)) return false;
        if (name.size() > 4 && base::EqualsNoCase(name.substr(name.size() - 4), ".bmp")) bitmaps.push_back(name);
    }
    return !names.empty();
}

}  // namespace

int main(int argc, char** argv) {
    fuzz::Options options;
    if (!fuzz::ParseOptions(argc, argv, "skin_fuzz", options)) return 2;
    const std::string folder = fuzz::MakeScratchFolder("skin");
    std::vector<std::string> bitmaps;
    if (!CopyFolder(MAVRIN_SKIN_DIR_WINDOWS, folder, bitmaps) || bitmaps.empty()) {
        std::fprintf(stderr, "skin_fuzz: the default skin is missing (the build makes it)\n");
        return 2;
    }
    const std::string description = base::JoinPath(folder, "Playlist.xml");
    const std::string sound = fuzz::ReadBytes(description);
    // Never shown; it only gives the skin a window to attach to. STATIC is a system class, so none
    // has to be registered.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 320, 400, nullptr, nullptr, nullptr, nullptr);

    fuzz::Driver driver("skin_fuzz", options);
    const int result = driver.Run([&](std::mt19937& random, int64_t) -> fuzz::Verdict {
        // Two cases in three mutate the sound description, the rest join fragments. The explicit
        // length is needed because the special characters contain a NUL, which would otherwise end
        // the view early.
        const std::string xml = random() % 3 ? fuzz::Mutate(random, sound, std::string_view("<>/=\"!-[]?&#\0 ", 15))
                                             : fuzz::Fragments(random, kFragments, 40);
        fuzz::WriteBytes(description, xml);
        std::string damaged, original;
        if (random() % 3 == 0) {  // one bitmap of the skin damaged as well
            damaged = base::JoinPath(folder, bitmaps[random() % bitmaps.size()]);
            original = fuzz::ReadBytes(damaged);
            fuzz::WriteBytes(damaged, fuzz::Mutate(random, original, std::string("\0\xFF\x7F\x80", 4)));
        }
        // Only the description is kept. The bitmap damage is drawn from the case's own generator,
        // so it comes back by running the seed and case number again, not from the saved file.
        fuzz::Driver::Keep(xml, "xml");
        HANDLE skin = ZIRozoCreate(window, description.c_str(), nullptr);
        // A refused skin is an acceptable outcome, not a fault.
        if (skin) {
            driver.Count("taken");
            LRESULT answer = 0;
            ZIRozoWindowProc(skin, WM_PAINT, 0, 0, &answer);
            RECT rect{};
            // Some names match controls declared in kFragments; a given skin may lack any of them,
            // so lookups of absent items are exercised too.
            for (const char* item : {"MainFrame", "PlayList", "Slider", "MavrinNotice", "B", "S", "T", "P"})
                ZIRozoSendCommand(skin, item, "GetRect", &rect, 0);
            // The result is not checked: the paint and the release that follow run on the same
            // handle whether or not the reload succeeded.
            ZIRozoReload(skin, description.c_str());
            ZIRozoWindowProc(skin, WM_PAINT, 0, 0, &answer);
            ZIRozoDestroy(skin);
        }
        // Puts the bitmap back so that damage does not build up from case to case. The description
        // needs no such step, as each case overwrites it.
        if (!damaged.empty()) fuzz::WriteBytes(damaged, original);
        // No rule is checked here, so only a crash, a missed deadline or an exception makes a case
        // fail.
        return {};
    });
    ::DestroyWindow(window);
    fuzz::RemoveTree(folder);
    return result;
}
