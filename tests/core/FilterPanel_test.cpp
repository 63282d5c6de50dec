/*
 * Checks three things used by the filter panel: how two texts are ordered, which index tag gets
 * chosen, and how owner items are sorted. Each parameterised case gives two texts and the expected
 * sign of their comparison. The test runs each case in both argument orders. The tag and sort
 * tests call free functions directly and share no state.
 */
#include "app/core/FilterPanel.h"

#include "tests/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collapses any comparison result to -1, 0 or 1, so the expectations hold whatever size of value
// CompareFilterViewText returns; for example, Sign(-7) is 0 - 1 = -1.
int Sign(int v)
{
    return (v > 0) - (v < 0);
}

struct CompareCase {
    const char* a;
    const char* b;
    int expected;
};

// gtest takes each instantiated case's name from this via NameFromPrintTo; the middle word comes
// from the sign of the expected result.
void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << CaseName(c.a, c.expected < 0 ? "Before" : c.expected > 0 ? "After" : "Equals", c.b);
}

class FilterViewCompareTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(FilterViewCompareTest, PlainTextOrder)
{
    const CompareCase& c = GetParam();
    EXPECT_EQ(Sign(CompareFilterViewText(c.a, c.b)), c.expected) << "'" << c.a << "' vs '" << c.b << "'";
    // Swapping the arguments must negate the sign; for the equal cases 0 stays 0.
    EXPECT_EQ(Sign(CompareFilterViewText(c.b, c.a)), -c.expected) << "'" << c.b << "' vs '" << c.a << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterViewCompareTest,
    ::testing::Values(CompareCase{"100", "20", -1}, // numbers sort as texts
                      CompareCase{"10", "9", -1},
                      CompareCase{"abc", "ABC", 0}, // Latin letters without regard to case
                      CompareCase{"abc", "ABD", -1}, CompareCase{"a", "ab", -1}, // a beginning sorts first
                      CompareCase{"", "a", -1}, CompareCase{"", "", 0},
                      CompareCase{"a", "_", -1}, // letters compare as capitals: "A" (0x41) before "_" (0x5F)
                      CompareCase{"Z", "[", -1},
                      CompareCase{"\xE0", "\xC0", 1}, // Cyrillic letters by their byte values
                      CompareCase{"2008.03.05 10:00:00", "2008.03.05 09:00:00", 1}),
    NameFromPrintTo());

// The result is "DateTime" whenever either flag is true; only two false flags give "Owner".
TEST(FilterIndexTest, DateTimeWhenForcedOrDateChecked)
{
    EXPECT_EQ(FilterIndexTagName(false, false), "Owner");
    EXPECT_EQ(FilterIndexTagName(false, true), "DateTime");
    EXPECT_EQ(FilterIndexTagName(true, false), "DateTime");
    EXPECT_EQ(FilterIndexTagName(true, true), "DateTime");
}

TEST(SortOwnerItemsTest, SortsKeepingDuplicates)
{
    std::vector<std::string> items{"B", "A", "A"};
    SortOwnerItems(items);
    EXPECT_EQ(items, (std::vector<std::string>{"A", "A", "B"}));

    // Duplicates stay, "A" and "a" compare equal without regard to case, and the expected result
    // keeps "A" ahead of "a" as in the input.
    std::vector<std::string> numbers{"9031234567", "700062", "b", "A", "9031234567", "a"};
    SortOwnerItems(numbers);
    EXPECT_EQ(numbers, (std::vector<std::string>{"700062", "9031234567", "9031234567", "A", "a", "b"}));

    // windows-1251 "Б", "а", "А": Cyrillic letters without regard to case too.
    std::vector<std::string> cyrillic{"\xC1", "\xE0", "\xC0"};
    // Gives the positions of the items in sorted order instead of moving them: {1, 2, 0} puts item
    // 1 first, then item 2, then item 0. The two items that differ only in case keep their input
    // order.
    EXPECT_EQ(OwnerItemsOrder(cyrillic), (std::vector<std::size_t>{1, 2, 0}));
    SortOwnerItems(cyrillic);
    EXPECT_EQ(cyrillic, (std::vector<std::string>{"\xE0", "\xC0", "\xC1"}));
    // An empty list gives an empty order.
    EXPECT_TRUE(OwnerItemsOrder({}).empty());
}

} // namespace
