// Every character of real fonts meshed and checked against the outline:
// indices name appended vertices, triangles run counter-clockwise with
// positive area, and together they cover exactly the area that the contours
// fill by the non-zero winding rule.
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "MeshTestSupport.h"
#include "TestFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Velquin;

namespace {

// The character codes (16-bit) that the font's character map holds.
std::vector<wchar_t> MappedCharacters(const char* path)
{
    // Stays empty when FreeType or the face cannot be opened. The test then meshes nothing and
    // fails on its minimum count instead of passing unnoticed.
    std::vector<wchar_t> characters;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return characters;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) == 0) {
        FT_UInt glyph = 0;
        // FreeType walks the map in ascending code order and reports glyph 0 at its end, so
        // stopping at the first code above 0xFFFF misses no 16-bit code. The bound also keeps the
        // cast to wchar_t lossless where that type has 16 bits.
        for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0 && code <= 0xFFFF;
             code = FT_Get_Next_Char(face, code, &glyph)) {
            characters.push_back(static_cast<wchar_t>(code));
        }
        // The face goes before its library: FT_Done_FreeType destroys the faces still open, so the
        // reverse order would release this one twice.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return characters;
}

struct MeshCheck {
    bool ok = true;
    std::string problem;
};

std::string Hex(wchar_t character)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
    return text;
}

// Checks one character's mesh; with divisor 1 the vertices are the outline's
// own coordinates, so areas compare directly.
MeshCheck CheckMesh(const std::shared_ptr<VFontChar>& record)
{
    MeshCheck check;
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    // False counts as a failure because the caller has already skipped records without points.
    if (!VFontFT::CharTo3DMesh(record, 1.0f, vertices, indices)) {
        check.ok = false;
        check.problem = "returned false";
        return check;
    }
    const GlyphOutline& outline = *record->outline;
    std::ostringstream problem;
    // Vertices may outnumber the outline's points, since a mesh can add points where contours
    // cross, but fewer would mean that some were dropped.
    if (vertices.size() < outline.points.size() || indices.size() % 3 != 0) {
        problem << "vertex count " << vertices.size() << ", index count " << indices.size();
    }
    double meshArea = 0.0;
    for (std::size_t t = 0; t + 2 < indices.size() && problem.str().empty(); t += 3) {
        // The range check comes before the vertices are read, so a bad index is reported rather
        // than followed out of bounds.
        if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() ||
            indices[t + 2] >= vertices.size()) {
            problem << "triangle " << t / 3 << " has an index out of range";
            break;
        }
        const vqk::Vector3& a = vertices[indices[t]];
        const vqk::Vector3& b = vertices[indices[t + 1]];
        const vqk::Vector3& c = vertices[indices[t + 2]];
        // Cross product of two sides, widened to double before subtracting. For a (0, 0), b (64,
        // 0), c (0, 64) it is 64 * 64 - 0 * 0 = 4096, an area of 2048; with b and c swapped it is
        // -4096.
        const double doubled = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
        // Written as a negated comparison so that NaN is rejected along with zero and clockwise
        // triangles.
        if (!(doubled > 0.0)) {
            problem << "triangle " << t / 3 << " is not counter-clockwise (doubled area " << doubled << ")";
            break;
        }
        meshArea += doubled * 0.5;
    }
    // Skipped after an earlier problem, when meshArea may hold only part of the sum. As each
    // triangle's area is positive here, an overlap raises the sum and a gap lowers it.
    if (problem.str().empty()) {
        const double filled = VelquinTest::NonZeroWindingArea(outline);
        // Crossing points come back rounded to float: allow a sliver of error.
        const double tolerance = 1e-5 * filled + 1.0;
        // For a filled area of 500000 square units the allowance is 5 + 1 = 6; the constant 1
        // keeps it from vanishing for tiny glyphs.
        if (std::fabs(meshArea - filled) > tolerance) {
            problem << "mesh area " << meshArea << ", filled area " << filled;
        }
    }
    check.problem = problem.str();
    check.ok = check.problem.empty();
    return check;
}

struct FontCase {
    const char* name;
    const char* path;
    int pixelSize;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in FontCase's namespace.
void PrintTo(const FontCase& font, std::ostream* os) { *os << font.name << " at " << font.pixelSize << " px"; }

class MeshEveryCharacter : public testing::TestWithParam<FontCase> {};

TEST_P(MeshEveryCharacter, CoversExactlyTheFilledArea)
{
    const FontCase& font = GetParam();
    VELQUIN_REQUIRE_FONT(font.path);
    VFontLibraryFT library;
    // Face index 0, the same face whose map MappedCharacters reads.
    std::shared_ptr<VFontFT> face = library.CreateFontFT(font.path, 0, font.pixelSize);
    ASSERT_TRUE(face);

    std::size_t meshed = 0;
    std::size_t failed = 0;
    std::ostringstream failures;
    for (const wchar_t character : MappedCharacters(font.path)) {
        std::shared_ptr<VFontChar> record;
        try {
            record = face->Decompose(character);
        } catch (const std::wstring&) {
            continue; // not an outline glyph: nothing to mesh
        }
        if (!record || !record->outline || record->outline->points.empty()) {
            continue;
        }
        ++meshed;
        const MeshCheck check = CheckMesh(record);
        // The short circuit raises the count only for failed checks; all of them are counted, but
        // just the first ten are described.
        if (!check.ok && ++failed <= 10) {
            failures << "  " << Hex(character) << ": " << check.problem << "\n";
        }
    }
    // Guards against an empty pass: with no characters meshed, the failure count would be zero
    // too.
    EXPECT_GT(meshed, 100u);
    EXPECT_EQ(failed, 0u) << "of " << meshed << " characters:\n" << failures.str();
}

// The case names become part of the test names, so each must be unique and made of letters, digits
// or underscores; a font used at two sizes needs two names.
INSTANTIATE_TEST_SUITE_P(
    RealFonts, MeshEveryCharacter,
    testing::Values(FontCase{"DejaVuSans", VelquinTest::kDejaVuSans, 48},
                    FontCase{"DejaVuSansSmall", VelquinTest::kDejaVuSans, 12},
                    FontCase{"LeagueSpartanCff", VelquinTest::kLeagueSpartan, 48},
                    FontCase{"TexGyreHerosCff", VelquinTest::kTexGyreHeros, 48},
                    FontCase{"InterVariable", "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf", 48}),
    [](const testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

} // namespace
