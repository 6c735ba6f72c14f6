// A variable font's design axes: what GetFaceMetrics lists and how
// SetVariation moves the face to new coordinates.
#include <velquin/VFontFT.h>

#include "library/VFontFTImpl.h"

#include FT_MULTIPLE_MASTERS_H
#include FT_SFNT_NAMES_H

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace Velquin {

namespace {

// Lists a variable font's axes and named instances, and moves the face to coordinates given as
// text such as "wght=700,wdth=75". Both directions read the axes through a short-lived MmVar,
// which tests false for a font without axes. FreeType holds coordinates as 16.16 fixed point, so
// reading divides by 65536 and setting multiplies by it: 700 is 45875200. SetVariation parses and
// checks the whole string before it touches the face, then records in variation a number that
// stands for the chosen coordinates.
constexpr float kFixedOne = 65536.0f;

// FT_Get_MM_Var's record, released on every path.
class MmVar {
public:
    // A face without variations, or one whose record cannot be read, leaves var null, which the
    // bool test reports and the destructor skips.
    explicit MmVar(FT_Face face_) : face(face_)
    {
        if (FT_HAS_MULTIPLE_MASTERS(face) && FT_Get_MM_Var(face, &var) != 0) {
            var = nullptr;
        }
    }
    ~MmVar()
    {
        if (var != nullptr) {
            // The library is reached through the face, so the face must still be open when this
            // object goes.
            FT_Done_MM_Var(face->glyph->library, var);
        }
    }
    // A copy would release the same record twice.
    MmVar(const MmVar&) = delete;
    MmVar& operator=(const MmVar&) = delete;

    // Null when there is no record, so test the object as a bool before using this.
    const FT_MM_Var* operator->() const { return var; }
    explicit operator bool() const { return var != nullptr && var->num_axis > 0; }

private:
    FT_Face face;
    FT_MM_Var* var = nullptr;
};

// Takes the tag's bytes from the highest down: 0x77676874 gives "wght".
std::string TagText(FT_ULong tag)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        text[static_cast<std::size_t>(i)] = static_cast<char>((tag >> (24 - 8 * i)) & 0xFF);
    }
    return text;
}

// Picks the length by the size of c: U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC. Surrogates
// are not filtered here; NameText replaces them before calling.
void AppendUtf8(std::uint32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A name table entry as UTF-8: Windows entries are UTF-16BE (a lone
// surrogate becomes U+FFFD), Macintosh Roman ones are taken as ASCII.
std::string NameText(const FT_SfntName& name)
{
    std::string out;
    if (name.platform_id == 3) {
        // Needs two whole bytes per unit, so an odd last byte is ignored.
        for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
            std::uint32_t c = (static_cast<std::uint32_t>(name.string[i]) << 8) | name.string[i + 1];
            if (c >= 0xD800 && c < 0xDC00 && i + 3 < name.string_len) {
                const std::uint32_t low =
                    (static_cast<std::uint32_t>(name.string[i + 2]) << 8) | name.string[i + 3];
                if (low >= 0xDC00 && low < 0xE000) {
                    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of
                    // 2 skips the low half, which would otherwise be read again as a lone
                    // surrogate.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            AppendUtf8(c >= 0xD800 && c < 0xE000 ? 0xFFFD : c, out);
        }
    } else {
        for (FT_UInt i = 0; i < name.string_len; ++i) {
            // Bytes from 0x80 up become '?', which keeps the result valid UTF-8.
            out.push_back(name.string[i] < 0x80 ? static_cast<char>(name.string[i]) : '?');
        }
    }
    return out;
}

// The face's name with this id: the Windows English (US) entry where there
// is one, else the first Windows entry, else the first Macintosh one.
std::string FaceName(FT_Face face, FT_UInt nameId)
{
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    int best = -1, bestRank = 0;
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != nameId) {
            continue;
        }
        // Rank 0 marks an entry NameText has no proper reading for; it never beats bestRank, so a
        // face with only such entries yields an empty name.
        int rank = 0;
        if (name.platform_id == 3 && name.language_id == 0x409) {
            rank = 3;
        } else if (name.platform_id == 3) {
            rank = 2;
        } else if (name.platform_id == 1 && name.encoding_id == 0) {
            rank = 1;
        }
        // Strictly greater, so the first entry of a rank wins.
        if (rank > bestRank) {
            best = static_cast<int>(i);
            bestRank = rank;
        }
    }
    FT_SfntName name;
    if (best < 0 || FT_Get_Sfnt_Name(face, static_cast<FT_UInt>(best), &name) != 0) {
        return std::string();
    }
    return NameText(name);
}

// FreeType 2.12 reads a named instance's coordinates unsigned, so negative
// ones (Inter's slant of -10) come back as 0xFFF60000; every 16.16 value
// fits in 32 bits, so taking the low 32 bits as signed restores them.
float InstanceCoordinate(FT_Fixed value)
{
    // Widening to 64 bits before masking gives the same result whether FT_Fixed has 32 or 64 bits.
    const auto bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu);
    return static_cast<float>(static_cast<std::int32_t>(bits)) / kFixedOne;
}

