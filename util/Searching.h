// Searching, counting and number texts on windows-1251 byte strings.
// Positions count from 1; 0 means "not found". Nothing here reads the process locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The library's integer conversion: optional leading blanks or tabs, an optional sign,
// an optional radix prefix ("$", "x", "0x" hexadecimal, "%" binary, "&" octal), digits and
// nothing after them; the value must lie in the 32-bit signed range.
bool TryStrToInt32(const std::string& text, std::int32_t& value);

// The library's number conversion with the decimal separator of ProcessFormats() (util/Dates.h):
// blanks and control characters at both ends ignored, an optional sign, digits with at
// most one decimal point (digits on at least one side), an optional exponent.
bool TryStrToFloat(const std::string& text, double& value);
// The same with `separator` as the decimal point, whatever the process says. `value`
// is set only on success; a value past the range of double is no number.
bool ParseDecimal(std::string_view text, char separator, double& value);

int PosText(const std::string& substring, const std::string& text);
int CountSubstr(const std::string& substring, const std::string& text, bool ignoreCase);
bool StartsWithText(const std::string& prefix, const std::string& text, bool trim, bool ignoreCase);

int FirstDigitPos(const std::string& text);
int CountLowerCyr(const std::string& text);
// An empty set counts the wide letters.
int CountCharsIn(const std::string& charSet, const std::string& text);
int CountChar(char c, const std::string& text);

bool IsIntStr(const std::string& text);
bool IsFloatStr(const std::string& text);
int LeadingIntLength(const std::string& text);
// Leaves the leading run of blanks and digits in `text` and returns the rest.
std::string SplitLeadingDigits(std::string& text);
int StrToIntDefZero(const std::string& text);
std::string PadIntStr(int value, int width, bool padRight);
std::string ZeroPadInt(int value, std::uint8_t width);
std::string TrimFloatZeros(const std::string& numberText, std::uint8_t mode);

bool IsTimeStr(const std::string& text);
std::uint8_t TimeLineKind(const std::string& text);

std::string JoinNonEmpty(const std::string& first, const std::string& second, const std::string& separator);
std::string CropByRatio(const std::string& text, std::int8_t numerator, std::int8_t denominator, std::int8_t where);

// The lower-case Russian letter on a key of the Russian layout; empty for other keys.
std::string KeyToRussianLetter(std::uint16_t key);
