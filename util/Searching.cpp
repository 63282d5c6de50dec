/*
 * Converts texts to 32-bit integers and doubles by hand under fixed rules, and searches, counts,
 * pads and classifies windows-1251 byte strings. TryStrToInt32 underlies IsIntStr, StrToIntDefZero
 * and the two-character time fields that IsTimeStr and TimeLineKind check. ParseDecimal checks the
 * whole shape of a number before std::from_chars converts it, and TryStrToFloat passes it the
 * process separator. Case-free searches fold whole copies with LowerCaseRu, while StartsWithText
 * folds one byte at a time with FoldChar. The helpers in the unnamed namespaces use the same
 * 1-based positions as the public functions.
 */
#include "util/Searching.h"

#include "util/Case.h"
#include "util/Dates.h"
#include "util/Spacing.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

// Hex letters count in either case. Any other character gives 99, which is at least every radix
// used, so the caller's "d >= radix" test rejects it.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// Only the ASCII digits count; the test does not depend on the locale.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Copy(text, position, count) with positions from 1: what lies past the end is simply absent.
std::string copyAt(const std::string& text, std::size_t position, std::size_t count)
{
    if (position < 1 || position > text.size())
        return {};
    return text.substr(position - 1, count);
}

// Positions past either end give false rather than reading outside the text.
bool charAtIs(const std::string& text, std::size_t position, char c)
{
    return position >= 1 && position <= text.size() && text[position - 1] == c;
}

// The two characters go through TryStrToInt32's rules, so fields such as " 5" or "+5" pass. At the
// end of the text the copy is shorter.
bool fieldIsInt(const std::string& text, std::size_t position)
{
    std::int32_t unused = 0;
    return TryStrToInt32(copyAt(text, position, 2), unused);
}

} // namespace

// Example: "-$FF" sets the sign, then radix 16, then magnitude 255, and stores -255.
bool TryStrToInt32(const std::string& text, std::int32_t& value)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Only blanks and tabs are skipped, and only at the start; a trailing blank reaches the digit
    // loop and fails there.
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int radix = 10;
    if (i < n) {
        if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
            radix = 16;
            ++i;
        } else if (text[i] == '%') {
            radix = 2;
            ++i;
        } else if (text[i] == '&') {
            radix = 8;
            ++i;
        } else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            radix = 16;
            i += 2;
        }
    }
    // Nothing left after the sign or prefix ("", "-", "$") is no number.
    if (i >= n)
        return false;
    // The negative limit is one larger, so "-2147483648" converts and "2147483648" fails.
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const int d = digitValue(text[i]);
        if (d >= radix)
            return false;
        magnitude = magnitude * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        // Checking after every digit keeps the magnitude below the limit times 16, far inside 64
        // bits.
        if (magnitude > limit)
            return false;
    }
    // Negating in 64 bits forms -2147483648 without overflowing an int32.
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return true;
}

