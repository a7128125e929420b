#!/usr/bin/env python3
"""Generates the default skin: Playlist.xml, the face and item bitmaps for two colour
themes, the search-bar and notice artwork, and the unit icon strip UnitList.bmp.

usage: gen_skin.py OUTPUT_FOLDER

Layout and artwork come from the same constants, so the description and the bitmaps
cannot drift apart. Theme 0 (blue accent) is the skin's own set; theme 1 (amber accent)
adds Theme1_*.bmp files only where its artwork differs (the engine's theme prefix rule)."""

import os
import sys
from xml.sax.saxutils import quoteattr

from raster import (Canvas, darken, hex_rgb, lighten, mix, sd_circle, sd_intersect,
                    sd_polygon, sd_rect, sd_ring, sd_segment, sd_subtract, sd_union, vertical, bmp_bytes)
import icons

# ---- layout (design size; negative x/y and non-positive w/h follow the right/bottom edge) ----
DESIGN_W, DESIGN_H = 320, 400
MIN_W, MIN_H = 280, 220
MARGINS = (12, 30, 110, 72)          # face slices: left, top, right, bottom
TITLE_H = 24
WELL = (6, 28, -6, -70)             # list well: left, top, right, bottom (edges)
LIST = (8, 30, -32, -102)            # PlayList panel
SLIDER = (-22, 30, 14, -114)
SLIDER_EDGE = (-22, -84, 14, 12)
NOTICE = (8, -90, -16, 18)
ROW1_Y, ROW1_H = -64, 20             # list buttons
ROW2_Y, ROW2_H = -35, 24             # transport buttons
LIST_BUTTONS = ['Addlist', 'Remlist', 'Sortlist', 'Savelist', 'Viewmode', 'MakeAlbum']
TRANSPORT = ['Prev', 'Play', 'Stop', 'Next', 'Open']
BUTTON_W, BUTTON_STEP = 28, 30
TOG_SEARCH = (-30, ROW1_Y, 22, 20)
TOTAL_TIME = (-100, ROW2_Y, 84, ROW2_H)
DISPLAY = (-104, ROW2_Y - 1, -14, ROW2_Y + ROW2_H + 1)   # recessed box behind the total time
TITLE_BUTTONS = [('ButtonMinimize', -56), ('ButtonShade', -39), ('ButtonExit', -22)]
TITLE_BUTTON_SIZE = (16, 14)
GRIP = (-14, -14, 14, 14)
SEARCH_W, SEARCH_H = 180, 29
UNIT_ROW_H = 18
# The search bar hangs over the bottom of the list, right-aligned with it; the values are
# its left and top measured back from the window's right and bottom edges (minus one).
SEARCH_LEFT = -(LIST[0] + LIST[2]) + SEARCH_W - 1
SEARCH_TOP = -(LIST[1] + LIST[3]) + 2 + SEARCH_H - 1

THEMES = [
    {'accent': hex_rgb('#3d8bfd'), 'accent_dark': hex_rgb('#1d4f9c'), 'accent_light': hex_rgb('#93c2ff'),
     'colors': {'HighlightColor': '#2a62b8', 'TextColor': '#c9ced6', 'ActiveColor': '#7dbbff',
                'Bgcolor': '#141619', 'PlaylistInnerBar1': '#181b1f', 'PlaylistInnerBar2': '#141619'},
     'notice': {'BackGround': '#16202c', 'FontColor': '#9cc8ff'}},
    {'accent': hex_rgb('#f0a030'), 'accent_dark': hex_rgb('#8c5a12'), 'accent_light': hex_rgb('#ffd28c'),
     'colors': {'HighlightColor': '#a8660f', 'TextColor': '#d6d0c6', 'ActiveColor': '#ffc766',
                'Bgcolor': '#17161a', 'PlaylistInnerBar1': '#1c1a1d', 'PlaylistInnerBar2': '#17161a'},
     'notice': {'BackGround': '#2a2114', 'FontColor': '#ffd28c'}},
]

# Neutral greys shared by both themes.
BORDER = hex_rgb('#0a0b0d')
BODY_TOP, BODY_BOTTOM = hex_rgb('#2b2e34'), hex_rgb('#1e2025')
GLYPH, GLYPH_HOT = hex_rgb('#c3c8d0'), hex_rgb('#ffffff')


def resolve(v, extent):
    return extent + v if v < 0 else v


# ---- glyphs: functions of the centre returning a signed-distance shape ----

