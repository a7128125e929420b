// The playlist tree paints every row itself: the control only keeps rows, caret, selection and
// scrolling. A paint draws the visible rows into an off-screen bitmap and copies it once.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "roDivuzi.h"
#include "tree/HeaderTreeWnd.h"
#include "tree/PlaylistTree.h"
#include "tree/PlaylistTreeOwner.h"

namespace {

constexpr COLORREF kSelectedTextColor = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kDropLineColor = RGB(0x5A, 0x5A, 0x5A);
constexpr int kDropLineHeight = 2;
constexpr int kBoldWeight = 700;
// A row highlighted as a drop target is painted like a selected one.
constexpr UINT kSelectedStates = TVIS_SELECTED | TVIS_DROPHILITED;

// What one paint takes from the host's configuration.
struct HostLook {
    // False when there is no host or no configuration; drawing then keeps the control's font, the
    // skin's text colour and the full indentation.
    bool configured = false;
    std::string fontFace;
    int fontHeight = 0;
    bool compactIndent = false;
    bool userTextColor = false;
    COLORREF textColor = 0;
};

// Read again for each paint, so a changed setting shows at the next repaint without being
// announced.
HostLook ReadHostLook() {
    HostLook look;
#ifdef PLAYLIST_TREE_HAS_HOST
    if (CConfig* config = GetConfig()) {
        look.configured = true;
        look.fontFace = config->GetString(mavrin_config::kPlaylistFontFace);
        look.fontHeight = config->GetInt(mavrin_config::kPlaylistFontHeight);
        look.compactIndent = config->GetInt(mavrin_config::kCompactIndent) != 0;
        look.userTextColor = config->GetInt(mavrin_config::kTextColorByUser) != 0;
        look.textColor = static_cast<COLORREF>(config->GetInt(mavrin_config::kPlaylistTextColor));
    }
#endif
    return look;
}

// Null means nothing is active, and no row gets the playing look.
FACTORY_UNIT_INFO* ActiveUnit() {
#ifdef PLAYLIST_TREE_HAS_HOST
    if (CUnitFactory* factory = GetUnitFactory()) return factory->GetActiveUnit();
#endif
    return nullptr;
}

// If the brush cannot be created the area keeps its old contents.
void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
    base::UniqueBrush brush(::CreateSolidBrush(color));
    if (brush) ::FillRect(dc, &rect, brush.get());
}

}  // namespace

// Lives for one DrawRows call and owns the two fonts, so they are released when the drawing ends.
struct CPlaylistTree::PaintContext {
    std::vector<int> widths;      // header columns, read at every paint
    std::vector<int> alignments;  // 1 right, 2 centred, 0 left
    int totalWidth = 0;
    int indentOffset = 0;
    base::UniqueFont normal;
    base::UniqueFont bold;

    // A column the header does not have counts as 0 wide: with two columns, Width(2) is 0. This
    // lets the drop line and the title add widths without checking the header.
    int Width(int column) const { return column < static_cast<int>(widths.size()) ? widths[column] : 0; }
};

// Returns without calling the control's own painting, which would draw over these rows.
LRESULT CPlaylistTree::OnPaint(WPARAM, LPARAM) {
    NotePainted();
    PaintRows();
    return 0;
}

// Draws the whole client area into the caller's device context, as there is no update region here.
LRESULT CPlaylistTree::OnPrintClient(WPARAM wp, LPARAM) {
    HDC target = reinterpret_cast<HDC>(wp);
    const RECT client = ClientRect();
    if (target && owner_) RenderTo(target, client, client);
    return 0;
}

// The paint object is created before the owner is tested, so the update region is validated even
// when nothing is drawn. Otherwise Windows would keep sending WM_PAINT.
void CPlaylistTree::PaintRows() {
    base::PaintDc paintDc(hwnd());
    if (!paintDc.get() || !owner_) return;
    RenderTo(paintDc.get(), ClientRect(), paintDc.paint().rcPaint);
}

