/*
 * Tests the fills that rewrite the Code, Type and Abonent fields of stored records from name=value
 * lists, on a record table and on list rows, together with their inverse and exact-change forms.
 * RecordTable supplies an open table with the given records. RecordingFillSink captures the order
 * in which records are done, and Field looks a record up by its record number. The later tests run
 * a bill import with the fills off followed by the fills themselves, then compare the stored
 * record bytes with those of an import that fills as it goes.
 */
#include "FilterTestTable.h"
#include "ListsTestUtil.h"
#include "MemoryRows.h"
#include "app/core/BillImport.h"
#include "app/core/CodePages.h"
#include "app/core/RecordFills.h"
#include "tests/CaseName.h"
#include "tests/OpenDescriptor.h"
#include "util/TextFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

using filtertest::Rec;
using filtertest::RecordTable;

namespace {

// Gives the bytes a windows-1251 bill would hold, so that tests can feed text in either encoding.
std::string Cp1251(const std::string& utf8)
{
    return ConvertCoding(utf8, 11);
}

// Keeps every record number in the order the fill reports it. after lets a test act between one
// record and the next.
struct RecordingFillSink : TFillSink {
    std::vector<std::int64_t> recNos;
    std::function<void(std::int64_t)> after;
    void RecordDone(std::int64_t recNo, std::int64_t) override
    {
        recNos.push_back(recNo);
        if (after)
            after(recNo);
    }
};

// Searches the visible records by RecNo, because an index can make visible order differ from
// record order. "<no record>" makes a missing record fail the comparison visibly.
std::string Field(TDbf& table, std::int64_t recNo, const char* name)
{
    const int index = table.FieldIndex(name);
    for (std::int64_t k = 0; k < table.VisibleCount(); ++k) {
        const TDbfRow row = table.RecordAt(k);
        if (row.RecNo() == recNo)
            return row.FieldAsString(index);
    }
    return "<no record>";
}

// Builds a record with a fixed owner, time and number, so that only Code and Type vary.
Rec CodeType(const std::string& code, const std::string& type)
{
    Rec r;
    r.Owner = "700001";
    r.DateTime = "2009.01.05 10:00:00";
    r.Number = "9121234567";
    r.Code = code;
    r.Type = type;
    return r;
}

// At 66 bytes, this name is longer than the 30-byte field and must be cut.
const std::string kLongIndication = "Очень длинное название услуги связи"; // 66 bytes of UTF-8

} // namespace

TEST(RecordFills, CodesAndTypesGetIndicationsAndComeBack)
{
    // "007" takes the name of the "7" line, not of the later "007" line. "G" matches "g"
    // regardless of letter case. Both "M" and "MMS" map to the same indication.
    const TNameValueLookup codes(
        {"7=Seven", "007=Never", "g=GSM", "1=Исходящий", "8=" + kLongIndication, "M=Shared", "MMS=Shared"});
    RecordTable t({CodeType("007", "1"), CodeType("G", "x"), CodeType("", "8"), CodeType("M", "MMS"),
                   CodeType("seven", Cp1251("ИСХОДЯЩИЙ"))});
    RecordingFillSink sink;
    const TFillOutcome filled = FillCodesTypes(t.Table, codes, sink);
    // Of the five records, only the fifth changes in neither field: neither "seven" nor the
    // upper-case indication is a key.
    EXPECT_EQ(filled.Scanned, 5);
    EXPECT_EQ(filled.Changed, 4);
    const std::string cut = DbfCutToWidth(kLongIndication, 30);
    struct Expect {
        std::int64_t recNo;
        std::string code, type;
    };
    for (const Expect& e : std::vector<Expect>{{1, "Seven", "Исходящий"},
                                               {2, "GSM", "x"},
                                               {3, "", cut},
                                               {4, "Shared", "Shared"},
                                               {5, "seven", Cp1251("ИСХОДЯЩИЙ")}}) {
        EXPECT_EQ(Field(t.Table, e.recNo, "Code"), e.code) << e.recNo;
        EXPECT_EQ(Field(t.Table, e.recNo, "Type"), e.type) << e.recNo;
    }

    // A second run finds nothing to change and writes no record.
    const std::uint64_t writes = t.Table.ModificationCount();
    // ModificationCount staying the same shows that no record was rewritten.
    EXPECT_EQ(FillCodesTypes(t.Table, codes, sink).Changed, 0);
    EXPECT_EQ(t.Table.ModificationCount(), writes);

    // Back to the codes: the list's form of the code, the first line of a
    // shared indication, any letter case and either encoding; a cut indication
    // matches no line.
    const TFillOutcome returned = ReturnCodesTypes(t.Table, codes.Lines(), sink);
    // Records 1, 2, 4 and 5 change. "Shared" goes back to "M", the first line with that value. The
    // cut indication of record 3 stays because it matches no value.
    EXPECT_EQ(returned.Changed, 4);
    for (const Expect& e :
         std::vector<Expect>{{1, "7", "1"}, {2, "g", "x"}, {3, "", cut}, {4, "M", "M"}, {5, "7", "1"}}) {
        EXPECT_EQ(Field(t.Table, e.recNo, "Code"), e.code) << e.recNo;
        EXPECT_EQ(Field(t.Table, e.recNo, "Type"), e.type) << e.recNo;
    }
}

