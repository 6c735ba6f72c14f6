// The glyph atlas: glyphs rendered through the font's public operations and
// packed into fixed pages with stb_rect_pack's skyline packer, one packer
// per page kept for the atlas's life so that later glyphs fill the gaps left
// without moving earlier ones.

#include <velquin/VGlyphAtlas.h>

#include <velquin/VDistanceField.h>
#include <velquin/VFontFT.h>

#include "distancefield/DistanceRaster.h"
#include "library/HandleAccess.h"
#include "library/VFontFTImpl.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wconversion"
#endif
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Velquin {

namespace {

constexpr int kMaximumPageSide = 16384;

// One page's skyline. Copies are deep: the context points into its own
// nodes and into itself, and a copy's pointers are moved along.
struct PagePacker {
    stbrp_context context;
    std::vector<stbrp_node> nodes;

    PagePacker() = default;
    PagePacker(const PagePacker& other) : context(other.context), nodes(other.nodes)
    {
        auto relocate = [&](stbrp_node* p) -> stbrp_node* {
            if (p == nullptr) return nullptr;
            if (p >= other.context.extra && p < other.context.extra + 2) return context.extra + (p - other.context.extra);
            return nodes.data() + (p - other.nodes.data());
        };
        context.active_head = relocate(other.context.active_head);
        context.free_head = relocate(other.context.free_head);
        for (stbrp_node& node : nodes) node.next = relocate(node.next);
        for (stbrp_node& node : context.extra) node.next = relocate(node.next);
    }
    PagePacker& operator=(const PagePacker&) = delete;
};

// The orders in which rectangles are offered to the skyline, tallest first
// or widest or largest: which one leaves the least waste depends on the mix,
// so each is tried.
const std::vector<bool (*)(const stbrp_rect&, const stbrp_rect&)>& Orders()
{
    static const std::vector<bool (*)(const stbrp_rect&, const stbrp_rect&)> orders = {
        [](const stbrp_rect& a, const stbrp_rect& b) { return a.h != b.h ? a.h > b.h : a.w > b.w; },
        [](const stbrp_rect& a, const stbrp_rect& b) { return a.w != b.w ? a.w > b.w : a.h > b.h; },
        [](const stbrp_rect& a, const stbrp_rect& b) {
            return static_cast<long long>(a.w) * a.h > static_cast<long long>(b.w) * b.h;
        },
        [](const stbrp_rect& a, const stbrp_rect& b) {
            return std::max(a.w, a.h) != std::max(b.w, b.h) ? std::max(a.w, a.h) > std::max(b.w, b.h)
                                                            : std::min(a.w, a.h) > std::min(b.w, b.h);
        },
    };
    return orders;
}

// Places what fits of `waiting` into the page (was_packed, x, y), trying
// each order with both of the skyline's heuristics on a copy of the page and
// keeping the trial that covers the most area, then the lowest. Rectangles
// are offered one at a time, so the packer keeps the order given.
void PackInto(std::unique_ptr<PagePacker>& page, std::vector<stbrp_rect>& waiting)
{
    std::unique_ptr<PagePacker> best;
    std::vector<stbrp_rect> bestRects;
    long long bestArea = -1;
    int bestTop = 0;
    for (auto order : Orders()) {
        for (int heuristic : {STBRP_HEURISTIC_Skyline_BL_sortHeight, STBRP_HEURISTIC_Skyline_BF_sortHeight}) {
            auto trial = std::make_unique<PagePacker>(*page);
            stbrp_setup_heuristic(&trial->context, heuristic);
            std::vector<stbrp_rect> rects = waiting;
            std::stable_sort(rects.begin(), rects.end(), order);
            long long area = 0;
            int top = 0;
            for (stbrp_rect& rect : rects) {
                stbrp_pack_rects(&trial->context, &rect, 1);
                if (rect.was_packed) {
                    area += static_cast<long long>(rect.w) * rect.h;
                    top = std::max(top, rect.y + rect.h);
                }
            }
            // Between trials that place as much, the lower one leaves the
            // larger free band for later glyphs.
            if (area > bestArea || (area == bestArea && top < bestTop)) {
                bestArea = area;
                bestTop = top;
                best = std::move(trial);
                bestRects = std::move(rects);
            }
        }
    }
    page = std::move(best);
    waiting = std::move(bestRects);
}

// A glyph rendered, before it is placed.
struct Rendered {
    VAtlasGlyph glyph;
    std::vector<std::uint8_t> pixels; // width * height, bottom row first
};

std::string Name(wchar_t character)
{
    char text[32];
    std::snprintf(text, sizeof text, "U+%04lX", static_cast<unsigned long>(character));
    return text;
}

} // namespace

struct VGlyphAtlas::State {
    std::shared_ptr<VFontFT> font;
    int pixelSize = 0;
    VGlyphAtlasKind kind = VGlyphAtlasKind::Coverage;
    float spread = 0.0f;
    int pageWidth = 0;
    int pageHeight = 0;
    int padding = 0;
    std::vector<VGlyphAtlasPage> pages;
    // Kept at fixed addresses: a context points into itself and its nodes.
    std::vector<std::unique_ptr<PagePacker>> packers;
    std::vector<VAtlasGlyph> glyphs;
    std::unordered_map<wchar_t, std::size_t> index;

    // False when the font has no image for the character.
    bool Render(wchar_t character, Rendered& out) const;
    void OpenPage();
};

bool VGlyphAtlas::State::Render(wchar_t character, Rendered& out) const
{
    out.glyph.character = character;
    if (kind == VGlyphAtlasKind::DistanceField) {
        std::shared_ptr<VDistanceField> field = font->CreateCharDistanceField(character, spread);
        if (field == nullptr) return false;
        out.glyph.offsetX = field->offsetX;
        out.glyph.offsetY = field->offsetY;
        out.glyph.advance = field->advance;
        out.glyph.preciseAdvance = field->preciseAdvance;
        if (!field->IsBlank()) {
            out.glyph.width = field->width;
            out.glyph.height = field->height;
            out.pixels = std::move(field->pixels);
        }
        return true;
    }
    if (character == L' ') {
        // CreateCharBitmap sizes the space by its arguments; the atlas wants
        // the font's own advance, loaded as the other bitmaps are.
        FT_Face face = VFontFTAccess::Impl(*font)->face;
        if (FT_Load_Char(face, 32, FT_LOAD_DEFAULT) != 0) return false;
        out.glyph.advance = static_cast<int>(face->glyph->advance.x >> 6);
        out.glyph.preciseAdvance = static_cast<float>(face->glyph->advance.x);
        return true;
    }
    std::shared_ptr<VFontBitmap> bitmap = font->CreateCharBitmap(character, 0, 0);
    if (bitmap == nullptr) return false;
    out.glyph.offsetX = bitmap->OffsetX();
    out.glyph.offsetY = bitmap->OffsetY();
    out.glyph.advance = bitmap->advance;
    out.glyph.preciseAdvance = 64.0f * static_cast<float>(bitmap->advance);
    if (!bitmap->IsBlank()) {
        out.glyph.width = bitmap->width;
        out.glyph.height = bitmap->height;
        out.pixels.resize(bitmap->pixels.size() / 2);
        for (std::size_t k = 0; k < out.pixels.size(); ++k) out.pixels[k] = bitmap->pixels[2 * k + 1];
    }
    return true;
}

void VGlyphAtlas::State::OpenPage()
{
    VGlyphAtlasPage page;
    page.width = pageWidth;
    page.height = pageHeight;
    page.pixels.assign(static_cast<std::size_t>(pageWidth) * static_cast<std::size_t>(pageHeight), 0);
    auto packer = std::make_unique<PagePacker>();
    // The padding is kept on the left and bottom of every rectangle and of
    // the packing area, so between glyphs and along the page's edges alike.
    const int packWidth = pageWidth - padding;
    packer->nodes.resize(static_cast<std::size_t>(packWidth));
    stbrp_init_target(&packer->context, packWidth, pageHeight - padding, packer->nodes.data(), packWidth);
    pages.push_back(std::move(page));
    packers.push_back(std::move(packer));
}

VGlyphAtlas::VGlyphAtlas(const std::shared_ptr<VFontFT>& font, int pixelSize, VGlyphAtlasKind kind,
                         float spread, int pageWidth, int pageHeight, int padding)
    : state(std::make_unique<State>())
{
    if (font == nullptr) throw std::invalid_argument("VGlyphAtlas: the font is null");
    if (pixelSize < 1) throw std::invalid_argument("VGlyphAtlas: the pixel size must be at least 1");
    if (padding < 0) throw std::invalid_argument("VGlyphAtlas: the padding must not be negative");
    if (pageWidth > kMaximumPageSide || pageHeight > kMaximumPageSide) {
        throw std::invalid_argument("VGlyphAtlas: a page side must be at most 16384 pixels");
    }
    if (pageWidth <= 2 * padding || pageHeight <= 2 * padding) {
        throw std::invalid_argument("VGlyphAtlas: a page of " + std::to_string(pageWidth) + " x " +
                                    std::to_string(pageHeight) + " pixels has no room inside a padding of " +
                                    std::to_string(padding));
    }
    if (kind == VGlyphAtlasKind::DistanceField) {
        CheckSpread("VGlyphAtlas", spread);
    }
    state->font = font;
    state->pixelSize = pixelSize;
    state->kind = kind;
    state->spread = kind == VGlyphAtlasKind::DistanceField ? spread : 0.0f;
    state->pageWidth = pageWidth;
    state->pageHeight = pageHeight;
    state->padding = padding;
}

VGlyphAtlas::VGlyphAtlas(VGlyphAtlas&& other) noexcept = default;
VGlyphAtlas& VGlyphAtlas::operator=(VGlyphAtlas&& other) noexcept = default;
VGlyphAtlas::~VGlyphAtlas() = default;

std::vector<wchar_t> VGlyphAtlas::Add(const std::vector<wchar_t>& characters)
{
    State& s = *state;
    s.font->Update(s.pixelSize, s.pixelSize);
    std::vector<wchar_t> failed;
    std::vector<Rendered> rendered;
    std::unordered_set<wchar_t> seen;
    for (wchar_t character : characters) {
        if (s.index.count(character) != 0 || !seen.insert(character).second) continue;
        Rendered glyph;
        if (!s.Render(character, glyph)) {
            failed.push_back(character);
            continue;
        }
        if (static_cast<long long>(glyph.glyph.width) + 2LL * s.padding > s.pageWidth ||
            static_cast<long long>(glyph.glyph.height) + 2LL * s.padding > s.pageHeight) {
            throw std::invalid_argument("VGlyphAtlas: glyph " + Name(character) + " is " +
                                        std::to_string(glyph.glyph.width) + " x " +
                                        std::to_string(glyph.glyph.height) + " pixels; with a padding of " +
                                        std::to_string(s.padding) + " it does not fit a page of " +
                                        std::to_string(s.pageWidth) + " x " + std::to_string(s.pageHeight));
        }
        rendered.push_back(std::move(glyph));
    }

    std::vector<stbrp_rect> waiting;
    for (std::size_t k = 0; k < rendered.size(); ++k) {
        if (rendered[k].glyph.width == 0 || rendered[k].glyph.height == 0) continue;
        stbrp_rect rect{};
        rect.id = static_cast<int>(k);
        rect.w = rendered[k].glyph.width + s.padding;
        rect.h = rendered[k].glyph.height + s.padding;
        waiting.push_back(rect);
    }
    // Earlier pages first, so that their gaps take what fits; then new pages.
    for (std::size_t page = 0; !waiting.empty(); ++page) {
        const bool fresh = page == s.pages.size();
        if (fresh) s.OpenPage();
        PackInto(s.packers[page], waiting);
        std::vector<stbrp_rect> left;
        for (const stbrp_rect& rect : waiting) {
            if (!rect.was_packed) {
                left.push_back(rect);
                continue;
            }
            VAtlasGlyph& glyph = rendered[static_cast<std::size_t>(rect.id)].glyph;
            glyph.page = static_cast<int>(page);
            glyph.x = rect.x + s.padding;
            glyph.y = rect.y + s.padding;
        }
        if (fresh && left.size() == waiting.size()) {
            throw std::logic_error("VGlyphAtlas: an empty page took none of the glyphs");
        }
        waiting.swap(left);
    }

    for (Rendered& r : rendered) {
        VAtlasGlyph& glyph = r.glyph;
        if (glyph.page >= 0) {
            VGlyphAtlasPage& page = s.pages[static_cast<std::size_t>(glyph.page)];
            for (int row = 0; row < glyph.height; ++row) {
                std::memcpy(page.pixels.data() + static_cast<std::size_t>(glyph.y + row) * page.width + glyph.x,
                            r.pixels.data() + static_cast<std::size_t>(row) * glyph.width,
                            static_cast<std::size_t>(glyph.width));
            }
            glyph.u0 = static_cast<float>(glyph.x) / static_cast<float>(page.width);
            glyph.u1 = static_cast<float>(glyph.x + glyph.width) / static_cast<float>(page.width);
            glyph.v0 = static_cast<float>(glyph.y) / static_cast<float>(page.height);
            glyph.v1 = static_cast<float>(glyph.y + glyph.height) / static_cast<float>(page.height);
        }
        s.index.emplace(glyph.character, s.glyphs.size());
        s.glyphs.push_back(glyph);
    }
    return failed;
}

const VAtlasGlyph* VGlyphAtlas::Find(wchar_t character) const
{
    const auto found = state->index.find(character);
    return found == state->index.end() ? nullptr : &state->glyphs[found->second];
}

const std::vector<VAtlasGlyph>& VGlyphAtlas::GetGlyphs() const { return state->glyphs; }
const std::vector<VGlyphAtlasPage>& VGlyphAtlas::GetPages() const { return state->pages; }
VGlyphAtlasKind VGlyphAtlas::GetKind() const { return state->kind; }
float VGlyphAtlas::GetSpread() const { return state->spread; }
int VGlyphAtlas::GetPixelSize() const { return state->pixelSize; }
int VGlyphAtlas::GetPadding() const { return state->padding; }

} // namespace Velquin
