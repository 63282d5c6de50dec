/*
 * Tests for the bill importer and the month-summary writer, using fixture files and inline bill
 * lines. Import tests pass lines through RunDetailImport into a RecordingSink, which records every
 * callback, then check the stored records, the sink counters and the returned outcome. Bill text
 * is written here in UTF-8 and passed through cp first, so the importer sees the coding the bill
 * files hold. Summary tests write into a ScratchDir and compare the returned path, the message and
 * the exact bytes of the file. They also check that no file leaves the chosen folder.
 */
#include "ListsTestUtil.h"
#include "app/core/BillImport.h"
#include "app/core/CodePages.h"
#include "app/core/MonthSummary.h"
#include "util/Searching.h"
#include "util/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <vector>

namespace {

// Converts UTF-8 text into the coding numbered 11 by ConvertCoding. Expected record fields taken
// from bill text must go through it too, because the importer stores that text as it finds it.
std::string cp(const std::string& utf8)
{
    return ConvertCoding(utf8, 11);
}

// A list the tests edit.
std::vector<std::string> BillLines(const std::string& name)
{
    // A fixture that fails to read is reported with its name, but the test goes on with whatever
    // lines were read, usually none. The later size assertions then fail instead of crashing.
    TTextLines lines;
    EXPECT_TRUE(ReadTextLines(std::string(VOSTREL_TEST_DATA) + "/bills/" + name, lines)) << name;
    return lines.ToStrings();
}

// Builds a twelve-field record. Missing texts become empty fields and texts past the twelfth are
// ignored. For example, Rec({"a", "b"}) gives "a", "b" followed by ten empty fields, which is why
// cases may list only eleven fields when the roaming field is empty.
TCallRecord Rec(std::vector<std::string> texts)
{
    TCallRecord r;
    for (std::size_t i = 0; i < 12; ++i)
        r[i] = i < texts.size() ? texts[i] : std::string();
    return r;
}

// A sink that keeps each callback's argument or counts its calls, so tests can check both what was
// stored and how often each notice fired.
struct RecordingSink : TImportSink {
    std::vector<TCallRecord> records;
    std::vector<std::string> owners, messages;
    std::string type, code;
    // chargeRows and callsLines show what the importer reports about each line whether or not the
    // record was stored; the closed-table test depends on that difference.
    int typeCalls = 0, codeCalls = 0, callsLines = 0, chargeRows = 0;
    // Setting this to false makes StoreRecord refuse every record, which is how a closed table is
    // simulated.
    bool tableOpen = true;

    void OwnerMet(const std::string& owner) override { owners.push_back(owner); }
    void TypeExplanation(const std::string& t) override
    {
        type = t;
        ++typeCalls;
    }
    void CodeExplanation(const std::string& c) override
    {
        code = c;
        ++codeCalls;
    }
    // The return value tells the importer whether the record went in. A false here keeps
    // RecordsStored at zero.
    bool StoreRecord(const TCallRecord& r) override
    {
        if (!tableOpen)
            return false;
        records.push_back(r);
        return true;
    }
    void CallsLineDone() override { ++callsLines; }
    void ChargeRowStored() override { ++chargeRows; }
    void NotStoredMessage(const std::string& m) override { messages.push_back(m); }
};

// The bill kind comes from the fixture's extension through BillKindOf, so "bill.html" is imported
// as "html". Settings and lookups default to empty, and the fields default to the built-in
// register fields.
TImportOutcome Import(const std::string& fixture, RecordingSink& sink, const TImportSettings& settings = {},
                      const TNameValueLookup& book = {}, const TNameValueLookup& codes = {},
                      const TRegisterFields& fields = BuiltInRegisterFields())
{
    return RunDetailImport(BillLines(fixture), BillKindOf(fixture), fields, settings, book, codes, sink);
}

} // namespace

