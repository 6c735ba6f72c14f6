#ifndef VELQUIN_TESTS_BITMAPTESTSUPPORT_H
#define VELQUIN_TESTS_BITMAPTESTSUPPORT_H

#include <velquin/VFontBitmap.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace VelquinTest {

// The coverage of one pixel; column x from the left, row y from the bottom.
inline int CoverageAt(const Velquin::VFontBitmap& bitmap, int x, int y)
{
    return bitmap.pixels[2 * (static_cast<std::size_t>(y) * bitmap.width + x) + 1];
}

// Coverage values row by row, top row first, as the image is drawn.
inline std::vector<int> TopDownCoverage(const Velquin::VFontBitmap& bitmap)
{
    std::vector<int> coverage;
    for (int y = bitmap.height - 1; y >= 0; --y) {
        for (int x = 0; x < bitmap.width; ++x) {
            coverage.push_back(CoverageAt(bitmap, x, y));
        }
    }
    return coverage;
}

// The image as text, top row first, darker characters for more coverage;
// printed with failing expectations so that the image can be seen.
inline std::string AsciiArt(const Velquin::VFontBitmap& bitmap)
{
    std::string art = "\n" + std::to_string(bitmap.width) + " x " +
                      std::to_string(bitmap.height) + " pixels:\n";
    if (bitmap.pixels.size() != 2 * static_cast<std::size_t>(bitmap.width) * bitmap.height) {
        return art + "(buffer of " + std::to_string(bitmap.pixels.size()) + " bytes)\n";
    }
    for (int y = bitmap.height - 1; y >= 0; --y) {
        art += '|';
        for (int x = 0; x < bitmap.width; ++x) {
            art += " .:ioVM@"[CoverageAt(bitmap, x, y) >> 5];
        }
        art += "|\n";
    }
    return art;
}

// Rows drawn with '#' for 255 and '.' for 0, top row first.
inline std::vector<int> FromArt(const std::vector<std::string>& rows)
{
    std::vector<int> coverage;
    for (const std::string& row : rows) {
        for (char c : row) {
            coverage.push_back(c == '#' ? 255 : 0);
        }
    }
    return coverage;
}

// The layout every returned record keeps: 2 * width * height bytes, the
// first of each pair 255.
inline ::testing::AssertionResult IsWellFormed(const Velquin::VFontBitmap& bitmap)
{
    if (bitmap.width < 0 || bitmap.height < 0 ||
        bitmap.pixels.size() != 2 * static_cast<std::size_t>(bitmap.width) * bitmap.height) {
        return ::testing::AssertionFailure()
               << bitmap.pixels.size() << " bytes for " << bitmap.width << " x " << bitmap.height;
    }
    for (std::size_t i = 0; i < bitmap.pixels.size(); i += 2) {
        if (bitmap.pixels[i] != 255) {
            return ::testing::AssertionFailure() << "byte " << i << " is " << int(bitmap.pixels[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace VelquinTest

#endif
