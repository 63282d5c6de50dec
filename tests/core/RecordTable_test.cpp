/*
 * Tests the record table helpers: the table name made from the configured type, the field width
 * check, the twelve-field definition and the rebuilding of the index. The fixture points a TDbf at
 * a scratch directory with exclusive access and the name the default settings give. MakeTable
 * writes a table with its Owner and DateTime tags and closes it, so each re-creation test starts
 * from files on disk. The tests compare directory listings and raw table bytes before and after
 * ReCreateRecordIndex to show that the table file is only read. OwnersInOrder walks the records
 * through one tag to check the rebuilt order.
 */
#include "app/core/RecordTable.h"

#include "dbf/TDbf.h"
#include "tests/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Read(const std::string& path)
{
    // Binary mode keeps every byte as stored, so equal strings mean the table file was not
    // rewritten.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, before the code
    // under test opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> FileNames(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Sorting makes listings comparable, since directory iteration order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

// The record table of a data directory as the main window keeps it.
class RecordTableFiles : public ::testing::Test {
protected:
    RecordTableFiles()
    {
        // Path, name and exclusive mode are set before anything opens the table; the name follows
        // the default DB_Type.
        table.SetFilePath(dir.Dir());
        table.SetTableName(RecordTableName(settings.DB_Type));
        table.SetExclusive(true);
    }
    // The body runs before any member is destroyed, so the table is closed while the scratch
    // directory still exists.
    ~RecordTableFiles() override { table.Close(); }

    std::string Path(const std::string& name) const { return dir.File(name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    // A table with the given owners and both tags, closed.
    void MakeTable(const std::vector<std::string>& owners)
    {
        // Passing true creates the file and leaves the table open, so records can be appended at
        // once.
        DefineRecordTable(table, settings, true);
        for (std::size_t i = 0; i < owners.size(); ++i) {
            table.Append();
            table.FieldByName("Owner").SetAsString(owners[i]);
            // Day i + 1 makes the DateTime order equal the insertion order: owners {"700002",
            // "700001"} get 2008.01.01 and 2008.01.02. Only one digit is written, so at most nine
            // owners give valid dates.
            table.FieldByName("DateTime").SetAsString("2008.01.0" + std::to_string(i + 1) + " 00:00:00");
            table.Post();
        }
        // The tags are added after the records, so both are built from rows already in the file.
        table.AddIndex("Owner", "Owner");
        table.AddIndex("DateTime", "DateTime");
        table.Close();
    }

    std::vector<std::string> OwnersInOrder(const std::string& tag)
    {
        // Switching the tag reorders the walk; First to Eof visits every record once in that tag's
        // order.
        table.SetIndexName(tag);
        std::vector<std::string> owners;
        for (table.First(); !table.Eof(); table.Next())
            owners.push_back(table.FieldByName("Owner").AsString());
        return owners;
    }

    // Declared first, so it is destroyed last, after the table.
    ScratchDir dir;
    TSettings settings;
    TDbf table;
};

} // namespace

TEST(RecordTableName, OnlySafeExtensionsOfOtherFilesBecomeTheExtension)
{
    // Extensions of up to 16 letters, digits, underscores or hyphens are kept. A 17-character one,
    // an empty one, or one with a slash, blank, dot or non-ASCII byte falls back to dbf. So do
    // "mdx" in either case and "Dat", while "mdx2" is kept.
    const struct {
        const char* dbType;
        const char* name;
    } cases[] = {
        {"dbf", "Vostrel.dbf"},
        {"txt", "Vostrel.txt"},
        {"DBF2", "Vostrel.DBF2"},
        {"abcdefgh", "Vostrel.abcdefgh"},
        {"abcdefghi", "Vostrel.abcdefghi"},
        {"db_2009", "Vostrel.db_2009"},
        {"db-1", "Vostrel.db-1"},
        {"abcdefghijklmnop", "Vostrel.abcdefghijklmnop"},
        {"abcdefghijklmnopq", "Vostrel.dbf"},
        {"", "Vostrel.dbf"},
        {"../x", "Vostrel.dbf"},
        {"a b", "Vostrel.dbf"},
        {"d.bf", "Vostrel.dbf"},
        {"/etc", "Vostrel.dbf"},
        {"\xD0\xB4", "Vostrel.dbf"},
        // The program's own index and owner list.
        {"mdx", "Vostrel.dbf"},
        {"MDX", "Vostrel.dbf"},
        {"Dat", "Vostrel.dbf"},
        {"mdx2", "Vostrel.mdx2"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(RecordTableName(entry.dbType), entry.name) << entry.dbType;
}

TEST(RecordFieldWidthError, NamesTheFirstWidthNoCharacterFieldCanHold)
{
    const struct {
        const char* name;
        // A pointer to member lets each case set one width field of fresh settings.
        std::int32_t TSettings::*width;
        std::int32_t value;
        const char* error;
    } cases[] = {
        {"defaults", &TSettings::Owner_Field, 12, ""},
        {"one byte", &TSettings::Sec_Field, 1, ""},
        {"254 bytes", &TSettings::Roaming_Field, 254, ""},
        {"255 bytes", &TSettings::Roaming_Field, 255,
         "The width 255 of the field Roaming is not between 1 and 254"},
        {"300 bytes", &TSettings::Abonent_Field, 300,
         "The width 300 of the field Abonent is not between 1 and 254"},
        {"zero", &TSettings::Owner_Field, 0, "The width 0 of the field Owner is not between 1 and 254"},
        {"negative", &TSettings::MTP_Field, -1, "The width -1 of the field MTP is not between 1 and 254"},
        {"too wide for 16 bits", &TSettings::All_Field, 65537,
         "The width 65537 of the field All is not between 1 and 254"},
    };
    for (const auto& c : cases) {
        // New settings for every case, so only one width differs from the defaults.
        TSettings settings;
        settings.*c.width = c.value;
        EXPECT_EQ(RecordFieldWidthError(settings), c.error) << c.name;
    }

    // With Roaming at 0 and DateTime at 255, the message names DateTime: the check reports fields
    // in table order, where DateTime comes second and Roaming last.
    TSettings twoBad;
    twoBad.Roaming_Field = 0;
    twoBad.DateTime_Field = 255;
    EXPECT_EQ(RecordFieldWidthError(twoBad), "The width 255 of the field DateTime is not between 1 and 254");
}

TEST_F(RecordTableFiles, DefinedTableHasTheTwelveFieldsAtTheSettingsWidths)
{
    // Widths set here show up as field sizes, so the sizes come from the settings and not from
    // constants.
    settings.Abonent_Field = 40;
    settings.Roaming_Field = 254;
    DefineRecordTable(table, settings, true);
    ASSERT_TRUE(table.Active());
    const std::pair<const char*, int> expected[] = {
        {"OWNER", 12}, {"DATETIME", 19}, {"NUMBER", 12}, {"ABONENT", 40}, {"CODE", 30}, {"TYPE", 30},
        {"SEC", 7},    {"MIN", 7},       {"COST", 7},    {"MTP", 7},      {"ALL", 7},   {"ROAMING", 254}};
    ASSERT_EQ(table.FieldCount(), 12);
    for (int i = 0; i < 12; ++i) {
        std::string name = table.Fields(i).FieldName();
        // Names are upper-cased so the test does not depend on the case the table stores.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        EXPECT_EQ(name, expected[i].first) << i;
        EXPECT_EQ(table.Fields(i).Size(), expected[i].second) << i;
    }
    EXPECT_EQ(table.TableLevel(), 25);
}

TEST_F(RecordTableFiles, RefusedWidthLeavesTheDefinitionsAndWritesNoFile)
{
    // Passing false fills in the definitions only; no file is written, as the check at the end
    // confirms.
    DefineRecordTable(table, settings, false);
    ASSERT_EQ(table.FieldDefs().Count(), 12);
    settings.Code_Field = 0;
    // A zero width for Code is refused with an exception that keeps the earlier twelve
    // definitions, with Code still at 30.
    EXPECT_THROW(DefineRecordTable(table, settings, true), EDbfError);
    EXPECT_EQ(table.FieldDefs().Count(), 12);
    EXPECT_EQ(table.FieldDefs().Item(4).Size, 30);
    EXPECT_FALSE(Exists("Vostrel.dbf"));
}

TEST_F(RecordTableFiles, IndexReCreationWithAnIndexFileRenamesNothing)
{
    // The records go in out of Owner order, so an ascending walk proves the tag works.
    MakeTable({"700002", "700001"});
    const std::vector<std::string> filesBefore = FileNames(dir.Dir());
    const std::string tableBefore = Read(Path("Vostrel.dbf"));

    const TIndexReCreation done = ReCreateRecordIndex(table, settings);

    EXPECT_EQ(done.IndexError, "");
    EXPECT_FALSE(done.IndexFileMissing);
    EXPECT_EQ(FileNames(dir.Dir()), filesBefore);
    EXPECT_EQ(Read(Path("Vostrel.dbf")), tableBefore);
    ASSERT_TRUE(table.Active());
    // The table is left open after the re-creation, with the tag usable at once.
    EXPECT_EQ(OwnersInOrder("Owner"), (std::vector<std::string>{"700001", "700002"}));
}

// A broken index, or none: the new one is built from the records, and the table file is
// only read, never moved.
TEST_F(RecordTableFiles, IndexReCreationBuildsTheIndexFromTheTableFileInPlace)
{
    // The fixture is shared by both rounds, so each round empties the directory first.
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken index" : "no index");
        for (const std::string& name : FileNames(dir.Dir()))
            std::filesystem::remove(Path(name));
        MakeTable({"700002", "700001"});
        if (broken)
            Write(Path(kRecordIndexFileName), std::string(3000, 'z'));
        else
            std::filesystem::remove(Path(kRecordIndexFileName));
        const std::string tableBefore = Read(Path("Vostrel.dbf"));

        const TIndexReCreation done = ReCreateRecordIndex(table, settings);

        EXPECT_EQ(done.IndexError, "");
        EXPECT_FALSE(done.IndexFileMissing);
        // Only the two files remain: no renamed or temporary copy of the table is left behind.
        EXPECT_EQ(FileNames(dir.Dir()), (std::vector<std::string>{"Vostrel.dbf", "Vostrel.mdx"}));
        EXPECT_EQ(Read(Path("Vostrel.dbf")), tableBefore);
        ASSERT_TRUE(table.Active());
        // The DateTime order is the insertion order, the opposite of the Owner order below.
        EXPECT_EQ(OwnersInOrder("DateTime"), (std::vector<std::string>{"700002", "700001"}));
        EXPECT_EQ(OwnersInOrder("Owner"), (std::vector<std::string>{"700001", "700002"}));
        table.Close();
        // A fresh TDbf reads its index definitions from disk, which shows both tags were written
        // to the file and not only held in memory.
        TDbf again;
        again.SetFilePath(dir.Dir());
        again.SetTableName("Vostrel.dbf");
        again.UpdateIndexDefs();
        EXPECT_EQ(again.IndexDefsCount(), 2);
    }
}

TEST_F(RecordTableFiles, IndexReCreationWithoutAnyFilesMakesAnEmptyTable)
{
    const TIndexReCreation done = ReCreateRecordIndex(table, settings);

    EXPECT_EQ(done.IndexError, "");
    EXPECT_FALSE(done.IndexFileMissing);
    EXPECT_EQ(FileNames(dir.Dir()), (std::vector<std::string>{"Vostrel.dbf", "Vostrel.mdx"}));
    ASSERT_TRUE(table.Active());
    // With no files at all, an empty table and its index are created.
    EXPECT_EQ(table.RecordCount(), 0);
}

// An index file that cannot be written: the table is open with the new tags, the failure is
// told, and the link stays a link.
TEST_F(RecordTableFiles, IndexReCreationThatCannotWriteTheIndexKeepsTheTableOpen)
{
    MakeTable({"700002", "700003", "700001"});
    std::filesystem::remove(Path(kRecordIndexFileName));
    // The link points into a folder that does not exist, so writing the index through it fails.
    std::filesystem::create_symlink("no-such-folder/Vostrel.mdx", Path(kRecordIndexFileName));
    const std::string tableBefore = Read(Path("Vostrel.dbf"));

    const TIndexReCreation done = ReCreateRecordIndex(table, settings);

    EXPECT_NE(done.IndexError.find("Vostrel.mdx"), std::string::npos) << done.IndexError;
    EXPECT_TRUE(done.IndexFileMissing);
    // The failed write leaves the link in place and puts no regular file there.
    EXPECT_TRUE(std::filesystem::is_symlink(Path(kRecordIndexFileName)));
    EXPECT_EQ(Read(Path("Vostrel.dbf")), tableBefore);
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(OwnersInOrder("Owner"), (std::vector<std::string>{"700001", "700002", "700003"}));
    EXPECT_NO_THROW(table.Close());
    EXPECT_FALSE(table.Active());
    // After closing, the table still reports the same write error the re-creation returned.
    EXPECT_EQ(table.IndexWriteError(), done.IndexError);
}

TEST_F(RecordTableFiles, IndexReCreationFailuresLeaveTheTableFileUnderItsName)
{
    // A table file that is no table is left as it is, the table closed.
    Write(Path("Vostrel.dbf"), std::string(400, 'x') + "this is no dBase table\n");
    const std::string before = Read(Path("Vostrel.dbf"));
    // The exception leaves the bytes and the directory as they were, and the table closed.
    EXPECT_THROW(ReCreateRecordIndex(table, settings), EDbfError);
    EXPECT_EQ(Read(Path("Vostrel.dbf")), before);
    EXPECT_EQ(FileNames(dir.Dir()), (std::vector<std::string>{"Vostrel.dbf"}));
    EXPECT_FALSE(table.Active());

    // Without a table file, one the settings cannot define is not made.
    std::filesystem::remove(Path("Vostrel.dbf"));
    // 300 is outside 1 to 254, so the definition is refused before any file is made.
    settings.Abonent_Field = 300;
    EXPECT_THROW(ReCreateRecordIndex(table, settings), EDbfError);
    EXPECT_TRUE(FileNames(dir.Dir()).empty());
    EXPECT_FALSE(table.Active());
}

TEST_F(RecordTableFiles, IndexReCreationUsesNoWidthOfTheSettingsForAnExistingTable)
{
    // The table file holds its own fields: widths and types in the settings change nothing.
    settings.DB_Type = "../x";
    table.SetTableName(RecordTableName(settings.DB_Type));
    MakeTable({"700001"});
    // A zero width would be refused when defining a table, but the existing file is used as it
    // stands.
    settings.Owner_Field = 0;
    const std::string before = Read(Path("Vostrel.dbf"));

    const TIndexReCreation done = ReCreateRecordIndex(table, settings);

    EXPECT_EQ(done.IndexError, "");
    EXPECT_EQ(FileNames(dir.Dir()), (std::vector<std::string>{"Vostrel.dbf", "Vostrel.mdx"}));
    EXPECT_EQ(Read(Path("Vostrel.dbf")), before);
    // Nothing is created outside the scratch directory.
    EXPECT_FALSE(std::filesystem::exists(dir.Dir() + "../x"));
}

// An open table has its index rebuilt where it stands: it is never closed on the way, so no
// other copy can take it meanwhile, and the cursor stays on its record.
TEST_F(RecordTableFiles, IndexReCreationOnAnOpenTableKeepsItOpen)
{
    MakeTable({"700003", "700001", "700002"});
    table.Open();
    table.First();
    table.Next();
    ASSERT_EQ(table.RecNo(), 2);
    // An unchanged open count afterwards shows the table was never reopened.
    const std::uint64_t opens = table.OpenCount();

    const TIndexReCreation done = ReCreateRecordIndex(table, settings);

    EXPECT_EQ(done.IndexError, "");
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(table.OpenCount(), opens);
    // The cursor stays on record 2 after the index is rebuilt.
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(OwnersInOrder("Owner"), (std::vector<std::string>{"700001", "700002", "700003"}));
}

// A read-only table without its file is not made by the re-creation.
TEST_F(RecordTableFiles, IndexReCreationOfAReadOnlyTableMakesNoFile)
{
    table.SetReadOnly(true);
    // With no file to read, the re-creation throws rather than create one.
    EXPECT_THROW(ReCreateRecordIndex(table, settings), EDbfError);
    EXPECT_TRUE(FileNames(dir.Dir()).empty());
    EXPECT_FALSE(table.Active());
}
