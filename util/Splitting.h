// Between a windows-1251 text and a caller-owned list of texts. The split routines
// append to the list and never clear it; counts they return are of the whole list.
#pragma once

#include <string>
#include <vector>

bool ListContainsText(const std::string& text, const std::vector<std::string>& list);
bool ListsOverlap(const std::vector<std::string>& first, const std::vector<std::string>& second);
int CountFields(const std::string& text, char separator);

std::string JoinLines(const std::vector<std::string>& list, const std::string& separator);
std::string JoinLinesTwin(const std::vector<std::string>& list, const std::string& separator);
// A negative start index counts as 0.
std::string JoinLinesFrom(const std::vector<std::string>& list, int startIndex, const std::string& separator);

int SplitByChar(const std::string& text, char separator, std::vector<std::string>& list);
int SplitByStr(const std::string& text, const std::string& separator, std::vector<std::string>& list,
               bool ignoreCase);
int SplitByStrTwin(const std::string& text, const std::string& separator, std::vector<std::string>& list,
                   bool ignoreCase);
int SplitBySplitPair(const std::string& text, const std::string& pairSeparator, std::vector<std::string>& list,
                     bool ignoreCase);
// Both delete every item shorter than two characters afterwards, old items included.
void SplitWords(const std::string& text, std::vector<std::string>& list);
void SplitWordsDelims(const std::string& text, const std::string& delimiters, std::vector<std::string>& list);

// The first value of a name=value file, but its last line, that contains the text
// ignoring case. Throws std::runtime_error when the file cannot be read.
std::string FindValueContaining(const std::string& text, const std::string& fileName);
