/*
 * Date-times are doubles counting days from 30 December 1899, with the time of day as the
 * fraction. DecodeDateTime splits a value into DateTimeParts and EncodeDateTime checks the parts
 * and joins them back, throwing ConversionError when any part is out of range. The stepping
 * helpers decode, change the parts and encode again. All text formatting reads the process-wide
 * FormatSettings from ProcessFormats, which SetDateFormatsByMode rewrites; FormatDateTime
 * underlies DateTimeToStr and the SRT time texts. The millisecond helpers split a count into
 * hours, minutes and seconds and hand the leftover milliseconds back through their reference
 * argument.
 */
#include "util/Dates.h"

#include "util/Extraction.h"
#include "util/Searching.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

// Days from 1 January 1970 of a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // The year is counted from March, so a leap day falls at the end of the shifted year; eras of
    // 400 years hold 146097 days, and the last constant puts day 0 at 1 January 1970:
    // DaysFromCivil(1970, 1, 1) is 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day)
{
    z += 719468;
    // This is the inverse of DaysFromCivil over the same 400-year eras; subtracting 146096 before
    // dividing rounds negative day counts down to the earlier era.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
}

namespace {

constexpr long long MSecPerDay = 86400000;

// Day 0 of the double date-time, 30 December 1899, which lies 25569 days before 1 January 1970.
const long long EpochOffset = DaysFromCivil(1899, 12, 30);

void stepDay(DateTimeParts& p)
{
    // DaysInMonth gives the current month's length, so 31 December steps to 1 January of the next
    // year.
    if (++p.Day > DaysInMonth(p.Year, p.Month)) {
        p.Day = 1;
        if (++p.Month > 12) {
            p.Month = 1;
            ++p.Year;
        }
    }
}

std::string twoDigits(int v)
{
    return ZeroPadInt(v, 2);
}

int toInt(const std::string& text)
{
    std::int32_t v = 0;
    if (!TryStrToInt32(text, v))
        throw ConversionError("'" + text + "' is not a valid integer value");
    return v;
}

// Hours, minutes and optional seconds apart by the time separator.
DateTimeParts parseTimeOfDay(const std::string& text)
{
    // Fields are split at the process's TimeSeparator, not at a fixed ':'.
    const char sep = ProcessFormats().TimeSeparator;
    std::array<int, 3> fields{};
    int count = 0;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(sep, start);
        std::string field = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto first = field.find_first_not_of(' ');
        const auto last = field.find_last_not_of(' ');
        field = first == std::string::npos ? std::string() : field.substr(first, last - first + 1);
        // After spaces are trimmed, each field must hold 1 to 4 digits, so stoi cannot overflow; a
        // fourth field fails the count check.
        if (count == 3 || field.empty() || field.size() > 4
            || field.find_first_not_of("0123456789") != std::string::npos)
            throw ConversionError("'" + text + "' is not a valid time");
        fields[static_cast<std::size_t>(count++)] = std::stoi(field);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // With only two fields the seconds stay 0: with ':' as the separator, "7:05" gives 07:05:00,
    // while "24:00" throws.
    if (count < 2 || fields[0] > 23 || fields[1] > 59 || fields[2] > 59)
        throw ConversionError("'" + text + "' is not a valid time");
    DateTimeParts p;
    p.Hour = fields[0];
    p.Minute = fields[1];
    p.Second = fields[2];
    return p;
}

int wrapToInt(long long v)
{
    // Keeps the low 32 bits as a signed int, so sums beyond the int range come back as negative
    // values instead of failing.
    return static_cast<int>(static_cast<std::uint32_t>(v));
}

} // namespace

FormatSettings& ProcessFormats()
{
    // A single FormatSettings object for the process, made on first call; SetDateFormatsByMode
    // changes it for every later formatting call.
    static FormatSettings formats;
    return formats;
}

