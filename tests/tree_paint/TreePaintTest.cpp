/*
 * Checks what the playlist tree paints by rendering it into a Picture and asserting on pixel
 * colours, colour counts and the columns that hold ink. A test first brings the tree into a state
 * through rows, selection, configuration, open folders or a drop mark, then calls Render and finds
 * the pixels to look at from Label, RowArea or IconArea. Since the drawn elements have colours of
 * their own, the count of one colour tells whether its element was painted in that area. A Picture
 * holds pixels of one moment, so every change of state needs a new Render before it can be
 * checked.
 */
#include "PaintFixture.h"

#include "roDivuziTestHooks.h"

namespace {

// Colours that may lie behind text. InkColumns counts whatever differs from them as ink, and with
// the highlight in the list the same measurement works on selected rows.
const std::vector<COLORREF> kRowBackgrounds{kBar1, kBar2, kBackground, kHighlight};

// The title cell of a row, from where an icon would be.
RECT TitleText(const RECT& label) {
    // Label positions do not include the number column, so its 30 pixels are added here. A label
    // starting at 3 gives an area from x 35 to 230, the title column's edge; the label's last line
    // is left out because it belongs to the gap below the row.
    return RECT{label.left + kNumberWidth + 2, label.top, kNumberWidth + kTitleWidth, label.bottom - 1};
}

// The text alone, right of the icon.
RECT TitleInk(const RECT& label) {
    // Skipping the icon's 16 pixels keeps its green out of the measured ink, so that widths
    // compare text only.
    RECT r = TitleText(label);
    r.left += kIconSize;
    return r;
}

// Both ends are inclusive, hence the + 1: ink from column 12 to 20 is 9 wide. An area without ink
// reports -1 as its first column and gives 0.
int InkWidth(const Picture& picture, const RECT& area) {
    const auto ink = picture.InkColumns(area, kRowBackgrounds);
    return ink.first < 0 ? 0 : ink.second - ink.first + 1;
}

}  // namespace

// Stripes alternate from the top in bar 2 and bar 1, one background line below each, with a
// column line of background at the right edge of every column.
TEST_F(PaintTest, StripesAndColumnLines) {
    const Picture picture = Render();
    ASSERT_EQ(picture.height(), 400);
    // With 400 lines and 18 per row, k runs from 0 to 22. The last stripe starts at 396 and is cut
    // off at the picture's edge, so its last line is 399.
    for (int k = 0; k * kRowHeight < picture.height(); ++k) {
        const COLORREF stripe = k % 2 == 0 ? kBar2 : kBar1;
        const int top = k * kRowHeight, last = std::min(top + kRowHeight - 1, picture.height()) - 1;
        EXPECT_EQ(picture.At(100, top), stripe) << "stripe " << k;
        EXPECT_EQ(picture.At(100, last), stripe) << "stripe " << k;
        // A stripe cut off by the edge has no gap line inside the picture to check.
        if (top + kRowHeight - 1 < picture.height()) {
            EXPECT_EQ(picture.At(100, top + kRowHeight - 1), kBackground) << "gap below stripe " << k;
        }
    }
    // The lines are at x 30, 230 and 270. The pixels on both sides lie in the first stripe, which
    // shows that each line is one pixel wide.
    for (int x : {kNumberWidth, kNumberWidth + kTitleWidth, kTotalWidth}) {
        EXPECT_EQ(picture.Count(RECT{x, 0, x + 1, 400}, kBackground), 400) << "line at " << x;
        EXPECT_EQ(picture.At(x - 1, 5), kBar2);
        EXPECT_EQ(picture.At(x + 1, 5), kBar2);
    }
}

