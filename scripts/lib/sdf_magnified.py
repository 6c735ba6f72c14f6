"""Draws scripts/sdf-pictures' magnified glyph: CHARACTER from the distance
field atlas WORK/sdf.png (with WORK/sdf.json) at eight times its size, beside
the same glyph's coverage from WORK/coverage.png scaled eight times, as one
gray PNG at OUT.

    sdf_magnified.py WORK CHARACTER OUT
"""

import json, struct, sys, zlib

work, character, out = sys.argv[1], sys.argv[2], sys.argv[3]
SCALE = 8

def read_png(path):
    """Gray + alpha, 8 bits, not interlaced (as vfont writes): the gray rows, top first."""
    data = open(path, "rb").read()
    pos, chunks = 8, {}
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.setdefault(kind, b"")
        chunks[kind] += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    width, height, depth, color = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    assert depth == 8 and color == 4, "expected 8-bit gray + alpha"
    raw, bpp, stride = zlib.decompress(chunks[b"IDAT"]), 2, 2 * width
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = previous[i], previous[i - bpp] if i >= bpp else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line[0::2])
        previous = line
    return width, height, rows

def write_png(path, width, height, gray):
    raw = b"".join(b"\0" + bytes(gray[y * width:(y + 1) * width]) for y in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)

def glyph_of(name):
    description = json.load(open(f"{work}/{name}.json"))
    size = description["atlas"]["size"]
    glyph = next(g for g in description["glyphs"] if g["unicode"] == ord(character))
    width, height, rows = read_png(f"{work}/{description['pages'][glyph.get('page', 0)]}")
    return description, size, glyph, height, rows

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
