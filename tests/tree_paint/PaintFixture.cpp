/*
 * Paints a tree control into a memory bitmap so that tests can check single pixels. Setup creates
 * three columns, writes an icon strip to a temporary folder and applies a skin from that folder. A
 * test then pushes units into the factory, adds rows that point to them, sets the playing or drop
 * state, and reads the rendered picture through rectangles derived from the row labels. The unit
 * factory and the configuration are reached through global getters, so teardown empties or resets
 * both for the next test.
 */
#include "PaintFixture.h"

#include <algorithm>
#include <cstdio>

#include "base/Gdi.h"
#include "roDivuziTestHooks.h"

namespace {

// One icon per image kind: a green square inside a magenta (transparent) frame of 2 pixels.
constexpr int kIcons = 16;

bool WriteIconStrip(const std::string& path) {
    const int width = kIconSize * kIcons, height = kIconSize;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets (15 + 3)
    // & ~3 = 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int ix = x % kIconSize;
            // The pattern is the same upside down, so the bottom-up row order implied by a
            // positive BMP height needs no flipping here.
            const bool frame = ix < 2 || ix >= kIconSize - 2 || y < 2 || y >= kIconSize - 2;
            const COLORREF c = frame ? kMagenta : kIconInk;
            BYTE* p = &pixels[static_cast<size_t>(y) * stride + x * 3];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    BITMAPINFOHEADER info{sizeof(info), width, height, 1, 24, BI_RGB};
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(&file, sizeof(file), 1, out) == 1 && std::fwrite(&info, sizeof(info), 1, out) == 1 &&
              std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    // fclose comes first in the condition so the file is closed even after a failed write; it also
    // reports errors from flushing buffered data.
    return std::fclose(out) == 0 && ok;
}

// Reaches the drag state that the drag and drop code sets.
struct DragStateAccess : CDragTree {
    // Naming the member through the derived struct satisfies protected access, yet the pointer's
    // type belongs to CDragTree, so it applies to any tree without a cast.
    static TREE_DRAG_STATE& Of(CDragTree& tree) { return tree.*(&DragStateAccess::dragState_); }
};

}  // namespace

COLORREF Picture::At(int x, int y) const {
    // RGB() leaves the high byte zero, so CLR_INVALID can't be mistaken for a real pixel. Stored
    // pixels are 0x00RRGGBB: 0x00112233 becomes RGB(0x11, 0x22, 0x33).
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    const DWORD p = pixels_[static_cast<size_t>(y) * width_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int Picture::Count(const RECT& area, COLORREF color) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) n += At(x, y) == color;
    return n;
}

// Returns the first and last columns holding a pixel that matches no background, both inclusive,
// or {-1, -1} if there are none. Ink in columns 5 and 9 alone gives {5, 9}; the gap isn't
// reported. Matching is exact, so blended edge pixels count as ink.
std::pair<int, int> Picture::InkColumns(const RECT& area, const std::vector<COLORREF>& backgrounds) const {
    std::pair<int, int> ink{-1, -1};
    for (int x = area.left; x < area.right; ++x) {
        for (int y = area.top; y < area.bottom; ++y) {
            const COLORREF c = At(x, y);
            if (c == CLR_INVALID || std::find(backgrounds.begin(), backgrounds.end(), c) != backgrounds.end()) continue;
            if (ink.first < 0) ink.first = x;
            ink.second = x;
            break;
        }
    }
    return ink;
}

void PaintTest::SetUp() {
    TreeTest::SetUp();
    TestResetConfig();
    CConfig* config = GetConfig();
    ASSERT_NE(config, nullptr);
    config->SetString(mavrin_config::kPlaylistFontFace, "NanumGothic");
    config->SetInt(mavrin_config::kPlaylistFontHeight, 14);
    ASSERT_EQ(view().InsertColumn(0, "No", 0, kNumberWidth), 0);
    ASSERT_EQ(view().InsertColumn(1, "title", 0, kTitleWidth), 1);
    ASSERT_EQ(view().InsertColumn(2, "time", 1, kTimeWidth), 2);

    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // GetTempPathA ends its result with a backslash, so the folder name is appended directly. The
    // folder may remain from an earlier run; the strip is then overwritten.
    stripFolder_ = std::string(temp) + "tree_paint_skin";
    ::CreateDirectoryA(stripFolder_.c_str(), nullptr);
    ASSERT_TRUE(WriteIconStrip(stripFolder_ + "\\UnitList.bmp"));
    Skin(stripFolder_);
    ASSERT_EQ(ImageList_GetImageCount(tree().IconStrip()), kIcons);
}