TEST(BillImport, OneOwnerBillGivesChargeRowsAndCallsRecords)
{
    RecordingSink sink;
    // The book key is the bare number, so it matches the calls number exactly. The name is stored
    // in field 3 as the book holds it, without conversion.
    const TNameValueLookup book({"[Abonents]", "9121234567=" + std::string("Иван")});
    const auto outcome = Import("one-owner.txt", sink, {}, book);

    const std::string owner = "0123456789";
    // Charge rows take the balance date as year.month.day with the fixed time 00:00:01, the number
    // "S" plus the owner, and "service" in both the code and the type fields. The amount goes into
    // fields 8 and 10.
    const std::string date = "2009.01.31 00:00:01";
    const std::vector<TCallRecord> expected = {
        Rec({owner, date, "S" + owner, cp("Ежемесячная минимальная оплата за трафик"), "service", "service",
             "0.00", "0.00", "123.45", "0.00", "123.45", ""}),
        Rec({owner, date, "S" + owner, cp("Услуга \"Свои Люди\""), "service", "service", "0.00", "0.00", "30.00",
             "0.00", "30.00", ""}),
        Rec({owner, date, "S" + owner, cp("Ежемесячная абонентская плата за дополнительные услуги"), "service",
             "service", "0.00", "0.00", "15.00", "0.00", "15.00", ""}),
        Rec({owner, "2009.01.05 10:15:30", "9121234567", "Иван", "G", "1", "65", "2", "3.00", "0.00", "3.00", ""}),
        // No code: the integer stands in the type's place.
        Rec({owner, "2009.01.06 11:00:00", "9127654321", "", "", "2", "30", "1", "0.00", "0.00", "0.00", ""}),
        // No seconds: a number with "." in their place gets "0" before it.
        Rec({owner, "2009.01.07 12:00:00", "9121234567", "Иван", "G", "8", "0", "1.00", "1.20", "0.00", "1.20",
             ""}),
    };
    // Asserting the size first stops the test before the loop could index past the stored records.
    ASSERT_EQ(sink.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(sink.records[i], expected[i]) << "record " << i;

    EXPECT_FALSE(outcome.Stopped);
    // Six records are three charge rows plus three calls lines. callsLines is 5, so the two calls
    // lines that were not stored were still counted.
    EXPECT_EQ(outcome.RecordsStored, 6);
    EXPECT_EQ(outcome.OwnerNumber, owner);
    EXPECT_EQ(sink.chargeRows, 3);
    // Explanations reach the sink in UTF-8 even though the bill lines are in the bill's coding,
    // and each is sent once.
    EXPECT_EQ(sink.type, "Тип: 1 - исходящий, 2 - входящий 8 - SMS исходящее");
    EXPECT_EQ(sink.code, "Код: G - GSM, M - MMS");
    EXPECT_EQ(sink.typeCalls, 1);
    EXPECT_EQ(sink.codeCalls, 1);
    // The line of 14 tokens goes silently; the one of 10 is reported.
    ASSERT_EQ(sink.messages.size(), 1u);
    // The report is a fixed heading, "\r\n", and then the start of the rejected line.
    EXPECT_EQ(sink.messages[0], "Data not Corrected, so not Stored:\r\n2009.01.09 14:00:00 9121234567");
    EXPECT_EQ(sink.callsLines, 5);
}

// Two accounts in one bill. The second calls header lacks "+7/", and the second account's charge
// rows carry its own balance date rather than the first one.
TEST(BillImport, TwoOwnersRoamingAndPerAccountBalanceDate)
{
    RecordingSink sink;
    const auto outcome = Import("two-owners-roaming.txt", sink);
    ASSERT_EQ(sink.records.size(), 4u);
    EXPECT_EQ(sink.records[0],
              Rec({"0123456789", "2009.01.10 09:00:00", "9121234567", "", "G", "1", "60", "1", "2.00", "0.00",
                   "2.00", ""}));
    // A roaming line leaves fields 7 and 9 empty and puts its trailing text, converted, in field
    // 11.
    EXPECT_EQ(sink.records[1],
              Rec({"0123456789", "2009.01.11 09:00:00", "9121234567", "", "G", "1", "60", "", "5.00", "", "5.00",
                   cp("Италия TIM")}));
    // A header without "+7/" skips lines until one holds it; that line names the owner.
    EXPECT_EQ(sink.records[2],
              Rec({"0987654321", "2009.01.12 08:30:00", "84951234567", "", "G", "1", "15", "1", "0.50", "0.00",
                   "0.50", ""}));
    EXPECT_EQ(sink.records[3],
              Rec({"0987654321", "2009.02.28 00:00:01", "S0987654321", cp("Ежемесячная абонентская плата"),
                   "service", "service", "0.00", "0.00", "99.00", "0.00", "99.00", ""}));
    EXPECT_EQ(sink.type, "Тип: 1 - исходящий");
    // The outcome reports the last owner met, while the sink saw every owner in order.
    EXPECT_EQ(outcome.OwnerNumber, "0987654321");
    EXPECT_EQ(sink.owners.front(), "0123456789");
    EXPECT_EQ(sink.owners.back(), "0987654321");
}

// In an HTML bill the owner comes from the phone line, and the balance date opens the charges
// section.
TEST(BillImport, HtmlBillTakesOwnerFromPhoneLineAndEndsAtOfficeAddress)
{
    RecordingSink sink;
    const auto outcome = Import("bill.html", sink);
    ASSERT_EQ(sink.records.size(), 2u);
    // The balance date line opens the charges section of an HTML bill.
    EXPECT_EQ(sink.records[0][2], "S0123456789");
    EXPECT_EQ(sink.records[0][8], "123.45");
    EXPECT_EQ(sink.records[1],
              Rec({"0123456789", "2009.01.05 10:15:30", "9121234567", "", "G", "1", "65", "2", "3.00", "0.00",
                   "3.00", ""}));
    EXPECT_FALSE(outcome.Stopped);
}

TEST(BillImport, StopsAtALineThatIsNoDateAndKeepsWhatCameBefore)
{
    RecordingSink sink;
    const auto outcome = Import("broken.txt", sink);
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_TRUE(outcome.Stopped);
    EXPECT_EQ(outcome.StopLine, 3);
    EXPECT_NE(outcome.StopReason.find("32.01.2009"), std::string::npos);
    EXPECT_EQ(outcome.RecordsStored, 1);
}

TEST(BillImport, ChargeBeforeAnyBalanceDateStopsTheImport)
{
    RecordingSink sink;
    const auto outcome = Import("charges-first.txt", sink);
    EXPECT_TRUE(sink.records.empty());
    EXPECT_TRUE(outcome.Stopped);
    EXPECT_EQ(outcome.StopLine, 2);
}

// With every store refused, callsLines still reaches 3 while chargeRows stays 0. Calls lines are
// counted as read, but charge rows are counted only when the sink accepts them.
TEST(BillImport, ClosedTableStoresNothingButCountersStillFollowCallsLines)
{
    RecordingSink sink;
    sink.tableOpen = false;
    const auto outcome = Import("two-owners-roaming.txt", sink);
    EXPECT_EQ(outcome.RecordsStored, 0);
    EXPECT_EQ(sink.callsLines, 3);
    EXPECT_EQ(sink.chargeRows, 0);
}

// The primary service number replaces the owner only on charge rows, the last record here. The
// first record, a calls line, keeps its section owner.
TEST(BillImport, PrimaryServiceNumberOwnsTheChargeRows)
{
    RecordingSink sink;
    TImportSettings settings;
    settings.UsePrimaryServiceNumber = true;
    settings.PrimaryServiceNumber = "9000000000";
    Import("two-owners-roaming.txt", sink, settings);
    EXPECT_EQ(sink.records.back()[0], "9000000000");
    EXPECT_EQ(sink.records.back()[2], "S9000000000");
    EXPECT_EQ(sink.records.front()[0], "0123456789");
}

// With modePhoneCode 1 and filling on, the calls number 9121234567 finds the book key
// "+79121234567". The codes lookup replaces both the code "G" and the type "1", and "service" maps
// to "Monthly" in both fields of a charge row.
TEST(BillImport, FillsNamesThroughVariantsAndIndications)
{
    RecordingSink sink;
    TImportSettings settings;
    settings.FillAbonNamesOnAddDetalization = true;
    settings.FillCodesTypesOnAddDetalization = true;
    settings.modePhoneCode = 1;
    const TNameValueLookup book({"[Abonents]", "+79121234567=Friend"});
    const TNameValueLookup codes({"G=GSM", "1=Outgoing", "service=Monthly"});
    Import("two-owners-roaming.txt", sink, settings, book, codes);
    EXPECT_EQ(sink.records[0][3], "Friend");
    EXPECT_EQ(sink.records[0][4], "GSM");
    EXPECT_EQ(sink.records[0][5], "Outgoing");
    EXPECT_EQ(sink.records[3][4], "Monthly");
    EXPECT_EQ(sink.records[3][5], "Monthly");
}

// Each of the first two lines carries one extra token, "-" or "<". Neither is stored, so only the
// 11 January line reaches the sink.
TEST(BillImport, MinusWordsSkipCallsLines)
{
    const std::vector<std::string> bill = {cp("Ведомость разговоров +7/0123456789"),
                                           "10.01.2009 09:00:00 9121234567 G 1 60 1 2.00 0.00 2.00 -",
                                           "10.01.2009 09:00:00 9121234567 G 1 60 1 2.00 0.00 2.00 <",
                                           "11.01.2009 09:00:00 9121234567 G 1 60 1 2.00 0.00 2.00"};
    RecordingSink sink;
    RunDetailImport(bill, "txt", BuiltInRegisterFields(), {}, {}, {}, sink);
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0][1], "2009.01.11 09:00:00");
}

