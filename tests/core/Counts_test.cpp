/*
 * Tests the counting code. TMostFrequent picks the most frequent value, ignoring case and letting
 * the first met win ties. CountRows sums and picks over filter-view rows, and CountTable does the
 * same over a record table in its index order. Both report a text that is not a number. Also
 * covered are the abonent-name lookup for the most frequent number and the height of the counts
 * row.
 */
#include "app/core/Counts.h"

#include "CellRows.h"
#include "FilterTestTable.h"
#include "tests/CaseName.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using filtertest::Rec;
using filtertest::RecordTable;

namespace {

// ---------------------------------------------------------------------------------------------
// The most frequent value.

struct FrequentCase {
    std::vector<std::string> values;
    std::string expected;
};

// Builds the test name from the values joined by "_", or "NoValue" for none, then "_Gives_" and
// the expected result. NameFromPrintTo uses it.
void PrintTo(const FrequentCase& c, std::ostream* os)
{
    std::string values;
    for (const std::string& v : c.values)
        values += (values.empty() ? "" : "_") + NamePart(v);
    *os << (values.empty() ? "NoValue" : values) << "_Gives_" << NamePart(c.expected);
}

class MostFrequentTest : public ::testing::TestWithParam<FrequentCase> {};

TEST_P(MostFrequentTest, FirstMetWinsTiesCaseIgnored)
{
    TMostFrequent counter;
    for (const std::string& v : GetParam().values)
        counter.Add(v);
    EXPECT_EQ(counter.Result(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MostFrequentTest,
    ::testing::Values(FrequentCase{{"A", "B", "B", "A"}, "A"}, // a tie: A was met first
                      FrequentCase{{"B", "A", "A"}, "A"},      // a later value wins with more
                      FrequentCase{{"A", "B", "B", "A", "B"}, "B"},
                      FrequentCase{{"voice", "Voice", "SMS"}, "voice"}, // one value, first spelling shown
                      FrequentCase{{"SMS", "Voice", "voice"}, "Voice"},
                      FrequentCase{{"", "", ""}, ""}, // empty texts are not counted
                      FrequentCase{{"", "x", ""}, "x"}, FrequentCase{{}, ""},
                      // windows-1251: "Голос" and "голос" are one value; "ёж" and "еж" are two.
                      FrequentCase{{"\xE3\xEE\xEB\xEE\xF1", "\xC3\xCE\xCB\xCE\xD1", "SMS", "SMS", "x"},
                                   "\xE3\xEE\xEB\xEE\xF1"},
                      FrequentCase{{"\xB8\xE6", "\xE5\xE6", "\xE5\xE6"}, "\xE5\xE6"},
                      FrequentCase{{"\xB8\xE6", "\xA8\xE6", "\xE5\xE6"}, "\xB8\xE6"},
                      // UTF-8: "Голос" and "голос" are one value; "Ш" and "и" stay two.
                      FrequentCase{{"\xD0\x93\xD0\xBE\xD0\xBB", "\xD0\xB3\xD0\xBE\xD0\xBB", "a", "a"},
                                   "\xD0\x93\xD0\xBE\xD0\xBB"},
                      FrequentCase{{"\xD0\xA8", "\xD0\xB8", "\xD0\xB8"}, "\xD0\xB8"}),
    NameFromPrintTo());

// ---------------------------------------------------------------------------------------------
// Counting rows of the filter view.

struct Rows : CellRows {
    using CellRows::CellRows;
};

// Cells 6 to 10 are the five totals (seconds, minutes, cost, the "mtp" column and the "all"
// column), and cell 11 is roaming. Totals[0] to Totals[4] follow that order.
std::vector<std::string> ViewRow(std::string number, std::string code, std::string type, std::string sec,
                                 std::string min, std::string cost, std::string mtp, std::string all,
                                 std::string roaming)
{
    return {"700", "2008.03.05 10:00:00", number, "", code, type, sec, min, cost, mtp, all, roaming};
}

TEST(CountRowsTest, TotalsSkipEmptyTextsAndUseSevenDigits)
{
    Rows rows{{
        ViewRow("A", "1", "voice", "60", "1", "0.10", "1234567.8", "", "R1"),
        ViewRow("B", "2", "Voice", "", "", "0.20", "0", "", "R2"),
        ViewRow("B", "2", "SMS", "30.5", "0.5", "", "0.4", "1e-5", "r2"),
        ViewRow("A", "", "sms", "", "", "", "", "", "R1"),
    }};
    const TCountsResult r = CountRows(rows.Source());
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Values.Totals[0], "90.5"); // Sec 60, empty, 30.5
    EXPECT_EQ(r.Values.Totals[1], "1.5");
    // Plain doubles would give 0.30000000000000004. Seven significant digits print 0.3.
    EXPECT_EQ(r.Values.Totals[2], "0.3");     // 0.10 + 0.20 in seven digits
    // 1234567.8 + 0 + 0.4 = 1234568.2, and seven significant digits drop the fraction.
    EXPECT_EQ(r.Values.Totals[3], "1234568"); // rounded to seven significant digits
    EXPECT_EQ(r.Values.Totals[4], "1E-5");
    EXPECT_EQ(r.Values.Number, "A"); // A, B, B, A: A met first
    EXPECT_EQ(r.Values.Code, "2");
    // voice and Voice count as one value against SMS and sms; it is a 2 to 2 tie, and the spelling
    // met first is shown.
    EXPECT_EQ(r.Values.Type, "voice");
    EXPECT_EQ(r.Values.Roaming, "R1"); // R1 and R2/r2 twice each: R1 met first
}

TEST(CountRowsTest, EmptyColumnGivesEmptyCellAndZeroTotals)
{
    Rows rows{{ViewRow("", "", "", "", "", "", "", "", "")}};
    const TCountsResult r = CountRows(rows.Source());
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Values.Number, "");
    EXPECT_EQ(r.Values.Totals[0], "0");
}

TEST(CountRowsTest, TextThatIsNoNumberStopsWithTheReason)
{
    Rows rows{{ViewRow("A", "", "", "60", "", "", "", "", ""), ViewRow("A", "", "", "1,5", "", "", "", "", "")}};
    const TCountsResult r = CountRows(rows.Source());
    EXPECT_FALSE(r.Ok);
    // A comma is not taken as a decimal point. The error quotes the offending text.
    EXPECT_NE(r.Error.find("\"1,5\""), std::string::npos) << r.Error;
}

// ---------------------------------------------------------------------------------------------
// Counting the record table.

TEST(CountTableTest, OnePassOverAllRecordsEndsOnTheLast)
{
    RecordTable t({
        Rec{"700", "2008.03.05 10:00:03", "911", "", "C1", "voice", "60", "1", "1.50", "0.00", "1.50", ""},
        Rec{"700", "2008.03.05 10:00:01", "922", "", "C2", "SMS", "", "", "0.10", "0.00", "0.10", "Roam"},
        Rec{"800", "2008.03.05 10:00:02", "922", "", "c2", "sms", "30", "0.5", "0.75", "0.00", "0.75", "Roam"},
    });
    // The DateTime index sets the walking order: record 2 (10:00:01), then 3, then 1.
    t.Table.SetIndexName("DateTime");
    const TCountsResult r = CountTable(t.Table);
    ASSERT_TRUE(r.Ok) << r.Error;
    // Seconds 60 + 30 = 90, minutes 1 + 0.5 = 1.5, cost 1.50 + 0.10 + 0.75 = 2.35, "mtp" 0, and
    // "all" again 2.35.
    EXPECT_EQ(r.Values.Totals, (std::array<std::string, 5>{"90", "1.5", "2.35", "0", "2.35"}));
    EXPECT_EQ(r.Values.Number, "922");
    EXPECT_EQ(r.Values.Code, "C2"); // met first in DateTime order
    EXPECT_EQ(r.Values.Type, "SMS");
    EXPECT_EQ(r.Values.Roaming, "Roam");
    EXPECT_EQ(t.Table.RecNo(), 1); // the last record in DateTime order
}

TEST(CountTableTest, SingleStepsAgreeWithTheOnePassCount)
{
    RecordTable t({
        Rec{"700", "2008.03.05 10:00:03", "911", "", "C1", "voice", "60", "1", "1.50", "0.00", "1.50", "R"},
        Rec{"700", "2008.03.05 10:00:01", "922", "", "c1", "SMS", "", "", "0.10", "0.00", "0.10", ""},
        Rec{"800", "2008.03.05 10:00:02", "922", "", "C2", "sms", "30", "0.5", "0.75", "0.00", "0.75", "r"},
    });
    // In Owner order the records run 700, 700, 800. So "C1" (first) and "c1" join to win with two
    // counts, and "SMS" beats "voice".
    t.Table.SetIndexName("Owner");
    const TCountsResult all = CountTable(t.Table);
    ASSERT_TRUE(all.Ok);
    EXPECT_EQ(SumTableTotals(t.Table), all.Values.Totals);
    EXPECT_EQ(MostFrequentFieldValue(t.Table, 2), all.Values.Number);
    EXPECT_EQ(MostFrequentFieldValue(t.Table, 4), "C1");
    EXPECT_EQ(MostFrequentFieldValue(t.Table, 5), "SMS");
    EXPECT_EQ(MostFrequentFieldValue(t.Table, 11), "R");
    // Field 12 is past the twelve fields 0 to 11, and the call throws instead of returning empty.
    EXPECT_THROW(MostFrequentFieldValue(t.Table, 12), std::out_of_range);

    Rows rows{
        {ViewRow("A", "1", "t", "1", "2", "3", "4", "5", ""), ViewRow("B", "1", "t", "x", "", "", "", "", "")}};
    // Column 1 gives the number and column 3 the code here, one less than their cell positions in
    // ViewRow.
    EXPECT_EQ(MostFrequentColumnValue(rows.Source(), 1), "A");
    EXPECT_EQ(MostFrequentColumnValue(rows.Source(), 3), "1");
    // The "x" in the seconds cell makes the sum throw. Once that row is removed, the single row's
    // totals come back as its own texts.
    EXPECT_THROW(SumFilterViewTotals(rows.Source()), std::runtime_error);
    rows.cells.pop_back();
    EXPECT_EQ(SumFilterViewTotals(rows.Source()), (std::array<std::string, 5>{"1", "2", "3", "4", "5"}));
}

TEST(CountTableTest, TableWithoutTheLastFieldsIsReported)
{
    RecordTable t({Rec{"700", "", "911", "", "", "", "1", "", "", "", "", ""}}, 10);
    // CountTable turns the missing fields into Ok false with a message, while SumTableTotals lets
    // out_of_range escape.
    const TCountsResult r = CountTable(t.Table);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.empty());
    EXPECT_THROW(SumTableTotals(t.Table), std::out_of_range);
}

