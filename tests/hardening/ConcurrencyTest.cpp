// The library's promise about threads, exercised so that ThreadSanitizer can
// check it (scripts/test runs this test in a build with -fsanitize=thread):
// - handles and records are copied and released on any thread, because only
//   their reference counts are shared;
// - a library and its fonts are used by one thread at a time, and two
//   libraries with their fonts may be used on two threads at once.
// Outside ThreadSanitizer the test still checks that the records the workers
// see are intact.
#include <velquin/VFontChar.h>
#include <velquin/VFontFT.h>
#include <velquin/VFontLibraryFT.h>

#include "TestFonts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Velquin;

namespace {

constexpr int kWorkers = 8;

// What the font's thread hands to the workers. The mutex guards the queue
// only: the records in it are shared through their reference counts alone.
struct Published {
    std::shared_ptr<VFontChar> character;
    std::shared_ptr<VFontBitmap> bitmap;
    // Taken by the publishing thread, so that a reader that sees other
    // values has read a record changed or freed under it.
    double pointSum = 0.0;
    float width = 0.0f;
    std::uint64_t pixelSum = 0;
};

double PointSum(const VFontChar& record)
{
    double sum = 0.0;
    for (const auto& point : record.outline->points) {
        sum += double(point.x) + double(point.y);
    }
    return sum;
}

std::uint64_t PixelSum(const VFontBitmap& bitmap)
{
    std::uint64_t sum = 0;
    for (const auto value : bitmap.pixels) {
        sum += value;
    }
    return sum;
}

class Board {
public:
    void Publish(Published item)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            items.push_back(std::move(item));
        }
        ready.notify_one();
    }

    void Close()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            closed = true;
        }
        ready.notify_all();
    }

    // False once the board is closed and empty.
    bool Take(Published& item)
    {
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait(lock, [this] { return closed || !items.empty(); });
        if (items.empty()) {
            return false;
        }
        item = std::move(items.front());
        items.pop_front();
        return true;
    }

private:
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Published> items;
    bool closed = false;
};

// Reads a record the way a caller on another thread would, and checks it is
// whole: one edge per point, a bitmap of 2 x width x height bytes.
bool RecordIsIntact(const Published& item)
{
    bool intact = true;
    if (item.character != nullptr) {
        VFontChar copy(*item.character);
        VFontChar assigned = copy;
        assigned = *item.character;
        intact = intact && copy.outline == item.character->outline &&
                 assigned.metrics == item.character->metrics &&
                 copy.outline->edges.size() == copy.outline->points.size();
        intact = intact && PointSum(copy) == item.pointSum && copy.metrics->GetWidth() == item.width;
    }
    if (item.bitmap != nullptr) {
        VFontBitmap copy(*item.bitmap);
        intact = intact && copy.pixels == item.bitmap->pixels && PixelSum(copy) == item.pixelSum &&
                 copy.pixels.size() == 2 * static_cast<std::size_t>(copy.width) *
                                           static_cast<std::size_t>(copy.height);
    }
    return intact;
}

TEST(Concurrency, RecordsAndHandlesMoveBetweenThreadsWhileOneThreadUsesTheFont)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    auto library = std::make_unique<VFontLibraryFT>();
    std::shared_ptr<VFontFT> font = library->CreateFontFT(VelquinTest::kDejaVuSans, 0, 24);
    ASSERT_NE(font, nullptr);

    Board board;
    std::atomic<int> broken{0};
    std::atomic<int> seen{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // Each worker holds handle copies of its own, made here and copied,
        // assigned and released over there while the font is in use.
        workers.emplace_back([&board, &broken, &seen, fontCopy = *font, libraryCopy = *library] {
            std::vector<Published> kept;
            Published item;
            while (board.Take(item)) {
                VFontFT handle(fontCopy);
                VFontFT other = handle;
                other = fontCopy;
                VFontLibraryFT libraryHandle(libraryCopy);
                libraryHandle = libraryCopy;
                if (!RecordIsIntact(item)) {
                    ++broken;
                }
                ++seen;
                // Keep some records for a while, so that their last release
                // happens here rather than on the font's thread.
                kept.push_back(item);
                if (kept.size() > 16) {
                    kept.erase(kept.begin(), kept.begin() + 8);
                }
            }
        });
    }

    // This thread is the only one that calls into the font.
    int published = 0;
    for (int round = 0; round < 3; ++round) {
        for (wchar_t c = L'!'; c <= L'~'; ++c) {
            Published item;
            item.character = font->Decompose(c);
            item.bitmap = font->CreateCharBitmap(c, 24, 24);
            std::vector<vqk::Vector3> vertices;
            std::vector<unsigned int> indices;
            VFontFT::CharTo3DMesh(item.character, 64.0f, vertices, indices);
            if (item.character != nullptr) {
                item.pointSum = PointSum(*item.character);
                item.width = item.character->metrics->GetWidth();
            }
            if (item.bitmap != nullptr) {
                item.pixelSum = PixelSum(*item.bitmap);
            }
            board.Publish(std::move(item));
            ++published;
        }
        font->Update(0, 24 + 8 * (round + 1));
    }
    // The font and its library go first; the workers' copies close them.
    font.reset();
    library.reset();
    board.Close();
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(seen.load(), published);
    EXPECT_EQ(broken.load(), 0);
}

// Decomposes, meshes and renders the printable ASCII range of one font.
int UseOwnLibrary(const char* path, int pixelHeight)
{
    VFontLibraryFT library;
    std::shared_ptr<VFontFT> font = library.CreateFontFT(path, 0, pixelHeight);
    if (font == nullptr) {
        return -1;
    }
    int meshed = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (wchar_t c = L'!'; c <= L'~'; ++c) {
            std::shared_ptr<VFontChar> character = font->Decompose(c);
            std::vector<vqk::Vector3> vertices;
            std::vector<unsigned int> indices;
            if (VFontFT::CharTo3DMesh(character, 64.0f, vertices, indices) && !indices.empty()) {
                ++meshed;
            }
            VFontFT::CharTo3DSegements(character, 64.0f, vertices);
            font->CreateCharBitmap(c, 24, 24);
        }
        font->Update(0, pixelHeight * 2);
    }
    return meshed;
}

TEST(Concurrency, TwoLibrariesOnTwoThreadsAtOnce)
{
    VELQUIN_REQUIRE_FONT(VelquinTest::kDejaVuSans);
    VELQUIN_REQUIRE_FONT(VelquinTest::kLeagueSpartan);
    int first = 0;
    int second = 0;
    std::thread one([&first] { first = UseOwnLibrary(VelquinTest::kDejaVuSans, 20); });
    std::thread two([&second] { second = UseOwnLibrary(VelquinTest::kLeagueSpartan, 28); });
    one.join();
    two.join();
    // Every printable ASCII character but none has a visible shape in both fonts.
    EXPECT_GT(first, 150);
    EXPECT_GT(second, 150);
}

} // namespace
