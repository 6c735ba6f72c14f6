#ifndef VELQUIN_OUTLINE_OUTLINEERRORS_H
#define VELQUIN_OUTLINE_OUTLINEERRORS_H

// The messages that outline extraction throws, as std::wstring by value. They
// are part of the interface: callers compare them, so they stay word for word.
namespace Velquin {

inline const wchar_t* const kUnableToLoadGlyph = L"[ERROR] Unable to load glyph. Method: LoadFontFace.";
inline const wchar_t* const kInvalidOutline = L"[ERROR] Invalid_Outline. Method: LoadFontFace.";
inline const wchar_t* const kOrientationUnknown =
    L"[ERROR] The orientation cannot be determined. That is, different parts of the glyph "
    L"have different orientation. Method: LoadFontFace.";

} // namespace Velquin

#endif
