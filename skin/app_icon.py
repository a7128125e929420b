#!/usr/bin/env python3
"""Generates mavrin.ico, the player's icon (the program file, its window, the Start menu, the
installer): a tile in the default skin's blue accent with a white note, drawn from the same
shapes at 16, 24, 32, 48 and 256 pixels.

usage: app_icon.py OUTPUT_FILE"""

import struct
import sys
import zlib

from raster import Canvas, darken, hex_rgb, lighten, sd_circle, sd_intersect, sd_rect, sd_segment, sd_union, vertical

ACCENT = hex_rgb('#3d8bfd')
OUTLINE = hex_rgb('#0b0c0e')
SIZES = (16, 24, 32, 48, 256)


def draw(size):
    """The icon at one size; the drawing is laid out on a 16-unit grid and scaled."""
    k = size / 16.0
    c = Canvas(size, size)
    soft = 1.0
    c.fill(sd_rect(0.6 * k, 0.6 * k, 15.4 * k, 15.4 * k, 3.6 * k), OUTLINE, soft=soft)
    tile = sd_rect(1.4 * k, 1.4 * k, 14.6 * k, 14.6 * k, 2.9 * k)
    c.fill(tile, vertical(1.4 * k, 14.6 * k, [(0, lighten(ACCENT, 0.3)), (1, darken(ACCENT, 0.35))]), soft=soft)
    c.fill(sd_intersect(tile, sd_rect(0, 1.4 * k, 16 * k, 4.2 * k)), (255, 255, 255), opacity=0.22, soft=soft)
    # Two joined eighth notes.
    note = sd_union(sd_circle(5.2 * k, 11.3 * k, 1.9 * k), sd_circle(10.6 * k, 10.3 * k, 1.9 * k),
                    sd_segment(6.8 * k, 11.1 * k, 6.8 * k, 4.6 * k, 0.7 * k),
                    sd_segment(12.2 * k, 10.1 * k, 12.2 * k, 3.6 * k, 0.7 * k),
                    sd_segment(6.8 * k, 4.6 * k, 12.2 * k, 3.6 * k, 1.0 * k))
    c.fill(note, (255, 255, 255), soft=soft)
    return c


def _byte(v):
    return max(0, min(255, int(round(v))))


def dib(canvas):
    """A 32-bit bottom-up icon bitmap with its (all clear) AND mask, as .ico entries hold it."""
    w, h = canvas.width, canvas.height
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            (r, g, b), a = canvas.pixel(x, y)
            row += bytes((_byte(b), _byte(g), _byte(r), _byte(a * 255)))
        rows.append(bytes(row))
    mask_row = b'\x00' * (((w + 31) // 32) * 4)
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b''.join(rows) + mask_row * h


def png(canvas):
    """The large size as PNG, which every icon reader since Windows Vista takes."""
    w, h = canvas.width, canvas.height
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            (r, g, b), a = canvas.pixel(x, y)
            raw += bytes((_byte(r), _byte(g), _byte(b), _byte(a * 255)))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    images = [(size, png(draw(size)) if size >= 256 else dib(draw(size))) for size in SIZES]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b''
    for size, image in images:
        directory += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    with open(sys.argv[1], 'wb') as f:
        f.write(directory + data)


if __name__ == '__main__':
    main()
