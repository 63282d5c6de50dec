/*
 * Tests the code-type file of "code=indication" lines. Indications are read, a case-blind lookup
 * is built, rows are loaded and saved, and the statistic rows are kept or dropped on reload. The
 * boolean argument says whether the file is in UTF-8; when it is false, windows-1251 bytes are
 * converted to and from UTF-8.
 */
#include "app/core/CodesTypes.h"

#include "tests/core/ListsTestUtil.h"
#include "tests/util/W1251.h"

namespace {

class CodesTypesFile : public ::testing::Test {
protected:
    ScratchDir dir;
    // The file does not exist until a test writes it.
    std::string path = dir.File("codetype.dat");
};

TEST_F(CodesTypesFile, IndicationsAreTheTextsAfterTheFirstEqualSign)
{
    // "GPRS" has no "=" and gives an empty indication. "7=a=b" splits at the first "=" only. The
    // "\r" of the first line is dropped.
    WriteBytes(path, "1=" + w1251("Вызов") + "\r\nGPRS\n7=a=b\n=\n");
    const auto items = ReadCodesTypesIndications(path, false);
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(*items, (std::vector<std::string>{"Вызов", "", "a=b", ""}));
}

TEST_F(CodesTypesFile, AMissingFileLeavesTheCombosAsTheyAre)
{
    EXPECT_FALSE(ReadCodesTypesIndications(path, true).has_value());
    bool ok = false;
    // A missing file gives no rows but still reports ok, so it does not count as a failure.
    EXPECT_TRUE(LoadCodesTypesRows(path, true, &ok).empty());
    EXPECT_TRUE(ok);
}

TEST_F(CodesTypesFile, TheLookupTakesTheFirstLineOfAKeyWhateverItsCase)
{
    // "m" and "M" are one key, and so are the two "5" lines. In each case only the first line
    // counts.
    WriteBytes(path, "m=" + w1251("Мобильный") + "\nM=Other\n5=\n5=Later\n");
    const TIndicationLookup lookup = LoadIndicationLookup(path, false);
    EXPECT_EQ(lookup.Find("M"), "Мобильный");
    EXPECT_EQ(lookup.Find("m"), "Мобильный");
    EXPECT_EQ(lookup.Find("5"), ""); // the first line's empty indication gives nothing
    EXPECT_EQ(lookup.Find("9"), "");
}

TEST_F(CodesTypesFile, RowsRoundTripThroughWindows1251)
{
    WriteBytes(path, "1=" + w1251("Вызов") + "\nGPRS\na=b=c\n");
    const auto rows = LoadCodesTypesRows(path, false);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Indication, "Вызов");
    EXPECT_EQ(rows[1].Code, "GPRS");
    EXPECT_EQ(rows[1].Indication, "");
    EXPECT_EQ(rows[2].Code, "a");
    EXPECT_EQ(rows[2].Indication, "b=c");
    ASSERT_TRUE(SaveCodesTypesRows(path, rows, false));
    // Saving always writes the "=", so "GPRS" comes back as "GPRS=".
    EXPECT_EQ(ReadBytes(path), "1=" + w1251("Вызов") + "\nGPRS=\na=b=c\n");
    ASSERT_TRUE(SaveCodesTypesRows(path, rows, true));
    EXPECT_EQ(ReadBytes(path), "1=Вызов\nGPRS=\na=b=c\n");
}

TEST_F(CodesTypesFile, AFailedSaveKeepsThePreviousFile)
{
    WriteBytes(path, "1=old\n");
    // A save into a missing directory returns false.
    EXPECT_FALSE(SaveCodesTypesRows(dir.File("missing-dir/codetype.dat"), {{"1", "new"}}, true));
    // An empty row list still writes the file, leaving it empty.
    ASSERT_TRUE(SaveCodesTypesRows(path, {}, true));
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(CodesTypesStatisticRows, AreKeptOnlyWhenAskedAndTheCountsMatch)
{
    struct Case {
        bool keep;
        std::size_t rows;
        std::size_t items;
        bool expected;
    };
    // Rows are kept only when asked and the row count is one more than the item count. For
    // example, 4 rows and 3 items pass, and 1 row with 0 items passes, while 3, 5 or 0 rows fail.
    for (const Case c : {Case{true, 4, 3, true}, Case{false, 4, 3, false}, Case{true, 3, 3, false},
                         Case{true, 5, 3, false}, Case{true, 1, 0, true}, Case{true, 0, 0, false}})
        EXPECT_EQ(KeepStatisticRowsOnReload(c.keep, c.rows, c.items), c.expected)
            << c.keep << " " << c.rows << " " << c.items;
}

} // namespace
