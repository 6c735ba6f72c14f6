// LayOutText against the bare FriBiDi and HarfBuzz calls it wraps, on one
// paragraph (one line, no breaks); and a long paragraph wrapped to a width
// against the same paragraph laid out as one line.
#include "BenchRegistry.h"

#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>
#include <velquin/VTextStyle.h>

#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <memory>
#include <string>
#include <vector>

namespace VelquinBench {
namespace {

// All left to right, so every embedding level is 0: the bare side finds one run and skips the
// reordering step.
const std::string kLatin =
    "Typography is the art and technique of arranging type to make written language legible, "
    "readable and appealing when displayed. The arrangement of type involves selecting "
    "typefaces, point sizes, line lengths, line spacing, and letter spacing, and adjusting the "
    "space between pairs of letters. AVATAR, WAVE, To, Ty and Yo are kerned; office, fluffy and "
    "affine take ligatures where the font has them. Sphinx of black quartz, judge my vow.";

// Latin with Hebrew words: runs of two directions, so FriBiDi reorders.
const std::string kMixed =
    "The word \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D (peace) and the phrase \xD7\x91\xD7\xA8\xD7\x95\xD7\x9A "
    "\xD7\x94\xD7\x91\xD7\x90 (welcome) sit in a left-to-right paragraph, as do numbers such as "
    "2024 and names like \xD7\x99\xD7\xA8\xD7\x95\xD7\xA9\xD7\x9C\xD7\x99\xD7\x9D and Tel Aviv; "
    "each Hebrew run is shaped right to left and put in its place by the bidi algorithm.";

// Latin with Arabic phrases: the Arabic runs join, so they neither take
// letter spacing nor break inside a word.
const std::string kLatinArabic =
    "The greeting \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 "
    "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 (hello, world) opens many "
    "a first program, and the words \xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8 (book) and "
    "\xD9\x85\xD9\x83\xD8\xAA\xD8\xA8\xD8\xA9 (library) share their root; a paragraph "
    "that mixes the two scripts is set left to right with its Arabic runs right to left. ";

// text repeated to at least `length` bytes, ending at a space.
std::string Repeated(const std::string& text, std::size_t length)
{
    // The length is tested before each copy, so the result can overshoot by almost one copy: a
    // text of 900 bytes asked for 2,000 gives three copies of 901 bytes, 2,703 in all.
    std::string out;
    while (out.size() < length) {
        out += text;
        out += ' ';
    }
    return out;
}

// One run of the paragraph as LayOutText finds it, found once before timing
// so that the bare side shapes exactly the same runs.
struct Run {
    // Counted in code points of the decoded paragraph, not in UTF-8 bytes; HarfBuzz gets them as
    // offset and length into the same array.
    unsigned int start, length;
    bool rightToLeft;
    hb_script_t script;
};

struct Paragraph {
    // Not owned: the string must outlive the Paragraph.
    const std::string* text;
    std::vector<Run> runs; // in visual order
};

// One HarfBuzz font and one buffer, made before timing and reused for every run, so that the
// passes pay for shaping and not for setting up.
struct BareShaper {
    hb_font_t* font;
    hb_buffer_t* buffer;
    // The HarfBuzz font takes its own reference to the face, so the face stays valid until
    // hb_font_destroy, even if the caller's handle is released first.
    explicit BareShaper(FT_Face face)
        : font(hb_ft_font_create_referenced(face)), buffer(hb_buffer_create())
    {
        hb_ft_font_set_load_flags(font, FT_LOAD_NO_HINTING);
    }
    ~BareShaper()
    {
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
    }
    // A copy would destroy the same font and buffer twice.
    BareShaper(const BareShaper&) = delete;
    BareShaper& operator=(const BareShaper&) = delete;
};

// The runs of the paragraph: the library's own layout tells where each
// visual run starts (its glyphs' clusters) and FriBiDi its direction.
Paragraph RunsOf(const std::string& text, const BenchFont& font)
{
    // Levels and visual order come from FriBiDi, and each run's script from HarfBuzz's Unicode
    // functions. All positions below are indices into the decoded code points.
    Paragraph paragraph{&text, {}};
    // UTF-8 yields at most one code point per byte, so the byte count bounds the array. The Hebrew
    // letters take two bytes each, so n is smaller than text.size() for mixed text.
    std::vector<FriBidiChar> chars(text.size() + 1);
    const FriBidiStrIndex n = fribidi_charset_to_unicode(
        FRIBIDI_CHAR_SET_UTF8, text.c_str(), static_cast<FriBidiStrIndex>(text.size()), chars.data());
    std::vector<FriBidiCharType> types(static_cast<std::size_t>(n));
    std::vector<FriBidiBracketType> brackets(static_cast<std::size_t>(n));
    std::vector<FriBidiLevel> levels(static_cast<std::size_t>(n));
    // The order matters: bracket types are derived from the character types, and the levels from
    // both.
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    // A neutral start lets FriBiDi take the base direction from the first strong character. It
    // writes the answer back into direction, which the reordering then needs.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // The result is the highest level plus one, so 0 can only mean failure.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction,
                                            levels.data()) == 0) {
        Fail("FriBiDi failed on the paragraph of", font.path);
    }
    // Starts as the identity, because FriBiDi permutes whatever the map holds. Afterwards
    // map[visual position] is the logical index.
    std::vector<FriBidiStrIndex> map(static_cast<std::size_t>(n));
    for (FriBidiStrIndex i = 0; i < n; ++i) {
        map[static_cast<std::size_t>(i)] = i;
    }
    if (fribidi_reorder_line(0, types.data(), n, 0, direction, levels.data(), nullptr, map.data()) == 0) {
        Fail("FriBiDi failed on the paragraph of", font.path);
    }
    // Runs of one level, in visual order.
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    FriBidiStrIndex v = 0;
    while (v < n) {
        const FriBidiStrIndex first = map[static_cast<std::size_t>(v)];
        const FriBidiLevel level = levels[static_cast<std::size_t>(first)];
        FriBidiStrIndex lo = first, hi = first;
        // True at least once, since the first position is compared with its own level, so v moves
        // on in every round of the outer loop. In a right-to-left run the logical indices fall as
        // v rises: 12, 11, 10, 9 gives lo 9 and hi 12.
        while (v < n && levels[static_cast<std::size_t>(map[static_cast<std::size_t>(v)])] == level) {
            lo = std::min(lo, map[static_cast<std::size_t>(v)]);
            hi = std::max(hi, map[static_cast<std::size_t>(v)]);
            ++v;
        }
        // The first character with a script of its own decides for the whole run, so leading
        // spaces, digits or brackets do not. A run of nothing else stays common.
        hb_script_t script = HB_SCRIPT_COMMON;
        for (FriBidiStrIndex i = lo; i <= hi; ++i) {
            const hb_script_t s = hb_unicode_script(unicode, chars[static_cast<std::size_t>(i)]);
            if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) {
                script = s;
                break;
            }
        }
        // The run is stored in logical order, as HarfBuzz expects even for right-to-left text. Odd
        // levels are right to left; lo 9 and hi 12 give start 9 and length 4.
        paragraph.runs.push_back({static_cast<unsigned int>(lo),
                                  static_cast<unsigned int>(hi - lo + 1), (level & 1) != 0, script});
    }
    return paragraph;
}

