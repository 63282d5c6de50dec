/*
 * Tests the record filter engine: the number and operator-code predicates, the '#'-separated
 * service identifier lists, the record date reader, and whole runs of RunFilter over tables built
 * by RecordTable. Most tests build a few Call records and set fields of TFilterCriteria. They run
 * the filter through Filter, which copies every row handed out, then compare column 2, the number,
 * with the expected list. Many runs are repeated in the "", "Owner" and "DateTime" index orders
 * chosen with SetIndexName, because early ending and passing over days depend on the order. The
 * pieces test checks that a scan cut by TFilterScanShape, and its packed form, give what one walk
 * gives in rows, visits, result and final cursor.
 */
#include "app/core/FilterEngine.h"

#include "FilterTestTable.h"
#include "app/core/Formats.h"
#include "tests/CaseName.h"
#include "util/Splitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using filtertest::Rec;
using filtertest::RecordTable;

namespace {

// The result of one RunFilter call together with a copy of every row its sink received, in the
// order received.
struct RunOutcome {
    TFilterResult Result;
    std::vector<std::vector<std::string>> Rows;
    // Gathers one field from every collected row in row order; row[] is not bounds-checked, so
    // column must be a valid index into every row.
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> values;
        for (const auto& row : Rows)
            values.push_back(row[static_cast<std::size_t>(column)]);
        return values;
    }
};

RunOutcome Filter(TDbf& table, const TFilterCriteria& criteria)
{
    RunOutcome out;
    // The sink captures out by reference and appends a vector built from the row's begin/end
    // range, so Rows grows during the run; Result is assigned only after RunFilter returns.
    out.Result = RunFilter(table, criteria,
                           [&out](const TRowTexts& row) { out.Rows.emplace_back(row.begin(), row.end()); });
    return out;
}

// A record with the fields the tests look at; the cost is not zero so the Null rule keeps it.
Rec Call(std::string owner, std::string dateTime, std::string number, std::string code = "",
         std::string type = "1")
{
    // Field positions match the row layout shown in RowHoldsOwnerThenEveryOtherFieldInOrder: 0
    // owner, 1 date time, 2 number, 4 code, 5 type, 8 cost and 10 All, the two fields the Null
    // rule reads.
    return Rec{owner, dateTime, number, "", code, type, "60", "1", "1.50", "0.00", "1.50", ""};
}

// ---------------------------------------------------------------------------------------------
// Number and operator code tests.

struct NumberCase {
    // Text as the user typed it; the test derives its key from this text with FilterNumberKey.
    const char* typed;
    // The record's Number field.
    const char* number;
    // Whether NumberTestPasses must accept the record.
    bool passes;
};

// Prints a case as name parts for typed text, record number and expected outcome; the suites pass
// NameFromPrintTo so each instance is named from its parameter.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << CaseName("Typed" + NamePart(c.typed), "Record" + NamePart(c.number), c.passes ? "Passes" : "Fails");
}

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, MatchesOnLastTenDigitsOrAsSuffix)
{
    const NumberCase& c = GetParam();
    const std::string typed = c.typed;
    // NumberTestPasses receives both the typed text and its key, so each case checks the key
    // derivation and the comparison together.
    EXPECT_EQ(NumberTestPasses(c.number, typed, FilterNumberKey(typed)), c.passes)
        << "typed " << c.typed << ", record " << c.number;
}

// Taken together the cases show that prefixes such as "8" and "+7" are ignored, a local
// seven-digit number matches the tail of a longer one in either direction, and a one-digit
// difference always fails. Example: typed 89211234567 and record +79211234567 both reduce to
// 9211234567 and pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTest,
    ::testing::Values(
        NumberCase{"9211234567", "9211234567", true},
        NumberCase{"9211234567", "89211234567", true},  // one leading character
        NumberCase{"9211234567", "+79211234567", true}, // two leading characters
        NumberCase{"9211234567", "79211234567", true}, NumberCase{"9211234567", "9211234568", false},
        NumberCase{"9211234567", "1234567", true},       // the record's number is the typed one's tail
        NumberCase{"89211234567", "+79211234567", true}, // both reduced to ten digits
        NumberCase{"89211234567", "9211234567", true},
        NumberCase{"89211234567", "1234567", true}, // an 11-digit number typed keeps its last seven
        NumberCase{"89211234567", "1234568", false},
        NumberCase{"89211234567", "", true}, // an empty number passes every number test
        NumberCase{"+79211234567", "89211234567", true},
        NumberCase{"1234567", "1234567", true}, // a local number typed
        NumberCase{"1234567", "88121234567", true}, NumberCase{"1234567", "+78121234567", true},
        NumberCase{"1234567", "1234568", false},
        NumberCase{"1234567", "234567", true}, // a shorter record number is a suffix of the typed one
        NumberCase{"1234567", "34568", false}, NumberCase{"1234567", "S700062", false},
        NumberCase{"12345678901234", "8921123456", false}), // 14 characters: the key is the whole text
    NameFromPrintTo());

// The operator code typed, the town code, the record's number and the expected answer of
// OperCodeTestPasses.
struct OperCase {
    const char* operCode;
    const char* town;
    const char* number;
    bool passes;
};

void PrintTo(const OperCase& c, std::ostream* os)
{
    *os << CaseName("Code" + NamePart(c.operCode), "Town" + NamePart(c.town), "Record" + NamePart(c.number),
                    c.passes ? "Passes" : "Fails");
}

class OperCodeTest : public ::testing::TestWithParam<OperCase> {};

TEST_P(OperCodeTest, TakesTheCodeFromTheNumbersLength)
{
    const OperCase& c = GetParam();
    // Arguments go in the order number, operator code, town code, unlike the field order of
    // OperCase.
    EXPECT_EQ(OperCodeTestPasses(c.number, c.operCode, c.town), c.passes)
        << "operator " << c.operCode << ", town " << c.town << ", number " << c.number;
}

