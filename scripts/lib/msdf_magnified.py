"""Draws scripts/sdf-pictures' multi-channel comparison: CHARACTER at sixteen
times its size, from the single-channel field WORK/single.png (with its
JSON) on the left and from the multi-channel field WORK/msdf.png on the
right, each sampled bilinearly as a GPU samples it (the multi-channel one
channel by channel, then the median), as one gray PNG at OUT.

    msdf_magnified.py WORK CHARACTER OUT
"""

import json, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_io import read_png, write_png  # noqa: E402

work, character, out = sys.argv[1], sys.argv[2], sys.argv[3]
SCALE = 16


def field(name):
    description = json.load(open(f"{work}/{name}.json"))
    glyph = next(g for g in description["glyphs"] if g.get("unicode") == ord(character))
    width, height, channels, rows = read_png(f"{work}/{description['pages'][glyph.get('page', 0)]}")
    return description, glyph, height, channels, rows


def median(a, b, c):
    return max(min(a, b), min(max(a, b), c))


single = field("single")
multi = field("msdf")
size = single[0]["atlas"]["size"]
spread = single[0]["atlas"]["distanceRange"] / 2
box = single[1]["planeBounds"]
left, bottom = box["left"] * size + spread - 1, box["bottom"] * size + spread - 1
w = round((box["right"] - box["left"]) * size - 2 * spread + 2)
h = round((box["top"] - box["bottom"]) * size - 2 * spread + 2)
gap = 16
W, H = 2 * w * SCALE + gap, h * SCALE
image = [255] * (W * H)


def sample(f, px, py):
    description, glyph, height, channels, rows = f
    x0 = glyph["atlasBounds"]["left"] - glyph["planeBounds"]["left"] * size
    y0 = glyph["atlasBounds"]["bottom"] - glyph["planeBounds"]["bottom"] * size
    u, v = x0 + px - 0.5, y0 + py - 0.5
    i, j = int(u // 1), int(v // 1)
    fx, fy = u - i, v - j
    values = []
    for c in range(3 if channels >= 3 else 1):
        def at(x, y):
            return rows[height - 1 - y][x * channels + c]
        values.append((at(i, j) * (1 - fx) + at(i + 1, j) * fx) * (1 - fy) +
                      (at(i, j + 1) * (1 - fx) + at(i + 1, j + 1) * fx) * fy)
    return median(*values) if len(values) == 3 else values[0]


for Y in range(H):
    py = bottom + h - (Y + 0.5) / SCALE
    for X in range(w * SCALE):
        px = left + (X + 0.5) / SCALE
        for offset, f in ((0, single), (w * SCALE + gap, multi)):
            distance = (sample(f, px, py) - 128) / 127 * spread * SCALE
            ink = min(1.0, max(0.0, 0.5 + distance))
            image[Y * W + offset + X] = round(255 * (1 - ink))
write_png(out, W, H, image)