TEST(RecordFills, ChangeMatchesExactlyAndOnlyItsField)
{
    RecordTable t(
        {CodeType("GSM", "GSM"), CodeType("gsm", "1"), CodeType(Cp1251("Мобильный"), "2"), CodeType("GSM", "2")});
    RecordingFillSink sink;
    // Field 0 is Code. Only the exact text "GSM" matches, so record 2's "gsm" stays, and record
    // 1's Type, though also "GSM", is left alone.
    const TFillOutcome code = ChangeCodesTypes(t.Table, 0, "GSM", "Mobile", sink);
    EXPECT_EQ(code.Scanned, 4);
    EXPECT_EQ(code.Changed, 2);
    EXPECT_EQ(Field(t.Table, 1, "Code"), "Mobile");
    EXPECT_EQ(Field(t.Table, 1, "Type"), "GSM");
    EXPECT_EQ(Field(t.Table, 2, "Code"), "gsm");
    EXPECT_EQ(Field(t.Table, 4, "Code"), "Mobile");

    // A bill's windows-1251 text is the same text as the dialog's UTF-8 one.
    EXPECT_EQ(ChangeCodesTypes(t.Table, 0, "Мобильный", "Cell", sink).Changed, 1);
    EXPECT_EQ(Field(t.Table, 3, "Code"), "Cell");
    // The match ignores encoding but not letter case.
    EXPECT_EQ(ChangeCodesTypes(t.Table, 0, "мобильный", "Cell", sink).Changed, 0);

    // Field 1 is Type, where records 3 and 4 hold "2".
    EXPECT_EQ(ChangeCodesTypes(t.Table, 1, "2", "Incoming", sink).Changed, 2);
    EXPECT_EQ(Field(t.Table, 4, "Type"), "Incoming");

    const std::uint64_t writes = t.Table.ModificationCount();
    const TFillOutcome none = ChangeCodesTypes(t.Table, 0, "absent", "x", sink);
    EXPECT_EQ(none.Scanned, 4);
    EXPECT_EQ(none.Changed, 0);
    // Field index 2 scans no record.
    EXPECT_EQ(ChangeCodesTypes(t.Table, 2, "GSM", "x", sink).Scanned, 0);
    EXPECT_EQ(t.Table.ModificationCount(), writes);
}

