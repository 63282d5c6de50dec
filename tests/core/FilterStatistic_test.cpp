/*
 * Tests ComputeFilterStatistic, which sums the Sec, Min and Cost cells of view rows for each
 * listed indication, matched against the Type cell. The sums go into a TStatisticRow list that
 * ends with a total row. CountTableStatistic does the same over a whole record table. The bool
 * argument picks one of two modes: rebuild the list from the indications and drop types whose sums
 * are all zero, or fill the existing rows, such as those from FillStatisticRows, in place. A
 * failure comes back with Ok false and a message that names the bad row or record.
 */
#include "app/core/FilterStatistic.h"

#include "CellRows.h"
#include "FilterTestTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each added row has the twelve cells in record field order; only the type and the three sums vary
// between calls.
struct View : CellRows {
    void Add(std::string type, std::string sec, std::string min, std::string cost)
    {
        cells.push_back({"700", "2008.03.05 10:00:00", "911", "", "", type, sec, min, cost, "", "", ""});
    }
};

using Table = std::vector<std::vector<std::string>>;

// Reduces each row to its caption and three sum texts so that whole lists can be compared as
// tables.
Table Shown(const std::vector<TStatisticRow>& list)
{
    Table t;
    for (const TStatisticRow& r : list)
        t.push_back({r.Caption, r.Sec, r.Min, r.Cost});
    return t;
}

TEST(FilterStatisticTest, SumsPerTypeDropZeroRowsAndTotal)
{
    View view;
    view.Add("voice", "60", "1", "1.5");
    view.Add("SMS", "", "", "0.1");
    view.Add("voice", "30", "0.5", "0.5");
    view.Add("unknown", "100", "2", "5"); // a type that is no indication counts nowhere
    view.Add("Voice", "7", "7", "7");     // letter case matters
    view.Add("voice ", "7", "7", "7");    // so do blanks
    std::vector<TStatisticRow> list;
    const TStatisticResult r = ComputeFilterStatistic(list, true, {"voice", "SMS", "fax"}, "All", view.Source());
    ASSERT_TRUE(r.Ok) << r.Error;
    // Voice adds up to 60 + 30 = 90 s, 1 + 0.5 = 1.5 min and 1.5 + 0.5 = 2 cost. The empty SMS
    // cells show as 0, so the total cost is 2 + 0.1 = 2.1. The "unknown", "Voice" and "voice "
    // rows add nothing, and fax has no rows, so it is dropped.
    EXPECT_EQ(Shown(list),
              (Table{{"voice", "90", "1.5", "2"}, {"SMS", "0", "0", "0.1"}, {"All", "90", "1.5", "2.1"}}));
}

TEST(FilterStatisticTest, TypeWithOnlyZeroSumsIsDroppedAlthoughItHasRows)
{
    View view;
    view.Add("fax", "0", "", "0.00");
    view.Add("fax", "", "", "");
    view.Add("voice", "1", "", "");
    std::vector<TStatisticRow> list;
    ASSERT_TRUE(ComputeFilterStatistic(list, true, {"fax", "voice"}, "All", view.Source()).Ok);
    // "0", "0.00" and empty cells all sum to zero, so fax is dropped even though it has two rows.
    EXPECT_EQ(Shown(list), (Table{{"voice", "1", "0", "0"}, {"All", "1", "0", "0"}}));
}

TEST(FilterStatisticTest, EmptyViewLeavesTheTotalRowAlone)
{
    std::vector<TStatisticRow> list;
    ASSERT_TRUE(ComputeFilterStatistic(list, true, {"voice", "SMS"}, "All", View{}.Source()).Ok);
    // The total row is present even with no view rows.
    EXPECT_EQ(Shown(list), (Table{{"All", "0", "0", "0"}}));
}

TEST(FilterStatisticTest, NoIndicationsGiveOnlyTheTotalRow)
{
    View view;
    view.Add("voice", "60", "1", "1.5");
    std::vector<TStatisticRow> list;
    ASSERT_TRUE(ComputeFilterStatistic(list, true, {}, "All", view.Source()).Ok);
    // With no indications nothing matches, so the voice row's sums reach neither a type row nor
    // the total.
    EXPECT_EQ(Shown(list), (Table{{"All", "0", "0", "0"}}));
}

TEST(FilterStatisticTest, SharedIndicationIsListedAndCountedOnce)
{
    // Two codes with the indication "voice": the total must not hold its sums twice.
    View view;
    view.Add("voice", "60", "1", "1.5");
    view.Add("SMS", "", "", "0.1");
    std::vector<TStatisticRow> list;
    ASSERT_TRUE(ComputeFilterStatistic(list, true, {"voice", "SMS", "voice"}, "All", view.Source()).Ok);
    // The repeated "voice" yields one row, and the total cost is 1.5 + 0.1 = 1.6, not 3.1.
    EXPECT_EQ(Shown(list),
              (Table{{"voice", "60", "1", "1.5"}, {"SMS", "0", "0", "0.1"}, {"All", "60", "1", "1.6"}}));
}

