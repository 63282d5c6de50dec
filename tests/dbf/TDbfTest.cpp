// The table component's operations: values, cursor, orders, changes and their persistence.
#include "DbfTestUtil.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <tuple>

using namespace dbftest;

namespace {

// The fixture holds a fresh scratch directory and a table; since members are destroyed in reverse
// order of declaration, t goes before dir.
class TDbfTest : public ::testing::Test {
protected:
    ScratchDir dir;
    TDbf t;
};

// Gives values for the first three fields in table order, with the number left empty unless it is
// passed.
std::vector<std::string> Row(const std::string& owner, const std::string& dateTime, const std::string& number = "")
{
    return {owner, dateTime, number};
}

} // namespace

TEST(DbfCutToWidth, KeepsWholeUtf8CharactersAndCutsOtherTextsAtTheWidth)
{
    struct Case {
        std::string text;
        std::size_t width;
        std::string expected;
    };
    // Each case cuts to at most width bytes. When the whole text is valid UTF-8, the cut backs off
    // to a character boundary; otherwise it is a plain byte cut. For example, "a" plus a 3-byte
    // character is 4 bytes, and at width 3 the boundary falls after "a".
    const std::vector<Case> cases = {
        {"abc", 5, "abc"},
        {"abcdef", 3, "abc"},
        {"", 4, ""},
        {"\xd0\x90\xd0\x91", 3, "\xd0\x90"}, // "АБ" in UTF-8: the second letter does not fit
        {"\xd0\x90\xd0\x91", 4, "\xd0\x90\xd0\x91"},
        {"a\xe2\x82\xac", 3, "a"},                       // a 3-byte euro sign is dropped whole
        {"\xf0\x9f\x98\x80x", 2, ""},                    // a 4-byte character at the start
        {"\xc0\xc1\xc2\xc3", 3, "\xc0\xc1\xc2"},         // windows-1251 bytes: plain byte cut
        {"\xd0\x90\xff\xd0\x91", 4, "\xd0\x90\xff\xd0"}, // not valid UTF-8: plain byte cut
    };
    // On failure, the message shows the input bytes in hex and the width.
    for (const Case& c : cases)
        EXPECT_EQ(DbfCutToWidth(c.text, c.width), c.expected) << Hex(c.text) << " w=" << c.width;
}

TEST_F(TDbfTest, StoresTextsCutToWidthAndReadsThemBackWithoutTrailingBlanks)
{
    CreateOpenWithTags(t, dir);
    // The record gets all twelve field values in table order.
    AppendRecord(t,
                 {"700062", "2024.02.04 05:11:01", "  79001234567890", "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd  ", "",
                  "", "12", "1", "1.50", "", "1.50", ""});
    // A UTF-8 name that does not fit loses its last character whole; a trailing blank is dropped.
    t.Edit();
    // The 29 single bytes plus a two-byte character overflow the field, so the whole character is
    // dropped and not just half of it.
    t.FieldByName("Code").SetAsString(std::string(29, 'x') + "\xd0\x96");
    t.Post();
    t.Close();
    t.Open();
    t.First();
    EXPECT_EQ(t.FieldByName("Owner").AsString(), "700062");
    EXPECT_EQ(t.FieldByName("NUMBER").AsString(), "  7900123456"); // leading blanks kept, cut at 12
    EXPECT_EQ(t.FieldByName("abonent").AsString(), "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd");
    EXPECT_EQ(t.FieldByName("Code").AsString(), std::string(29, 'x'));
    EXPECT_EQ(t.FieldByName("Type").AsString(), "");
    // The view accessors return the same trimmed text as AsString.
    EXPECT_EQ(t.Fields(8).AsStringView(), "1.50");
    EXPECT_EQ(t.FieldView(6), "12");
}

TEST_F(TDbfTest, FieldDefinitionsGiveNamesSizesAndOrder)
{
    CreateOpenWithTags(t, dir);
    ASSERT_EQ(t.FieldCount(), 12);
    for (int i = 0; i < 12; ++i) {
        // RecordFields lists (name, width) pairs in definition order, and FieldName reports each
        // name in upper case.
        std::string upper = RecordFields()[static_cast<std::size_t>(i)].first;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(t.FieldName(i), upper);
        EXPECT_EQ(t.Fields(i).Size(), RecordFields()[static_cast<std::size_t>(i)].second);
    }
    // The lookup ignores case, and "roaming" is the last of the twelve fields.
    EXPECT_EQ(t.FieldIndex("roaming"), 11);
    EXPECT_THROW(t.FieldByName("Nope"), EDbfError);
    // Index 12 is one past the last field.
    EXPECT_THROW(t.Fields(12), EDbfError);
}