TEST(RecordFills, NumbersGetNamesInTheOrderInForce)
{
    auto rec = [](const std::string& dateTime, const std::string& number, const std::string& abonent) {
        Rec r = CodeType("G", "1");
        r.DateTime = dateTime;
        r.Number = number;
        r.Abonent = abonent;
        return r;
    };
    RecordTable t({rec("2009.01.05 10:00:00", "9121234567", ""), rec("2009.01.01 10:00:00", "1234567", ""),
                   rec("2009.01.03 10:00:00", "9127654321", "Old"),
                   rec("2009.01.02 00:00:01", "S0123456789", "Абонплата"),
                   rec("2009.01.04 10:00:00", "5550000", "Kept")});
    const TNameValueLookup book(
        {"[Abonents]", "+79121234567=Друг", "3431234567=Town", "9127654321=Exact", "0123456789=Owner"});
    t.Table.SetIndexName("DateTime");
    RecordingFillSink sink;
    // Phone-code mode 1 with town code 343 lets "9121234567" match "+79121234567" and the local
    // "1234567" match "3431234567". The existing "Old" is overwritten, while the S-number's name
    // and the unbooked "Kept" stay, giving 3 changes.
    const TFillOutcome outcome = FillNumberAbonents(t.Table, book, "343", 1, sink);
    // The records are done in DateTime index order (01.01 through 01.05), not in record order.
    EXPECT_EQ(sink.recNos, (std::vector<std::int64_t>{2, 4, 3, 5, 1}));
    EXPECT_EQ(outcome.Changed, 3);
    EXPECT_EQ(Field(t.Table, 1, "Abonent"), "Друг");
    EXPECT_EQ(Field(t.Table, 2, "Abonent"), "Town");
    EXPECT_EQ(Field(t.Table, 3, "Abonent"), "Exact");
    EXPECT_EQ(Field(t.Table, 4, "Abonent"), "Абонплата");
    EXPECT_EQ(Field(t.Table, 5, "Abonent"), "Kept");

    // Without phone-code mode 1 only the number as it stands names.
    RecordTable plain(
        {rec("2009.01.05 10:00:00", "9121234567", ""), rec("2009.01.03 10:00:00", "9127654321", "")});
    // In mode 0, only "9127654321" has a matching key as written.
    EXPECT_EQ(FillNumberAbonents(plain.Table, book, "343", 0, sink).Changed, 1);
    EXPECT_EQ(Field(plain.Table, 1, "Abonent"), "");
}

TEST(RecordFills, ClosedTableChangesNothing)
{
    // A default TDbf is not open, so every fill scans nothing.
    TDbf closed;
    RecordingFillSink sink;
    const TNameValueLookup codes({"1=One"});
    EXPECT_EQ(FillCodesTypes(closed, codes, sink).Scanned, 0);
    EXPECT_EQ(FillNumberAbonents(closed, codes, "", 0, sink).Scanned, 0);
    EXPECT_EQ(ReturnCodesTypes(closed, codes.Lines(), sink).Scanned, 0);
    EXPECT_EQ(ChangeCodesTypes(closed, 0, "1", "2", sink).Scanned, 0);
}