def glyph(name, cx, cy):
    g = {
        'Addlist': lambda: sd_union(sd_segment(cx - 5, cy, cx + 5, cy, 1.1), sd_segment(cx, cy - 5, cx, cy + 5, 1.1)),
        'Remlist': lambda: sd_segment(cx - 5, cy, cx + 5, cy, 1.1),
        'Sortlist': lambda: sd_union(sd_segment(cx - 7, cy - 4, cx + 1, cy - 4, 0.9),
                                     sd_segment(cx - 7, cy, cx - 1, cy, 0.9),
                                     sd_segment(cx - 7, cy + 4, cx - 3, cy + 4, 0.9),
                                     sd_segment(cx + 5, cy - 5, cx + 5, cy + 2, 0.9),
                                     sd_polygon([(cx + 1.8, cy + 1.5), (cx + 8.2, cy + 1.5), (cx + 5, cy + 5.8)])),
        'Savelist': lambda: sd_subtract(sd_subtract(sd_polygon([(cx - 6, cy - 6), (cx + 4, cy - 6), (cx + 6, cy - 4),
                                                               (cx + 6, cy + 6), (cx - 6, cy + 6)]),
                                                    sd_rect(cx - 3.5, cy + 1, cx + 3.5, cy + 6.5, 0.5)),
                                        sd_rect(cx - 3, cy - 7, cx + 2, cy - 2.5, 0.3)),
        'Viewmode': lambda: sd_union(*[s for dy in (-4, 0, 4) for s in
                                       (sd_rect(cx - 7, cy + dy - 1.2, cx - 4.6, cy + dy + 1.2, 0.3),
                                        sd_segment(cx - 2.5, cy + dy, cx + 6.5, cy + dy, 0.9))]),
        'MakeAlbum': lambda: sd_union(sd_subtract(sd_circle(cx, cy, 6.2), sd_circle(cx, cy, 2.6)),
                                      sd_circle(cx, cy, 0.9)),
        'Prev': lambda: sd_union(sd_rect(cx - 6.5, cy - 5.5, cx - 4.3, cy + 5.5, 0.4),
                                 sd_polygon([(cx + 5.5, cy - 5.5), (cx + 5.5, cy + 5.5), (cx - 3.8, cy)])),
        'Play': lambda: sd_polygon([(cx - 3.5, cy - 6), (cx - 3.5, cy + 6), (cx + 6, cy)]),
        'Stop': lambda: sd_rect(cx - 5, cy - 5, cx + 5, cy + 5, 1.2),
        'Next': lambda: sd_union(sd_rect(cx + 4.3, cy - 5.5, cx + 6.5, cy + 5.5, 0.4),
                                 sd_polygon([(cx - 5.5, cy - 5.5), (cx - 5.5, cy + 5.5), (cx + 3.8, cy)])),
        'Open': lambda: sd_union(sd_polygon([(cx - 6, cy + 1), (cx + 6, cy + 1), (cx, cy - 6)]),
                                 sd_rect(cx - 6, cy + 3, cx + 6, cy + 5.5, 0.5)),
        'Pause': lambda: sd_union(sd_rect(cx - 5, cy - 5.5, cx - 1.6, cy + 5.5, 0.6),
                                  sd_rect(cx + 1.6, cy - 5.5, cx + 5, cy + 5.5, 0.6)),
        'Shuffle': lambda: sd_union(sd_segment(cx - 7, cy + 4, cx + 3, cy - 4, 0.9),
                                    sd_segment(cx - 7, cy - 4, cx - 3, cy - 4, 0.9),
                                    sd_segment(cx - 1, cy + 4, cx + 3, cy + 4, 0.9),
                                    sd_segment(cx - 3, cy - 4, cx - 1, cy - 2, 0.9),
                                    sd_polygon([(cx + 3, cy - 7), (cx + 7.5, cy - 4), (cx + 3, cy - 1)]),
                                    sd_polygon([(cx + 3, cy + 1), (cx + 7.5, cy + 4), (cx + 3, cy + 7)])),
        'Repeat': lambda: sd_union(sd_subtract(sd_ring(cx, cy, 5.2, 1.0), sd_rect(cx + 1, cy - 8, cx + 8, cy - 1)),
                                   sd_polygon([(cx + 0.5, cy - 8.2), (cx + 5, cy - 5.2), (cx + 0.5, cy - 2.2)])),
        'List': lambda: sd_union(*[sd_segment(cx - 6, cy + dy, cx + 6, cy + dy, 0.9) for dy in (-4, 0, 4)]),
        'Search': lambda: sd_union(sd_ring(cx - 1.5, cy - 1.5, 3.8, 1.9),
                                   sd_segment(cx + 1.6, cy + 1.6, cx + 5.2, cy + 5.2, 1.25)),
        'ButtonExit': lambda: sd_union(sd_segment(cx - 3.5, cy - 3.5, cx + 3.5, cy + 3.5, 0.95),
                                       sd_segment(cx - 3.5, cy + 3.5, cx + 3.5, cy - 3.5, 0.95)),
        'ButtonMinimize': lambda: sd_segment(cx - 4, cy + 3, cx + 4, cy + 3, 1.0),
        'ButtonShade': lambda: sd_union(sd_segment(cx - 4, cy + 2, cx, cy - 2, 0.95),
                                        sd_segment(cx, cy - 2, cx + 4, cy + 2, 0.95)),
    }
    return g[name]()


