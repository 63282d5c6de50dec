/*
 * Tests for the abonents book: looking up a name through written forms of a number, loading the
 * book file in either encoding, refusing unsafe keys, editing and deleting single lines, and
 * collecting unnamed numbers from a call list or a record table. Lookup cases run from in-memory
 * lines through TAbonentLookup. File cases use a ScratchDir, set up the exact bytes with
 * WriteBytes and compare the whole file with ReadBytes afterwards, so line order, line endings and
 * encoding are all pinned. A file written with utf8 false holds windows-1251 bytes, and reading it
 * back with false gives UTF-8.
 */
#include "app/core/AbonentsBook.h"

#include "dbf/TDbf.h"
#include "tests/CaseName.h"
#include "tests/core/ListsTestUtil.h"
#include "tests/util/W1251.h"

#include <filesystem>

namespace {

// One lookup case: a label that is also the test name and the failure message, the book lines, the
// number and town code asked for, the mode, and the expected name, where "" means nothing
// answered.
struct LookupCase {
    const char* what;
    std::vector<std::string> book;
    std::string number;
    std::string town;
    int mode;
    std::string expected;
};

// Only the label is printed, so NameFromPrintTo builds the test name from it: "mode 1: +7D"
// becomes "mode_1__Plus7D". Two labels that map to the same name would clash.
void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << CaseName(c.what);
}

class FindAbonentNameCases : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FindAbonentNameCases, GivesTheNameOfTheFirstVariantThatNamesTheNumber)
{
    const auto& c = GetParam();
    // The lookup is built straight from the lines, with no file involved.
    const TAbonentLookup lookup(c.book);
    // The label is streamed as well, so a failure names its case.
    EXPECT_EQ(FindAbonentName(c.number, c.town, c.mode, lookup), c.expected) << c.what;
}

// Holds both the "7D" and the "+7D" form of the same ten digits, so the answer shows which form is
// tried first.
const std::vector<std::string> kEightBook = {"[Abonents]", "79161234567=Seven", "+79161234567=Plus"};

// Per these cases, modes 0 and 2 match only the number as written. Mode 1 tries the exact number
// first, then the bare last ten digits, then 7D, then +7D, and 8D for a 7D number. A 7- or
// 8-character number is prefixed with +7 and the town code, but only when that makes ten digits:
// 495 with 1234567 does, 49 with 1234567 does not. An upper-case S number answers nothing. An
// empty first line stops mode 0 but lets mode 1 go on to its variants. Keys match without regard
// to case and are not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Variants, FindAbonentNameCases,
    ::testing::Values(
        LookupCase{"empty number", {"=Nobody"}, "", "", 1, ""},
        LookupCase{"charge row S", {"S700062=Charge"}, "S700062", "", 0, ""},
        LookupCase{"lower-case s is looked up", {"s700062=Small"}, "s700062", "", 0, "Small"},
        LookupCase{"mode 0 exact", {"89161234567=Eight"}, "89161234567", "", 0, "Eight"},
        LookupCase{"mode 0 tries no variant", {"+79161234567=Plus"}, "89161234567", "", 0, ""},
        LookupCase{"mode 2 tries no variant", {"+79161234567=Plus"}, "89161234567", "", 2, ""},
        LookupCase{"mode 1: 7D before +7D", kEightBook, "89161234567", "", 1, "Seven"},
        LookupCase{"mode 1: +7D", {"+79161234567=Plus"}, "89161234567", "", 1, "Plus"},
        LookupCase{
            "mode 1: bare D before 7D", {"79161234567=Seven", "9161234567=Bare"}, "89161234567", "", 1, "Bare"},
        LookupCase{"mode 1: exact before variants",
                   {"9161234567=Bare", "89161234567=Eight"},
                   "89161234567",
                   "",
                   1,
                   "Eight"},
        LookupCase{"mode 1: 8D found for 7D", {"89161234567=Eight"}, "79161234567", "", 1, "Eight"},
        LookupCase{"mode 1: last ten of a long number", {"+79161234567=Plus"}, "0079161234567", "", 1, "Plus"},
        LookupCase{"mode 1: town code and 7 digits", {"+74951234567=Town"}, "1234567", "495", 1, "Town"},
        LookupCase{"mode 1: town code and 8 digits", {"+74912345678=Town"}, "12345678", "49", 1, "Town"},
        LookupCase{"mode 1: 5 digits reach ten", {"+71234512345=Five"}, "12345", "12345", 1, "Five"},
        LookupCase{"mode 1: 9 characters get no variant", {"+74123456789=Wrong"}, "123456789", "4", 1, ""},
        LookupCase{"mode 1: 4 characters get no variant", {"+74951231234=Wrong"}, "1234", "495123", 1, ""},
        LookupCase{"mode 1: short town code", {"+7491234567=Wrong", "491234567=Wrong"}, "1234567", "49", 1, ""},
        LookupCase{"mode 1: empty town code", {"+71234567=Wrong", "1234567=Exact"}, "7654321", "", 1, ""},
        LookupCase{
            "first line wins even when empty", {"79161234567=", "79161234567=Later"}, "79161234567", "", 0, ""},
        LookupCase{"empty first line, then variants",
                   {"79161234567=", "79161234567=Later", "+79161234567=Plus"},
                   "79161234567",
                   "",
                   1,
                   "Plus"},
        LookupCase{"letters ignore case", {"Office1=Letters"}, "OFFICE1", "", 0, "Letters"},
        LookupCase{"Cyrillic letters ignore case",
                   {"\xD0\x94\xD0\x9E\xD0\x9C=Home"},
                   "\xD0\xB4\xD0\xBE\xD0\xBC",
                   "",
                   0,
                   "Home"},
        LookupCase{"name keeps its = signs", {"123456=a=b"}, "123456", "", 0, "a=b"},
        LookupCase{"section line names nothing", {"[Abonents]"}, "[Abonents]", "", 0, ""},
        LookupCase{"key is not trimmed", {"123456 =Blank"}, "123456", "", 0, ""}),
    NameFromPrintTo());

