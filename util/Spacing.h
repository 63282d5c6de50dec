// Tidying windows-1251 texts: blanks around punctuation, collapsing, trimming,
// removing and replacing. Replace and delete routines take the pattern first.
#pragma once

#include <string>
#include <string_view>

// Characters that bound a whole word for ReplaceWholeWord.
inline constexpr std::string_view WordSeparatorsReplace = " .,:;?!$%#*-=+'\"()[]{}0123456789\n\r";

// Adds a blank after "!", ")", ",", "?" or "]" when two or more characters follow it and
// the next is not a blank, "." or another of them: "a,bc" gives "a, bc", "a,b" stays.
std::string SpaceAfterPunctuation(const std::string& text);
// The same with the caller's delimiters; no blank before a blank, ".", a delimiter, LF or CR.
std::string SpaceAfterDelims(const std::string& text, const std::string& delimiters);
// As SpaceAfterDelims with a follow set (always holding ".") that keeps the blank out.
// Modes 1 and 2 leave a web address ("www", "tp://") up to its blank alone, and initials
// ("И.И.Петров") and numbers ("12,30") whole; mode 2 also looks at the second-last
// character. Other modes act as mode 0.
std::string SpaceAfterDelimsEx(const std::string& text, const std::string& delimiters,
                               const std::string& followSet, int mode);
// Drops a blank before a blank, ".", a delimiter, LF or CR, and every trailing blank (or
// NUL): a run of blanks shrinks to its last one or vanishes before a delimiter.
std::string RemoveSpaceBeforeDelims(const std::string& text, const std::string& delimiters);
// Whether the last character is "." or a delimiter; false for an empty text.
bool EndsWithDelimiter(const std::string& text, const std::string& delimiters);

// Each run of `c` becomes one `c`; nothing is trimmed.
std::string CollapseChar(const std::string& text, char c);
// CollapseChar with the blank: "a   b   " gives "a b ".
std::string CollapseSpaces(const std::string& text);
// The text without any `c`.
std::string RemoveChar(const std::string& text, char c);
// The text without blanks (tabs stay).
std::string RemoveSpaces(const std::string& text);
// The text without double quotes (apostrophes stay).
std::string RemoveQuotes(const std::string& text);
// Takes at most one `c` off each end: "  a  " gives " a ", and "x" or "xx" at "x" give "".
std::string TrimCharOnce(const std::string& text, char c);
// Takes every `c` off both ends; a text of nothing but `c` becomes empty.
std::string TrimChar(const std::string& text, char c);
// Identical to TrimChar.
std::string TrimCharTwin(const std::string& text, char c);
// Drops the leading run of "-", blanks and "_"; the end of the text is untouched.
std::string TrimLeadingDashes(const std::string& text);
// Drops the leading and trailing delimiters; a text of only delimiters becomes empty.
std::string TrimDelims(const std::string& text, const std::string& delimiters);
// The text without the first exact occurrence of the substring (note: the substring
// comes first); later ones stay. No occurrence or an empty substring: the text as it is.
std::string DeleteSubstr(const std::string& substring, const std::string& text);
// Each tab, LF and CR becomes one blank; nothing is collapsed.
std::string ControlsToSpaces(const std::string& text);
// Removes each "<...>" from the first "<" to the first ">" after it. A ">" before any "<"
// stays, and so does a "<" without a ">" after it, with all that follows ("a<b>c<d" gives "ac<d").
std::string StripTags(const std::string& text);

// "ё" becomes "е" and "Ё" becomes "Е"; case is kept.
std::string ReplaceYo(const std::string& text);
// Every `oldChar` becomes `newChar` (the characters come before the text).
std::string ReplaceChar(char oldChar, char newChar, const std::string& text);
// Replaces every non-overlapping occurrence, left to right; the inserted text is never
// searched again ("aaa" with "aa" -> "b" gives "ba"). ignoreCase searches with PosText.
// An empty old substring changes nothing.
std::string ReplaceAll(const std::string& oldSubstr, const std::string& newSubstr, const std::string& text,
                       bool ignoreCase);
// As ReplaceAll, only where both ends of the occurrence touch WordSeparatorsReplace or an
// end of the rest searched ("abab", "ab" -> "X" gives "abX"). A skipped occurrence is
// written back as `oldSubstr` itself, so with ignoreCase "bobCat" becomes "bobcat".
std::string ReplaceWholeWord(const std::string& oldSubstr, const std::string& newSubstr, const std::string& text,
                             bool ignoreCase);
