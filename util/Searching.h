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

// The 1-based position of the first occurrence of `substring` in `text`, ignoring case
// and "ё"/"е" (LowerCaseRu on both); 0 when absent, and 0 for an empty substring.
int PosText(const std::string& substring, const std::string& text);
// Non-overlapping occurrences ("aa" is twice in "aaaa"); PosText's folding with
// ignoreCase, exact bytes without. An empty substring gives 0.
int CountSubstr(const std::string& substring, const std::string& text, bool ignoreCase);
// Whether `text` begins with `prefix` (the prefix first); `trim` takes blanks off both ends
// of both first. An empty prefix always matches; a shorter text never does.
bool StartsWithText(const std::string& prefix, const std::string& text, bool trim, bool ignoreCase);

// The position of the first decimal digit; 0 when there is none.
int FirstDigitPos(const std::string& text);
// Whether the text is one or more decimal digits and nothing else.
bool AllDigits(std::string_view text);
// The small Russian letters "а".."я" and "ё".
int CountLowerCyr(const std::string& text);
// An empty set counts the wide letters.
int CountCharsIn(const std::string& charSet, const std::string& text);
// The occurrences of `c` (the character comes first).
int CountChar(char c, const std::string& text);

// Whether the whole text is a TryStrToInt32 integer: leading blanks pass, trailing ones
// do not; an eleven-digit phone number is out of range and fails.
bool IsIntStr(const std::string& text);
// Whether TryStrToFloat accepts the text; with the "." separator "1,5" is no number.
bool IsFloatStr(const std::string& text);
// The length of the longest prefix that converts as an integer: in effect the leading
// digits, cut before the value passes 2147483647. "-5", " 5" and "+5" give 0.
int LeadingIntLength(const std::string& text);
// Leaves the leading run of blanks and digits in `text` and returns the rest.
std::string SplitLeadingDigits(std::string& text);
// The TryStrToInt32 value, or 0 when the text does not convert.
int StrToIntDefZero(const std::string& text);
// The value padded with "0" to the width, on the left (a sign stays after the zeros) or
// on the right with `padRight`. A text longer than the width is cut to its first three
// characters, whatever the width: 12345 at width 4 gives "123".
std::string PadIntStr(int value, int width, bool padRight);
// Zeros on the left up to the width; a longer text stays whole; -5 at width 3 gives "0-5".
std::string ZeroPadInt(int value, std::uint8_t width);
// Trailing zeros of a "."-decimal: mode 1 keeps one ("2.500" gives "2.50", "2.000" "2.0"),
// mode 3 the same with ","; mode 2 as mode 3 but "2.000" gives "2"; other modes drop them
// all, with the point when nothing is left after it. Modes 2 and 3 write "," even when no
// zero goes; a text without "." stays as it is.
std::string TrimFloatZeros(const std::string& numberText, std::uint8_t mode);

// Whether the text starts "hh:mm:ss" with integer fields; ranges and what follows
// position 8 are not checked ("99:99:99 x" passes).
bool IsTimeStr(const std::string& text);
// A subtitle time line: 0 without ":" at 3 and 6, 255 when a field is no integer;
// else by character 9 and 26: "," gives 1 (3 with ":" at 26), ":" gives 2 (4 with "," at 26).
std::uint8_t TimeLineKind(const std::string& text);

// first + separator + second, or just the non-empty one of them.
std::string JoinNonEmpty(const std::string& first, const std::string& second, const std::string& separator);
// numerator/denominator of the text, N = (length / denominator) * numerator: where 0 its
// first N characters, 1 the middle ones, 2 the last N. Empty when the ratio is above 1,
// N is 0 or less, or the denominator is 0.
std::string CropByRatio(const std::string& text, std::int8_t numerator, std::int8_t denominator,
                        std::int8_t where);

// The lower-case Russian letter on a key of the Russian layout; empty for other keys.
std::string KeyToRussianLetter(std::uint16_t key);