TEST(CountTableTest, BadNumberInTheTableIsReported)
{
    RecordTable t({Rec{"700", "", "911", "", "", "", "1:00", "", "", "", "", ""}});
    const TCountsResult r = CountTable(t.Table);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find("1:00"), std::string::npos);
}

// The stop names where the text is: the record's number in the file (as the
// record counter shows it), whatever the order; in the filter view, the row.
TEST(CountTableTest, BadNumberNamesItsRecordOrRow)
{
    RecordTable t({
        Rec{"700", "2009.01.03 10:00:00", "911", "", "", "", "60", "1", "1.00", "0.00", "1.00", ""},
        Rec{"700", "2009.01.01 10:00:00", "911", "", "", "", "60", "1", "1.00", "0.00", "1.00", ""},
        Rec{"700", "2009.01.02 00:00:01", "S700", "", "", "", "0.00", "0.00", ":30.00", "0.00", ":30.00", ""},
    });
    t.Table.SetIndexName("DateTime");
    const TCountsResult r = CountTable(t.Table);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, "\":30.00\" is not a valid number in record 3");

    Rows rows{
        {ViewRow("A", "", "", "60", "", "", "", "", ""), ViewRow("A", "", "", "", "", ":30.00", "", "", "")}};
    EXPECT_EQ(CountRows(rows.Source()).Error, "\":30.00\" is not a valid number in row 2");
}