// The buffer covers the whole client area, so rows have the same coordinates in it as in the
// window. Clipping and the final copy keep to the area asked for.
void CPlaylistTree::RenderTo(HDC target, const RECT& client, const RECT& area) {
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // A minimized or empty window, or an empty update area, needs no buffer.
    if (width <= 0 || height <= 0 || ::IsRectEmpty(&area)) return;
    base::UniqueMemoryDc memory(::CreateCompatibleDC(target));
    base::UniqueBitmap bitmap(::CreateCompatibleBitmap(target, width, height));
    if (!memory || !bitmap) {
        DrawRows(target, client);  // no memory for the buffer: draw straight, flicker and all
        return;
    }
    {
        // The scope ends before the bitmap and the device context are released, so the bitmap is
        // no longer selected when it is deleted.
        base::SelectObjectScope selected(memory.get(), bitmap.get());
        ::IntersectClipRect(memory.get(), area.left, area.top, area.right, area.bottom);
        DrawRows(memory.get(), client);
        ::BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, memory.get(), area.left,
                 area.top, SRCCOPY);
    }
}

// Draws the background, then the visible rows from top to bottom, and the drop line last. It
// serves the buffer and the direct path alike, so it has to paint the whole client area itself.
void CPlaylistTree::DrawRows(HDC dc, const RECT& client) {
    if (!owner_ || !dc) return;
    if (innerBarsOn_)
        DrawInnerBars(dc, client);
    else
        FillSolid(dc, client, backgroundColor_);

    PaintContext paint;
    const int columns = owner_->ColumnCount();
    for (int i = 0; i < columns; ++i) {
        paint.widths.push_back(owner_->GetColumnWidth(i));
        paint.alignments.push_back(owner_->GetColumnAlignment(i));
        paint.totalWidth += paint.widths.back();
    }

    // The control's font with the configured face and height; Hangul needs DEFAULT_CHARSET.
    const HostLook look = ReadHostLook();
    LOGFONTA font{};
    // If the control has no font, or it cannot be read, the system's default GUI font supplies the
    // values.
    HGDIOBJ controlFont = reinterpret_cast<HGDIOBJ>(Send(WM_GETFONT));
    if (!controlFont || !::GetObjectA(controlFont, sizeof(font), &font))
        ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    font.lfCharSet = DEFAULT_CHARSET;
    if (look.configured) {
        font.lfHeight = look.fontHeight;
        if (!look.fontFace.empty()) {
            // strncpy leaves no terminator when the name fills the buffer, so the last character
            // is set separately.
            std::strncpy(font.lfFaceName, look.fontFace.c_str(), LF_FACESIZE - 1);
            font.lfFaceName[LF_FACESIZE - 1] = '\0';
        }
    }
    paint.normal.reset(::CreateFontIndirectA(&font));
    font.lfWeight = kBoldWeight;
    paint.bold.reset(::CreateFontIndirectA(&font));
    // Declared after the fonts, so it is destroyed before them and takes them out of the device
    // context before they are deleted. It also undoes the font changes made for single rows below.
    base::SelectObjectScope selectedFont(dc, paint.normal.get());

    paint.indentOffset = look.compactIndent ? IndentOffset() : 0;
    HTREEITEM playing = nullptr;
    // The unit's own row may be hidden inside a closed folder, so the mark goes to the row that
    // shows it.
    if (FACTORY_UNIT_INFO* active = ActiveUnit(); active && active->hItem) playing = PlayingRow(active->hItem);
    const COLORREF plainText = look.userTextColor ? look.textColor : textColor_;
    const TREE_DRAG_STATE& drag = DragState();
    RECT dropRow{};
    bool dropRowDrawn = false;
    const int w0 = paint.Width(0);
    // Limited by both the header and the texts a record holds. With no columns it is -1 and the
    // cell loop does not run.
    const int lastColumn = std::min(columns, TREE_ROW_INFO::kColumns) - 1;

    ::SetBkMode(dc, TRANSPARENT);
    const UINT visible = GetVisibleCount();
    HTREEITEM row = GetFirstVisibleItem();
    // The visible count covers fully visible rows, so the loop takes one more for a row cut off at
    // the bottom edge.
    for (UINT n = 0; row && n <= visible; ++n, row = GetNextVisibleItem(row)) {
        RECT label{};
        // TRUE asks for the rectangle of the label alone, so its left edge carries the
        // indentation.
        if (!GetItemRect(row, &label, TRUE)) continue;
        if (label.top >= client.bottom) break;
        TREE_ROW_INFO* record = RowRecord(row);
        FACTORY_UNIT_INFO* unit = record ? record->Unit() : nullptr;
        const int imageKind = unit ? unit->imageKind.load() : 0;
        const int rowLeft = label.left - paint.indentOffset + w0;
        const bool isPlaying = row == playing;

        // The highlight spans the header's columns and stops one pixel above the row's bottom,
        // which keeps a line of background between rows.
        if (GetItemState(row, kSelectedStates) & kSelectedStates) {
            FillSolid(dc, RECT{0, label.top, paint.totalWidth, label.bottom - 1}, highlightColor_);
            ::SetTextColor(dc, kSelectedTextColor);
        } else {
            ::SetTextColor(dc, isPlaying ? activeColor_ : plainText);
        }
        ::SelectObject(dc, isPlaying && paint.bold ? paint.bold.get() : paint.normal.get());
        // A row without a unit may show its highlight but gets no text.
        if (!unit) continue;

        if (drag.target && row == drag.target) {
            // Only remembered here; the line is drawn after the loop, so later rows do not cover
            // it.
            dropRow = RECT{rowLeft + 2, label.top, rowLeft + 2 + w0 + paint.Width(1) + paint.Width(2), label.bottom};
            dropRowDrawn = true;
        }
        const int alignment0 = paint.alignments.empty() ? 0 : paint.alignments[0];
        DrawCell(dc, paint, record->Text(0), 0, label.top, label.bottom, 0, w0, alignment0, false, imageKind,
                 unit->nodeKind);
        int cellLeft = w0;
        for (int j = 1; j <= lastColumn; ++j) {
            // The title follows the tree's indentation.
            const int left = j == 1 ? label.left - paint.indentOffset + 2 + w0 : cellLeft;
            DrawCell(dc, paint, record->Text(j), left, label.top, label.bottom, j, paint.widths[j], paint.alignments[j],
                     j == 1, imageKind, unit->nodeKind);
            cellLeft += paint.widths[j];
        }
    }

    // The mark chooses the height of the line: for a row from 100 to 120, 1 gives 100, 2 gives 110
    // and 3 gives 120. Other values draw nothing.
    if (dropRowDrawn && drag.mark >= 1 && drag.mark <= 3) {
        int y = dropRow.top;
        if (drag.mark == 2) y = dropRow.top + (dropRow.bottom - dropRow.top) / 2;
        if (drag.mark == 3) y = dropRow.bottom;
        FillSolid(dc, RECT{dropRow.left, y, dropRow.right, y + kDropLineHeight}, kDropLineColor);
    }
}

