// The component against files on disk: the sample tables, damaged tables and indexes,
// the fresh table layout and a record written by an interrupted append.
#include "DbfTestUtil.h"
#include "testsupport/EndedProcess.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <regex>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dbftest;

namespace {

std::vector<std::string> FieldHexRows(TDbf& t)
{
    std::vector<std::string> rows;
    for (t.First(); !t.Eof(); t.Next()) {
        std::string line = "R ";
        for (int i = 0; i < t.FieldCount(); ++i) {
            if (i)
                line += "|";
            line += Hex(t.FieldView(i));
        }
        rows.push_back(line);
    }
    return rows;
}

std::vector<int64_t> PerlActiveOrder(const std::string& mdx, const std::string& tag,
                                     const std::set<int64_t>& deleted)
{
    std::vector<int64_t> out;
    for (const std::string& line : PerlTagWalk(mdx, tag)) {
        const int64_t recNo = std::stoll(line.substr(0, line.find(' ')));
        if (!deleted.count(recNo))
            out.push_back(recNo);
    }
    return out;
}

// "Vostrel-past-<8 digits>-<6 digits>[-<n>].dbf"
bool IsPastName(const std::string& name)
{
    static const std::regex pattern("Vostrel-past-[0-9]{8}-[0-9]{6}(-[0-9]+)?\\.dbf");
    return std::regex_match(name, pattern);
}

void OpenExisting(TDbf& t, const ScratchDir& dir)
{
    t.SetFilePath(dir.Dir());
    t.SetTableName("Vostrel.dbf");
    t.SetExclusive(true);
    t.UpdateIndexDefs();
    t.Open();
}

} // namespace

class SampleTest : public ::testing::TestWithParam<std::string> {};

// Every sample reads back with the records dbfread sees, and each tag walks in the order
// Perl's XBase::Index walks it; reading changes neither file.
TEST_P(SampleTest, ReadsTheSameRecordsAndTagOrdersAsIndependentReaders)
{
    ScratchDir dir;
    CopySample(GetParam(), dir);
    const std::string dbfBefore = ReadBytes(dir.File("Vostrel.dbf"));
    const std::string mdxBefore = ReadBytes(dir.File("Vostrel.mdx"));

    const std::vector<std::string> dump = DbfreadDump(dir.File("Vostrel.dbf"));
    std::vector<std::string> expectedActive;
    std::size_t expectedDeleted = 0;
    for (const std::string& line : dump) {
        if (line.rfind("R ", 0) == 0)
            expectedActive.push_back(line);
        if (line.rfind("D ", 0) == 0)
            ++expectedDeleted;
    }
    const std::vector<std::string> perlOwner = PerlTagWalk(dir.File("Vostrel.mdx"), "OWNER");

    TDbf t;
    OpenExisting(t, dir);
    EXPECT_EQ(t.IndexDefsCount(), 2);
    EXPECT_EQ(FieldHexRows(t), expectedActive);
    EXPECT_EQ(static_cast<std::size_t>(t.RecordCount() - t.VisibleCount()), expectedDeleted);
    EXPECT_EQ(static_cast<std::size_t>(t.RecordCount()), perlOwner.size());

    std::set<int64_t> deleted;
    {
        std::set<int64_t> active;
        for (int64_t r : WalkRecNos(t))
            active.insert(r);
        for (int64_t r = 1; r <= t.RecordCount(); ++r)
            if (!active.count(r))
                deleted.insert(r);
    }
    for (const char* tag : {"OWNER", "DATETIME"}) {
        t.SetIndexName(tag);
        EXPECT_EQ(WalkRecNos(t), PerlActiveOrder(dir.File("Vostrel.mdx"), tag, deleted)) << tag;
    }
    t.Close();
    EXPECT_EQ(ReadBytes(dir.File("Vostrel.dbf")), dbfBefore);
    EXPECT_EQ(ReadBytes(dir.File("Vostrel.mdx")), mdxBefore);
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleTest,
                         ::testing::Values("ours-fresh", "ours-5rec", "tdbf-fresh", "tdbf-3rec", "tdbf-500rec"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(FreshTable, MatchesTheReferenceFreshTableByteForByteButForDates)
{
    ScratchDir dir;
    {
        TDbf t;
        CreateOpenWithTags(t, dir);
        t.Close();
    }
    const std::string ref = std::string(VOSTREL_SAMPLES_DIR) + "/ours-fresh/";
    struct FileCase {
        std::string name;
        std::vector<std::size_t> dateOffsets; // first byte of each 3-byte date
    };
    for (const FileCase& f :
         {FileCase{"Vostrel.dbf", {1}}, FileCase{"Vostrel.mdx", {1, 44, 2048 + 257, 4096 + 257}}}) {
        std::string ours = ReadBytes(dir.File(f.name));
        std::string theirs = ReadBytes(ref + f.name);
        ASSERT_EQ(ours.size(), theirs.size()) << f.name;
        for (std::size_t at : f.dateOffsets)
            for (std::size_t k = 0; k < 3; ++k)
                ours[at + k] = theirs[at + k];
        for (std::size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(static_cast<unsigned char>(ours[i]), static_cast<unsigned char>(theirs[i]))
                << f.name << " differs at byte " << i;
    }
}

TEST(FreshTable, HeaderDateIsToday)
{
    ScratchDir dir;
    TDbf t;
    CreateOpenWithTags(t, dir);
    t.Close();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string bytes = ReadBytes(dir.File("Vostrel.dbf"));
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), local.tm_year);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), local.tm_mon + 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), local.tm_mday);
}

// --- damaged tables ------------------------------------------------------------------------

struct DamagedTable {
    const char* name;
    std::string (*damage)(std::string);
    const char* reason; // part of the error message
};