TEST_F(TDbfTest, EmptyTableHasNoCurrentRecordAndEof)
{
    CreateOpenWithTags(t, dir);
    // The same checks are run in physical order and under each tag.
    for (const char* order : {"", "Owner", "DateTime"}) {
        t.SetIndexName(order);
        t.First();
        EXPECT_TRUE(t.Eof());
        EXPECT_EQ(t.RecNo(), 0);
        EXPECT_EQ(t.RecordCount(), 0);
        EXPECT_EQ(t.VisibleCount(), 0);
        EXPECT_FALSE(t.RecordAt(0).Valid());
        EXPECT_THROW(t.Edit(), EDbfError);
        EXPECT_THROW(t.Delete(), EDbfError);
        t.Last();
        EXPECT_TRUE(t.Eof());
    }
}

TEST_F(TDbfTest, ScansFollowPhysicalOrderOrTheChosenTag)
{
    CreateOpenWithTags(t, dir);
    AppendRecord(t, Row("700089", "2024.03.01 10:00:00"));
    AppendRecord(t, Row("700019", "2024.01.05 09:00:00"));
    AppendRecord(t, Row("7000", "2024.02.01 08:00:00"));
    AppendRecord(t, Row("70000", "2024.01.05 09:00:00"));
    AppendRecord(t, Row("700019", "2023.12.31 23:59:59"));

    t.SetIndexName("");
    EXPECT_EQ(WalkRecNos(t), (std::vector<int64_t>{1, 2, 3, 4, 5}));
    // Blanks count in the key: "7000" + blanks sorts before "70000"; equal keys by record number.
    t.SetIndexName("Owner");
    EXPECT_EQ(WalkRecNos(t), (std::vector<int64_t>{3, 4, 2, 5, 1}));
    t.SetIndexName("DATETIME");
    // Record 5 has the only 2023 stamp, records 2 and 4 share a stamp and so follow record number,
    // then come records 3 and 1.
    EXPECT_EQ(WalkRecNos(t), (std::vector<int64_t>{5, 2, 4, 3, 1}));
    EXPECT_EQ(t.IndexName(), "DATETIME");
    EXPECT_EQ(t.IndexFieldNames(), "DATETIME");
    // An empty field list drops the tag and goes back to physical order; naming a field picks its
    // tag, which is reported in upper case.
    t.SetIndexFieldNames("");
    EXPECT_EQ(t.IndexName(), "");
    EXPECT_EQ(WalkRecNos(t), (std::vector<int64_t>{1, 2, 3, 4, 5}));
    t.SetIndexFieldNames("Owner");
    EXPECT_EQ(t.IndexName(), "OWNER");
    // No tag exists on Number, so it cannot be chosen as the order.
    EXPECT_THROW(t.SetIndexName("Number"), EDbfError);
}

TEST_F(TDbfTest, NextAtTheLastRecordSetsEofAndLastPositionsOnTheLastRow)
{
    CreateOpenWithTags(t, dir);
    AppendRecord(t, Row("2", "b"));
    AppendRecord(t, Row("1", "a"));
    t.SetIndexName("Owner");
    // In the Owner order, record 2 ("1") comes first and record 1 ("2") last. Last lands on record
    // 1 and already reports Eof.
    t.Last();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), 1);
    t.First();
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.RecNo(), 2);
    t.Next();
    EXPECT_FALSE(t.Eof());
    t.Next();
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), 1); // stays on the last record
}