int DaysInMonth(int year, int month)
{
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // Gregorian leap rule: February of 1900 has 28 days, of 2000 has 29.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

double EncodeDateTime(const DateTimeParts& p)
{
    if (p.Year < 1 || p.Year > 9999 || p.Month < 1 || p.Month > 12 || p.Day < 1
        || p.Day > DaysInMonth(p.Year, p.Month))
        throw ConversionError("Invalid argument to date encode");
    if (p.Hour < 0 || p.Hour > 23 || p.Minute < 0 || p.Minute > 59 || p.Second < 0 || p.Second > 59 || p.MSec < 0
        || p.MSec > 999)
        throw ConversionError("Invalid argument to time encode");
    const auto date = static_cast<double>(
        DaysFromCivil(p.Year, static_cast<unsigned>(p.Month), static_cast<unsigned>(p.Day)) - EpochOffset);
    const double time = ((p.Hour * 60.0 + p.Minute) * 60.0 + p.Second) * 1000.0 + p.MSec;
    // Before the epoch the fraction still counts forward from midnight.
    return date < 0 ? date - time / MSecPerDay : date + time / MSecPerDay;
}

DateTimeParts DecodeDateTime(double value)
{
    // The 3.0e6 limit keeps the day count well inside long long and the int year of CivilFromDays.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        throw ConversionError("Invalid date-time value");
    const double whole = std::trunc(value);
    long long day = static_cast<long long>(whole);
    // The fraction is read as a magnitude, mirroring EncodeDateTime: -1.25 decodes to 29 December
    // 1899 06:00.
    long long msec = std::llround(std::fabs(value - whole) * MSecPerDay);
    // Rounding can reach a full day: 1.9999999999 gives 86400000 ms, so the day moves one away
    // from zero and the time becomes 00:00:00.000.
    if (msec >= MSecPerDay) {
        msec -= MSecPerDay;
        day += value < 0 ? -1 : 1;
    }
    DateTimeParts p;
    CivilFromDays(day + EpochOffset, p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(msec / 3600000);
    p.Minute = static_cast<int>(msec / 60000 % 60);
    p.Second = static_cast<int>(msec / 1000 % 60);
    p.MSec = static_cast<int>(msec % 1000);
    return p;
}

double CurrentDateTime()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto msec = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    DateTimeParts p;
    p.Year = local.tm_year + 1900;
    p.Month = local.tm_mon + 1;
    p.Day = local.tm_mday;
    p.Hour = local.tm_hour;
    p.Minute = local.tm_min;
    p.Second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second
    p.MSec = static_cast<int>(msec < 0 ? 0 : msec);
    return EncodeDateTime(p);
}

std::string CurrentDayNumberText()
{
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, CurrentDateTime(), std::chars_format::general, 15);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string FormatDateTime(const std::string& format, double value)
{
    const DateTimeParts p = DecodeDateTime(value);
    const FormatSettings& fs = ProcessFormats();
    std::string out;
    bool afterHour = false;
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; };
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        const char lower = fold(c);
        // A quoted part is copied without its quotes; an unclosed quote copies the rest of the
        // format.
        if (c == '"' || c == '\'') {
            const auto close = format.find(c, i + 1);
            out += format.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            i = close == std::string::npos ? format.size() : close + 1;
            continue;
        }
        std::size_t run = 1;
        // A run of the same letter, in either case, is one token, and its length picks the
        // padding: "d" gives 5, "dd" gives 05.
        while (i + run < format.size() && fold(format[i + run]) == lower)
            ++run;
        auto number = [&](int v, bool padded) { out += padded ? twoDigits(v) : std::to_string(v); };
        switch (lower) {
        case 'y':
            // Two or fewer y's give the last two digits, longer runs four: 2003 gives 03 or 2003.
            out += run <= 2 ? twoDigits(p.Year % 100) : ZeroPadInt(p.Year, 4);
            break;
        case 'm':
            // After an hour token "m" means minutes: in "hh:mm" the ':' case continues without
            // clearing afterHour, so mm prints minutes, while in "dd.mm" it prints the month.
            number(afterHour ? p.Minute : p.Month, run >= 2);
            afterHour = false;
            break;
        case 'n':
            number(p.Minute, run >= 2);
            break;
        case 'd':
            number(p.Day, run >= 2);
            break;
        case 'h':
            number(p.Hour, run >= 2);
            afterHour = true;
            i += run;
            continue;
        case 's':
            number(p.Second, run >= 2);
            break;
        case 'z':
            // Runs of three or more z's go through PadIntStr at width 3; shorter runs print the
            // plain number, so 7 ms gives "7".
            out += run >= 3 ? PadIntStr(p.MSec, 3, false) : std::to_string(p.MSec);
            break;
        case '/':
            out.append(run, fs.DateSeparator);
            break;
        case ':':
            out.append(run, fs.TimeSeparator);
            i += run;
            continue; // the minutes of "hh:mm" still follow an hour
        default:
            // Any other character, such as '.', is copied as it stands.
            out.append(format, i, run);
            break;
        }
        // Any token other than 'm' or a space ends the hour context; the 'h' and ':' cases skip
        // this step by continuing above.
        if (lower != 'm' && lower != ' ')
            afterHour = false;
        i += run;
    }
    return out;
}

std::string DateTimeToStr(double value)
{
    const FormatSettings& fs = ProcessFormats();
    std::string text = FormatDateTime(fs.ShortDateFormat, value);
    // The time is added only when the value has a fraction: 37622.0 prints the date alone, while
    // 37622.5 adds 12:00:00 under "hh:mm:ss".
    if (value != std::trunc(value))
        text += ' ' + FormatDateTime(fs.LongTimeFormat, value);
    return text;
}