# ---- artwork ----

def button_strip(w, h, glyph_name, theme, rows=1):
    """Strip of normal | hover | pressed frames (one row per toggle state), 32-bit."""
    c = Canvas(w * 3, h * rows)
    for row in range(rows):
        on = row == 1
        for col in range(3):
            x0, y0 = col * w, row * h
            if on:
                top, bottom = lighten(theme['accent_dark'], 0.12 + 0.08 * (col == 1)), darken(theme['accent_dark'], 0.35)
            elif col == 0:
                top, bottom = hex_rgb('#3c4048'), hex_rgb('#2a2d33')
            elif col == 1:
                top, bottom = hex_rgb('#4a4f58'), hex_rgb('#33373e')
            else:
                top, bottom = hex_rgb('#1f2226'), hex_rgb('#2b2e34')
            if col == 2 and on:
                top, bottom = bottom, top
            c.fill(sd_rect(x0 + 0.5, y0 + 0.5, x0 + w - 0.5, y0 + h - 0.5, 3.5), BORDER, box=(x0, y0, x0 + w, y0 + h))
            c.fill(sd_rect(x0 + 1.5, y0 + 1.5, x0 + w - 1.5, y0 + h - 1.5, 2.5),
                   vertical(y0 + 1.5, y0 + h - 1.5, [(0, top), (1, bottom)]), box=(x0, y0, x0 + w, y0 + h))
            if col != 2:  # top light catch
                c.fill(sd_intersect(sd_rect(x0 + 1.5, y0 + 1.5, x0 + w - 1.5, y0 + h - 1.5, 2.5),
                                    sd_rect(x0, y0 + 1.5, x0 + w, y0 + 2.5)),
                       (255, 255, 255), opacity=0.10, box=(x0, y0, x0 + w, y0 + 4))
            colour = GLYPH_HOT if (col == 1 or on) else theme['accent_light'] if col == 2 else GLYPH
            shift = 1 if col == 2 else 0
            c.fill(glyph(glyph_name, x0 + w / 2, y0 + h / 2 + shift), colour, box=(x0, y0, x0 + w, y0 + h))
    return c


def title_button_strip(name, theme):
    w, h = TITLE_BUTTON_SIZE
    c = Canvas(w * 3, h)
    hover_bg = hex_rgb('#c4402f') if name == 'ButtonExit' else hex_rgb('#474b54')
    for col in range(3):
        x0 = col * w
        if col:
            bg = hover_bg if col == 1 else darken(hover_bg, 0.3)
            c.fill(sd_rect(x0 + 0.5, 0.5, x0 + w - 0.5, h - 0.5, 3), bg, box=(x0, 0, x0 + w, h))
        colour = hex_rgb('#9aa0aa') if col == 0 else GLYPH_HOT
        c.fill(glyph(name, x0 + w / 2, h / 2 + (col == 2)), colour, box=(x0, 0, x0 + w, h))
    return c


def title_bar_and_bevel(c, w, h, theme):
    """What every window of the skin shares: the title bar with its accent, the outer bevel."""
    c.rect(0, 0, w, TITLE_H, vertical(0, TITLE_H, [(0, hex_rgb('#3b3f47')), (1, hex_rgb('#2a2d33'))]))
    c.rect(0, TITLE_H, w, TITLE_H + 1, hex_rgb('#111215'))
    c.rect(8, TITLE_H + 1, w - 8, TITLE_H + 2, theme['accent'], opacity=0.55)
    c.fill(sd_circle(9, 12.5, 2.6), theme['accent'], box=(4, 7, 12, 18))
    c.fill(sd_circle(9, 12.5, 4.5), theme['accent'], opacity=0.18, box=(3, 6, 12, 19))
    c.rect(1, 1, w - 1, 2, (255, 255, 255), opacity=0.10)
    c.rect(1, 1, 2, h - 1, (255, 255, 255), opacity=0.05)
    c.rect(w - 2, 1, w - 1, h - 1, (0, 0, 0), opacity=0.25)
    c.rect(1, h - 2, w - 1, h - 1, (0, 0, 0), opacity=0.25)
    for x0, y0, x1, y1 in ((0, 0, w, 1), (0, h - 1, w, h), (0, 0, 1, h), (w - 1, 0, w, h)):
        c.rect(x0, y0, x1, y1, BORDER)