void LayOutText(benchmark::State& state, const BenchFont& font, const std::string& text)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    benchmark::DoNotOptimize(opened->LayOutText(text)); // warm: the shaper and its caches
    for (auto _ : state) {
        const CountedPass counted;
        benchmark::DoNotOptimize(opened->LayOutText(text));
    }
    // Items are glyphs, not characters, so a ligature counts once. This extra layout runs after
    // the loop and is not timed.
    SetItemsPerPass(state, static_cast<double>(opened->LayOutText(text).glyphs.size()));
}

// Two fallback fonts for DejaVu Sans, on text it covers: the price of asking
// its map about every character, set against LayOutText without fallbacks.
const char* const kFallbackPaths[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                      "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"};

void LayOutWithFallbacks(benchmark::State& state, const BenchFont& font, const std::string& text)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    Velquin::VTextStyle style;
    for (const char* path : kFallbackPaths) {
        style.fallbacks.push_back(library.CreateFontFT(path, 0, kPixelHeight));
        // A missing fallback ends the run, unlike a missing benchmark font, which InstalledFonts
        // skips: with fewer fallbacks the figure would stand for something else.
        if (style.fallbacks.back() == nullptr) {
            Fail("cannot open the fallback font", path);
        }
    }
    benchmark::DoNotOptimize(opened->LayOutText(text, style)); // warm
    for (auto _ : state) {
        const CountedPass counted;
        benchmark::DoNotOptimize(opened->LayOutText(text, style));
    }
    // Counted from the layout without fallbacks, exactly as the bare side of this pair counts, so
    // both sides divide by the same number.
    SetItemsPerPass(state, static_cast<double>(opened->LayOutText(text).glyphs.size()));
}

