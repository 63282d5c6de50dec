#pragma once
// Date, time and number texts in the application's fixed formats. None of
// these depend on the process locale. They stand for SetDateTimeFormats: its
// mode 0 is kDateModeTable, its mode 1 (a bill's date) kDateModeBill, passed
// to the one call that needs it instead of being set for the whole process.
//
// Date-time values are day numbers counted from 30 December 1899; the time is
// the fraction of the day.

#include <optional>
#include <string>
#include <string_view>

// Date modes: the record table writes "yyyy.mm.dd", bills write "dd.mm.yyyy".
inline constexpr int kDateModeTable = 0;
inline constexpr int kDateModeBill = 1;

// Day number of a calendar date; nullopt when the date does not exist.
std::optional<double> EncodeDate(int year, int month, int day);
// Fraction of a day; nullopt when out of range (hour 0-23, minute and second
// 0-59, milliseconds 0-999).
std::optional<double> EncodeTime(int hour, int minute, int second, int millisecond = 0);
// Values outside the years 1 to 9999 (or not finite) decode as day 0.
void DecodeDate(double dateTime, int& year, int& month, int& day);
void DecodeTime(double dateTime, int& hour, int& minute, int& second, int& millisecond);

// "yyyy.mm.dd" (mode other than 1) or "dd.mm.yyyy" (mode 1). Day and month
// may have one or two digits, the year four. nullopt for any other text.
std::optional<double> ParseDate(std::string_view text, int mode = kDateModeTable);
// "hh:mm:ss" or "hh:mm" (one or two digits each).
std::optional<double> ParseTime(std::string_view text);
// A date, blanks, a time; a date alone is midnight.
std::optional<double> ParseDateTime(std::string_view text, int mode = kDateModeTable);

// The formatters give the empty text for a value outside the years 1 to 9999.
std::string FormatDate(double dateTime, int mode = kDateModeTable);
// "hh:mm:ss".
std::string FormatTime(double dateTime);
// The date, a blank and the time with seconds, in a record's or a bill's fixed form
// (util's FormatDateTime with those formats).
std::string FormatRecordDateTime(double dateTime, int mode = kDateModeTable);

// A decimal number with "." (optional sign, optional exponent), by util's number rule
// (ParseDecimal): blanks and control characters at both ends are ignored. nullopt when
// the text is no number.
std::optional<double> ParseNumber(std::string_view text);
// The general number format with seven significant digits: the shortest of
// fixed and scientific form, trailing zeros removed, "." as separator
// (12.5 → "12.5", 0.1+0.2 → "0.3", 1e7 → "1E7", 0 → "0"). With precision 15
// it is the full general format, as a day number is written into a file name.
std::string FormatNumber(double value, int precision = 7);