def face(theme, w=DESIGN_W, h=DESIGN_H):
    """The window face; every feature outside the corner slices is uniform along the
    direction its slice is stretched."""
    c = Canvas(w, h, fill=BODY_BOTTOM)
    c.rect(0, 0, w, h, vertical(0, h - 72, [(0, BODY_TOP), (1, BODY_BOTTOM)]))
    c.rect(0, h - 72, w, h, vertical(h - 72, h, [(0, hex_rgb('#272a30')), (1, hex_rgb('#1a1c20'))]))
    title_bar_and_bevel(c, w, h, theme)
    # the list well, recessed
    l, t, r, b = WELL[0], WELL[1], w + WELL[2], h + WELL[3]
    c.fill(sd_rect(l, t + 1, r, b + 1, 3), (255, 255, 255), opacity=0.07)
    c.fill(sd_rect(l, t, r, b, 3), BORDER)
    c.fill(sd_rect(l + 1, t + 1, r - 1, b - 1, 2), hex_rgb(theme['colors']['Bgcolor']))
    c.rect(l + 2, t + 1, r - 2, t + 2, (0, 0, 0), opacity=0.45)
    # divider between the two button rows
    dy = h + (ROW1_Y + ROW1_H + ROW2_Y) // 2
    c.rect(8, dy, w - 8, dy + 1, hex_rgb('#131417'))
    c.rect(8, dy + 1, w - 8, dy + 2, (255, 255, 255), opacity=0.06)
    # recessed display behind the total time (inside the bottom-right corner slice)
    dl, dt, dr, db = w + DISPLAY[0], h + DISPLAY[1], w + DISPLAY[2], h + DISPLAY[3]
    c.fill(sd_rect(dl, dt + 1, dr, db + 1, 3), (255, 255, 255), opacity=0.06)
    c.fill(sd_rect(dl, dt, dr, db, 3), BORDER)
    c.fill(sd_rect(dl + 1, dt + 1, dr - 1, db - 1, 2),
           vertical(dt, db, [(0, hex_rgb('#0e1012')), (1, mix(hex_rgb('#15181c'), theme['accent_dark'], 0.25))]))
    # resize grip dots
    gx, gy = w - 4, h - 4
    for i in range(3):
        for j in range(3 - i):
            x, y = gx - j * 4, gy - i * 4
            c.rect(x - 1, y - 1, x + 1, y + 1, (255, 255, 255), opacity=0.18)
            c.rect(x, y, x + 1, y + 1, (0, 0, 0), opacity=0.5)
    return c


def slider_track(height=60):
    w = SLIDER[2]
    c = Canvas(w, height)
    cx = w / 2
    c.fill(sd_rect(cx - 3.5, 1.5, cx + 3.5, height - 0.5, 3.5), (255, 255, 255), opacity=0.05)
    c.fill(sd_rect(cx - 3.5, 0.5, cx + 3.5, height - 1.5, 3.5), hex_rgb('#08090a'))
    c.fill(sd_rect(cx - 2.5, 1.5, cx + 2.5, height - 2.5, 2.5), hex_rgb('#111316'))
    return c


def slider_thumb(theme, height=28):
    w = SLIDER[2]
    c = Canvas(w * 3, height)
    for col in range(3):
        x0 = col * w
        top, bottom = [(hex_rgb('#555a64'), hex_rgb('#3a3e46')), (hex_rgb('#646a75'), hex_rgb('#444851')),
                       (lighten(theme['accent_dark'], 0.15), darken(theme['accent_dark'], 0.2))][col]
        c.fill(sd_rect(x0 + 0.5, 0.5, x0 + w - 0.5, height - 0.5, 3.5), BORDER, box=(x0, 0, x0 + w, height))
        c.fill(sd_rect(x0 + 1.5, 1.5, x0 + w - 1.5, height - 1.5, 2.5),
               vertical(1, height - 1, [(0, top), (1, bottom)]), box=(x0, 0, x0 + w, height))
        c.fill(sd_intersect(sd_rect(x0 + 1.5, 1.5, x0 + w - 1.5, height - 1.5, 2.5), sd_rect(x0, 1.5, x0 + w, 2.5)),
               (255, 255, 255), opacity=0.12, box=(x0, 0, x0 + w, 4))
        grip = theme['accent_light'] if col == 2 else theme['accent'] if col == 1 else hex_rgb('#8d939d')
        for dy in (-4, 0, 4):
            y = height / 2 + dy
            c.fill(sd_segment(x0 + 4.5, y, x0 + w - 4.5, y, 0.7), grip, box=(x0, y - 2, x0 + w, y + 2))
    return c


def slider_edge(theme):
    w, h = SLIDER_EDGE[2], SLIDER_EDGE[3]
    c = Canvas(w, h)
    cx = w / 2
    c.fill(sd_polygon([(cx - 4, 3), (cx + 4, 3), (cx, 8)]), hex_rgb('#5b616b'))
    c.fill(sd_segment(cx - 4, 10, cx + 4, 10, 0.8), theme['accent'], opacity=0.8)
    return c