// What a caller does with the two libraries alone: UTF-8 to code points,
// the paragraph's levels and visual order, then each run shaped.
void BareShapeAndOrder(benchmark::State& state, const BenchFont& font, const std::string& text)
{
    // The face handle is declared first and so released last, after the shaper that uses it.
    FaceHandle face = OpenBareFace(font);
    BareShaper shaper(face.get());
    const Paragraph paragraph = RunsOf(text, font);
    // Allocated once for the largest possible n, one code point per byte, so the passes do no
    // allocation of their own here.
    std::vector<FriBidiChar> chars(text.size() + 1);
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    std::vector<FriBidiStrIndex> map(text.size());
    unsigned int glyphs = 0;
    auto pass = [&] {
        const FriBidiStrIndex n = fribidi_charset_to_unicode(
            FRIBIDI_CHAR_SET_UTF8, text.c_str(), static_cast<FriBidiStrIndex>(text.size()), chars.data());
        fribidi_get_bidi_types(chars.data(), n, types.data());
        fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
        FriBidiParType direction = FRIBIDI_PAR_ON;
        const FriBidiLevel maxLevel = fribidi_get_par_embedding_levels_ex(
            types.data(), brackets.data(), n, &direction, levels.data());
        // The value is the highest level plus one: 1 means that all text is at level 0 and already
        // in visual order. Hebrew in a left-to-right paragraph has level 1, which gives 2 or more
        // and takes the branch.
        if (maxLevel > 1) {
            for (FriBidiStrIndex i = 0; i < n; ++i) {
                // The previous pass left the map permuted, so it must be reset to the identity
                // each time.
                map[static_cast<std::size_t>(i)] = i;
            }
            benchmark::DoNotOptimize(fribidi_reorder_line(0, types.data(), n, 0, direction,
                                                          levels.data(), nullptr, map.data()));
        }
        // Reset so that the total covers one pass, however many are run.
        glyphs = 0;
        for (const Run& run : paragraph.runs) {
            // Shaping replaced the code points with glyphs, so the buffer must be emptied before
            // the next run. This also resets direction and script, which is why both are set again
            // after it.
            hb_buffer_clear_contents(shaper.buffer);
            // The whole paragraph is passed with the run marked by offset and length, so HarfBuzz
            // can see the characters around the run, and clusters are indices into the paragraph.
            hb_buffer_add_codepoints(shaper.buffer, chars.data(), n, run.start,
                                     static_cast<int>(run.length));
            hb_buffer_set_direction(shaper.buffer,
                                    run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(shaper.buffer, run.script);
            hb_shape(shaper.font, shaper.buffer, nullptr, 0);
            unsigned int count = 0;
            benchmark::DoNotOptimize(hb_buffer_get_glyph_infos(shaper.buffer, &count));
            benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(shaper.buffer, nullptr));
            glyphs += count;
        }
    };
    // An untimed pass first, so that HarfBuzz's shape plans and font data are set up before the
    // first counted one.
    pass();
    for (auto _ : state) {
        const CountedPass counted;
        pass();
    }
    SetItemsPerPass(state, static_cast<double>(glyphs));
}