TEST(FilterStatisticTest, ManyIndicationsHaveNoRowLimit)
{
    View view;
    std::vector<std::string> indications;
    for (int i = 0; i < 300; ++i) {
        indications.push_back("type" + std::to_string(i));
        view.Add(indications.back(), "1", "1", "1");
    }
    std::vector<TStatisticRow> list;
    ASSERT_TRUE(ComputeFilterStatistic(list, true, indications, "All", view.Source()).Ok);
    // 300 type rows plus the total; each type adds 1 to every sum, so each total is 300.
    ASSERT_EQ(list.size(), 301u);
    EXPECT_EQ(list[299].Caption, "type299");
    EXPECT_EQ(Shown({list.back()}), (Table{{"All", "300", "300", "300"}}));
}

TEST(FilterStatisticTest, WithoutRebuildZeroRowsStayAndCaptionsAreKept)
{
    View view;
    view.Add("voice", "60", "1", "1.5");
    std::vector<TStatisticRow> list = FillStatisticRows({"fax", "voice"}, "Total");
    // Without a rebuild the indications are ignored, fax keeps its zero row, and the "Total"
    // caption stays instead of "All".
    ASSERT_TRUE(ComputeFilterStatistic(list, false, {"ignored"}, "All", view.Source()).Ok);
    EXPECT_EQ(Shown(list),
              (Table{{"fax", "0", "0", "0"}, {"voice", "60", "1", "1.5"}, {"Total", "60", "1", "1.5"}}));
}

TEST(FilterStatisticTest, BadNumberStopsAfterTheRowsBeforeIt)
{
    View view;
    view.Add("voice", "60", "1", "1.5");
    view.Add("SMS", "", "", "abc");
    view.Add("fax", "5", "", "");
    std::vector<TStatisticRow> list = FillStatisticRows({"voice", "SMS", "fax"}, "All");
    list[2].Sec = "old";
    list[3].Sec = "old";
    // The "old" texts mark which cells the failing call overwrote.
    const TStatisticResult r = ComputeFilterStatistic(list, false, {}, "All", view.Source());
    EXPECT_FALSE(r.Ok);
    // Rows are counted from 1, so "abc" is in row 2. The voice row is filled and SMS is cleared,
    // while fax and the total keep "old", so nothing after the bad row is written.
    EXPECT_EQ(r.Error, "\"abc\" is not a valid number in row 2");
    EXPECT_EQ(
        Shown(list),
        (Table{{"voice", "60", "1", "1.5"}, {"SMS", "", "", ""}, {"fax", "old", "", ""}, {"All", "old", "", ""}}));
}

TEST(FilterStatisticTest, BadNumberOfAnUnlistedTypeIsNeverRead)
{
    View view;
    view.Add("raw", "x", "y", "z");
    view.Add("voice", "1", "", "");
    std::vector<TStatisticRow> list;
    // Parsing "x" would fail, so success shows that cells of a type not listed are never read as
    // numbers.
    ASSERT_TRUE(ComputeFilterStatistic(list, true, {"voice"}, "All", view.Source()).Ok);
    EXPECT_EQ(Shown(list), (Table{{"voice", "1", "0", "0"}, {"All", "1", "0", "0"}}));
}

TEST(CountTableStatisticTest, SumsTheRecordsOfTheWholeTable)
{
    using filtertest::Rec;
    filtertest::RecordTable t({
        Rec{"700", "2008.03.05 10:00:00", "1", "", "", "voice", "60", "1", "1.5", "", "", ""},
        Rec{"800", "2008.03.05 10:00:01", "2", "", "", "SMS", "", "", "0.1", "", "", ""},
        Rec{"700", "2008.03.05 10:00:02", "3", "", "", "voice", "30", "0.5", "0.5", "", "", ""},
    });
    std::vector<TStatisticRow> list;
    // The same records as the first view test give the same sums.
    ASSERT_TRUE(CountTableStatistic(list, true, {"voice", "SMS", "fax"}, "All", t.Table).Ok);
    EXPECT_EQ(Shown(list),
              (Table{{"voice", "90", "1.5", "2"}, {"SMS", "0", "0", "0.1"}, {"All", "90", "1.5", "2.1"}}));

    // A text that is no number names its record, as the counts do.
    filtertest::RecordTable bad({
        Rec{"700", "2008.03.05 10:00:00", "1", "", "", "voice", "60", "1", "1.5", "", "", ""},
        Rec{"700", "2008.03.05 10:00:01", "S700", "", "", "voice", "0.00", "0.00", ":30.00", "", "", ""},
    });
    // Records are counted from 1; ":30.00" fails because it is not a number.
    EXPECT_EQ(CountTableStatistic(list, true, {"voice"}, "All", bad.Table).Error,
              "\":30.00\" is not a valid number in record 2");

    filtertest::RecordTable empty({});
    ASSERT_TRUE(CountTableStatistic(list, true, {"voice"}, "All", empty.Table).Ok);
    // An empty table leaves only a zero total row.
    EXPECT_EQ(Shown(list), (Table{{"All", "0", "0", "0"}}));
}

} // namespace