def search_artwork(theme):
    """Left cap, bar, right cap and the button frames of the search bar (24-bit)."""
    h = SEARCH_H
    bg = vertical(0, h, [(0, hex_rgb('#34373e')), (1, hex_rgb('#22242a'))])

    def piece(w, left_end, right_end):
        c = Canvas(w, h, fill=hex_rgb('#101113'))
        x0 = 0.5 if left_end else -8
        x1 = w - 0.5 if right_end else w + 8
        c.fill(sd_rect(x0, 0.5, x1, h - 0.5, 6), BORDER)
        c.fill(sd_rect(x0 + 1, 1.5, x1 - 1, h - 1.5, 5), bg)
        c.fill(sd_rect(x0 + 1, 1.5, x1 - 1, 2.5), (255, 255, 255), opacity=0.08)
        # the field around the edit box (x 12.., y 6..23)
        fl = 11 if left_end else -8
        fr = 3 if right_end else w + 8
        c.fill(sd_rect(fl - 0.5, 4.5, fr + 0.5, 24.5, 2), BORDER)
        c.fill(sd_rect(fl + 0.5, 5.5, fr - 0.5, 23.5, 1.5), hex_rgb('#f2f4f7'))
        return c

    left, bar, right = piece(10, True, False), piece(20, False, False), piece(46, False, True)
    buttons = []
    for col in range(3):
        b = Canvas(32, 16)
        for y in range(16):
            for x in range(32):
                rgb, _ = right.pixel(6 + x, 6 + y)
                b.rgb[y * 32 + x], b.alpha[y * 32 + x] = rgb, 1.0
        top, bottom = [(hex_rgb('#454a53'), hex_rgb('#30333a')), (hex_rgb('#555b65'), hex_rgb('#3b3f47')),
                       (theme['accent_dark'], darken(theme['accent_dark'], 0.3))][col]
        b.fill(sd_rect(0.5, 0.5, 31.5, 15.5, 3), BORDER)
        b.fill(sd_rect(1.5, 1.5, 30.5, 14.5, 2), vertical(1, 15, [(0, top), (1, bottom)]))
        b.fill(glyph('Search', 16, 8 + (col == 2) * 0.5), GLYPH_HOT if col else GLYPH)
        buttons.append(b)
    return left, bar, right, buttons


def notice_icon(theme):
    w, h = 16, 12
    bg = hex_rgb(theme['notice']['BackGround'])
    c = Canvas(w, h, fill=bg)
    a = theme['accent_light']
    c.fill(sd_polygon([(3, 4), (6, 4), (11, 1), (11, 11), (6, 8), (3, 8)]), a)
    c.fill(sd_rect(3.5, 7.5, 6, 11, 0.8), a, opacity=0.8)
    c.fill(sd_segment(13, 4.5, 14.5, 3.5, 0.6), a, opacity=0.7)
    c.fill(sd_segment(13, 7.5, 14.5, 8.5, 0.6), a, opacity=0.7)
    return c



# ---- the player's main window (Main.xml): fixed size ----

MAIN_W, MAIN_H = 380, 118
MAIN_WELL = (8, 28, MAIN_W - 8, 70)        # display well: left, top, right, bottom
MAIN_SEEK = (8, 75, -8, 12)
MAIN_ROW_Y, MAIN_ROW_H = 90, 22
MAIN_TRANSPORT = ['Prev', 'Play', 'Pause', 'Stop', 'Next', 'Open']
MAIN_VOLUME = (-76, 95, 68, 12)
MAIN_TOGGLES = [('TogShuffle', 'Shuffle', 2), ('TogRepeat', 'Repeat', 4)]
MAIN_LIST_X = 258


def main_face(theme):
    w, h = MAIN_W, MAIN_H
    c = Canvas(w, h, fill=BODY_BOTTOM)
    c.rect(0, 0, w, h, vertical(0, h, [(0, BODY_TOP), (1, BODY_BOTTOM)]))
    title_bar_and_bevel(c, w, h, theme)
    l, t, r, b = MAIN_WELL
    c.fill(sd_rect(l, t + 1, r, b + 1, 3), (255, 255, 255), opacity=0.06)
    c.fill(sd_rect(l, t, r, b, 3), BORDER)
    c.fill(sd_rect(l + 1, t + 1, r - 1, b - 1, 2),
           vertical(t, b, [(0, hex_rgb('#0e1012')), (1, mix(hex_rgb('#15181c'), theme['accent_dark'], 0.25))]))
    c.rect(l + 2, t + 1, r - 2, t + 2, (0, 0, 0), opacity=0.45)
    # a speaker in front of the volume slider
    vx, vy = w + MAIN_VOLUME[0] - 12, MAIN_VOLUME[1] + MAIN_VOLUME[3] / 2
    c.fill(sd_polygon([(vx - 5, vy - 2), (vx - 2, vy - 2), (vx + 2, vy - 5), (vx + 2, vy + 5), (vx - 2, vy + 2),
                       (vx - 5, vy + 2)]), GLYPH)
    return c


