#ifndef VELQUIN_TEXT_CHARACTERS_H
#define VELQUIN_TEXT_CHARACTERS_H

#include <hb.h>

#include <cstdint>

namespace Velquin {

// What the layout's steps ask of a character.

constexpr std::uint32_t kTab = 0x09;
constexpr std::uint32_t kSpace = 0x20;

// The script of a character: ASCII answered here (letters are Latin, the
// rest has none of its own), since most text is mostly ASCII.
inline hb_script_t ScriptOf(hb_unicode_funcs_t* unicode, std::uint32_t c)
{
    if (c < 0x80) {
        const std::uint32_t letter = c | 0x20;
        return letter >= 'a' && letter <= 'z' ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON;
    }
    return hb_unicode_script(unicode, c);
}

// Scripts whose letters connect: spacing them out would tear them apart.
inline bool ScriptJoins(hb_script_t script)
{
    switch (script) {
    case HB_SCRIPT_ARABIC:
    case HB_SCRIPT_SYRIAC:
    case HB_SCRIPT_NKO:
    case HB_SCRIPT_MONGOLIAN:
    case HB_SCRIPT_MANDAIC:
    case HB_SCRIPT_MANICHAEAN:
    case HB_SCRIPT_PSALTER_PAHLAVI:
    case HB_SCRIPT_PHAGS_PA:
    case HB_SCRIPT_ADLAM:
    case HB_SCRIPT_HANIFI_ROHINGYA:
    case HB_SCRIPT_SOGDIAN:
    case HB_SCRIPT_CHORASMIAN:
    case HB_SCRIPT_OLD_UYGHUR:
        return true;
    default:
        return false;
    }
}

// Word separators, which justification widens (as CSS text does).
inline bool IsWordSeparator(std::uint32_t c)
{
    return c == kSpace || c == 0xA0 || c == 0x1361 || c == 0x3000 || c == 0x10100 || c == 0x10101 ||
           c == 0x1039F || c == 0x1091F;
}

// No script of its own: takes the script of the run it is in.
inline bool IsWeakScript(hb_script_t script)
{
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

} // namespace Velquin

#endif