// A paragraph of about 2,000 characters wrapped at about 60 characters
// (their mean advance from the unwrapped layout), against the same layout
// without the width.
void LayOutWrapped(benchmark::State& state, const BenchFont& font, const std::string& text,
                   bool wrap)
{
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> opened = OpenLibraryFont(library, font);
    // Both sides use this same text, so the width is the one difference between them.
    const std::string paragraph = Repeated(text, 2000);
    Velquin::VTextStyle style;
    if (wrap) {
        const Velquin::VTextLayout line = opened->LayOutText(paragraph);
        const float characters = static_cast<float>(line.glyphs.size());
        // The line's right edge serves as its width. A right edge of 24,000 over 800 glyphs is 30
        // per glyph and a maxWidth of 1,800, in the layout's own unit. The at(0) throws if the
        // layout has no line.
        style.maxWidth = line.lines.at(0).right / characters * 60.0f;
    }
    benchmark::DoNotOptimize(opened->LayOutText(paragraph, style)); // warm
    for (auto _ : state) {
        const CountedPass counted;
        benchmark::DoNotOptimize(opened->LayOutText(paragraph, style));
    }
    // Laid out once more, untimed, to read the counts; the lines counter shows how far the text
    // was really wrapped.
    const Velquin::VTextLayout laidOut = opened->LayOutText(paragraph, style);
    SetItemsPerPass(state, static_cast<double>(laidOut.glyphs.size()));
    state.counters["lines"] = static_cast<double>(laidOut.lines.size());
}

// The variable exists for its initialiser, which registers the benchmarks before main starts.
// Calling InstalledFonts here works because its list is built on first use.
const bool registered = [] {
    for (const BenchFont& font : InstalledFonts()) {
        // RegisterPair passes on just the state and the font, so a small lambda fixes the text.
        RegisterPair("layout", font, "library",
                     [](benchmark::State& s, const BenchFont& f) { LayOutText(s, f, kLatin); });
        RegisterPair("layout", font, "bare", [](benchmark::State& s, const BenchFont& f) {
            BareShapeAndOrder(s, f, kLatin);
        });
        if (std::string(font.label) == "DejaVuSans") { // the one with Hebrew
            RegisterPair("layout_mixed", font, "library",
                         [](benchmark::State& s, const BenchFont& f) { LayOutText(s, f, kMixed); });
            RegisterPair("layout_mixed", font, "bare", [](benchmark::State& s, const BenchFont& f) {
                BareShapeAndOrder(s, f, kMixed);
            });
            // The bare side of these is the library's own unwrapped layout.
            RegisterPair("layout_wrap", font, "library", [](benchmark::State& s, const BenchFont& f) {
                LayOutWrapped(s, f, kLatin, true);
            });
            RegisterPair("layout_wrap", font, "bare", [](benchmark::State& s, const BenchFont& f) {
                LayOutWrapped(s, f, kLatin, false);
            });
            RegisterPair("layout_wrap_arabic", font, "library",
                         [](benchmark::State& s, const BenchFont& f) {
                             LayOutWrapped(s, f, kLatinArabic, true);
                         });
            RegisterPair("layout_wrap_arabic", font, "bare",
                         [](benchmark::State& s, const BenchFont& f) {
                             LayOutWrapped(s, f, kLatinArabic, false);
                         });
            RegisterPair("layout_fallbacks", font, "library", [](benchmark::State& s, const BenchFont& f) {
                LayOutWithFallbacks(s, f, kMixed);
            });
            // The same work as the library side of layout_mixed, registered again under this name
            // so that the fallback cost has its own baseline.
            RegisterPair("layout_fallbacks", font, "bare",
                         [](benchmark::State& s, const BenchFont& f) { LayOutText(s, f, kMixed); });
        }
    }
    return true;
}();

} // namespace
} // namespace VelquinBench
