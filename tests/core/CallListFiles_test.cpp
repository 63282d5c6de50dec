/*
 * Tests saving a row view to a call-list file and loading it back. Each saved line holds the date
 * and time, an "=", then ten "#"-separated fields. On load, the owner comes from the file name
 * rather than from the rows. The helpers build twelve-cell rows and split the written bytes into
 * lines. Each test works in its own ScratchDir, so every path it builds starts out absent.
 */
#include "ListsTestUtil.h"
#include "MemoryRows.h"
#include "app/core/CallListFiles.h"
#include "app/core/CodePages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Cp1251(const std::string& utf8)
{
    // Mode 11 converts UTF-8 to windows-1251, so these cells hold the bill's single-byte text and
    // not UTF-8.
    return ConvertCoding(utf8, 11);
}

// Builds a twelve-cell row: owner, date and time, number, abonent, code, type, seconds "60",
// minutes "1", cost, "0.00", cost again, and an empty roaming cell. Cost therefore appears at
// cells 8 and 10.
MemoryRows::Row R(const std::string& owner, const std::string& dateTime, const std::string& number,
                  const std::string& abonent, const std::string& code, const std::string& type,
                  const std::string& cost = "1.00")
{
    return {owner, dateTime, number, abonent, code, type, "60", "1", cost, "0.00", cost, ""};
}

std::vector<std::string> Lines(const std::string& text)
{
    // Splits only at '\n' and keeps any '\r'. Text after the last line feed is not returned, and
    // the EXPECT below fails instead.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    // Empty text passes here and gives no lines.
    EXPECT_EQ(start, text.size()) << "every line ends with a line feed";
    return lines;
}

} // namespace

TEST(CallListFiles, SaveAndLoadGiveBackTheBytesOfEveryRowUnderTheFilesOwner)
{
    ScratchDir dir;
    MemoryRows view;
    // Bill texts in windows-1251 beside names and indications in UTF-8; a "#"
    // and an "=" inside fields; two owners.
    view.Add(R("700001", "2009.01.05 10:15:30", "9121234567", "Иван#Петров", "GSM", Cp1251("Исх")));
    view.Add(R("700002", "2009.01.05 10:15:30", Cp1251("Вызов"), "", "G", "1", "2=3"));
    view.Add(R("700001", "2009.01.06 11:00=00", "S700001", Cp1251("Абонплата"), "service", "service"));
    const std::string path = dir.File("calls.fil");
    // With names on and the one-owner filter off, all three rows are written whatever their owner,
    // so the "ignored" owner text plays no part.
    SaveCallListFile(view, path, "ignored", true, false);

    const std::vector<std::string> lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 3u);
    // The "#" inside the abonent became a space, because a "#" would otherwise split the field on
    // load. The windows-1251 type bytes pass through unchanged.
    EXPECT_EQ(lines[0],
              "2009.01.05 10:15:30=9121234567#Иван Петров#GSM#" + Cp1251("Исх") + "#60#1#1.00#0.00#1.00#");
    // The "=" inside the date and time became a space, since the first "=" ends the date. The
    // "2=3" cost in row 1 keeps its "=" because only the first one splits.
    EXPECT_EQ(lines[2].substr(0, 20), "2009.01.06 11:00 00=");

    MemoryRows loaded;
    // The owner is "calls", taken from "calls.fil". Every loaded row gets it in column 0,
    // including the row saved for 700002.
    ASSERT_TRUE(LoadCallListFile(loaded, path, CallListOwnerOfPath(path), 0, true));
    ASSERT_EQ(loaded.RowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        // Eleven sub-items means the ten fields after the "=" plus the date in column 1.
        EXPECT_EQ(loaded.SubItemCount(row), 11) << row;
        EXPECT_EQ(loaded.Item(row, 0), "calls") << row;
        for (int column = 1; column < 12; ++column) {
            std::string expected = view.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            // Only the two cells whose separator characters were replaced differ from what was
            // saved; every other cell comes back byte for byte.
            if (row == 0 && column == 3)
                expected = "Иван Петров";
            if (row == 2 && column == 1)
                expected = "2009.01.06 11:00 00";
            EXPECT_EQ(loaded.Item(row, column), expected) << row << "/" << column;
        }
    }
    EXPECT_EQ(loaded.Item(1, 8), "2=3");
}