void PrintTo(const DamagedTable& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedTableTest : public ::testing::TestWithParam<DamagedTable> {};

TEST_P(DamagedTableTest, FailsWithAClearErrorAndLeavesBothFilesUntouched)
{
    ScratchDir dir;
    CopySample("ours-5rec", dir);
    const std::string damaged = GetParam().damage(ReadBytes(dir.File("Vostrel.dbf")));
    WriteBytes(dir.File("Vostrel.dbf"), damaged);
    const std::string mdx = ReadBytes(dir.File("Vostrel.mdx"));

    TDbf t;
    DefineRecordTable(t, dir);
    t.SetOpenMode(TDbfOpenMode::omAutoCreate); // must not create over a file that failed to open
    t.SetExclusive(true);
    t.UpdateIndexDefs();
    try {
        t.Open();
        FAIL() << "opened a damaged table";
    } catch (const EDbfError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Vostrel.dbf"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(t.Active());
    EXPECT_THROW(t.AddIndex("Owner", "Owner"), EDbfError);
    t.Close();
    EXPECT_EQ(ReadBytes(dir.File("Vostrel.dbf")), damaged);
    EXPECT_EQ(ReadBytes(dir.File("Vostrel.mdx")), mdx);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedTableTest,
    ::testing::Values(
        DamagedTable{"CutInsideTheRecords", [](std::string b) { return b.substr(0, 417 + 339 * 3 + 100); },
                     "shorter than its header claims"},
        DamagedTable{"CutAfterTheHeader", [](std::string b) { return b.substr(0, 417); },
                     "shorter than its header claims"},
        DamagedTable{"CutInsideTheHeader", [](std::string b) { return b.substr(0, 200); }, "damaged"},
        DamagedTable{"CutInsideTheFirstBytes", [](std::string b) { return b.substr(0, 20); }, "too short"},
        DamagedTable{"Empty", [](std::string) { return std::string(); }, "too short"},
        DamagedTable{"Garbage",
                     [](std::string b) {
                         std::mt19937 rng(7);
                         for (char& c : b)
                             c = static_cast<char>(rng());
                         b[0] = 0x02; // even with a plausible version byte
                         return b;
                     },
                     "damaged"},
        DamagedTable{"TextFile", [](std::string) { return std::string(600, 'x'); }, "not a dBase table"},
        DamagedTable{"RecordLengthMismatch",
                     [](std::string b) {
                         b[10] = 0x54; // 340 instead of 339
                         return b;
                     },
                     "record length"},
        DamagedTable{"NoFieldTerminator",
                     [](std::string b) {
                         b[0x1A0] = 0x20;
                         return b;
                     },
                     "terminator"},
        DamagedTable{"UnknownFieldType",
                     [](std::string b) {
                         b[0x20 + 11] = 'X';
                         return b;
                     },
                     "field"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InterruptedAppend, ARecordWrittenBeforeTheCountIsIgnoredAndOverwritten)
{
    ScratchDir dir;
    CopySample("ours-5rec", dir);
    // What an append leaves when it stops after the record but before the header count.
    std::string bytes = ReadBytes(dir.File("Vostrel.dbf"));
    bytes.pop_back(); // the end marker
    bytes += " " + std::string("GHOST") + std::string(338 - 5, ' ') + "\x1a";
    WriteBytes(dir.File("Vostrel.dbf"), bytes);

    TDbf t;
    OpenExisting(t, dir);
    EXPECT_EQ(t.RecordCount(), 5);
    AppendRecord(t, {"700100", "2025.01.01 00:00:00"});
    t.Close();
    const std::string after = ReadBytes(dir.File("Vostrel.dbf"));
    EXPECT_EQ(after.size(), 417u + 6 * 339 + 1);
    EXPECT_EQ(after.substr(417 + 5 * 339, 7), " 700100");
    EXPECT_EQ(static_cast<unsigned char>(after[4]), 6);
}

// What a killed append (or another program) can leave after the counted records, and what the
// next open makes of it: the whole records there go to a table of their own beside the table,
// then the file ends right after the counted records and their end marker, so that readers
// going by the marker and readers going by the count list the same records.
struct LeftOver {
    const char* name;
    std::string after;       // bytes after the 5 counted records of the sample (its marker removed)
    std::string expectTail;  // what follows the counted records once the table was opened
    int64_t pastCount;       // whole records the component finds there
    std::string pastRecords; // the records of the table they go to
    uint32_t note = 0;       // the record a killed command noted deleted in the header
    bool noteStays = false;  // the note names no record the open gives its flag: it stays
};

void PrintTo(const LeftOver& c, std::ostream* os)
{
    *os << c.name;
}

class InterruptedAppendTest : public ::testing::TestWithParam<LeftOver> {};

// Readers' records of a table: dbfread's (up to the marker) and XBase's (by the count).
void ExpectReadersAgree(const std::string& dbf, const std::vector<std::string>& ours, std::size_t records)
{
    std::vector<std::string> dbfread;
    for (const std::string& line : DbfreadDump(dbf))
        if (line.rfind("R ", 0) == 0 || line.rfind("D ", 0) == 0)
            dbfread.push_back(line);
    const std::vector<std::string> xbase = XBaseDump(dbf);
    EXPECT_EQ(dbfread, xbase);
    std::vector<std::string> active;
    for (const std::string& line : xbase)
        if (line.rfind("R ", 0) == 0)
            active.push_back(line);
    EXPECT_EQ(ours, active);
    EXPECT_EQ(xbase.size(), records);
}

namespace {

// The tables beside the table that hold records found past its count.
std::vector<std::string> PastRecordsFiles(const ScratchDir& dir)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.Dir()))
        if (entry.path().filename().string().rfind("Vostrel-past-", 0) == 0)
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<int> RecordWidths()
{
    std::vector<int> widths;
    for (const auto& field : RecordFields())
        widths.push_back(field.second);
    return widths;
}

// The table beside `table` that holds the records past its count: its fields and header are
// the table's (count, date, production index flag and the note bytes aside), and both readers
// find exactly `records` in it.
void ExpectPastRecordsTable(const std::string& file, const std::string& table, const std::string& records,
                            const std::vector<int>& widths)
{
    const std::string bytes = ReadBytes(file);
    const std::string original = ReadBytes(table);
    const std::size_t headerLength =
        static_cast<unsigned char>(original[8]) | static_cast<unsigned char>(original[9]) << 8;
    ASSERT_EQ(bytes.size(), headerLength + records.size() + 1) << file;
    EXPECT_EQ(Hex(bytes.substr(headerLength, records.size())), Hex(records)) << file;
    EXPECT_EQ(bytes.back(), '\x1a');
    EXPECT_EQ(bytes.substr(8, 12), original.substr(8, 12)) << file;
    EXPECT_EQ(Hex(bytes.substr(20, 5)), "0000000000") << file;
    EXPECT_EQ(bytes.substr(25, 3), original.substr(25, 3)) << file;
    EXPECT_EQ(bytes.substr(29, headerLength - 29), original.substr(29, headerLength - 29)) << file;
    EXPECT_EQ(bytes[0], original[0]);
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]) & 1, 0);
    const std::size_t recordLength =
        static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    const std::size_t count = static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8;
    EXPECT_EQ(count * recordLength, records.size());
    std::vector<std::string> dbfread;
    for (const std::string& line : DbfreadDump(file))
        if (line.rfind("R ", 0) == 0 || line.rfind("D ", 0) == 0)
            dbfread.push_back(line);
    EXPECT_EQ(dbfread, RecordLines(records, widths)) << file;
    EXPECT_EQ(XBaseDump(file), RecordLines(records, widths)) << file;
}

} // namespace

TEST_P(InterruptedAppendTest, OpenEndsTheTableAfterTheCountedRecordsAndKeepsTheRest)
{
    ScratchDir dir;
    CopySample("ours-5rec", dir);
    std::string bytes = ReadBytes(dir.File("Vostrel.dbf"));
    bytes.pop_back();
    const std::string counted = bytes;
    std::string noted = counted;
    if (GetParam().note != 0)
        noted.replace(20, 5, std::string{static_cast<char>(GetParam().note), 0, 0, 0, '*'});
    WriteBytes(dir.File("Vostrel.dbf"), noted + GetParam().after);

    TDbf t;
    OpenExisting(t, dir);
    EXPECT_EQ(t.RecordCount(), 5);
    EXPECT_EQ(t.RecordsPastCount(), GetParam().pastCount);
    const std::string opened = ReadBytes(dir.File("Vostrel.dbf"));
    ASSERT_GE(opened.size(), counted.size());
    // The note is gone with the record it was about; header bytes about no record stay.
    EXPECT_EQ(Hex(opened.substr(0, counted.size())), Hex(GetParam().noteStays ? noted : counted));
    EXPECT_EQ(Hex(opened.substr(counted.size())), Hex(GetParam().expectTail));
    ExpectReadersAgree(dir.File("Vostrel.dbf"), FieldHexRows(t), 5);
    if (GetParam().pastRecords.empty()) {
        EXPECT_EQ(PastRecordsFiles(dir), std::vector<std::string>{});
        EXPECT_EQ(t.RecordsPastCountFile(), "");
    } else {
        ASSERT_EQ(PastRecordsFiles(dir), std::vector<std::string>{t.RecordsPastCountFile()});
        ExpectPastRecordsTable(t.RecordsPastCountFile(), dir.File("Vostrel.dbf"), GetParam().pastRecords,
                               RecordWidths());
    }
    EXPECT_EQ(t.RecordsPastCountError(), "");

    // The next append goes right after the counted records, its marker after it.
    AppendRecord(t, {"700100"});
    t.Commit();
    const std::string after = ReadBytes(dir.File("Vostrel.dbf"));
    EXPECT_EQ(after.size(), std::max<std::size_t>(opened.size(), 417u + 6 * 339 + 1));
    EXPECT_EQ(after.substr(417 + 5 * 339, 7), " 700100");
    EXPECT_EQ(after[417 + 6 * 339], '\x1a');
    ExpectReadersAgree(dir.File("Vostrel.dbf"), FieldHexRows(t), 6);
}