void PaintTest::TearDown() {
    CUnitFactory* factory = GetUnitFactory();
    // Rows carry raw unit pointers, so the active unit is cleared and the base teardown runs
    // before the units are removed.
    factory->SetActiveUnit(nullptr);
    TreeTest::TearDown();
    factory->RemoveAllUnits();
    TestResetConfig();
}

void PaintTest::Skin(const std::string& folder) {
    tree().ApplyTreeSkin(kHighlight, kBackground, kSkinText, kActive, 0, kBar1, kBar2, kIconSize, kIconSize,
                         kRowHeight, folder.c_str());
    Pump();
}

Picture PaintTest::Render() {
    const RECT client = tree().ClientRect();
    const int width = client.right, height = client.bottom;
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so the first DWORD is the top left pixel, as
    // Picture::At expects.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    base::UniqueBitmap dib(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    base::UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height, 0x00FF00FF);
    if (!dib || !dc || !bits) {
        ADD_FAILURE() << "no memory bitmap";
        return Picture(width, height, pixels);
    }
    {
        base::SelectObjectScope selected(dc.get(), dib.get());
        // Pixels the control leaves unpainted stay RGB(255, 0, 255) in the result.
        std::fill_n(static_cast<DWORD*>(bits), pixels.size(), 0x00FF00FFu);
        tree().Send(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
        ::GdiFlush();
        // GDI may batch drawing calls, so the bits are read only after the flush.
        std::copy_n(static_cast<const DWORD*>(bits), pixels.size(), pixels.begin());
    }
    return Picture(width, height, std::move(pixels));
}

FACTORY_UNIT_INFO* PaintTest::LiveUnit(const char* title, int imageKind, int nodeKind) {
    FACTORY_UNIT_INFO from;
    from.title = title;
    from.imageKind = imageKind;
    from.nodeKind = nodeKind;
    CUnitFactory* factory = GetUnitFactory();
    // The returned pointer comes from a lookup by the pushed key, because the local unit ends with
    // this call.
    FACTORY_UNIT_INFO* unit = factory->FindUnit(factory->PushUnit(from));
    EXPECT_NE(unit, nullptr);
    return unit;
}

// Needs a non-null unit, whose title is read here. The row stores the unit and the unit receives
// the row handle, linking them both ways.
HTREEITEM PaintTest::AddUnitRow(FACTORY_UNIT_INFO* unit, const char* number, HTREEITEM parent) {
    HTREEITEM row = tree().InsertRow(TVIF_TEXT, number, 0, 0, 0, 0, unit, parent, TVI_LAST);
    EXPECT_NE(row, nullptr);
    tree().SetRowText(row, 1, unit->title.get().c_str());
    tree().SetRowText(row, 2, unit->nodeKind == kNodeFolder ? "" : "3:00");
    tree().SetRowNodeKind(row, unit->nodeKind);
    GetUnitFactory()->SetUnitHandle(unit, row);
    return row;
}

void PaintTest::SetPlaying(FACTORY_UNIT_INFO* unit) {
    GetUnitFactory()->SetActiveUnit(unit);
    ASSERT_EQ(GetUnitFactory()->GetActiveUnit(), unit);
}

RECT PaintTest::Label(HTREEITEM row) {
    RECT r{};
    // TRUE asks for the text rectangle only. A row under a collapsed parent has none, so expand
    // the parent first.
    EXPECT_TRUE(tree().GetItemRect(row, &r, TRUE));
    return r;
}

RECT PaintTest::RowArea(HTREEITEM row) {
    const RECT label = Label(row);
    return RECT{0, label.top, tree().ClientRect().right, label.bottom};
}

RECT PaintTest::IconArea(HTREEITEM row, int indentOffset) {
    const RECT label = Label(row);
    // The + 2 and - 2 cancel out: with a label at 40, an offset of 16 and a number column of 30, x
    // is 54.
    const int x = label.left - indentOffset + 2 + kNumberWidth - 2;
    return RECT{x, label.top + 2, x + kIconSize, label.top + 2 + kIconSize};
}

void PaintTest::Expand(HTREEITEM row, bool open) {
    tree().Send(TVM_EXPAND, open ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(row));
    Pump();
}

// Writes the drag state directly, without mouse input or a repaint request; it stays set until
// overwritten.
void PaintTest::SetDrop(HTREEITEM target, int mark) {
    TREE_DRAG_STATE& state = DragStateAccess::Of(tree());
    state.target = target;
    state.mark = mark;
}
