// Opens a font, decomposes one character and meshes it.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include <cstdio>
#include <vector>

// The exit status is 2 when the font argument is missing, 1 when the font cannot be opened or
// gives no mesh, and 0 once the counts are printed.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: consumer FONT\n");
        return 2;
    }
    Velquin::VFontLibraryFT library;
    std::shared_ptr<Velquin::VFontFT> font = library.CreateFontFT(argv[1], 0, 48);
    if (!font) {
        std::fprintf(stderr, "cannot open font: %s\n", argv[1]);
        return 1;
    }
    std::shared_ptr<Velquin::VFontChar> glyph = font->Decompose(L'A');
    std::vector<vqk::Vector3> vertices;
    std::vector<unsigned int> indices;
    if (!Velquin::VFontFT::CharTo3DMesh(glyph, 64.0f, vertices, indices)) {
        std::fprintf(stderr, "nothing to mesh\n");
        return 1;
    }
    // Three indices describe one triangle, so 36 indices print as 12 triangles.
    std::printf("vertices: %zu triangles: %zu\n", vertices.size(), indices.size() / 3);
    return 0;
}