// Line breaks do not count as space, so SetVariation rejects a string that ends in one.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Works on the half-open range [begin, end); a range of blanks alone gives an empty string.
std::string Trimmed(const std::string& text, std::size_t begin, std::size_t end)
{
    while (begin < end && IsSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// Being noreturn, it lets callers go on without a return: after a call, the failed condition
// cannot hold.
[[noreturn]] void BadVariation(const std::string& why)
{
    throw std::invalid_argument("variation: " + why);
}

} // namespace

// Appends to metrics, and leaves it untouched when the font has no axes.
void VFontFTImpl::ReadVariation(VFaceMetrics& metrics) const
{
    const MmVar var(face);
    if (!var) {
        return;
    }
    std::vector<FT_Fixed> current(var->num_axis);
    // If FreeType cannot tell the current position, the defaults are listed as current.
    if (FT_Get_Var_Design_Coordinates(face, var->num_axis, current.data()) != 0) {
        for (FT_UInt a = 0; a < var->num_axis; ++a) {
            current[a] = var->axis[a].def;
        }
    }
    metrics.axes.reserve(var->num_axis);
    for (FT_UInt a = 0; a < var->num_axis; ++a) {
        const FT_Var_Axis& axis = var->axis[a];
        VVariationAxis out;
        out.tag = TagText(axis.tag);
        out.name = FaceName(face, axis.strid);
        // The name table comes first; FreeType's own axis name is only the fallback.
        if (out.name.empty() && axis.name != nullptr) {
            out.name = axis.name;
        }
        out.minimum = static_cast<float>(axis.minimum) / kFixedOne;
        out.defaultValue = static_cast<float>(axis.def) / kFixedOne;
        out.maximum = static_cast<float>(axis.maximum) / kFixedOne;
        out.current = static_cast<float>(current[a]) / kFixedOne;
        metrics.axes.push_back(out);
    }
    metrics.instances.reserve(var->num_namedstyles);
    for (FT_UInt i = 0; i < var->num_namedstyles; ++i) {
        const FT_Var_Named_Style& style = var->namedstyle[i];
        VNamedInstance out;
        out.name = FaceName(face, style.strid);
        out.coordinates.reserve(var->num_axis);
        // Coordinates follow the order of metrics.axes, so index a means the same axis in both.
        for (FT_UInt a = 0; a < var->num_axis; ++a) {
            out.coordinates.push_back(InstanceCoordinate(style.coords[a]));
        }
        metrics.instances.push_back(std::move(out));
    }
}

// Each call starts from the defaults, not from the current position: an axis that axes does not
// mention returns to its default, and a blank string resets them all. Bad input throws
// std::invalid_argument.
void VFontFTImpl::SetVariation(const std::string& axes)
{
    const MmVar var(face);
    const bool blank = Trimmed(axes, 0, axes.size()).empty();
    if (!var) {
        if (blank) {
            return; // nothing to restore
        }
        BadVariation("the font has no variation axes");
    }
    std::vector<FT_Fixed> coordinates(var->num_axis);
    for (FT_UInt a = 0; a < var->num_axis; ++a) {
        coordinates[a] = var->axis[a].def;
    }
    if (!blank) {
        std::size_t begin = 0;
        // The <= gives a trailing comma one more pass with an empty item, which is then rejected.
        // After the last item begin is size + 1, which ends the loop.
        while (begin <= axes.size()) {
            std::size_t end = axes.find(',', begin);
            if (end == std::string::npos) {
                end = axes.size();
            }
            const std::size_t equals = axes.find('=', begin);
            // An '=' beyond the comma belongs to a later item: in "wght,wdth=75" the first item
            // ends at 4 but the '=' is at 9.
            if (equals == std::string::npos || equals > end) {
                BadVariation("expected tag=value, got \"" + Trimmed(axes, begin, end) + "\"");
            }
            std::string tag = Trimmed(axes, begin, equals);
            // Matching quotes are dropped after trimming, so a quoted tag keeps spaces inside the
            // quotes.
            if (tag.size() == 6 && (tag.front() == '"' || tag.front() == '\'') && tag.back() == tag.front()) {
                tag = tag.substr(1, 4);
            }
            if (tag.size() != 4 ||
                !std::all_of(tag.begin(), tag.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
                BadVariation("an axis tag is four characters, got \"" + tag + "\"");
            }
            const std::string number = Trimmed(axes, equals + 1, end);
            double value = 0;
            const char* last = number.data() + number.size();
            const auto parsed = std::from_chars(number.data(), last, value);
            // from_chars stops at the first character it cannot use, so the test on ptr rejects
            // "12px"; it also accepts "inf" and "nan", hence isfinite.
            if (number.empty() || parsed.ec != std::errc() || parsed.ptr != last || !std::isfinite(value)) {
                BadVariation("\"" + number + "\" is not a number (axis " + tag + ")");
            }
            FT_UInt a = 0;
            while (a < var->num_axis && TagText(var->axis[a].tag) != tag) {
                ++a;
            }
            if (a == var->num_axis) {
                BadVariation("the font has no axis " + tag);
            }
            const FT_Var_Axis& axis = var->axis[a];
            // Clamped in double first, so that no value overflows 16.16.
            const double low = static_cast<double>(axis.minimum) / 65536.0;
            const double high = static_cast<double>(axis.maximum) / 65536.0;
            const double clamped = std::min(std::max(value, low), high);
            // On an axis from 100 to 900, 1000 becomes 900, stored as 58982400. Out-of-range
            // values are thus no error, and when a tag is repeated the last value wins.
            coordinates[a] = std::min(
                std::max(static_cast<FT_Fixed>(std::lround(clamped * 65536.0)), axis.minimum), axis.maximum);
            begin = end + 1;
        }
    }
    // Compared in fixed point, so naming an axis at its default value counts the same as leaving
    // it out.
    bool defaults = true;
    for (FT_UInt a = 0; a < var->num_axis; ++a) {
        defaults = defaults && coordinates[a] == var->axis[a].def;
    }
    // At the defaults the face goes back to the state it opened in (no
    // blend at all), so that what is made there matches a font never varied.
    const FT_Error error = defaults ? FT_Set_Var_Design_Coordinates(face, 0, nullptr)
                                    : FT_Set_Var_Design_Coordinates(face, var->num_axis, coordinates.data());
    // Thrown before variation changes, so the number never names coordinates FreeType refused.
    if (error != 0) {
        BadVariation("FreeType refused the coordinates");
    }
    if (defaults) {
        variation = 0;
        return;
    }
    // One number per distinct set of coordinates (0: the defaults), so that
    // the smooth-outline cache and the shaper compare one integer rather
    // than every axis.
    const auto known = std::find(variationSets.begin(), variationSets.end(), coordinates);
    // A set's number is its position plus one: sets A, B, A give 1, 2, 1. For a new set known is
    // the end, which gives the position push_back is about to fill. Entries must therefore never
    // be removed or reordered, or old numbers would name other coordinates.
    variation = static_cast<std::uint32_t>(known - variationSets.begin()) + 1;
    if (known == variationSets.end()) {
        variationSets.push_back(std::move(coordinates));
    }
}

void VFontFT::SetVariation(const std::string& axes)
{
    impl->SetVariation(axes);
}

} // namespace Velquin