// The cases show the code is taken from a fixed place set by the number's length: 10 digits or 11
// with a leading character give the three digits after the prefix, 6 or 7 characters make a local
// number that passes only if the operator code occurs in the town code, and other lengths never
// pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperCodeTest,
    ::testing::Values(OperCase{"921", "812", "+79211234567", true}, OperCase{"921", "812", "89211234567", true},
                      OperCase{"921", "812", "9211234567", true},
                      OperCase{"921", "812", "1234567", false}, // a local number of another town code
                      OperCase{"921", "921", "1234567", true},  // local numbers belong to the town's operator
                      OperCase{"921", "921", "123456", true},
                      OperCase{"921", "921", "12345", false},       // neither 6 nor 7 characters
                      OperCase{"921", "921", "1921567", false},     // contains 921, but a local number has no code
                      OperCase{"921", "812", "12921567", false},    // eight digits: no code
                      OperCase{"921", "812", "89111921000", false}, // 921 further on, the code is 911
                      OperCase{"921", "812", "", false},
                      OperCase{"81", "812", "1234567", true}), // plain containment in the town code
    NameFromPrintTo());

// ---------------------------------------------------------------------------------------------
// Service identifier lists.

TEST(ServiceIdentifiersTest, SplitsAtHashSkippingEmptyParts)
{
    // Parts are split at '#' and empty parts are not counted: "#1##2#" gives 2 and "###" gives 0.
    EXPECT_EQ(TServiceIdentifiers("1#2#G#m#M").Count(), 5u);
    EXPECT_EQ(TServiceIdentifiers("#1##2#").Count(), 2u);
    EXPECT_EQ(TServiceIdentifiers("").Count(), 0u);
    EXPECT_EQ(TServiceIdentifiers("###").Count(), 0u);
}

// Checks TServiceIdentifiers::Contains against ListContainsText over words split here by hand, for
// every pair of list and value.
TEST(ServiceIdentifiersTest, AgreesWithListContainsText)
{
    // "Голос", "ёж", "еж" in windows-1251.
    const std::vector<std::string> lists = {"1#2#G#m#M", "51#52", "8#9", "\xC3\xEE\xEB\xEE\xF1#\xB8\xE6",
                                            "",          "##"};
    // The values mix whole words, substrings and non-substrings of the list words, case variants,
    // the empty text and the separator itself, so the two must agree on each of these shapes.
    const std::vector<std::string> values = {"1", "12",           "m",        "M",    "g", "5", "51", "52", "515",
                                             "",  "\xE3\xCE\xCB", "\xE5\xE6", "\xA8", "#", "2#"};
    for (const std::string& list : lists) {
        std::vector<std::string> words;
        std::size_t start = 0;
        // The bound is inclusive so the part after the last '#' is still taken; for "" the loop
        // runs once, finds nothing and pushes nothing.
        while (start <= list.size()) {
            std::size_t end = list.find('#', start);
            if (end == std::string::npos)
                end = list.size();
            // Skips empty parts the way TServiceIdentifiers counts them; "#1##2#" yields "1" and
            // "2".
            if (end > start)
                words.push_back(list.substr(start, end - start));
            // After the final part end is list.size(), so start passes the bound and the loop
            // ends.
            start = end + 1;
        }
        const TServiceIdentifiers ids(list);
        for (const std::string& value : values)
            EXPECT_EQ(ids.Contains(value), ListContainsText(value, words))
                << "list " << list << ", value " << value;
    }
}

TEST(ServiceIdentifiersTest, RepeatedValuesGetTheSameAnswerWhateverCameBefore)
{
    // Many values asked many times in changing order, as the records of a table ask them: an
    // answer remembered for one value must never be given for another.
    const std::string list = "1#2#G#m#M#\xC8\xF1\xF5\xEE\xE4\xFF\xF9\xE8\xE9#ab#\xB8\xE6"; // "Исходящий", "ёж"
    std::vector<std::string> values = {"1",
                                       "12",
                                       "2",
                                       "21",
                                       "g",
                                       "G",
                                       "m",
                                       "M",
                                       "mm",
                                       "\xE8\xF1\xF5",
                                       "\xC8\xD1\xD5",
                                       "\xF5\xEE\xE4",
                                       "\xF5\xEE\xE4\xE0",
                                       "\xE5\xE6",
                                       "\xA8\xC6",
                                       "a",
                                       "b",
                                       "ba",
                                       "AB",
                                       "\xE8\xF1\xF5\xEE\xE4\xFF\xF9\xE8\xE9",
                                       "#",
                                       ""};
    // Adds 3000 values that alternate a lowercase and an uppercase first letter with distinct
    // numbers, so an answer reused for the wrong value would show up among them.
    for (int i = 0; i < 3000; ++i)
        values.push_back((i % 2 ? "C" : "c") + std::to_string(i));
    std::vector<std::string> words;
    // The hand-split words of list, in its order, for ListContainsText.
    for (const char* w : {"1", "2", "G", "m", "M", "\xC8\xF1\xF5\xEE\xE4\xFF\xF9\xE8\xE9", "ab", "\xB8\xE6"})
        words.emplace_back(w);
    const TServiceIdentifiers ids(list);
    // A fixed seed keeps the four shuffled orders the same on every run of the test.
    std::mt19937 rng(11);
    for (int pass = 0; pass < 4; ++pass) {
        std::shuffle(values.begin(), values.end(), rng);
        for (const std::string& value : values)
            ASSERT_EQ(ids.Contains(value), ListContainsText(value, words))
                << "pass " << pass << ", value " << value;
    }
}

struct ServiceCase {
    // Which identifier lists are checked, then whether Exclude is set.
    bool calls, sms, mms, exclude;
    // The record's code and type fields, then whether the record must survive the run.
    const char* code;
    const char* type;
    bool kept;
};

void PrintTo(const ServiceCase& c, std::ostream* os)
{
    // Joins the names of the checked lists, or gives NoList when none is checked.
    std::string lists = std::string(c.calls ? "Calls" : "") + (c.sms ? "Sms" : "") + (c.mms ? "Mms" : "");
    *os << CaseName(lists.empty() ? "NoList" : lists, c.exclude ? "Exclude" : "Include",
                    *c.code ? "Code" + NamePart(c.code) : "NoCode", "Type" + NamePart(c.type),
                    c.kept ? "Kept" : "Dropped");
}

class ServiceFilterTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(ServiceFilterTest, DefaultIdentifiers)
{
    const ServiceCase& c = GetParam();
    // A single record, so the run keeps exactly one row or none.
    RecordTable t({Call("700", "2008.03.05 10:00:00", "9211234567", c.code, c.type)});
    TFilterCriteria criteria; // the default identifier lists
    criteria.CallsID = "1#2#G#m#M";
    criteria.SMSID = "8#9";
    criteria.MMSID = "51#52";
    criteria.Calls = c.calls;
    criteria.SMS = c.sms;
    criteria.MMS = c.mms;
    criteria.Exclude = c.exclude;
    // The run hands back at most one row, the Call built above.
    const RunOutcome out = Filter(t.Table, criteria);
    ASSERT_TRUE(out.Result.Completed) << out.Result.Error;
    EXPECT_EQ(out.Rows.size(), c.kept ? 1u : 0u) << "code '" << c.code << "' type '" << c.type << "'";
}

// Read off the rows: for calls an empty code or one in the list passes, for SMS the code must be
// in its list, and the type must occur within some list word ("5" in "51"). Type "g" is kept
// though the list holds "G". With several lists checked the record must pass each, and Exclude
// turns the whole service result around.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceFilterTest,
    ::testing::Values(
        //           calls  sms    mms    excl   code   type   kept
        ServiceCase{true, false, false, false, "", "1", true}, // empty code is allowed for calls
        ServiceCase{true, false, false, false, "2", "1", true},
        ServiceCase{true, false, false, false, "7", "1", false}, // a code must be a call identifier
        ServiceCase{true, false, false, false, "", "m", true},
        ServiceCase{true, false, false, false, "", "M", true},
        ServiceCase{true, false, false, false, "", "g", true},
        ServiceCase{true, false, false, false, "", "12", false}, // occurs in no identifier
        ServiceCase{true, false, false, false, "", "", false},   // an empty type is in no identifier
        ServiceCase{false, true, false, false, "8", "9", true},
        ServiceCase{false, true, false, false, "", "9", false}, // SMS needs its code too
        ServiceCase{false, false, true, false, "", "5", true},  // 5 occurs in 51
        ServiceCase{false, false, true, false, "", "51", true},
        ServiceCase{false, false, true, false, "", "53", false},
        ServiceCase{true, false, true, false, "", "m", false}, // must pass both lists
        ServiceCase{true, false, true, false, "", "1", true},  // 1 is a call and occurs in 51
        ServiceCase{true, false, true, false, "", "5", false},
        ServiceCase{true, false, false, true, "", "12", true}, // Exclude inverts
        ServiceCase{true, false, false, true, "", "1", false},
        ServiceCase{false, false, true, true, "", "51", false},
        ServiceCase{false, true, false, true, "", "9", true}),
    NameFromPrintTo());

// ---------------------------------------------------------------------------------------------
// Code, type, number through a run; Exclude and Null.

TEST(FilterRunTest, ExcludeInvertsCodeButNotOwnerOrDate)
{
    // Record 1 has code "12" and record 5 has "120", which tells an exact comparison from
    // containment.
    RecordTable t({
        Call("700", "2008.03.05 10:00:00", "1", "12"),
        Call("700", "2008.03.06 10:00:00", "2", "13"),
        Call("700", "2008.04.06 10:00:00", "3", "14"), // out of the date range
        Call("800", "2008.03.07 10:00:00", "4", "15"), // another owner
        Call("700", "2008.03.08 10:00:00", "5", "120"),
    });
    TFilterCriteria c;
    c.Code = true;
    c.CodeText = "12";
    c.Exclude = true;
    c.Owner = true;
    c.OwnerText = "700";
    c.Date = true;
    c.DateBegin = MakeDateKey(2008, 3, 1);
    c.DateEnd = MakeDateKey(2008, 3, 31);
    // DateTime order is set so the date test and Exclude are also checked in the order where days
    // can be passed over.
    t.Table.SetIndexName("DateTime");
    const RunOutcome out = Filter(t.Table, c);
    ASSERT_TRUE(out.Result.Completed);
    // Record 1 is dropped by the inverted code test while record 5's "120" is kept. Records 3 and
    // 4 stay out, so Exclude does not touch the date and owner tests.
    EXPECT_EQ(out.Column(2), (std::vector<std::string>{"2", "5"}));
}

TEST(FilterRunTest, TypeAndCodeCompareExactly)
{
    // Record 2 differs only in the case of code and type, and record 4 has a leading blank, so
    // both must fail.
    RecordTable t({
        Call("700", "2008.03.05 10:00:00", "1", "A", "voice"),
        Call("700", "2008.03.05 10:00:01", "2", "a", "Voice"),
        Call("700", "2008.03.05 10:00:02", "3", "A", "voice "), // stored without the trailing blank
        Call("700", "2008.03.05 10:00:03", "4", "A", " voice"),
    });
    TFilterCriteria c;
    c.Code = true;
    c.CodeText = "A";
    c.Type = true;
    c.TypeText = "voice";
    // Record 1 and record 3 pass, and record 3's trailing blank is not kept in the table.
    EXPECT_EQ(Filter(t.Table, c).Column(2), (std::vector<std::string>{"1", "3"}));
}

struct NullCase {
    // The record's cost and All texts, whether the Null box is set, and whether the record
    // survives.
    const char* cost;
    const char* all;
    bool null;
    bool kept;
};

void PrintTo(const NullCase& c, std::ostream* os)
{
    *os << CaseName("Cost" + NamePart(c.cost), "All" + NamePart(c.all), c.null ? "Null" : "NotNull",
                    c.kept ? "Kept" : "Dropped");
}

class NullRuleTest : public ::testing::TestWithParam<NullCase> {};

TEST_P(NullRuleTest, SkipsOnlyBothExactlyZero)
{
    const NullCase& n = GetParam();
    // A record with only owner, date, number, cost and All filled, so nothing but the Null rule
    // can drop it.
    RecordTable t({Rec{"700", "2008.03.05 10:00:00", "1", "", "", "", "", "", n.cost, "", n.all, ""}});
    TFilterCriteria c;
    c.Null = n.null;
    EXPECT_EQ(Filter(t.Table, c).Rows.size(), n.kept ? 1u : 0u) << n.cost << " / " << n.all;
}

