/*
 * Moves windows-1251 texts into and out of caller-owned lists of strings: splitting at a
 * character, a substring, a two-half marker or a set of word delimiters, joining from an index,
 * counting fields, and testing items for folded containment. The substring splitters share
 * findSeparator and isSkippedPart, so plain and case-insensitive searches cut the same way and
 * drop the same parts. FindValueContaining reads a name=value file through ReadTextFileLines and
 * searches its values after lowering both sides with LowerCaseRu.
 */
#include "util/Splitting.h"

#include "util/Case.h"
#include "util/DataFiles.h"
#include "util/Searching.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace {

// Position of the first occurrence of `pattern` in `text`, with PosText's folding when asked.
std::size_t findSeparator(const std::string& pattern, const std::string& text, bool ignoreCase)
{
    if (pattern.empty())
        return std::string::npos;
    if (!ignoreCase)
        return text.find(pattern);
    // A positive PosText result is taken as one-based, so 3 means the pattern starts at index 2; 0
    // or below means absent.
    const int pos = PosText(pattern, text);
    return pos > 0 ? static_cast<std::size_t>(pos - 1) : std::string::npos;
}

// A name as the name=value lookup compares it: case ignored, "ё" and "е" still different.
std::string nameKey(const std::string& name)
{
    std::string key(name);
    for (char& c : key)
        c = LowerChar(c);
    return key;
}

bool isSkippedPart(const std::string& part)
{
    // The substring splitters drop these parts: empty ones from adjacent separators, and a lone
    // blank.
    return part.empty() || part == " ";
}

int listCount(const std::vector<std::string>& list)
{
    return static_cast<int>(list.size());
}

