/*
 * Checks the day-number date, time and number conversions, each test running once under the C
 * locale and once under ru_RU.UTF-8. The fixture saves the process locale and switches to the
 * parameter. It skips the test when that locale is missing and restores the saved one afterwards,
 * so a comma decimal separator cannot leak into parsed or formatted text unnoticed. Dates count
 * days with 1899.12.30 as day 0, and a time is a fraction of a day.
 */
#include "app/core/Formats.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale.h>
#include <string>

namespace {

// Every check runs under the C locale and under a Russian one, whose decimal
// separator is a comma: none of the results may change.
class FormatsUnderLocale : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // The pointer setlocale returns may be overwritten by the next setlocale call, hence the
        // copy into a string.
        saved_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_SKIP() << "locale " << GetParam() << " is not installed";
        // Without a comma separator, the Russian run would prove nothing beyond the C run.
        if (std::string(GetParam()) != "C") {
            ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        }
    }
    // Restores the saved locale so later tests run under the one the process started with.
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

    std::string saved_;
};

// Test names may hold only letters, digits and underscores, so "ru_RU.UTF-8" is shown as
// "Russian".
INSTANTIATE_TEST_SUITE_P(Locales, FormatsUnderLocale, ::testing::Values("C", "ru_RU.UTF-8"),
                         [](const auto& info) { return std::string(info.param[0] == 'C' ? "C" : "Russian"); });

} // namespace

TEST_P(FormatsUnderLocale, DateReadAndWrittenInTableForm)
{
    // 36526 days lie between 1899.12.30 and 2000.01.01. The bill mode writes and reads the day
    // first, and parsing accepts one-digit month and day parts.
    const std::optional<double> d = ParseDate("2000.01.01");
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, 36526.0);
    EXPECT_EQ(FormatDate(*d), "2000.01.01");
    EXPECT_EQ(FormatDate(*d, kDateModeBill), "01.01.2000");
    EXPECT_EQ(ParseDate("01.01.2000", kDateModeBill), d);
    EXPECT_EQ(ParseDate("2000.1.1"), d);
}

TEST_P(FormatsUnderLocale, KnownDayNumbers)
{
    // 1900 is no leap year here: 1899.12.30 is 0 and 1900.01.01 is 2, and 31 January days plus 28
    // February days give 1900.03.01 = 61. The first and last cases are the two ends of the
    // calendar.
    const std::pair<const char*, double> cases[] = {
        {"1899.12.30", 0},     {"1899.12.29", -1},    {"1900.01.01", 2},       {"1900.03.01", 61},
        {"2000.02.29", 36585}, {"2024.12.31", 45657}, {"0001.01.01", -693593}, {"9999.12.31", 2958465},
    };
    for (auto [text, day] : cases) {
        EXPECT_EQ(ParseDate(text), std::optional<double>(day)) << text;
        // Formatting pads the year to four digits and the month and day to two, so each text comes
        // back unchanged.
        EXPECT_EQ(FormatDate(day), text) << day;
    }
}

TEST_P(FormatsUnderLocale, ParseDateRejectsWhatIsNoDate)
{
    // Covers impossible months and days, 1900.02.29, the wrong separator or field order, and
    // missing, extra or over-long parts. It also covers trailing characters and year 0.
    const char* bad[] = {"",           "2000.13.01", "2000.02.30",  "1900.02.29",  "2000.00.10",  "2000-01-01",
                         "01.01.2000", "2000.01",    "2000.01.01.", "2000.001.01", "20000.01.01", "2000.01.01x",
                         "0000.01.01", "abc"};
    for (const char* text : bad)
        EXPECT_FALSE(ParseDate(text)) << text;
    EXPECT_FALSE(ParseDate("2000.01.01", kDateModeBill));
    // April has 30 days, so the 31st fails in bill form as well.
    EXPECT_FALSE(ParseDate("31.04.2000", kDateModeBill));
}

