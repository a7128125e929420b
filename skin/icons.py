"""The unit icon strip UnitList.bmp: one 16x16 icon per image kind, magenta transparent."""

import math

from raster import (Canvas, darken, hex_rgb, lighten, radial, sd_circle, sd_intersect, sd_polygon, sd_rect,
                    sd_ring, sd_segment, sd_union, vertical, write_bmp)

SIZE = 16
MAGENTA = (255, 0, 255)
OUTLINE = hex_rgb('#0b0c0e')


def badge(c, colour, glyph):
    """A rounded tile in the format's colour with a white glyph: the file kinds."""
    c.fill(sd_rect(1.5, 1.5, 14.5, 14.5, 3.5), OUTLINE)
    c.fill(sd_rect(2.5, 2.5, 13.5, 13.5, 2.5), vertical(2, 14, [(0, lighten(colour, 0.25)), (1, darken(colour, 0.2))]))
    c.fill(sd_intersect(sd_rect(2.5, 2.5, 13.5, 13.5, 2.5), sd_rect(0, 2.5, 16, 3.5)), (255, 255, 255), opacity=0.3)
    c.fill(glyph, (255, 255, 255))


def note():
    return sd_union(sd_circle(6.3, 10.6, 2.1), sd_segment(8.0, 10.4, 8.0, 4.2, 0.75),
                    sd_segment(8.0, 4.2, 11.0, 5.6, 0.8))


def wave():
    points = [(4, 8), (5.3, 5), (6.6, 11), (8, 4.5), (9.4, 11.5), (10.7, 6), (12, 8)]
    return sd_union(*[sd_segment(*points[i], *points[i + 1], 0.75) for i in range(len(points) - 1)])


def play():
    return sd_polygon([(6, 4.5), (6, 11.5), (11.5, 8)])


def disc(c, cx=8, cy=8, r=6.6):
    c.fill(sd_circle(cx, cy, r + 0.8), OUTLINE)
    c.fill(sd_circle(cx, cy, r), radial(cx - 2, cy - 2, r * 1.6, hex_rgb('#f4f6fa'), hex_rgb('#8a94a2')))
    c.fill(sd_intersect(sd_ring(cx, cy, r * 0.62, 1.6), sd_polygon([(cx, cy), (cx + 9, cy - 9), (cx + 9, cy + 2)])),
           hex_rgb('#7fd3ff'), opacity=0.75)
    c.fill(sd_intersect(sd_ring(cx, cy, r * 0.62, 1.6), sd_polygon([(cx, cy), (cx - 9, cy + 9), (cx - 9, cy - 2)])),
           hex_rgb('#ffb36b'), opacity=0.7)
    c.fill(sd_circle(cx, cy, 2.3), hex_rgb('#c3cad4'))
    c.fill(sd_circle(cx, cy, 1.3), OUTLINE)


def folder_closed(c, body=hex_rgb('#e8b54a')):
    c.fill(sd_union(sd_rect(1.5, 3.5, 7.5, 6.5, 1.2), sd_rect(1.5, 4.5, 14.5, 13.5, 1.2)), darken(body, 0.55))
    c.fill(sd_rect(2.5, 4.5, 6.8, 6.5, 0.8), darken(body, 0.12))
    c.fill(sd_rect(2.5, 5.5, 13.5, 12.5, 0.8), vertical(5, 13, [(0, lighten(body, 0.2)), (1, darken(body, 0.1))]))
    c.fill(sd_rect(2.5, 5.5, 13.5, 6.5), (255, 255, 255), opacity=0.35)


def folder_open(c, body=hex_rgb('#e8b54a')):
    c.fill(sd_union(sd_rect(1.5, 3.5, 7.5, 6.5, 1.2), sd_rect(1.5, 4.5, 13.5, 13.5, 1.2)), darken(body, 0.55))
    c.fill(sd_rect(2.5, 4.5, 12.5, 12.5, 0.8), darken(body, 0.25))
    c.fill(sd_rect(4, 6, 11.5, 9, 0.3), hex_rgb('#f4f1e8'))  # a sheet inside
    front = [(4.0, 7.5), (15.5, 7.5), (13.2, 13.5), (1.5, 13.5)]
    c.fill(sd_polygon(front), darken(body, 0.55), soft=1.0)
    c.fill(sd_polygon([(4.6, 8.5), (14.1, 8.5), (12.5, 12.6), (2.9, 12.6)]),
           vertical(8, 13, [(0, lighten(body, 0.3)), (1, body)]))