TEST_F(TDbfTest, DeleteMarksTheRecordScansSkipItAndTheCursorMovesOn)
{
    CreateOpenWithTags(t, dir);
    for (int i = 0; i < 5; ++i)
        AppendRecord(t, Row("70000" + std::to_string(5 - i), "2024"));
    t.SetIndexName("Owner"); // order: 5 4 3 2 1
    t.First();
    t.Next();
    ASSERT_EQ(t.RecNo(), 4);
    t.Delete();
    // The cursor moves to the next record in the current order, which here is record 3.
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_EQ(t.RecordCount(), 5); // the record stays in the file
    EXPECT_EQ(t.VisibleCount(), 4);
    EXPECT_EQ(WalkRecNos(t), (std::vector<int64_t>{5, 3, 2, 1}));
    t.Last();
    t.Delete(); // the last row: the cursor goes to the new last one
    // After records 4 and 1 are deleted, record 2 is last in the Owner order.
    EXPECT_EQ(t.RecNo(), 2);
    t.SetIndexName("");
    EXPECT_EQ(WalkRecNos(t), (std::vector<int64_t>{2, 3, 5}));
    t.Close();
    const std::string bytes = ReadBytes(dir.File("Vostrel.dbf"));
    // The multipliers 3, 0 and 1 match records 4, 1 and 2 (record number minus one). The two
    // deleted records carry '*', while record 2 keeps a blank.
    EXPECT_EQ(bytes[417 + 339 * 3], '*');
    EXPECT_EQ(bytes[417 + 339 * 0], '*');
    EXPECT_EQ(bytes[417 + 339 * 1], ' ');
    t.Open();
    EXPECT_EQ(WalkRecNos(t), (std::vector<int64_t>{2, 3, 5}));
    // The index keeps the keys of deleted records, as other dBase tools expect.
    t.SetIndexName("Owner");
    EXPECT_EQ(WalkRecNos(t), (std::vector<int64_t>{5, 3, 2}));
}

TEST_F(TDbfTest, EditingAKeyFieldMovesTheRecordInThatOrderAndOnDisk)
{
    CreateOpenWithTags(t, dir);
    AppendRecord(t, Row("A", "2024.01.01 00:00:01"));
    AppendRecord(t, Row("B", "2024.01.01 00:00:02"));
    AppendRecord(t, Row("C", "2024.01.01 00:00:03"));
    t.SetIndexName("Owner");
    t.First();
    t.Edit();
    t.FieldByName("Owner").SetAsString("D");
    t.Next(); // posts before moving
    // Record 1 now holds "D" and so moves from first to last.
    EXPECT_EQ(
        Walk(t),
        (std::vector<std::string>{"B|2024.01.01 00:00:02", "C|2024.01.01 00:00:03", "D|2024.01.01 00:00:01"}));
    t.Close();
    TDbf again;
    // A separate table object reads the tag from disk, which shows the moved key was written to
    // the index file.
    DefineRecordTable(again, dir);
    again.Open();
    again.SetIndexName("Owner");
    EXPECT_EQ(WalkRecNos(again), (std::vector<int64_t>{2, 3, 1}));
}

TEST_F(TDbfTest, SettingAFieldOutsideEditOrAppendFails)
{
    CreateOpenWithTags(t, dir);
    AppendRecord(t, Row("A", "1"));
    // The table is only browsing, so the set is refused and the stored value stays the same.
    EXPECT_THROW(t.FieldByName("Owner").SetAsString("B"), EDbfError);
    EXPECT_EQ(t.FieldByName("Owner").AsString(), "A");
}

TEST_F(TDbfTest, PostingEmptyTextsSucceeds)
{
    CreateOpenWithTags(t, dir);
    t.Append();
    // An append posted with no field set still adds one record, and every field reads back empty.
    t.Post();
    EXPECT_EQ(t.RecordCount(), 1);
    for (int i = 0; i < t.FieldCount(); ++i)
        EXPECT_EQ(t.Fields(i).AsString(), "");
}

TEST_F(TDbfTest, ClosePostsAPendingRecordInsteadOfLosingIt)
{
    CreateOpenWithTags(t, dir);
    t.Append();
    t.FieldByName("Owner").SetAsString("700062");
    t.Close();
    t.Open();
    t.First();
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.FieldByName("Owner").AsString(), "700062");
}

