#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Run with the system's Python (Debian's python3-fonttools) after scripts/setup;
the outputs are committed, so fuzzing needs no Python. Seeds stay small: real
fonts are cut down to a few glyphs with fontTools' subsetter, and only font
files of a few kilobytes are copied whole. Files whose names begin with
"regression-" are kept by hand (inputs that once failed) and left alone.
"""

import io
import os
import shutil
import struct
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FIXTURES = os.path.join(ROOT, "tests", "fixtures")

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SPARTAN = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Regular.otf"
INTER = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf"
SLAVIC = "/usr/share/fonts/X11/Type1/OldSlavicRegu.pfb"
PCF_SMALL = "/usr/share/fonts/X11/misc/micro.pcf.gz"
PCF_CURSOR = "/usr/share/fonts/X11/misc/decsess.pcf.gz"
FON = "/usr/share/wine/fonts/smalle.fon"
SYMBOL = "/usr/share/wine/fonts/marlett.ttf"
EBDT = "/usr/share/wine/fonts/ms_sans_serif.ttf"

# Glyphs that once troubled the mesh or the hole points: a repeated point
# (U+0661), a counter whose average falls on the bar (U+0398), crossing
# contours (Inter's A), a blank glyph (U+00A0).
TEXT = "Ao%\u0661\u0398\u00a0\u00e9"


def parameters(height, width, update_height, order, first, second):
    """The eight parameter bytes that FuzzFont.cpp reads before the font."""
    return struct.pack(">BBBBHH", height, width, update_height, order, ord(first), ord(second))


def subset_font(path, text, **options):
    font = TTFont(path)
    opts = subset.Options()
    opts.name_IDs = []
    opts.layout_features = []
    opts.notdef_outline = True
    opts.drop_tables += ["GSUB", "GPOS", "GDEF", "kern", "DSIG", "STAT"]
    for key, value in options.items():
        setattr(opts, key, value)
    subsetter = subset.Subsetter(options=opts)
    subsetter.populate(text=text)
    subsetter.subset(font)
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def read(path):
    with open(path, "rb") as f:
        return f.read()


BDF = b"""STARTFONT 2.1
FONT -fuzz-seed-medium-r-normal--8-80-75-75-c-60-iso10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 6 8 0 -1
STARTPROPERTIES 3
FONT_ASCENT 7
FONT_DESCENT 1
DEFAULT_CHAR 65
ENDPROPERTIES
CHARS 2
STARTCHAR A
ENCODING 65
SWIDTH 750 0
DWIDTH 6 0
BBX 5 7 0 0
BITMAP
20
50
88
88
F8
88
88
ENDCHAR
STARTCHAR o
ENCODING 111
SWIDTH 750 0
DWIDTH 6 0
BBX 5 5 0 -1
BITMAP
70
88
88
88
70
ENDCHAR
ENDFONT
"""


def font_seeds():
    seeds = {}
    default = parameters(24, 0x80, 48, 1, "A", "o")
    for name in ("simple.ttf", "collection.ttc"):
        seeds["fixture-" + name] = default + read(os.path.join(FIXTURES, name))
    seeds["truetype-dejavu-subset.ttf"] = default + subset_font(DEJAVU, TEXT)
    seeds["truetype-dejavu-theta-large.ttf"] = (
        parameters(199, 0x80, 255, 3, "\u0398", "\u0661") + subset_font(DEJAVU, TEXT))
    seeds["cff-spartan-subset.otf"] = parameters(32, 16, 7, 5, "A", "%") + subset_font(SPARTAN, TEXT)
    seeds["variable-inter-subset.ttf"] = parameters(48, 0x80, 12, 1, "A", "o") + subset_font(INTER, "Ao")
    seeds["ebdt-ms-sans-serif-subset.ttf"] = parameters(13, 0x80, 24, 1, "A", "o") + subset_font(EBDT, "Ao")
    seeds["type1-oldslavic.pfb"] = parameters(24, 0x80, 30, 7, "A", "a") + read(SLAVIC)
    seeds["pcf-micro.pcf.gz"] = parameters(8, 0x80, 24, 1, "A", "o") + read(PCF_SMALL)
    seeds["pcf-decsess.pcf.gz"] = parameters(13, 0x80, 13, 0, "\u0000", "\u0001") + read(PCF_CURSOR)
    seeds["bdf-two-glyphs.bdf"] = parameters(8, 0x80, 16, 1, "A", "o") + BDF
    seeds["fnt-smalle.fon"] = parameters(11, 0x80, 24, 1, "A", "o") + read(FON)
    seeds["symbol-marlett.ttf"] = parameters(20, 0x80, 40, 1, "a", "\uf061") + read(SYMBOL)
    return seeds


# Outline seeds, in the format that FuzzOutline.cpp reads.
def point(x, y):
    return struct.pack(">Bhh", 0, x, y)


def grid(cell_x, cell_y):
    return struct.pack(">BB", 3, cell_y << 4 | cell_x)


def contour(kind, points):
    assert 1 <= len(points) <= 16
    return bytes([(kind << 4) | (len(points) - 1)]) + b"".join(points)


def square(kind, x0, y0, size, clockwise=False):
    corners = [(x0, y0), (x0 + size, y0), (x0 + size, y0 + size), (x0, y0 + size)]
    if clockwise:
        corners.reverse()
    return contour(kind, [point(x, y) for x, y in corners])


def glyph_contours(path, character, limit=16):
    """The first contours of a TrueType glyph, in font units, as outline seeds."""
    font = TTFont(path)
    name = font.getBestCmap()[ord(character)]
    glyph = font["glyf"][name]
    coordinates, ends, _ = glyph.getCoordinates(font["glyf"])
    out = b""
    start = 0
    for end in ends:
        pts = [point(int(x), int(y)) for x, y in coordinates[start:end + 1]][:limit]
        out += contour(1 if out == b"" else 0, pts)
        start = end + 1
    return out


def outline_seeds():
    return {
        "square": b"\x00\x00" + square(1, 0, 0, 64),
        "square-with-hole": b"\x00\x00" + square(1, 0, 0, 256) + square(0, 64, 64, 128, True),
        "one-point-contour": b"\x00\x00" + square(1, 0, 0, 256) + contour(0, [point(128, 128)]),
        "two-point-contour": b"\x01\x00" + contour(1, [point(0, 0), point(64, 64)]),
        "repeated-point": b"\x00\x00" + contour(1, [point(0, 0), point(64, 0), b"\x04",
                                                   point(64, 64), point(0, 64)]),
        "collinear-run": b"\x00\x00" + contour(1, [point(0, 0), point(10, 0), b"\x06", b"\x06",
                                                  b"\x06", point(0, 50)]),
        "crossing-squares": b"\x08\x00" + square(1, 0, 0, 128) + square(1, 64, 64, 128),
        "bow-tie": b"\x10\x00" + contour(1, [grid(0, 0), grid(4, 4), grid(4, 0), grid(0, 4)]),
        "shared-points": b"\x00\x00" + square(1, 0, 0, 64) + contour(0, [b"\x05\x00", b"\x05\x02",
                                                                        b"\x05\x01"]),
        "huge-coordinates": b"\x03\x00" + contour(1, [struct.pack(">Bhh", 0x18, x, y) for x, y in
                                                      ((-30000, -30000), (30000, -30000),
                                                       (30000, 30000), (-30000, 30000))]),
        "tiny-coordinates": b"\x02\x00" + contour(1, [struct.pack(">Bhh", 0x08, x, y) for x, y in
                                                      ((0, 0), (1, 0), (1, 1), (0, 1))]),
        "raw-floats": b"\x00\x00" + contour(1, [struct.pack(">Bff", 7, x, y) for x, y in
                                                ((0.0, 0.0), (3.0e38, 0.0), (1e-40, 3.0e38))]),
        "broken-ranges": b"\x04\x03" + square(1, 0, 0, 64),
        "dejavu-theta": b"\x00\x00" + glyph_contours(DEJAVU, "\u0398"),
        "dejavu-arabic-one": b"\x00\x00" + glyph_contours(DEJAVU, "\u0661"),
        "inter-a": b"\x00\x00" + glyph_contours(INTER, "A"),
    }


# Registry seeds, in the format that FuzzFontList.cpp reads.
def registry(options, directory, values):
    out = bytes([options, len(directory)]) + directory
    for behaviour, name, data in values:
        out += bytes([behaviour]) + struct.pack(">H", len(name)) + name
        out += struct.pack(">H", len(data)) + data
    return out


def font_list_seeds():
    usual = [(0, b"Arial (TrueType)", b"arial.ttf\0"),
             (0, b"Cap", b"CAPS.TtC\0"),
             (0, b"Full", b"D:\\Fonts\\full.otf\0"),
             (0, b"Backup", b"old.ttf.bak\0"),
             (0, b"NoDot", b"ttf\0"),
             (0, b"Again", b"arial.ttf\0")]
    return {
        "usual": registry(1, b"C:\\Windows", usual),
        "long-directory": registry(2, b"C:\\", usual[:2]),
        "directory-fails": registry(0, b"", usual[:3]),
        "directory-contradicts": registry(3, b"C:\\Windows", usual[:1]),
        "key-does-not-open": registry(8 | 1, b"C:\\Windows", usual),
        "key-deleted-while-read": registry(0x10 | 1, b"C:\\Windows", usual[:2]),
        "over-long-values": registry(1, b"C:\\Windows",
                                     [(1, b"N" * 300, b"x" * 280 + b".ttf"),
                                      (1 | 4 | 8, b"n", b"y" * 255 + b".ttf"),
                                      (0, b"binary", b"\x00\xff\x10.ttf"),
                                      (0, b"", b"")]),
        "access-denied": registry(1, b"C:\\Windows", [(3, b"x", b"a.ttf")] + usual),
    }


# Layout seeds, in the format that FuzzLayout.cpp reads: the font (0 DejaVu
# Sans, 1 Amiri, 2 Lohit Devanagari, 3 the fixture) and pixel height in one
# byte, then the text.
def layout(font, height, text):
    return bytes([font | ((height - 1) << 2)]) + text


def layout_seeds():
    return {
        "latin": layout(0, 48, "AVATAR To. office flow\tx\n\u00c5\u00c9 E\u0301\u0303".encode()),
        "arabic": layout(1, 40, "\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064e\u0647\u0650".encode()),
        "devanagari": layout(2, 40, "\u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f".encode()),
        "mixed": layout(0, 32, "Hello \u05e9\u05dc\u05d5\u05dd (world) 123\r\n"
                               "\u05e9\u05dc\u05d5\u05dd Hello [x]\r\u0645\u0631\u062d\u0628\u0627 42".encode()),
        "fixture": layout(3, 16, b"AB\n\n\tA"),
        "bad-utf8": layout(0, 1, b"ok\xc0\x80\xed\xa0\x80"),
    }


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if not name.startswith("regression-"):
            os.remove(os.path.join(folder, name))
    for name, data in sorted(seeds.items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    total = sum(len(d) for d in seeds.values())
    print(f"{target}: {len(seeds)} seeds, {total} bytes")


def main():
    write("fuzz_font", font_seeds())
    write("fuzz_outline", outline_seeds())
    write("fuzz_font_list", font_list_seeds())
    write("fuzz_layout", layout_seeds())


if __name__ == "__main__":
    sys.exit(main())