void CPlaylistTree::DrawCell(HDC dc, const PaintContext& paint, const std::string& text, int left, int top,
                             int bottom, int column, int width, int alignment, bool withIcon, int imageKind,
                             int nodeKind) {
    // A single space is treated as an empty cell.
    if (text.empty() || text == " ") return;
    int textLeft = left;
    // The 8 pixels are a margin, so a cell no wider than that is skipped by the next test.
    int textRight = left + width - 8;
    if (left >= textRight) return;
    if (withIcon) {
        // Folders keep their icon when unit icons are switched off. The text moves 30 pixels to
        // the right even if the icon strip is missing.
        if (unitIconsOn_ || nodeKind == kFolderRow) {
            if (iconStrip_) ::ImageList_Draw(iconStrip_.get(), imageKind, dc, left - 2, top + 2, ILD_TRANSPARENT);
            textLeft = left + 30;
        }
        // The title ends at the edge of its column and not a full width after its indented start.
        // With columns of 30 and 200 that is 227 at any depth, so deeper rows have less room.
        textRight = paint.Width(0) + paint.Width(1) - 3;
    } else if (column >= 1) {
        // Together with the margin of 8 this leaves the text 3 pixels short of the column's edge.
        textRight += 5;
    } else {
        textLeft = 3;
        textRight = paint.Width(0);
        // The view sizes the number column after the numbers drawn.
        SIZE extent{};
        if (view_ && ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent)) {
            const int measured = extent.cx + 8;
            // Set only when the measured width differs, so a row whose number has the same width
            // causes no further call.
            if (view_->NumberColumnWidth() != measured) view_->SetNumberColumnWidth(measured);
        }
    }
    // DT_NOPREFIX draws an ampersand in a title as it is, instead of underlining the next
    // character. DT_VCENTER takes effect only together with DT_SINGLELINE.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (alignment == 1) format |= DT_RIGHT;
    if (alignment == 2) format |= DT_CENTER;
    RECT rect{textLeft, top, textRight, bottom};
    ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
}

