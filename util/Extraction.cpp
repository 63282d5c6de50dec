/*
 * Cuts pieces out of texts at characters or substrings, and compares texts byte by byte after
 * folding. The cut routines find positions with find/rfind and copy with substr. The numbered and
 * between variants share afterNth, which walks the occurrences from the front. The two comparisons
 * share compareFolded, which folds each byte with FoldChar. No state is kept between calls.
 */
#include "util/Extraction.h"

#include "util/Case.h"

#include <algorithm>

namespace {

// Byte order of the folded texts over their first `length` characters.
int compareFolded(const std::string& first, const std::string& second, std::size_t length)
{
    // Bytes are compared as unsigned, so bytes above 127 (the Cyrillic letters of windows-1251)
    // sort after ASCII rather than below it. Callers keep `length` within both texts.
    for (std::size_t i = 0; i < length; ++i) {
        const auto ua = static_cast<unsigned char>(FoldChar(first[i]));
        const auto ub = static_cast<unsigned char>(FoldChar(second[i]));
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    return 0;
}

// Position just past the n-th occurrence of c, or npos.
std::size_t afterNth(const std::string& s, char c, std::int8_t n)
{
    if (n < 1)
        return std::string::npos;
    std::size_t pos = 0;
    // Each search starts just past the previous find: "a.b.c" with '.' and n = 2 finds 1, then 3,
    // and returns 4.
    for (int seen = 0; seen < n; ++seen) {
        const std::size_t found = s.find(c, pos);
        if (found == std::string::npos)
            return std::string::npos;
        pos = found + 1;
    }
    return pos;
}

} // namespace

int CompareTextRu(const std::string& first, const std::string& second)
{
    if (first.size() != second.size())
        return first.size() < second.size() ? -1 : 1;
    // Both sizes are equal here, so every byte of both texts is compared.
    return compareFolded(first, second, first.size());
}

int CompareTextRuN(const std::string& first, const std::string& second, int count)
{
    const std::size_t limit = count > 0 ? static_cast<std::size_t>(count) : 0;
    // A count of 0 or below makes the length 0, and the loop then returns 0 at once.
    return compareFolded(first, second, std::min({limit, first.size(), second.size()}));
}

std::string CopyBeforeChar(const std::string& s, char c)
{
    return s.substr(0, s.find(c));
}

std::string CopyBeforeNthChar(const std::string& s, char c, std::int8_t n)
{
    const std::size_t after = afterNth(s, c, n);
    // after - 1 is the n-th `c` itself: "a.b.c" with n = 2 gives 4, then "a.b".
    return after == std::string::npos ? s : s.substr(0, after - 1);
}

std::string CopyBeforeSubstr(const std::string& s, const std::string& sub)
{
    if (sub.empty())
        return {};
    const std::size_t found = s.find(sub);
    return found == std::string::npos ? std::string() : s.substr(0, found);
}

std::string CopyAfterLastChar(const std::string& s, char c)
{
    const std::size_t found = s.rfind(c);
    return found == std::string::npos ? s : s.substr(found + 1);
}

std::string CopyBeforeLastChar(const std::string& s, char c)
{
    const std::size_t found = s.rfind(c);
    return found == std::string::npos ? std::string() : s.substr(0, found);
}

std::string CopyBeforeLastCharBack(const std::string& s, char c)
{
    return CopyBeforeLastChar(s, c);
}

std::string CopyAfterChar(const std::string& s, char c)
{
    return CopyAfterNthChar(s, c, 1);
}

std::string CopyAfterNthChar(const std::string& s, char c, std::int8_t n)
{
    const std::size_t after = afterNth(s, c, n);
    return after == std::string::npos ? std::string() : s.substr(after);
}

std::string CopyAfterSubstr(const std::string& s, const std::string& sub)
{
    if (sub.empty())
        return {};
    const std::size_t found = s.find(sub);
    return found == std::string::npos ? std::string() : s.substr(found + sub.size());
}

std::string CopyBetweenChars(const std::string& s, char open, char close)
{
    return CopyBetweenNthChar(s, open, close, 1);
}

std::string CopyBetweenNthChar(const std::string& s, char open, char close, std::int8_t n)
{
    const std::size_t start = afterNth(s, open, n);
    if (start == std::string::npos)
        return {};
    // The close is searched for only from `start`, so a close that stands before the open is
    // skipped.
    const std::size_t end = s.find(close, start);
    return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string CopyBetweenToNthChar(const std::string& s, char open, char close, std::int8_t n)
{
    const std::size_t start = afterNth(s, open, 1);
    if (start == std::string::npos)
        return {};
    // Fewer than n closes (or n below 1) runs to the end.
    std::size_t end = std::string::npos;
    if (n >= 1) {
        std::size_t pos = start;
        // For "(a)b)c" with n = 2, the closes are found at 2 and then at 4, and the result is
        // "a)b".
        for (int seen = 0; seen < n; ++seen) {
            end = s.find(close, pos);
            if (end == std::string::npos)
                break;
            pos = end + 1;
        }
    }
    return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string CopyBetweenCharsBack(const std::string& s, char open, char close)
{
    const std::size_t end = s.rfind(close);
    if (end == std::string::npos)
        return {};
    // A close at position 0 has nothing before it. Without this check, end - 1 would wrap round to
    // npos and rfind would search the whole text.
    if (end == 0)
        return {};
    const std::size_t openPos = s.rfind(open, end - 1);
    const std::size_t start = openPos == std::string::npos ? 0 : openPos + 1;
    return s.substr(start, end - start);
}

bool MaskListHasExt(const std::string& maskList, const std::string& ext)
{
    // Tokens are read from the end; the characters before the first delimiter are never compared.
    std::size_t tokenEnd = maskList.size();
    // For "*.txt;*.htm" and "htm", the '.' at 7 compares [8, 11), which is "htm", and so gives
    // true. At each delimiter, tokenEnd then moves down to it.
    for (std::size_t i = maskList.size(); i-- > 0;) {
        const char c = maskList[i];
        if (c == '.' || c == ';' || c == ' ' || c == '*') {
            if (maskList.compare(i + 1, tokenEnd - i - 1, ext) == 0)
                return true;
            tokenEnd = i;
        }
    }
    return false;
}