void SetDateFormatsByMode(std::uint8_t mode)
{
    FormatSettings& fs = ProcessFormats();
    // Mode 1 gives day-first dates; any other mode gives year-first dates.
    fs.ShortDateFormat = fs.LongDateFormat = mode == 1 ? "dd.mm.yyyy" : "yyyy.mm.dd";
    fs.ShortTimeFormat = fs.LongTimeFormat = "hh:mm:ss";
}

double NextDay(double value)
{
    DateTimeParts p = DecodeDateTime(value);
    stepDay(p);
    return EncodeDateTime(p);
}

double MonthEndDate(double value)
{
    DateTimeParts p = DecodeDateTime(value);
    const int length = DaysInMonth(p.Year, p.Month);
    // Before the month's last day it jumps to that day and keeps the time of day.
    if (p.Day < length) {
        p.Day = length;
        return EncodeDateTime(p);
    }
    // On the last day it moves to the same day number in the next month, capped by that month's
    // length: 31 January of a common year gives 28 February, and 30 April gives 30 May.
    if (++p.Month > 12) {
        p.Month = 1;
        ++p.Year;
    }
    // The next month may be shorter (from the 31st): then its last day.
    p.Day = std::min(length, DaysInMonth(p.Year, p.Month));
    return EncodeDateTime(p);
}

double NextHour(double value)
{
    DateTimeParts p = DecodeDateTime(value);
    if (++p.Hour > 23) {
        p.Hour = 0;
        stepDay(p);
    }
    return EncodeDateTime(p);
}

double IncHoursInDay(std::int8_t hours, double value)
{
    // Hours above 23 return the value unchanged; a sum past 23 wraps once into the next day, so
    // 22:00 plus 5 gives 03:00 the next day.
    if (hours > 23)
        return value;
    DateTimeParts p = DecodeDateTime(value);
    p.Hour += hours;
    if (p.Hour > 23) {
        p.Hour -= 24;
        stepDay(p);
    }
    return EncodeDateTime(p);
}

double NextWholeHour(double value)
{
    DateTimeParts p = DecodeDateTime(value);
    // Minutes, seconds and milliseconds are cleared, so 10:45:30 gives 11:00:00.
    p.Minute = p.Second = p.MSec = 0;
    if (++p.Hour > 23) {
        p.Hour = 0;
        stepDay(p);
    }
    return EncodeDateTime(p);
}

double IncSecondsCarry(std::uint16_t seconds, double value)
{
    DateTimeParts p = DecodeDateTime(value);
    p.Second += seconds;
    // The carry moves one minute, one hour and one day at most: 23:59:50 plus 15 seconds gives
    // 00:00:05 of the next day.
    if (p.Second > 59) {
        p.Second -= 60;
        if (++p.Minute > 59) {
            p.Minute -= 60;
            if (++p.Hour > 23) {
                p.Hour = 0;
                stepDay(p);
            }
        }
    }
    return EncodeDateTime(p);
}

int TimeOfDayMSec(int msecOffset, double value)
{
    const DateTimeParts p = DecodeDateTime(value);
    // The value's own milliseconds are left out and msecOffset is added to the whole seconds since
    // midnight: 01:00:00 with an offset of 250 gives 3600250.
    return wrapToInt(p.Hour * 3600000LL + p.Minute * 60000LL + p.Second * 1000LL + msecOffset);
}

double MSecToTime(std::uint32_t& msecCount)
{
    DateTimeParts p;
    // The count splits into hours, minutes and seconds: 3723456 gives 01:02:03, and 456 is left in
    // msecCount.
    p.Hour = static_cast<int>(msecCount / 3600000);
    p.Minute = static_cast<int>(msecCount % 3600000 / 60000);
    p.Second = static_cast<int>(msecCount % 60000 / 1000);
    const double time = EncodeDateTime(p); // the parts keep the epoch's date
    msecCount %= 1000;
    return time;
}

std::string MSecToHMS(std::uint32_t& msecCount)
{
    // The same split as MSecToTime, but as text: 3723456 gives "01:02:03" and msecCount becomes
    // 456.
    const auto hours = static_cast<int>(msecCount / 3600000);
    const auto minutes = static_cast<int>(msecCount % 3600000 / 60000);
    const auto seconds = static_cast<int>(msecCount % 60000 / 1000);
    msecCount %= 1000;
    return twoDigits(hours) + ':' + twoDigits(minutes) + ':' + twoDigits(seconds);
}

std::string TimeToHMS(double& value)
{
    const DateTimeParts p = DecodeDateTime(value);
    // The value is overwritten with its milliseconds part, 0 to 999.
    value = p.MSec;
    return twoDigits(p.Hour) + ':' + twoDigits(p.Minute) + ':' + twoDigits(p.Second);
}