def hslider_track(width=60, height=12):
    c = Canvas(width, height)
    cy = height / 2
    c.fill(sd_rect(0.5, cy - 2.5, width - 0.5, cy + 3.5, 3), (255, 255, 255), opacity=0.05)
    c.fill(sd_rect(0.5, cy - 3.5, width - 0.5, cy + 2.5, 3), hex_rgb('#08090a'))
    c.fill(sd_rect(1.5, cy - 2.5, width - 1.5, cy + 1.5, 2), hex_rgb('#111316'))
    return c


def hslider_thumb(theme, width=14, height=12):
    c = Canvas(width * 3, height)
    for col in range(3):
        x0 = col * width
        top, bottom = [(hex_rgb('#8d939d'), hex_rgb('#5b616b')), (hex_rgb('#b4bac4'), hex_rgb('#737a85')),
                       (lighten(theme['accent'], 0.2), theme['accent_dark'])][col]
        c.fill(sd_rect(x0 + 0.5, 0.5, x0 + width - 0.5, height - 0.5, 4), BORDER, box=(x0, 0, x0 + width, height))
        c.fill(sd_rect(x0 + 1.5, 1.5, x0 + width - 1.5, height - 1.5, 3),
               vertical(1, height - 1, [(0, top), (1, bottom)]), box=(x0, 0, x0 + width, height))
    return c


def repeat_strip(theme):
    """Four states: off, the whole list, one unit (a dot), the folder (a bar under the ring)."""
    w, h = BUTTON_W, MAIN_ROW_H
    off_on = button_strip(w, h, 'Repeat', theme, rows=2)
    c = Canvas(w * 3, h * 4)
    for row in range(4):
        source = 0 if row == 0 else 1
        for y in range(h):
            for x in range(w * 3):
                i, j = (row * h + y) * w * 3 + x, (source * h + y) * w * 3 + x
                c.rgb[i], c.alpha[i] = off_on.rgb[j], off_on.alpha[j]
        for col in range(3):
            x0, y0 = col * w + w / 2, row * h + h / 2
            if row == 2:
                c.fill(sd_circle(x0 + 7.5, y0 + 5.5, 2.2), theme['accent_light'], box=(col * w, row * h, col * w + w, row * h + h))
            elif row == 3:
                c.fill(sd_rect(x0 - 6, y0 + 6.5, x0 + 6, y0 + 8.2, 0.5), theme['accent_light'],
                       box=(col * w, row * h, col * w + w, row * h + h))
    return c


def main_xml():
    def rect(x, y, w, h):
        return f'{x},{y},{w},{h}'

    def item(tag, **attributes):
        text = ' '.join(f'{k}={quoteattr(str(v))}' for k, v in attributes.items())
        return f'  <{tag} {text}/>'

    l, t, r, b = MAIN_WELL
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             '<!-- Generated by gen_skin.py: edit the generator, not this file. -->',
             '<Skin name="Mavrin Default Main">',
             item('Frame', name='MainFrame', width=MAIN_W, height=MAIN_H, minWidth=MAIN_W, minHeight=MAIN_H, fixed=1,
                  face='MainFace.bmp', margins='12,30,12,12', grip='0,0,0,0'),
             item('Text', name='Title', rect=rect(18, 4, 200, 17), text='MAVRIN', color='#aab0ba', font='Tahoma',
                  size=11, bold=1)]
    for name, x in TITLE_BUTTONS:
        if name != 'ButtonShade':
            lines.append(item('Button', name=name, rect=rect(x, 5, *TITLE_BUTTON_SIZE), bitmap=f'{name}.bmp'))
    lines += [item('Text', name='SongTitle', rect=rect(l + 7, t + 4, 250, 18), color='#e4e8ee', font='NanumGothic',
                   size=13, bold=1, text=''),
              item('Text', name='Status', rect=rect(l + 7, t + 24, 250, 15), color='#8d96a3', font='NanumGothic',
                   size=11, text=''),
              item('Text', name='Time', rect=rect(-112, t + 3, 96, 20), color='#d8dde5', font='Tahoma', size=16, bold=1,
                   align='right', text='0:00'),
              item('Text', name='Remain', rect=rect(-112, t + 24, 96, 15), color='#8d96a3', font='Tahoma', size=11,
                   align='right', text=''),
              item('Slider', name='SliderSeek', rect=rect(*MAIN_SEEK), track='SeekTrack.bmp', margins='5,5',
                   thumb='SeekThumb.bmp', horizontal=1, jump=1, page=5)]
    for i, name in enumerate(MAIN_TRANSPORT):
        x = 8 + i * BUTTON_STEP + (4 if name == 'Open' else 0)
        lines.append(item('Button', name=f'Button_{name}', rect=rect(x, MAIN_ROW_Y, BUTTON_W, MAIN_ROW_H),
                          bitmap=f'Main_{name}.bmp'))
    for i, (name, _, states) in enumerate(MAIN_TOGGLES):
        x = 8 + 6 * BUTTON_STEP + 8 + i * BUTTON_STEP
        lines.append(item('Toggle', name=name, rect=rect(x, MAIN_ROW_Y, BUTTON_W, MAIN_ROW_H), bitmap=f'{name}.bmp',
                          states=states))
    lines.append(item('Button', name='Button_Playlist', rect=rect(MAIN_LIST_X, MAIN_ROW_Y, BUTTON_W, MAIN_ROW_H),
                      bitmap='Main_Playlist.bmp'))
    lines.append(item('Slider', name='SliderVolume', rect=rect(*MAIN_VOLUME), track='VolumeTrack.bmp', margins='5,5',
                      thumb='SeekThumb.bmp', horizontal=1, jump=1, page=10))
    lines.append('</Skin>')
    return '\n'.join(lines) + '\n'


