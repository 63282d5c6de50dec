#include "app/core/TrivialArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Item {
    std::uint64_t a = 0;
    std::uint32_t b = 0;
    bool operator==(const Item&) const = default;
};

std::vector<Item> Contents(const TrivialArray<Item>& array)
{
    return std::vector<Item>(array.begin(), array.end());
}

// Random steps against std::vector: the size climbs to a ceiling and drains back to near
// empty, over and over, so each cycle grows through several reallocations, erases anywhere,
// resizes up and down and shrinks. The ceiling of a few thousand items keeps an erase (a move
// of every item after it) cheap under the sanitizers; one ramp past 300,000 items then covers
// a large array.
TEST(TrivialArray, MatchesAVectorThroughGrowthErasesResizesAndShrinks)
{
    std::mt19937 rng(5);
    TrivialArray<Item> array;
    std::vector<Item> model;
    bool draining = false;
    int cycles = 0;
    for (int step = 0; step < 100000; ++step) {
        if (draining != (draining ? model.size() > 20 : model.size() > 3000)) {
            ASSERT_EQ(Contents(array), model) << "step " << step;
            cycles += draining;
            draining = !draining;
        }
        const unsigned op = rng() % 100;
        if (op < (draining ? 30u : 85u) || model.empty()) {
            const Item item{rng(), static_cast<std::uint32_t>(step)};
            array.push_back(item);
            model.push_back(item);
        } else if (op < (draining ? 60u : 92u)) {
            array.pop_back();
            model.pop_back();
        } else if (op < (draining ? 85u : 97u)) {
            const std::size_t at = rng() % model.size();
            array.erase(at);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (op < 99) {
            const std::size_t by = rng() % 50;
            const std::size_t size = draining ? model.size() - std::min(by, model.size()) : model.size() + by;
            array.resize(size);
            model.resize(size);
        } else {
            array.shrink_to_fit();
        }
        if (step % 500 == 0) {
            ASSERT_EQ(Contents(array), model) << "step " << step;
        }
    }
    EXPECT_GE(cycles, 10);
    ASSERT_EQ(array.size(), model.size());
    EXPECT_EQ(Contents(array), model);

    for (std::uint32_t i = 0; i < 300000; ++i) {
        const Item item{rng(), i};
        array.push_back(item);
        model.push_back(item);
    }
    // The front, the middle and the last item.
    for (const int where : {0, 1, 2}) {
        const std::size_t at = where == 0 ? 0 : where == 1 ? model.size() / 2 : model.size() - 1;
        array.erase(at);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    }
    array.resize(model.size() + 1000);
    model.resize(model.size() + 1000);
    ASSERT_EQ(Contents(array), model);
    array.resize(1000);
    model.resize(1000);
    array.shrink_to_fit();
    ASSERT_EQ(Contents(array), model);

    TrivialArray<Item> moved(std::move(array));
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(Contents(moved), model);
    moved.clear();
    moved.shrink_to_fit();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.begin(), moved.end());
}

} // namespace