// The cached background follows the client size, and a cleared cache picks up new widths.
TEST_F(PaintTest, BackgroundCacheFollowsSizeAndColumns) {
    // Fills the cache at the first size, so that the later pictures would show it if it were kept.
    Render();
    ::MoveWindow(view().hwnd(), 0, 0, 300, 500, TRUE);
    Pump();
    Picture taller = Render();
    ASSERT_EQ(taller.height(), 500);
    const int k = 480 / kRowHeight;
    EXPECT_EQ(taller.At(100, 480), k % 2 == 0 ? kBar2 : kBar1);

    // The client size stays the same here, so the change of width alone is no reason for a new
    // background; the cache is cleared by hand.
    ASSERT_TRUE(view().SetColumnWidth(1, 150));
    tree().ClearBackgroundCache();
    Picture narrower = Render();
    EXPECT_EQ(narrower.Count(RECT{kNumberWidth + 150, 0, kNumberWidth + 151, 500}, kBackground), 500);
    // The old line's place at 230 is now right of the last column, which ends at 220, and must
    // show the plain stripe.
    EXPECT_EQ(narrower.At(kNumberWidth + kTitleWidth, 5), kBar2);
}

// No rows are added, so one count over the whole picture is enough: a single stripe pixel would
// make it fall short of the area.
TEST_F(PaintTest, WithoutInnerBarsTheBackgroundIsPlain) {
    tree().SetInnerBarsOn(FALSE);
    const Picture picture = Render();
    EXPECT_EQ(picture.Count(RECT{0, 0, picture.width(), picture.height()}, kBackground),
              picture.width() * picture.height());
}

// Selected and drop-highlighted rows are filled with the highlight colour, bottom line left,
// and written in white; other rows in the skin's or the user's text colour.
TEST_F(PaintTest, SelectionHighlightAndTextColours) {
    // The state is put on the first row only; the text colour is what its title must then show.
    // The second row stays plain in all cases.
    struct Case {
        const char* name;
        UINT state;
        bool userColour;
        COLORREF text;
    };
    const Case cases[] = {
        {"plain", 0, false, kSkinText},
        {"user colour", 0, true, kUserText},
        {"selected", TVIS_SELECTED, false, kWhite},
        {"selected, user colour", TVIS_SELECTED, true, kWhite},
        {"drop highlighted", TVIS_DROPHILITED, false, kWhite},
    };
    HTREEITEM row = AddUnitRow(LiveUnit("Selected Song Title"), "1");
    HTREEITEM other = AddUnitRow(LiveUnit("Other Song Title"), "2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetConfig()->SetInt(mavrin_config::kTextColorByUser, c.userColour ? 1 : 0);
        GetConfig()->SetInt(mavrin_config::kPlaylistTextColor, static_cast<int>(kUserText));
        // Clears what the previous case selected, before this case's state is set.
        tree().SelectAll(FALSE);
        TVITEMW item{};
        item.mask = TVIF_STATE;
        item.hItem = row;
        item.state = c.state;
        // Both bits are in the mask, so the case's state replaces the old one: going from selected
        // to drop highlighted also takes the selected bit away.
        item.stateMask = TVIS_SELECTED | TVIS_DROPHILITED;
        ASSERT_TRUE(tree().Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));

        const Picture picture = Render();
        const RECT label = Label(row);
        const RECT text = TitleText(label);
        EXPECT_GT(picture.Count(text, c.text), 0);
        const bool selected = c.state != 0;
        // Comparing the two booleans tests both directions: the fill must be there for a
        // highlighted row and absent for a plain one.
        EXPECT_EQ(picture.At(0, label.top) == kHighlight, selected);
        // The far corner of the fill: the last pixel of the time column, on the line just above
        // the row's bottom line.
        EXPECT_EQ(picture.At(kTotalWidth - 1, label.bottom - 2) == kHighlight, selected);
        EXPECT_NE(picture.At(1, label.bottom - 1), kHighlight) << "bottom line is left";
        EXPECT_NE(picture.At(kTotalWidth, label.top), kHighlight) << "fill ends with the columns";
        if (selected) {
            // The colour the title would have had without the highlight must be gone completely,
            // not just be mixed with white.
            EXPECT_EQ(picture.Count(TitleText(label), c.userColour ? kUserText : kSkinText), 0);
        }
        // The neighbour is unaffected.
        const RECT otherText = TitleText(Label(other));
        // White here would mean that the highlight's text colour was carried over to the next row.
        EXPECT_EQ(picture.Count(otherText, kWhite), 0);
        EXPECT_GT(picture.Count(otherText, c.userColour ? kUserText : kSkinText), 0);
    }
}

