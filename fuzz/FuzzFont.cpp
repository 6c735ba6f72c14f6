// Opens the input as a font file and drives every per-character operation.
//
// Input layout: eight bytes of parameters, then the font file itself.
//   byte 0      pixel height at opening (0 to 199)
//   byte 1      pixel width at opening: bit 7 set gives 0 (FreeType then takes
//               the height), else the low bits (0 to 127)
//   byte 2      pixel height for the Update made halfway (0 to 255)
//   byte 3      the order in which library, fonts and records are released,
//               and whether the font's character map is walked
//   bytes 4-7   two character codes, 16 bits each, big-endian
// The file is written to a temporary file, because fonts are opened by path.
// The target checks what the interface promises: records stay valid after
// their font and library are gone, bitmaps hold 2 x width x height bytes
// with 255 at every even index, distance fields width x height bytes of 1 to
// 255, and every mesh index names a vertex. The characters are also laid out
// as text (with a line break, a tab and a few right-to-left letters) and
// meshed as one string.
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "FuzzInput.h"
#include "LayoutCheck.h"
#include "library/HandleAccess.h"
#include "library/VFontFTImpl.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Velquin;
using VelquinFuzz::InputReader;
using VelquinFuzz::Require;

namespace {

constexpr std::size_t kParameterBytes = 8;

// One temporary file per fuzzing process, rewritten for every input.
const std::string& FontPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/velquin-fuzz-font-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) {
            VelquinFuzz::Fail("cannot create a temporary file");
        }
        close(fd);
        std::atexit([] { std::remove(FontPath().c_str()); });
        return std::string(name);
    }();
    return path;
}

bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// A few characters the face maps, found through its selected character map.
std::vector<wchar_t> MappedCharacters(const VFontFT& font, int wanted)
{
    std::vector<wchar_t> characters;
    FT_Face face = VFontFTAccess::Impl(font)->face;
    FT_UInt glyphIndex = 0;
    FT_ULong code = FT_Get_First_Char(face, &glyphIndex);
    while (glyphIndex != 0 && static_cast<int>(characters.size()) < wanted) {
        characters.push_back(static_cast<wchar_t>(code));
        code = FT_Get_Next_Char(face, code, &glyphIndex);
    }
    return characters;
}

void CheckMesh(const std::shared_ptr<VFontChar>& character)
{
    std::vector<vqk::Vector3> vertices(2);
    std::vector<unsigned int> indices(4, 99u);
    if (VFontFT::CharTo3DMesh(character, 64.0f, vertices, indices)) {
        const std::size_t appended = vertices.size() - 2;
        Require(indices.size() % 3 == 0, "mesh index count is not a multiple of three");
        for (unsigned int index : indices) {
            Require(index < appended, "mesh index names no vertex appended by the call");
        }
    } else {
        Require(vertices.size() == 2 && indices.size() == 4, "false mesh result changed the vectors");
    }
    vertices.clear();
    if (VFontFT::CharTo3DSegements(character, 1.0f, vertices)) {
        Require(vertices.size() == 2 * character->outline->edges.size(),
                "segments did not append two vertices per edge");
    } else {
        Require(vertices.empty(), "false segments result changed the vertices");
    }
}

void CheckBitmap(const std::shared_ptr<VFontBitmap>& bitmap)
{
    if (bitmap == nullptr) {
        return;
    }
    Require(bitmap->width >= 0 && bitmap->height >= 0, "negative bitmap size");
    Require(bitmap->pixels.size() ==
                2 * static_cast<std::size_t>(bitmap->width) * static_cast<std::size_t>(bitmap->height),
            "bitmap buffer is not 2 x width x height bytes");
    // A font may ask for images of up to 32767 x 32767 pixels (FreeType's
    // limit), so the constant bytes are sampled, at most 65536 of them.
    const std::size_t size = bitmap->pixels.size();
    const std::size_t step = std::max<std::size_t>(2, size / 65536 / 2 * 2);
    for (std::size_t i = 0; i < size; i += step) {
        Require(bitmap->pixels[i] == 255, "bitmap byte at an even index is not 255");
    }
    if (size != 0) {
        Require(bitmap->pixels[size - 2] == 255, "bitmap byte at an even index is not 255");
    }
}

struct Records {
    std::vector<std::shared_ptr<VFontChar>> characters;
    std::vector<std::shared_ptr<VFontBitmap>> bitmaps;
};

