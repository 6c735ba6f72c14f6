// CreateCharBitmap when the pixel buffer cannot be allocated: the allocation
// exception reaches the caller and the glyph copy taken from the slot is
// released on the way out. The leak detector of the sanitizer build
// (scripts/test) reports the copy if it is not.
//
// This executable replaces the global operator new, which is why it is a
// program of its own.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "ReplacedAllocation.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace {

// While nonzero, the next allocation of exactly this many bytes fails.
std::atomic<std::size_t> failingSize{0};

} // namespace

bool FailThisAllocation(std::size_t size)
{
    std::size_t expected = size;
    return size != 0 && failingSize.compare_exchange_strong(expected, 0);
}

namespace {

using namespace Velquin;

TEST(CreateCharBitmapAllocation, PixelBufferFailureReleasesTheGlyph)
{
    VFontLibraryFT library;
    auto font = library.CreateFontFT(VelquinTest::Fixture("bitmap-shapes.ttf").c_str(), 0, 16);
    ASSERT_NE(font, nullptr);
    // The flag is 10 x 14 pixels: a buffer of 280 bytes.
    ASSERT_EQ(font->CreateCharBitmap(L'F', 0, 0)->pixels.size(), 280u);

    failingSize = 280;
    EXPECT_THROW(font->CreateCharBitmap(L'F', 0, 0), std::bad_alloc);
    EXPECT_EQ(failingSize.load(), 0u) << "the pixel buffer was never requested";

    // The font is still usable afterwards.
    auto bitmap = font->CreateCharBitmap(L'F', 0, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixels.size(), 280u);
}

} // namespace
