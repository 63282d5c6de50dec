// Dates and times. A date-time is a day number: days since 30 December 1899, the time of day
// as the fraction. The calendar is the real one, leap years included.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The process-wide formats that dates, times and numbers are written and read with.
// Format letters: yyyy/yy year, m/mm month (minutes right after an hour), d/dd day,
// h/hh hour, n/nn minutes, s/ss seconds, z/zzz milliseconds; "/" and ":" stand for the
// date and the time separator; text in quotes is copied as it is.
struct FormatSettings {
    std::string ShortDateFormat = "yyyy.mm.dd";
    std::string LongDateFormat = "yyyy.mm.dd";
    std::string ShortTimeFormat = "hh:mm:ss";
    std::string LongTimeFormat = "hh:mm:ss";
    char DateSeparator = '.';
    char TimeSeparator = ':';
    char DecimalSeparator = '.';
};

// The one instance; SetDateFormatsByMode and the start-up change it.
FormatSettings& ProcessFormats();

// Days from 1 January 1970 of a date of the proleptic Gregorian calendar, and back.
long long DaysFromCivil(long long year, unsigned month, unsigned day);
void CivilFromDays(long long days, int& year, int& month, int& day);

// A text or a set of date parts that makes no number or no date.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DateTimeParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

// Leap years included; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// Throws ConversionError for a day or time that does not exist.
double EncodeDateTime(const DateTimeParts& parts);
// The parts of a day number, milliseconds rounded. Throws ConversionError for a value
// that is not finite or lies more than 3 000 000 days from the epoch.
DateTimeParts DecodeDateTime(double value);
// The local date and time now, milliseconds included.
double CurrentDateTime();
// CurrentDateTime() in the general number format: up to 15 significant digits, "." always.
std::string CurrentDayNumberText();
// The value written by the format letters above (format first, value second); letters
// are matched in either case.
std::string FormatDateTime(const std::string& format, double value);
// The short date, and a blank and the long time unless the time is midnight.
std::string DateTimeToStr(double value);

// Mode 1: dates "dd.mm.yyyy", any other mode "yyyy.mm.dd"; times "hh:mm:ss". The
// separators stay as they are.
void SetDateFormatsByMode(std::uint8_t mode);

// The routines below catch nothing: a date or time that does not exist, or a text that is
// no number, raises ConversionError to the caller.

// The same time on the next day.
double NextDay(double value);
// The last day of the value's month; on that day already, the same day of the next month
// (30 April gives 30 May), or its last day when the next month is shorter. Time kept.
double MonthEndDate(double value);
// One hour later, on the next day past 23:00.
double NextHour(double value);
// `hours` later, rolling once into the next day; a count above 23 returns the value
// unchanged, and one that takes the hour below 0 throws.
double IncHoursInDay(std::int8_t hours, double value);
// The next full hour: NextHour with minutes, seconds and milliseconds zero.
double NextWholeHour(double value);
// `seconds` later, each carry made once: the second plus the count must stay below 120.
double IncSecondsCarry(std::uint16_t seconds, double value);

// Milliseconds since midnight, without the value's own milliseconds: the offset stands in for them.
int TimeOfDayMSec(int msecOffset, double value);
// The time of day of the count; throws from 24 hours on. The count keeps the
// milliseconds below a second.
double MSecToTime(std::uint32_t& msecCount);
// "hh:mm:ss", hours past 23 as they are ("100:00:00"); the count keeps the milliseconds.
std::string MSecToHMS(std::uint32_t& msecCount);
// The argument is replaced by the value's milliseconds.
std::string TimeToHMS(double& value);
// "h:m:s" in milliseconds; 0 for a text without ":". Throws when a field is no integer.
int HMSToMSec(const std::string& text);
// "hh:mm:ss,mmm" in milliseconds; 0 for a text without ",".
int SrtTimeToMSec(const std::string& text);
// "hh:mm:ss,mmm" by the long time format; throws from 24 hours on.
std::string MSecToSrtTime(std::uint32_t msecCount);
// "start --> end" in MSecToSrtTime texts; an empty separator means "-->".
std::string SrtTimeRange(std::uint32_t startMSec, std::uint32_t endMSec, const std::string& separator);
// The time from start to end, by times of day only (dates ignored); 0 when the end is
// not later, and `endOffset` is then left alone, else it gets the spare milliseconds.
double TimeSpanMSec(int startOffset, int& endOffset, double startValue, double endValue);
// Three digits: one or two are padded with "0" (on the right with `padRight`); an empty
// text or one longer than three gives "000".
std::string PadMSecStr(const std::string& msecText, bool padRight);

// A language name (a language file's base name) that means Russian: it contains
// "russian" and not "english", letter case ignored.
bool IsRussianLanguage(const std::string& language);
// The name of month "1".."12" ("03" too): Russian when IsRussianLanguage, else
// English; the Russian ones are UTF-8. Any other text comes back as it is.
std::string MonthName(const std::string& language, const std::string& monthText);
