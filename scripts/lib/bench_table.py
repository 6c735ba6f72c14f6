"""Prints scripts/bench's table: each operation against the bare dependency
calls it wraps, medians per item from Google Benchmark's JSON, and with
callgrind's counts (bench_instructions.py's JSON, where it exists) the
instructions per item beside them.

    bench_table.py BENCHMARKS_JSON INSTRUCTIONS_JSON
"""

import json
import os
import sys

# pair, what one item is, target ratio per font (or None), what is compared
PAIRS = [
    ("decompose_first", "char", {"DejaVuSans": 1.5, "TeXGyreHeros": 1.15},
     "Decompose on a fresh font (first call per character) vs FT_Get_Char_Index + "
     "FT_Load_Glyph(NO_HINTING | NO_BITMAP) + FT_Outline_Get_Orientation"),
    ("decompose_cached", "call", None,
     "Decompose on a warm cache, every character of the font in turn (target <= 15 ns "
     "per call) vs the same find and shared_ptr copy on the font's own cache map"),
    ("decompose_cached_ascii", "call", None,
     "the same over the font's printable ASCII only, the working set of ordinary text"),
    ("smooth_first", "char", {"*": 1.25},
     "DecomposeSmooth on a fresh font (first call per character, 0.25 px) vs Decompose on a "
     "fresh font"),
    ("bitmap", "char", {"*": 1.10},
     "CreateCharBitmap vs FT_Load_Char(FT_LOAD_RENDER) + FT_Get_Glyph + FT_Done_Glyph"),
    ("mesh", "char", {"*": 1.10},
     "CharTo3DMesh (hole points, cleaning and repair of the graph, filled-area check and "
     "copies included) vs one triangulate(\"pzQ\") on the same cleaned, repaired input"),
    ("mesh_smooth", "char", {"*": 1.10},
     "CharTo3DMesh on DecomposeSmooth's records (0.25 px) vs one triangulate(\"pzQ\") on "
     "the same cleaned, repaired input"),
    ("mesh_own_switches", "char", None,
     "the same CharTo3DMesh vs one triangulate with the library's own switches (\"pzQNPBl\": no "
     "output points, segments or markers, vertical cuts only; with X, no exact arithmetic, where "
     "plain doubles are exact): what the library adds around Triangle"),
    ("mesh_glu", "char", None,
     "GLU's tessellator (non-zero winding) on the same contours vs that bare triangulate"),
    ("layout", "glyph", {"*": 1.15},
     "LayOutText on a Latin paragraph (one line) vs fribidi_charset_to_unicode + bidi types, "
     "brackets and levels + hb_shape of each run on a HarfBuzz FreeType font"),
    ("layout_mixed", "glyph", {"*": 1.15},
     "the same on a paragraph of Latin with Hebrew words (reordered: fribidi_reorder_line)"),
    ("layout_wrap", "glyph", {"*": 1.25},
     "LayOutText of a 2,000-character Latin paragraph wrapped at about 60 characters vs the "
     "same paragraph laid out as one line"),
    ("layout_wrap_arabic", "glyph", {"*": 1.25},
     "the same on a paragraph of Latin with Arabic phrases"),
    ("solid", "char", {"*": 1.30},
     "CharTo3DSolid (depth 8 px, crease angle 30) vs CharTo3DMesh on the same record: what "
     "the two caps, the walls and their normals add to the triangulation"),
    ("solid_smooth", "char", {"*": 1.30},
     "the same pair on DecomposeSmooth's records (curves flattened within 1/16 pixel)"),
    ("solid_bevel", "char", {"*": 6.0},
     "CharTo3DSolid with a VSolidStyle (depth 8 px, bevel 1 px wide and deep, 4 segments) vs "
     "CharTo3DMesh on the same DecomposeSmooth record (1/16 pixel)"),
    ("layout_fallbacks", "glyph", {"*": 1.05},
     "LayOutText with two fallback fonts on text its font covers (the paragraph of layout_mixed) "
     "vs the same without fallbacks"),
    ("text_mesh", "char", {"*": 1.30},
     "TextTo3DMesh of a 10,000-character Latin text vs its layout + one CharTo3DMesh per distinct "
     "glyph + every occurrence copied into place"),
    ("mesh_many_contours", "point", {"*": 2.0},
     "CharTo3DMesh of a glyph of hundreds of contours (fonts-ancient-scripts: Aegean U+FFFF3, "
     "479 contours, 7,400 points; Cretan U+F23F8, 607 contours, 7,637 points) vs CharTo3DMesh of "
     "DejaVu Sans's glyph of median point count ('C', 26 points), both per point"),
    ("solid_many_contours", "point", {"*": 2.0},
     "the same pair with CharTo3DSolid (depth 8 px, crease angle 30)"),
    ("segments", "edge", None,
     "CharTo3DSegements vs a plain loop appending the same vertices"),
    ("sdf", "char", {"*": 0.05},
     "CreateCharDistanceField (spread 8) vs FreeType's sdf renderer: FT_Load_Char(NO_HINTING | "
     "NO_BITMAP) + FT_Render_Glyph(FT_RENDER_MODE_SDF), spread 8; printable ASCII"),
    ("sdf_bsdf", "char", None,
     "FreeType's bsdf renderer (FT_LOAD_RENDER, then FT_RENDER_MODE_SDF on the bitmap) vs its sdf "
     "renderer, the same characters"),
    ("msdf", "glyph", {"*": 2.5},
     "CreateGlyphDistanceField of type Msdf (spread 4) vs the same call of type Sdf; printable ASCII"),
    ("place_text", "glyph", None,
     "PlaceText on an atlas holding the paragraph's glyphs (target <= 50 instructions per glyph) vs "
     "one loop writing a quad per glyph from a table"),
]
# Peers set against another pair's bare side.
PEER_OF = {"mesh_glu": "mesh", "sdf_bsdf": "sdf"}
# Bare sides set against another pair's library side.
LIBRARY_OF = {"mesh_own_switches": "mesh"}
CACHE_TARGET_NS = 15.0
# Pairs whose target is set in instructions: with --instructions, "met" is
# judged on the Ir ratio (marked "Ir") rather than on time.
INSTRUCTION_TARGETS = {"layout", "layout_mixed", "layout_wrap", "layout_wrap_arabic", "smooth_first",
                       "bitmap", "mesh", "mesh_smooth", "mesh_many_contours", "solid_many_contours"}