// Only "0.00" for both texts with Null unset drops the record. "0"/"0" and empty texts are kept,
// so the rule looks at the exact texts rather than their numeric values.
INSTANTIATE_TEST_SUITE_P(Cases, NullRuleTest,
                         ::testing::Values(NullCase{"0.00", "0.00", false, false},
                                           NullCase{"0.00", "0.00", true, true},
                                           NullCase{"0.00", "0.01", false, true}, NullCase{"0", "0", false, true},
                                           NullCase{"0.01", "0.00", false, true}, NullCase{"", "", false, true}),
                         NameFromPrintTo());

// Record 1 is dropped by the inverted code test, record 2 by the Null rule despite Exclude, and
// record 3 passes both.
TEST(FilterRunTest, NullRuleAppliesUnderExclude)
{
    RecordTable t({
        Rec{"700", "2008.03.05 10:00:00", "1", "", "12", "", "", "", "0.00", "", "0.00", ""},
        Rec{"700", "2008.03.05 10:00:00", "2", "", "13", "", "", "", "0.00", "", "0.00", ""},
        Rec{"700", "2008.03.05 10:00:00", "3", "", "13", "", "", "", "0.10", "", "0.10", ""},
    });
    TFilterCriteria c;
    c.Null = false;
    c.Exclude = true;
    c.Code = true;
    c.CodeText = "12";
    EXPECT_EQ(Filter(t.Table, c).Column(2), (std::vector<std::string>{"3"}));
}

// The typed ten-digit number keeps its plain, "8" and "+7" forms and the local tail 1234567. With
// Exclude only 9211234560 is left.
TEST(FilterRunTest, NumberRunKeepsTheNumberInEveryForm)
{
    RecordTable t({
        Call("700", "2008.03.05 10:00:00", "9211234567"),
        Call("700", "2008.03.05 10:00:01", "89211234567"),
        Call("700", "2008.03.05 10:00:02", "+79211234567"),
        Call("700", "2008.03.05 10:00:03", "9211234560"),
        Call("700", "2008.03.05 10:00:04", "1234567"),
    });
    TFilterCriteria c;
    c.Number = true;
    c.NumberText = "9211234567";
    EXPECT_EQ(Filter(t.Table, c).Column(2),
              (std::vector<std::string>{"9211234567", "89211234567", "+79211234567", "1234567"}));
    c.Exclude = true;
    EXPECT_EQ(Filter(t.Table, c).Column(2), (std::vector<std::string>{"9211234560"}));
}

TEST(FilterRunTest, RowHoldsOwnerThenEveryOtherFieldInOrder)
{
    RecordTable t(
        {Rec{"700", "2008.03.05 10:00:00", "911", "Ann", "C", "T", "60", "1", "1.50", "0.20", "1.70", "Roam"}});
    // Default criteria check nothing, so the single record is handed out unchanged.
    const RunOutcome out = Filter(t.Table, TFilterCriteria{});
    ASSERT_EQ(out.Rows.size(), 1u);
    EXPECT_EQ(out.Rows[0],
              (std::vector<std::string>{"700", "2008.03.05 10:00:00", "911", "Ann", "C", "T", "60", "1", "1.50",
                                        "0.20", "1.70", "Roam"}));
}

// ---------------------------------------------------------------------------------------------
// Dates.

struct DateCase {
    // The record's DateTime text and whether a March 2008 range keeps it.
    const char* dateTime;
    bool kept;
};

void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << CaseName(c.dateTime, c.kept ? "Kept" : "Dropped");
}

class DateRangeTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateRangeTest, BothEndsIncluded)
{
    const DateCase& d = GetParam();
    RecordTable t({Call("700", d.dateTime, "1")});
    TFilterCriteria c;
    c.Date = true;
    c.DateBegin = MakeDateKey(2008, 3, 1);
    c.DateEnd = MakeDateKey(2008, 3, 31);
    // Today is given so that an empty DateTime text is judged as 15 March.
    c.Today = MakeDateKey(2008, 3, 15);
    EXPECT_EQ(Filter(t.Table, c).Rows.size(), d.kept ? 1u : 0u) << "'" << d.dateTime << "'";
}

// Both range ends are inclusive at the second. Impossible days or times, a day-first form and
// non-dates are dropped, while a date without a time and one-digit month and day are read.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateRangeTest,
    ::testing::Values(DateCase{"2008.03.31 23:59:59", true}, DateCase{"2008.04.01 00:00:00", false},
                      DateCase{"2008.03.01 00:00:00", true}, DateCase{"2008.02.29 23:59:59", false},
                      DateCase{"2008.03.15", true}, // a date without a time
                      DateCase{"2008.3.5 10:00:00",
                               true},     // one-digit month and day read as the run-time reads them
                      DateCase{"", true}, // empty: today (15 March) stands for it
                      DateCase{"2008.03.32 10:00:00", false}, // no such day
                      DateCase{"2008.02.30 10:00:00", false},
                      DateCase{"2008.03.05 25:00:00", false}, // no such time
                      DateCase{"05.03.2008 10:00:00", false}, // the bill's form is not the table's
                      DateCase{"garbage", false}),
    NameFromPrintTo());

