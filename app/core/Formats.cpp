/*
 * Converts calendar dates and times to and from day-number values and their fixed texts, and
 * formats numbers the same way in every locale. The parsers trim blanks, read the digit groups
 * with TakeNumber and TakeChar, and pass the parts to EncodeDate or EncodeTime, which reject
 * impossible values. The formatters first check InDateRange, decode through util's DecodeDateTime
 * and write zero-padded fields. FormatNumber takes the shortest digits from to_chars in scientific
 * form, rounds them itself, then chooses fixed or scientific output.
 */
#include "app/core/Formats.h"

#include "util/Dates.h"
#include "util/Searching.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Milliseconds in one day. EncodeTime divides by this, so 12:00:00 gives 0.5.
constexpr std::int64_t kMsPerDay = 86400000;

// Subtracting this civil day count makes 30 December 1899 day 0 and 31 December 1899 day 1.
const std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

// Day numbers of 1 January 0001 and of the day after 31 December 9999.
constexpr double kFirstDay = -693593;
constexpr double kPastLastDay = 2958466;

bool InDateRange(double dateTime)
{
    // The lower bound is one day below kFirstDay because the time is subtracted from dates before
    // 1900: noon on 1 January 0001 is -693593.5. A value that is not finite fails before the
    // compare.
    return std::isfinite(dateTime) && dateTime > kFirstDay - 1 && dateTime < kPastLastDay;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Reads 1 to maxDigits decimal digits from the front of `s`.
bool TakeNumber(std::string_view& s, int minDigits, int maxDigits, int& value)
{
    int n = 0;
    value = 0;
    while (n < static_cast<int>(s.size()) && s[n] >= '0' && s[n] <= '9') {
        // A digit beyond maxDigits rejects the whole text rather than ending the number. With
        // maxDigits 2, "123" fails instead of reading 12 and leaving "3".
        if (n == maxDigits)
            return false;
        value = value * 10 + (s[n] - '0');
        ++n;
    }
    // Too few digits, or none at all, fails. On failure `s` is left unconsumed, because the prefix
    // is removed only on success.
    if (n < minDigits)
        return false;
    s.remove_prefix(static_cast<size_t>(n));
    return true;
}

bool TakeChar(std::string_view& s, char c)
{
    if (s.empty() || s.front() != c)
        return false;
    s.remove_prefix(1);
    return true;
}

void AppendPadded(std::string& out, int value, int width)
{
    // The sign goes before the zeros: -5 with width 2 gives "-05".
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0)
        out += '-';
    for (int i = static_cast<int>(digits.size()); i < width; ++i)
        out += '0';
    out += digits;
}

} // namespace

std::optional<double> EncodeDate(int year, int month, int day)
{
    // The day is checked against DaysInMonth for that year and month, so a day past the month's
    // end gives nullopt rather than rolling into the next month.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))
                               - kEpochOffset);
}

std::optional<double> EncodeTime(int hour, int minute, int second, int millisecond)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0
        || millisecond > 999)
        return std::nullopt;
    // 60LL keeps the arithmetic 64-bit. The largest time, 23:59:59.999, is 86399999 ms, which
    // stays just below one whole day.
    const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

void DecodeDate(double dateTime, int& year, int& month, int& day)
{
    // A value out of range is replaced by 0 before decoding, so it reads as 30 December 1899 at
    // midnight.
    const DateTimeParts p = DecodeDateTime(InDateRange(dateTime) ? dateTime : 0);
    year = p.Year;
    month = p.Month;
    day = p.Day;
}

void DecodeTime(double dateTime, int& hour, int& minute, int& second, int& millisecond)
{
    const DateTimeParts p = DecodeDateTime(InDateRange(dateTime) ? dateTime : 0);
    hour = p.Hour;
    minute = p.Minute;
    second = p.Second;
    millisecond = p.MSec;
}

std::optional<double> ParseDate(std::string_view text, int mode)
{
    std::string_view s = TrimBlanks(text);
    int a = 0, b = 0, c = 0;
    // Bill mode reads the day, then the month, then a four-digit year, and passes them to
    // EncodeDate in reverse order. Any text left after the year fails.
    if (mode == kDateModeBill) {
        if (!TakeNumber(s, 1, 2, a) || !TakeChar(s, '.') || !TakeNumber(s, 1, 2, b) || !TakeChar(s, '.')
            || !TakeNumber(s, 4, 4, c) || !s.empty())
            return std::nullopt;
        return EncodeDate(c, b, a);
    }
    if (!TakeNumber(s, 4, 4, a) || !TakeChar(s, '.') || !TakeNumber(s, 1, 2, b) || !TakeChar(s, '.')
        || !TakeNumber(s, 1, 2, c) || !s.empty())
        return std::nullopt;
    return EncodeDate(a, b, c);
}