def main_artwork(theme):
    out = {'MainFace.bmp': (main_face(theme), False)}
    for name in MAIN_TRANSPORT:
        out[f'Main_{name}.bmp'] = (button_strip(BUTTON_W, MAIN_ROW_H, name, theme), True)
    out['Main_Playlist.bmp'] = (button_strip(BUTTON_W, MAIN_ROW_H, 'List', theme), True)
    out['TogShuffle.bmp'] = (button_strip(BUTTON_W, MAIN_ROW_H, 'Shuffle', theme, rows=2), True)
    out['TogRepeat.bmp'] = (repeat_strip(theme), True)
    out['SeekTrack.bmp'] = (hslider_track(), True)
    out['VolumeTrack.bmp'] = (hslider_track(), True)
    out['SeekThumb.bmp'] = (hslider_thumb(theme), True)
    return out


# ---- description ----

def skin_xml(files):
    def rect(x, y, w, h):
        return f'{x},{y},{w},{h}'

    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             '<!-- Generated by gen_skin.py: edit the generator, not this file. -->',
             '<Skin name="Mavrin Default">']

    def item(tag, **attributes):
        text = ' '.join(f'{k}={quoteattr(str(v))}' for k, v in attributes.items())
        return f'  <{tag} {text}'

    lines.append(item('Frame', name='MainFrame', width=DESIGN_W, height=DESIGN_H, minWidth=MIN_W, minHeight=MIN_H,
                      fixed=0, face=files['face'], margins=','.join(map(str, MARGINS)), grip=rect(*GRIP)) + '/>')
    lines.append(item('Text', name='Title', rect=rect(18, 4, 140, 17), text='PLAYLIST', color='#aab0ba',
                      font='Tahoma', size=11, bold=1) + '/>')
    for name, x in TITLE_BUTTONS:
        lines.append(item('Button', name=name, rect=rect(x, 5, *TITLE_BUTTON_SIZE), bitmap=f'{name}.bmp') + '/>')

    lines.append(item('Panel', name='PlayList', rect=rect(*LIST)) + '>')
    ints = [('UnitImageListWeight', 16), ('UnitImageListHeight', 16), ('InnerBarUse', 1),
            ('UnitBoxHeight', UNIT_ROW_H), ('UnitimgExtUse', 1),
            # the search bar hangs over the bottom of the list, left of the slider
            ('searchBarLeft', SEARCH_LEFT), ('searchBarTop', SEARCH_TOP),
            ('searchBarWidth', SEARCH_W), ('searchBarHeight', SEARCH_H)]
    for name, value in ints:
        lines.append(f'    <Int name="{name}" value="{value}"/>')
    for index, theme in enumerate(THEMES):
        for name, value in theme['colors'].items():
            lines.append(f'    <Color name="{name}[{index}]" value="{value}"/>')
    for name in ('BitmapSearchLeftBar', 'BitmapSearchRightBar', 'BitmapSearchBar', 'BitmapSearchUnit',
                 'BitmapSearchUnitOver', 'BitmapSearchUnitDown'):
        lines.append(f'    <Bitmap name="{name}" file="{name[6:]}.bmp"/>')
    lines.append('  </Panel>')

    lines.append(item('Panel', name='MavrinNotice', rect=rect(*NOTICE)) + '>')
    for index, theme in enumerate(THEMES):
        for name, value in theme['notice'].items():
            lines.append(f'    <Color name="{name}[{index}]" value="{value}"/>')
    lines.append('    <Int name="FontSize" value="12"/>')
    lines.append('    <Bitmap name="Icon" file="NoticeIcon.bmp"/>')
    lines.append('  </Panel>')

    lines.append(item('Slider', name='SliderPlaylist', rect=rect(*SLIDER), track='SliderTrack.bmp', margins='6,6',
                      thumb='SliderThumb.bmp', page=10) + '/>')
    lines.append(item('Panel', name='SliderEdge', rect=rect(*SLIDER_EDGE), bitmap='SliderEdge.bmp') + '/>')
    for i, name in enumerate(LIST_BUTTONS):
        lines.append(item('Button', name=f'Button_{name}', rect=rect(8 + i * BUTTON_STEP, ROW1_Y, BUTTON_W, ROW1_H),
                          bitmap=f'Button_{name}.bmp') + '/>')
    lines.append(item('Toggle', name='TogSearch', rect=rect(*TOG_SEARCH), bitmap='TogSearch.bmp', states=2) + '/>')
    for i, name in enumerate(TRANSPORT):
        x = 8 + i * BUTTON_STEP + (4 if name == 'Open' else 0)
        lines.append(item('Button', name=f'Button_{name}', rect=rect(x, ROW2_Y, BUTTON_W, ROW2_H),
                          bitmap=f'Button_{name}.bmp') + '/>')
    lines.append(item('Text', name='TotalTime', rect=rect(*TOTAL_TIME), color='#d8dde5', font='Tahoma', size=12,
                      align='right', text='0:00') + '/>')
    lines.append('</Skin>')
    return '\n'.join(lines) + '\n'