bool ParseDecimal(std::string_view text, char separator, double& value)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Every byte up to 0x20 counts as blank at both ends, control characters included.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;

    std::size_t i = begin;
    const bool negative = i < end && text[i] == '-';
    if (i < end && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t numberBegin = i;
    std::size_t pointAt = std::string_view::npos;
    int mantissaDigits = 0;
    // Only digits and the first separator are taken. A second separator stops the scan and then
    // fails the end check: "1,2,3" is no number.
    for (; i < end; ++i) {
        const char c = text[i];
        if (isDigit(c))
            ++mantissaDigits;
        else if (c == separator && pointAt == std::string_view::npos)
            pointAt = i;
        else
            break;
    }
    // A lone separator, or a text that starts with "e", has no mantissa digit and fails.
    if (mantissaDigits == 0)
        return false;
    // An "e" must have at least one digit after it, so "1e" and "1e+" fail.
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            ++i;
        int exponentDigits = 0;
        for (; i < end && isDigit(text[i]); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    if (i != end)
        return false;

    // from_chars reads the "C" form: another separator is put back to ".".
    std::string_view number = text.substr(numberBegin, end - numberBegin);
    std::string normal;
    if (pointAt != std::string_view::npos && separator != '.') {
        normal.assign(number);
        normal[pointAt - numberBegin] = '.';
        number = normal;
    }
    double parsed = 0;
    // The sign is left out of `number` and applied afterwards, because from_chars does not accept
    // a leading "+". Example with ",": "  -1,5e2 " trims to "-1,5e2", becomes "1.5e2", parses to
    // 150 and is stored as -150.
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    // A value beyond the range of double comes back as an error code, so `value` keeps its old
    // content.
    if (ec != std::errc() || ptr != number.data() + number.size() || !std::isfinite(parsed))
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

bool TryStrToFloat(const std::string& text, double& value)
{
    return ParseDecimal(text, ProcessFormats().DecimalSeparator, value);
}

int PosText(const std::string& substring, const std::string& text)
{
    if (substring.empty())
        return 0;
    // The 0-based find result on the folded copies becomes a 1-based position.
    const auto found = LowerCaseRu(text).find(LowerCaseRu(substring));
    return found == std::string::npos ? 0 : static_cast<int>(found) + 1;
}

int CountSubstr(const std::string& substring, const std::string& text, bool ignoreCase)
{
    if (substring.empty())
        return 0;
    const std::string pattern = ignoreCase ? LowerCaseRu(substring) : substring;
    const std::string haystack = ignoreCase ? LowerCaseRu(text) : text;
    int count = 0;
    // Each search starts at the end of the previous match: "aaaa" matches at 0 and 2 only.
    for (auto found = haystack.find(pattern); found != std::string::npos;
         found = haystack.find(pattern, found + pattern.size()))
        ++count;
    return count;
}

namespace {

// The text without blanks at either end, as a view.
std::string_view TrimBlanksView(std::string_view text)
{
    // Only the blank character is trimmed; tabs stay.
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

} // namespace

// Runs on every bill line: compares in place, without copying or folding whole texts.
bool StartsWithText(const std::string& prefix, const std::string& text, bool trim, bool ignoreCase)
{
    const std::string_view p = trim ? TrimBlanksView(prefix) : std::string_view(prefix);
    const std::string_view t = trim ? TrimBlanksView(text) : std::string_view(text);
    if (p.empty())
        return true;
    // The prefix is already known to be non-empty here, so a text shorter than it cannot match.
    if (t.size() < p.size())
        return false;
    if (!ignoreCase)
        return t.substr(0, p.size()) == p;
    // Only the prefix's length is compared, byte by byte through FoldChar, and the loop stops at
    // the first difference.
    for (std::size_t i = 0; i < p.size(); ++i)
        if (FoldChar(t[i]) != FoldChar(p[i]))
            return false;
    return true;
}

int FirstDigitPos(const std::string& text)
{
    // The 0-based index plus one gives the 1-based position.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (isDigit(text[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (!isDigit(c))
            return false;
    return true;
}

int CountLowerCyr(const std::string& text)
{
    int count = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xE0 || b == 0xB8)
            ++count;
    }
    return count;
}

int CountCharsIn(const std::string& charSet, const std::string& text)
{
    // A character that appears twice in the set still counts once per occurrence in the text.
    const std::string_view set = charSet.empty() ? WideLetters : std::string_view(charSet);
    int count = 0;
    for (const char c : text)
        if (set.find(c) != std::string_view::npos)
            ++count;
    return count;
}

int CountChar(char c, const std::string& text)
{
    int count = 0;
    for (const char x : text)
        if (x == c)
            ++count;
    return count;
}

bool IsIntStr(const std::string& text)
{
    std::int32_t unused = 0;
    return !text.empty() && TryStrToInt32(text, unused);
}

bool IsFloatStr(const std::string& text)
{
    double unused = 0;
    return !text.empty() && TryStrToFloat(text, unused);
}

int LeadingIntLength(const std::string& text)
{
    // A prefix converts only while it is a run of decimal digits within the range: the first
    // character must be a digit, and no later non-digit makes a longer prefix convert again.
    std::int64_t value = 0;
    std::size_t n = 0;
    // Digits are counted only until the value passes the limit. "2147483648" stops at its tenth
    // digit and gives 9; "12ab" gives 2.
    for (; n < text.size() && isDigit(text[n]); ++n) {
        value = value * 10 + (text[n] - '0');
        if (value > 2147483647)
            break;
    }
    return static_cast<int>(n);
}

std::string SplitLeadingDigits(std::string& text)
{
    std::size_t n = 0;
    // Blanks and digits mix freely in the kept part: "12 34abc" leaves "12 34" in `text` and
    // returns "abc".
    while (n < text.size() && (text[n] == ' ' || isDigit(text[n])))
        ++n;
    std::string rest = text.substr(n);
    text.resize(n);
    return rest;
}

int StrToIntDefZero(const std::string& text)
{
    std::int32_t value = 0;
    return TryStrToInt32(text, value) ? value : 0;
}

std::string PadIntStr(int value, int width, bool padRight)
{
    std::string s = std::to_string(value);
    // The zeros fill the gap between the text's length and the width, and a sign counts toward
    // that length: -5 at width 4 gives "00-5".
    if (static_cast<int>(s.size()) < width) {
        const std::string zeros(static_cast<std::size_t>(width) - s.size(), '0');
        s = padRight ? s + zeros : zeros + s;
    }
    if (static_cast<int>(s.size()) > width)
        s = s.substr(0, 3);
    return s;
}

std::string ZeroPadInt(int value, std::uint8_t width)
{
    std::string s = std::to_string(value);
    if (s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

std::string TrimFloatZeros(const std::string& numberText, std::uint8_t mode)
{
    const std::string& s = numberText;
    const auto firstPoint = s.find('.');
    // Texts of one character, and texts without a point, go back unchanged.
    if (s.size() <= 1 || firstPoint == std::string::npos)
        return s;
    std::size_t k = s.size(); // position from 1 of the last character kept
    // `k` stops at the character right after the first point at the latest. "2.500" ends with k 3
    // ("2.5"), and "2.000" ends with k 2 ("2.").
    while (k > firstPoint + 1 && s[k - 1] == '0')
        --k;
    auto withComma = [](const std::string& t) { return ReplaceChar('.', ',', t); };
    // When no zero is trailing, nothing is cut, but modes 2 and 3 still swap "." for ",".
    if (k == s.size())
        return (mode == 2 || mode == 3) ? withComma(s) : s;
    // k equal to the point's position plus one means only zeros followed the point.
    const bool allZeros = k == firstPoint + 1;
    // "2.500" gives "2.50" in mode 1 and "2.5" by default. "2.000" gives "2.0" in mode 1 and "2"
    // in mode 2 and by default.
    switch (mode) {
    case 1:
        return s.substr(0, k + 1);
    case 2:
        return allZeros ? s.substr(0, k - 1) : withComma(s.substr(0, k + 1));
    case 3:
        return withComma(s.substr(0, k + 1));
    default:
        // Trailing zeros after a non-zero digit all go; the point stays with its digits.
        return allZeros ? s.substr(0, k - 1) : s.substr(0, k);
    }
}

bool IsTimeStr(const std::string& text)
{
    // The ":" tests come first, so the integer conversions run only on texts of the right shape.
    return charAtIs(text, 3, ':') && charAtIs(text, 6, ':') && fieldIsInt(text, 1) && fieldIsInt(text, 4)
        && fieldIsInt(text, 7);
}

std::uint8_t TimeLineKind(const std::string& text)
{
    // Example: "00:00:01,000 --> 00:00:04,000" has ":" at 3 and 6, "," at 9 and "," at 26, and
    // gives 1.
    if (!(charAtIs(text, 3, ':') && charAtIs(text, 6, ':')))
        return 0;
    // A field that fails TryStrToInt32 gives 255, which tells this case apart from a text that has
    // no time at all.
    if (!(fieldIsInt(text, 1) && fieldIsInt(text, 4) && fieldIsInt(text, 7)))
        return 255;
    if (charAtIs(text, 9, ','))
        return charAtIs(text, 26, ':') ? 3 : 1;
    if (charAtIs(text, 9, ':'))
        return charAtIs(text, 26, ',') ? 4 : 2;
    return 0;
}

std::string JoinNonEmpty(const std::string& first, const std::string& second, const std::string& separator)
{
    // When both are empty the result is the empty second one.
    if (first.empty())
        return second;
    if (second.empty())
        return first;
    return first + separator + second;
}

std::string CropByRatio(const std::string& text, std::int8_t numerator, std::int8_t denominator, std::int8_t where)
{
    // A zero denominator is rejected here, before the division below.
    if (numerator > denominator || denominator == 0)
        return {};
    const int length = static_cast<int>(text.size());
    // The length is divided before it is multiplied, so rounding cuts first: length 10 with 1/3
    // gives 3.
    const long long count = static_cast<long long>(length / denominator) * numerator;
    if (count > length || count <= 0)
        return {};
    const auto n = static_cast<std::size_t>(count);
    switch (where) {
    case 1: {
        // With length 10 and N 3 the start is 3, so the 1-based characters 3 to 5 are taken. When
        // N is the whole length the start is 0 and is raised to 1.
        const auto start = static_cast<std::size_t>((length - count) / 2);
        return copyAt(text, start < 1 ? 1 : start, n);
    }
    case 2:
        return text.substr(text.size() - n);
    default:
        return text.substr(0, n);
    }
}

std::string KeyToRussianLetter(std::uint16_t key)
{
    // Letters on the keys A..Z: фисвуапршолдьтщзйкыегмцчня
    static constexpr std::string_view onLetterKeys =
        "\xF4\xE8\xF1\xE2\xF3\xE0\xEF\xF0\xF8\xEE\xEB\xE4\xFC\xF2\xF9\xE7\xE9\xEA\xFB\xE5\xE3\xEC\xF6\xF7\xED\xFF";
    // Keys 65 to 90 index the 26-entry table by key - 65, so key 65 takes the table's first byte.
    if (key >= 65 && key <= 90)
        return std::string(1, onLetterKeys[key - 65]);
    switch (key) {
    case 186:
        return "\xE6"; // ж
    case 188:
        return "\xE1"; // б
    case 190:
        return "\xFE"; // ю
    case 192:
        return "\xB8"; // ё
    case 219:
        return "\xF5"; // х
    case 221:
        return "\xFA"; // ъ
    case 222:
        return "\xFD"; // э
    default:
        return {};
    }
}