TEST(FilterRunTest, DateTimeOrderFindsWhatRecordOrderFindsWhateverTheDateTexts)
{
    // Whole days in and out of the range among texts that sort far from their day or are no
    // dates at all: in DateTime order days outside the range are passed over, which must
    // never drop a record that passes nor keep one that does not.
    const std::vector<std::pair<std::string, bool>> texts = {
        {"2008.3.5 10:00:00", true}, // one-digit month: sorts after every "2008.1x"
        {"2008.3.31", true},
        {"2008.4.1 10:00:00", false},
        {"2008.12.3 10:00:00", false},
        {"", true},                     // today, 15 March
        {" 2008.03.05 10:00:00", true}, // blanks before the date are dropped
        {"\t2008.03.06", true},
        {"2008.03.05\t10:00:00", true}, // the general form: a tab, a time without seconds
        {"2008.03.05 10:00", true},
        {"2008.04.05 10:00", false},
        {"2008.02.05 10:00", false},
        {"2008.03.051 10:00:00", false}, // no dates at all
        {"2008.03.05x", false},
        {"2008.13.01 10:00:00", false},
        {"0000.03.05", false},
        {"2008.02.30", false},
        {"2008.03.05 25:00:00", false},
        {"2008.03.0", false},
        {"05.03.2008 10:00:00", false},
        {"garbage", false},
        {"9999.12.31", false},
        {"2008.03.31 23:59:59", true},
        {"2008.04.01 00:00:00", false},
        {"2008.02.29 23:59:59", false},
        {"2008.03.01 00:00:00", true}};
    std::vector<Rec> records;
    std::vector<std::string> expected;
    // Each record's number is its index, so every record can be told apart; only owner 700 records
    // marked kept are expected.
    const auto add = [&](const std::string& owner, const std::string& text, bool kept) {
        const std::string number = std::to_string(records.size());
        records.push_back(Call(owner, text, number));
        if (kept && owner == "700")
            expected.push_back(number);
    };
    // The odd texts go both before and after the generated records, so they sit at both ends of
    // the physical order.
    for (const auto& [text, kept] : texts)
        add("700", text, kept);
    // Many records a day, owners taking turns, from late January to mid April.
    for (int i = 0; i < 2400; ++i) {
        // 30 records a day over 80 days gives 2400 records.
        const int dayOfRun = i / 30; // 80 days
        // Days 0-9 map to 22-31 January, 10-38 to 1-29 February (2008 is a leap year), 39-69 to
        // 1-31 March and 70-79 to 1-10 April. Example: day 38 gives February 29 and day 39 gives
        // March 1.
        const int month = dayOfRun < 10 ? 1 : dayOfRun < 39 ? 2 : dayOfRun < 70 ? 3 : 4;
        const int day = dayOfRun < 10 ? 22 + dayOfRun
            : dayOfRun < 39           ? dayOfRun - 9
            : dayOfRun < 70           ? dayOfRun - 38
                                      : dayOfRun - 69;
        char text[32];
        std::snprintf(text, sizeof text, "2008.%02d.%02d %02d:00:00", month, day, i % 24);
        // Every third record belongs to 700 and the other two to 800; March records are marked
        // kept, but add expects only the 700 ones.
        add(i % 3 ? "800" : "700", text, month == 3);
    }
    for (const auto& [text, kept] : texts)
        add("700", text, kept);
    RecordTable t(records);
    TFilterCriteria c;
    c.Date = true;
    c.DateBegin = MakeDateKey(2008, 3, 1);
    c.DateEnd = MakeDateKey(2008, 3, 31);
    c.Today = MakeDateKey(2008, 3, 15);
    c.Owner = true;
    c.OwnerText = "700";
    // Orders hand rows out differently, so both sides are sorted before comparing sets.
    std::sort(expected.begin(), expected.end());
    // The same set must come back in each order and with Exclude both off and on.
    for (const char* order : {"", "DateTime", "Owner"}) {
        t.Table.SetIndexName(order);
        for (const bool exclude : {false, true}) {
            c.Exclude = exclude; // turns no date or owner test around
            const RunOutcome out = Filter(t.Table, c);
            ASSERT_TRUE(out.Result.Completed) << out.Result.Error;
            std::vector<std::string> numbers = out.Column(2);
            std::sort(numbers.begin(), numbers.end());
            EXPECT_EQ(numbers, expected) << "order '" << order << "'";
            // A scan that read to the end leaves the cursor on the last row, past the end.
            EXPECT_TRUE(t.Table.Eof());
            // The cursor must rest on the record of the last visible row in the current order.
            EXPECT_EQ(t.Table.RecNo(), t.Table.RecordAt(t.Table.VisibleCount() - 1).RecNo());
            if (std::string(order) == "DateTime") {
                // March holds 930 of the 2400 generated records, so a DateTime scan that passes
                // over the other days visits fewer than half of all records.
                EXPECT_LT(out.Result.Visited, static_cast<std::int64_t>(records.size()) / 2);
            }
        }
    }
}

TEST(FilterRunTest, EmptyDateTimeOutsideTheRangeWhenTodayIsOutside)
{
    // An empty DateTime text with Today set to 1 April, one day past the range.
    RecordTable t({Call("700", "", "1")});
    TFilterCriteria c;
    c.Date = true;
    c.DateBegin = MakeDateKey(2008, 3, 1);
    c.DateEnd = MakeDateKey(2008, 3, 31);
    c.Today = MakeDateKey(2008, 4, 1);
    EXPECT_TRUE(Filter(t.Table, c).Rows.empty());
}

TEST(ParseRecordDateTest, ReadsLeapDays)
{
    // ParseRecordDate returns whether the text is a valid date and writes its day key through d.
    TDateKey d = 0;
    EXPECT_TRUE(ParseRecordDate("2008.02.29 12:00:00", d));
    EXPECT_EQ(d, MakeDateKey(2008, 2, 29));
    // 2007 is not a leap year and month 0 does not exist, so both are rejected.
    EXPECT_FALSE(ParseRecordDate("2007.02.29 12:00:00", d));
    EXPECT_FALSE(ParseRecordDate("2007.00.10", d));
}