def artwork(theme):
    """name -> (canvas, 32-bit alpha?) for one theme."""
    out = {'Face.bmp': (face(theme), False)}
    for name, _ in TITLE_BUTTONS:
        out[f'{name}.bmp'] = (title_button_strip(name, theme), True)
    for name in LIST_BUTTONS:
        out[f'Button_{name}.bmp'] = (button_strip(BUTTON_W, ROW1_H, name, theme), True)
    for name in TRANSPORT:
        out[f'Button_{name}.bmp'] = (button_strip(BUTTON_W, ROW2_H, name, theme), True)
    out['TogSearch.bmp'] = (button_strip(TOG_SEARCH[2], TOG_SEARCH[3], 'Search', theme, rows=2), True)
    out['SliderTrack.bmp'] = (slider_track(), True)
    out['SliderThumb.bmp'] = (slider_thumb(theme), True)
    out['SliderEdge.bmp'] = (slider_edge(theme), True)
    left, bar, right, buttons = search_artwork(theme)
    out['SearchLeftBar.bmp'] = (left, False)
    out['SearchBar.bmp'] = (bar, False)
    out['SearchRightBar.bmp'] = (right, False)
    for suffix, canvas in zip(('', 'Over', 'Down'), buttons):
        out[f'SearchUnit{suffix}.bmp'] = (canvas, False)
    out['NoticeIcon.bmp'] = (notice_icon(theme), False)
    return out


def write_file(path, data):
    with open(path + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(path + '.tmp', path)


def write_themed(folder, artwork_of, window, face_name):
    """One window's artwork for every theme: theme 0 is the skin's own set, each theme's face
    is the file the host's theme manager names (Theme<i>_<window>.bmp), and later themes add
    Theme<i>_*.bmp only where their artwork differs (the engine's theme prefix rule)."""
    base = {}
    for index, theme in enumerate(THEMES):
        for name, (canvas, alpha) in artwork_of(theme).items():
            data = bmp_bytes(canvas, alpha=alpha)
            if name == face_name:
                write_file(os.path.join(folder, f'Theme{index}_{window}.bmp'), data)
            if index == 0:
                base[name] = data
                write_file(os.path.join(folder, name), data)
            elif data != base.get(name) and name != face_name:
                write_file(os.path.join(folder, f'Theme{index}_{name}'), data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_themed(folder, artwork, 'playlist', 'Face.bmp')
    write_themed(folder, main_artwork, 'main', 'MainFace.bmp')
    write_file(os.path.join(folder, 'Main.xml'), main_xml().replace('\n', '\r\n').encode('utf-8'))
    icons.write_unit_list(os.path.join(folder, 'UnitList.bmp'), hex_rgb(THEMES[0]['colors']['Bgcolor']))
    write_file(os.path.join(folder, 'Playlist.xml'), skin_xml({'face': 'Face.bmp'}).replace('\n', '\r\n').encode('utf-8'))


if __name__ == '__main__':
    main()