// The playing unit's row is drawn in the active colour and bold (white and bold when
// selected); other rows in the normal weight.
TEST_F(PaintTest, PlayingRowActiveColourAndBold) {
    // Both rows have the same title, so a difference in ink width can only come from the weight of
    // the font.
    const char* title = "Same Title";
    HTREEITEM plain = AddUnitRow(LiveUnit(title), "1");
    FACTORY_UNIT_INFO* playingUnit = LiveUnit(title);
    HTREEITEM playing = AddUnitRow(playingUnit, "2");
    SetPlaying(playingUnit);

    Picture picture = Render();
    const int normalWidth = InkWidth(picture, TitleInk(Label(plain)));
    const int boldWidth = InkWidth(picture, TitleInk(Label(playing)));
    ASSERT_GT(normalWidth, 0);
    EXPECT_GT(boldWidth, normalWidth);
    EXPECT_GT(picture.Count(TitleText(Label(playing)), kActive), 0);
    EXPECT_EQ(picture.Count(TitleText(Label(playing)), kSkinText), 0);
    EXPECT_EQ(picture.Count(TitleText(Label(plain)), kActive), 0);

    // Selecting both rows changes the colours but must leave the widths as measured before, which
    // shows that bold depends on playing and not on selection.
    Select({playing, plain});
    picture = Render();
    EXPECT_EQ(InkWidth(picture, TitleInk(Label(playing))), boldWidth);
    EXPECT_EQ(InkWidth(picture, TitleInk(Label(plain))), normalWidth);
    EXPECT_GT(picture.Count(TitleText(Label(playing)), kWhite), 0);
    EXPECT_EQ(picture.Count(TitleText(Label(playing)), kActive), 0);
}

// A playing unit inside a closed folder marks the folder's row; once open, its own row.
TEST_F(PaintTest, PlayingUnitInClosedFolderMarksTheFolder) {
    HTREEITEM folder = AddUnitRow(LiveUnit("Folder Row", kImageFolderClosed, kNodeFolder), " ");
    FACTORY_UNIT_INFO* unit = LiveUnit("Playing Inside");
    HTREEITEM inside = AddUnitRow(unit, "1", folder);
    SetPlaying(unit);
    // Closing the folder takes the playing row off the screen, so the folder's row has to carry
    // the mark in its place.
    Expand(folder, false);

    Picture picture = Render();
    EXPECT_GT(picture.Count(TitleText(Label(folder)), kActive), 0);

    Expand(folder, true);
    picture = Render();
    EXPECT_EQ(picture.Count(TitleText(Label(folder)), kActive), 0);
    EXPECT_GT(picture.Count(TitleText(Label(folder)), kSkinText), 0);
    // The mark moves rather than spreads: the folder is back in the skin's colour while the row
    // inside it takes the active one.
    EXPECT_GT(picture.Count(TitleText(Label(inside)), kActive), 0);
}

// The expected row is the outermost closed folder above the given one, or the row itself when all
// folders above it are open. With both folders closed that is the outer one, because the inner one
// is hidden as well.
TEST_F(PaintTest, PlayingRowIsTheNearestVisibleRow) {
    HTREEITEM outer = AddUnitRow(NewUnit("outer", kImageFolderOpen, kNodeFolder), " ");
    HTREEITEM inner = AddUnitRow(NewUnit("inner", kImageFolderOpen, kNodeFolder), " ", outer);
    HTREEITEM file = AddUnitRow(NewUnit("file"), "1", inner);
    HTREEITEM top = AddUnitRow(NewUnit("top"), "2");
    struct Case {
        bool outerOpen, innerOpen;
        HTREEITEM shown;
    };
    const Case cases[] = {
        {true, true, file}, {true, false, inner}, {false, true, outer}, {false, false, outer}};
    for (const Case& c : cases) {
        // The inner folder first: a closed outer folder keeps its state while hidden.
        Expand(outer, true);
        Expand(inner, c.innerOpen);
        Expand(outer, c.outerOpen);
        EXPECT_EQ(tree().PlayingRow(file), c.shown) << c.outerOpen << c.innerOpen;
    }
    // The outer folder is closed after the last case. That affects neither a row outside it nor
    // the folder's own row, which stays visible.
    EXPECT_EQ(tree().PlayingRow(top), top);
    EXPECT_EQ(tree().PlayingRow(outer), outer);
}