TEST_F(TDbfTest, LazyRowAccessFollowsTheCurrentOrderWithoutMovingTheCursor)
{
    CreateOpenWithTags(t, dir);
    for (int i = 0; i < 300; ++i) {
        std::string owner = "O", dateTime = "2024.01.";
        owner += std::to_string(i % 7);
        // Days run from 10 to 99 and always have two digits, so text order matches numeric order.
        // For example, i=3 gives 111 % 90 = 21, which is "2024.01.31".
        dateTime += std::to_string(10 + (i * 37) % 90);
        AppendRecord(t, Row(owner, dateTime));
    }
    t.SetIndexName("DateTime");
    t.First();
    const int64_t current = t.RecNo();
    const uint64_t before = t.ModificationCount();
    std::vector<std::string> viaRows;
    // Positions 0 to VisibleCount-1 are read through RecordAt in the current tag order.
    for (int64_t k = 0; k < t.VisibleCount(); ++k) {
        TDbfRow row = t.RecordAt(k);
        ASSERT_TRUE(row.Valid());
        std::string text = row.FieldAsString(0);
        text.append("|").append(row.Field(1));
        viaRows.push_back(text);
    }
    // Reading rows this way neither moves the cursor nor counts as a modification.
    EXPECT_EQ(t.RecNo(), current);
    EXPECT_EQ(t.ModificationCount(), before);
    EXPECT_EQ(viaRows, Walk(t));
    t.GoToPosition(123);
    EXPECT_EQ(t.Position(), 123);
    EXPECT_EQ(t.RecNo(), t.RecordAt(123).RecNo());
    // Valid positions are 0 to 299, so 300 and -1 are both out of range.
    EXPECT_THROW(t.GoToPosition(300), EDbfError);
    EXPECT_FALSE(t.RecordAt(-1).Valid());
}

TEST_F(TDbfTest, ModificationCounterMovesOnEveryChangeOfDataOrOrder)
{
    CreateOpenWithTags(t, dir);
    uint64_t last = t.ModificationCount();
    // Reports whether the counter moved since the last call, then remembers its current value.
    auto changed = [&]() {
        const bool moved = t.ModificationCount() != last;
        last = t.ModificationCount();
        return moved;
    };
    AppendRecord(t, Row("A", "1"));
    EXPECT_TRUE(changed());
    t.Edit();
    t.FieldByName("Number").SetAsString("5");
    t.Post();
    EXPECT_TRUE(changed());
    t.SetIndexName("Owner");
    EXPECT_TRUE(changed());
    t.First();
    // Moving the cursor is neither a data change nor an order change.
    EXPECT_FALSE(changed());
    t.Delete();
    EXPECT_TRUE(changed());
    t.Refresh();
    EXPECT_TRUE(changed());
}

// Random appends, key edits and deletes against a plain model of the expected orders; the
// in-memory merge of pending keys must always give the same order as a full sort.
TEST_F(TDbfTest, OrdersStayExactUnderMixedChangesAndAfterReopen)
{
    CreateOpenWithTags(t, dir);
    // A fixed seed makes every run take the same steps.
    std::mt19937 rng(12345);
    struct Model {
        std::string owner, dateTime;
        bool deleted = false;
    };
    std::vector<Model> model;
    // Builds the expected record numbers for one tag. Keys are padded with blanks to the field
    // width (12 or 19) as the table stores them, deleted rows are skipped, and the tuple sort
    // breaks equal keys by record number.
    auto expected = [&](int field) {
        std::vector<std::tuple<std::string, int64_t>> rows;
        for (std::size_t i = 0; i < model.size(); ++i) {
            if (model[i].deleted)
                continue;
            std::string key = field == 0 ? model[i].owner : model[i].dateTime;
            key.resize(field == 0 ? 12 : 19, ' ');
            rows.emplace_back(key, static_cast<int64_t>(i + 1));
        }
        std::sort(rows.begin(), rows.end());
        std::vector<int64_t> recNos;
        for (const auto& r : rows)
            recNos.push_back(std::get<1>(r));
        return recNos;
    };
    auto randomOwner = [&]() { return "7000" + std::to_string(rng() % 5); };
    auto randomDate = [&]() {
        // Months 1 to 9 and days 10 to 29 keep every date the same length.
        return "2024.0" + std::to_string(1 + rng() % 9) + "." + std::to_string(10 + rng() % 20);
    };
    for (int step = 0; step < 1500; ++step) {
        // Values 0-5 append, 6-8 edit a key and 9 deletes. An empty table always appends, because
        // the position pick below would otherwise take a remainder modulo zero.
        const unsigned op = rng() % 10;
        if (op < 6 || t.VisibleCount() == 0) {
            model.push_back({randomOwner(), randomDate()});
            AppendRecord(t, Row(model.back().owner, model.back().dateTime));
        } else {
            t.SetIndexName(rng() % 2 ? "Owner" : "DateTime");
            t.GoToPosition(static_cast<int64_t>(rng() % static_cast<unsigned>(t.VisibleCount())));
            // Records are numbered from 1 in append order, which is also the model's order.
            Model& m = model[static_cast<std::size_t>(t.RecNo() - 1)];
            if (op < 9) {
                t.Edit();
                if (rng() % 2)
                    t.FieldByName("Owner").SetAsString(m.owner = randomOwner());
                else
                    t.FieldByName("DateTime").SetAsString(m.dateTime = randomDate());
                t.Post();
            } else {
                t.Delete();
                m.deleted = true;
            }
        }
        // The Owner order is checked every 97 steps, starting with step 0.
        if (step % 97 == 0) {
            t.SetIndexName("Owner");
            ASSERT_EQ(WalkRecNos(t), expected(0)) << "step " << step;
        }
    }
    // The first pass checks the orders kept in memory, and the second checks them after a close
    // and reopen.
    for (int pass = 0; pass < 2; ++pass) {
        t.SetIndexName("Owner");
        EXPECT_EQ(WalkRecNos(t), expected(0));
        t.SetIndexName("DateTime");
        EXPECT_EQ(WalkRecNos(t), expected(1));
        t.Close();
        t.SetIndexName("");
        t.Open(); // the second pass reads the tags back from the .mdx written at close
    }
}