void splitWordsAt(const std::string& text, std::string_view delimiters, std::vector<std::string>& list)
{
    std::string word;
    for (char c : text) {
        if (delimiters.find(c) != std::string_view::npos) {
            if (!word.empty())
                list.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        list.push_back(std::move(word));
    // The erase runs over the whole list, so short items the caller had before go too; with a
    // blank delimiter, "a b cd" keeps only "cd".
    std::erase_if(list, [](const std::string& item) { return item.size() < 2; });
}

} // namespace

bool ListContainsText(const std::string& text, const std::vector<std::string>& list)
{
    if (text.empty())
        return false;
    // Folds on the fly: the filter engine asks this for every record, so no copies per item.
    const auto sameFolded = [](char a, char b) { return FoldChar(a) == FoldChar(b); };
    return std::any_of(list.begin(), list.end(), [&](const std::string& item) {
        // Searches for the text inside each item, comparing folded characters; an empty item never
        // contains the non-empty text.
        return std::search(item.begin(), item.end(), text.begin(), text.end(), sameFolded) != item.end();
    });
}

bool ListsOverlap(const std::vector<std::string>& first, const std::vector<std::string>& second)
{
    if (second.empty())
        return false;
    return std::any_of(first.begin(), first.end(),
                       [&](const std::string& item) { return ListContainsText(item, second); });
}

int CountFields(const std::string& text, char separator)
{
    // Finding the last separator first lets a text without one answer 0 without counting;
    // otherwise ",a" has one separator and text after it, giving 2.
    const std::size_t last = text.rfind(separator);
    if (last == std::string::npos)
        return 0;
    const auto separators = static_cast<int>(std::count(text.begin(), text.end(), separator));
    return separators + (last + 1 < text.size() ? 1 : 0);
}

std::string JoinLines(const std::vector<std::string>& list, const std::string& separator)
{
    return JoinLinesFrom(list, 0, separator);
}

std::string JoinLinesTwin(const std::vector<std::string>& list, const std::string& separator)
{
    return JoinLines(list, separator);
}

std::string JoinLinesFrom(const std::vector<std::string>& list, int startIndex, const std::string& separator)
{
    // A start past the end gives an empty text; the separator goes only between items, never
    // before the item at start.
    const std::size_t start = startIndex > 0 ? static_cast<std::size_t>(startIndex) : 0;
    std::string result;
    for (std::size_t i = start; i < list.size(); ++i) {
        if (i > start)
            result += separator;
        result += list[i];
    }
    return result;
}

int SplitByChar(const std::string& text, char separator, std::vector<std::string>& list)
{
    // Without the separator, the text is appended as one part, and the count reflects only this
    // text, not the list.
    if (text.find(separator) == std::string::npos) {
        list.push_back(text);
        return text.empty() ? 0 : 1;
    }
    std::size_t start = 0;
    for (std::size_t found = text.find(separator); found != std::string::npos;
         found = text.find(separator, start)) {
        // Each separator found closes the part before it, and adjacent separators give an empty
        // part: "a,,b" appends "a", "" and "b".
        list.push_back(text.substr(start, found - start));
        start = found + 1;
    }
    list.push_back(text.substr(start));
    return listCount(list);
}

int SplitByStr(const std::string& text, const std::string& separator, std::vector<std::string>& list,
               bool ignoreCase)
{
    // Fold once: LowerCaseRu keeps positions, so searching the folded text is PosText on each rest.
    const std::string haystack = ignoreCase ? LowerCaseRu(text) : text;
    const std::string needle = ignoreCase ? LowerCaseRu(separator) : separator;
    std::size_t found = needle.empty() ? std::string::npos : haystack.find(needle);
    if (found == std::string::npos) {
        list.push_back(text);
        return 0;
    }
    std::size_t start = 0;
    while (found != std::string::npos) {
        // Parts are cut from the original text while positions come from the folded copy, so parts
        // keep their case. "a,,b" with "," appends "a" and "b": the empty middle part is skipped,
        // and the remainder is always kept.
        std::string part = text.substr(start, found - start);
        if (!isSkippedPart(part))
            list.push_back(std::move(part));
        start = found + needle.size();
        found = haystack.find(needle, start);
    }
    list.push_back(text.substr(start));
    return listCount(list);
}

int SplitByStrTwin(const std::string& text, const std::string& separator, std::vector<std::string>& list,
                   bool ignoreCase)
{
    return SplitByStr(text, separator, list, ignoreCase);
}

int SplitBySplitPair(const std::string& text, const std::string& pairSeparator, std::vector<std::string>& list,
                     bool ignoreCase)
{
    std::size_t found = findSeparator(pairSeparator, text, ignoreCase);
    const std::size_t blank = pairSeparator.find(' ');
    if (found == std::string::npos || blank == std::string::npos || blank == 0
        || blank + 1 == pairSeparator.size()) {
        list.push_back(text);
        return 0;
    }
    // The separator splits at its first blank: "</p> <p>" gives the left half "</p>" and the right
    // half "<p>".
    const std::string left = pairSeparator.substr(0, blank);
    const std::string right = pairSeparator.substr(blank + 1);
    // The rest starts again with the right half, so each part keeps both of its marks.
    std::string rest = text;
    while (found != std::string::npos) {
        const std::string part = rest.substr(0, found);
        if (!isSkippedPart(part))
            list.push_back(part + left);
        // For "a</p> <p>b", the part "a" is pushed as "a</p>" and the rest becomes "<p>" + "b";
        // with no further occurrence, "<p>b" is appended last.
        rest = right + rest.substr(found + pairSeparator.size());
        found = findSeparator(pairSeparator, rest, ignoreCase);
    }
    list.push_back(rest);
    return listCount(list);
}

void SplitWords(const std::string& text, std::vector<std::string>& list)
{
    splitWordsAt(text, WordSeparators, list);
}

void SplitWordsDelims(const std::string& text, const std::string& delimiters, std::vector<std::string>& list)
{
    splitWordsAt(text, delimiters, list);
}

std::string FindValueContaining(const std::string& text, const std::string& fileName)
{
    // The file is read before the empty text is checked, so an unreadable file throws even for an
    // empty text, and a file of at most one line yields nothing.
    const std::string wanted = LowerCaseRu(text);
    const TTextLines lines = ReadTextFileLines(fileName);
    if (wanted.empty() || lines.size() < 2)
        return {};
    // A name's value is that of its first line; a later line with the same name adds
    // nothing, because that value was already tested when its line came.
    std::unordered_set<std::string> seenNames;
    // The loop stops before the last line, so that line's value is never returned.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string line(lines[i]);
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        if (!seenNames.insert(nameKey(line.substr(0, eq))).second)
            continue;
        // The value is everything after the first "=", later "=" signs included, and it is
        // returned as written, not lowered.
        const std::string value = line.substr(eq + 1);
        if (LowerCaseRu(value).find(wanted) != std::string::npos)
            return value;
    }
    return {};
}