namespace {
std::string Rec(const std::string& owner)
{
    return " " + owner + std::string(338 - owner.size(), ' ');
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptedAppendTest,
    ::testing::Values(
        LeftOver{"WholeRecordsAndTheirMarker", Rec("GHOST1") + Rec("GHOST2") + "\x1a", "\x1a", 2,
                 Rec("GHOST1") + Rec("GHOST2")},
        LeftOver{"WholeRecordsNoMarker", Rec("GHOST1") + Rec("GHOST2"), "\x1a", 2, Rec("GHOST1") + Rec("GHOST2")},
        LeftOver{"DeletedRecords", Rec("GHOST1") + "*" + Rec("GHOST2").substr(1), "\x1a", 2,
                 Rec("GHOST1") + "*" + Rec("GHOST2").substr(1)},
        // A torn record is no record: it goes with the cut.
        LeftOver{"TornRecord", Rec("GHOST1") + Rec("GHOST2").substr(0, 100), "\x1a", 1, Rec("GHOST1")},
        LeftOver{"TornFirstRecord", Rec("GHOST1").substr(0, 1), "\x1a", 0, ""},
        LeftOver{"NothingAfterTheRecords", "", "\x1a", 0, ""},
        // What a killed command of this component leaves: its marker kept in the first
        // slot, and in the header, when that first record was deleted, its number and '*'.
        LeftOver{"KilledCommand", "\x1a" + Rec("GHOST1").substr(1) + Rec("GHOST2") + "\x1a", "\x1a", 2,
                 Rec("GHOST1") + Rec("GHOST2")},
        LeftOver{"KilledCommandThatDeletedItsFirstRecord",
                 "\x1a" + Rec("GHOST1").substr(1) + Rec("GHOST2") + "\x1a", "\x1a", 2,
                 "*" + Rec("GHOST1").substr(1) + Rec("GHOST2"), 6},
        // Only the header's note of that very record tells it was deleted: not a note of
        // another record, nor a '*' that some earlier command left after a marker.
        LeftOver{"ANoteOfAnotherRecord", "\x1a" + Rec("GHOST1").substr(1) + Rec("GHOST2") + "\x1a", "\x1a", 2,
                 Rec("GHOST1") + Rec("GHOST2"), 7, true},
        LeftOver{"ANoteOfARecordThatHoldsNoMarker", Rec("GHOST1") + Rec("GHOST2") + "\x1a", "\x1a", 2,
                 Rec("GHOST1") + Rec("GHOST2"), 6, true},
        LeftOver{"AStarAfterTheLastMarker", "\x1a" + Rec("GHOST1").substr(1) + Rec("GHOST2") + "\x1a*", "\x1a", 2,
                 Rec("GHOST1") + Rec("GHOST2")},
        // Whole records of another writer after the marker are records past the count too.
        LeftOver{"ForeignBytesAfterTheMarker", "\x1a" + Rec("OTHER"), "\x1a", 1,
                 " " + Rec("OTHER").substr(0, 338)},
        // Older tools pad a table to its block with end markers or zero bytes: a slot of them
        // alone is no record. Pure padding stays behind the marker; with records among it, it
        // goes with the cut, and only the records are kept.
        LeftOver{"PaddedWithEndMarkersToTheNextBlockAndOneMore", std::string(4096 - 2112, '\x1a'),
                 std::string(4096 - 2112, '\x1a'), 0, ""},
        LeftOver{"PaddedWithZeroBytes", "\x1a" + std::string(3 * 339 + 20, '\0'),
                 "\x1a" + std::string(3 * 339 + 20, '\0'), 0, ""},
        LeftOver{"ZeroBytesWithoutTheMarker", std::string(2 * 339, '\0'), "\x1a" + std::string(2 * 339 - 1, '\0'),
                 0, ""},
        LeftOver{"PaddingOfANotedRecord", std::string(2 * 339 + 7, '\x1a'), std::string(2 * 339 + 7, '\x1a'), 0,
                 "", 6, true},
        LeftOver{"RecordsAmongPadding",
                 "\x1a" + Rec("GHOST1").substr(1) + std::string(339, '\0') + Rec("GHOST2")
                     + std::string(339, '\x1a') + "*" + Rec("GHOST3").substr(1) + std::string(1000, '\x1a'),
                 "\x1a", 3, "*" + Rec("GHOST1").substr(1) + Rec("GHOST2") + "*" + Rec("GHOST3").substr(1), 6}),
    [](const auto& info) { return std::string(info.param.name); });

// Header bytes 20-24 are reserved. While a command's first new record still holds the end
// marker in its flag and is deleted, this component notes it there (its number, then '*');
// other programs may keep their own data there. An open that runs no command changes them only
// when they note the very record it gives its flag; otherwise the file stays byte for byte.
TEST(ReservedHeaderBytes, APlainOpenChangesThemOnlyToClearTheNoteOfTheRecordItRepairs)
{
    struct Case {
        std::string name;
        std::string reserved;   // header bytes 12-31 but 28 and 29 (production index, language)
        bool lastFlaggedAsEnd;  // the last counted record's flag is the end marker (a killed commit)
        std::string expectNote; // bytes 20-24 after the open; empty: as they were
        char expectFlag = ' ';  // the last record's flag after the open
    };
    const std::string zeros(20, '\0');
    const auto with = [&](const std::string& note) { return zeros.substr(0, 8) + note + zeros.substr(0, 7); };
    std::vector<Case> cases = {
        {"zero bytes", zeros, false, ""},
        {"a note of the record after the last, none there", with(std::string("\x06\0\0\0*", 5)), false, ""},
        {"a note of a counted record", with(std::string("\x03\0\0\0*", 5)), false, ""},
        {"a note of record 0", with(std::string("\0\0\0\0*", 5)), false, ""},
        {"a note of the last record, whose flag is its own", with(std::string("\x05\0\0\0*", 5)), false, ""},
        {"a note of the highest record", with("\xff\xff\xff\xff*"), false, ""},
        {"another program's text", "dBASE IVuser*multius", false, ""},
        // A killed commit: the last record's flag is the marker, and the note tells it is deleted.
        {"the note of the record the open gives its flag", with(std::string("\x05\0\0\0*", 5)), true,
         std::string(5, '\0'), '*'},
        {"a note of another record beside a record flagged as the end", with(std::string("\x04\0\0\0*", 5)), true,
         "", ' '},
        {"another program's text beside a record flagged as the end", "dBASE IVuser*multius", true, "", ' '},
    };
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    for (int i = 0; i < 300; ++i) {
        std::string reserved(20, '\0');
        for (char& c : reserved)
            c = static_cast<char>(rng() % 256);
        // Mostly what reads as a note; often of one of the records or the one after them.
        if (i % 4 != 0)
            reserved[12] = '*';
        if (i % 3 == 0)
            reserved.replace(8, 4, std::string{static_cast<char>(1 + rng() % 6), 0, 0, 0});
        const bool marked = i % 5 == 0;
        const bool notesIt =
            marked && reserved[12] == '*' && reserved.substr(8, 4) == std::string("\x05\0\0\0", 4);
        cases.push_back({"random " + std::to_string(i) + " (seed " + std::to_string(seed) + ")", reserved, marked,
                         notesIt ? std::string(5, '\0') : "", notesIt ? '*' : ' '});
    }

    constexpr std::size_t kLastFlag = 417 + 4 * 339;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        CopySample("ours-5rec", dir);
        std::string bytes = ReadBytes(dir.File("Vostrel.dbf"));
        ASSERT_EQ(bytes[kLastFlag], ' ');
        bytes.replace(12, 16, c.reserved.substr(0, 16));
        bytes.replace(30, 2, c.reserved.substr(16, 2));
        if (c.lastFlaggedAsEnd)
            bytes[kLastFlag] = '\x1a';
        WriteBytes(dir.File("Vostrel.dbf"), bytes);
        const std::string mdx = ReadBytes(dir.File("Vostrel.mdx"));
        std::string expected = bytes;
        expected[kLastFlag] = c.expectFlag;
        if (!c.expectNote.empty())
            expected.replace(20, 5, c.expectNote);

        TDbf t;
        OpenExisting(t, dir);
        EXPECT_EQ(t.RecordCount(), 5);
        EXPECT_EQ(t.VisibleCount(), c.expectFlag == '*' ? 3 : 4); // record 2 is deleted
        t.Close();
        const std::string after = ReadBytes(dir.File("Vostrel.dbf"));
        EXPECT_EQ(Hex(after.substr(0, 32)), Hex(expected.substr(0, 32)));
        EXPECT_EQ(after[kLastFlag], c.expectFlag);
        EXPECT_TRUE(after == expected) << "the table file changed elsewhere";
        EXPECT_TRUE(ReadBytes(dir.File("Vostrel.mdx")) == mdx);
    }
}

