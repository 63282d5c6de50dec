/*
 * Tests the legacy per-owner import: which owner names may name a file, how the owner lists merge,
 * and how each owner's ".dat" file loads into staging rows with progress calls. It then checks how
 * the staging rows are appended to the record table. MemoryRows serves as the staging list, and a
 * scratch directory holds the owner files.
 */
#include "FilterTestTable.h"
#include "ListsTestUtil.h"
#include "MemoryRows.h"
#include "app/core/LegacyBase.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(LegacyBase, OnlyPlainFileNamesNameAnOwnersFile)
{
    // A name is refused when it is empty, "." or "..", or when it holds a slash, a backslash or a
    // NUL. A dot elsewhere, as in "old.base", is allowed.
    const std::pair<std::string, bool> cases[] = {
        {"0123456789", true},   {"700001", true},
        {"old.base", true},     {"", false},
        {".", false},           {"..", false},
        {"../x", false},        {"a/b", false},
        {"a\\b", false},        {std::string("a\0b", 3), false},
        {"/etc/passwd", false},
    };
    for (const auto& [owner, plain] : cases)
        EXPECT_EQ(IsPlainOwnerFileName(owner), plain) << owner;
}

TEST(LegacyBase, OwnerItemsAreTheFilesOwnersThenTheEarlierOnesTheFileLacks)
{
    // The first list keeps its order, and the owners of the second list that it lacks follow in
    // their own order, so "1" appears once.
    EXPECT_EQ(MergeOwnerItems({"3", "1"}, {"1", "2", "4"}), (std::vector<std::string>{"3", "1", "2", "4"}));
    EXPECT_EQ(MergeOwnerItems({}, {"1"}), (std::vector<std::string>{"1"}));
    EXPECT_EQ(MergeOwnerItems({"1"}, {}), (std::vector<std::string>{"1"}));
}

TEST(LegacyBase, LoadsEachOwnersFileUnderItsOwnerAndCountsOwnersAndLines)
{
    ScratchDir dir;
    std::filesystem::create_directory(dir.File("sub"));
    WriteBytes(dir.File("sub/700001.dat"),
               "2009.01.05 10:00:00=1##G#1#60#1#1.00#0.00#1.00#\n"
               "2009.01.06 10:00:00=2##G#1#60#1#1.00#0.00#1.00#\n");
    WriteBytes(dir.File("sub/700003.dat"), "2009.01.07 10:00:00=3#Name#G#1#60#1#1.00#0.00#1.00#\n");
    // Beside the data folder: an owner line "../secret" would lead there.
    WriteBytes(dir.File("secret.dat"), "2009.01.08 10:00:00=4##G#1#60#1#1.00#0.00#1.00#\n");
    MemoryRows staging;
    // This row stands for content left from an earlier load.
    staging.Add({"earlier"});
    std::vector<std::string> steps;
    TLegacyLoadProgress progress;
    progress.OwnerStarted = [&](int owner, int owners) {
        steps.push_back(std::to_string(owner) + "/" + std::to_string(owners));
    };
    progress.LineLoaded = [&](int done, int total) {
        steps.push_back("  " + std::to_string(done) + "/" + std::to_string(total));
    };
    // The folder is passed with its trailing slash. OwnerStarted fires for all four owners, but
    // LineLoaded fires only for files that were read: 700002 has no file and "../secret" is
    // refused, so secret.dat never loads.
    LoadLegacyOwnerFiles(staging, dir.File("sub") + "/", {"700001", "700002", "700003", "../secret"}, 0, progress);
    EXPECT_EQ(steps, (std::vector<std::string>{"1/4", "  1/2", "  2/2", "2/4", "3/4", "  1/1", "4/4"}));
    // Three rows, not four: the earlier staging row was dropped. Column 0 holds the owner, and the
    // file's number and name land in columns 2 and 3.
    ASSERT_EQ(staging.RowCount(), 3);
    EXPECT_EQ(staging.Item(0, 0), "700001");
    EXPECT_EQ(staging.Item(1, 2), "2");
    EXPECT_EQ(staging.Item(2, 0), "700003");
    EXPECT_EQ(staging.Item(2, 3), "Name");

    // No owner: the staging list keeps its rows.
    LoadLegacyOwnerFiles(staging, dir.Dir(), {}, 0, {});
    // With an empty owner list, nothing is cleared.
    EXPECT_EQ(staging.RowCount(), 3);
}

TEST(LegacyBase, CopyAppendsEveryRowAndStopsBeforeAShortRow)
{
    filtertest::RecordTable t({});
    MemoryRows staging;
    staging.Add({"700001", "2009.01.05 10:00:00", "1", "A", "G", "1", "60", "1", "1.00", "0.00", "1.00", "R"});
    staging.Add({"700002", "2009.01.06 10:00:00", "2", "", "G", "2", "30", "1", "0.00", "0.00", "0.00", ""});
    std::vector<std::pair<int, int>> done;
    // The return value is the number of rows copied, and each row is reported as done/total.
    EXPECT_EQ(CopyStagingToTable(staging, t.Table, [&](int d, int n) { done.emplace_back(d, n); }), 2);
    EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    // A second run appends them all again.
    CopyStagingToTable(staging, t.Table, {});
    ASSERT_EQ(t.Table.RecordCount(), 4);
    const TDbfRow first = t.Table.RecordAt(0);
    // The twelve staging columns map to the table's first twelve fields in order.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(first.Field(i), staging.rows[0][static_cast<std::size_t>(i)]) << i;

    // Ten sub-items make this third row short.
    staging.Add({"700003", "2009.01.07 10:00:00", "3", "", "G", "1", "60", "1", "1.00", "0.00"}, 10);
    staging.Add({"700004", "2009.01.08 10:00:00", "4", "", "G", "1", "60", "1", "1.00", "0.00", "1.00", ""});
    std::string message;
    try {
        CopyStagingToTable(staging, t.Table, {});
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    // The row number in the message counts from 1.
    EXPECT_NE(message.find("Row 3"), std::string::npos) << message;
    // The two rows before it were appended; nothing of the short row is pending.
    t.Table.Commit();
    // The 4 earlier records plus staging rows 1 and 2. The row after the short one was never
    // copied.
    EXPECT_EQ(t.Table.RecordCount(), 6);
    EXPECT_EQ(t.Table.RecordAt(5).Field(0), "700002");
}