TEST(CallListFiles, WithoutNamesAbonentIsWrittenEmptyAndLoadsEmpty)
{
    ScratchDir dir;
    MemoryRows view;
    view.Add(R("700001", "2009.01.05 10:15:30", "9121234567", "Friend", "G", "1"));
    const std::string path = dir.File("700001.fil");
    // With names off, the abonent field is written empty ("##") even though the row has one.
    SaveCallListFile(view, path, "700001", false, false);
    EXPECT_EQ(ReadBytes(path), "2009.01.05 10:15:30=9121234567##G#1#60#1#1.00#0.00#1.00#\n");
    MemoryRows loaded;
    LoadCallListFile(loaded, path, "700001", 0, true);
    EXPECT_EQ(loaded.Item(0, 3), "");
    EXPECT_EQ(loaded.Item(0, 4), "G");
}

TEST(CallListFiles, OneOwnerWritesOnlyRowsOfExactlyThatOwner)
{
    ScratchDir dir;
    MemoryRows view;
    view.Add(R("700001", "2009.01.05 10:00:00", "1", "", "G", "1"));
    view.Add(R("700001x", "2009.01.05 11:00:00", "2", "", "G", "1"));
    view.Add(R("700001", "2009.01.05 12:00:00", "3", "", "G", "1"));
    const std::string path = dir.File("700001.dat");
    // The last argument limits saving to rows whose owner equals "700001" exactly, so "700001x" is
    // skipped and two of the three rows remain.
    SaveCallListFile(view, path, "700001", false, true);
    const std::vector<std::string> lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 2u);
    // lines[1] is the third row (12:00), which shows the skipped row left no gap.
    EXPECT_EQ(lines[1].substr(0, 21), "2009.01.05 12:00:00=3");
    // No row taken: the file is still written, empty.
    SaveCallListFile(view, path, "nobody", false, true);
    // Saving with no matching rows truncates the earlier two-line file to zero bytes.
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(CallListFiles, LinesAreCutAtTheFirstEqualsAndEveryHash)
{
    ScratchDir dir;
    const std::string path = dir.File("cases.fil");
    // Lines end in "\r\n", a lone "\r", or "\n", and the last line has no end at all.
    WriteBytes(path,
               "a=b=c#d\r\n"
               "no equals sign\r"
               "dt=n#ab#c#t#1#2#3#4#5#r#extra#more\n"
               "=\n"
               "last=line without end");
    MemoryRows rows;
    std::vector<std::pair<int, int>> progress;
    ASSERT_TRUE(LoadCallListFile(rows, path, "cases", 0, false,
                                 [&](int done, int total) { progress.emplace_back(done, total); }));
    ASSERT_EQ(rows.RowCount(), 5);
    struct Case {
        int row;
        int subItems;
        std::vector<std::string> cells; // sub-items from 0
    };
    const Case cases[] = {
        {0, 3, {"a", "b=c", "d"}},
        {1, 2, {"", ""}},
        {2, 13, {"dt", "n", "ab", "c", "t", "1", "2", "3", "4", "5", "r"}},
        {3, 2, {"", ""}},
        {4, 2, {"last", "line without end"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows.SubItemCount(c.row), c.subItems) << c.row;
        EXPECT_EQ(rows.Item(c.row, 0), "cases");
        for (std::size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(rows.Item(c.row, static_cast<int>(i) + 1), c.cells[i]) << c.row << "/" << i;
    }
    // The callback fires once per line with (lines done, total lines).
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));

    // A row limit reads only the last lines; the counter still counts the whole file.
    MemoryRows last;
    progress.clear();
    // A limit of 2 reads only the last two of the five lines. The counter starts at 4 because the
    // three skipped lines count as done.
    LoadCallListFile(last, path, "cases", 2, false,
                     [&](int done, int total) { progress.emplace_back(done, total); });
    ASSERT_EQ(last.RowCount(), 2);
    EXPECT_EQ(last.Item(1, 1), "last");
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{4, 5}, {5, 5}}));
}

