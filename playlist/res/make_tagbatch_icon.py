#!/usr/bin/env python3
"""Writes tagbatch.ico: a 32x32 note on a tag, 32-bit colour with an alpha mask.
Run again after changing the drawing; the .ico is kept beside the script."""
import struct
import sys

SIZE = 32


def pixel(x, y):
    # A rounded tag (blue) with a hole and a white note on it; transparent elsewhere.
    inside = 3 <= x <= 28 and 6 <= y <= 25 and not (x < 8 and abs(y - 15.5) > (x - 3) * 2 + 3)
    if not inside:
        return (0, 0, 0, 0)
    if (x - 9) ** 2 + (y - 15.5) ** 2 <= 3:
        return (0, 0, 0, 0)
    note_head = (x - 17) ** 2 + (y - 20) ** 2 <= 6
    stem = 19 <= x <= 20 and 9 <= y <= 20
    flag = 20 <= x <= 24 and 9 <= y <= 11
    if note_head or stem or flag:
        return (255, 255, 255, 255)
    return (200, 120, 40, 255)  # (blue, green, red, alpha)


def main(out):
    rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        rows.append(b"".join(struct.pack("<4B", *pixel(x, y)) for x in range(SIZE)))
    xor = b"".join(rows)
    and_row = b"\x00" * 4
    mask = and_row * SIZE
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    ico = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 22) + image
    with open(out, "wb") as f:
        f.write(ico)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tagbatch.ico")
