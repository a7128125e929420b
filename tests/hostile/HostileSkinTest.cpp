// Skin descriptions and bitmaps that stop short, lie about their sizes or never end: the
// engine refuses each one in bounded time, and a sound skin beside them still loads and paints.
#include <gtest/gtest.h>

#include <cstring>

#include "HostileSupport.h"
#include "ZIRozo.h"
#include "base/Text.h"

namespace {

// The bitmap name must match the file Loads writes, and 40 x 30 is the size of both the test
// window and the sound bitmaps.
constexpr char kFrame[] = "<Frame name=\"MainFrame\" width=\"40\" height=\"30\" face=\"Face.bmp\"/>";

// A bottom-up BI_RGB bitmap file of width x height at the given depth, its pixels all grey.
std::string Bitmap(int width, int height, int bits = 24) {
    // Depths up to 8 bits need a colour table of four bytes an entry: 8 bits gives 256 entries, so
    // the pixels start at 14 + 40 + 1024 = 1078. At 24 or 32 bits they start at 54.
    const uint32_t colours = bits <= 8 ? 1u << bits : 0;
    // Rows are padded to whole 32-bit words: 40 pixels at 24 bits are 960 bits, or 120 bytes, and
    // 30 rows make 3600.
    const uint32_t stride = (uint32_t(width) * bits + 31) / 32 * 4;
    // A negative height marks a top-down bitmap; the header keeps the sign, while the size needs
    // the magnitude.
    const uint32_t pixels = stride * uint32_t(height < 0 ? -height : height);
    const uint32_t offset = 14 + 40 + colours * 4;
    // The fill also covers the colour table, so whichever entry an 8-bit pixel picks is grey. The
    // writes below replace all 54 header bytes.
    std::string file(offset + pixels, '\x80');
    auto put16 = [&](size_t at, uint32_t v) { file[at] = char(v & 0xFF), file[at + 1] = char((v >> 8) & 0xFF); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    file[0] = 'B', file[1] = 'M';
    put32(2, offset + pixels);
    put32(6, 0);
    put32(10, offset);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, uint32_t(bits));
    put32(30, 0);
    put32(34, pixels);
    put32(38, 2835), put32(42, 2835), put32(46, colours), put32(50, 0);
    return file;
}

// Overwrites a little-endian field in a copy, leaving the caller's bitmap sound. Two-byte fields
// must pass bytes = 2: a four-byte write of the depth at 28 would also clear half of the
// compression field at 30.
std::string Patched(std::string file, size_t at, uint32_t value, int bytes = 4) {
    for (int i = 0; i < bytes; ++i) file[at + i] = char((value >> (8 * i)) & 0xFF);
    return file;
}

class SkinCases : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr,
                                                nullptr, nullptr));
    }
    void TearDown() override { ::DestroyWindow(window_); }

    // Creates the engine over a folder holding these files; true when it accepted the skin.
    bool Loads(const std::string& xml, const std::string& face) {
        // A new folder for each call keeps an earlier case's Face.bmp from standing in for one
        // this case leaves out. It is removed on return, after the skin has been destroyed.
        hostile::ScratchFolder folder("skin");
        hostile::WriteBytes(folder.File("Playlist.xml"), xml);
        // An empty face means no bitmap file at all, which is how the missing-bitmap case is made.
        if (!face.empty()) hostile::WriteBytes(folder.File("Face.bmp"), face);
        HANDLE skin = ZIRozoCreate(window_, folder.File("Playlist.xml").c_str(), nullptr);
        if (!skin) return false;
        // The first paint, where a bitmap that lies about its size used to bring the player down.
        ::ShowWindow(window_, SW_SHOWNOACTIVATE);
        LRESULT result = 0;
        ::InvalidateRect(window_, nullptr, FALSE);
        // WM_PAINT is handed straight to the engine instead of waiting for a message loop, so the
        // paint has finished before the skin is destroyed.
        ZIRozoWindowProc(skin, WM_PAINT, 0, 0, &result);
        ::ShowWindow(window_, SW_HIDE);
        ZIRozoDestroy(skin);
        return true;
    }

    HWND window_ = nullptr;
};

