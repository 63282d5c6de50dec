/*
 * Edits blanks, delimiters, tags and single characters in byte strings; each edit returns a new
 * string and leaves its input as it was. SpaceAfterPunctuation and SpaceAfterDelims share one walk
 * that inserts a blank after a mark. SpaceAfterDelimsEx has its own walk, adding rules for web
 * addresses, initials and digit groups, and uses PosText to find the address. ReplaceAll and
 * ReplaceWholeWord search through a Finder, which may fold both texts with LowerCaseRu, and copy
 * the unmatched parts from the original text. That works only because folding leaves every
 * position where it was.
 */
#include "util/Spacing.h"

#include "util/Case.h"
#include "util/Searching.h"

#include <algorithm>

namespace {

bool isIn(char c, std::string_view set)
{
    return set.find(c) != std::string_view::npos;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Shared walk of SpaceAfterPunctuation and SpaceAfterDelims: a blank after each mark
// that has at least two characters after it, unless the next one keeps it out.
std::string spaceAfterMarks(const std::string& text, std::string_view marks, std::string_view keepOut)
{
    std::string result;
    // The extra quarter is only a guess at how many blanks will be added; the string grows past it
    // if needed.
    result.reserve(text.size() + text.size() / 4);
    const std::size_t length = text.size();
    // Example with "!": "a!bc" becomes "a! bc", while "a!b" stays as it is, because only one
    // character follows the mark.
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        result += c;
        // i is 0-based: the 1-based rule "position < L - 1" is i + 2 < L.
        if (isIn(c, marks) && i + 2 < length && !isIn(text[i + 1], keepOut))
            result += ' ';
    }
    return result;
}

// Finds occurrences of `pattern` in `text` from `from` on, optionally ignoring case
// the way PosText does (both sides folded with LowerCaseRu, which keeps positions).
class Finder {
public:
    // Both texts are copied, folded or not, so find always searches texts owned by the Finder.
    Finder(const std::string& pattern, const std::string& text, bool ignoreCase)
        : pattern_(ignoreCase ? LowerCaseRu(pattern) : pattern),
          text_(ignoreCase ? LowerCaseRu(text) : text)
    {
    }
    std::size_t find(std::size_t from) const { return text_.find(pattern_, from); }

private:
    std::string pattern_;
    std::string text_;
};

} // namespace

std::string SpaceAfterPunctuation(const std::string& text)
{
    static constexpr std::string_view marks = "!),?]";
    // The marks themselves are in the kept-out set, so a run such as "?!" gets one blank, after
    // its last mark: "?!x y" becomes "?! x y".
    static constexpr std::string_view keepOut = " .!),?]";
    return spaceAfterMarks(text, marks, keepOut);
}

std::string SpaceAfterDelims(const std::string& text, const std::string& delimiters)
{
    // Blanks, points and line breaks after a delimiter, and another delimiter, keep the blank out.
    const std::string keepOut = " .\n\r" + delimiters;
    return spaceAfterMarks(text, delimiters, keepOut);
}

