// Tidying windows-1251 texts: blanks around punctuation, collapsing, trimming,
// removing and replacing. Replace and delete routines take the pattern first.
#pragma once

#include <string>
#include <string_view>

// Characters that bound a whole word for ReplaceWholeWord.
inline constexpr std::string_view WordSeparatorsReplace = " .,:;?!$%#*-=+'\"()[]{}0123456789\n\r";

std::string SpaceAfterPunctuation(const std::string& text);
std::string SpaceAfterDelims(const std::string& text, const std::string& delimiters);
std::string SpaceAfterDelimsEx(const std::string& text, const std::string& delimiters,
                               const std::string& followSet, int mode);
std::string RemoveSpaceBeforeDelims(const std::string& text, const std::string& delimiters);
bool EndsWithDelimiter(const std::string& text, const std::string& delimiters);

std::string CollapseChar(const std::string& text, char c);
std::string CollapseSpaces(const std::string& text);
std::string RemoveChar(const std::string& text, char c);
std::string RemoveSpaces(const std::string& text);
std::string RemoveQuotes(const std::string& text);
std::string TrimCharOnce(const std::string& text, char c);
std::string TrimChar(const std::string& text, char c);
std::string TrimCharTwin(const std::string& text, char c);
std::string TrimLeadingDashes(const std::string& text);
std::string TrimDelims(const std::string& text, const std::string& delimiters);
std::string DeleteSubstr(const std::string& substring, const std::string& text);
std::string ControlsToSpaces(const std::string& text);
std::string StripTags(const std::string& text);

std::string ReplaceYo(const std::string& text);
std::string ReplaceChar(char oldChar, char newChar, const std::string& text);
std::string ReplaceAll(const std::string& oldSubstr, const std::string& newSubstr,
                       const std::string& text, bool ignoreCase);
std::string ReplaceWholeWord(const std::string& oldSubstr, const std::string& newSubstr,
                             const std::string& text, bool ignoreCase);