void UseCharacter(VFontFT& font, wchar_t character, Records& records)
{
    try {
        if (auto decomposed = font.Decompose(character)) {
            CheckMesh(decomposed);
            records.characters.push_back(decomposed);
        }
    } catch (const std::wstring&) {
        // An outline that cannot be extracted is reported this way.
    }
    auto bitmap = font.CreateCharBitmap(character, 25, 40);
    CheckBitmap(bitmap);
    // Huge images are not kept, so that a few of them stay within the
    // fuzzer's memory limit.
    if (bitmap == nullptr || bitmap->pixels.size() <= (std::size_t{1} << 20)) {
        records.bitmaps.push_back(bitmap);
    }
    // A distance field takes time in proportion to its pixels. A fuzzed
    // outline far larger than its em gives fields of a hundred million pixels
    // and more (seconds each under the sanitizers) where FreeType refuses the
    // bitmap, so fields are made only for glyphs that render to a bitmap of
    // fewer than 16 million pixels.
    if (bitmap == nullptr || bitmap->pixels.size() > (std::size_t{1} << 25)) {
        return;
    }
    if (auto field = font.CreateCharDistanceField(character, 3.0f)) {
        Require(field->pixels.size() == static_cast<std::size_t>(field->width) * field->height,
                "distance field size is not width * height");
        for (std::uint8_t v : field->pixels) Require(v >= 1, "distance field byte 0");
    }
}

// The characters as a line of text, then a second line with a tab and
// Hebrew and Arabic letters, through the layout, glyph bitmaps and the
// whole-string mesh.
void UseText(VFontFT& font, const std::vector<wchar_t>& characters, Records& records)
{
    std::string text;
    for (wchar_t c : characters) {
        VelquinFuzz::AppendUtf8(text, static_cast<std::uint32_t>(c));
    }
    text += "\n\t\xD7\xA9\xD7\x9C A \xD9\x85\xD8\xB1";
    font.GetFaceMetrics();
    const VTextLayout layout = font.LayOutText(text);
    VelquinFuzz::CheckLayout(layout, text);
    for (std::size_t i = 0; i < layout.glyphs.size() && i < 3; ++i) {
        auto bitmap = font.CreateGlyphBitmap(layout.glyphs[i].glyphIndex);
        CheckBitmap(bitmap);
        if (bitmap == nullptr || bitmap->pixels.size() <= (std::size_t{1} << 20)) {
            records.bitmaps.push_back(bitmap);
        }
    }
    std::vector<vqk::Vector3> vertices(1);
    std::vector<unsigned int> indices(3, 0u);
    const VTextMesh mesh = font.TextTo3DMesh(text, 0.5f, 64.0f, vertices, indices);
    VelquinFuzz::CheckLayout(mesh.layout, text);
    VelquinFuzz::CheckTextMesh(mesh, 1, vertices, indices, 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InputReader input(data, size);
    const int height = input.Byte() % 200;
    const std::uint8_t widthByte = input.Byte();
    const int width = (widthByte & 0x80) ? 0 : widthByte;
    const int updateHeight = input.Byte();
    const std::uint8_t order = input.Byte();
    const wchar_t first = input.Uint16();
    const wchar_t second = input.Uint16();
    if (size < kParameterBytes || !WriteFile(FontPath(), data + kParameterBytes, size - kParameterBytes)) {
        return 0;
    }

    auto library = std::make_unique<VFontLibraryFT>();
    std::shared_ptr<VFontFT> font = library->CreateFontFT(FontPath().c_str(), width, height);
    if (font == nullptr) {
        return 0;
    }
    Records records;
    std::vector<wchar_t> characters = {first, second, L' ', static_cast<wchar_t>(0xA0)};
    if (order & 1) {
        for (wchar_t mapped : MappedCharacters(*font, 3)) {
            characters.push_back(mapped);
        }
    }
    auto copy = std::make_unique<VFontFT>(*font);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (i == characters.size() / 2) {
            copy->Update(0, updateHeight);
        }
        UseCharacter(i % 2 ? *copy : *font, characters[i], records);
    }
    UseText(*font, characters, records);
    // A cached record comes back unchanged after the size changed.
    if (!records.characters.empty()) {
        try {
            auto again = font->Decompose(first);
            Require(again == nullptr || first == L' ' || again == font->Decompose(first),
                    "a cached record was replaced");
        } catch (const std::wstring&) {
        }
    }

    // Fonts keep their library alive, so any order of release is allowed.
    switch ((order >> 1) & 3) {
    case 0:
        library.reset();
        font.reset();
        copy.reset();
        break;
    case 1:
        copy.reset();
        font.reset();
        library.reset();
        break;
    case 2:
        font.reset();
        library.reset();
        copy.reset();
        break;
    default:
        records.bitmaps.clear();
        copy.reset();
        library.reset();
        font.reset();
        break;
    }
    // The records outlive the font and the library.
    for (const auto& character : records.characters) {
        CheckMesh(character);
    }
    for (const auto& bitmap : records.bitmaps) {
        CheckBitmap(bitmap);
    }
    return 0;
}