TEST(CountTableTest, EmptyTableCountsNothing)
{
    RecordTable t({});
    const TCountsResult r = CountTable(t.Table);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Values.Number, "");
    EXPECT_EQ(r.Values.Totals[4], "0");
}

// ---------------------------------------------------------------------------------------------
// The name beside the most frequent number.

class CountsNameTest : public ::testing::Test {
protected:
    // Combining the random seed and the test name gives each test its own directory. SetUp creates
    // it and TearDown removes it with everything in it.
    std::filesystem::path dir = std::filesystem::temp_directory_path()
        / ("vostrel-counts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())
           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& bytes)
    {
        const std::string path = (dir / "abonents.dat").string();
        // The bytes are written in binary, so the "\r\n" endings and windows-1251 bytes reach the
        // file as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(CountsNameTest, FirstMatchingLineGivesTheName)
{
    const std::string path =
        Write("; Ralvint v.2.3.3.68,  "
              "(39000)\r\n[Abonents]\r\n911=\r\nAb12=Ann\r\nab12=Bob\r\n922=\xC8\xE2\xE0\xED\r\n");
    bool exists = false;
    EXPECT_EQ(FindCountsAbonentName(path, true, "AB12", exists), "Ann"); // case ignored, first line wins
    EXPECT_TRUE(exists);
    EXPECT_EQ(FindCountsAbonentName(path, true, "911", exists), ""); // an empty name is no name
    EXPECT_EQ(FindCountsAbonentName(path, true, "933", exists), "");
    // The "[Abonents]" line has no "=", so it never matches, even when the wanted number equals
    // the whole line.
    EXPECT_EQ(FindCountsAbonentName(path, true, "[Abonents]", exists), "");
    // Without SaveFileInUTF8 the book is windows-1251: "Иван" comes out as UTF-8.
    EXPECT_EQ(FindCountsAbonentName(path, false, "922", exists), "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD");
}

TEST_F(CountsNameTest, MissingBookIsReported)
{
    bool exists = true;
    // With no file, the name is empty and exists is set to false, overwriting its true value.
    EXPECT_EQ(FindCountsAbonentName((dir / "abonents.dat").string(), true, "911", exists), "");
    EXPECT_FALSE(exists);
}

// ---------------------------------------------------------------------------------------------

struct HeightCase {
    int fontSize, countsHeight;
    bool use;
    int expected;
};

void PrintTo(const HeightCase& c, std::ostream* os)
{
    *os << "Font" << c.fontSize << "_Counts" << c.countsHeight << (c.use ? "_Fixed" : "_FollowsFont") << "_Gives"
        << c.expected;
}

class CountsHeightTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(CountsHeightTest, FollowsTheFontUnlessFixed)
{
    const HeightCase& h = GetParam();
    // When fixed, the stored height is returned unchanged. Otherwise font 10 gives 42 and font 9
    // gives 41, while fonts 8 and 6 give the stored 36.
    EXPECT_EQ(CountsRowHeight(h.fontSize, h.countsHeight, h.use), h.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CountsHeightTest,
                         ::testing::Values(HeightCase{10, 36, false, 42}, HeightCase{8, 36, false, 36},
                                           HeightCase{6, 36, false, 36}, HeightCase{9, 36, false, 41},
                                           HeightCase{10, 50, true, 50}, HeightCase{8, 50, true, 50}),
                         NameFromPrintTo());

} // namespace