std::string SpaceAfterDelimsEx(const std::string& text, const std::string& delimiters,
                               const std::string& followSet, int mode)
{
    // Any mode other than 1 or 2 acts as mode 0.
    if (mode != 1 && mode != 2)
        mode = 0;
    std::string follow = followSet;
    // A point after a delimiter always keeps the blank out, whatever `followSet` holds.
    if (follow.find('.') == std::string::npos)
        follow += '.';

    const std::size_t length = text.size();
    std::string result;
    result.reserve(length + length / 4);
    std::size_t start = 0; // 0-based index where the walk begins
    if (mode != 0) {
        // A web address is left alone up to the first blank after it.
        const int protocol = PosText("tp://", text);
        const int www = PosText("www", text);
        const int address = std::max(protocol, www);
        if (address > 0) {
            const std::size_t blank = text.find(' ', static_cast<std::size_t>(address));
            // An address with no blank after it leaves the whole text unchanged.
            if (blank == std::string::npos)
                return text;
            // Everything up to and including that blank is copied as it is.
            result.append(text, 0, blank + 1);
            start = blank + 1;
        }
    }

    for (std::size_t index = start; index < length; ++index) {
        const char c = text[index];
        result += c;
        if (!isIn(c, delimiters))
            continue;
        const std::size_t i = index + 1; // 1-based position, as the rules are stated
        // Modes 0 and 1 look only at delimiters with at least two characters after them; mode 2
        // also looks at one with exactly one character after it.
        const bool lookedAt = i + 1 < length || (mode == 2 && i + 1 == length);
        if (!lookedAt)
            continue;
        const char next = text[index + 1];
        if (next == ' ' || next == '\n' || next == '\r' || isIn(next, follow))
            continue;
        if (mode != 0) {
            // A delimiter that ends a one-character word gets no blank. If "." is a delimiter,
            // "A.B.Smith" stays whole: the first point is at position 2, and the second has a
            // point two characters before it.
            const bool closesInitial = i == 2 || (i > 2 && (text[index - 2] == ' ' || text[index - 2] == '.'));
            if (closesInitial)
                continue;
            // A delimiter between two digits, as in "12,5", keeps the number whole.
            if (i > 2 && i + 1 < length && isDigit(text[index - 1]) && isDigit(next))
                continue;
        }
        result += ' ';
    }
    return result;
}

std::string RemoveSpaceBeforeDelims(const std::string& text, const std::string& delimiters)
{
    std::string result;
    result.reserve(text.size());
    if (text.empty())
        return result;
    const std::size_t last = text.size() - 1;
    // A blank is dropped when a blank, point, line break or delimiter follows it. A run of blanks
    // therefore shrinks to its last blank ("a  b" gives "a b"), and a run before a delimiter
    // vanishes.
    for (std::size_t i = 0; i < last; ++i) {
        const char c = text[i];
        if (c == ' ') {
            const char next = text[i + 1];
            if (next == ' ' || next == '.' || next == '\n' || next == '\r' || isIn(next, delimiters))
                continue;
        }
        result += c;
    }
    // The last character has nothing after it to check, so it is kept unless it is a blank or a
    // zero byte.
    if (text[last] != ' ' && text[last] != '\0')
        result += text[last];
    return result;
}

bool EndsWithDelimiter(const std::string& text, const std::string& delimiters)
{
    if (text.empty())
        return false;
    const char last = text.back();
    // A point always counts, even when `delimiters` does not contain it.
    return last == '.' || isIn(last, delimiters);
}

std::string CollapseChar(const std::string& text, char c)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each run of `c` shrinks to its first character: "a,,,b" with "," gives "a,b".
        if (text[i] == c && i > 0 && text[i - 1] == c)
            continue;
        result += text[i];
    }
    return result;
}

std::string CollapseSpaces(const std::string& text)
{
    return CollapseChar(text, ' ');
}

std::string RemoveChar(const std::string& text, char c)
{
    std::string result;
    result.reserve(text.size());
    for (char ch : text)
        if (ch != c)
            result += ch;
    return result;
}

std::string RemoveSpaces(const std::string& text)
{
    return RemoveChar(text, ' ');
}

std::string RemoveQuotes(const std::string& text)
{
    return RemoveChar(text, '"');
}

std::string TrimCharOnce(const std::string& text, char c)
{
    if (text.size() == 1 && text[0] == c)
        return {};
    std::size_t begin = 0;
    std::size_t end = text.size();
    // At most one `c` is taken from each end, and "cc" gives an empty text.
    if (end > 0 && text[0] == c)
        begin = 1;
    if (end > begin && text[end - 1] == c)
        --end;
    return text.substr(begin, end - begin);
}

std::string TrimChar(const std::string& text, char c)
{
    // Whole runs of `c` go from both ends; a text made only of `c` gives an empty text.
    const std::size_t begin = text.find_first_not_of(c);
    if (begin == std::string::npos)
        return {};
    const std::size_t end = text.find_last_not_of(c);
    return text.substr(begin, end - begin + 1);
}

std::string TrimCharTwin(const std::string& text, char c)
{
    return TrimChar(text, c);
}

