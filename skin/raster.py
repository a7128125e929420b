"""A small anti-aliased rasteriser for skin artwork: signed-distance shapes, gradients and
BMP output. Standard library only, so the skin builds wherever Python 3 runs."""

import math
import struct


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def hex_rgb(text):
    text = text.lstrip('#')
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def lighten(c, t):
    return mix(c, (255, 255, 255), t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


# ---- signed distance functions: negative inside, in pixels ----

def sd_box(cx, cy, hw, hh, r=0.0):
    """Rounded box centred at (cx, cy) with half sizes hw, hh and corner radius r."""
    def f(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return f


def sd_rect(x0, y0, x1, y1, r=0.0):
    return sd_box((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, r)


def sd_circle(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) - radius


def sd_segment(ax, ay, bx, by, radius):
    """A capsule: the segment a-b thickened by radius."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def f(x, y):
        t = clamp(((x - ax) * dx + (y - ay) * dy) / length2)
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - radius
    return f


def sd_polygon(points):
    """Exact distance to a simple polygon, negative inside (even-odd rule)."""
    n = len(points)

    def f(x, y):
        d = float('inf')
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = clamp((wx * ex + wy * ey) / ((ex * ex + ey * ey) or 1e-9))
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-9):
                inside = not inside
        return -d if inside else d
    return f


def sd_union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def sd_subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def sd_intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def sd_ring(cx, cy, radius, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) - width / 2


# ---- paints: colour functions of the pixel centre ----

def vertical(y0, y1, stops):
    """Vertical gradient between y0 and y1 through [(t, (r, g, b)), ...]."""
    def f(x, y):
        t = clamp((y - y0) / ((y1 - y0) or 1e-9))
        for i in range(1, len(stops)):
            if t <= stops[i][0] or i == len(stops) - 1:
                t0, c0 = stops[i - 1]
                t1, c1 = stops[i]
                return mix(c0, c1, clamp((t - t0) / ((t1 - t0) or 1e-9)))
        return stops[-1][1]
    return f


def radial(cx, cy, radius, inner, outer):
    def f(x, y):
        return mix(inner, outer, clamp(math.hypot(x - cx, y - cy) / radius))
    return f


class Canvas:
    """RGBA canvas with straight alpha in 0..1 and colours in 0..255."""

    def __init__(self, width, height, fill=None):
        self.width, self.height = width, height
        n = width * height
        if fill is None:
            self.rgb = [(0.0, 0.0, 0.0)] * n
            self.alpha = [0.0] * n
        else:
            self.rgb = [tuple(float(v) for v in fill)] * n
            self.alpha = [1.0] * n

    def blend(self, x, y, colour, a):
        if a <= 0.0 or x < 0 or y < 0 or x >= self.width or y >= self.height:
            return
        i = y * self.width + x
        da = self.alpha[i]
        out_a = a + da * (1.0 - a)
        if out_a <= 0.0:
            return
        dr, dg, db = self.rgb[i]
        k = da * (1.0 - a)
        self.rgb[i] = ((colour[0] * a + dr * k) / out_a, (colour[1] * a + dg * k) / out_a,
                       (colour[2] * a + db * k) / out_a)
        self.alpha[i] = out_a

    def fill(self, shape, paint, opacity=1.0, box=None, soft=1.0):
        """Fills a signed-distance shape; `soft` widens the anti-aliased edge (pixels)."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        constant = not callable(paint)
        for y in range(y0, y1):
            py = y + 0.5
            for x in range(x0, x1):
                px = x + 0.5
                coverage = clamp(0.5 - shape(px, py) / soft)
                if coverage > 0.0:
                    colour = paint if constant else paint(px, py)
                    a = coverage * opacity * (colour[3] / 255.0 if len(colour) > 3 else 1.0)
                    self.blend(x, y, colour, a)

    def rect(self, x0, y0, x1, y1, paint, opacity=1.0):
        """Axis-aligned pixel rectangle without anti-aliasing (fast)."""
        constant = not callable(paint)
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                colour = paint if constant else paint(x + 0.5, y + 0.5)
                self.blend(x, y, colour, opacity)

    def blit(self, other, dx, dy):
        for y in range(other.height):
            for x in range(other.width):
                i = y * other.width + x
                self.blend(dx + x, dy + y, other.rgb[i], other.alpha[i])

    def pixel(self, x, y):
        i = y * self.width + x
        return self.rgb[i], self.alpha[i]


def _rows_bottom_up(canvas, encode):
    rows = []
    for y in range(canvas.height - 1, -1, -1):
        row = bytearray()
        for x in range(canvas.width):
            row += encode(*canvas.pixel(x, y))
        while len(row) % 4:
            row.append(0)
        rows.append(bytes(row))
    return b''.join(rows)


def _byte(v):
    return int(round(clamp(v, 0.0, 255.0)))


def bmp_bytes(canvas, alpha=False, matte=(0, 0, 0), key=None, key_threshold=0.5):
    """A bottom-up BI_RGB bitmap file.

    alpha: 32 bits with premultiplied alpha (for per-pixel blending);
    otherwise 24 bits composited over `matte`, or, with `key`, pixels whose alpha is below
    key_threshold become the key colour (a colour-keyed transparent bitmap)."""
    if alpha:
        def encode(rgb, a):
            return bytes((_byte(rgb[2] * a), _byte(rgb[1] * a), _byte(rgb[0] * a), _byte(a * 255)))
        bpp = 32
    else:
        def encode(rgb, a):
            if key is not None and a < key_threshold:
                return bytes((key[2], key[1], key[0]))
            if key is not None:
                a = clamp((a - key_threshold) / (1.0 - key_threshold) * 0.5 + 0.5)
            c = mix(matte, rgb, a)
            return bytes((_byte(c[2]), _byte(c[1]), _byte(c[0])))
        bpp = 24
    pixels = _rows_bottom_up(canvas, encode)
    header = struct.pack('<IiiHHIIiiII', 40, canvas.width, canvas.height, 1, bpp, 0, len(pixels),
                         2835, 2835, 0, 0)
    offset = 14 + len(header)
    return b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + header + pixels


def write_bmp(path, canvas, **options):
    with open(path, 'wb') as f:
        f.write(bmp_bytes(canvas, **options))


def read_bmp(path):
    """Reads a bitmap written by write_bmp back into a Canvas (alpha un-premultiplied)."""
    with open(path, 'rb') as f:
        data = f.read()
    offset = struct.unpack_from('<I', data, 10)[0]
    width, height, _, bpp = struct.unpack_from('<iiHH', data, 18)
    stride = (width * (bpp // 8) + 3) & ~3
    canvas = Canvas(width, height)
    for row in range(height):
        y = height - 1 - row
        base = offset + row * stride
        for x in range(width):
            p = base + x * (bpp // 8)
            b, g, r = data[p], data[p + 1], data[p + 2]
            a = data[p + 3] / 255.0 if bpp == 32 else 1.0
            if bpp == 32 and a > 0:
                r, g, b = r / a, g / a, b / a
            i = y * width + x
            canvas.rgb[i] = (float(r), float(g), float(b))
            canvas.alpha[i] = a
    return canvas