TEST_F(SkinCases, EveryBrokenSkinIsRefusedInBoundedTime) {
    const std::string sound = std::string("<Skin>") + kFrame + "</Skin>";
    const std::string face = Bitmap(40, 30);
    // Each case breaks one side only: a bad description comes with the sound bitmap, and a bad
    // bitmap with the sound description, so a refusal can be laid to the part under test.
    const struct {
        const char* name;
        // Some descriptions hold a NUL, so length matters: the declaration's 21 characters, the
        // NUL and the 7 of <Skin/> give the 29 passed below.
        std::string xml;
        std::string face;
    } cases[] = {
        {"stops inside a node", "<Skin><a/>b", face},
        {"stops inside the frame", std::string("<Skin>") + kFrame + "<Panel name=\"P\" rect=\"0,0", face},
        {"NUL after an item", std::string("<Skin>") + kFrame + std::string(1, '\0') + "<Panel/></Skin>", face},
        {"unterminated comment", std::string("<Skin>") + kFrame + "<!-- never ends", face},
        {"ends right after its declaration", "<?xml version=\"1.0\"?>", face},
        {"ends inside its declaration", "<?xm", face},
        {"a byte-order mark alone", "\xEF\xBB\xBF", face},
        {"NUL after the declaration", std::string("<?xml version=\"1.0\"?>\0<Skin/>", 29), face},
        {"extra comment after the root", sound + "<!-- one --><!-- two", face},
        {"600 KB unterminated comment", std::string("<Skin>") + kFrame + "<!-- " + std::string(600 * 1024, 'x'), face},
        {"well-formed but over the size limit", std::string("<Skin>") + kFrame + std::string(300 * 1024, ' ') + "</Skin>", face},
        {"nested 2000 deep", std::string("<Skin>") + kFrame + [] {
             // Tags are balanced and come to only 14,000 characters, far less than the oversized
             // cases, so it is the depth that is tried here.
             std::string open, close;
             for (int i = 0; i < 2000; ++i) open += "<n>", close += "</n>";
             return open + close;
         }() + "</Skin>", face},
        {"bitmap shorter than its header says", sound, face.substr(0, face.size() / 2)},
        {"bitmap of headers only", sound, face.substr(0, 54)},
        {"bitmap of two bytes", sound, "BM"},
        {"bitmap pixels start past its end", sound, Patched(face, 10, 1u << 30)},
        {"bitmap 1,000,000 wide", sound, Patched(face, 18, 1000000)},
        {"bitmap height -2^31", sound, Patched(face, 22, 0x80000000u)},
        {"bitmap of 7 bits a pixel", sound, Patched(face, 28, 7, 2)},
        {"bitmap of no planes", sound, Patched(face, 26, 0, 2)},
        {"bitmap header of 20 bytes", sound, Patched(face, 14, 20)},
        {"bitmap run-length coded", sound, Patched(Bitmap(40, 30, 8), 30, BI_RLE8)},
        {"bitmap colour table of 2^31", sound, Patched(Bitmap(40, 30, 8), 46, 0x80000000u)},
        {"bitmap colour table past its end", sound, Bitmap(40, 30, 8).substr(0, 14 + 40 + 100)},
    };
    // Loads returns false only when creation gives no handle, so a refused skin never reaches the
    // paint.
    for (const auto& c : cases) {
        test_support::RunWithDeadline(c.name, hostile::kCaseDeadlineMs,
                                      [&] { EXPECT_FALSE(Loads(c.xml, c.face)) << c.name; });
    }
    // Sound skins load: 24, 32 and 8 bits, top-down, and a missing bitmap (drawn as nothing).
    for (const std::string& good : {face, Bitmap(40, 30, 32), Bitmap(40, 30, 8), Bitmap(40, -30), std::string()})
        EXPECT_TRUE(Loads(sound, good)) << good.size();
}

}  // namespace