def star(c, cx, cy, r, colour):
    points = []
    for i in range(10):
        radius = r if i % 2 == 0 else r * 0.45
        angle = -math.pi / 2 + i * math.pi / 5
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    c.fill(sd_polygon(points), OUTLINE, soft=1.6)
    c.fill(sd_polygon(points), vertical(cy - r, cy + r, [(0, lighten(colour, 0.3)), (1, colour)]))


def archive(c):
    c.fill(sd_rect(2.5, 1.5, 13.5, 14.5, 1.5), OUTLINE)
    c.fill(sd_rect(3.5, 2.5, 12.5, 13.5, 0.8), vertical(2, 14, [(0, hex_rgb('#d9a35e')), (1, hex_rgb('#a8733a'))]))
    c.fill(sd_rect(3.5, 2.5, 12.5, 5.0, 0.5), hex_rgb('#8a5a2a'))
    for y in range(3, 10):  # zipper teeth
        x = 7 if y % 2 else 8
        c.rect(x, y, x + 1, y + 1, hex_rgb('#e9edf2'))
        c.rect(15 - x, y, 16 - x, y + 1, hex_rgb('#2a2f36'))
    c.fill(sd_rect(6.0, 10.5, 10.0, 13.5, 0.6), hex_rgb('#d6dbe2'))
    c.fill(sd_rect(7.2, 11.5, 8.8, 12.7, 0.3), hex_rgb('#3a3f46'))


def album(c):
    disc(c, cx=10.2, cy=8, r=5.2)
    c.fill(sd_rect(0.5, 1.5, 10.5, 14.5, 1.0), OUTLINE)
    c.fill(sd_rect(1.5, 2.5, 9.5, 13.5, 0.5), vertical(2, 14, [(0, hex_rgb('#c0506a')), (1, hex_rgb('#6e2440'))]))
    c.fill(sd_circle(5.5, 8, 2.6), hex_rgb('#f0c0cc'), opacity=0.85)
    c.fill(sd_circle(5.5, 8, 0.9), hex_rgb('#6e2440'))


def broadcast(c):
    green = hex_rgb('#5fd08a')
    mast = sd_union(sd_segment(8, 7, 5, 15, 0.8), sd_segment(8, 7, 11, 15, 0.8), sd_segment(6.1, 12, 9.9, 12, 0.6))
    c.fill(mast, OUTLINE, soft=2.0)
    c.fill(mast, hex_rgb('#c8ced8'))
    wedge_r = sd_polygon([(8, 6), (17, -1), (17, 13)])
    wedge_l = sd_polygon([(8, 6), (-1, -1), (-1, 13)])
    for radius in (3.2, 5.9):
        arcs = sd_union(sd_intersect(sd_ring(8, 6, radius, 1.3), wedge_r), sd_intersect(sd_ring(8, 6, radius, 1.3), wedge_l))
        c.fill(arcs, OUTLINE, soft=1.8)
        c.fill(arcs, green)
    c.fill(sd_circle(8, 6, 1.9), OUTLINE)
    c.fill(sd_circle(8, 6, 1.3), lighten(green, 0.4))


def icon(kind):
    c = Canvas(SIZE, SIZE)
    formats = {0: ('#3d7fe0', note), 1: ('#2ea86a', wave), 2: ('#e0832d', note), 4: ('#6c7480', note),
               5: ('#6c7480', note), 6: ('#8a55d6', note), 7: ('#1f9aa8', play), 8: ('#6c7480', note)}
    if kind in formats:
        colour, shape = formats[kind]
        badge(c, hex_rgb(colour), shape())
    elif kind == 3:
        disc(c)
    elif kind == 9:
        folder_open(c)
    elif kind == 10:
        folder_closed(c)
    elif kind == 11:
        archive(c)
    elif kind == 12:
        album(c)
    elif kind == 13:
        broadcast(c)
    elif kind == 14:
        folder_closed(c)
        star(c, 11.2, 11.0, 4.6, hex_rgb('#ff5a3c'))
    elif kind == 15:
        folder_open(c)
        star(c, 11.2, 11.0, 4.6, hex_rgb('#ff5a3c'))
    return c


KINDS = 16


def write_unit_list(path, matte):
    """Icons side by side, index = image kind. Edge pixels are blended over the list's
    background so that they look smooth once magenta drops out."""
    strip = Canvas(SIZE * KINDS, SIZE)
    for kind in range(KINDS):
        strip.blit(icon(kind), kind * SIZE, 0)
    write_bmp(path, strip, matte=matte, key=MAGENTA)
