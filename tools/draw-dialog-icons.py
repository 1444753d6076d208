#!/usr/bin/env python3
"""Draws the message-box icons into data/pixmaps/ as 48 x 48 RGBA PNG files.

Each icon is a few filled shapes (discs, a triangle, bars, a rounded page)
sampled 4 x 4 times a pixel for smooth edges. Run it from the top of the
source tree after changing a recipe; the files it writes are committed.
"""
import math
import os
import struct
import zlib

SIZE = 48
SAMPLES = 4


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def triangle(points):
    (ax, ay), (bx, by), (cx, cy) = points

    def side(px, py, qx, qy, x, y):
        return (qx - px) * (y - py) - (qy - py) * (x - px)

    def inside(x, y):
        d1 = side(ax, ay, bx, by, x, y)
        d2 = side(bx, by, cx, cy, x, y)
        d3 = side(cx, cy, ax, ay, x, y)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)
    return inside


def rotated(shape, cx, cy, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        return shape(cx + dx * c + dy * s, cy - dx * s + dy * c)
    return inside


def question_mark(cx, top, colour):
    # A hook of a ring's upper part and right side, a stem and a dot.
    hook = ring(cx, top + 7, 4.5, 9)

    def upper_hook(x, y):
        return hook(x, y) and (y <= top + 7 or x >= cx)
    return [(upper_hook, colour),
            (rect(cx - 2.2, top + 13, cx + 2.2, top + 21), colour),
            (disc(cx, top + 27, 2.8), colour)]


WHITE = (255, 255, 255)
INK = (40, 40, 40)
SHADE = (0, 0, 0, 70)

RECIPES = {
    'vorla-info.png': [
        (disc(25, 25, 21), SHADE),
        (disc(24, 24, 21), (40, 95, 190)),
        (disc(24, 24, 18.5), (70, 130, 220)),
        (disc(24, 13, 3.2), WHITE),
        (rect(21, 19, 27, 36), WHITE),
        (rect(18, 19, 24, 22), WHITE),
        (rect(18, 34, 30, 37), WHITE),
    ],
    'vorla-warning.png': [
        (triangle([(25, 5), (47, 45), (3, 45)]), SHADE),
        (triangle([(24, 3), (46, 43), (2, 43)]), (190, 140, 0)),
        (triangle([(24, 7.5), (42, 40.5), (6, 40.5)]), (250, 210, 40)),
        (rounded(21.5, 15, 26.5, 31, 2.2), INK),
        (disc(24, 36, 2.8), INK),
    ],
    'vorla-error.png': [
        (disc(25, 25, 21), SHADE),
        (disc(24, 24, 21), (160, 20, 20)),
        (disc(24, 24, 18.5), (215, 45, 40)),
        (rotated(rect(11, 21, 37, 27), 24, 24, 45), WHITE),
        (rotated(rect(11, 21, 37, 27), 24, 24, -45), WHITE),
    ],
    'vorla-question.png': [
        (disc(25, 25, 21), SHADE),
        (disc(24, 24, 21), (50, 120, 40)),
        (disc(24, 24, 18.5), (85, 165, 60)),
    ] + question_mark(24, 8, WHITE),
    'vorla-default-dlg.png': [
        (rounded(5, 7, 46, 37, 6), SHADE),
        (triangle([(13, 35), (25, 35), (11, 47)]), SHADE),
        (rounded(4, 6, 45, 36, 6), (110, 115, 125)),
        (triangle([(12, 34), (24, 34), (10, 46)]), (110, 115, 125)),
        (rounded(6.5, 8.5, 42.5, 33.5, 4.5), (235, 237, 240)),
        (rect(12, 14, 37, 16.5), (110, 115, 125)),
        (rect(12, 20, 37, 22.5), (110, 115, 125)),
        (rect(12, 26, 29, 28.5), (110, 115, 125)),
    ],
    'vorla-default.png': [
        (rounded(10, 4, 41, 46, 3), SHADE),
        (rounded(9, 3, 40, 45, 3), (120, 120, 120)),
        (rounded(11, 5, 38, 43, 2), (250, 250, 248)),
        (rect(15, 11, 34, 13), (150, 150, 150)),
        (rect(15, 17, 34, 19), (150, 150, 150)),
        (rect(15, 23, 34, 25), (150, 150, 150)),
        (rect(15, 29, 28, 31), (150, 150, 150)),
    ],
}


def over(dst, colour, coverage):
    r, g, b = colour[:3]
    a = (colour[3] / 255.0 if len(colour) > 3 else 1.0) * coverage
    dr, dg, db, da = dst
    out_a = a + da * (1 - a)
    if out_a == 0:
        return (0, 0, 0, 0)
    mix = lambda s, d: (s * a + d * da * (1 - a)) / out_a
    return (mix(r, dr), mix(g, dg), mix(b, db), out_a)


def render(recipe):
    pixels = [[(0, 0, 0, 0.0)] * SIZE for _ in range(SIZE)]
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    for shape, colour in recipe:
        for y in range(SIZE):
            for x in range(SIZE):
                hits = sum(shape(x + ox, y + oy) for oy in offsets for ox in offsets)
                if hits:
                    pixels[y][x] = over(pixels[y][x], colour, hits / SAMPLES ** 2)
    return pixels


def png(pixels):
    raw = b''
    for row in pixels:
        raw += b'\0' + bytes(
            v for r, g, b, a in row for v in (round(r), round(g), round(b), round(a * 255)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
    header = struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'pixmaps')
    os.makedirs(out, exist_ok=True)
    for name, recipe in RECIPES.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(png(render(recipe)))


if __name__ == '__main__':
    main()