TEST_P(FormatsUnderLocale, TimeAndDateTime)
{
    const std::optional<double> t = ParseTime("12:34:56");
    ASSERT_TRUE(t);
    // 12:34:56 is 45296 of 86400 seconds, a fraction that is not exact in binary, hence the
    // tolerance.
    EXPECT_NEAR(*t, (12 * 3600 + 34 * 60 + 56) / 86400.0, 1e-12);
    EXPECT_EQ(FormatTime(*t), "12:34:56");
    // Seconds may be left out, and the hour may have one digit.
    EXPECT_EQ(ParseTime("7:05"), EncodeTime(7, 5, 0));
    // Each part has an upper bound (hour below 24, minutes and seconds below 60), and the text
    // must have two or three parts.
    for (const char* bad : {"24:00:00", "12:60:00", "12:00:60", "12", "12:00:00:00", "a:b:c", ""})
        EXPECT_FALSE(ParseTime(bad)) << bad;

    const std::optional<double> dt = ParseDateTime("2000.01.01 00:00:01");
    ASSERT_TRUE(dt);
    EXPECT_EQ(FormatRecordDateTime(*dt), "2000.01.01 00:00:01");
    EXPECT_EQ(FormatRecordDateTime(36526.5), "2000.01.01 12:00:00");
    EXPECT_EQ(FormatRecordDateTime(36526.5, kDateModeBill), "01.01.2000 12:00:00");
    EXPECT_EQ(FormatRecordDateTime(36526), "2000.01.01 00:00:00");
    // A date without a time is midnight of that day.
    EXPECT_EQ(ParseDateTime("2000.01.01"), std::optional<double>(36526));
    const std::optional<double> bill = ParseDateTime("15.03.2024 23:59:59", kDateModeBill);
    ASSERT_TRUE(bill);
    // Input read in bill form still formats in table form when no mode is given.
    EXPECT_EQ(FormatRecordDateTime(*bill), "2024.03.15 23:59:59");
    EXPECT_FALSE(ParseDateTime("2000.01.01 25:00:00"));
}

TEST_P(FormatsUnderLocale, TimeRoundsToTheMillisecondAndCarriesIntoTheNextDay)
{
    // 86399.9996 s rounds to 86400.000 and carries into 2000.01.02. 86399.4 s rounds to 86399.400
    // and shows as 23:59:59.
    EXPECT_EQ(FormatRecordDateTime(36526 + 86399.9996 / 86400), "2000.01.02 00:00:00");
    EXPECT_EQ(FormatRecordDateTime(36526 + 86399.4 / 86400), "2000.01.01 23:59:59");
    // Every second of a day survives format and parse.
    for (int s = 0; s < 86400; s += 7) {
        // Every seventh second of day 45000 is formatted, parsed and formatted again, and the two
        // texts must match.
        const double v = 45000 + *EncodeTime(s / 3600, s / 60 % 60, s % 60);
        ASSERT_EQ(FormatRecordDateTime(*ParseDateTime(FormatRecordDateTime(v))), FormatRecordDateTime(v)) << s;
    }
    // Before 1900 the fraction still counts forward from midnight.
    const std::optional<double> old = ParseDateTime("1899.12.29 06:00:00");
    ASSERT_TRUE(old);
    // Day -1 at 06:00 is -1.25, not -0.75: the integer part names the day, and the fraction's size
    // counts from that day's midnight.
    EXPECT_DOUBLE_EQ(*old, -1.25);
    EXPECT_EQ(FormatRecordDateTime(*old), "1899.12.29 06:00:00");
}

TEST_P(FormatsUnderLocale, ValuesOutsideTheCalendarFormatAsEmpty)
{
    // Values past 9999.12.31 or before 0001.01.01, NaN and infinity all give empty text from every
    // formatter.
    for (double v : {1e20, -1e20, 2958466.0, -693594.5, std::nan(""), HUGE_VAL}) {
        EXPECT_EQ(FormatDate(v), "") << v;
        EXPECT_EQ(FormatTime(v), "") << v;
        EXPECT_EQ(FormatRecordDateTime(v), "") << v;
    }
    // The last day at noon still formats. -693593.5 is day -693593, which is 0001.01.01.
    EXPECT_EQ(FormatRecordDateTime(2958465.5), "9999.12.31 12:00:00");
    EXPECT_EQ(FormatDate(-693593.5), "0001.01.01");
}

