/*
 * Checks how a variable font's axes are reported and changed. Axis and named-instance data are
 * compared with what FreeType gives for the same font, while SetVariation is judged by its effect
 * on bitmaps, smooth outlines, layout and distance fields. Those tests take an output, change the
 * coordinates and take it again, so an output still made from the earlier coordinates shows up.
 * The fixture opens a new library and font for each of its tests, so no coordinates carry over.
 * Strings that must be refused come from a table and have to leave the coordinates as they were.
 */
#include <velquin/VFaceMetrics.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "MeshTestSupport.h"
#include "ReferenceFace.h"
#include "TestFonts.h"

#include FT_MULTIPLE_MASTERS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

using Velquin::VFaceMetrics;
using Velquin::VFontFT;
using Velquin::VFontLibraryFT;
using VelquinTest::kDejaVuSans;
using VelquinTest::kInterVariable;

namespace {

// Shared by every font opened here, because ink sums and widths can be compared only at one size.
constexpr int kPixels = 48;

// Takes the bytes from the highest down, so 0x77676874 becomes "wght".
std::string Tag(FT_ULong tag)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text.push_back(static_cast<char>((tag >> shift) & 0xFF));
    }
    return text;
}

// The total coverage of a rendered character: grows with the stems' width.
long Ink(const VFontFT& font, wchar_t character)
{
    auto bitmap = font.CreateCharBitmap(character, 0, 0);
    long sum = 0;
    if (bitmap != nullptr) {
        // A pixel takes two bytes and the second holds the coverage, hence the odd indices.
        for (std::size_t i = 1; i < bitmap->pixels.size(); i += 2) {
            sum += bitmap->pixels[i];
        }
    }
    return sum;
}

// The non-zero winding area counts overlapping contours once. The argument 0.25f is the same on
// each call, so that areas taken at equal coordinates can be compared exactly.
double SmoothArea(VFontFT& font, char32_t character)
{
    auto record = font.DecomposeSmooth(character, 0.25f);
    return record == nullptr ? 0.0 : VelquinTest::NonZeroWindingArea(*record->outline);
}

class InterVariation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in SetUp keeps googletest from running the test body, so the
        // tests use font without checking it again.
        if (!VelquinTest::FileExists(kInterVariable)) {
            GTEST_SKIP() << "font not installed: " << kInterVariable << " (run scripts/setup)";
        }
        font = library.CreateFontFT(kInterVariable, 0, kPixels);
        ASSERT_NE(font, nullptr);
    }

    // Declared before font and therefore destroyed after it.
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> font;
};

TEST_F(InterVariation, AxesAndInstancesAreFreeTypes)
{
    VelquinTest::ReferenceFace reference(kInterVariable, 0, kPixels);
    ASSERT_NE(reference.face, nullptr);
    FT_MM_Var* var = nullptr;
    ASSERT_EQ(FT_Get_MM_Var(reference.face, &var), 0);
    const VFaceMetrics metrics = font->GetFaceMetrics();
    // Fatal, because the loop below indexes metrics.axes by FreeType's count.
    ASSERT_EQ(metrics.axes.size(), var->num_axis);
    for (FT_UInt a = 0; a < var->num_axis; ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(metrics.axes[a].tag, Tag(var->axis[a].tag));
        EXPECT_EQ(metrics.axes[a].name, var->axis[a].name);
        // FreeType gives axis limits as 16.16 fixed point: 6553600 / 65536 is 100. Dividing by a
        // power of two adds no rounding here, so exact comparison works.
        EXPECT_EQ(metrics.axes[a].minimum, static_cast<float>(var->axis[a].minimum) / 65536.0f);
        EXPECT_EQ(metrics.axes[a].defaultValue, static_cast<float>(var->axis[a].def) / 65536.0f);
        EXPECT_EQ(metrics.axes[a].maximum, static_cast<float>(var->axis[a].maximum) / 65536.0f);
        EXPECT_EQ(metrics.axes[a].current, metrics.axes[a].defaultValue);
    }
    ASSERT_EQ(metrics.instances.size(), var->num_namedstyles);
    for (FT_UInt i = 0; i < var->num_namedstyles; ++i) {
        SCOPED_TRACE(metrics.instances[i].name);
        EXPECT_FALSE(metrics.instances[i].name.empty());
        ASSERT_EQ(metrics.instances[i].coordinates.size(), var->num_axis);
        for (FT_UInt a = 0; a < var->num_axis; ++a) {
            // Compared as the 32-bit 16.16 numbers the font stores: FreeType
            // 2.12 hands negative ones out unsigned.
            const auto stored = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(static_cast<std::uint64_t>(var->namedstyle[i].coords[a])));
            const float value = metrics.instances[i].coordinates[a];
            // A slant of -10 is stored as 0xFFF60000. Read unsigned that is 4294311936; cut to 32
            // bits and made signed it is -655360, which gives -10.
            EXPECT_EQ(value, static_cast<float>(stored) / 65536.0f);
            EXPECT_GE(value, metrics.axes[a].minimum);
            EXPECT_LE(value, metrics.axes[a].maximum);
        }
    }
    // FT_Get_MM_Var allocates the structure and the caller has to free it, after the last read of
    // var.
    FT_Done_MM_Var(reference.library, var);

    // Inter's: weight 100 to 900 and slant -10 to 0, Bold at 700 upright,
    // Italic at 400 slanted.
    ASSERT_EQ(metrics.axes.size(), 2u);
    EXPECT_EQ(metrics.axes[0].tag, "wght");
    EXPECT_EQ(metrics.axes[0].name, "Weight");
    bool bold = false, italic = false;
    for (const auto& instance : metrics.instances) {
        // Coordinates follow the order of the axes, so 0 is weight and 1 is slant. The flags
        // accumulate, so the position of an instance in the list doesn't matter.
        bold = bold || (instance.name == "Bold" && instance.coordinates[0] == 700.0f &&
                        instance.coordinates[1] == 0.0f);
        italic = italic || (instance.name == "Italic" && instance.coordinates[0] == 400.0f &&
                            instance.coordinates[1] == -10.0f);
    }
    EXPECT_TRUE(bold);
    EXPECT_TRUE(italic);
}