// Numbers are measured for the view's number column (the last one drawn wins); folder rows'
// " " draws nothing and leaves the width alone.
TEST_F(PaintTest, NumberColumnWidthFollowsTheLastNumberDrawn) {
    // 77 serves as a marker: it is still there after a paint that reports no width.
    view().numberWidth = 77;
    HTREEITEM folder = AddUnitRow(NewUnit("Folder", kImageFolderOpen, kNodeFolder), " ");
    Picture picture = Render();
    EXPECT_EQ(view().numberWidth, 77);
    // The folder's number cell, without the bottom line; the space must leave no ink in it.
    const RECT folderNumber{0, Label(folder).top, kNumberWidth, Label(folder).bottom - 1};
    EXPECT_EQ(InkWidth(picture, folderNumber), 0);

    HTREEITEM one = AddUnitRow(NewUnit("One"), "7");
    Render();
    const int narrow = view().numberWidth;
    // One digit gives a real width, and one other than the marker, so the paint must have written
    // it.
    EXPECT_GT(narrow, 8);
    EXPECT_NE(narrow, 77);

    AddUnitRow(NewUnit("Two"), "12345");
    picture = Render();
    // The five digits are drawn after the single one, and their greater width is the one that
    // remains.
    EXPECT_GT(view().numberWidth, narrow);
    const int wide = view().numberWidth;
    EXPECT_GT(InkWidth(picture, RECT{0, Label(one).top, kNumberWidth, Label(one).bottom - 1}), 0);

    // Placed last on purpose: if a folder row's space were measured, it would be the last number
    // drawn and would replace the wide value.
    AddUnitRow(NewUnit("Another folder", kImageFolderOpen, kNodeFolder), " ");
    Render();
    EXPECT_EQ(view().numberWidth, wide);
}

// With unit icons off, file rows lose their icon and their title moves to the label position;
// folder rows keep theirs. Magenta is transparent.
TEST_F(PaintTest, UnitIconsOnFileAndFolderRows) {
    HTREEITEM folder = AddUnitRow(NewUnit("Folder Title", kImageFolderOpen, kNodeFolder), " ");
    HTREEITEM file = AddUnitRow(NewUnit("File Title"), "1", folder);
    Expand(folder, true);
    for (BOOL iconsOn : {TRUE, FALSE}) {
        SCOPED_TRACE(iconsOn ? "icons on" : "icons off");
        tree().SetUnitIconsOn(iconsOn);
        const Picture picture = Render();
        const RECT folderIcon = IconArea(folder), fileIcon = IconArea(file);
        // The test icon is 16 pixels wide with a 2-pixel frame on each side, which leaves 12 by 12
        // green pixels, 144 in all. An exact count also catches an icon that is shifted or cut.
        EXPECT_EQ(picture.Count(folderIcon, kIconInk), 12 * 12);
        EXPECT_EQ(picture.Count(fileIcon, kIconInk), iconsOn ? 12 * 12 : 0);
        // Counted over the whole row, so that a frame drawn in the wrong place is found too.
        EXPECT_EQ(picture.Count(RowArea(file), kMagenta), 0);
        EXPECT_EQ(picture.Count(RowArea(folder), kMagenta), 0);

        const RECT label = Label(file);
        const int titleLeft = label.left + 2 + kNumberWidth;
        // Searched from the label position, this finds whichever comes first, the icon or the
        // text.
        const auto ink = picture.InkColumns(RECT{titleLeft, label.top, kNumberWidth + kTitleWidth, label.bottom - 1},
                                            kRowBackgrounds);
        ASSERT_GE(ink.first, 0);
        if (iconsOn) {
            EXPECT_GE(ink.first, titleLeft - 2);  // the icon's green
        } else {
            // Without an icon the text itself must begin within 6 pixels of the label position.
            EXPECT_LT(ink.first, titleLeft + 6);
        }
        // The search starts behind the icon, so with icons on the first ink found is the title's.
        // Without icons the title begins left of this area, and the value is not used.
        const auto text = picture.InkColumns(RECT{titleLeft + kIconSize, label.top, kNumberWidth + kTitleWidth,
                                                  label.bottom - 1},
                                             kRowBackgrounds);
        if (iconsOn) {
            EXPECT_GE(text.first, titleLeft + 30);
        }
    }
}