namespace {

// A table of two fields (records of 32 bytes) holding `records` records named "N<i>".
void WriteSmallTable(const ScratchDir& dir, int records)
{
    TDbf t;
    t.SetFilePath(dir.Dir());
    t.SetTableName("Vostrel.dbf");
    t.FieldDefs().Add("Owner", 12, true);
    t.FieldDefs().Add("DateTime", 19, true);
    t.CreateTable();
    t.Open();
    for (int i = 1; i <= records; ++i)
        AppendRecord(t, {Cat("N", std::to_string(i)), "2025.01.01 00:00:00"});
    t.Close();
}

void SetHeaderCount(const std::string& dbf, uint32_t count)
{
    std::string bytes = ReadBytes(dbf);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<char>(count >> (8 * i) & 0xFF);
    WriteBytes(dbf, bytes);
}

} // namespace

// A count that names fewer records than the file holds (damaged, or written by another
// program): the first open puts the records past the count in a table of their own beside the
// table, with the table's permissions, and cuts them off; the next open finds none.
TEST(RecordsPastCount, GoToATableOfTheirOwnAndAreCutOffOnce)
{
    ScratchDir dir;
    WriteSmallTable(dir, 50);
    const std::string dbf = dir.File("Vostrel.dbf");
    SetHeaderCount(dbf, 10);
    ::chmod(dbf.c_str(), 0640);
    const std::string before = ReadBytes(dbf);
    ASSERT_EQ(before.size(), 1698u);

    TDbf t;
    OpenExisting(t, dir);
    EXPECT_EQ(t.RecordCount(), 10);
    EXPECT_EQ(t.RecordsPastCount(), 40);
    EXPECT_EQ(t.RecordsPastCountError(), "");
    ASSERT_EQ(PastRecordsFiles(dir), std::vector<std::string>{t.RecordsPastCountFile()});
    const std::string past = t.RecordsPastCountFile();
    EXPECT_TRUE(IsPastName(fs::path(past).filename().string())) << past;
    ExpectPastRecordsTable(past, dbf, before.substr(97 + 10 * 32, 40 * 32), {12, 19});
    EXPECT_EQ(fs::status(past).permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(Hex(ReadBytes(dbf)), Hex(before.substr(0, 97 + 10 * 32) + "\x1a"));
    ExpectReadersAgree(dbf, FieldHexRows(t), 10);

    AppendRecord(t, {"NEW", "2025.02.02 00:00:00"});
    t.Commit();
    ExpectReadersAgree(dbf, FieldHexRows(t), 11);
    t.Close();

    const std::string pastBytes = ReadBytes(past);
    TDbf again;
    OpenExisting(again, dir);
    EXPECT_EQ(again.RecordCount(), 11);
    EXPECT_EQ(again.RecordsPastCount(), 0);
    EXPECT_EQ(again.RecordsPastCountFile(), "");
    EXPECT_EQ(PastRecordsFiles(dir), std::vector<std::string>{past});
    EXPECT_EQ(ReadBytes(past), pastBytes);
}

// Killed after the table of the records was written but before they were cut off: the next
// open finds them kept already, and cuts them off without a second copy.
TEST(RecordsPastCount, KeptBeforeAKillAreNotKeptTwice)
{
    ScratchDir dir;
    WriteSmallTable(dir, 50);
    const std::string dbf = dir.File("Vostrel.dbf");
    SetHeaderCount(dbf, 10);
    const std::string before = ReadBytes(dbf);
    std::string past;
    {
        TDbf t;
        OpenExisting(t, dir);
        past = t.RecordsPastCountFile();
    }
    const std::string kept = ReadBytes(past);
    WriteBytes(dbf, before);

    TDbf t;
    OpenExisting(t, dir);
    EXPECT_EQ(t.RecordsPastCount(), 40);
    EXPECT_EQ(t.RecordsPastCountFile(), past);
    EXPECT_EQ(PastRecordsFiles(dir), std::vector<std::string>{past});
    EXPECT_EQ(ReadBytes(past), kept);
    EXPECT_EQ(ReadBytes(dbf).size(), 97u + 10 * 32 + 1);
}

// A file of the name taken is never replaced: the next name is used.
TEST(RecordsPastCount, NeverReplaceAFileOfTheirName)
{
    // The open names the file by the second it runs in. Every name of the next seconds
    // but the last of each is taken; an open that a busy machine held back past them
    // found free names and shows nothing, so it is tried again on a fresh folder.
    for (;;) {
        ScratchDir dir;
        WriteSmallTable(dir, 12);
        SetHeaderCount(dir.File("Vostrel.dbf"), 10);
        const std::time_t from = std::time(nullptr);
        const std::time_t until = from + 5;
        for (std::time_t at = from; at < until; ++at) {
            std::tm local{};
            ::localtime_r(&at, &local);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
            for (int n = 1; n < 100; ++n)
                WriteBytes(dir.File(Cat("Vostrel-past-", stamp, n > 1 ? "-" + std::to_string(n) : "", ".dbf")),
                           "a user's");
        }
        TDbf t;
        OpenExisting(t, dir);
        if (std::time(nullptr) >= until)
            continue;
        EXPECT_EQ(t.RecordsPastCount(), 2);
        EXPECT_EQ(t.RecordsPastCountError(), "");
        const std::string past = t.RecordsPastCountFile();
        EXPECT_NE(past.find("-100.dbf"), std::string::npos) << past;
        EXPECT_EQ(ReadBytes(past).size(), 97u + 2 * 32 + 1);
        for (const std::string& file : PastRecordsFiles(dir))
            if (file != past) {
                EXPECT_EQ(ReadBytes(file), "a user's") << file;
            }
        return;
    }
}

// When the table for the records cannot be written, nothing is cut, and the open says why.
TEST(RecordsPastCount, StayInTheFileWhenTheirTableCannotBeWritten)
{
    ScratchDir dir;
    WriteSmallTable(dir, 50);
    const std::string dbf = dir.File("Vostrel.dbf");
    SetHeaderCount(dbf, 10);
    const std::string before = ReadBytes(dbf);

    // Files may not grow past 1000 bytes: the table of 40 records would.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    TDbf t;
    OpenExisting(t, dir);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_EQ(t.RecordCount(), 10);
    EXPECT_EQ(t.RecordsPastCount(), 40);
    EXPECT_EQ(t.RecordsPastCountFile(), "");
    EXPECT_EQ(t.RecordsPastCountError(), std::strerror(EFBIG));
    EXPECT_EQ(PastRecordsFiles(dir), std::vector<std::string>{});
    EXPECT_EQ(EntryNames(dir), std::vector<std::string>{"Vostrel.dbf"});
    std::string expected = before;
    expected[97 + 10 * 32] = '\x1a';
    EXPECT_EQ(Hex(ReadBytes(dbf)), Hex(expected));
    ExpectReadersAgree(dbf, FieldHexRows(t), 10);
}

// A kill between Commit's header count and the first new record's flag leaves that flag the
// end marker: opening gives the record its flag, so dbfread no longer stops before it.
TEST(InterruptedCommit, TheCountedRecordFlaggedAsTheEndGetsItsFlagAtOpen)
{
    ScratchDir dir;
    CopySample("ours-5rec", dir);
    const std::string dbf = dir.File("Vostrel.dbf");
    std::string bytes = ReadBytes(dbf);
    ASSERT_EQ(bytes[417 + 3 * 339], ' ');
    bytes[417 + 3 * 339] = '\x1a';
    WriteBytes(dbf, bytes);

    TDbf t;
    OpenExisting(t, dir);
    EXPECT_EQ(t.RecordCount(), 5);
    EXPECT_EQ(ReadBytes(dbf)[417 + 3 * 339], ' ');
    ExpectReadersAgree(dbf, FieldHexRows(t), 5);
}

// Read-only, the table is read as the file holds it and nothing is written: no marker, no
// flag, no index; changes are refused.
struct ReadOnlyCase {
    const char* name;
    std::function<void(const ScratchDir&)> prepare;
    int64_t records, visible;
    std::function<void(const ScratchDir&)> afterIndexDefs = nullptr; // once the tags are known
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadOnlyOpenTest : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyOpenTest, ReadsTheFileAsItIsAndWritesNothing)
{
    ScratchDir dir;
    GetParam().prepare(dir);
    TDbf t;
    t.SetFilePath(dir.Dir());
    t.SetTableName("Vostrel.dbf");
    t.SetReadOnly(true);
    t.UpdateIndexDefs();
    if (GetParam().afterIndexDefs)
        GetParam().afterIndexDefs(dir);
    const std::string dbf = dir.File("Vostrel.dbf");
    const std::string before = ReadBytes(dbf);
    const bool hadIndex = fs::exists(dir.File("Vostrel.mdx"));
    const std::string mdxBefore = hadIndex ? ReadBytes(dir.File("Vostrel.mdx")) : "";
    const std::vector<std::string> entries = EntryNames(dir);
    t.SetExclusive(true);
    t.Open();
    EXPECT_EQ(t.RecordCount(), GetParam().records);
    EXPECT_EQ(t.VisibleCount(), GetParam().visible);
    EXPECT_THROW(t.Append(), EDbfError);
    EXPECT_THROW(t.Edit(), EDbfError);
    EXPECT_THROW(t.Delete(), EDbfError);
    EXPECT_THROW(t.AddIndex("Owner", "Owner"), EDbfError);
    t.Commit();
    t.Close();
    EXPECT_EQ(Hex(ReadBytes(dbf)), Hex(before));
    EXPECT_EQ(EntryNames(dir), entries);
    EXPECT_EQ(fs::exists(dir.File("Vostrel.mdx")), hadIndex);
    if (hadIndex) {
        EXPECT_EQ(ReadBytes(dir.File("Vostrel.mdx")), mdxBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnlyOpenTest,
    ::testing::Values(ReadOnlyCase{"RecordsPastTheCountWithoutMarker",
                                   [](const ScratchDir& d) {
                                       WriteSmallTable(d, 50);
                                       SetHeaderCount(d.File("Vostrel.dbf"), 10);
                                   },
                                   10, 10},
                      ReadOnlyCase{"CountedRecordFlaggedAsTheEnd",
                                   [](const ScratchDir& d) {
                                       CopySample("ours-5rec", d);
                                       std::string b = ReadBytes(d.File("Vostrel.dbf"));
                                       b[417 + 3 * 339] = '\x1a';
                                       WriteBytes(d.File("Vostrel.dbf"), b);
                                   },
                                   5, 4},
                      ReadOnlyCase{"StaleTemporaries",
                                   [](const ScratchDir& d) {
                                       CopySample("ours-5rec", d);
                                       const std::string dead = std::to_string(EndedProcess());
                                       WriteBytes(d.File("Vostrel.mdx.tmp" + dead + "_0"), "left");
                                   },
                                   5, 4},
                      ReadOnlyCase{"IndexMissing", [](const ScratchDir& d) { CopySample("ours-5rec", d); }, 5, 4,
                                   [](const ScratchDir& d) { fs::remove(d.File("Vostrel.mdx")); }},
                      ReadOnlyCase{"IndexDamaged", [](const ScratchDir& d) { CopySample("ours-5rec", d); }, 5, 4,
                                   [](const ScratchDir& d) {
                                       WriteBytes(d.File("Vostrel.mdx"),
                                                  ReadBytes(d.File("Vostrel.mdx")).substr(0, 3000));
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Read-only, a missing table stays missing, also when the open mode would create it.
TEST(ReadOnlyOpen, NeverCreatesAMissingTable)
{
    ScratchDir dir;
    TDbf t;
    DefineRecordTable(t, dir);
    t.SetOpenMode(TDbfOpenMode::omAutoCreate);
    t.SetReadOnly(true);
    EXPECT_THROW(t.Open(), EDbfError);
    EXPECT_FALSE(t.Active());
    EXPECT_TRUE(fs::is_empty(dir.Dir()));
}

// What a killed replacement of the index or creation of the table left beside them is removed
// by the table's next holder; an open that does not hold the table, or reads only, leaves it.
TEST(StaleTemporaries, AreRemovedWhenTheTableIsNextHeld)
{
    ScratchDir dir;
    WriteSmallTable(dir, 3);
    const std::string dead = std::to_string(EndedProcess());
    std::vector<std::string> stale = {"Vostrel.dbf.tmp" + dead + "_0", "Vostrel.mdx.tmp" + dead + "_4"};
    std::vector<std::string> others = {"Vostrel.mdx.tmp" + std::to_string(::getppid()) + "_1",
                                       "Vostrel.ndx.tmp" + dead + "_0",
                                       "Vostrel.mdx.tmp" + dead + "_4.old",
                                       "Vostrel.mdx.tmp",
                                       "Vostrel-past-notes.dbf.tmp" + dead + "_0",
                                       "Vostrel-past-20260101-101010.txt.tmp" + dead + "_0"};
    // Tables of records past the count: only names that the table's own naming gives, a real
    // time as their stamp and a number from 2 up to the 100 a write tries.
    const struct {
        const char* stamp;
        bool ours;
    } past[] = {
        {"20260101-101010", true},
        {"20260101-101010-3", true},
        {"20240229-235959-100", true},
        {"19991231-000000-2", true},
        {"20260101-101010-1", false},
        {"20260101-101010-0", false},
        {"20260101-101010-01", false},
        {"20260101-101010-101", false},
        {"20260101-101010-12345678901234567890", false},
        {"20260101-101010--2", false},
        {"20260101-101010-+2", false},
        {"20260101-101010-2x", false},
        {"99999999-999999", false},
        {"20261301-101010", false},
        {"20260001-101010", false},
        {"20260100-101010", false},
        {"20260132-101010", false},
        {"20250229-101010", false},
        {"20260101-241010", false},
        {"20260101-106010", false},
        {"20260101-101060", false},
        {"0999101-101010", false},
        {"00000101-101010", false},
        {"2026010-1101010", false},
        {"20260101_101010", false},
        {"+2026010-101010", false},
        {"20260101-101010 ", false},
        {"", false},
    };
    for (const auto& p : past)
        (p.ours ? stale : others).push_back(std::string("Vostrel-past-") + p.stamp + ".dbf.tmp" + dead + "_1");
    for (const std::string& name : stale)
        WriteBytes(dir.File(name), "left by a kill");
    for (const std::string& name : others)
        WriteBytes(dir.File(name), "not ours to remove");
    const std::vector<std::string> all = EntryNames(dir);

    for (const bool readOnly : {false, true}) {
        TDbf t;
        t.SetFilePath(dir.Dir());
        t.SetTableName("Vostrel.dbf");
        t.SetReadOnly(readOnly);
        t.SetExclusive(readOnly);
        t.Open();
        EXPECT_EQ(EntryNames(dir), all) << (readOnly ? "read-only" : "shared");
    }
    TDbf t;
    OpenExisting(t, dir);
    EXPECT_EQ(t.RecordCount(), 3);
    std::vector<std::string> kept = all;
    for (const std::string& name : stale)
        kept.erase(std::find(kept.begin(), kept.end(), name));
    EXPECT_EQ(EntryNames(dir), kept);
}

// The end of a command: the records it appended and the count naming them are in the file
// while the table stays open, the deletion flag of a record it deleted too.
TEST(AppendLayout, CommitLeavesTheTableWholeOnDisk)
{
    ScratchDir dir;
    TDbf t;
    CreateOpenWithTags(t, dir);
    for (int i = 1; i <= 3; ++i)
        AppendRecord(t, {Cat("7000", std::to_string(i))});
    t.Commit();
    std::string bytes = ReadBytes(dir.File("Vostrel.dbf"));
    EXPECT_EQ(bytes.size(), 417u + 3 * 339 + 1);
    EXPECT_EQ(Hex(bytes.substr(4, 4)), "03000000");
    EXPECT_EQ(bytes.substr(417 + 2 * 339, 6), " 70003");
    EXPECT_EQ(bytes.back(), '\x1a');

    t.SetIndexName("");
    t.GoToPosition(1);
    t.Delete();
    AppendRecord(t, {"70004"});
    t.Commit();
    bytes = ReadBytes(dir.File("Vostrel.dbf"));
    EXPECT_EQ(bytes.size(), 417u + 4 * 339 + 1);
    EXPECT_EQ(Hex(bytes.substr(4, 4)), "04000000");
    EXPECT_EQ(bytes[417 + 339], '*');
    EXPECT_EQ(bytes.substr(417 + 3 * 339, 6), " 70004");
}

// The first record past the count keeps the end marker in its first byte until the commit,
// also when it is changed or deleted before: the commit gives it the flag it has then.
TEST(AppendLayout, TheFirstNewRecordGetsItsFlagOnlyAtTheCommit)
{
    for (const bool deleteIt : {false, true}) {
        ScratchDir dir;
        TDbf t;
        CreateOpenWithTags(t, dir);
        for (int i = 1; i <= 1000; ++i)
            AppendRecord(t, {Cat("7000", std::to_string(i))});
        t.SetIndexName("");
        t.GoToPosition(0);
        if (deleteIt) {
            t.Delete();
        } else {
            t.Edit();
            t.FieldByName("Owner").SetAsString("CHANGED");
            t.Post();
        }
        std::string bytes = ReadBytes(dir.File("Vostrel.dbf"));
        EXPECT_EQ(bytes[417], '\x1a') << deleteIt;
        EXPECT_EQ(bytes.substr(418, 7), deleteIt ? "70001  " : "CHANGED") << deleteIt;
        // Meanwhile the header notes that record 1 is deleted; nothing follows the end marker.
        EXPECT_EQ(Hex(bytes.substr(20, 5)), deleteIt ? "010000002a" : "0000000000") << deleteIt;
        EXPECT_EQ((bytes.size() - 1 - 417) % 339, 0u) << deleteIt;
        EXPECT_EQ(bytes.back(), '\x1a') << deleteIt;
        // Other readers pass over the note and see the table as it was: no records yet.
        EXPECT_EQ(DbfreadDump(dir.File("Vostrel.dbf")).size(), 2u) << deleteIt;
        EXPECT_EQ(XBaseDump(dir.File("Vostrel.dbf")), std::vector<std::string>{}) << deleteIt;
        t.Commit();
        bytes = ReadBytes(dir.File("Vostrel.dbf"));
        EXPECT_EQ(bytes[417], deleteIt ? '*' : ' ') << deleteIt;
        EXPECT_EQ(Hex(bytes.substr(20, 5)), "0000000000") << deleteIt;
        EXPECT_EQ(bytes.size(), 417u + 1000 * 339 + 1);
        EXPECT_EQ(t.VisibleCount(), deleteIt ? 999 : 1000);
        ExpectReadersAgree(dir.File("Vostrel.dbf"), FieldHexRows(t), 1000);
    }
}

TEST(AppendLayout, TheFileOnDiskIsWellFormedAfterEveryAppend)
{
    ScratchDir dir;
    TDbf t;
    CreateOpenWithTags(t, dir);
    auto headerCount = [](const std::string& b) {
        return static_cast<uint32_t>(static_cast<unsigned char>(b[4]) | static_cast<unsigned char>(b[5]) << 8
                                     | static_cast<unsigned char>(b[6]) << 16);
    };
    // Appends reach the disk in batches, each as whole records ended by the marker; the header
    // keeps the count of before the command until the command ends, so a crash in the middle
    // leaves the table as it was.
    for (int i = 1; i <= 2000; ++i) {
        AppendRecord(t, {Cat("7000", std::to_string(i))});
        if (i % 250 == 0 || i < 3) {
            const std::string bytes = ReadBytes(dir.File("Vostrel.dbf"));
            ASSERT_GE(bytes.size(), 417u + 1) << i;
            EXPECT_EQ((bytes.size() - 418) % 339, 0u) << i;
            EXPECT_LE((bytes.size() - 418) / 339, static_cast<std::size_t>(i));
            EXPECT_EQ(bytes.back(), '\x1a');
            EXPECT_EQ(headerCount(bytes), 0u) << i;
            // The marker after the counted records stays: readers that stop at it see none.
            EXPECT_EQ(bytes[417], '\x1a') << i;
        }
        if (i == 1000) {
            std::size_t listed = 0;
            for (const std::string& line : DbfreadDump(dir.File("Vostrel.dbf")))
                if (line.rfind("R ", 0) == 0 || line.rfind("D ", 0) == 0)
                    ++listed;
            EXPECT_EQ(listed, 0u);
        }
    }
    t.Flush();
    const std::string bytes = ReadBytes(dir.File("Vostrel.dbf"));
    EXPECT_EQ(bytes[417], ' ');
    EXPECT_EQ(headerCount(bytes), 2000u);
    EXPECT_EQ(bytes.size(), 417u + 2000 * 339 + 1);
    EXPECT_EQ(bytes.substr(417 + 1999 * 339, 9), " 70002000");
}

// --- missing and broken index --------------------------------------------------------------

namespace {

// 400 records over a few owners and dates, two of them deleted: tags with several levels.
void FillTable(TDbf& t)
{
    for (int i = 0; i < 400; ++i) {
        const std::string owner = "7000" + std::to_string((i * 7) % 5);
        const std::string date =
            "2024." + std::to_string(10 + (i * 13) % 3) + "." + std::to_string(10 + (i * 31) % 19);
        AppendRecord(t, {owner, date + " 10:00:00", std::to_string(i)});
    }
    t.SetIndexName("");
    t.GoToPosition(17);
    t.Delete();
    t.GoToPosition(200);
    t.Delete();
}

std::vector<int64_t> ExpectedOrder(TDbf& t, int field)
{
    // A model of the tag order from the physical records: key bytes, then record number.
    std::vector<std::pair<std::string, int64_t>> rows;
    t.SetIndexName("");
    for (t.First(); !t.Eof(); t.Next()) {
        std::string key(t.FieldView(field));
        key.resize(static_cast<std::size_t>(t.FieldSize(field)), ' ');
        rows.emplace_back(key, t.RecNo());
    }
    std::sort(rows.begin(), rows.end());
    std::vector<int64_t> out;
    for (const auto& r : rows)
        out.push_back(r.second);
    return out;
}

void ExpectExactOrders(TDbf& t)
{
    const std::vector<int64_t> owner = ExpectedOrder(t, 0);
    const std::vector<int64_t> dateTime = ExpectedOrder(t, 1);
    ASSERT_EQ(static_cast<int64_t>(owner.size()), t.VisibleCount());
    ASSERT_GE(owner.size(), 398u);
    t.SetIndexName("Owner");
    EXPECT_EQ(WalkRecNos(t), owner);
    t.SetIndexName("DateTime");
    EXPECT_EQ(WalkRecNos(t), dateTime);
}

void ExpectPerlReadsTheIndex(const ScratchDir& dir, TDbf& t)
{
    std::set<int64_t> deleted{18, 202};
    const std::vector<int64_t> owner = ExpectedOrder(t, 0);
    EXPECT_EQ(PerlActiveOrder(dir.File("Vostrel.mdx"), "OWNER", deleted), owner);
    EXPECT_EQ(static_cast<int64_t>(PerlTagWalk(dir.File("Vostrel.mdx"), "DATETIME").size()), t.RecordCount());
}

} // namespace

// Rebuilt in memory by the open, written by the close: the open itself writes no index.
TEST(MissingIndex, IsRebuiltAtOpenWhenTheTagsAreKnown)
{
    ScratchDir dir;
    TDbf t;
    CreateOpenWithTags(t, dir);
    FillTable(t);
    t.Close();
    fs::remove(dir.File("Vostrel.mdx"));
    t.Open();
    EXPECT_FALSE(fs::exists(dir.File("Vostrel.mdx")));
    ExpectExactOrders(t);
    t.Close();
    EXPECT_TRUE(fs::exists(dir.File("Vostrel.mdx")));
    t.Open();
    ExpectExactOrders(t);
    ExpectPerlReadsTheIndex(dir, t);
}

// An index file that may not be written (a stale one made read-only, a link to a folder that
// is not there): the table opens with exact orders, every write of the index says why, the
// records are stored, and Close closes without throwing. The file stays as it was.
TEST(UnwritableIndex, NeverKeepsTheTableShutAndStaysAsItWas)
{
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "dangling link" : "stale read-only file");
        ScratchDir dir;
        std::string stale;
        {
            TDbf t;
            CreateOpenWithTags(t, dir);
            FillTable(t);
            t.Close();
            stale = ReadBytes(dir.File("Vostrel.mdx"));
            t.Open();
            AppendRecord(t, {"70000", "2023.01.01 10:00:00", "late"});
        }
        if (link) {
            fs::remove(dir.File("Vostrel.mdx"));
            fs::create_symlink("no-such-folder/Vostrel.mdx", dir.File("Vostrel.mdx"));
        } else {
            WriteBytes(dir.File("Vostrel.mdx"), stale);
            fs::permissions(dir.File("Vostrel.mdx"), fs::perms::owner_read | fs::perms::group_read);
        }
        const auto indexAsItWas = [&] {
            if (link)
                return fs::is_symlink(dir.File("Vostrel.mdx")) && !fs::exists(dir.File("Vostrel.mdx"));
            return ReadBytes(dir.File("Vostrel.mdx")) == stale
                && fs::status(dir.File("Vostrel.mdx")).permissions()
                == (fs::perms::owner_read | fs::perms::group_read);
        };

        TDbf t;
        t.SetFilePath(dir.Dir());
        t.SetTableName("Vostrel.dbf");
        t.SetExclusive(true);
        t.UpdateIndexDefs();
        ASSERT_NO_THROW(t.Open());
        EXPECT_EQ(t.IndexWriteError(), "");
        try {
            t.AddIndexes({{"Owner", "Owner"}, {"DateTime", "DateTime"}});
            ADD_FAILURE() << "the index write did not fail";
        } catch (const EDbfError& e) {
            EXPECT_EQ(t.IndexWriteError(), e.what());
            EXPECT_NE(t.IndexWriteError().find("Vostrel.mdx: "), std::string::npos) << t.IndexWriteError();
        }
        ExpectExactOrders(t);
        AppendRecord(t, {"70003", "2023.01.02 10:00:00", "new"});
        t.Commit();
        ExpectExactOrders(t);
        EXPECT_NO_THROW(t.Close());
        EXPECT_FALSE(t.Active());
        EXPECT_NE(t.IndexWriteError(), "");
        EXPECT_TRUE(indexAsItWas());

        t.SetReadOnly(true);
        t.Open();
        EXPECT_EQ(t.RecordCount(), 402);
        ExpectExactOrders(t);
        t.Close();
        EXPECT_TRUE(indexAsItWas());
    }
}

TEST(MissingIndex, AStartLikeTheProgramsCreatesIt)
{
    ScratchDir dir;
    {
        TDbf t;
        CreateOpenWithTags(t, dir);
        FillTable(t);
    }
    fs::remove(dir.File("Vostrel.mdx"));
    TDbf t;
    OpenExisting(t, dir);
    EXPECT_EQ(t.IndexDefsCount(), 0);
    t.AddIndex("Owner", "Owner");
    t.AddIndex("DateTime", "DateTime");
    ExpectExactOrders(t);
    ExpectPerlReadsTheIndex(dir, t);
}

// A private index kept elsewhere through a link: the rewrite at close goes into
// the link's file and keeps its mode, and leaves no file of its own behind.
TEST(IndexFile, ARewriteKeepsTheLinkAndTheModeOfThePrivateFile)
{
    ScratchDir dir;
    {
        TDbf t;
        CreateOpenWithTags(t, dir);
        FillTable(t);
    }
    fs::create_directory(dir.File("private"));
    fs::rename(dir.File("Vostrel.mdx"), dir.File("private/Vostrel.mdx"));
    fs::create_symlink("private/Vostrel.mdx", dir.File("Vostrel.mdx"));
    const fs::perms privateMode = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(dir.File("Vostrel.dbf"), privateMode);
    fs::permissions(dir.File("private/Vostrel.mdx"), privateMode);
    const std::string before = ReadBytes(dir.File("private/Vostrel.mdx"));
    {
        TDbf t;
        OpenExisting(t, dir);
        AppendRecord(t, {"70009", "2024.12.31 10:00:00", "new"});
    }
    EXPECT_TRUE(fs::is_symlink(dir.File("Vostrel.mdx")));
    EXPECT_TRUE(ReadBytes(dir.File("private/Vostrel.mdx")) != before) << "the linked index kept its old keys";
    EXPECT_EQ(fs::status(dir.File("private/Vostrel.mdx")).permissions(), privateMode);
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Dir()))
        names.push_back(entry.path().lexically_relative(dir.Dir()).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Vostrel.dbf", "Vostrel.mdx", "private", "private/Vostrel.mdx"}));

    TDbf t;
    OpenExisting(t, dir);
    EXPECT_EQ(t.IndexDefsCount(), 2);
    t.SetIndexName("Owner");
    t.Last();
    EXPECT_EQ(t.FieldByName("Owner").AsString(), "70009");
}

struct BrokenIndex {
    const char* name;
    void (*damage)(const ScratchDir& dir);
    bool tagListSurvives; // whether Open alone can rebuild (the tag list is still readable)
};

void PrintTo(const BrokenIndex& c, std::ostream* os)
{
    *os << c.name;
}

class BrokenIndexTest : public ::testing::TestWithParam<BrokenIndex> {};

TEST_P(BrokenIndexTest, IsRebuiltFromTheTableAndNeverTrusted)
{
    ScratchDir dir;
    {
        TDbf t;
        CreateOpenWithTags(t, dir);
        FillTable(t);
    }
    GetParam().damage(dir);
    const std::string tableBefore = ReadBytes(dir.File("Vostrel.dbf"));

    TDbf t;
    OpenExisting(t, dir);
    if (GetParam().tagListSurvives) {
        EXPECT_EQ(t.IndexDefsCount(), 2);
        ExpectExactOrders(t);
    }
    // The program's start adds both tags in any case.
    t.AddIndex("Owner", "Owner");
    t.AddIndex("DateTime", "DateTime");
    ExpectExactOrders(t);
    ExpectPerlReadsTheIndex(dir, t);
    t.Close();
    EXPECT_EQ(ReadBytes(dir.File("Vostrel.dbf")), tableBefore);
}

namespace {

std::string MdxBytes(const ScratchDir& dir)
{
    return ReadBytes(dir.File("Vostrel.mdx"));
}
void SetMdx(const ScratchDir& dir, const std::string& b)
{
    WriteBytes(dir.File("Vostrel.mdx"), b);
}
uint32_t U32(const std::string& b, std::size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8
        | static_cast<unsigned char>(b[at + 2]) << 16
        | static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
void PutU32At(std::string& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}
// Byte offset of the OWNER tag's root node.
std::size_t OwnerRoot(const std::string& b)
{
    return U32(b, U32(b, 544) * 512) * 512;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenIndexTest,
    ::testing::Values(BrokenIndex{"Garbage",
                                  [](const ScratchDir& d) {
                                      std::string b = MdxBytes(d);
                                      std::mt19937 rng(3);
                                      for (char& c : b)
                                          c = static_cast<char>(rng());
                                      SetMdx(d, b);
                                  },
                                  false},
                      BrokenIndex{"Empty", [](const ScratchDir& d) { SetMdx(d, ""); }, false},
                      BrokenIndex{"CutInsideTheNodes",
                                  [](const ScratchDir& d) { SetMdx(d, MdxBytes(d).substr(0, 6000)); }, false},
                      BrokenIndex{"WrongKeyInALeaf",
                                  [](const ScratchDir& d) {
                                      std::string b = MdxBytes(d);
                                      // First leaf of OWNER (page 6): change the first key's first byte.
                                      b[6 * 512 + 8 + 4] = '9';
                                      SetMdx(d, b);
                                  },
                                  true},
                      BrokenIndex{"RootPointsToItself",
                                  [](const ScratchDir& d) {
                                      std::string b = MdxBytes(d);
                                      const std::size_t root = OwnerRoot(b);
                                      PutU32At(b, root + 8, static_cast<uint32_t>(root / 512));
                                      SetMdx(d, b);
                                  },
                                  true},
                      BrokenIndex{"ChildBeyondTheFile",
                                  [](const ScratchDir& d) {
                                      std::string b = MdxBytes(d);
                                      PutU32At(b, OwnerRoot(b) + 8, 1000000);
                                      SetMdx(d, b);
                                  },
                                  true},
                      BrokenIndex{"StaleFromBeforeLaterAppends",
                                  [](const ScratchDir& d) {
                                      // The index of a session that ended without writing it: 3 records are
                                      // missing.
                                      const std::string old = MdxBytes(d);
                                      TDbf t;
                                      DefineRecordTable(t, d);
                                      t.Open();
                                      for (int i = 0; i < 3; ++i)
                                          AppendRecord(t, {"70001", "2024.10.10 10:00:00"});
                                      t.Close();
                                      SetMdx(d, old);
                                  },
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ForeignHeader, SpareBytesAfterTheFieldTerminatorAreAccepted)
{
    ScratchDir dir;
    CopySample("ours-5rec", dir);
    std::string bytes = ReadBytes(dir.File("Vostrel.dbf"));
    bytes.insert(417, std::string("\0\0", 2));
    bytes[8] = static_cast<char>(0xA3); // header length 419
    WriteBytes(dir.File("Vostrel.dbf"), bytes);
    TDbf t;
    OpenExisting(t, dir);
    EXPECT_EQ(t.FieldCount(), 12);
    EXPECT_EQ(t.RecordCount(), 5);
    t.First();
    EXPECT_EQ(t.FieldByName("Owner").AsString(), "700062");
    EXPECT_EQ(t.FieldByName("DateTime").AsString(), "2024.02.04 05:11:01");
    t.Last();
    EXPECT_EQ(t.FieldByName("Number").AsString(), "70000000005");
}

// Random damage anywhere in the index: opening never trusts it and the orders stay exact.
TEST(BrokenIndexFuzz, RandomlyDamagedIndexesNeverChangeTheOrders)
{
    ScratchDir dir;
    {
        TDbf t;
        CreateOpenWithTags(t, dir);
        FillTable(t);
    }
    const std::string good = ReadBytes(dir.File("Vostrel.mdx"));
    std::mt19937 rng(2024);
    for (int round = 0; round < 60; ++round) {
        std::string bad = good;
        const int hits = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < hits; ++k) {
            // Mostly where it matters: the header, the tag headers and the first nodes.
            const std::size_t at =
                rng() % 3 == 0 ? rng() % bad.size() : rng() % std::min<std::size_t>(bad.size(), 8192);
            bad[at] = static_cast<char>(rng());
        }
        WriteBytes(dir.File("Vostrel.mdx"), bad);
        TDbf t;
        OpenExisting(t, dir);
        t.AddIndex("Owner", "Owner");
        t.AddIndex("DateTime", "DateTime");
        ExpectExactOrders(t);
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
}

// Random damage in the table's header: the open either fails with EDbfError or reads a
// table of the stated shape; nothing else (no crash, no other exception).
TEST(DamagedTableFuzz, RandomHeaderDamageFailsCleanlyOrOpens)
{
    ScratchDir dir;
    CopySample("ours-5rec", dir);
    const std::string good = ReadBytes(dir.File("Vostrel.dbf"));
    std::mt19937 rng(77);
    for (int round = 0; round < 200; ++round) {
        std::string bad = good;
        for (int k = 0; k < 3; ++k)
            bad[rng() % 420] = static_cast<char>(rng());
        WriteBytes(dir.File("Vostrel.dbf"), bad);
        TDbf t;
        t.SetFilePath(dir.Dir());
        t.SetTableName("Vostrel.dbf");
        try {
            t.Open();
            int64_t rows = 0;
            for (t.First(); !t.Eof(); t.Next()) {
                for (int f = 0; f < t.FieldCount(); ++f)
                    (void)t.FieldView(f);
                ++rows;
            }
            EXPECT_LE(rows, t.RecordCount());
        } catch (const EDbfError&) {
            EXPECT_FALSE(t.Active());
        }
    }
}