TEST_P(FormatsUnderLocale, ParseNumberTakesPointDecimals)
{
    // Blanks around the number, a leading plus sign, an exponent, a point at either end and
    // leading zeros are all accepted.
    const std::pair<const char*, double> good[] = {
        {"12.5", 12.5}, {"-0.5", -0.5}, {" 7 ", 7}, {"+3", 3}, {"1e3", 1000},
        {"1E-2", 0.01}, {".5", 0.5},    {"5.", 5},  {"0", 0},  {"00012.50", 12.5},
    };
    for (auto [text, value] : good)
        EXPECT_EQ(ParseNumber(text), std::optional<double>(value)) << text;
    // "1,5" fails even under the Russian locale, as do the names inf and nan, hex, a lone point
    // and trailing text.
    for (const char* bad : {"1,5", "", "abc", "inf", "nan", "+-1", ".", "1.2.3", "1e", "12 a", "0x10"})
        EXPECT_FALSE(ParseNumber(bad)) << bad;
}

TEST_P(FormatsUnderLocale, ParseNumberIgnoresControlCharactersAtTheEndsAsTheNumberRuleDoes)
{
    // A number cut from a line with "\r\n" ends, or padded with other control characters.
    const std::pair<std::string, double> good[] = {
        {"12\r", 12},          {"12\r\n", 12}, {"\t7\n", 7}, {"\0013.5\x1F", 3.5}, {std::string("\0-2\0", 4), -2},
        {" \r 1e2 \x1F", 100},
    };
    // Bytes from NUL to 0x1F are stripped at both ends like blanks. The NUL case is built with an
    // explicit length of 4 because the literal would end at its first NUL.
    for (const auto& [text, value] : good)
        EXPECT_EQ(ParseNumber(text), std::optional<double>(value)) << text;
    // Control characters inside the number, or as its only content, make it fail, and 0x7F is not
    // stripped.
    for (const std::string bad : {"1\r2", "\r", "\x01\x02", "1\n.5", "12\x7F"})
        EXPECT_FALSE(ParseNumber(bad)) << bad;
}

TEST_P(FormatsUnderLocale, FormatNumberGeneralSevenDigits)
{
    // Numbers get seven significant digits with trailing zeros dropped, and the exponent is
    // written as "E" with no plus sign or padding. Plain or exponent form is chosen after
    // rounding: 9999999.5 becomes 1E7 and 99999.995 becomes 100000. Ties go away from zero, so
    // 100000.25 gives 100000.3 and 1234566.5 gives 1234567. Plain form covers 0.0001 up to seven
    // integer digits.
    const std::pair<double, const char*> cases[] = {
        {12.5, "12.5"},
        {0.1 + 0.2, "0.3"},
        {1e7, "1E7"},
        {0, "0"},
        {-0.0, "0"},
        {1234567, "1234567"},
        {12345678, "1.234568E7"},
        {9999999.5, "1E7"},
        {9999999.4, "9999999"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {2.5e-7, "2.5E-7"},
        {1.23456789, "1.234568"},
        {-3.25, "-3.25"},
        {100, "100"},
        {1.0 / 3, "0.3333333"},
        {123456.75, "123456.8"},
        {-1e20, "-1E20"},
        {0.07, "0.07"},
        {150.00, "150"},
        {100000.25, "100000.3"},
        {-100000.25, "-100000.3"},
        {1234566.5, "1234567"},
        {99999.995, "100000"},
        {9999999.5, "1E7"},
        {0.000099999995, "0.0001"},
        {1e-300, "1E-300"},
    };
    for (auto [value, text] : cases)
        EXPECT_EQ(FormatNumber(value), text) << value;
}

TEST_P(FormatsUnderLocale, FormatNumberWithFifteenDigitsKeepsThePoint)
{
    // A day-number stamp: up to 15 significant digits, always ".".
    const std::pair<double, const char*> cases[] = {
        {45657.5, "45657.5"},
        {45657.0 + 1.0 / 3, "45657.3333333333"},
        {46000.0 + 1.0 / 86400, "46000.0000115741"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {-0.25, "-0.25"},
    };
    // 45657 + 1/3 keeps ten decimals to fill 15 digits, and 1e15 needs 16 digits, so it switches
    // to exponent form.
    for (auto [value, text] : cases)
        EXPECT_EQ(FormatNumber(value, 15), text) << value;
}