int HMSToMSec(const std::string& text)
{
    // Text without ':' gives 0; a field that is not an integer throws ConversionError through
    // toInt.
    if (text.find(':') == std::string::npos)
        return 0;
    const int hours = toInt(CopyBeforeChar(text, ':'));
    const int minutes = toInt(CopyBetweenChars(text, ':', ':'));
    const int seconds = toInt(CopyAfterLastChar(text, ':'));
    // Hours, minutes and seconds combine into milliseconds: "01:02:03" gives 3723000.
    return wrapToInt(hours * 3600000LL + minutes * 60000LL + seconds * 1000LL);
}

int SrtTimeToMSec(const std::string& text)
{
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return 0;
    // The text before the comma must be a time written with the process TimeSeparator, and the
    // milliseconds follow the last comma, so "00:01:02,345" gives 62345 when that separator is
    // ':'.
    const DateTimeParts time = parseTimeOfDay(text.substr(0, comma));
    const int msec = toInt(CopyAfterLastChar(text, ','));
    return wrapToInt(time.Hour * 3600000LL + time.Minute * 60000LL + time.Second * 1000LL + msec);
}

std::string MSecToSrtTime(std::uint32_t msecCount)
{
    const double time = MSecToTime(msecCount);
    // After MSecToTime, msecCount holds only the leftover milliseconds, so 3723456 gives the time
    // 01:02:03, a comma and the 456.
    return FormatDateTime(ProcessFormats().LongTimeFormat, time) + ','
        + PadIntStr(static_cast<int>(msecCount), 3, false);
}

std::string SrtTimeRange(std::uint32_t startMSec, std::uint32_t endMSec, const std::string& separator)
{
    const std::string arrow = separator.empty() ? "-->" : separator;
    return MSecToSrtTime(startMSec) + ' ' + arrow + ' ' + MSecToSrtTime(endMSec);
}

double TimeSpanMSec(int startOffset, int& endOffset, double startValue, double endValue)
{
    const auto a = static_cast<std::uint32_t>(TimeOfDayMSec(startOffset, startValue));
    const auto b = static_cast<std::uint32_t>(TimeOfDayMSec(endOffset, endValue));
    // An end that is not after the start gives 0 and leaves endOffset unchanged.
    if (a >= b)
        return 0;
    std::uint32_t span = b - a;
    const double time = MSecToTime(span);
    // endOffset receives the span's leftover milliseconds: a span of 1500 gives one second as the
    // time and 500 here.
    endOffset = static_cast<int>(span);
    return time;
}

std::string PadMSecStr(const std::string& msecText, bool padRight)
{
    // Three characters pass as they are, and empty or longer text gives "000"; shorter text gets
    // zeros on the side padRight picks, so "5" gives "500" or "005".
    if (msecText.size() == 3)
        return msecText;
    if (msecText.empty() || msecText.size() > 3)
        return "000";
    const std::string zeros(3 - msecText.size(), '0');
    return padRight ? msecText + zeros : zeros + msecText;
}

bool IsRussianLanguage(const std::string& language)
{
    return PosText("english", language) == 0 && PosText("russian", language) != 0;
}

std::string MonthName(const std::string& language, const std::string& monthText)
{
    // The English names are the stored ones, spelling and all: summary file names carry them.
    static constexpr std::array<const char*, 12> english = {"Januar",    "Februar", "Mart",     "April",
                                                            "May",       "June",    "Jule",     "August",
                                                            "September", "Oktober", "November", "December"};
    static constexpr std::array<const char*, 12> russian = {"\u042F\u043D\u0432\u0430\u0440\u044C",
                                                            "\u0424\u0435\u0432\u0440\u0430\u043B\u044C",
                                                            "\u041C\u0430\u0440\u0442",
                                                            "\u0410\u043F\u0440\u0435\u043B\u044C",
                                                            "\u041C\u0430\u0439",
                                                            "\u0418\u044E\u043D\u044C",
                                                            "\u0418\u044E\u043B\u044C",
                                                            "\u0410\u0432\u0433\u0443\u0441\u0442",
                                                            "\u0421\u0435\u043D\u0442\u044F\u0431\u0440\u044C",
                                                            "\u041E\u043A\u0442\u044F\u0431\u0440\u044C",
                                                            "\u041D\u043E\u044F\u0431\u0440\u044C",
                                                            "\u0414\u0435\u043A\u0430\u0431\u0440\u044C"};
    // Non-numeric text and numbers outside 1..12 come back unchanged; "3" gives "Mart" unless the
    // language counts as Russian, in which case the Russian table at the same index is used.
    if (!IsIntStr(monthText))
        return monthText;
    const bool useRussian = IsRussianLanguage(language);
    const int month = StrToIntDefZero(monthText);
    if (month < 1 || month > 12)
        return monthText;
    return (useRussian ? russian : english)[static_cast<std::size_t>(month - 1)];
}
