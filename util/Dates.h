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

int DaysInMonth(int year, int month);
// Throws ConversionError for a day or time that does not exist.
double EncodeDateTime(const DateTimeParts& parts);
DateTimeParts DecodeDateTime(double value);
double CurrentDateTime();
// CurrentDateTime() in the general number format: up to 15 significant digits, "." always.
std::string CurrentDayNumberText();
std::string FormatDateTime(const std::string& format, double value);
// The short date, and a blank and the long time unless the time is midnight.
std::string DateTimeToStr(double value);

void SetDateFormatsByMode(std::uint8_t mode);

// The routines below catch nothing: a date or time that does not exist, or a text that is
// no number, raises ConversionError to the caller.

double NextDay(double value);
double MonthEndDate(double value);
double NextHour(double value);
double IncHoursInDay(std::int8_t hours, double value);
double NextWholeHour(double value);
double IncSecondsCarry(std::uint16_t seconds, double value);

int TimeOfDayMSec(int msecOffset, double value);
// The count keeps the milliseconds below a second.
double MSecToTime(std::uint32_t& msecCount);
std::string MSecToHMS(std::uint32_t& msecCount);
// The argument is replaced by the value's milliseconds.
std::string TimeToHMS(double& value);
int HMSToMSec(const std::string& text);
int SrtTimeToMSec(const std::string& text);
std::string MSecToSrtTime(std::uint32_t msecCount);
std::string SrtTimeRange(std::uint32_t startMSec, std::uint32_t endMSec, const std::string& separator);
double TimeSpanMSec(int startOffset, int& endOffset, double startValue, double endValue);
std::string PadMSecStr(const std::string& msecText, bool padRight);

// English names by default; the Russian ones are UTF-8.
std::string MonthName(const std::string& language, const std::string& monthText);