// An empty strip must cost the row its icon only; the title is still painted in the skin's text
// colour.
TEST_F(PaintTest, MissingIconStripDrawsNoIcons) {
    Skin(stripFolder_ + "\\missing");
    EXPECT_EQ(ImageList_GetImageCount(tree().IconStrip()), 0);
    HTREEITEM folder = AddUnitRow(NewUnit("Folder Title", kImageFolderOpen, kNodeFolder), " ");
    const Picture picture = Render();
    EXPECT_EQ(picture.Count(IconArea(folder), kIconInk), 0);
    EXPECT_GT(picture.Count(TitleText(Label(folder)), kSkinText), 0);
}

// Without a folder the strip comes from the host's skin in use, here the default skin.
TEST_F(PaintTest, DefaultSkinIconStripHoldsEveryImageKind) {
    // The folder has to be configured before the skin is applied, because the null folder passed
    // there makes the tree look it up.
    GetConfig()->SetString(mavrin_config::kSkinFolder, DEFAULT_SKIN_DIR);
    tree().ApplyTreeSkin(kHighlight, kBackground, kSkinText, kActive, 0, kBar1, kBar2, kIconSize, kIconSize,
                         kRowHeight, nullptr);
    // Image kinds count from zero, so the strip needs one image more than the number of the kind
    // checked.
    EXPECT_GE(ImageList_GetImageCount(tree().IconStrip()), kImageFavouriteOpen + 1);
    int width = 0, height = 0;
    ASSERT_TRUE(ImageList_GetIconSize(tree().IconStrip(), &width, &height));
    EXPECT_EQ(width, kIconSize);
    EXPECT_EQ(height, kIconSize);
}

// The drop line: 2 pixels of 0x5A5A5A from the row's left + 2, at the top, middle or bottom.
TEST_F(PaintTest, DropLineAtTopMiddleAndBottom) {
    std::vector<HTREEITEM> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(AddUnitRow(NewUnit("Row"), std::to_string(i + 1).c_str()));
    HTREEITEM target = rows[1];
    const RECT label = Label(target);
    // The line starts where the title cell does, not at the left edge of the row.
    const int left = label.left + kNumberWidth + 2;
    struct Case {
        int mark;
        int y;
    };
    // For a label from 18 to 36 the three lines start at y 18, 27 and 36. The bottom mark thus
    // lies below the label, on the first lines of the next row.
    const Case cases[] = {{1, label.top}, {2, label.top + (label.bottom - label.top) / 2}, {3, label.bottom}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        SetDrop(target, c.mark);
        const Picture picture = Render();
        // The line runs to the picture's right edge, past the last column. The exact count over
        // the whole picture also rules out a second line left from the previous case.
        EXPECT_EQ(picture.Count(RECT{0, 0, picture.width(), picture.height()}, kDropLine),
                  2 * (picture.width() - left));
        for (int y : {c.y, c.y + 1}) {
            EXPECT_EQ(picture.At(left, y), kDropLine);
            EXPECT_EQ(picture.At(picture.width() - 1, y), kDropLine);
            EXPECT_NE(picture.At(left - 1, y), kDropLine);
        }
        // The pixels directly above and below are free, so the line is exactly 2 pixels thick.
        EXPECT_NE(picture.At(left + 5, c.y - 1), kDropLine);
        EXPECT_NE(picture.At(left + 5, c.y + 2), kDropLine);
    }
    // Either part missing is enough to draw no line: a target without a mark, or a mark without a
    // target.
    SetDrop(target, 0);
    Picture picture = Render();
    EXPECT_EQ(picture.Count(RECT{0, 0, picture.width(), picture.height()}, kDropLine), 0);
    SetDrop(nullptr, 1);
    picture = Render();
    EXPECT_EQ(picture.Count(RECT{0, 0, picture.width(), picture.height()}, kDropLine), 0);
}