TEST(AbonentLookupFile, ConvertsWindows1251NamesUnlessTheBookIsUtf8)
{
    ScratchDir dir;
    const std::string path = dir.File("abonents.dat");
    // The name is written in windows-1251 with CRLF endings and read with utf8 false, and it must
    // come back as UTF-8. The UTF-8 book read with true comes back unchanged.
    WriteBytes(path, "[Abonents]\r\n79160000001=" + w1251("Вася") + "\r\n");
    EXPECT_EQ(FindAbonentName("79160000001", "", 0, LoadAbonentLookup(path, false)), "Вася");
    WriteBytes(path, "[Abonents]\n79160000001=Вася\n");
    EXPECT_EQ(FindAbonentName("79160000001", "", 0, LoadAbonentLookup(path, true)), "Вася");
    // A missing book gives an empty lookup rather than a failure.
    EXPECT_EQ(LoadAbonentLookup(dir.File("missing.dat"), true).Size(), 0u);
}

// Blank lines, lines that name nothing and repeated keys around the entries: the
// first line of each key answers, and the lines come back as the file has them.
TEST(AbonentLookupFile, BlankAndUnnamedLinesNeitherAnswerNorGetLost)
{
    ScratchDir dir;
    const std::string path = dir.File("abonents.dat");
    // A lone "\r" ends a line and "\r\n" counts as one break, so "[Abonents]\r\r=x" gives
    // "[Abonents]", "" and "=x". The final "3=last" has no newline and is still kept.
    WriteBytes(path, "\n\r\n[Abonents]\r\r=x\n1=\n\n1=b\nA=first\r\na=second\nplain\n2=two\n\n\n3=last");
    const TAbonentLookup lookup = LoadAbonentLookup(path, true);
    // Four keys: 1, A, 2 and 3. "=x" has an empty key and "plain" has no "=", so they add none;
    // "1=b" and "a=second" repeat earlier keys.
    EXPECT_EQ(lookup.Size(), 4u);
    // The first "1=" line answers with its empty value, and "1=b" never shows.
    EXPECT_EQ(lookup.Find("1"), "");
    EXPECT_EQ(lookup.Find("a"), "first");
    EXPECT_EQ(lookup.Find("2"), "two");
    EXPECT_EQ(lookup.Find("3"), "last");
    EXPECT_EQ(lookup.Find("plain"), "");
    EXPECT_EQ(lookup.Find(""), "");
    // Lines keeps every line, blank ones included, in file order.
    EXPECT_TRUE(lookup.HasLines());
    EXPECT_EQ(lookup.Lines(),
              (std::vector<std::string>{"", "", "[Abonents]", "", "=x", "1=", "", "1=b", "A=first", "a=second",
                                        "plain", "2=two", "", "", "3=last"}));

    WriteBytes(path, "\n\n");
    const TAbonentLookup blank = LoadAbonentLookup(path, true);
    // A file of blank lines has no keys, yet HasLines is true; only a missing file gives false.
    EXPECT_EQ(blank.Size(), 0u);
    EXPECT_TRUE(blank.HasLines());
    EXPECT_EQ(blank.Lines(), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(LoadAbonentLookup(dir.File("missing.dat"), true).HasLines());
}

TEST(AbonentNumberSafety, RefusesKeysThatWouldRestructureTheFile)
{
    // '+' and brackets inside a key are allowed. '=' anywhere, CR or LF anywhere, or a leading '['
    // or ';' are refused, even after spaces or tabs.
    EXPECT_TRUE(IsSafeAbonentNumber("+79161234567"));
    EXPECT_TRUE(IsSafeAbonentNumber("79[1]"));
    for (const char* bad : {"79=1", "[Abonents]", ";7916", "7916\n1", "7916\r", " [7916", "\t;7916"})
        EXPECT_FALSE(IsSafeAbonentNumber(bad)) << bad;
}

// The reader trims a line before it looks for "[" and ";": a key that only
// begins with them after its blanks would still open a section or hide the entry.
TEST(AbonentNumberSafety, EveryAcceptedNumberReadsBackAsItsOwnEntry)
{
    ScratchDir dir;
    const std::string path = dir.File("abonents.dat");
    // Each number that passes the check is stored with the name "x]", then Bob's line is appended
    // as raw bytes. If the key opened a section or hid an entry, Bob would not come back as the
    // third entry.
    for (const char* number : {" [7916", " ;7916", "\t[7916", "+7916", "79[1]"}) {
        // The book is reset on every pass so entries from earlier numbers do not pile up.
        WriteBytes(path, "[Abonents]\n79160000001=Ann\n");
        // Rejected numbers are skipped; the test only checks what an accepted key does to the
        // file.
        if (!IsSafeAbonentNumber(number))
            continue;
        ASSERT_TRUE(WriteAbonentEntry(path, "", number, "x]", true));
        WriteBytes(path, ReadBytes(path) + "79160000002=Bob\n");
        const auto entries = LoadAbonentsBookEntries(path, true);
        ASSERT_EQ(entries.size(), 3u) << number << "\n" << ReadBytes(path);
        EXPECT_EQ(entries[2].Name, "Bob") << number;
    }
}

class AbonentsBookFile : public ::testing::Test {
protected:
    ScratchDir dir;
    // Depends on dir being declared before path, so the directory exists when File is called. The
    // book file itself is not created here.
    std::string path = dir.File("abonents.dat");
};

TEST_F(AbonentsBookFile, EditingANameKeepsItsPlaceCommentsAndDropsTheHeader)
{
    // A header line before the section, a comment line and three entries.
    WriteBytes(path,
               "Ralvint v.2.3.3.68,  (45000.5)\n[Abonents]\n;friends\n79160000001=Ann\n"
               "79160000002=Bob\n79160000003=Cid\n");
    // An empty old number means set the name of this number. The header is dropped, the comment
    // and order stay, and the name is written in windows-1251 because utf8 is false.
    ASSERT_TRUE(WriteAbonentEntry(path, "", "79160000002", "Боб", false));
    EXPECT_EQ(ReadBytes(path),
              "[Abonents]\n;friends\n79160000001=Ann\n79160000002=" + w1251("Боб") + "\n79160000003=Cid\n");
}

TEST_F(AbonentsBookFile, ChangingTheNumberRemovesTheOldEntryAndAppendsTheNew)
{
    WriteBytes(path, "[Abonents]\n79160000001=Ann\n79160000002=Bob\n");
    // With a new number, the old line is removed and the new entry is appended at the end rather
    // than kept in place.
    ASSERT_TRUE(WriteAbonentEntry(path, "79160000001", "79169999999", "Ann", true));
    EXPECT_EQ(ReadBytes(path), "[Abonents]\n79160000002=Bob\n79169999999=Ann\n");
}

TEST_F(AbonentsBookFile, ChangingToANumberTheBookHoldsRenamesThatEntry)
{
    WriteBytes(path, "[Abonents]\n79160000001=Ann\n79160000002=Bob\n");
    // The new number already exists, so that line takes the name and the old line goes, leaving a
    // single entry.
    ASSERT_TRUE(WriteAbonentEntry(path, "79160000002", "79160000001", "Bob", true));
    EXPECT_EQ(ReadBytes(path), "[Abonents]\n79160000001=Bob\n");
}

TEST_F(AbonentsBookFile, DuplicateKeysShowTheFirstValueAndTheRowsKeepFileOrder)
{
    // Key 79160000001 appears twice. Bob's name is in windows-1251 and must read back as UTF-8.
    WriteBytes(path, "[Abonents]\n;note\n79160000001=Ann\n79160000002=" + w1251("Боб") + "\n79160000001=Dup\n");
    bool ok = false;
    const auto rows = LoadAbonentsBookEntries(path, false, &ok);
    ASSERT_TRUE(ok);
    // Only the first two rows are pinned; any row for the duplicate key must show the first value,
    // Ann.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].Number, "79160000001");
    EXPECT_EQ(rows[0].Name, "Ann");
    EXPECT_EQ(rows[1].Number, "79160000002");
    EXPECT_EQ(rows[1].Name, "Боб");
    for (const auto& row : rows) {
        if (row.Number == "79160000001") {
            EXPECT_EQ(row.Name, "Ann");
        }
    }
}

// The book dialog shows a row per line, so a delete or a change of number
// takes one line: the rows it still shows are the lines left.
TEST_F(AbonentsBookFile, ARepeatedKeyIsRenamedAndDeletedOneLineAtATime)
{
    // Key 1111 appears twice.
    WriteBytes(path, "[Abonents]\n;c\n1111=A\n2222=B\n1111=Dup\n");
    // Setting the name touches only the first 1111 line, so lookups answer Z.
    ASSERT_TRUE(WriteAbonentEntry(path, "", "1111", "Z", true));
    EXPECT_EQ(FindAbonentName("1111", "", 0, LoadAbonentLookup(path, true)), "Z");
    ASSERT_TRUE(DeleteAbonentEntry(path, "1111"));
    // The delete removed only the first 1111 line, so the later Dup now answers.
    EXPECT_EQ(FindAbonentName("1111", "", 0, LoadAbonentLookup(path, true)), "Dup");
    EXPECT_EQ(ReadBytes(path), "[Abonents]\n;c\n2222=B\n1111=Dup\n");
    ASSERT_TRUE(DeleteAbonentEntry(path, "1111"));
    EXPECT_EQ(ReadBytes(path), "[Abonents]\n;c\n2222=B\n");

    WriteBytes(path, "[Abonents]\n1111=A\n2222=B\n1111=Dup\n");
    // A number change also moves only the first 1111 line: it is removed and 3333 is appended,
    // while Dup stays.
    ASSERT_TRUE(WriteAbonentEntry(path, "1111", "3333", "A", true));
    EXPECT_EQ(ReadBytes(path), "[Abonents]\n2222=B\n1111=Dup\n3333=A\n");
}

// A name of which windows-1251 holds no character would be stored empty,
// and an empty value removes the entry: the write is refused instead.
TEST_F(AbonentsBookFile, ANameWindows1251CannotHoldLeavesTheEntryAsItWas)
{
    WriteBytes(path, "[Abonents]\n79160000001=Ann\n");
    // Both a plain edit and a number change are refused with utf8 false, and the file keeps its
    // bytes.
    EXPECT_FALSE(WriteAbonentEntry(path, "", "79160000001", "\xE2\x9C\x93", false));
    EXPECT_FALSE(WriteAbonentEntry(path, "79160000001", "79160000002", "\xE2\x9C\x93", false));
    EXPECT_EQ(ReadBytes(path), "[Abonents]\n79160000001=Ann\n");
    // With utf8 true the same name is stored byte for byte.
    ASSERT_TRUE(WriteAbonentEntry(path, "", "79160000001", "\xE2\x9C\x93", true));
    EXPECT_EQ(ReadBytes(path), "[Abonents]\n79160000001=\xE2\x9C\x93\n");
}

TEST_F(AbonentsBookFile, FirstAddCreatesTheBookWithSectionAndEntry)
{
    // The book does not exist yet; the first add writes the section line and the entry, with no
    // header.
    ASSERT_TRUE(WriteAbonentEntry(path, "", "79161234567", "Ann", true));
    EXPECT_EQ(ReadBytes(path), "[Abonents]\n79161234567=Ann\n");
    const auto numbers = LoadAbonentNumbers(path);
    ASSERT_TRUE(numbers.has_value());
    EXPECT_EQ(*numbers, std::vector<std::string>{"79161234567"});
}

TEST_F(AbonentsBookFile, DeletingTheLastEntryLeavesAnEmptyFile)
{
    WriteBytes(path, "[Abonents]\n79161234567=Ann\n");
    // Removing the only entry leaves zero bytes, without even the section line.
    ASSERT_TRUE(DeleteAbonentEntry(path, "79161234567"));
    EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(AbonentsBookFile, DeletingFromAMissingBookLeavesOnlyTheHeaderLine)
{
    // Deleting from a missing book still succeeds and writes a file. Only its beginning is
    // compared, and it must hold exactly one newline.
    ASSERT_TRUE(DeleteAbonentEntry(path, "79161234567"));
    const std::string text = ReadBytes(path);
    EXPECT_EQ(text.rfind("Ralvint v.2.3.3.68,  (", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST_F(AbonentsBookFile, DeletingANumberTheBookLacksLeavesTheEntries)
{
    WriteBytes(path, "[Abonents]\n79160000001=Ann\n");
    // Deleting an absent number reports success and leaves the entries untouched.
    ASSERT_TRUE(DeleteAbonentEntry(path, "79160000009"));
    EXPECT_EQ(LoadAbonentNumbers(path).value(), std::vector<std::string>{"79160000001"});
}

TEST_F(AbonentsBookFile, AWriteThatCannotReachTheDiskFails)
{
    const std::string nowhere = dir.File("no-such-dir/abonents.dat");
    // The parent directory does not exist, so the write fails and leaves no file behind.
    EXPECT_FALSE(WriteAbonentEntry(nowhere, "", "79161234567", "Ann", true));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(AbonentsBookFile, AMissingBookGivesNoNumbersForTheCombo)
{
    // A missing book gives no value at all, unlike a book without entries.
    EXPECT_FALSE(LoadAbonentNumbers(path).has_value());
}

// --- unnamed numbers -------------------------------------------------------------------

struct Row {
    std::string number;
    std::string name;
};

// Adapts rows to the list collector's cell callback: column 1 is the number, column 2 the name,
// and any other column answers "x".
TNoNameCollection CollectFromRows(const std::vector<Row>& rows, const TNoNameOptions& options,
                                  const std::string& book, bool utf8 = true)
{
    // The list's columns: 0 date, 1 number, 2 name.
    return AddNoNameNumbersFromList(
        static_cast<int>(rows.size()),
        [&](int row, int column) {
            // The lambda holds rows by reference, so it is valid only during this call, and row
            // must stay below rows.size().
            return column == 1 ? rows[row].number : column == 2 ? rows[row].name : std::string("x");
        },
        2, 6, options, book, utf8);
}

TEST_F(AbonentsBookFile, CollectsEachUnnamedNumberOnceWithItsLine)
{
    WriteBytes(path, "[Abonents]\n+79165555555=Known\n79167777777=\n");
    // Town code 495, mode 1, and "NN" as the name written for each collected number.
    const TNoNameOptions options{"495", 1, "NN"};
    const auto result = CollectFromRows(
        {
            {"79161234567", ""},
            {"79161234567", ""}, // the same number again
            {"79160000001", "Named"},
            {"1234567", ""},     // 7 characters: town code and +7 before it
            {"12345678", ""},    // 8 characters: written as it is
            {"12345", ""},       // shorter than 6
            {"89165555555", ""}, // named by the book through a variant
            {"79167777777", ""}, // in the book with an empty name
            {"12=3456", ""},     // would not read back as one key
        },
        options, path);
    EXPECT_FALSE(result.BookMissing);
    // One line per number in row order, with the repeat dropped. "1234567" gets +7 and 495,
    // "12345678" stays as written, and "89165555555" is skipped because its +7 form has a name.
    // 79167777777 is collected because its name is empty.
    EXPECT_EQ(result.Lines,
              (std::vector<std::string>{"79161234567=NN", "+74951234567=NN", "12345678=NN", "79167777777=NN"}));
}

TEST_F(AbonentsBookFile, WritingTheCollectionAppendsNewKeysAndFillsEmptyOnesInPlace)
{
    WriteBytes(path, "[Abonents]\n;keep me\n79167777777=\n79160000001=Ann\n");
    std::vector<std::string> numbers;
    // The value after "=" in each line is ignored; every entry gets the placeholder. The existing
    // empty 79167777777 is filled in place, the new key is appended, and the comment stays.
    ASSERT_TRUE(WriteNoNameNumbers(path, {"79161234567=" + w1251("Без имени"), "79167777777=x"},
                                   w1251("Без имени"), false, &numbers));
    EXPECT_EQ(ReadBytes(path),
              "[Abonents]\n;keep me\n79167777777=" + w1251("Без имени")
                  + "\n79160000001=Ann\n79161234567=" + w1251("Без имени") + "\n");
    // numbers receives every key the book holds afterwards, in file order.
    EXPECT_EQ(numbers, (std::vector<std::string>{"79167777777", "79160000001", "79161234567"}));
}

TEST_F(AbonentsBookFile, APlaceholderInAUtf8BookIsConverted)
{
    std::vector<std::string> numbers;
    // The book is UTF-8, so the windows-1251 placeholder is converted before it is written. The
    // missing book is created with its section line.
    ASSERT_TRUE(WriteNoNameNumbers(path, {"79161234567=x"}, w1251("Нет"), true, &numbers));
    EXPECT_EQ(ReadBytes(path), "[Abonents]\n79161234567=Нет\n");
}

TEST_F(AbonentsBookFile, CollectingTwiceAddsNothingTheSecondTime)
{
    const TNoNameOptions options{"", 0, "NN"};
    const std::vector<Row> rows = {{"79161234567", ""}, {"79161234568", ""}};
    auto first = CollectFromRows(rows, options, path);
    ASSERT_EQ(first.Lines.size(), 2u);
    // After the write both numbers are named NN, so a second collection finds nothing.
    ASSERT_TRUE(WriteNoNameNumbers(path, first.Lines, options.NoNameAbonent, true, nullptr));
    EXPECT_TRUE(CollectFromRows(rows, options, path).Lines.empty());
}

TEST_F(AbonentsBookFile, AMissingBookIsCreatedWithoutHeaderByTheListCollection)
{
    const TNoNameOptions options{"", 0, "NN"};
    const auto result = CollectFromRows({{"79161234567", ""}}, options, path);
    ASSERT_EQ(result.Lines.size(), 1u);
    ASSERT_TRUE(WriteNoNameNumbers(path, result.Lines, options.NoNameAbonent, true, nullptr));
    EXPECT_EQ(ReadBytes(path), "[Abonents]\n79161234567=NN\n");
}

TEST_F(AbonentsBookFile, AnEmptyPlaceholderAddsNothingAndKeepsEmptyNames)
{
    WriteBytes(path, "[Abonents]\n79167777777=\n");
    std::vector<std::string> numbers;
    // An empty placeholder neither appends the new key nor fills the empty one, yet the call
    // succeeds; numbers lists only the key that was already there.
    ASSERT_TRUE(WriteNoNameNumbers(path, {"79161234567=", "79167777777="}, "", true, &numbers));
    EXPECT_EQ(numbers, std::vector<std::string>{"79167777777"});
}

TEST_F(AbonentsBookFile, NothingCollectedWritesNothing)
{
    // An empty collection reports false and does not create the book.
    EXPECT_FALSE(WriteNoNameNumbers(path, {}, "NN", true, nullptr));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(NoNameCollector, CountsCharactersOfUtf8TextsNotBytes)
{
    const TAbonentLookup lookup;
    const TNoNameOptions options{"495", 1, "NN"};
    // Seven characters, nine bytes in UTF-8: short enough for the town code prefix.
    TNoNameCollector utf8(lookup, options, 6, true);
    utf8.Add("12345№6", "");
    EXPECT_EQ(utf8.Lines(), std::vector<std::string>{"+749512345№6=NN"});
    // With utf8 false each byte counts, and this text is seven bytes, so it gets the prefix too.
    TNoNameCollector bytes(lookup, options, 6, false);
    bytes.Add("12345\xB9"
              "6",
              "");
    EXPECT_EQ(bytes.Lines(),
              std::vector<std::string>{"+749512345\xB9"
                                       "6=NN"});
}

} // namespace

namespace {

// A small record table with the fields up to Abonent.
void MakeTable(const std::string& directory, const std::vector<std::pair<std::string, std::string>>& rows, TDbf& t)
{
    // Creates Vostrel.dbf in directory with four fields, opens it exclusively and appends one
    // record per row, setting only Number and Abonent. The table is left open for the caller.
    t.SetFilePath(directory);
    t.SetTableName("Vostrel.dbf");
    t.SetTableLevel(25);
    t.FieldDefs().Add("Owner", 12, true);
    t.FieldDefs().Add("DateTime", 19, true);
    t.FieldDefs().Add("Number", 12, true);
    t.FieldDefs().Add("Abonent", 100, true);
    t.CreateTable();
    t.SetExclusive(true);
    t.Open();
    for (const auto& [number, name] : rows) {
        t.Append();
        t.FieldByName("Number").SetAsString(number);
        t.FieldByName("Abonent").SetAsString(name);
        t.Post();
    }
}

// Skipped rows: 79165555555 is named by the book, 79160000001 is named in the table, the second
// 79161234567 repeats and 12345 is too short.
TEST_F(AbonentsBookFile, CollectsFromTheTableAndLeavesItAfterItsLastRecord)
{
    WriteBytes(path, "[Abonents]\n79165555555=Known\n");
    TDbf table;
    MakeTable(dir.Dir(),
              {{"79161234567", ""},
               {"79165555555", ""},
               {"79160000001", "Named"},
               {"79161234567", ""},
               {"12345", ""},
               {"79167777777", ""}},
              table);
    const TNoNameOptions options{"", 0, "NN"};
    const auto result = AddNoNameNumbersFromTable(table, 3, 6, options, path, true);
    EXPECT_FALSE(result.BookMissing);
    EXPECT_EQ(result.Lines, (std::vector<std::string>{"79161234567=NN", "79167777777=NN"}));
    // The collection walks the records itself and leaves the cursor at the end.
    EXPECT_TRUE(table.Eof());
}

TEST_F(AbonentsBookFile, TheTableCollectionNeedsTheBook)
{
    TDbf table;
    MakeTable(dir.Dir(), {{"79161234567", ""}}, table);
    // Unlike the list collection, which creates a missing book, the table collection reports
    // BookMissing, collects nothing and creates no file.
    const auto result = AddNoNameNumbersFromTable(table, 3, 6, TNoNameOptions{"", 0, "NN"}, path, true);
    EXPECT_TRUE(result.BookMissing);
    EXPECT_TRUE(result.Lines.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
