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
#include <type_traits>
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
    std::vector<std::uint8_t> pixels; // width * height * channels, bottom row first
};

std::string Name(const VAtlasGlyph& glyph)
{
    char text[48];
    if (glyph.character != 0) {
        std::snprintf(text, sizeof text, "U+%04lX", static_cast<unsigned long>(glyph.character));
    } else {
        std::snprintf(text, sizeof text, "index %u", glyph.glyphIndex);
    }
    return text;
}

int ChannelsOf(VGlyphAtlasKind kind)
{
    return kind == VGlyphAtlasKind::Msdf ? 3 : kind == VGlyphAtlasKind::Mtsdf ? 4 : 1;
}

bool IsDistanceField(VGlyphAtlasKind kind) { return kind != VGlyphAtlasKind::Coverage; }

// Entry numbers of glyphs without one, and of glyphs the font cannot render.
constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
constexpr std::uint32_t kUnrenderable = 0xFFFFFFFEu;

// A glyph asked for, with the character that named it (0 for none).
struct Request {
    unsigned int glyphIndex;
    wchar_t character;
};

struct QuadShape {
    float left, bottom, width, height; // pixels, relative to the pen on the baseline
    float u0, v0, u1, v1;
    int page;                          // -1 for a glyph without pixels
};

QuadShape ShapeOf(const VAtlasGlyph& glyph)
{
    return {glyph.offsetX, glyph.offsetY, static_cast<float>(glyph.width),
            static_cast<float>(glyph.height), glyph.u0, glyph.v0, glyph.u1, glyph.v1, glyph.page};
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
    // glyphs[k]'s rectangle as placing text uses it, in floats and without
    // the fields it does not read: one load per value in PlaceText's loop.
    std::vector<QuadShape> shapes;
    std::unordered_map<wchar_t, std::size_t> index;
    // Per glyph index: its entry in glyphs, kNoEntry or kUnrenderable; a flat
    // table, so that placing text looks each glyph up in a few instructions.
    std::vector<std::uint32_t> entryOfGlyph;

    std::uint32_t EntryOf(unsigned int glyphIndex) const
    {
        return glyphIndex < entryOfGlyph.size() ? entryOfGlyph[glyphIndex] : kNoEntry;
    }
    void SetEntry(unsigned int glyphIndex, std::uint32_t entry)
    {
        if (glyphIndex >= entryOfGlyph.size()) entryOfGlyph.resize(static_cast<std::size_t>(glyphIndex) + 1, kNoEntry);
        entryOfGlyph[glyphIndex] = entry;
    }
    // False when the font has no image for the glyph.
    bool Render(unsigned int glyphIndex, Rendered& out) const;
    void OpenPage();
    // Adds the glyphs of layout.glyphs[from...] the atlas has no entry for,
    // as AddGlyphs.
    void AddMissing(const VTextLayout& layout, std::size_t from, int font);
    // Adds the glyphs asked for; failed[k] tells whether request k could not
    // be rendered. Throws std::invalid_argument, changing nothing, for a
    // glyph larger than a page.
    void Insert(const std::vector<Request>& requests, std::vector<char>& failed);
};