INSTRUCTION_TARGETS |= {"layout_fallbacks", "text_mesh", "solid_bevel"}
INSTRUCTION_TARGETS |= {"msdf"}
FONT_ORDER = ["DejaVuSans", "TeXGyreTermes", "TeXGyreHeros"]
SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}

with open(sys.argv[1]) as f:
    runs = json.load(f)["benchmarks"]
# Medians when the runs were repeated, else the single run.
median, single = {}, {}
for run in runs:
    per_item = run["cpu_time"] * SCALE[run["time_unit"]] / (run.get("items") or 1.0)
    if run.get("aggregate_name") == "median":
        median[run["run_name"]] = per_item
    elif run.get("run_type") == "iteration":
        single.setdefault(run["run_name"], per_item)
for name, value in single.items():
    median.setdefault(name, value)

instructions = {}
if os.path.exists(sys.argv[2]):
    with open(sys.argv[2]) as f:
        for name, c in json.load(f).items():
            instructions[name] = c["instructions"] / (c["items"] or 1.0)

fonts = sorted({name.split("/")[1] for name in median},
               key=lambda f: (FONT_ORDER.index(f) if f in FONT_ORDER else len(FONT_ORDER), f))


def fmt_time(ns):
    if ns is None:
        return "-"
    if ns >= 10000:
        return f"{ns / 1000:.1f} us"
    return f"{ns:.1f} ns" if ns < 100 else f"{ns:.0f} ns"


def ratio(a, b):
    return a / b if a is not None and b else None


header = ["operation (per item)", "font", "library", "bare", "ratio", "target", "met"]
if instructions:
    header += ["library Ir", "bare Ir", "Ir ratio"]
rows = [header]
for pair, unit, targets, _ in PAIRS:
    for font in fonts:
        lib_name = f"{pair}/{font}/{'peer' if pair in PEER_OF else 'library'}"
        if pair in LIBRARY_OF:
            lib_name = f"{LIBRARY_OF[pair]}/{font}/library"
        # GLU is set against the same bare triangulate as the library's mesh.
        bare_name = f"{PEER_OF.get(pair, pair)}/{font}/bare"
        lib, bare = median.get(lib_name), median.get(bare_name)
        if lib is None and bare is None:
            continue
        r = ratio(lib, bare)
        target, met = "-", "-"
        if pair.startswith("decompose_cached") and lib is not None:
            target = f"<= {CACHE_TARGET_NS:.0f} ns"
            met = "yes" if lib <= CACHE_TARGET_NS else "NO"
        elif targets and r is not None:
            limit = targets.get(font, targets.get("*"))
            if limit is not None:
                target, met = f"<= {limit:.2f}x", "yes" if r <= limit else "NO"
        row = [f"{pair} (per {unit})", font, fmt_time(lib), fmt_time(bare),
               "-" if r is None else f"{r:.2f}x", target, met]
        if instructions:
            li, bi = instructions.get(lib_name), instructions.get(bare_name)
            ir = ratio(li, bi)
            if pair in INSTRUCTION_TARGETS and targets and ir is not None:
                limit = targets.get(font, targets.get("*"))
                if limit is not None:
                    row[5] = f"<= {limit:.2f}x Ir"
                    row[6] = "yes" if ir <= limit else "NO"
            row += ["-" if li is None else f"{li:.0f}", "-" if bi is None else f"{bi:.0f}",
                    "-" if ir is None else f"{ir:.2f}x"]
        rows.append(row)

widths = [max(len(r[i]) for r in rows) for i in range(len(header))]
def line(r):
    return "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
print(line(rows[0]))
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows[1:]:
    print(line(r))
print()
print("Times: median CPU time per item over the repetitions (benchmarks run in random")
print("interleaved order). Ir: instructions per item in one pass under callgrind.")
for pair, _, _, what in PAIRS:
    print(f"- {pair}: {what}")
