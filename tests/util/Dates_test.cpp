/*
 * Tests util/Dates.h: converting calendar parts to day-number doubles and back, day, month, hour
 * and second steps, millisecond and subtitle time texts, month names and format modes. dt builds
 * values through EncodeDateTime and show prints them through DecodeDateTime, so most checks
 * compare readable text and lean on both functions being right. The fixture's TearDown resets the
 * process-wide FormatSettings, so a format mode set in one test cannot reach another.
 */
#include "util/Dates.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Unset time parts default to zero. Impossible parts make EncodeDateTime throw ConversionError.
double dt(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    DateTimeParts p;
    p.Year = y;
    p.Month = m;
    p.Day = d;
    p.Hour = h;
    p.Minute = mi;
    p.Second = s;
    p.MSec = ms;
    return EncodeDateTime(p);
}

// Readable form for comparisons: "yyyy-mm-dd hh:mm:ss.zzz".
std::string show(double value)
{
    // Every part is zero-padded, so values differing by one millisecond print differently.
    const DateTimeParts p = DecodeDateTime(value);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.Year, p.Month, p.Day, p.Hour,
                  p.Minute, p.Second, p.MSec);
    return buffer;
}

class Dates : public ::testing::Test {
protected:
    void TearDown() override { ProcessFormats() = FormatSettings{}; }
};

TEST_F(Dates, DayNumbersCountFromTheEpoch)
{
    // Day 0 is 1899-12-30, and 1900 has no February 29. Counting 2 December days, 31 in January
    // and 28 in February gives 61 for 1900-03-01.
    EXPECT_EQ(dt(1899, 12, 30), 0.0);
    EXPECT_EQ(dt(2003, 1, 1), 37622.0);
    EXPECT_EQ(dt(1900, 3, 1), 61.0);
    // The fraction 0.00002 day is 0.00002 × 86,400,000 = 1728 ms.
    EXPECT_EQ(show(37622.00002), "2003-01-01 00:00:01.728");
    EXPECT_EQ(show(dt(2008, 2, 29, 23, 59, 59, 999)), "2008-02-29 23:59:59.999");
    EXPECT_THROW(dt(2009, 2, 29), ConversionError);
    EXPECT_THROW(dt(2009, 4, 31), ConversionError);
    EXPECT_THROW(dt(2009, 4, 1, 24), ConversionError);
}