bool VGlyphAtlas::State::Render(unsigned int glyphIndex, Rendered& out) const
{
    out.glyph.glyphIndex = glyphIndex;
    if (IsDistanceField(kind)) {
        const VDistanceFieldType type = kind == VGlyphAtlasKind::Msdf    ? VDistanceFieldType::Msdf
                                        : kind == VGlyphAtlasKind::Mtsdf ? VDistanceFieldType::Mtsdf
                                                                         : VDistanceFieldType::Sdf;
        std::shared_ptr<VDistanceField> field = font->CreateGlyphDistanceField(glyphIndex, spread, type);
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
    const VFontFTImpl& impl = *VFontFTAccess::Impl(*font);
    // A bitmap-only font at a size it has no strike for loads every glyph as
    // an empty outline: blank glyphs, not images.
    if (!impl.sizeAccepted) return false;
    std::shared_ptr<VFontBitmap> bitmap = font->CreateGlyphBitmap(glyphIndex);
    if (bitmap == nullptr) return false;
    out.glyph.offsetX = bitmap->OffsetX();
    out.glyph.offsetY = bitmap->OffsetY();
    out.glyph.advance = bitmap->advance;
    out.glyph.preciseAdvance = 64.0f * static_cast<float>(bitmap->advance);
    if (bitmap->IsBlank()) {
        // The space and its kind: the font's own advance, unrounded.
        out.glyph.preciseAdvance = static_cast<float>(impl.face->glyph->advance.x);
    } else {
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
    page.channels = ChannelsOf(kind);
    page.pixels.assign(static_cast<std::size_t>(pageWidth) * static_cast<std::size_t>(pageHeight) *
                           static_cast<std::size_t>(page.channels),
                       0);
    auto packer = std::make_unique<PagePacker>();
    // The padding is kept on the left and bottom of every rectangle and of
    // the packing area, so between glyphs and along the page's edges alike.
    const int packWidth = pageWidth - padding;
    packer->nodes.resize(static_cast<std::size_t>(packWidth));
    stbrp_init_target(&packer->context, packWidth, pageHeight - padding, packer->nodes.data(), packWidth);
    pages.push_back(std::move(page));
    packers.push_back(std::move(packer));
}

void VGlyphAtlas::State::AddMissing(const VTextLayout& layout, std::size_t from, int font)
{
    std::vector<Request> requests;
    std::unordered_set<unsigned int> seen;
    for (std::size_t k = from; k < layout.glyphs.size(); ++k) {
        if (layout.glyphs[k].font != font) continue;
        const unsigned int glyphIndex = layout.glyphs[k].glyphIndex;
        if (EntryOf(glyphIndex) == kNoEntry && seen.insert(glyphIndex).second) requests.push_back({glyphIndex, 0});
    }
    std::vector<char> failed;
    Insert(requests, failed);
}

void VGlyphAtlas::State::Insert(const std::vector<Request>& requests, std::vector<char>& failed)
{
    font->Update(pixelSize, pixelSize);
    failed.assign(requests.size(), 0);
    std::vector<Rendered> rendered;
    // Per request: the glyph's entry once added (existing, or rendered[k]
    // appended after the existing entries).
    std::vector<std::uint32_t> target(requests.size(), kNoEntry);
    std::unordered_map<unsigned int, std::uint32_t> pending;
    std::vector<unsigned int> unrenderable;
    const std::uint32_t firstNew = static_cast<std::uint32_t>(glyphs.size());
    for (std::size_t r = 0; r < requests.size(); ++r) {
        const unsigned int glyphIndex = requests[r].glyphIndex;
        const std::uint32_t entry = EntryOf(glyphIndex);
        if (entry == kUnrenderable) {
            failed[r] = 1;
            continue;
        }
        if (entry != kNoEntry) {
            target[r] = entry;
            continue;
        }
        const auto found = pending.find(glyphIndex);
        if (found != pending.end()) {
            target[r] = found->second;
            continue;
        }
        Rendered glyph;
        if (!Render(glyphIndex, glyph)) {
            failed[r] = 1;
            unrenderable.push_back(glyphIndex);
            pending.emplace(glyphIndex, kUnrenderable);
            continue;
        }
        glyph.glyph.character = requests[r].character;
        if (static_cast<long long>(glyph.glyph.width) + 2LL * padding > pageWidth ||
            static_cast<long long>(glyph.glyph.height) + 2LL * padding > pageHeight) {
            throw std::invalid_argument("VGlyphAtlas: glyph " + Name(glyph.glyph) + " is " +
                                        std::to_string(glyph.glyph.width) + " x " +
                                        std::to_string(glyph.glyph.height) + " pixels; with a padding of " +
                                        std::to_string(padding) + " it does not fit a page of " +
                                        std::to_string(pageWidth) + " x " + std::to_string(pageHeight));
        }
        target[r] = firstNew + static_cast<std::uint32_t>(rendered.size());
        pending.emplace(glyphIndex, target[r]);
        rendered.push_back(std::move(glyph));
    }
    for (std::size_t r = 0; r < requests.size(); ++r) {
        if (target[r] == kUnrenderable) failed[r] = 1;
    }

    std::vector<stbrp_rect> waiting;
    for (std::size_t k = 0; k < rendered.size(); ++k) {
        if (rendered[k].glyph.width == 0 || rendered[k].glyph.height == 0) continue;
        stbrp_rect rect{};
        rect.id = static_cast<int>(k);
        rect.w = rendered[k].glyph.width + padding;
        rect.h = rendered[k].glyph.height + padding;
        waiting.push_back(rect);
    }
    // Earlier pages first, so that their gaps take what fits; then new pages.
    for (std::size_t page = 0; !waiting.empty(); ++page) {
        const bool fresh = page == pages.size();
        if (fresh) OpenPage();
        PackInto(packers[page], waiting);
        std::vector<stbrp_rect> left;
        for (const stbrp_rect& rect : waiting) {
            if (!rect.was_packed) {
                left.push_back(rect);
                continue;
            }
            VAtlasGlyph& glyph = rendered[static_cast<std::size_t>(rect.id)].glyph;
            glyph.page = static_cast<int>(page);
            glyph.x = rect.x + padding;
            glyph.y = rect.y + padding;
        }
        if (fresh && left.size() == waiting.size()) {
            throw std::logic_error("VGlyphAtlas: an empty page took none of the glyphs");
        }
        waiting.swap(left);
    }

    for (Rendered& r : rendered) {
        VAtlasGlyph& glyph = r.glyph;
        if (glyph.page >= 0) {
            VGlyphAtlasPage& page = pages[static_cast<std::size_t>(glyph.page)];
            const std::size_t channels = static_cast<std::size_t>(page.channels);
            for (int row = 0; row < glyph.height; ++row) {
                std::memcpy(page.pixels.data() +
                                (static_cast<std::size_t>(glyph.y + row) * page.width + glyph.x) * channels,
                            r.pixels.data() + static_cast<std::size_t>(row) * glyph.width * channels,
                            static_cast<std::size_t>(glyph.width) * channels);
            }
            glyph.u0 = static_cast<float>(glyph.x) / static_cast<float>(page.width);
            glyph.u1 = static_cast<float>(glyph.x + glyph.width) / static_cast<float>(page.width);
            glyph.v0 = static_cast<float>(glyph.y) / static_cast<float>(page.height);
            glyph.v1 = static_cast<float>(glyph.y + glyph.height) / static_cast<float>(page.height);
        }
        // The entry last, and the two tables kept the same length: a failed
        // allocation must not leave an entry pointing past either's end.
        glyphs.push_back(glyph);
        try {
            shapes.push_back(ShapeOf(glyph));
            SetEntry(glyph.glyphIndex, static_cast<std::uint32_t>(glyphs.size() - 1));
        } catch (...) {
            glyphs.pop_back();
            shapes.resize(glyphs.size());
            throw;
        }
    }
    // Remembered only for indices the face has: the table is as long as the
    // largest index in it, and an index from elsewhere may be any number.
    // Compared unsigned and in 64 bits: FT_Long is 32 bits on Windows, where
    // a large index cast to it turns negative.
    const FT_Long faceGlyphs = VFontFTAccess::Impl(*font)->face->num_glyphs;
    const std::uint64_t glyphCount = faceGlyphs > 0 ? static_cast<std::uint64_t>(faceGlyphs) : 0;
    for (unsigned int glyphIndex : unrenderable) {
        if (static_cast<std::uint64_t>(glyphIndex) < glyphCount) SetEntry(glyphIndex, kUnrenderable);
    }
    for (std::size_t r = 0; r < requests.size(); ++r) {
        if (failed[r] || requests[r].character == 0) continue;
        VAtlasGlyph& glyph = glyphs[target[r]];
        if (glyph.character == 0) glyph.character = requests[r].character;
        index.emplace(requests[r].character, target[r]);
    }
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
    if (kind != VGlyphAtlasKind::Coverage && kind != VGlyphAtlasKind::DistanceField &&
        kind != VGlyphAtlasKind::Msdf && kind != VGlyphAtlasKind::Mtsdf) {
        throw std::invalid_argument("VGlyphAtlas: unknown kind");
    }
    if (IsDistanceField(kind)) {
        CheckSpread("VGlyphAtlas", spread);
    }
    state->font = font;
    state->pixelSize = pixelSize;
    state->kind = kind;
    state->spread = IsDistanceField(kind) ? spread : 0.0f;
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
    const VFontFTImpl& impl = *VFontFTAccess::Impl(*s.font);
    std::vector<Request> requests;
    std::unordered_set<wchar_t> seen;
    for (wchar_t character : characters) {
        if (s.index.count(character) != 0 || !seen.insert(character).second) continue;
        // As CreateCharBitmap: zero-extended, looked up as the font's
        // character map needs, and without a map the code is the index.
        using UnsignedChar = std::make_unsigned<wchar_t>::type;
        const FT_ULong code = impl.CodeInCharacterMap(static_cast<UnsignedChar>(character));
        const FT_UInt glyphIndex =
            impl.face->charmap != nullptr ? FT_Get_Char_Index(impl.face, code) : static_cast<FT_UInt>(code);
        requests.push_back({glyphIndex, character});
    }
    std::vector<char> failed;
    s.Insert(requests, failed);
    std::vector<wchar_t> result;
    for (std::size_t r = 0; r < requests.size(); ++r) {
        if (failed[r]) result.push_back(requests[r].character);
    }
    return result;
}

std::vector<unsigned int> VGlyphAtlas::AddGlyphs(const std::vector<unsigned int>& glyphIndices)
{
    State& s = *state;
    std::vector<Request> requests;
    std::unordered_set<unsigned int> seen;
    for (unsigned int glyphIndex : glyphIndices) {
        if (!seen.insert(glyphIndex).second) continue;
        requests.push_back({glyphIndex, 0});
    }
    std::vector<char> failed;
    s.Insert(requests, failed);
    std::vector<unsigned int> result;
    for (std::size_t r = 0; r < requests.size(); ++r) {
        if (failed[r]) result.push_back(requests[r].glyphIndex);
    }
    return result;
}

const VAtlasGlyph* VGlyphAtlas::Find(wchar_t character) const
{
    const auto found = state->index.find(character);
    return found == state->index.end() ? nullptr : &state->glyphs[found->second];
}

const VAtlasGlyph* VGlyphAtlas::FindGlyph(unsigned int glyphIndex) const
{
    const std::uint32_t entry = state->EntryOf(glyphIndex);
    return entry >= kUnrenderable ? nullptr : &state->glyphs[entry];
}

std::vector<VGlyphQuad> VGlyphAtlas::PlaceText(const VTextLayout& layout)
{
    return PlaceText(layout, 0);
}

std::vector<VGlyphQuad> VGlyphAtlas::PlaceText(const VTextLayout& layout, int font)
{
    State& s = *state;
    if (font < 0) throw std::invalid_argument("VGlyphAtlas::PlaceText: the font must not be negative");
    if (font == 0 && layout.pixelSize != static_cast<float>(s.pixelSize)) {
        throw std::invalid_argument("VGlyphAtlas::PlaceText: the layout was made at " +
                                    std::to_string(layout.pixelSize) + " pixels, the atlas holds " +
                                    std::to_string(s.pixelSize));
    }
    const std::size_t count = layout.glyphs.size();
    std::vector<VGlyphQuad> quads(count);
    VGlyphQuad* out = quads.data();
    constexpr float kPixel = 1.0f / 64.0f;
    // The tables in locals: stores to the quads could alias them otherwise,
    // and every glyph would load them anew.
    const VLaidOutGlyph* laidOut = layout.glyphs.data();
    const std::uint32_t* table = s.entryOfGlyph.data();
    std::size_t tableSize = s.entryOfGlyph.size();
    const QuadShape* shapes = s.shapes.data();
    // One pass when the atlas holds every glyph; at the first it lacks, the
    // missing ones are added together and the pass goes on from there.
    for (std::size_t k = 0; k < count; ++k) {
        const VLaidOutGlyph& laid = laidOut[k];
        if (laid.font != font) continue;
        std::uint32_t entry = laid.glyphIndex < tableSize ? table[laid.glyphIndex] : kNoEntry;
        if (entry >= kUnrenderable) {
            if (entry == kUnrenderable) continue;
            s.AddMissing(layout, k, font);
            table = s.entryOfGlyph.data();
            tableSize = s.entryOfGlyph.size();
            shapes = s.shapes.data();
            entry = laid.glyphIndex < tableSize ? table[laid.glyphIndex] : kNoEntry;
            if (entry >= kUnrenderable) continue;
        }
        const QuadShape& shape = shapes[entry];
        if (shape.page < 0) continue;
        const float x0 = laid.x * kPixel + shape.left, y0 = laid.y * kPixel + shape.bottom;
        *out++ = {k, shape.page, x0, y0, x0 + shape.width, y0 + shape.height, shape.u0, shape.v0, shape.u1, shape.v1};
    }
    quads.resize(static_cast<std::size_t>(out - quads.data()));
    return quads;
}

const std::vector<VAtlasGlyph>& VGlyphAtlas::GetGlyphs() const { return state->glyphs; }
const std::vector<VGlyphAtlasPage>& VGlyphAtlas::GetPages() const { return state->pages; }
VGlyphAtlasKind VGlyphAtlas::GetKind() const { return state->kind; }
float VGlyphAtlas::GetSpread() const { return state->spread; }
int VGlyphAtlas::GetPixelSize() const { return state->pixelSize; }
int VGlyphAtlas::GetPadding() const { return state->padding; }

} // namespace Velquin
