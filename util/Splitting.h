// Between a windows-1251 text and a caller-owned list of texts. The split routines
// append to the list and never clear it; counts they return are of the whole list.
#pragma once

#include <string>
#include <vector>

// Whether some item contains the text by PosText (case and "ё"/"е" ignored); an empty
// text is found nowhere.
bool ListContainsText(const std::string& text, const std::vector<std::string>& list);
// Whether some item of the first list is contained (ListContainsText) in an item of the second.
bool ListsOverlap(const std::vector<std::string>& first, const std::vector<std::string>& second);
// 0 when the separator does not occur, even in a non-empty text; else the separators, plus
// 1 when text follows the last: "a,b,c" 3, "a,b," 2, "abc" 0.
int CountFields(const std::string& text, char separator);

// The items with the separator between them, none after the last; empty for no items.
std::string JoinLines(const std::vector<std::string>& list, const std::string& separator);
// Identical to JoinLines.
std::string JoinLinesTwin(const std::vector<std::string>& list, const std::string& separator);
// A negative start index counts as 0.
std::string JoinLinesFrom(const std::vector<std::string>& list, int startIndex, const std::string& separator);

// Appends every part, empty ones included (n separators give n + 1 parts). Without a
// separator appends the whole text, even an empty one, and returns 1, or 0 for an empty text.
int SplitByChar(const std::string& text, char separator, std::vector<std::string>& list);
// Splits at the separator (PosText with ignoreCase); parts that are empty or one blank are
// skipped, but the last remainder is always appended. Without an occurrence (or with an
// empty separator) appends the whole text and returns 0.
int SplitByStr(const std::string& text, const std::string& separator, std::vector<std::string>& list,
               bool ignoreCase);
// Identical to SplitByStr.
int SplitByStrTwin(const std::string& text, const std::string& separator, std::vector<std::string>& list,
                   bool ignoreCase);
// Splits at a separator of two halves joined by a blank ("</p> <p>"), each part keeping
// its half: "a</p> <p>b" gives "a</p>" and "<p>b". A separator without two halves, or
// absent from the text, appends the whole text and returns 0.
int SplitBySplitPair(const std::string& text, const std::string& pairSeparator, std::vector<std::string>& list,
                     bool ignoreCase);
// Both delete every item shorter than two characters afterwards, old items included.
void SplitWords(const std::string& text, std::vector<std::string>& list);
// SplitWords with the given delimiter set in place of WordSeparators.
void SplitWordsDelims(const std::string& text, const std::string& delimiters, std::vector<std::string>& list);

// The first value of a name=value file, but its last line, that contains the text
// ignoring case. Throws std::runtime_error when the file cannot be read.
std::string FindValueContaining(const std::string& text, const std::string& fileName);