// The table file's descriptor is swapped for /dev/full after the first record:
// the second record's write fails.
TEST(RecordFills, FailedStoreNamesTheRecordAndKeepsTheEarlierChanges)
{
    RecordTable t({CodeType("1", "x"), CodeType("1", "x"), CodeType("1", "x")});
    // The path is needed afterwards to read the file's bytes from disk.
    const std::string path = t.Table.FullTableFileName();
    // Every record is read once, so the scan finds them in memory.
    for (std::int64_t k = 0; k < t.Table.VisibleCount(); ++k)
        t.Table.RecordAt(k);
    // Finds the descriptor the table holds on its file, so the dup2 calls below can redirect it.
    const int tableFd = OpenDescriptorOf(path);
    ASSERT_GE(tableFd, 0);
    // Keeps a duplicate so that the table's own descriptor can be restored after the test.
    const int saved = ::dup(tableFd);
    // Every write to /dev/full fails with ENOSPC, which is where "space" in the message comes
    // from.
    const int full = ::open("/dev/full", O_RDWR);
    ASSERT_GE(full, 0);

    RecordingFillSink sink;
    // The swap happens only after record 1 is reported, so its write has already succeeded.
    sink.after = [&](std::int64_t recNo) {
        if (recNo == 1)
            ::dup2(full, tableFd);
    };
    const TNameValueLookup codes({"1=One"});
    std::string message;
    try {
        FillCodesTypes(t.Table, codes, sink);
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    ::dup2(saved, tableFd);
    ::close(saved);
    ::close(full);
    EXPECT_NE(message.find("Record 2 could not be stored"), std::string::npos) << message;
    EXPECT_NE(message.find("space"), std::string::npos) << message;
    // Record 2 failed, so only record 1 reached the sink.
    EXPECT_EQ(sink.recNos, (std::vector<std::int64_t>{1}));

    // On disk: the first record has its indication, the later ones not.
    const std::string bytes = ReadBytes(path);
    std::size_t count = 0;
    // Counts every occurrence of "One" in the file; exactly one means only the first record was
    // stored with it.
    for (std::size_t at = bytes.find("One"); at != std::string::npos; at = bytes.find("One", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
}

TEST(RecordFills, RowFillsNameAndDecodeTheListOnly)
{
    MemoryRows rows;
    rows.Add({"700001", "2009.01.05 10:00:00", "9121234567", "", "007", "G"});
    rows.Add({"700001", "2009.01.05 11:00:00", "", "Kept", "", "x"});
    rows.Add({"700001", "2009.01.05 12:00:00", "S700001", "Абонплата", "service", "service"}, 10);
    const TNameValueLookup book({"+79121234567=Друг"});
    // Only row 0 is named: row 1 has no number, and row 2 already carries a name.
    EXPECT_EQ(FillRowAbonentNames(rows, book, "343", 1), 1);
    EXPECT_EQ(rows.Item(0, 3), "Друг");
    EXPECT_EQ(rows.Item(1, 3), "Kept");
    EXPECT_EQ(rows.Item(2, 3), "Абонплата");
    const TNameValueLookup codes({"7=Seven", "g=GSM", "SERVICE=Абонплата"});
    // Row 0 changes in both code and type, and row 2 changes in both because "service" matches
    // "SERVICE" regardless of case. Row 1's "x" and empty code have no key.
    EXPECT_EQ(FillRowCodesTypes(rows, codes), 4);
    EXPECT_EQ(rows.Item(0, 4), "Seven");
    EXPECT_EQ(rows.Item(0, 5), "GSM");
    EXPECT_EQ(rows.Item(1, 5), "x");
    EXPECT_EQ(rows.Item(2, 4), "Абонплата");
    // A fill rewrites texts but keeps the row's sub-item count.
    EXPECT_EQ(rows.SubItemCount(2), 10);
}

// --- the import with its fills off, then the two fills, equals the import with them on ---------

namespace {

struct NoProgress : TFillSink {
    void RecordDone(std::int64_t, std::int64_t) override {}
};

// The record area of a closed table file (the header holds the date of the last write).
std::string RecordBytes(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    if (bytes.size() < 12)
        return {};
    const std::size_t headerLength = static_cast<unsigned char>(bytes[8])
        | (static_cast<std::size_t>(static_cast<unsigned char>(bytes[9])) << 8);
    return bytes.substr(headerLength);
}

} // namespace

// The parameter holds the bill fixture file and whether the lists are stored in UTF-8.
class ImportEqualsFills : public ::testing::TestWithParam<std::tuple<std::string, bool>> {};

TEST_P(ImportEqualsFills, RecordsAreTheSameByteForByte)
{
    const auto& [fixture, saveFileInUTF8] = GetParam();
    ScratchDir dir;
    // Writes the lists in the chosen encoding with CRLF line ends.
    const auto write = [&](const std::string& name, const std::vector<std::string>& utf8Lines) {
        std::string text;
        for (const std::string& line : utf8Lines)
            text += (saveFileInUTF8 ? line : Cp1251(line)) + "\r\n";
        WriteBytes(dir.File(name), text);
    };
    write("abonents.dat",
          {"[Abonents]", "+79121234567=Друг Иван", "3439127654=Сосед", "9127654321=Коллега", "+74951234567=Москва",
           "0123456789=Я сам"});
    write("codetype.dat",
          {"g=GSM связь", "1=Исходящий", "2=Входящий", "8=SMS исходящее", "service=" + kLongIndication});
    // FromFile is told the lists' encoding, so both encodings must produce the same records.
    const TNameValueLookup book = TNameValueLookup::FromFile(dir.File("abonents.dat"), saveFileInUTF8);
    const TNameValueLookup codes = TNameValueLookup::FromFile(dir.File("codetype.dat"), saveFileInUTF8);
    TTextLines bill;
    ASSERT_TRUE(ReadTextLines(std::string(VOSTREL_TEST_DATA) + "/bills/" + fixture, bill));

    TImportSettings settings;
    settings.modePhoneCode = 1;
    settings.PhoneCodeTown = "343";
    std::string files[2];
    std::int64_t filled = 0;
    // The first pass imports with both fills off and runs them afterwards, and the second pass
    // fills during the import. filled sums only the first pass's changes.
    for (const bool fillsOn : {false, true}) {
        RecordTable t({});
        settings.FillAbonNamesOnAddDetalization = fillsOn;
        settings.FillCodesTypesOnAddDetalization = fillsOn;
        TTableImportSink sink(t.Table);
        const TImportOutcome outcome =
            RunDetailImport(bill, BillKindOf(fixture), BuiltInRegisterFields(), settings, book, codes, sink);
        ASSERT_GT(outcome.RecordsStored, 0);
        if (!fillsOn) {
            NoProgress progress;
            filled += FillNumberAbonents(t.Table, book, settings.PhoneCodeTown, settings.modePhoneCode, progress)
                          .Changed;
            filled += FillCodesTypes(t.Table, codes, progress).Changed;
        }
        const std::string path = t.Table.FullTableFileName();
        // The table is closed before its bytes are read.
        t.Table.Close();
        files[fillsOn ? 1 : 0] = RecordBytes(path);
    }
    // Equal files would prove nothing if the fills changed no record.
    EXPECT_GT(filled, 0) << "the fixture gives the fills something to do";
    // Guards against both files being empty and thus trivially equal.
    ASSERT_FALSE(files[1].empty());
    EXPECT_EQ(files[0], files[1]);
}

// Three bills times two list encodings give six cases.
INSTANTIATE_TEST_SUITE_P(Bills, ImportEqualsFills,
                         ::testing::Combine(::testing::Values("one-owner.txt", "two-owners-roaming.txt",
                                                              "bill.html"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return CaseName(std::get<0>(info.param),
                                             std::get<1>(info.param) ? "ListsInUtf8" : "ListsInWindows1251");
                         });

// The one field where the two roads part: the import trims blanks around a
// name, the fill writes the name as the book has it.
TEST(ImportEqualsFillsExcept, AbonentKeepsTheBooksLeadingBlankWhereTheImportTrimsIt)
{
    // A bill header naming the owner, followed by one call line.
    const std::vector<std::string> bill = {ConvertCoding("Ведомость разговоров +7/0123456789", 11),
                                           "10.01.2009 09:00:00 9121234567 G 1 60 1 2.00 0.00 2.00"};
    const TNameValueLookup book({"[Abonents]", "+79121234567= Spaced"});
    TImportSettings settings;
    settings.modePhoneCode = 1;
    settings.FillAbonNamesOnAddDetalization = true;
    RecordTable imported({});
    TTableImportSink sink(imported.Table);
    RunDetailImport(bill, "txt", BuiltInRegisterFields(), settings, book, {}, sink);
    // The import trims the blank before "Spaced".
    EXPECT_EQ(Field(imported.Table, 1, "Abonent"), "Spaced");

    settings.FillAbonNamesOnAddDetalization = false;
    RecordTable filled({});
    TTableImportSink plain(filled.Table);
    RunDetailImport(bill, "txt", BuiltInRegisterFields(), settings, book, {}, plain);
    NoProgress progress;
    FillNumberAbonents(filled.Table, book, "", 1, progress);
    // The fill writes the name as the book holds it, leading blank included.
    EXPECT_EQ(Field(filled.Table, 1, "Abonent"), " Spaced");
}