TEST_F(TDbfTest, OpenOfAMissingTableFailsUnlessAutoCreateIsSet)
{
    DefineRecordTable(t, dir);
    EXPECT_THROW(t.Open(), EDbfError);
    EXPECT_FALSE(fs::exists(dir.File("Vostrel.dbf")));
    // With auto-create set, opening a missing table creates it with the defined fields.
    t.SetOpenMode(TDbfOpenMode::omAutoCreate);
    t.Open();
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.FieldCount(), 12);
    EXPECT_EQ(fs::file_size(dir.File("Vostrel.dbf")), 418u);
}

TEST_F(TDbfTest, CreateTableNeverReplacesAnExistingFile)
{
    CreateOpenWithTags(t, dir);
    AppendRecord(t, Row("A", "1"));
    t.Close();
    const std::string before = ReadBytes(dir.File("Vostrel.dbf"));
    // The existing file is left byte for byte unchanged.
    EXPECT_THROW(t.CreateTable(), EDbfError);
    EXPECT_EQ(ReadBytes(dir.File("Vostrel.dbf")), before);
}

TEST_F(TDbfTest, CreateTableRejectsFieldsNoDbaseTableCanHold)
{
    // The cases are a zero width, a width of 255, an empty name, an eleven-character name (one
    // more than the ten a dBase field name holds), and a name with '-'.
    const std::vector<std::pair<std::string, int>> bad = {
        {"Owner", 0}, {"Owner", 255}, {"", 5}, {"ElevenChars", 5}, {"Bad-Name", 5}};
    for (const auto& [name, width] : bad) {
        TDbf table;
        table.SetFilePath(dir.Dir());
        table.SetTableName("Bad.dbf");
        table.FieldDefs().Add(name, static_cast<uint16_t>(width), true);
        EXPECT_THROW(table.CreateTable(), EDbfError) << name << " " << width;
        // A rejected definition leaves no file behind.
        EXPECT_FALSE(fs::exists(dir.File("Bad.dbf")));
    }
}

TEST_F(TDbfTest, ExclusiveOpenKeepsASecondOpenerOut)
{
    CreateOpenWithTags(t, dir);
    TDbf second;
    DefineRecordTable(second, dir);
    second.SetExclusive(true);
    // Being locked out raises EDbfInUse, and the open succeeds once the first table is closed.
    EXPECT_THROW(second.Open(), EDbfInUse);
    t.Close();
    second.Open();
    EXPECT_TRUE(second.Active());
}

