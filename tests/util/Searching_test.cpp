/*
 * Table-driven checks for the text helpers: case- and ё-folding search and counting, integer and
 * float parsing, zero padding, trimming float zeros, subtitle time lines, cropping by a ratio and
 * keyboard letters. Most tests loop over a vector of cases and stream the inputs after each failed
 * check. Two tests change process-wide state, the shared FormatSettings and the C locale, and each
 * restores it before it ends so later tests see the defaults.
 */
#include "util/Dates.h"
#include "util/Searching.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Windows-1251 words used below.
const std::string kYolka = "\xA8\xEB\xEA\xE0";                           // Ёлка
const std::string kNovayaElka = "\xED\xEE\xE2\xE0\xFF \xE5\xEB\xEA\xE0"; // новая елка
const std::string kYoElka = "\xB8\xEB\xEA\xE0 \xE5\xEB\xEA\xE0";         // ёлка елка
const std::string kEL = "\xC5\xCB";                                      // ЕЛ

// The result is a 1-based position. 0 stands both for no match and for an empty pattern or text.
// Case and ё are folded here without a flag, which is how kYolka is found at 7 in kNovayaElka.
TEST(PosText, FoldsCaseAndYoAndNeverMatchesEmpty)
{
    struct Case {
        std::string sub, text;
        int expected;
    };
    const std::vector<Case> cases = {
        {kYolka, kNovayaElka, 7}, {"", kNovayaElka, 0}, {"a", "", 0},       {"", "", 0},
        {"BC", "abcbc", 2},       {"x", "abc", 0},      {"abcd", "abc", 0}, {"\xC6", "\xE0\xE6", 2}, // Ж in аж
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosText(c.sub, c.text), c.expected) << c.sub << " in " << c.text;
}