TEST_F(InterVariation, HeavierWeightThickensEveryOutput)
{
    const long regularInk = Ink(*font, L'l');
    const double regularArea = SmoothArea(*font, U'l');
    // Laying out at the default weight first means that the layout at 900 must not reuse these
    // widths.
    const float regularWidth = font->LayOutText("llll").lines[0].right;
    const auto regularField = font->CreateCharDistanceField(L'l', 4.0f);
    ASSERT_NE(regularField, nullptr);

    font->SetVariation("wght=900");
    EXPECT_EQ(font->GetFaceMetrics().axes[0].current, 900.0f);
    EXPECT_GT(Ink(*font, L'l'), regularInk * 3 / 2);
    EXPECT_GT(SmoothArea(*font, U'l'), regularArea * 1.5);
    EXPECT_GT(font->LayOutText("llll").lines[0].right, regularWidth);
    const auto heavyField = font->CreateCharDistanceField(L'l', 4.0f);
    ASSERT_NE(heavyField, nullptr);
    // Both fields are made with the same 4.0f, so the difference in width comes from the glyph.
    EXPECT_GT(heavyField->width, regularField->width);
    // A font varied before its first layout lays out the same.
    auto fresh = library.CreateFontFT(kInterVariable, 0, kPixels);
    fresh->SetVariation("wght=900");
    EXPECT_EQ(fresh->LayOutText("llll").lines[0].right, font->LayOutText("llll").lines[0].right);

    // Back to the defaults: everything as it was.
    font->SetVariation("");
    EXPECT_EQ(font->GetFaceMetrics().axes[0].current, 400.0f);
    // Exact equality, for the areas too: going back must give the same results, not similar ones.
    EXPECT_EQ(Ink(*font, L'l'), regularInk);
    EXPECT_EQ(SmoothArea(*font, U'l'), regularArea);
    EXPECT_EQ(font->LayOutText("llll").lines[0].right, regularWidth);
}

TEST_F(InterVariation, ValuesOutsideTheRangeAreClamped)
{
    // The ink at the axis's own maximum is the yardstick for 5000, so the drawn glyph is checked
    // as well as the reported value.
    font->SetVariation("wght=900");
    const long heaviest = Ink(*font, L'l');
    font->SetVariation("wght=5000");
    EXPECT_EQ(font->GetFaceMetrics().axes[0].current, 900.0f);
    EXPECT_EQ(Ink(*font, L'l'), heaviest);

    font->SetVariation("wght=100");
    const long lightest = Ink(*font, L'l');
    // Spaces around tags, values and commas are allowed. -1e30 is far outside what 16.16 can hold,
    // so it has to be clamped before any conversion. Slant 3 clamps to 0, its default, which is
    // why the ink must equal that of wght=100 alone.
    font->SetVariation(" wght = -1e30 , slnt=3 ");
    const VFaceMetrics metrics = font->GetFaceMetrics();
    EXPECT_EQ(metrics.axes[0].current, 100.0f);
    EXPECT_EQ(metrics.axes[1].current, 0.0f);
    EXPECT_EQ(Ink(*font, L'l'), lightest);

    // Axes not named take their defaults; the last of a repeated one counts.
    font->SetVariation("'slnt'=-10,\"wght\"=300,wght=600");
    // Tags may be in single quotes, double quotes or none, and their order is free: slnt comes
    // first in the string but stays axis 1.
    const VFaceMetrics both = font->GetFaceMetrics();
    EXPECT_EQ(both.axes[0].current, 600.0f);
    EXPECT_EQ(both.axes[1].current, -10.0f);
    // Weight returns to 400 instead of staying at 600, since each call starts from the defaults
    // and not from the current coordinates.
    font->SetVariation("slnt=-5");
    EXPECT_EQ(font->GetFaceMetrics().axes[0].current, 400.0f);
    EXPECT_EQ(font->GetFaceMetrics().axes[1].current, -5.0f);
}