std::optional<double> ParseTime(std::string_view text)
{
    std::string_view s = TrimBlanks(text);
    int h = 0, m = 0, sec = 0;
    if (!TakeNumber(s, 1, 2, h) || !TakeChar(s, ':') || !TakeNumber(s, 1, 2, m))
        return std::nullopt;
    // The seconds are optional. A second ':' must be followed by one or two digits, while plain
    // "hh:mm" leaves sec at 0.
    if (TakeChar(s, ':') && !TakeNumber(s, 1, 2, sec))
        return std::nullopt;
    if (!s.empty())
        return std::nullopt;
    return EncodeTime(h, m, sec);
}

std::optional<double> ParseDateTime(std::string_view text, int mode)
{
    std::string_view s = TrimBlanks(text);
    // The first blank or tab separates the date from the time. ParseTime trims the blanks that
    // remain at the front of the rest.
    size_t blank = s.find_first_of(" \t");
    if (blank == std::string_view::npos)
        return ParseDate(s, mode);
    std::optional<double> date = ParseDate(s.substr(0, blank), mode);
    std::optional<double> time = ParseTime(s.substr(blank));
    if (!date || !time)
        return std::nullopt;
    // Before 1900 the day numbers are negative and the time still counts
    // forward from the day's start.
    return *date < 0 ? *date - *time : *date + *time;
}

std::string FormatDate(double dateTime, int mode)
{
    if (!InDateRange(dateTime))
        return {};
    int y, m, d;
    DecodeDate(dateTime, y, m, d);
    std::string out;
    if (mode == kDateModeBill) {
        AppendPadded(out, d, 2);
        out += '.';
        AppendPadded(out, m, 2);
        out += '.';
        AppendPadded(out, y, 4);
    } else {
        // The year is padded to four digits, so year 5 is written "0005".
        AppendPadded(out, y, 4);
        out += '.';
        AppendPadded(out, m, 2);
        out += '.';
        AppendPadded(out, d, 2);
    }
    return out;
}

std::string FormatTime(double dateTime)
{
    if (!InDateRange(dateTime))
        return {};
    int h, m, s, ms;
    DecodeTime(dateTime, h, m, s, ms);
    std::string out;
    AppendPadded(out, h, 2);
    out += ':';
    AppendPadded(out, m, 2);
    out += ':';
    AppendPadded(out, s, 2);
    return out;
}

std::string FormatRecordDateTime(double dateTime, int mode)
{
    if (!InDateRange(dateTime))
        return {};
    // The separators quoted: these texts keep them whatever the process formats say.
    return FormatDateTime(mode == kDateModeBill ? "dd.mm.yyyy hh\":\"nn\":\"ss" : "yyyy.mm.dd hh\":\"nn\":\"ss",
                          dateTime);
}

std::optional<double> ParseNumber(std::string_view text)
{
    // The library's number rule with "." whatever the process says.
    double value = 0;
    if (!ParseDecimal(text, '.', value))
        return std::nullopt;
    return value;
}

std::string FormatNumber(double value, int precision)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";
    // Precision is clamped to 1..17 significant digits. Seventeen is enough to give back any
    // double.
    const size_t kPrecision = static_cast<size_t>(std::clamp(precision, 1, 17));
    // The shortest digits that give the value back, independent of the
    // locale; then rounded half away from zero, so 100000.25 gives 100000.3.
    char buffer[64];
    // The sign is dropped here and added back at the end. to_chars writes the shortest digits that
    // round-trip, for example 100000.25 as "1.0000025e+05".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<size_t>(result.ptr - buffer));
    size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.')
            digits += c;
    // atoi reads the exponent with its sign, so "+05" gives 5.
    int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    if (digits.size() > kPrecision) {
        // Only the first dropped digit decides the rounding. Tracing 100000.25 at seven digits:
        // "10000025" sees '5', becomes "1000002" and then "1000003".
        const bool up = digits[kPrecision] >= '5';
        digits.resize(kPrecision);
        if (up) {
            size_t i = kPrecision;
            // Carries run through trailing nines. When every digit is 9, the result is a 1
            // followed by zeros and the exponent goes up: 9999999.5 gives digits "1000000" with
            // exponent 7, which prints as "1E7".
            while (i > 0 && digits[i - 1] == '9')
                digits[--i] = '0';
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            } else {
                ++digits[i - 1];
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    // Scientific form is used when the exponent reaches the precision or drops below -4. So 1e7
    // gives "1E7" and 0.00001 gives "1E-5", while 0.0001 stays fixed.
    if (exponent >= static_cast<int>(kPrecision) || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (exponent >= 0) {
        const size_t intLen = static_cast<size_t>(exponent) + 1;
        // When the digits are fewer than the integer length, zeros fill the gap: digits "15" with
        // exponent 3 give "1500".
        if (digits.size() <= intLen) {
            out += digits;
            out.append(intLen - digits.size(), '0');
        } else {
            out += digits.substr(0, intLen);
            out += '.';
            out += digits.substr(intLen);
        }
    } else {
        // Small values get zeros after the point: 0.00123 has exponent -3, so two zeros come
        // before "123".
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
}