// Matching resumes after each hit, so "aa" counts 2 in both four and five a's, not 3 or 4. An
// empty pattern counts 0. Case and ё are folded only when ignoreCase is set, as the two kEL rows
// show.
TEST(CountSubstr, CountsNonOverlappingOccurrences)
{
    struct Case {
        std::string sub, text;
        bool ignoreCase;
        int expected;
    };
    const std::vector<Case> cases = {
        {"aa", "aaaa", false, 2}, {"aa", "aaaaa", false, 2}, {"", "aaaa", false, 0}, {"", "aaaa", true, 0},
        {kEL, kYoElka, true, 2},  {kEL, kYoElka, false, 0},  {"A", "aAa", false, 1}, {"A", "aAa", true, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountSubstr(c.sub, c.text, c.ignoreCase), c.expected) << c.sub << " in " << c.text;
}

// With trim, both texts lose their outer blanks before the comparison. A blank-only prefix then
// matches anything, and "abcd" fails against "abc    " because the trailing blanks are gone.
// Without trim, blanks are compared like any other character.
TEST(StartsWithText, TrimsAndFoldsOnlyWhenAsked)
{
    const std::string itogoPrefix = "  \xC8\xF2\xEE\xE3\xEE ";                          // '  Итого '
    const std::string itogoLine = "\xE8\xF2\xEE\xE3\xEE \xE7\xE0 \xEC\xE5\xF1\xFF\xF6"; // 'итого за месяц'
    struct Case {
        std::string prefix, text;
        bool trim, ignoreCase, expected;
    };
    const std::vector<Case> cases = {
        {itogoPrefix, itogoLine, true, true, true},
        {itogoPrefix, itogoLine, true, false, false},
        {itogoPrefix, itogoLine, false, true, false},
        {"", "anything", false, false, true},
        {"   ", "anything", true, false, true},
        {"", "", false, true, true},
        {"abc", "ab", false, false, false},
        {"ab", "  abc", true, false, true},
        {"ab", "  abc", false, false, false},
        {"AB", "abc", false, false, false},
        {"AB", "abc", false, true, true},
        {"abcd", "abc    ", true, false, false}, // trailing blanks do not count as text
        {"abc ", "abc    ", false, false, true},
        {"\xA8\xEB\xEA\xE0", "\xE5\xCB\xCA\xC0 \xEC", true, true, true}, // 'Ёлка' / 'еЛКА м': ё as е
        {"\xB8", "\xC5", false, true, true},
        {"\xB8", "\xC5", false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartsWithText(c.prefix, c.text, c.trim, c.ignoreCase), c.expected)
            << "'" << c.prefix << "' / '" << c.text << "' trim " << c.trim << " case " << c.ignoreCase;
}

// FirstDigitPos is 1-based, gives 0 when there is no digit, and counts a minus sign as an ordinary
// character. CountCharsIn with an empty set falls back to its own set of wide letters. CountChar
// compares raw chars, so a high byte matches itself even where char is signed.
TEST(Counting, DigitsLettersAndCharacters)
{
    EXPECT_EQ(FirstDigitPos("  a7b"), 4);
    EXPECT_EQ(FirstDigitPos("abc"), 0);
    EXPECT_EQ(FirstDigitPos(""), 0);
    EXPECT_EQ(FirstDigitPos("-5"), 2);

    EXPECT_EQ(CountCharsIn("", "\xF8\xF3\xEC"), 2); // шум: ш and м are wide
    EXPECT_EQ(CountCharsIn("ab", "abcab"), 4);
    EXPECT_EQ(CountCharsIn("xyz", "abc"), 0);
    EXPECT_EQ(CountLowerCyr("\xA8\xE6 \xB8\xE6"), 3); // Ёж ёж
    EXPECT_EQ(CountLowerCyr("abc\xC0\xDF"), 0);       // Latin and upper-case Cyrillic
    EXPECT_EQ(CountChar('a', "banana"), 3);
    EXPECT_EQ(CountChar('\xFF', "\xFF\xFF-"), 2);
    EXPECT_EQ(CountChar('a', ""), 0);
}

// Leading blanks and tabs are accepted but trailing ones are not. Hex may be written with $, x or
// 0x, binary with % and octal with &, and a sign goes before the prefix. The value must fit a
// signed 32-bit int.
TEST(IsIntStr, FollowsTheIntegerConversion)
{
    struct Case {
        std::string text;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"", false},           {"79161234567", false}, // eleven digits: out of range
        {"12 ", false},        {" 12", true},          {"\t12", true}, {"-2147483648", true}, {"2147483647", true},
        {"2147483648", false}, {"-2147483649", false}, {"+5", true},   {"-", false},          {"+", false},
        {" ", false},          {"a", false},           {"5", true},    {"$FF", true},         {"$", false},
        {"x1A", true},         {"0x1a", true},         {"0x", false},  {"%101", true},        {"%102", false},
        {"&17", true},         {"&8", false},          {"-$10", true}, {"1.5", false},        {"1e3", false},
        {"12abc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsIntStr(c.text), c.expected) << "'" << c.text << "'";
}

// Any text IsIntStr rejects becomes 0, so a failure cannot be told apart from a literal zero. The
// minimum is written as -2147483647 - 1 so that the expression stays within int.
TEST(StrToIntDefZero, ValuesOfEveryRadixAndZeroOnFailure)
{
    struct Case {
        std::string text;
        int expected;
    };
    const std::vector<Case> cases = {
        {"42", 42},        {" -7", -7},   {"$FF", 255},
        {"0x10", 16},      {"X10", 16},   {"%101", 5},
        {"&17", 15},       {"-$10", -16}, {"-2147483648", -2147483647 - 1},
        {"2147483648", 0}, {"abc", 0},    {"", 0},
        {"12 ", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntDefZero(c.text), c.expected) << "'" << c.text << "'";
}

// Blanks, tabs and carriage returns around the number are allowed. Infinity, nan, hex forms, inner
// blanks and an exponent that overflows are rejected. A lone point or sign is not a number, but a
// point with digits on only one side is.
TEST(IsFloatStr, AcceptsOnlyPlainDecimalNumbers)
{
    struct Case {
        std::string text;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"", false},      {"1,5", false},   {"1.5", true},    {"-3", true},      {"inf", false}, {"nan", false},
        {"INF", false},   {"-inf", false},  {" 2.5 ", true},  {"\t2.5\r", true}, {"1.", true},   {".5", true},
        {".", false},     {"1.2.3", false}, {"1e5", true},    {"1E-5", true},    {"1e", false},  {"e5", false},
        {"+.5e+2", true}, {"0x10", false},  {"1 000", false}, {"1e999", false},  {"--1", false}, {"-", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFloatStr(c.text), c.expected) << "'" << c.text << "'";
}

TEST(IsFloatStr, ReadsTheValueWithThePoint)
{
    double value = 0;
    // The exponent scales the whole signed mantissa: -12.25 times 10 gives -122.5, read past the
    // surrounding blanks.
    ASSERT_TRUE(TryStrToFloat(" -12.25e1 ", value));
    EXPECT_DOUBLE_EQ(value, -122.5);
}

// Every result is captured first and the checks come only after the shared settings are reset. The
// comma then replaces the point rather than being accepted alongside it.
TEST(IsFloatStr, FollowsTheProcessDecimalSeparator)
{
    ProcessFormats().DecimalSeparator = ',';
    const bool comma = IsFloatStr("1,5");
    const bool point = IsFloatStr("1.5");
    double value = 0;
    const bool read = TryStrToFloat("-2,25", value);
    // A default-constructed FormatSettings restores the point separator that every other test in
    // this file expects.
    ProcessFormats() = FormatSettings{};
    EXPECT_TRUE(comma);
    EXPECT_FALSE(point);
    EXPECT_TRUE(read);
    EXPECT_DOUBLE_EQ(value, -2.25);
}

// Digits are counted from the start only while the value read so far fits an int. 2147483647 keeps
// all ten digits and 2147483648 stops at nine. 79161234567 stops at nine because its first ten
// digits overflow. A sign or a blank at the start gives 0. Leading zeros add nothing to the value,
// so all thirteen count.
TEST(LeadingIntLength, LengthOfTheLeadingDigitsWithinRange)
{
    struct Case {
        std::string text;
        int expected;
    };
    const std::vector<Case> cases = {
        {"123abc", 3},     {"79161234567", 9}, {"-5", 0},
        {" 5", 0},         {"+5", 0},          {"", 0},
        {"abc", 0},        {"2147483647", 10}, {"21474836479", 10},
        {"2147483648", 9}, {"0x1F", 1},        {"0000000000000", 13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingIntLength(c.text), c.expected) << "'" << c.text << "'";
}

// The text keeps its leading run of digits and blanks, and the returned rest starts at the first
// other character, such as the minus in " 1-2".
TEST(SplitLeadingDigits, KeepsTheRunAndReturnsTheRest)
{
    struct Case {
        std::string text, kept, rest;
    };
    const std::vector<Case> cases = {
        {"12 3abc", "12 3", "abc"}, {"abc", "", "abc"}, {"", "", ""}, {"12 34", "12 34", ""}, {" 1-2", " 1", "-2"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(SplitLeadingDigits(text), c.rest) << c.text;
        EXPECT_EQ(text, c.kept) << c.text;
    }
}

// Zeros go before or after the whole decimal text, minus sign included, so -5 at width 3 gives
// "0-5". A text longer than the width is cut to its first three characters: 12345 at width 4 gives
// "123". A text no longer than the width, such as 123456 at width 8, is only padded.
TEST(PadIntStr, PadsWithZerosAndCutsToThreeCharacters)
{
    struct Case {
        int value, width;
        bool right;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {7, 3, false, "007"},           {7, 3, true, "700"},  {12345, 4, false, "123"},
        {1234, 3, false, "123"},        {12, 2, false, "12"}, {-5, 3, false, "0-5"},
        {-5, 3, true, "-50"},           {5, 0, false, "5"},   {0, 1, false, "0"},
        {123456, 8, false, "00123456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadIntStr(c.value, c.width, c.right), c.expected) << c.value << " width " << c.width;
}

// Unlike PadIntStr, a text longer than the width is returned whole.
TEST(ZeroPadInt, PadsOnTheLeftAndNeverCuts)
{
    EXPECT_EQ(ZeroPadInt(123, 2), "123");
    EXPECT_EQ(ZeroPadInt(5, 2), "05");
    EXPECT_EQ(ZeroPadInt(-5, 3), "0-5");
    EXPECT_EQ(ZeroPadInt(0, 0), "0");
}

// A text without a fraction, the empty text and a lone point come back unchanged in every mode.
// Modes 2 and 3 write a comma. Modes 0, 2 and 9 drop an all-zero fraction together with its point,
// while modes 1 and 3 keep one zero of it.
TEST(TrimFloatZeros, EveryModeOnTheSampleNumbers)
{
    struct Case {
        std::string text;
        std::uint8_t mode;
        std::string expected;
    };
    std::vector<Case> cases;
    for (std::uint8_t mode : {0, 1, 2, 3, 4, 255}) {
        cases.push_back({"100", mode, "100"});
        cases.push_back({"5", mode, "5"});
        cases.push_back({"", mode, ""});
        cases.push_back({".", mode, "."});
    }
    const std::vector<Case> more = {
        {"2.5", 0, "2.5"},    {"2.5", 1, "2.5"},    {"2.5", 2, "2,5"},    {"2.5", 3, "2,5"},   {"2.5", 4, "2.5"},
        {"2.000", 0, "2"},    {"2.000", 1, "2.0"},  {"2.000", 2, "2"},    {"2.000", 3, "2,0"}, {"2.000", 9, "2"},
        {"2.500", 1, "2.50"}, {"2.500", 2, "2,50"}, {"2.500", 3, "2,50"}, {"2.500", 0, "2.5"}, {"0.000", 1, "0.0"},
        {"0.000", 2, "0"},    {"10.0", 2, "10"},    {"100.", 1, "100."},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    for (const auto& c : cases)
        EXPECT_EQ(TrimFloatZeros(c.text, c.mode), c.expected) << "'" << c.text << "' mode " << int(c.mode);
}

// The kind pairs the separators before the milliseconds of the start and end times: comma-comma 1,
// colon-colon 2, comma-colon 3, colon-comma 4. A time without the arrow form gives 0, as do texts
// with no colon. The listed non-times that contain colons give 255. IsTimeStr accepts a blank
// before the hour digit but not after it, and needs a digit after the second colon.
TEST(TimeTexts, IsTimeStrAndTimeLineKind)
{
    struct Case {
        std::string text;
        bool isTime;
        int kind;
    };
    const std::vector<Case> cases = {
        {"00:01:02,500 --> 00:01:04,000", true, 1},
        {"00:01:02,500 --> 00:01:04:000", true, 3},
        {"00:01:02:500 --> 00:01:04:000", true, 2},
        {"00:01:02:500 --> 00:01:04,000", true, 4},
        {"aa:bb:cc,500", false, 255},
        {"12345", false, 0},
        {"", false, 0},
        {"99:99:99 whatever", true, 0},
        {"12:34:56", true, 0},
        {"12:34:5", true, 0},
        {"12:34:", false, 255},
        {"1 :34:56", false, 255},
        {" 1:34:56", true, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTimeStr(c.text), c.isTime) << "'" << c.text << "'";
        EXPECT_EQ(TimeLineKind(c.text), c.kind) << "'" << c.text << "'";
    }
}

TEST(JoinNonEmpty, SeparatorOnlyBetweenTwoTexts)
{
    EXPECT_EQ(JoinNonEmpty("a", "", ", "), "a");
    EXPECT_EQ(JoinNonEmpty("", "b", ", "), "b");
    EXPECT_EQ(JoinNonEmpty("a", "b", ", "), "a, b");
    EXPECT_EQ(JoinNonEmpty("", "", ", "), "");
}

// The kept length is text length times num over den, so 10 * 1 / 2 = 5, and 3 * 1 / 4 keeps
// nothing. Where 0 keeps the start and 2 the end, 1 starts at the second character here, and 7
// acts like 0. A ratio above one, a zero or negative num, or a zero den gives an empty result.
TEST(CropByRatio, CutsByTheRatioAtTheChosenPlace)
{
    struct Case {
        std::string text;
        int num, den, where;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"abcdefghij", 1, 2, 0, "abcde"},
        {"abcdefghij", 1, 2, 1, "bcdef"},
        {"abcdefghij", 1, 2, 2, "fghij"},
        {"abcdefghij", 1, 2, 7, "abcde"},
        {"abcdefghij", 3, 2, 0, ""},
        {"abcdefghij", 1, 1, 1, "abcdefghij"},
        {"abc", 1, 4, 0, ""},
        {"abcdefghij", 0, 2, 0, ""},
        {"abcdefghij", 1, 0, 0, ""},
        {"", 1, 2, 1, ""},
        {"abcdefghij", -1, 2, 0, ""},
        {"aaaa bbbbbb cc", 1, 2, 0, "aaaa bb"},
        {"aaaa bbbbbb cc", 1, 2, 2, "bbbb cc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CropByRatio(c.text, static_cast<std::int8_t>(c.num), static_cast<std::int8_t>(c.den),
                              static_cast<std::int8_t>(c.where)),
                  c.expected)
            << c.text << " " << c.num << "/" << c.den << " at " << c.where;
}

// Codes 65 to 90 and the seven listed codes give 33 letters. find returning each letter's own
// index shows that no letter repeats. Other codes, including 0 and 65535, give an empty string.
TEST(KeyToRussianLetter, LettersOfTheRussianLayout)
{
    EXPECT_EQ(KeyToRussianLetter(81), "\xE9");  // й
    EXPECT_EQ(KeyToRussianLetter(65), "\xF4");  // ф
    EXPECT_EQ(KeyToRussianLetter(90), "\xFF");  // я
    EXPECT_EQ(KeyToRussianLetter(192), "\xB8"); // ё
    EXPECT_EQ(KeyToRussianLetter(222), "\xFD"); // э
    for (std::uint16_t key : {48, 64, 91, 97, 187, 189, 220, 0, 65535})
        EXPECT_EQ(KeyToRussianLetter(key), "") << key;
    // Every letter key gives a different lower-case letter.
    std::string all;
    for (std::uint16_t key = 65; key <= 90; ++key)
        all += KeyToRussianLetter(key);
    for (std::uint16_t key : {186, 188, 190, 192, 219, 221, 222})
        all += KeyToRussianLetter(key);
    ASSERT_EQ(all.size(), 33u);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all.find(all[i]), i) << "duplicate letter at " << i;
}

// Under a locale whose decimal separator is a comma, each result still matches the default
// formats. That includes the comma that TrimFloatZeros writes in mode 2 and the ё folding in
// PosText.
TEST(NumberTexts, DoNotDependOnTheProcessLocale)
{
    // The current locale name is copied into a string, because the pointer setlocale returns may
    // be overwritten by the next setlocale call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
    EXPECT_TRUE(IsFloatStr("1.5"));
    EXPECT_FALSE(IsFloatStr("1,5"));
    double value = 0;
    EXPECT_TRUE(TryStrToFloat("2.25", value));
    EXPECT_DOUBLE_EQ(value, 2.25);
    EXPECT_TRUE(IsIntStr(" 12"));
    EXPECT_EQ(PosText(kYolka, kNovayaElka), 7);
    EXPECT_EQ(TrimFloatZeros("2.500", 2), "2,50");
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
