#include "app/core/TrivialArray.h"

#include <gtest/gtest.h>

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

TEST(TrivialArray, MatchesAVectorThroughGrowthErasesResizesAndShrinks)
{
    std::mt19937 rng(5);
    TrivialArray<Item> array;
    std::vector<Item> model;
    for (int step = 0; step < 200000; ++step) {
        const unsigned op = rng() % 100;
        if (op < 85 || model.empty()) {
            const Item item{rng(), static_cast<std::uint32_t>(step)};
            array.push_back(item);
            model.push_back(item);
        } else if (op < 92) {
            array.pop_back();
            model.pop_back();
        } else if (op < 97) {
            const std::size_t at = rng() % model.size();
            array.erase(at);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (op < 99) {
            const std::size_t size = model.size() + rng() % 50;
            array.resize(size);
            model.resize(size);
        } else {
            array.shrink_to_fit();
        }
        if (step % 20000 == 0) {
            ASSERT_EQ(Contents(array), model) << "step " << step;
        }
    }
    ASSERT_EQ(array.size(), model.size());
    EXPECT_EQ(Contents(array), model);

    TrivialArray<Item> moved(std::move(array));
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(Contents(moved), model);
    moved.clear();
    moved.shrink_to_fit();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.begin(), moved.end());
}

} // namespace