// For the "htm" kind the plain calls section is skipped and only the roaming section stores a
// record. Its last token "X" lands in field 11.
TEST(BillImport, HtmOtherKindImportsRoamingSectionsOnly)
{
    const std::vector<std::string> bill = {
        cp("Ведомость разговоров +7/0123456789"), "10.01.2009 09:00:00 9121234567 G 1 60 1 2.00 0.00 2.00",
        cp("Ведомость разговоров при роуминге +7/0123456789"), "11.01.2009 09:00:00 9121234567 G 1 60 5.00 X"};
    RecordingSink sink;
    RunDetailImport(bill, BillKindOf("bill.htm"), BuiltInRegisterFields(), {}, {}, {}, sink);
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0][11], "X");
}

// p is the one-based position of "+7/". The table fits ten characters being taken after "+7/" and
// then losing their blanks. In the first row " 123 456 7" becomes "1234567", and in the third row
// the extra digits are cut at ten.
TEST(BillImport, OwnerNumberTable)
{
    struct Case {
        std::string line;
        std::string owner;
    } cases[] = {
        {"+7/ 123 456 78 90", "1234567"},
        {"+7/1234567890", "1234567890"},
        {"abc +7/12345678901234", "1234567890"},
        {"+7/", ""},
    };
    for (const auto& c : cases) {
        const int p = static_cast<int>(c.line.find("+7/")) + 1;
        EXPECT_EQ(ExtractOwnerNumber(c.line, p), c.owner) << c.line;
    }
}