// One refused string and the font it is tried on; name becomes the test's suffix.
struct BadVariation {
    const char* name;
    const char* path;
    const char* axes;
};

class BadVariationTest : public ::testing::TestWithParam<BadVariation> {};

TEST_P(BadVariationTest, ThrowsAndKeepsTheCoordinates)
{
    const BadVariation& c = GetParam();
    VELQUIN_REQUIRE_FONT(c.path);
    VFontLibraryFT library;
    auto font = library.CreateFontFT(c.path, 0, kPixels);
    ASSERT_NE(font, nullptr);
    const bool variable = !font->GetFaceMetrics().axes.empty();
    if (variable) {
        // 700 is not the default, so a refused call that reset the font to 400 would be noticed. A
        // font without axes would throw here already.
        font->SetVariation("wght=700");
    }
    const long before = Ink(*font, L'l');
    EXPECT_THROW(font->SetVariation(c.axes), std::invalid_argument);
    EXPECT_EQ(Ink(*font, L'l'), before);
    if (variable) {
        EXPECT_EQ(font->GetFaceMetrics().axes[0].current, 700.0f);
    }
}

// Each string must be refused as a whole. "wght=300,opsz=12" begins with a valid pair, yet 300
// must leave no trace. An unknown axis is an error and is not ignored, and nan and inf are refused
// although common number parsers accept them.
INSTANTIATE_TEST_SUITE_P(
    Table, BadVariationTest,
    ::testing::Values(
        BadVariation{"NoValue", kInterVariable, "wght"}, BadVariation{"EmptyValue", kInterVariable, "wght="},
        BadVariation{"NotANumber", kInterVariable, "wght=bold"},
        BadVariation{"TrailingText", kInterVariable, "wght=700px"},
        BadVariation{"NaN", kInterVariable, "wght=nan"}, BadVariation{"Infinite", kInterVariable, "wght=inf"},
        BadVariation{"NoTag", kInterVariable, "=700"}, BadVariation{"LongTag", kInterVariable, "weight=700"},
        BadVariation{"TrailingComma", kInterVariable, "wght=700,"},
        BadVariation{"OtherSeparator", kInterVariable, "wght=700;slnt=-5"},
        BadVariation{"CssSpaceForm", kInterVariable, "\"wght\" 700"},
        BadVariation{"UnknownAxis", kInterVariable, "wdth=87.5"},
        BadVariation{"UnknownAfterKnown", kInterVariable, "wght=300,opsz=12"},
        BadVariation{"NotVariable", kDejaVuSans, "wght=700"}),
    [](const ::testing::TestParamInfo<BadVariation>& info) { return std::string(info.param.name); });

// A blank string names no axis, so it is valid even for a font that has none, and callers can
// reset a font without asking whether it is variable.
TEST(NotVariable, EmptyVariationIsAccepted)
{
    VELQUIN_REQUIRE_FONT(kDejaVuSans);
    VFontLibraryFT library;
    auto font = library.CreateFontFT(kDejaVuSans, 0, kPixels);
    ASSERT_NE(font, nullptr);
    EXPECT_NO_THROW(font->SetVariation(""));
    EXPECT_NO_THROW(font->SetVariation("  "));
    EXPECT_TRUE(font->GetFaceMetrics().axes.empty());
    EXPECT_TRUE(font->GetFaceMetrics().instances.empty());
}

TEST_F(InterVariation, SmoothRecordsFollowTheCoordinatesDecomposeKeepsItsOwn)
{
    const auto smoothBefore = font->DecomposeSmooth(U'H', 0.25f);
    const auto decomposedBefore = font->Decompose(L'H');
    ASSERT_NE(smoothBefore, nullptr);
    ASSERT_NE(decomposedBefore, nullptr);

    font->SetVariation("wght=900");
    const auto smoothAfter = font->DecomposeSmooth(U'H', 0.25f);
    ASSERT_NE(smoothAfter, nullptr);
    // These compare record pointers, not contents: new coordinates need a new smooth record, while
    // Decompose returns the one it made at weight 400.
    EXPECT_NE(smoothAfter, smoothBefore);
    EXPECT_GT(smoothAfter->metrics->GetWidth(), smoothBefore->metrics->GetWidth());
    EXPECT_EQ(font->Decompose(L'H'), decomposedBefore);
    EXPECT_EQ(font->DecomposeSmooth(U'H', 0.25f), smoothAfter);
    // A character first asked for now is made at the new weight.
    const auto fresh = font->Decompose(L'I');
    ASSERT_NE(fresh, nullptr);

    font->SetVariation("");
    // The first record comes back, so smooth records of earlier coordinates are kept when the
    // coordinates change.
    EXPECT_EQ(font->DecomposeSmooth(U'H', 0.25f), smoothBefore);
    EXPECT_EQ(font->Decompose(L'I'), fresh);
    EXPECT_LT(font->DecomposeSmooth(U'I', 0.25f)->metrics->GetWidth(), fresh->metrics->GetWidth());
}

} // namespace