// Compact indent: with only one folder's rows on screen they start at the left edge, where
// top-level rows start.
TEST_F(PaintTest, CompactIndentMovesAFoldersRowsToTheLeftEdge) {
    HTREEITEM topRow = AddUnitRow(NewUnit("Top Level"), "1");
    HTREEITEM folder = AddUnitRow(NewUnit("Folder", kImageFolderOpen, kNodeFolder), " ");
    std::vector<HTREEITEM> children;
    // Forty rows are more than the window can show. From the sixth child on, 35 rows of 18 pixels
    // fill 630 lines, so nothing outside the folder comes into view below them.
    for (int i = 0; i < 40; ++i)
        children.push_back(AddUnitRow(NewUnit("Child"), std::to_string(i + 2).c_str(), folder));
    Expand(folder, true);
    tree().Send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(topRow));
    Pump();
    ASSERT_EQ(tree().GetFirstVisibleItem(), topRow);
    const int childLabel = Label(children[0]).left, topLabel = Label(topRow).left;
    // The rest of the test relies on children being indented; with equal labels it could not tell
    // the two positions apart.
    ASSERT_GT(childLabel, topLabel);

    // The setting is read at the next paint: neither the rows nor the skin are set up again.
    GetConfig()->SetInt(mavrin_config::kCompactIndent, 1);
    Picture picture = Render();
    // Top-level rows on screen set the offset; children keep their indent relative to them.
    const int topOffset = topLabel - 3;
    EXPECT_EQ(picture.Count(IconArea(topRow, topOffset), kIconInk), 12 * 12);
    EXPECT_EQ(picture.Count(IconArea(children[0], topOffset), kIconInk), 12 * 12);

    // Scrolls the top-level row and the folder off the screen, which leaves children alone to
    // decide the offset.
    tree().Send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(children[5]));
    Pump();
    ASSERT_EQ(tree().GetFirstVisibleItem(), children[5]);
    picture = Render();
    // Taking childLabel - 3 away from the child's position puts its icon at 33, 3 pixels into the
    // title column.
    const RECT atLeftEdge = IconArea(children[5], childLabel - 3);
    EXPECT_EQ(atLeftEdge.left, kNumberWidth + 3);
    EXPECT_EQ(picture.Count(atLeftEdge, kIconInk), 12 * 12);
    // No green may remain at the indented place, so the icon has moved and was not drawn twice.
    EXPECT_EQ(picture.Count(IconArea(children[5]), kIconInk), 0);

    GetConfig()->SetInt(mavrin_config::kCompactIndent, 0);
    picture = Render();
    EXPECT_EQ(picture.Count(IconArea(children[5]), kIconInk), 12 * 12);
    EXPECT_EQ(picture.Count(atLeftEdge, kIconInk), 0);
}

// Titles in code page 949 draw with the configured face, at the configured height.
TEST_F(PaintTest, HangulTitleWithTheConfiguredFont) {
    // The title is given as code page 949 bytes, two for each syllable, so it does not depend on
    // the encoding of this source.
    HTREEITEM row = AddUnitRow(NewUnit("\xB3\xAA\xB4\xAE \xB0\xED\xB5\xF1"), "1");  // "나눔 고딕"
    const int small = InkWidth(Render(), TitleInk(Label(row)));
    EXPECT_GT(small, 20);
    // Only the configured height changes; the same row must come out more than 10 pixels wider at
    // the next paint.
    GetConfig()->SetInt(mavrin_config::kPlaylistFontHeight, 22);
    EXPECT_GT(InkWidth(Render(), TitleInk(Label(row))), small + 10);
}