// The caption is matched regardless of letter case, and a dash-separated date comes out with dots.
// In the third row the blank inside the date costs the last digit, giving "31.01.200". The stop
// test later reports that same text when such a date is used.
TEST(BillImport, BalanceDateRuleTable)
{
    const std::string caption = cp("БАЛАНС НА");
    struct Case {
        std::string line;
        std::string date;
    } cases[] = {
        {cp("БАЛАНС НА 31.01.2009 г."), "31.01.2009"},
        {cp("Баланс на: 31-01-2009"), "31.01.2009"},
        {cp("БАЛАНС НА  31 .01.2009"), "31.01.200"},
        {cp("БАЛАНС НА"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BalanceDateOfLine(c.line, PosText(caption, c.line), static_cast<int>(caption.size()), 10),
                  c.date)
            << c.line;
}

// The result says whether the caption was found. The amount is set only from the text between the
// caption and the end word. If the end word is missing, comes before the caption or is empty, the
// amount is set empty. An empty caption is not found and leaves the amount untouched, as the
// "keep" row shows.
TEST(BillImport, ChargeAmountTable)
{
    const std::string rub = cp("Руб");
    struct Case {
        std::string caption, line, endWord;
        bool found;
        std::string amount;
    } cases[] = {
        {cp("Услуга"), cp("Услуга: 150.00 Руб."), rub, true, "150.00"},
        {cp("Услуга"), cp("Услуга: 150.00"), rub, true, ""},
        {cp("Услуга"), cp("Руб Услуга: 150.00"), rub, true, ""},
        {"", cp("Услуга: 150.00 Руб."), rub, false, "keep"},
        {cp("Услуга"), cp("Услуга: 150.00 Руб."), "", true, ""},
    };
    for (const auto& c : cases) {
        std::string amount = "keep";
        EXPECT_EQ(ExtractChargeAmount(c.caption, c.line, c.endWord, amount), c.found);
        EXPECT_EQ(amount, c.amount);
    }
}

TEST(BillImport, DecodeLooksUpIntegersByValue)
{
    const TNameValueLookup codes({"7=Seven", "G=GSM"});
    // Tokens 4 and 5 are the code and the type. "07" finds the key "7", so integer tokens are
    // looked up by value rather than by text.
    std::vector<std::string> tokens = {"o", "d", "n", "a", "G", "07"};
    DecodeCodeTypeTokens(tokens, codes);
    EXPECT_EQ(tokens[4], "GSM");
    EXPECT_EQ(tokens[5], "Seven");
    std::vector<std::string> shortTokens = {"o", "d", "n", "a", "G"};
    // With only five tokens the code token is left as it is, so decoding needs the type's slot to
    // exist.
    DecodeCodeTypeTokens(shortTokens, codes);
    EXPECT_EQ(shortTokens[4], "G");
}

TEST(MonthSummary, TextBillLayoutAndName)
{
    ScratchDir dir;
    const auto write =
        SaveMonthSummaryFile(BillLines("one-owner.txt"), "txt", dir.Dir(), BuiltInRegisterFields(), "");
    ASSERT_TRUE(write.Written) << write.Message;
    // The summary is named after the account and the balance date as year and month name. With an
    // empty language the month name is "Januar".
    EXPECT_EQ(write.Path, dir.Dir() + "0123456789-[2009.Januar].sum");
    const auto bill = BillLines("one-owner.txt");
    // A text summary starts with an empty line, copies fixed ranges of bill lines, and closes each
    // block with kSummarySeparator. Each line is written followed by "\n".
    std::vector<std::string> expected = {"", bill[2], bill[3], "", bill[4], bill[5], kSummarySeparator};
    for (int i = 6; i <= 19; ++i)
        expected.push_back(bill[i]);
    expected.push_back(kSummarySeparator);
    for (int i = 20; i <= 23; ++i)
        expected.push_back(bill[i]);
    expected.push_back(kSummarySeparator);
    std::string bytes;
    for (const auto& l : expected)
        bytes += l + "\n";
    EXPECT_EQ(ReadBytes(write.Path), bytes);
}

TEST(MonthSummary, HtmlAccountWithTagsStaysInTheBillsFolder)
{
    ScratchDir dir;
    // The "Russian" language gives the Russian month name in the file name.
    const auto write =
        SaveMonthSummaryFile(BillLines("bill.html"), "html", dir.Dir(), BuiltInRegisterFields(), "Russian");
    ASSERT_TRUE(write.Written) << write.Message;
    EXPECT_EQ(write.Path, dir.Dir() + "0123456789-[2009.Январь].sum");
    // Six lines come off the end of an HTML summary.
    const std::string expected = "\n" + cp("Клиент: Иванов Иван") + "\n" + cp("СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА")
        + "\n\n" + cp("БАЛАНС НА 31.01.2009") + "\n";
    EXPECT_EQ(ReadBytes(write.Path), expected);
}

// The table shows how the file name is built. An account or date holding "/" gives an empty name,
// meaning no file. Tags and control characters are removed, ".." and a backslash stay as they are,
// and "NullDate" gives "[NullDate.]".
TEST(MonthSummary, NameIsTheAccountAndTheDateOrNoneWhenItWouldLeaveTheFolder)
{
    struct Case {
        std::string account, date, name;
    } cases[] = {
        {"0123456789", "31.01.2009", "0123456789-[2009.Januar].sum"},
        {"0123456789", "NullDate", "0123456789-[NullDate.].sum"},
        {"../../etc/x", "31.01.2009", ""},
        {"<b>12</b>\x01", "31.01.2009", "12-[2009.Januar].sum"},
        {"<b></b>", "31.01.2009", "-[2009.Januar].sum"},
        {"", "NullDate", "-[NullDate.].sum"},
        {" ../", "", ""},
        {"12", "31.01.../2009", ""},
        {"12", "31/01/2009", ""},
        {"..", "31.01.2009", "..-[2009.Januar].sum"},
        {"a\\b", "31.01.2009", "a\\b-[2009.Januar].sum"},
        // Control characters leave every part of the name, the month's too.
        {"0123456789", std::string("31.0\0x.200\x01", 11), "0123456789-[200.0x].sum"},
        {"0123456789", "31.\x1F\x7F<i>x</i>.2009", "0123456789-[2009.x].sum"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonthSummaryFileName(c.account, c.date, ""), c.name) << c.account;
}

TEST(MonthSummary, AnAccountThatWouldLeaveTheFolderWritesNothingAndSaysWhy)
{
    const TRegisterFields fields = BuiltInRegisterFields();
    const std::vector<std::string> bill{fields.BalanceInfo + " ../../x", fields.BalanceDate + " 31.01.2009"};
    ScratchDir dir;
    std::filesystem::create_directories(dir.File("a/b"));
    // The account text after the balance caption holds "../". The write is refused with the reason
    // appended to kSaveSummaryErrorMsg.
    const auto write = SaveMonthSummaryFile(bill, "htm", dir.File("a/b"), fields, "");
    EXPECT_FALSE(write.Written);
    EXPECT_EQ(write.Message,
              std::string(kSaveSummaryErrorMsg)
                  + "\nthe account or the date holds a \"/\", and the file would not stay in the "
                    "bill's folder");
    std::vector<std::string> files;
    // Only the two folders made by the test may exist, so the refused write created nothing, not
    // even a folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Dir()))
        files.push_back(entry.path().lexically_relative(dir.Dir()).string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a", "a/b"}));
}

TEST(MonthSummary, AMonthHoldingANulIsWrittenUnderTheReturnedPath)
{
    auto bill = BillLines("one-owner.txt");
    const std::size_t at = bill[4].find("31.01.2009");
    ASSERT_NE(at, std::string::npos);
    // Replaces the ten-character date with one holding a NUL, so the cleaned name differs from the
    // raw date text.
    bill[4].replace(at, 10, std::string("31.0\0x.200", 10));
    ScratchDir dir;
    const auto write = SaveMonthSummaryFile(bill, "txt", dir.Dir(), BuiltInRegisterFields(), "");
    ASSERT_TRUE(write.Written) << write.Message;
    EXPECT_EQ(write.Path, dir.Dir() + "0123456789-[200.0x].sum");
    EXPECT_TRUE(std::filesystem::exists(write.Path));
    // Exactly one file exists and it is at the returned path, so the file was written under the
    // cleaned name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 1);
}

TEST(MonthSummary, AnAccountCaptionThatEndsItsLineStillGivesASummary)
{
    // The normal layout of a ".htm" bill: nothing after the balance-information caption.
    const TRegisterFields fields = BuiltInRegisterFields();
    // With nothing after the caption the account is empty. The name still comes out as
    // "-[NullDate.].sum" with no error message, because the "htm" kind does not take its date from
    // the balance date line.
    const std::vector<std::string> bill{"<p>" + fields.BalanceInfo + "</p>", fields.BalanceDate + " 31.01.2009"};
    ScratchDir dir;
    const auto write = SaveMonthSummaryFile(bill, "htm", dir.Dir(), fields, "");
    ASSERT_TRUE(write.Written) << write.Message;
    EXPECT_EQ(write.Path, dir.Dir() + "-[NullDate.].sum");
    EXPECT_TRUE(write.Message.empty());
    EXPECT_EQ(ReadBytes(write.Path), "\n" + bill[1] + "\n");
}

TEST(MonthSummary, MissingKeyEndsTheSummaryAndOtherKindsUseTwoFields)
{
    auto bill = BillLines("one-owner.txt");
    // Removing the line for one summary key ends the summary at the previous key's line, bill[16].
    bill.erase(bill.begin() + 17); // "Premium SMS CP"
    const auto summary = BuildMonthSummary(bill, "txt", BuiltInRegisterFields());
    EXPECT_EQ(summary.Lines.back(), bill[16]); // key 14's line

    // For the "htm" kind the summary has no date and only two lines, the first of them empty.
    const auto other = BuildMonthSummary(BillLines("one-owner.txt"), "htm", BuiltInRegisterFields());
    EXPECT_EQ(other.Date, "");
    ASSERT_EQ(other.Lines.size(), 2u);
    EXPECT_EQ(other.Lines[0], "");
}

namespace {

// One line-loop case. Field 3 of the expected records is written in UTF-8 and converted before
// comparison, like the bill lines.
struct LoopCase {
    const char* name;
    std::string kind;
    std::vector<std::string> bill; // UTF-8, converted before the import
    std::vector<TCallRecord> records;
    std::string owner;
};

std::string Line(const std::string& utf8)
{
    return cp(utf8);
}

} // namespace

TEST(BillImport, LineLoopEdgeCases)
{
    // A standard calls line with ten fields: date, time, number, code, type and five numbers.
    const std::string talk = "05.01.2009 10:15:30 9121234567 G 1 65 2 3.00 0.00 3.00";
    const LoopCase cases[] = {
        {"header without owner: lines skipped until one holds +7/, which is a calls line itself",
         "txt",
         {"Ведомость разговоров", talk, "Номер абонента",
          "05.01.2009 10:15:30 +7/0987654321 G 1 65 2 3.00 0.00 3.00", talk},
         {Rec({"0987654321", "2009.01.05 10:15:30", "+7/0987654321", "", "G", "1", "65", "2", "3.00", "0.00",
               "3.00"}),
          Rec({"0987654321", "2009.01.05 10:15:30", "9121234567", "", "G", "1", "65", "2", "3.00", "0.00",
               "3.00"})},
         "0987654321"},
        {"HTML phone line without +7/ names no owner: its charges are skipped",
         "html",
         {"<td>Телефон: 0123456789</td>", "СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "<td>БАЛАНС НА 31.01.2009</td>",
          "Ежемесячная абонентская плата    99.00 Руб", "Ведомость разговоров. +7/0555555555", talk},
         {Rec({"0555555555", "2009.01.05 10:15:30", "9121234567", "", "G", "1", "65", "2", "3.00", "0.00",
               "3.00"})},
         "0555555555"},
        {"HTML phone line with +7/ owns the charges that the balance date opens",
         "html",
         {"<td>Телефон: +7/0123456789</td>", "СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "<td>БАЛАНС НА 31.01.2009</td>",
          "Ежемесячная абонентская плата    99.00 Руб"},
         {Rec({"0123456789", "2009.01.31 00:00:01", "S0123456789", "Ежемесячная абонентская плата", "service",
               "service", "0.00", "0.00", "99.00", "0.00", "99.00"})},
         "0123456789"},
        {".htm: the balance block is read but opens no charges section; talk sections are not read",
         "htm",
         {"Ведомость разговоров при роуминге +7/0123456789", "11.01.2009 09:00:00 9121234567 G 1 60 5.00 X",
          "СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "БАЛАНС НА 31.01.2009", "Ежемесячная абонентская плата    99.00 Руб",
          "11.01.2009 09:00:00 9121234567 G 1 60 5.00 Y", "Ведомость разговоров +7/0987654321", talk},
         {Rec({"0123456789", "2009.01.11 09:00:00", "9121234567", "", "G", "1", "60", "", "5.00", "", "5.00",
               "X"})},
         "0123456789"},
        {"a text bill's two accounts carry their own balance dates",
         "txt",
         {"СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "БАЛАНС НА 31.01.2009", "Ведомость начислений +7/0123456789",
          "Ежемесячная абонентская плата    10.00 Руб", "СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "БАЛАНС НА 28.02.2009",
          "Ведомость начислений +7/0987654321", "Ежемесячная абонентская плата    20.00 Руб"},
         {Rec({"0123456789", "2009.01.31 00:00:01", "S0123456789", "Ежемесячная абонентская плата", "service",
               "service", "0.00", "0.00", "10.00", "0.00", "10.00"}),
          Rec({"0987654321", "2009.02.28 00:00:01", "S0987654321", "Ежемесячная абонентская плата", "service",
               "service", "0.00", "0.00", "20.00", "0.00", "20.00"})},
         "0987654321"},
        {"a caption whose amount is empty ends the caption search for its line",
         "txt",
         {"СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "БАЛАНС НА 31.01.2009", "Ведомость начислений +7/0123456789",
          "Услуга 50.00 Руб Ежемесячная абонентская плата  99.00"},
         {},
         "0123456789"},
        {"captions match in any letter case",
         "txt",
         {"ведомость РАЗГОВОРОВ +7/0123456789", talk, "сведения о состоянии баланса", "баланс на 31.01.2009",
          "ВЕДОМОСТЬ НАЧИСЛЕНИЙ +7/0987654321", "ЕЖЕМЕСЯЧНАЯ АБОНЕНТСКАЯ ПЛАТА    7.00 руб"},
         {Rec({"0123456789", "2009.01.05 10:15:30", "9121234567", "", "G", "1", "65", "2", "3.00", "0.00",
               "3.00"}),
          Rec({"0987654321", "2009.01.31 00:00:01", "S0987654321", "Ежемесячная абонентская плата", "service",
               "service", "0.00", "0.00", "7.00", "0.00", "7.00"})},
         "0987654321"},
        {"number fields of one or two characters move to the code's or the type's place",
         "txt",
         {"Ведомость разговоров +7/0123456789", "10.01.2009 09:00:00 G 1 60 1 2.00 0.00 2.00",
          "10.01.2009 09:00:00 12 60 1 2.00 0.00 2.00"},
         {Rec({"0123456789", "2009.01.10 09:00:00", "", "", "G", "1", "60", "1", "2.00", "0.00", "2.00"}),
          Rec({"0123456789", "2009.01.10 09:00:00", "", "", "", "12", "60", "1", "2.00", "0.00", "2.00"})},
         "0123456789"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> bill;
        for (const auto& l : c.bill)
            bill.push_back(Line(l));
        std::vector<TCallRecord> expected;
        // Only field 3 comes from bill text. The other fields are either produced by the importer
        // in ASCII or empty.
        for (auto r : c.records) {
            r[3] = cp(r[3]);
            expected.push_back(r);
        }
        RecordingSink sink;
        const auto outcome = RunDetailImport(bill, c.kind, BuiltInRegisterFields(), {}, {}, {}, sink);
        EXPECT_EQ(sink.records, expected) << c.name;
        EXPECT_EQ(outcome.OwnerNumber, c.owner) << c.name;
        // The stop reason is printed so a case that stops reports why.
        EXPECT_FALSE(outcome.Stopped) << c.name << ": " << outcome.StopReason;
    }
}

TEST(BillImport, ChargeCaptionsFromTheRegisterFields)
{
    const std::vector<std::string> bill = {
        cp("СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА"), cp("БАЛАНС НА 31.01.2009"), cp("Ведомость начислений +7/0123456789"),
        cp("Ежемесячная минимальная оплата за трафик  123.45 Руб"), cp("Услуга 50.00 Руб")};
    struct Case {
        const char* name;
        // A member pointer lets each case replace one register field in a fresh copy of the
        // built-in fields.
        std::string TRegisterFields::*field;
        std::string value;
        std::vector<std::string> amounts;
    } cases[] = {
        {"built-in", &TRegisterFields::Spaces5, "     ", {"123.45", "50.00"}},
        {"empty Minus: no end word, no amounts", &TRegisterFields::Minus, "", {}},
        {"empty caption matches nothing; the later ones still do", &TRegisterFields::MinTrafPay, "", {"50.00"}},
    };
    for (const auto& c : cases) {
        TRegisterFields fields = BuiltInRegisterFields();
        fields.*c.field = c.value;
        RecordingSink sink;
        RunDetailImport(bill, "txt", fields, {}, {}, {}, sink);
        std::vector<std::string> amounts;
        for (const auto& r : sink.records)
            amounts.push_back(r[8]);
        EXPECT_EQ(amounts, c.amounts) << c.name;
    }
}

TEST(BillImport, ExplanationsAreShownOncePerImport)
{
    // The second account's type line and its "--- " code line bring no further explanation calls.
    const std::vector<std::string> bill = {cp("Ведомость разговоров +7/0123456789"),
                                           cp("Тип: 1 - исходящий"),
                                           cp("Код: G - GSM"),
                                           "10.01.2009 09:00:00 9121234567 G 1 60 1 2.00 0.00 2.00",
                                           cp("Ведомость разговоров +7/0987654321"),
                                           cp("Тип: 2 - входящий"),
                                           cp("--- Код: M - MMS")};
    RecordingSink sink;
    RunDetailImport(bill, "txt", BuiltInRegisterFields(), {}, {}, {}, sink);
    EXPECT_EQ(sink.typeCalls, 1);
    EXPECT_EQ(sink.codeCalls, 1);
    // A type line followed by the code line shows alone.
    EXPECT_EQ(sink.type, "Тип: 1 - исходящий");
    EXPECT_EQ(sink.code, "Код: G - GSM");
    EXPECT_EQ(sink.records.size(), 1u);
}

TEST(BillImport, BookNamesExactlyUnlessFillingTriesVariants)
{
    const std::vector<std::string> bill = {cp("Ведомость разговоров +7/0123456789"),
                                           "10.01.2009 09:00:00 1234567890 G 1 60 1 2.00 0.00 2.00",
                                           "10.01.2009 09:00:00 9000000001 G 1 60 1 2.00 0.00 2.00"};
    // "71234567890" matches the first calls number only through the variants tried when filling is
    // on. "9000000001" matches exactly whether filling is on or off.
    const TNameValueLookup book({"[Abonents]", "71234567890=Variant", "9000000001=Exact"});
    for (const bool fill : {false, true}) {
        TImportSettings settings;
        settings.FillAbonNamesOnAddDetalization = fill;
        settings.modePhoneCode = 1;
        RecordingSink sink;
        RunDetailImport(bill, "txt", BuiltInRegisterFields(), settings, book, {}, sink);
        ASSERT_EQ(sink.records.size(), 2u);
        EXPECT_EQ(sink.records[0][3], fill ? "Variant" : "") << fill;
        EXPECT_EQ(sink.records[1][3], "Exact") << fill;
    }
}

TEST(MonthSummary, FileNameAndContentCases)
{
    const std::string sep = kSummarySeparator;
    struct Case {
        const char* name;
        std::string kind;
        std::vector<std::string> bill; // UTF-8
        std::string language;
        // An empty fileName means no file is expected and the folder must stay empty. Every case
        // also expects an empty message.
        std::string fileName;          // empty: no file
        std::vector<std::string> file; // UTF-8 lines
    } cases[] = {
        {"HTML balance date right before the talk header: five lines, all removed",
         "html",
         {"СЧЕТ КЛИЕНТА: 0123456789", "Клиент: Иванов", "СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "БАЛАНС НА 31.03.2009",
          "Ведомость разговоров. +7/0123456789"},
         "",
         "",
         {}},
        {"other extension: the two register fields, named after the balance caption's text",
         "htm",
         {"СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА 0123456789 ", "БАЛАНС НА 31.03.2009", "Клиент : Иванов"},
         "",
         "0123456789-[NullDate.].sum",
         {"", "БАЛАНС НА 31.03.2009"}},
        {"Russian month names in UTF-8",
         "txt",
         {"Счет клиента : 0123456789", "Клиент : Иванов", "СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "БАЛАНС НА 31.03.2009",
          "Начислено за период : март"},
         "Russian",
         "0123456789-[2009.Март].sum",
         {"", "Клиент : Иванов", "СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "", "БАЛАНС НА 31.03.2009", sep,
          "Начислено за период : март", sep}},
        {"two accounts: named after the first; a key it lacks is found in the next account",
         "txt",
         {"Счет клиента : 0123456789", "Клиент : Иванов", "СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "БАЛАНС НА 31.01.2009",
          "Начислено за период : 1", "Исходящие местные 1", "Счет клиента : 0987654321", "Клиент : Петров",
          "СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "БАЛАНС НА 28.02.2009", "Начислено за период : 2", "Исходящие местные 2",
          "Исходящие междугородние/международные 2"},
         "",
         "0123456789-[2009.Januar].sum",
         {"", "Клиент : Иванов", "СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "", "БАЛАНС НА 31.01.2009", sep,
          "Начислено за период : 1", "Исходящие местные 1", "Исходящие междугородние/международные 2", sep}},
    };
    // Each case gets its own ScratchDir, so a file left by one case cannot satisfy another.
    for (const auto& c : cases) {
        ScratchDir dir;
        std::vector<std::string> bill;
        for (const auto& l : c.bill)
            bill.push_back(cp(l));
        const auto write = SaveMonthSummaryFile(bill, c.kind, dir.Dir(), BuiltInRegisterFields(), c.language);
        EXPECT_TRUE(write.Message.empty()) << c.name << ": " << write.Message;
        if (c.fileName.empty()) {
            EXPECT_FALSE(write.Written) << c.name;
            EXPECT_TRUE(std::filesystem::is_empty(dir.Dir())) << c.name;
            continue;
        }
        ASSERT_TRUE(write.Written) << c.name;
        EXPECT_EQ(write.Path, dir.Dir() + c.fileName) << c.name;
        std::string bytes;
        for (const auto& l : c.file)
            bytes += (l == sep ? l : cp(l)) + "\n";
        EXPECT_EQ(ReadBytes(write.Path), bytes) << c.name;
    }
}

TEST(MonthSummary, SecondWriteReplacesTheFile)
{
    ScratchDir dir;
    auto bill = BillLines("one-owner.txt");
    ASSERT_TRUE(SaveMonthSummaryFile(bill, "txt", dir.Dir(), BuiltInRegisterFields(), "").Written);
    const std::string first = ReadBytes(dir.Dir() + "0123456789-[2009.Januar].sum");
    bill[2] = cp("Клиент : Петров");
    const auto again = SaveMonthSummaryFile(bill, "txt", dir.Dir(), BuiltInRegisterFields(), "");
    ASSERT_TRUE(again.Written);
    const std::string second = ReadBytes(again.Path);
    EXPECT_EQ(second.size(), first.size() + cp("Петров").size() - cp("Иванов Иван Иванович").size());
    EXPECT_NE(second.find(cp("Клиент : Петров\n")), std::string::npos);
    // One file remains, so the second write replaced the first under the same name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 1);
}

// A charge line comes from a charges section, not a calls header. It calls neither OwnerMet nor
// CallsLineDone, only ChargeRowStored.
TEST(BillImport, ChargeRowsMeetNoOwnerAndAreNoCallsLines)
{
    const std::vector<std::string> bill = {cp("СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА"), cp("БАЛАНС НА 31.01.2009"),
                                           cp("Ведомость начислений +7/0123456789"),
                                           cp("Ежемесячная абонентская плата    10.00 Руб")};
    RecordingSink sink;
    RunDetailImport(bill, "txt", BuiltInRegisterFields(), {}, {}, {}, sink);
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_TRUE(sink.owners.empty());
    EXPECT_EQ(sink.callsLines, 0);
    EXPECT_EQ(sink.chargeRows, 1);
}

// The older importer differs in the cases below. It only parses a roaming section after a calls
// header, and its header match is case-sensitive. It takes the whole text after "+7/", blanks
// removed, so "0333 333 333 33" becomes the twelve-character owner. It does not join a following
// indented line to the type line.
TEST(BillImport, OlderImporterRules)
{
    const std::vector<std::string> bill = {
        cp("Ведомость разговоров при роуминге +7/0111111111"), // roaming before any talk header: not parsed
        "10.01.2009 09:00:00 9121234567 G 1 60 5.00 X",
        cp("ведомость разговоров +7/0222222222"), // not the header's letter case
        "garbage",
        cp("Ведомость разговоров +7/ 0333 333 333 33"), // whole text after +7/, blanks removed
        cp("Тип: 1 - исходящий"),
        cp("     8 - SMS"), // not joined to the type line; Spaces5 skips it
        cp("Дата Время Номер"),
        "10.01.2009 09:00:00 9121234567 G 1 60 1 2.00 0.00 2.00",
        "10.01.2009 09:00:00 9121234567 G 1 1.00 1 2.00 0.00 2.00 7 7", // 14 tokens: dropped
        cp("Ведомость разговоров при роуминге"),
        cp("11.01.2009 09:00:00 12 60 5.00 Италия TIM"),
    };
    const TNameValueLookup book({"[Abonents]", "9121234567=Ivan"});
    TOldImportParse parse;
    ImportDetailLinesOld(bill, BuiltInRegisterFields(), book, parse);
    // Both rows belong to the only owner accepted, since the two earlier headers were rejected or
    // came before any parsed section.
    const std::string owner = "033333333333";
    ASSERT_EQ(parse.Rows.size(), 2u);
    EXPECT_EQ(parse.Rows[0],
              (std::vector<std::string>{owner, "2009.01.10 09:00:00", "9121234567", "Ivan", "G", "1", "60", "1",
                                        "2.00", "0.00", "2.00", ""}));
    EXPECT_EQ(parse.Rows[1],
              (std::vector<std::string>{owner, "2009.01.11 09:00:00", "", "", "", "12", "60", "", "5.00", "",
                                        "5.00", cp("Италия TIM")}));
    EXPECT_EQ(parse.TypeExplanationUtf8, "Тип: 1 - исходящий");
    EXPECT_EQ(parse.Owners, std::vector<std::string>{owner});

    // Its loop catches nothing: a line that is no date ends it and what came before stays.
    TOldImportParse stopped;
    // The older importer catches nothing, so the non-date line "x" throws out of the call. The row
    // parsed before it stays in stopped.
    EXPECT_ANY_THROW(ImportDetailLinesOld(
        {cp("Ведомость разговоров +7/1"), "10.01.2009 09:00:00 9121234567 G 1 60 1 2 0 2", "x"},
        BuiltInRegisterFields(), book, stopped));
    EXPECT_EQ(stopped.Rows.size(), 1u);
}

// Each short line stops the import at its one-based line, with a reason naming the missing field.
// Records stored before the stop are kept and counted.
TEST(BillImport, StopsAtLinesTooShortForAStepAndSaysWhere)
{
    struct Case {
        const char* name;
        std::vector<std::string> bill; // UTF-8
        int stopLine;
        std::string reason;
        std::size_t stored;
    } cases[] = {
        {"a date without a time", {"Ведомость разговоров +7/0123456789", "10.01.2009"}, 2, "no field 2", 0},
        {"no number", {"Ведомость разговоров +7/0123456789", "10.01.2009 09:00:00"}, 2, "no field 3", 0},
        {"a roaming line without its cost",
         {"Ведомость разговоров при роуминге +7/0123456789", "11.01.2009 09:00:00 9121234567 G 1 60 5.00 X",
          "11.01.2009 09:00:00 9121234567 G 1 60"},
         3,
         "no field",
         1},
        {"a balance date that is no date",
         {"СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА", "БАЛАНС НА  31 .01.2009", "Ведомость начислений +7/0123456789",
          "Ежемесячная абонентская плата    10.00 Руб"},
         4,
         "31.01.200",
         0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> bill;
        for (const auto& l : c.bill)
            bill.push_back(cp(l));
        RecordingSink sink;
        const auto outcome = RunDetailImport(bill, "txt", BuiltInRegisterFields(), {}, {}, {}, sink);
        EXPECT_TRUE(outcome.Stopped) << c.name;
        EXPECT_EQ(outcome.StopLine, c.stopLine) << c.name;
        EXPECT_NE(outcome.StopReason.find(c.reason), std::string::npos) << c.name << ": " << outcome.StopReason;
        EXPECT_EQ(sink.records.size(), c.stored) << c.name;
        EXPECT_EQ(outcome.RecordsStored, static_cast<int>(c.stored)) << c.name;
    }
}

// The kind is the lowercased extension when it is one of the listed kinds. The unlisted "tx" gives
// an empty kind, and a name without a dot is returned whole.
TEST(BillImport, BillKindIsTheLowerCasedExtension)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/home/u/bill.TXT", "txt"},      {"/home/u/Bill.Html", "html"}, {"/home/u/bill.htm", "htm"}, {"a.tx", ""},
        {"/home/u/bill", "/home/u/bill"},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(BillKindOf(name), kind) << name;
}

// Every extra token after the cost is joined into the roaming field with single blanks, whatever
// blanks separated them, and trailing blanks are dropped. The counts run up to 4000 tokens.
TEST(BillImport, RoamingLineOfManyFieldsJoinsAllExtrasIntoRoaming)
{
    // Both importers, with a count of extra tokens where a per-token erase
    // would show, runs of blanks between them, and the two line forms that
    // put the extras at different places.
    struct Head {
        std::string line;
        std::vector<std::string> record; // the first eleven fields
    };
    const Head heads[] = {
        {"11.01.2009 09:00:00 9121234567 G 1 60 5.00",
         {"0123456789", "2009.01.11 09:00:00", "9121234567", "", "G", "1", "60", "", "5.00", "", "5.00"}},
        {"11.01.2009 09:00:00 12 60 5.00",
         {"0123456789", "2009.01.11 09:00:00", "", "", "", "12", "60", "", "5.00", "", "5.00"}},
    };
    for (const Head& head : heads)
        for (const int extras : {1, 2, 3, 8, 9, 10, 11, 12, 13, 50, 4000}) {
            std::string line = head.line;
            std::string roaming;
            for (int i = 0; i < extras; ++i) {
                const std::string token = "t" + std::to_string(i);
                // Every third gap is three blanks, so a result that kept the original spacing
                // would not match the expected roaming text.
                line += (i % 3 == 1 ? "   " : " ") + token;
                roaming += (i ? " " : "") + token;
            }
            line += "  ";
            RecordingSink sink;
            const auto outcome = RunDetailImport({cp("Ведомость разговоров при роуминге +7/0123456789"), line},
                                                 "txt", BuiltInRegisterFields(), {}, {}, {}, sink);
            EXPECT_FALSE(outcome.Stopped) << extras;
            ASSERT_EQ(sink.records.size(), 1u) << extras;
            std::vector<std::string> expected = head.record;
            expected.push_back(roaming);
            EXPECT_EQ(sink.records[0], Rec(expected)) << head.line << ", " << extras;

            TOldImportParse parse;
            // The older importer needs a calls header before the roaming header, so one is put
            // first.
            ImportDetailLinesOld(
                {cp("Ведомость разговоров +7/0123456789"), cp("Ведомость разговоров при роуминге"), line},
                BuiltInRegisterFields(), {}, parse);
            ASSERT_EQ(parse.Rows.size(), 1u) << extras;
            ASSERT_EQ(parse.Rows[0].size(), 12u) << extras;
            EXPECT_EQ(parse.Rows[0][11], roaming) << extras;
            EXPECT_EQ(parse.Rows[0][8], "5.00") << extras;
        }
    // A talk line of too many fields is left out, however many it has.
    for (const int fields : {12, 13, 14, 15, 16, 17, 18, 40}) {
        std::string line = "10.01.2009 09:00:00 9121234567 G 1 60 1 2.00 0.00 2.00";
        for (int i = 10; i < fields; ++i)
            line += " x";
        RecordingSink sink;
        RunDetailImport({cp("Ведомость разговоров +7/0123456789"), line}, "txt", BuiltInRegisterFields(), {}, {},
                        {}, sink);
        EXPECT_TRUE(sink.records.empty()) << fields;
        EXPECT_TRUE(sink.messages.empty()) << fields;
    }
}
