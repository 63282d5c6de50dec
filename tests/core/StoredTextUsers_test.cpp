// Every comparison of stored texts against the one table of cases.
#include "app/core/Counts.h"
#include "app/core/FilterEngine.h"
#include "app/core/FilterPanel.h"
#include "app/core/FilterStatistic.h"
#include "app/core/NameValueLookup.h"
#include "app/core/RecordFills.h"
#include "app/core/ServiceID.h"
#include "app/core/StoredText.h"

#include "CellRows.h"
#include "tests/core/FilterTestTable.h"
#include "tests/core/StoredTextCases.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The table is the oracle. The two-argument comparison must match SameNoCase, the comparison with
// "ё" as "е" must match SameYoAsYe, and equal UTF-8 conversions must match SameText.
TEST(StoredTextUsers, TheRuleItself)
{
    for (const TStoredTextCase& c : StoredTextCases()) {
        EXPECT_EQ(SameStoredTextNoCase(c.A, c.B), c.SameNoCase) << c.Note;
        EXPECT_EQ(SameStoredTextNoCase(c.A, c.B, true), c.SameYoAsYe) << c.Note;
        EXPECT_EQ(StoredTextToUtf8(c.A) == StoredTextToUtf8(c.B), c.SameText) << c.Note;
    }
}

TEST(StoredTextUsers, NameValueLookupBothWays)
{
    for (const TStoredTextCase& c : StoredTextCases()) {
        const TNameValueLookup a({"[Abonents]", c.A + "=Name"});
        const TNameValueLookup b({"[Abonents]", c.B + "=Name"});
        // A lookup keyed by one text finds the value by the other exactly when they match without
        // case, in both directions, and FoldNameKey must agree.
        EXPECT_EQ(a.Find(c.B), c.SameNoCase ? "Name" : "") << c.Note;
        EXPECT_EQ(b.Find(c.A), c.SameNoCase ? "Name" : "") << c.Note;
        EXPECT_EQ(FoldNameKey(c.A) == FoldNameKey(c.B), c.SameNoCase) << c.Note;
    }
}

TEST(StoredTextUsers, MostFrequentCountsOneValueOnce)
{
    for (const TStoredTextCase& c : StoredTextCases()) {
        // Two of "zzz" against A and B: A wins the tie only when B counts as A.
        TMostFrequent counter;
        for (const std::string& value : {c.A, std::string("zzz"), c.B, std::string("zzz")})
            counter.Add(value);
        // When B counts as A, the result is A, the spelling added first, not B. FoldCountsKey must
        // give one key for both texts exactly then.
        EXPECT_EQ(counter.Result(), c.SameNoCase ? c.A : "zzz") << c.Note;
        EXPECT_EQ(FoldCountsKey(c.A) == FoldCountsKey(c.B), c.SameNoCase) << c.Note;
    }
}

TEST(StoredTextUsers, ServiceIdentifiersInTheFilter)
{
    for (const TStoredTextCase& c : StoredTextCases()) {
        // Identifier lists use the looser rule where "ё" equals "е", checked by looking up each
        // text in a list holding the other.
        const bool both =
            TServiceIdentifiers("1#" + c.A).Contains(c.B) && TServiceIdentifiers(c.B + "#2").Contains(c.A);
        EXPECT_EQ(both, c.SameYoAsYe) << c.Note;
    }
}

TEST(StoredTextUsers, AddingAndDeletingServiceIdentifiers)
{
    for (const TStoredTextCase& c : StoredTextCases()) {
        // Adding and deleting follow the same looser rule as the filter's identifier lookup.
        const bool addRefused = AddServiceID(c.B, "1#" + c.A) == "1#" + c.A && AddServiceID(c.A, c.B) == c.B;
        EXPECT_EQ(addRefused, c.SameYoAsYe) << c.Note;
        EXPECT_EQ(DeleteServiceID(c.B, "1#" + c.A + "#2") == "1#2", c.SameYoAsYe) << c.Note;
    }
}

TEST(StoredTextUsers, OwnerSortKeepsEqualItemsInTheirOrder)
{
    for (const TStoredTextCase& c : StoredTextCases()) {
        // Equal items keep their input order whichever comes first. For different items one of the
        // two orders must come back swapped, so keptBothWays is then false.
        const bool keptBothWays = OwnerItemsOrder({c.A, c.B}) == std::vector<std::size_t>{0, 1}
            && OwnerItemsOrder({c.B, c.A}) == std::vector<std::size_t>{0, 1};
        EXPECT_EQ(keptBothWays, c.SameNoCase) << c.Note;
    }
}

TEST(StoredTextUsers, StatisticTakesTheSameTextInEitherEncoding)
{
    for (const TStoredTextCase& c : StoredTextCases()) {
        // The caption as the interface holds it, one filter-view row of Type B.
        std::array<std::string, 12> row{
            "700", "2008.01.01 00:00:00", "911", "", "1", c.B, "5", "1", "0.5", "0", "0.5", ""};
        CellRows view;
        view.cells.emplace_back(row.begin(), row.end());
        std::vector<TStatisticRow> list;
        ASSERT_TRUE(ComputeFilterStatistic(list, true, {StoredTextToUtf8(c.A)}, "All", view).Ok) << c.Note;
        // Only the very same text matches the caption. Then a second entry is added, and the last
        // entry's Sec is the row's "5"; otherwise it stays "0".
        EXPECT_EQ(list.size(), c.SameText ? 2u : 1u) << c.Note;
        EXPECT_EQ(list.back().Sec, c.SameText ? "5" : "0") << c.Note;
    }
}

// Discards the progress reports of the fill functions.
struct NoSink : TFillSink {
    void RecordDone(std::int64_t, std::int64_t) override {}
};

// Each test table holds one record, so the first record's Type is the result.
std::string TypeOfTheRecord(TDbf& table)
{
    table.First();
    return table.FieldByName("Type").AsString();
}

TEST(StoredTextUsers, ReturnAndChangeOfCodesTypes)
{
    for (const TStoredTextCase& c : StoredTextCases()) {
        filtertest::Rec record;
        record.Type = c.B;
        NoSink sink;
        {
            // Back to the code: the indication is found without regard to case.
            filtertest::RecordTable t({record});
            // ReturnCodesTypes matches the type text without regard to case and puts back the code
            // 7 from the line "7=" plus A.
            ReturnCodesTypes(t.Table, {"7=" + c.A}, sink);
            EXPECT_EQ(TypeOfTheRecord(t.Table), c.SameNoCase ? "7" : c.B) << c.Note;
        }
        {
            // One text for another: the same text, letter case counting.
            filtertest::RecordTable t({record});
            // ChangeCodesTypes replaces B by X only when B is the very same text as A, letter case
            // counting, in either encoding.
            ChangeCodesTypes(t.Table, 1, StoredTextToUtf8(c.A), "X", sink);
            EXPECT_EQ(TypeOfTheRecord(t.Table), c.SameText ? "X" : c.B) << c.Note;
        }
    }
}

} // namespace