TEST(CallListFiles, EmptyOrMissingFileLeavesTheRowsInPlace)
{
    ScratchDir dir;
    MemoryRows rows;
    rows.Add(R("700001", "2009.01.05 10:00:00", "1", "", "G", "1"));
    WriteBytes(dir.File("empty.fil"), "");
    // An empty file returns true and keeps the existing row. A missing file or a directory returns
    // false.
    EXPECT_TRUE(LoadCallListFile(rows, dir.File("empty.fil"), "empty", 0, true));
    EXPECT_FALSE(LoadCallListFile(rows, dir.File("missing.fil"), "missing", 0, true));
    EXPECT_FALSE(LoadCallListFile(rows, dir.Dir(), "dir", 0, true));
    EXPECT_EQ(rows.RowCount(), 1);
    // clears stays 0, so none of the three loads above cleared the view.
    EXPECT_EQ(rows.clears, 0);

    WriteBytes(dir.File("one.fil"), "x=y\n");
    // A file with a line replaces the old contents. The one row now has the owner "one", not the
    // earlier 700001.
    EXPECT_TRUE(LoadCallListFile(rows, dir.File("one.fil"), "one", 0, true));
    EXPECT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.Item(0, 0), "one");
}

TEST(CallListFiles, TheChosenFileIsTheFileReadAndItsNameGivesTheOwner)
{
    // The owner is the file name with its last extension removed. Dots in directory names do not
    // count, and a name that is only ".fil" gives an empty owner.
    const std::pair<std::string, std::string> owners[] = {
        {"/home/user/calls.fil", "calls"},
        {"/home/user/my.calls/list.fil", "list"},
        {"/home/user/my.calls/list", "list"},
        {"/home/user/archive.2009.fil", "archive.2009"},
        {"plain", "plain"},
        {"/home/user/.fil", ""},
    };
    for (const auto& [path, owner] : owners)
        EXPECT_EQ(CallListOwnerOfPath(path), owner) << path;

    ScratchDir dir;
    std::filesystem::create_directory(dir.File("my.calls"));
    const std::string noDot = dir.File("my.calls/list");
    WriteBytes(noDot, "2009.01.05 10:00:00=1##G#1#60#1#1.00#0.00#1.00#\n");
    MemoryRows rows;
    ASSERT_TRUE(LoadCallListFile(rows, noDot, CallListOwnerOfPath(noDot), 0, true));
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.Item(0, 0), "list");

    SaveCallListFile(rows, dir.File("my.calls/copy"), "copy", true, false);
    // Saving with names and without the owner filter reproduces the loaded file byte for byte.
    EXPECT_EQ(ReadBytes(dir.File("my.calls/copy")), ReadBytes(noDot));
    // The path is the directory, the owner, a dot and the extension joined as given.
    EXPECT_EQ(CallListPath("/data/", "700001", "dat"), "/data/700001.dat");
}

TEST(CallListFiles, FailedSaveSaysSoAndLeavesNoTemporaryFile)
{
    ScratchDir dir;
    MemoryRows rows;
    rows.Add(R("700001", "2009.01.05 10:00:00", "1", "", "G", "1"));
    // A missing parent directory makes the save throw rather than return quietly.
    EXPECT_THROW(SaveCallListFile(rows, dir.File("missing/calls.fil"), "calls", true, false), std::runtime_error);
    // A folder where the file should go: the rename fails and the folder stays.
    std::filesystem::create_directory(dir.File("taken.fil"));
    std::filesystem::create_directory(dir.File("taken.fil/inside"));
    EXPECT_THROW(SaveCallListFile(rows, dir.File("taken.fil"), "taken", true, false), std::runtime_error);
    // The existing directory and its contents survive the failed save.
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken.fil/inside")));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Dir()))
        ++entries;
    // The only entry left is "taken.fil", so neither failed save left a temporary file behind.
    EXPECT_EQ(entries, 1);
}