TEST_F(TDbfTest, OtherTableExtensionKeepsTheIndexNameVostrelMdx)
{
    DefineRecordTable(t, dir, "Vostrel.txt");
    t.CreateTable();
    t.Open();
    t.AddIndex("Owner", "Owner");
    // The index file takes the table's base name with .mdx, whatever the table's own extension is.
    EXPECT_EQ(t.IndexFileName(), dir.File("Vostrel.mdx"));
    EXPECT_TRUE(fs::exists(dir.File("Vostrel.mdx")));
    EXPECT_EQ(t.FullTableFileName(), dir.File("Vostrel.txt"));
}

TEST_F(TDbfTest, IndexDefinitionsAreReadFromTheFileAndCleared)
{
    CreateOpenWithTags(t, dir);
    t.Close();
    TDbf other;
    DefineRecordTable(other, dir);
    // Index definitions are empty until UpdateIndexDefs reads them from the index file, in the
    // order the tags are stored.
    EXPECT_EQ(other.IndexDefsCount(), 0);
    other.UpdateIndexDefs();
    ASSERT_EQ(other.IndexDefsCount(), 2);
    EXPECT_EQ(other.IndexDefName(0), "OWNER");
    EXPECT_EQ(other.IndexDefName(1), "DATETIME");
    other.ClearIndexDefs();
    EXPECT_EQ(other.IndexDefsCount(), 0);
}

TEST_F(TDbfTest, AddIndexOnAClosedTableRebuildsTheTagInTheFile)
{
    CreateOpenWithTags(t, dir);
    AppendRecord(t, Row("B", "2"));
    AppendRecord(t, Row("A", "1"));
    t.Close();
    // With the index file removed and the definitions cleared, AddIndex on a closed table builds
    // the file without opening the table.
    fs::remove(dir.File("Vostrel.mdx"));
    t.ClearIndexDefs();
    t.AddIndex("Owner", "Owner");
    t.AddIndex("DateTime", "DateTime");
    EXPECT_FALSE(t.Active());
    ASSERT_TRUE(fs::exists(dir.File("Vostrel.mdx")));
    t.Open();
    t.SetIndexName("Owner");
    EXPECT_EQ(WalkRecNos(t), (std::vector<int64_t>{2, 1}));
    // Adding a tag on a field the table does not have throws.
    EXPECT_THROW(t.AddIndex("Number", "NoSuchField"), EDbfError);
}

TEST_F(TDbfTest, AddingATagAgainAfterChangesGivesTheOrderOfAFreshBuild)
{
    CreateOpenWithTags(t, dir);
    for (int i = 0; i < 50; ++i)
        AppendRecord(t,
                     Row(Cat("O", std::to_string(i % 4)), Cat("2024.01.01 10:00:", std::to_string(90 - i)),
                         std::to_string(i % 9)));
    t.GoToPosition(10);
    t.Edit();
    t.FieldByName("Owner").SetAsString("A");
    // The edited record gets the smallest stamp, so it must lead the DateTime order. That is why
    // before.front() is 11, the record at position 10.
    t.FieldByName("DateTime").SetAsString("2024.01.01 10:00:00");
    t.Post();
    t.GoToPosition(20);
    t.Delete();
    t.SetIndexName("DateTime");
    const std::vector<int64_t> before = WalkRecNos(t);
    t.AddIndex("Owner", "Owner");
    t.AddIndex("DateTime", "DateTime");
    t.AddIndex("Number", "Number"); // a tag on a field no tag used before
    EXPECT_EQ(WalkRecNos(t), before);
    EXPECT_EQ(before.front(), 11);
    t.SetIndexName("Number");
    const std::vector<int64_t> byNumber = WalkRecNos(t);
    // Fifty records minus the one deleted leaves 49 in the order.
    ASSERT_EQ(byNumber.size(), 49u);
    EXPECT_EQ(byNumber.front(), 1); // "0" of record 1 first, then records 10, 19, ...
    EXPECT_EQ(byNumber[1], 10);
    t.Close();
    TDbf fresh;
    DefineRecordTable(fresh, dir);
    // The fresh object reads all three tags, including the new Number tag, from the file written
    // at close.
    fresh.UpdateIndexDefs();
    EXPECT_EQ(fresh.IndexDefsCount(), 3);
    fresh.Open();
    fresh.SetIndexName("DateTime");
    EXPECT_EQ(WalkRecNos(fresh), before);
}
