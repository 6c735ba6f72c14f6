"""Draws scripts/sdf-pictures' magnified glyph: CHARACTER from the distance
field atlas WORK/sdf.png (with WORK/sdf.json) at eight times its size, beside
the same glyph's coverage from WORK/coverage.png scaled eight times, as one
gray PNG at OUT.

    sdf_magnified.py WORK CHARACTER OUT
"""

import json, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_io import read_png, write_png  # noqa: E402

work, character, out = sys.argv[1], sys.argv[2], sys.argv[3]
SCALE = 8

def glyph_of(name):
    description = json.load(open(f"{work}/{name}.json"))
    size = description["atlas"]["size"]
    glyph = next(g for g in description["glyphs"] if g["unicode"] == ord(character))
    width, height, channels, rows = read_png(f"{work}/{description['pages'][glyph.get('page', 0)]}")
    return description, size, glyph, height, [row[0::channels] for row in rows]

sdf, size, sg, sdf_height, sdf_rows = glyph_of("sdf")
cov, _, cg, cov_height, cov_rows = glyph_of("coverage")
spread = sdf["atlas"]["distanceRange"] / 2

def texel(rows, height, x, y):
    """Byte at column x, row y counted from the bottom of the page."""
    return rows[height - 1 - y][x]

# Both drawn over the coverage glyph's box, grown by two pixels, in pixels of
# the glyph (y up from the baseline).
left = round(cg["planeBounds"]["left"] * size) - 2
bottom = round(cg["planeBounds"]["bottom"] * size) - 2
w = round((cg["planeBounds"]["right"] - cg["planeBounds"]["left"]) * size) + 4
h = round((cg["planeBounds"]["top"] - cg["planeBounds"]["bottom"]) * size) + 4
gap = 16
W, H = 2 * w * SCALE + gap, h * SCALE
image = [255] * (W * H)
sx0 = sg["atlasBounds"]["left"] - sg["planeBounds"]["left"] * size
sy0 = sg["atlasBounds"]["bottom"] - sg["planeBounds"]["bottom"] * size
cx0 = cg["atlasBounds"]["left"] - cg["planeBounds"]["left"] * size
cy0 = cg["atlasBounds"]["bottom"] - cg["planeBounds"]["bottom"] * size
for Y in range(H):
    py = bottom + h - (Y + 0.5) / SCALE
    for X in range(w * SCALE):
        px = left + (X + 0.5) / SCALE
        # Distance field: bilinear between texel centres, the outline where
        # the distance is 0, one output pixel of smoothing.
        u, v = sx0 + px - 0.5, sy0 + py - 0.5
        x0, y0 = int(u // 1), int(v // 1)
        fx, fy = u - x0, v - y0
        def at(x, y):
            return texel(sdf_rows, sdf_height, x, y)
        value = ((at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                 (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy)
        distance = (value - 128) / 127 * spread * SCALE
        ink = min(1.0, max(0.0, 0.5 + distance))
        image[Y * W + X] = round(255 * (1 - ink))
        # Coverage: the nearest texel.
        cx, cy = int((cx0 + px) // 1), int((cy0 + py) // 1)
        inside = (cg["atlasBounds"]["left"] <= cx < cg["atlasBounds"]["right"] and
                  cg["atlasBounds"]["bottom"] <= cy < cg["atlasBounds"]["top"])
        coverage = texel(cov_rows, cov_height, cx, cy) if inside else 0
        image[Y * W + w * SCALE + gap + X] = 255 - coverage
write_png(out, W, H, image)