TEST_F(Dates, NextDayUsesTheRealCalendar)
{
    struct Case {
        double from;
        std::string expected;
    };
    // The time of day is kept, and the real calendar is used: 1900 has no February 29, 2000 has
    // one.
    const std::vector<Case> cases = {
        {dt(2008, 2, 28, 10, 15, 30, 250), "2008-02-29 10:15:30.250"},
        {dt(2008, 2, 29, 10, 15, 30, 250), "2008-03-01 10:15:30.250"},
        {dt(2009, 2, 28), "2009-03-01 00:00:00.000"},
        {dt(2008, 12, 31), "2009-01-01 00:00:00.000"},
        {dt(2008, 4, 30, 23, 59, 59, 999), "2008-05-01 23:59:59.999"},
        {dt(1900, 2, 28), "1900-03-01 00:00:00.000"},
        {dt(2000, 2, 28), "2000-02-29 00:00:00.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(NextDay(c.from)), c.expected) << show(c.from);
}

TEST_F(Dates, MonthEndDate)
{
    struct Case {
        double from;
        std::string expected;
    };
    // A day before the month's last moves to that last day. The last day itself moves to the same
    // day number in the next month, or to that month's last day if it is shorter. The time of day
    // is kept.
    const std::vector<Case> cases = {
        {dt(2008, 2, 10), "2008-02-29 00:00:00.000"},
        {dt(2008, 2, 29), "2008-03-29 00:00:00.000"},
        {dt(2009, 2, 10), "2009-02-28 00:00:00.000"},
        {dt(2009, 2, 28), "2009-03-28 00:00:00.000"},
        {dt(2008, 1, 15, 12, 30), "2008-01-31 12:30:00.000"},
        {dt(2008, 11, 30), "2008-12-30 00:00:00.000"},
        {dt(2008, 12, 31), "2009-01-31 00:00:00.000"},
        {dt(2008, 4, 30), "2008-05-30 00:00:00.000"},
        {dt(2008, 7, 31), "2008-08-31 00:00:00.000"},
        // From the 31st into a shorter month: its last day.
        {dt(2008, 1, 31), "2008-02-29 00:00:00.000"},
        {dt(2009, 1, 31), "2009-02-28 00:00:00.000"},
        {dt(2008, 3, 31, 8), "2008-04-30 08:00:00.000"},
        {dt(2008, 5, 31), "2008-06-30 00:00:00.000"},
        {dt(2008, 8, 31), "2008-09-30 00:00:00.000"},
        {dt(2008, 10, 31), "2008-11-30 00:00:00.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(MonthEndDate(c.from)), c.expected) << show(c.from);
}

TEST_F(Dates, HourSteps)
{
    // NextHour keeps minutes and seconds and may cross into the next day, while NextWholeHour also
    // drops them.
    EXPECT_EQ(show(NextHour(dt(2008, 2, 28, 23, 30, 5, 7))), "2008-02-29 00:30:05.007");
    EXPECT_EQ(show(NextHour(dt(2008, 3, 1, 9, 1))), "2008-03-01 10:01:00.000");
    EXPECT_EQ(show(NextWholeHour(dt(2008, 3, 1, 10, 15, 30, 250))), "2008-03-01 11:00:00.000");
    EXPECT_EQ(show(NextWholeHour(dt(2008, 12, 31, 23, 15))), "2009-01-01 00:00:00.000");

    const double late = dt(2008, 3, 1, 22);
    // Counts of 24 and 127 leave the value unchanged. 5 hours from 22:00 wraps into the next day,
    // but going 3 hours back from 02:00 throws instead of wrapping.
    EXPECT_EQ(IncHoursInDay(24, late), late);
    EXPECT_EQ(IncHoursInDay(127, late), late);
    EXPECT_EQ(show(IncHoursInDay(5, late)), "2008-03-02 03:00:00.000");
    EXPECT_EQ(show(IncHoursInDay(-2, late)), "2008-03-01 20:00:00.000");
    EXPECT_THROW(IncHoursInDay(-3, dt(2008, 3, 1, 2)), ConversionError);
}

TEST_F(Dates, IncSecondsCarriesOnce)
{
    // 55 s plus 64 s is 119 s, one minute carried and 59 s left. Plus 70 s would be 125 s, which
    // needs a second carry and throws.
    EXPECT_EQ(show(IncSecondsCarry(30, dt(2008, 12, 31, 23, 59, 45, 1))), "2009-01-01 00:00:15.001");
    EXPECT_EQ(show(IncSecondsCarry(5, dt(2008, 1, 1, 10, 0, 10))), "2008-01-01 10:00:15.000");
    EXPECT_EQ(show(IncSecondsCarry(64, dt(2008, 1, 1, 10, 0, 55))), "2008-01-01 10:01:59.000");
    EXPECT_THROW(IncSecondsCarry(70, dt(2008, 1, 1, 10, 0, 55)), ConversionError);
}

TEST_F(Dates, MillisecondConversions)
{
    // Whole seconds of the time are used and the given count is added in place of its
    // milliseconds: 3,723,000 + 4. A count of -1000 cancels the one second and gives 0.
    EXPECT_EQ(TimeOfDayMSec(4, dt(2008, 1, 1, 1, 2, 3, 999)), 3723004);
    EXPECT_EQ(TimeOfDayMSec(-1000, dt(2008, 1, 1, 0, 0, 1)), 0);

    // The count is in/out: the text holds the whole seconds and the leftover milliseconds stay in
    // count. Hours are not wrapped, so 360,000,000 ms gives "100:00:00".
    std::uint32_t count = 3723004;
    EXPECT_EQ(MSecToHMS(count), "01:02:03");
    EXPECT_EQ(count, 4u);
    count = 360000000;
    EXPECT_EQ(MSecToHMS(count), "100:00:00");
    EXPECT_EQ(count, 0u);

    count = 3723004;
    EXPECT_EQ(show(MSecToTime(count)), "1899-12-30 01:02:03.000");
    EXPECT_EQ(count, 4u);
    count = 86400000;
    // A full day of milliseconds does not fit one time of day, so it throws.
    EXPECT_THROW(MSecToTime(count), ConversionError);

    double value = dt(2008, 1, 1, 13, 4, 5, 678);
    EXPECT_EQ(TimeToHMS(value), "13:04:05");
    EXPECT_EQ(value, 678.0);
}

TEST_F(Dates, TimeTextsToMilliseconds)
{
    struct Case {
        std::function<int(const std::string&)> f;
        std::string text;
        int expected;
    };
    // "12" alone gives 0, and a subtitle time without a comma gives 0 as well. "1:2,5" is 1 h and
    // 2 min plus 5 ms, which is 3,720,005.
    const std::vector<Case> cases = {
        {HMSToMSec, "1:02:03", 3723000},
        {HMSToMSec, "12", 0},
        {HMSToMSec, "1:2", 3600000 + 120000 + 2000},
        {HMSToMSec, "100:00:00", 360000000},
        {SrtTimeToMSec, "00:00:01,500", 1500},
        {SrtTimeToMSec, "00:00:01", 0},
        {SrtTimeToMSec, "01:02:03,004", 3723004},
        {SrtTimeToMSec, "1:2,5", 3720005},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.f(c.text), c.expected) << c.text;
    for (const std::string bad : {"a:b:c", "1::3", ":"})
        EXPECT_THROW(HMSToMSec(bad), ConversionError) << bad;
    // Subtitle times reject 25 hours and 61 minutes, while HMSToMSec accepts 100 hours above.
    for (const std::string bad : {"25:00:00,000", "x,5", "00:00:01,x", "00:61:00,0", ","})
        EXPECT_THROW(SrtTimeToMSec(bad), ConversionError) << bad;
}

TEST_F(Dates, MillisecondsToSubtitleTimes)
{
    EXPECT_EQ(MSecToSrtTime(3723004), "01:02:03,004");
    EXPECT_EQ(MSecToSrtTime(0), "00:00:00,000");
    // An empty separator gives " --> "; any other is put between single spaces.
    EXPECT_EQ(SrtTimeRange(3723004, 3725500, ""), "01:02:03,004 --> 01:02:05,500");
    EXPECT_EQ(SrtTimeRange(0, 999, "=>"), "00:00:00,000 => 00:00:00,999");
    EXPECT_THROW(MSecToSrtTime(86400000), ConversionError);
}

TEST_F(Dates, TimeSpanCountsOnlyTimesOfDay)
{
    int endOffset = 500;
    // Only times of day count, so the dates are ignored. 2000 ms minus a start offset of 0 plus an
    // end offset of 500 makes 2500: 2 whole seconds, with 500 written back.
    const double span = TimeSpanMSec(0, endOffset, dt(2008, 1, 1, 1), dt(2009, 5, 5, 1, 0, 2));
    EXPECT_EQ(show(span), "1899-12-30 00:00:02.000");
    EXPECT_EQ(endOffset, 500);

    endOffset = 250;
    // 60,000 − 500 + 250 = 59,750 ms: 59 s, with 750 written back.
    EXPECT_EQ(show(TimeSpanMSec(500, endOffset, dt(2008, 1, 1, 1), dt(2008, 1, 1, 1, 1))),
              "1899-12-30 00:00:59.000");
    EXPECT_EQ(endOffset, 750);

    endOffset = 7;
    // An end before the start gives 0 and leaves the offset as it was.
    EXPECT_EQ(TimeSpanMSec(0, endOffset, dt(2008, 1, 1, 2), dt(2008, 1, 1, 1)), 0.0);
    EXPECT_EQ(endOffset, 7);
}

TEST_F(Dates, PadMSecStr)
{
    struct Case {
        std::string text;
        bool right;
        std::string expected;
    };
    // Digits are padded to three with zeros on the left or, when right is true, on the right.
    // Non-digits pass unchanged, while empty text and text longer than three digits both give
    // "000".
    const std::vector<Case> cases = {
        {"5", false, "005"},  {"5", true, "500"},    {"12", false, "012"}, {"12", true, "120"},
        {"123", true, "123"}, {"abc", false, "abc"}, {"", false, "000"},   {"1234", true, "000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadMSecStr(c.text, c.right), c.expected) << c.text;
}

TEST_F(Dates, MonthName)
{
    struct Case {
        std::string language, month, expected;
    };
    // The language matches without regard to case. Any other language, "russian-english" included,
    // gets the English names. The month text may carry a leading zero or space, and a number
    // outside 1–12 or a non-number comes back unchanged.
    const std::vector<Case> cases = {
        {"English", "03", "Mart"},
        {"Russian", "7", "\xD0\x98\xD1\x8E\xD0\xBB\xD1\x8C"}, // Июль in UTF-8
        {"Deutsch", "12", "December"},
        {"English", "13", "13"},
        {"English", "00", "00"},
        {"Russian", "\xEC\xE0\xE9", "\xEC\xE0\xE9"},                          // май stays as given
        {"RUSSIAN", "1", "\xD0\xAF\xD0\xBD\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8C"}, // Январь
        {"russian-english", "5", "May"},
        {"", "7", "Jule"},
        {"English", "10", "Oktober"},
        {"English", " 1", "Januar"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonthName(c.language, c.month), c.expected) << c.language << " " << c.month;
}

TEST_F(Dates, MonthNameKeepsEveryStoredSpelling)
{
    // Month summary files are named with these, misspellings included.
    const std::vector<std::string> english = {"Januar", "Februar", "Mart",      "April",   "May",      "June",
                                              "Jule",   "August",  "September", "Oktober", "November", "December"};
    const std::vector<std::string> russian = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                              "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    for (int month = 1; month <= 12; ++month) {
        const auto i = static_cast<std::size_t>(month - 1);
        EXPECT_EQ(MonthName("English", std::to_string(month)), english[i]) << month;
        EXPECT_EQ(MonthName("Russian", std::to_string(month)), russian[i]) << month;
    }
}

TEST_F(Dates, FormatsByMode)
{
    const double value = dt(2009, 1, 2, 3, 4, 5);
    // Mode 1 puts the day first and drops a midnight time. Mode 0 puts the year first, and mode 7
    // gives the same formats as mode 0.
    SetDateFormatsByMode(1);
    EXPECT_EQ(DateTimeToStr(value), "02.01.2009 03:04:05");
    EXPECT_EQ(DateTimeToStr(dt(2009, 1, 2)), "02.01.2009");
    SetDateFormatsByMode(0);
    EXPECT_EQ(DateTimeToStr(value), "2009.01.02 03:04:05");
    SetDateFormatsByMode(7);
    EXPECT_EQ(ProcessFormats().LongDateFormat, "yyyy.mm.dd");
    EXPECT_EQ(ProcessFormats().LongTimeFormat, "hh:mm:ss");
    // Single letters print without padding, n is minutes, zzz is milliseconds and quoted text is
    // copied literally.
    EXPECT_EQ(FormatDateTime("d/m/yy h:n:s.zzz 'mm'", dt(2009, 1, 2, 3, 4, 5, 6)), "2.1.09 3:4:5.006 mm");
}

TEST_F(Dates, DoNotDependOnTheProcessLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Under a locale whose decimal separator is a comma, every text must come out as under the
    // default locale. A failing ASSERT returns before the locale has changed, and failing EXPECTs
    // still reach the restore.
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
    EXPECT_EQ(DateTimeToStr(dt(2009, 1, 2, 3, 4, 5)), "2009.01.02 03:04:05");
    EXPECT_EQ(SrtTimeRange(3723004, 3725500, ""), "01:02:03,004 --> 01:02:05,500");
    EXPECT_EQ(SrtTimeToMSec("00:00:01,500"), 1500);
    EXPECT_EQ(show(MonthEndDate(dt(2008, 2, 10))), "2008-02-29 00:00:00.000");
    EXPECT_EQ(MonthName("English", "02"), "Februar");
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