// The fast reader of the table's fixed form judges every text as the general
// date-time reader does.
TEST(ParseRecordDateTest, AgreesWithTheGeneralReader)
{
    const char* texts[] = {
        "2008.02.29 12:00:00",
        "2007.02.29 12:00:00",
        "2008.02.29",
        "2007.02.29",
        "2024.12.31 23:59:59",
        "2024.12.31 24:00:00",
        "2024.12.31 23:60:00",
        "2024.12.31 23:59:60",
        "2024.13.01",
        "2024.00.10",
        "2024.01.00",
        "2024.01.32",
        "0000.01.01",
        "0001.01.01 00:00:00",
        "9999.12.31 23:59:59",
        "1900.02.29",
        "2000.02.29",
        "2024.04.31",
        "2024.1.5",
        "2024.01.05 1:02:03",
        "2024.01.05 01:02",
        " 2024.01.05",
        "2024.01.05 ",
        "2024.01.05  01:02:03",
        "2024.01.05T01:02:03",
        "2024-01-05",
        "2024.01.05 01:02:03x",
        "05.01.2024",
        "2024.0a.05",
        "20240105",
        "",
        "abc",
    };
    // For each text the fast reader and ParseDateTime in kDateModeTable must agree on success.
    // When both succeed, the day DecodeDate reads from the value must give the same key, so any
    // time part is left out of the comparison.
    for (const char* text : texts) {
        TDateKey fast = 0;
        const bool fastRead = ParseRecordDate(text, fast);
        const std::optional<double> value = ParseDateTime(text, kDateModeTable);
        EXPECT_EQ(fastRead, value.has_value()) << text;
        if (fastRead && value) {
            int year, month, day;
            DecodeDate(*value, year, month, day);
            EXPECT_EQ(fast, MakeDateKey(year, month, day)) << text;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The owner test and its early end in each order.

class OwnerOrderTest : public ::testing::Test {
protected:
    // Physical order mixes the owners; dates rise with the record number.
    RecordTable t{{
        Call("800", "2008.03.01 10:00:00", "1"),
        Call("700", "2008.03.02 10:00:00", "2"),
        Call("900", "2008.03.03 10:00:00", "3"),
        Call("700", "2008.03.04 10:00:00", "4"),
        Call("800", "2008.03.05 10:00:00", "5"),
        Call("700", "2008.03.06 10:00:00", "6"),
        Call("900", "2008.03.07 10:00:00", "7"),
    }};
    // Criteria that check only the owner, exactly "700"; every other box stays at its default.
    TFilterCriteria Owner700() const
    {
        TFilterCriteria c;
        c.Owner = true;
        c.OwnerText = "700";
        return c;
    }
};

TEST_F(OwnerOrderTest, OwnerOrderStopsAtTheNextOwner)
{
    // In Owner order the 700 records come first (2, 4, 6), then 800 (1, 5), then 900 (3, 7).
    t.Table.SetIndexName("Owner");
    const RunOutcome out = Filter(t.Table, Owner700());
    ASSERT_TRUE(out.Result.Completed);
    EXPECT_EQ(out.Column(2), (std::vector<std::string>{"2", "4", "6"}));
    EXPECT_TRUE(out.Result.EndedEarly);
    // Reading the first 800 record shows the 700 run is over, so the scan stops there.
    EXPECT_EQ(out.Result.Visited, 4);                          // three of 700 and the first of 800; 900 never read
    EXPECT_EQ(t.Table.FieldByName("Owner").AsString(), "800"); // the scan stays where it ended
}

TEST_F(OwnerOrderTest, LastOwnerInOwnerOrderReadsToTheEnd)
{
    t.Table.SetIndexName("Owner");
    TFilterCriteria c = Owner700();
    c.OwnerText = "900";
    const RunOutcome out = Filter(t.Table, c);
    EXPECT_EQ(out.Column(2), (std::vector<std::string>{"3", "7"}));
    EXPECT_FALSE(out.Result.EndedEarly);
    // Seven visits for two 900 records show the scan begins at the first row of the order, not at
    // the owner's first record.
    EXPECT_EQ(out.Result.Visited, 7);
}

TEST_F(OwnerOrderTest, DateTimeOrderFindsEveryRecordOfTheOwner)
{
    // DateTime order follows record numbers here, so owners are mixed and no run of one owner can
    // end the scan.
    t.Table.SetIndexName("DateTime");
    const RunOutcome out = Filter(t.Table, Owner700());
    EXPECT_EQ(out.Column(2), (std::vector<std::string>{"2", "4", "6"}));
    EXPECT_FALSE(out.Result.EndedEarly);
    EXPECT_EQ(out.Result.Visited, 7);
}

TEST_F(OwnerOrderTest, RecordOrderFindsEveryRecordOfTheOwner)
{
    t.Table.SetIndexName("");
    const RunOutcome out = Filter(t.Table, Owner700());
    EXPECT_EQ(out.Column(2), (std::vector<std::string>{"2", "4", "6"}));
    EXPECT_EQ(out.Result.Visited, 7);
}

// With the date also checked the scan reads every record; records 4 and 6 fall on or after 3
// March, while record 2 falls before it.
TEST_F(OwnerOrderTest, DateCheckedInOwnerOrderNeverEndsEarly)
{
    t.Table.SetIndexName("Owner");
    TFilterCriteria c = Owner700();
    c.Date = true;
    c.DateBegin = MakeDateKey(2008, 3, 3);
    c.DateEnd = MakeDateKey(2008, 3, 31);
    const RunOutcome out = Filter(t.Table, c);
    EXPECT_EQ(out.Column(2), (std::vector<std::string>{"4", "6"}));
    EXPECT_FALSE(out.Result.EndedEarly);
    EXPECT_EQ(out.Result.Visited, 7);
}

TEST_F(OwnerOrderTest, OwnerComparesExactly)
{
    TFilterCriteria c = Owner700();
    // "70" is a prefix of "700", yet no record matches.
    c.OwnerText = "70";
    EXPECT_TRUE(Filter(t.Table, c).Rows.empty());
}

TEST_F(OwnerOrderTest, NoBoxKeepsEveryRecordInTheCurrentOrderAndReportsEachVisit)
{
    t.Table.SetIndexName("Owner");
    std::vector<std::int64_t> recNos;
    std::vector<std::string> numbers;
    // The second callback reports each visited record with the record count; every record passes,
    // so visits and rows follow the Owner order, and within an owner they follow record number.
    const TFilterResult r = RunFilter(
        t.Table, TFilterCriteria{}, [&](const TRowTexts& row) { numbers.emplace_back(row[2]); },
        [&](std::int64_t recNo, std::int64_t count) {
            EXPECT_EQ(count, 7);
            recNos.push_back(recNo);
        });
    EXPECT_EQ(r.Rows, 7);
    EXPECT_EQ(numbers, (std::vector<std::string>{"2", "4", "6", "1", "5", "3", "7"}));
    EXPECT_EQ(recNos, (std::vector<std::int64_t>{2, 4, 6, 1, 5, 3, 7}));
}

// ---------------------------------------------------------------------------------------------
// A scan cut into pieces for helper threads hands out what one walk over the records does.

struct WalkTrace {
    // The result of one run under a given scan shape.
    TFilterResult Result;
    std::vector<std::string> Numbers; // the rows handed out, by their Number
    std::vector<std::int64_t> Visits; // the record numbers the progress saw
    // The cursor's record number after the run, or 0 when the cursor is at Eof.
    std::uint32_t CursorRecNo = 0;
};

// throwAtRow is the count of rows already taken when the sink throws, so the rows before it stay
// in Numbers; -1 never throws.
WalkTrace Walk(TDbf& table, const TFilterCriteria& c, const TFilterScanShape& shape, int throwAtRow = -1)
{
    WalkTrace w;
    w.Result = RunFilter(
        table, c,
        [&](const TRowTexts& row) {
            if (static_cast<int>(w.Numbers.size()) == throwAtRow)
                throw std::runtime_error("view is full");
            w.Numbers.emplace_back(row[2]);
        },
        [&](std::int64_t recNo, std::int64_t) { w.Visits.push_back(recNo); }, shape);
    // Recorded so piece-by-piece runs can be checked to leave the cursor where one walk leaves it.
    w.CursorRecNo = table.Eof() ? 0 : table.RecNo();
    return w;
}

TEST(FilterPiecesTest, PiecesInHelperThreadsGiveWhatOneWalkGives)
{
    // Owners mixed record by record and in runs, days of many records in and out of the
    // range (so pieces begin inside a day that is passed over), texts that are no dates,
    // zero costs, and types of calls and of other services.
    std::vector<Rec> records;
    // A fixed seed makes the table the same on every run.
    std::mt19937 rng(11);
    const char* const owners[] = {"700", "800", "900"};
    const char* const types[] = {"1", "2", "sms", "G", "\xc8\xf1\xf5\xee\xe4\xff\xf9\xe8\xe9", "gprs"};
    const char* const codes[] = {"", "1", "m", "x"};
    const char* const oddDates[] = {"", "2008.3.5 10:00:00", "2008.02.30", "garbage", "2008.03.05 10:00"};
    for (int i = 0; i < 700; ++i) {
        // Days 1-14 become 15-28 February and days 15-28 become 1-14 March; i = 0 is 15 February
        // and i = 350 is 1 March.
        const int day = 1 + i / 25; // 28 days of February and March, 25 records each
        char text[32];
        std::snprintf(text, sizeof text, "2008.%02d.%02d %02d:00:00", day <= 14 ? 2 : 3,
                      day <= 14 ? day + 14 : day - 14, i % 24);
        // The first 200 records rotate owners record by record, the rest in runs of 60; about one
        // in 40 gets an odd date text from oddDates.
        Rec r = Call(i < 200 ? owners[i % 3] : owners[(i / 60) % 3], rng() % 40 ? text : oddDates[rng() % 5],
                     std::to_string(i), codes[rng() % 4], types[rng() % 6]);
        // About one record in nine gets zero cost and All, for the Null rule.
        if (rng() % 9 == 0)
            r.Cost = r.All = "0.00";
        records.push_back(r);
    }
    RecordTable t(records);

    std::vector<TFilterCriteria> runs(7);
    runs[0].Owner = true; // ends early in Owner order
    runs[0].OwnerText = "800";
    runs[1] = runs[0];
    runs[1].OwnerText = "900";
    runs[2].Date = true; // days passed over in DateTime order
    runs[2].DateBegin = MakeDateKey(2008, 3, 3);
    runs[2].DateEnd = MakeDateKey(2008, 3, 9);
    // Today inside 3-9 March makes empty DateTime texts fall in the range.
    runs[2].Today = MakeDateKey(2008, 3, 4);
    runs[3] = runs[2];
    runs[3].Owner = true;
    runs[3].OwnerText = "700";
    // Runs 4 and 5 check the calls list, once excluded and once included with the Null rule on.
    runs[4].Calls = true;
    runs[4].Exclude = true;
    runs[4].CallsID = "1#2#G#m#M#\xc8\xf1\xf5\xee\xe4\xff\xf9\xe8\xe9";
    runs[5] = runs[4];
    runs[5].Exclude = false;
    runs[5].Null = false;
    runs[6].Number = true;
    runs[6].NumberText = "7";

    // 1 << 30 rows per piece exceeds any table here, so this shape is one walk and serves as the
    // reference for the others.
    const TFilterScanShape oneWalk{1 << 30, 1};
    // From one row per piece up to 64, so pieces start and end at many points, including inside
    // passed-over days and owner runs.
    const TFilterScanShape shapes[] = {{1, 1}, {3, 2}, {7, 3}, {25, 4}, {64, 2}};
    for (const char* order : {"", "Owner", "DateTime"}) {
        t.Table.SetIndexName(order);
        for (std::size_t run = 0; run < runs.size(); ++run) {
            // With 4 the sink throws on the fifth row; every shape must stop at the same row with
            // the same error and cursor.
            for (const int throwAt : {-1, 4}) {
                const WalkTrace expected = Walk(t.Table, runs[run], oneWalk, throwAt);
                for (const TFilterScanShape& shape : shapes) {
                    const WalkTrace got = Walk(t.Table, runs[run], shape, throwAt);
                    const std::string where = std::string("order '") + order + "', run " + std::to_string(run)
                        + ", pieces of " + std::to_string(shape.RowsPerPiece) + ", throw at "
                        + std::to_string(throwAt);
                    EXPECT_EQ(got.Result.Completed, expected.Result.Completed) << where;
                    EXPECT_EQ(got.Result.Error, expected.Result.Error) << where;
                    EXPECT_EQ(got.Result.Rows, expected.Result.Rows) << where;
                    EXPECT_EQ(got.Result.Visited, expected.Result.Visited) << where;
                    EXPECT_EQ(got.Result.EndedEarly, expected.Result.EndedEarly) << where;
                    EXPECT_EQ(got.Numbers, expected.Numbers) << where;
                    EXPECT_EQ(got.Visits, expected.Visits) << where;
                    EXPECT_EQ(got.CursorRecNo, expected.CursorRecNo) << where;
                    // The packed run is compared only when the sink does not throw.
                    if (throwAt >= 0)
                        continue;
                    // Packed, the same rows in the same order, with every field.
                    WalkTrace packed;
                    std::vector<std::vector<std::string>> packedRows;
                    // RunFilterPacked hands rows in TPackedRows batches; reading every column up
                    // to kRowColumns allows a field-by-field comparison with Filter's rows.
                    packed.Result = RunFilterPacked(
                        t.Table, runs[run],
                        [&](TPackedRows&& rows) {
                            for (const TPackedRow& row : rows.Rows()) {
                                packed.Numbers.emplace_back(row.Text(2));
                                packedRows.emplace_back();
                                for (int column = 0; column < kRowColumns; ++column)
                                    packedRows.back().emplace_back(row.Text(column));
                            }
                        },
                        [&](std::int64_t recNo, std::int64_t) { packed.Visits.push_back(recNo); }, shape);
                    EXPECT_TRUE(packed.Result.Completed) << where;
                    EXPECT_EQ(packed.Result.Rows, expected.Result.Rows) << where;
                    EXPECT_EQ(packed.Numbers, expected.Numbers) << where;
                    EXPECT_EQ(packed.Visits, expected.Visits) << where;
                    // Only the 7-row shape is compared field by field with a plain Filter run.
                    if (shape.RowsPerPiece == 7) {
                        const RunOutcome walk = Filter(t.Table, runs[run]);
                        EXPECT_EQ(packedRows, walk.Rows) << where;
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Preconditions and errors.

TEST(FilterInputsTest, CheckedBoxWithEmptyTextStopsTheRun)
{
    TFilterCriteria c;
    // Default criteria check nothing, so nothing is missing.
    EXPECT_TRUE(FilterInputsComplete(c));
    c.CodeText = ""; // unchecked: an empty text does not matter
    EXPECT_TRUE(FilterInputsComplete(c));
    // Pairs of member pointers, a checkbox and the text it needs, for each of the four text boxes.
    const std::pair<bool TFilterCriteria::*, std::string TFilterCriteria::*> boxes[] = {
        {&TFilterCriteria::OperCode, &TFilterCriteria::OperCodeText},
        {&TFilterCriteria::Number, &TFilterCriteria::NumberText},
        {&TFilterCriteria::Code, &TFilterCriteria::CodeText},
        {&TFilterCriteria::Type, &TFilterCriteria::TypeText}};
    for (const auto& [box, text] : boxes) {
        TFilterCriteria d;
        // A fresh criteria with only this box checked and its text empty must be incomplete; one
        // character makes it complete.
        d.*box = true;
        EXPECT_FALSE(FilterInputsComplete(d));
        d.*text = std::string(1, '1');
        EXPECT_TRUE(FilterInputsComplete(d));
    }
}

TEST(FilterRunTest, EmptyTableCompletesWithoutRows)
{
    // A table with no records still completes and hands out nothing.
    RecordTable t({});
    const RunOutcome out = Filter(t.Table, TFilterCriteria{});
    EXPECT_TRUE(out.Result.Completed);
    EXPECT_EQ(out.Result.Rows, 0);
}

TEST(FilterRunTest, MissingFieldStopsWithTheReason)
{
    // The table is built with 10 fields, so the All and Roaming fields do not exist.
    RecordTable t({Call("700", "2008.03.05 10:00:00", "1")}, 10); // no All, no Roaming
    TFilterCriteria c;
    // With the Null rule active the run must read All, fails before handing out any row, and names
    // the field in Error.
    c.Null = false; // the Null rule reads All
    const RunOutcome out = Filter(t.Table, c);
    EXPECT_FALSE(out.Result.Completed);
    EXPECT_NE(out.Result.Error.find("All"), std::string::npos) << out.Result.Error;
    EXPECT_TRUE(out.Rows.empty());

    c.Null = true; // nothing reads All: rows carry the fields that are there
    const RunOutcome plain = Filter(t.Table, c);
    ASSERT_TRUE(plain.Result.Completed) << plain.Result.Error;
    ASSERT_EQ(plain.Rows.size(), 1u);
    // Field 9 is present; the missing All field at 10 comes back as an empty text.
    EXPECT_EQ(plain.Rows[0][9], "0.00");
    EXPECT_EQ(plain.Rows[0][10], "");
}

TEST(FilterRunTest, ErrorInTheSinkStopsTheScanKeepingEarlierRows)
{
    RecordTable t({Call("700", "2008.03.05 10:00:00", "1"), Call("700", "2008.03.05 10:00:01", "2"),
                   Call("700", "2008.03.05 10:00:02", "3")});
    int handed = 0;
    // The sink throws on the second row; the exception's message becomes Error and Rows counts
    // only the row handed out before.
    const TFilterResult r = RunFilter(t.Table, TFilterCriteria{}, [&](const TRowTexts&) {
        if (++handed == 2)
            throw std::runtime_error("view is full");
    });
    EXPECT_FALSE(r.Completed);
    EXPECT_EQ(r.Error, "view is full");
    EXPECT_EQ(r.Rows, 1);
}

TEST(ScanByFieldValueTest, KeepsExactMatchesOfOneField)
{
    RecordTable t({Call("700", "2008.03.05 10:00:00", "911", "A", "voice"),
                   Call("800", "2008.03.05 10:00:01", "911", "a"),
                   Call("700", "2008.03.05 10:00:02", "9111", "A")});
    std::vector<std::string> numbers;
    const auto sink = [&numbers](const TRowTexts& row) { numbers.emplace_back(row[2]); };
    // ScanByFieldValue takes the value, then the field index in row order, and keeps records whose
    // field equals the value exactly; 9111 does not match 911.
    TFilterResult r = ScanByFieldValue(t.Table, "911", 2, sink);
    EXPECT_TRUE(r.Completed);
    EXPECT_EQ(numbers, (std::vector<std::string>{"911", "911"}));
    numbers.clear();
    ScanByFieldValue(t.Table, "A", 4, sink); // Code, compared exactly
    EXPECT_EQ(numbers, (std::vector<std::string>{"911", "9111"}));
    numbers.clear();
    ScanByFieldValue(t.Table, "800", 0, sink);
    EXPECT_EQ(numbers, (std::vector<std::string>{"911"}));
    // Index 12 is past the last field of these records, so the scan fails and reports an error.
    r = ScanByFieldValue(t.Table, "x", 12, sink);
    EXPECT_FALSE(r.Completed);
    EXPECT_FALSE(r.Error.empty());
}

} // namespace