// Keeps the striped background in a bitmap and copies it at each paint. It is rebuilt when there
// is no cache or the client rectangle differs, so a change of colours, row height or column widths
// shows only once the cache has been cleared.
void CPlaylistTree::DrawInnerBars(HDC target, const RECT& client) {
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return;
    if (!cacheDc_ || !::EqualRect(&client, &cachedClient_)) {
        // The old bitmap has to leave the device context before either of them is released.
        if (cacheDc_ && cachePrevBitmap_) ::SelectObject(cacheDc_.get(), cachePrevBitmap_);
        cachePrevBitmap_ = nullptr;
        cacheBitmap_.reset();
        cacheDc_.reset(::CreateCompatibleDC(target));
        cacheBitmap_.reset(::CreateCompatibleBitmap(target, width, height));
        cachedClient_ = RECT{};
        // On failure both parts are dropped and a plain background is drawn; with no device
        // context left, the next paint tries again.
        if (!cacheDc_ || !cacheBitmap_) {
            cacheDc_.reset();
            cacheBitmap_.reset();
            FillSolid(target, client, backgroundColor_);
            return;
        }
        cachePrevBitmap_ = ::SelectObject(cacheDc_.get(), cacheBitmap_.get());
        HDC cache = cacheDc_.get();
        FillSolid(cache, RECT{0, 0, width, height}, backgroundColor_);
        // One line of background stays between stripes.
        const int stripe = rowHeight_ > 0 ? rowHeight_ : 1;
        for (int k = 0; k * stripe < height; ++k)
            FillSolid(cache, RECT{0, k * stripe, width, (k + 1) * stripe - 1}, k % 2 == 0 ? innerBar2_ : innerBar1_);
        if (owner_) {
            // Lines in the background colour cut the stripes at each column's right edge: widths
            // of 30 and 200 give lines at 30 and 230.
            base::UniquePen pen(::CreatePen(PS_SOLID, 1, backgroundColor_));
            base::SelectObjectScope selectedPen(cache, pen.get());
            int x = 0;
            for (int i = 0; i < owner_->ColumnCount(); ++i) {
                x += owner_->GetColumnWidth(i);
                ::MoveToEx(cache, x, 0, nullptr);
                ::LineTo(cache, x, height);
            }
        }
        // Stored last, so the rectangle matches only a finished bitmap.
        cachedClient_ = client;
    }
    ::BitBlt(target, client.left, client.top, width, height, cacheDc_.get(), 0, 0, SRCCOPY);
}

// Finds how far the visible rows can move left together. The shallowest row decides: with depths
// 2, 1 and 3 and a label at 59 for depth 1, the offset is 56, which puts that label at 3. The
// search stops at a top-level row, as nothing is shallower, and no visible rows give 0.
int CPlaylistTree::IndentOffset() const {
    const UINT visible = GetVisibleCount();
    int smallest = INT_MAX;
    int offset = 0;
    HTREEITEM row = GetFirstVisibleItem();
    for (UINT n = 0; row && n < visible && smallest > 0; ++n, row = GetNextVisibleItem(row)) {
        int depth = 0;
        for (HTREEITEM parent = GetParentItem(row); parent; parent = GetParentItem(parent)) ++depth;
        RECT label{};
        if (depth < smallest && GetItemRect(row, &label, TRUE)) {
            smallest = depth;
            offset = label.left - 3;
        }
    }
    return offset;
}

// The climb goes all the way to the top, because a closed folder further out hides the inner ones
// too. For a row in an open folder B inside a closed folder A the result is A; with every folder
// open it is the row itself, and null gives null.
HTREEITEM CPlaylistTree::PlayingRow(HTREEITEM item) const {
    // The outermost closed folder around the row is the row that shows it.
    HTREEITEM shown = item;
    for (HTREEITEM parent = item ? GetParentItem(item) : nullptr; parent; parent = GetParentItem(parent))
        if (!(GetItemState(parent, TVIS_EXPANDED) & TVIS_EXPANDED)) shown = parent;
    return shown;
}
