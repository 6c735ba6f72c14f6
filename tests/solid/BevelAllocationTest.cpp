// The bevelled CharTo3DSolid when memory runs out: every allocation of a
// call is made to fail in turn, and each failure must reach the caller as
// std::bad_alloc with the record it appends to as it was.
//
// This executable replaces the global operator new, which is why it is a
// program of its own.
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>
#include <velquin/VSolidMesh.h>

#include "ReplacedAllocation.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace {

// While positive, counts allocations down; the one that takes it to zero fails.
std::atomic<long long> allocationsLeft{0};

} // namespace

bool FailThisAllocation(std::size_t)
{
    return allocationsLeft.load() > 0 && allocationsLeft.fetch_sub(1) == 1;
}

namespace {

using namespace Velquin;

bool SameMesh(const VSolidMesh& a, const VSolidMesh& b)
{
    return a.positions.size() == b.positions.size() && a.normals.size() == b.normals.size() &&
           a.texCoords.size() == b.texCoords.size() && a.faceIndices == b.faceIndices &&
           a.sideIndices == b.sideIndices;
}

TEST(BevelAllocation, EveryFailedAllocationLeavesTheRecordAsItWas)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> font = library.CreateFontFT(VelquinTest::kDejaVuSans, 0, 48);
    ASSERT_NE(font, nullptr);
    const std::shared_ptr<VFontChar> record = font->DecomposeSmooth(U'g', 0.25f);
    ASSERT_NE(record, nullptr);
    VSolidStyle style;
    style.depth = 6.0f;
    style.bevelWidth = 1.0f;
    style.bevelDepth = 1.0f;
    // The record already holds a glyph, as in a text: it must keep it.
    VSolidMesh held;
    ASSERT_TRUE(VFontFT::CharTo3DSolid(record, 1.0f, style, held));
    const VSolidMesh before = held;

    // How many allocations one call makes; then each of them fails in turn.
    long long allocations = 0;
    {
        VSolidMesh mesh = before;
        constexpr long long kMany = 1LL << 40;
        allocationsLeft = kMany;
        ASSERT_TRUE(VFontFT::CharTo3DSolid(record, 1.0f, style, mesh));
        allocations = kMany - allocationsLeft.exchange(0);
    }
    ASSERT_GT(allocations, 100);
    long long thrown = 0;
    for (long long k = 1; k <= allocations; ++k) {
        VSolidMesh mesh = before;
        allocationsLeft = k;
        bool appended = false;
        try {
            appended = VFontFT::CharTo3DSolid(record, 1.0f, style, mesh);
        } catch (const std::bad_alloc&) {
            ++thrown;
        }
        allocationsLeft = 0;
        // A failure the triangulator absorbs takes another way to the same
        // kind of solid; any other reaches the caller with nothing appended.
        if (!appended) {
            ASSERT_TRUE(SameMesh(mesh, before)) << "allocation " << k << " of " << allocations;
            ASSERT_TRUE(mesh.positions == before.positions) << "allocation " << k << " of " << allocations;
        }
    }
    EXPECT_GT(thrown, allocations / 4);
}

} // namespace