std::string TrimLeadingDashes(const std::string& text)
{
    // Dashes, blanks and underscores in any mix are taken off the start only.
    const std::size_t begin = text.find_first_not_of("- _");
    return begin == std::string::npos ? std::string() : text.substr(begin);
}

std::string TrimDelims(const std::string& text, const std::string& delimiters)
{
    // Any character of `delimiters` counts at either end; with empty delimiters a non-empty text
    // stays whole.
    const std::size_t begin = text.find_first_not_of(delimiters);
    if (begin == std::string::npos)
        return {};
    const std::size_t end = text.find_last_not_of(delimiters);
    return text.substr(begin, end - begin + 1);
}

std::string DeleteSubstr(const std::string& substring, const std::string& text)
{
    if (substring.empty())
        return text;
    // Only the first occurrence goes, matched with exact case.
    const std::size_t found = text.find(substring);
    if (found == std::string::npos)
        return text;
    return text.substr(0, found) + text.substr(found + substring.size());
}

std::string ControlsToSpaces(const std::string& text)
{
    std::string result(text);
    // Each control character becomes one blank, so the length stays the same.
    for (char& c : result)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return result;
}

std::string StripTags(const std::string& text)
{
    // One pass does what repeated removal of the first tag does: the text kept before
    // a removed tag never holds a "<", so the next tag is always further on.
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('<', pos);
        if (open == std::string::npos)
            break;
        const std::size_t close = text.find('>', open + 1);
        // Example: "a<b>c<d" gives "ac<d". A "<" without a later ">" stops the stripping, and it
        // stays in the result together with everything after it.
        if (close == std::string::npos)
            break;
        result.append(text, pos, open - pos);
        pos = close + 1;
    }
    result.append(text, pos, std::string::npos);
    return result;
}

std::string ReplaceYo(const std::string& text)
{
    std::string result(text);
    // The two bytes are swapped one for one in place, so the length and all positions stay the
    // same.
    for (char& c : result) {
        if (c == '\xB8')
            c = '\xE5';
        else if (c == '\xA8')
            c = '\xC5';
    }
    return result;
}

std::string ReplaceChar(char oldChar, char newChar, const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        if (c == oldChar)
            c = newChar;
    return result;
}

std::string ReplaceAll(const std::string& oldSubstr, const std::string& newSubstr, const std::string& text,
                       bool ignoreCase)
{
    if (oldSubstr.empty())
        return text;
    const Finder finder(oldSubstr, text, ignoreCase);
    std::string result;
    std::size_t rest = 0;
    // Positions found in the folded copy are used on the original text, so unmatched parts keep
    // their own case. The search resumes past each replaced occurrence, so the inserted text is
    // never searched again.
    for (std::size_t found = finder.find(rest); found != std::string::npos; found = finder.find(rest)) {
        result.append(text, rest, found - rest);
        result += newSubstr;
        rest = found + oldSubstr.size();
    }
    result.append(text, rest, std::string::npos);
    return result;
}

std::string ReplaceWholeWord(const std::string& oldSubstr, const std::string& newSubstr, const std::string& text,
                             bool ignoreCase)
{
    if (oldSubstr.empty())
        return text;
    const Finder finder(oldSubstr, text, ignoreCase);
    std::string result;
    std::size_t rest = 0;
    for (std::size_t found = finder.find(rest); found != std::string::npos; found = finder.find(rest)) {
        const std::size_t end = found + oldSubstr.size();
        // Boundaries are judged within the rest: its first character always starts a word.
        const bool startsWord = found == rest || isIn(text[found - 1], WordSeparatorsReplace);
        // The end of the text counts as a word boundary.
        const bool endsWord = end == text.size() || isIn(text[end], WordSeparatorsReplace);
        result.append(text, rest, found - rest);
        // A match that is not a whole word is still skipped over, so the next search starts after
        // it.
        result += (startsWord && endsWord) ? newSubstr : oldSubstr;
        rest = end;
    }
    result.append(text, rest, std::string::npos);
    return result;
}