// A picture that is magenta throughout stands for one that nothing was painted into, neither
// background nor rows.
TEST_F(PaintTest, NothingIsDrawnWithoutAnOwner) {
    AddUnitRow(NewUnit("Title"), "1");
    CHeaderTreeWnd* owner = tree().Owner();
    tree().SetOwner(nullptr);
    const Picture picture = Render();
    // The owner is put back before the check, so that the tree has it again whatever the result.
    tree().SetOwner(owner);
    EXPECT_EQ(picture.Count(RECT{0, 0, picture.width(), picture.height()}, kMagenta),
              picture.width() * picture.height());
}

// The paint handler runs the same drawing (seen through the number width it reports) and
// validates the window, with or without an owner.
TEST_F(PaintTest, PaintHandlerDrawsAndValidates) {
    AddUnitRow(NewUnit("Title"), "12");
    // Handles messages still waiting from adding the row, so that they do not paint in the middle
    // of a round.
    Pump();
    for (bool withOwner : {false, true}) {
        SCOPED_TRACE(withOwner ? "owner" : "no owner");
        view().numberWidth = 77;
        CHeaderTreeWnd* owner = tree().Owner();
        if (!withOwner) tree().SetOwner(nullptr);
        // UpdateWindow sends WM_PAINT at once, but only to a window with an update region, hence
        // the Invalidate before it.
        tree().Invalidate();
        ::UpdateWindow(tree().hwnd());
        tree().SetOwner(owner);
        // A handler that skipped validation without an owner would leave the region in place, and
        // Windows would go on asking for a paint.
        EXPECT_FALSE(::GetUpdateRect(tree().hwnd(), nullptr, FALSE));
        // The marker is replaced exactly when there was an owner, as a number is measured only
        // while rows are drawn.
        EXPECT_EQ(view().numberWidth != 77, withOwner);
    }
}

// Columns take their alignment from the header at every paint; the title is clipped 3 pixels
// before its column ends.
TEST_F(PaintTest, ColumnAlignmentFromTheHeaderAndTitleClipping) {
    HTREEITEM row = AddUnitRow(NewUnit("A title far too long to fit into its column, so it is cut off"), "1");
    const RECT label = Label(row);
    // Text in the time column ends 3 pixels before the column does, at 267; the right and centred
    // cases are measured against this edge.
    const int timeLeft = kNumberWidth + kTitleWidth, timeTextRight = kTotalWidth - 3;
    struct Case {
        int format;
        const char* name;
    };
    const Case cases[] = {{HDF_LEFT, "left"}, {HDF_RIGHT, "right"}, {HDF_CENTER, "centre"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDITEMA item{};
        item.mask = HDI_FORMAT;
        item.fmt = c.format | HDF_STRING;
        // Item 2 is the time column. Only the header is told of the change, so the tree must ask
        // it again when painting.
        ASSERT_TRUE(::SendMessageA(view().Header().hwnd(), HDM_SETITEMA, 2, reinterpret_cast<LPARAM>(&item)));
        const Picture picture = Render();
        const auto time =
            picture.InkColumns(RECT{timeLeft + 1, label.top, kTotalWidth, label.bottom - 1}, kRowBackgrounds);
        ASSERT_GE(time.first, 0);
        if (c.format == HDF_LEFT) {
            EXPECT_LE(time.first, timeLeft + 2);
        } else if (c.format == HDF_RIGHT) {
            EXPECT_GE(time.second, timeTextRight - 2);
            // Right-aligned ink must end at column 265 or 266, just short of the edge.
            EXPECT_LT(time.second, timeTextRight);
        } else {
            const int middle = (time.first + time.second) / 2;
            // The centre is that of the text area, (230 + 267) / 2 = 248, with 2 pixels allowed
            // for the shape of the digits.
            EXPECT_NEAR(middle, (timeLeft + timeTextRight) / 2, 2);
        }
        const auto title = picture.InkColumns(RECT{kNumberWidth + 1, label.top, timeLeft, label.bottom - 1},
                                              kRowBackgrounds);
        // The cut title must nearly fill its column: its last ink lies between 220 and 226, before
        // the clipping edge at 227.
        EXPECT_GE(title.second, timeLeft - 10);
        EXPECT_LT(title.second, timeLeft - 3);
    }
}
