// Case-insensitive comparison and cutting pieces out of windows-1251 texts.
// The cut routines take the text first; they compare bytes exactly.
#pragma once

#include <cstdint>
#include <string>

// -1, 0 or 1, ignoring case and "ё"/"е"; but by length first: a shorter text is smaller
// whatever its letters ("b" < "aa"). Equal lengths compare folded bytes.
int CompareTextRu(const std::string& first, const std::string& second);
// The same on the first min(count, both lengths) characters only: a text equals its own
// prefix, and a count of 0 or below gives 0.
int CompareTextRuN(const std::string& first, const std::string& second, int count);

// The text before the first `c`; the whole text when there is none.
std::string CopyBeforeChar(const std::string& s, char c);
// The text before the n-th `c`, the earlier ones kept in it; the whole text when there
// are fewer than n, or n is below 1.
std::string CopyBeforeNthChar(const std::string& s, char c, std::int8_t n);
// The text before the first occurrence; empty when there is none or `sub` is empty.
std::string CopyBeforeSubstr(const std::string& s, const std::string& sub);
// The text after the last `c`; the whole text when there is none.
std::string CopyAfterLastChar(const std::string& s, char c);
// The text before the last `c`; empty when there is none.
std::string CopyBeforeLastChar(const std::string& s, char c);
// The same result as CopyBeforeLastChar, found scanning from the end.
std::string CopyBeforeLastCharBack(const std::string& s, char c);
// The text after the first `c` (later ones kept); empty when there is none.
std::string CopyAfterChar(const std::string& s, char c);
// The text after the n-th `c`; empty when there are fewer than n, or n is below 1.
std::string CopyAfterNthChar(const std::string& s, char c, std::int8_t n);
// The text after the first occurrence; empty when there is none or `sub` is empty.
std::string CopyAfterSubstr(const std::string& s, const std::string& sub);
// The text after the first `open` up to the next `close` (to the end when none follows);
// empty without an `open`. With open == close: the text between the first two.
std::string CopyBetweenChars(const std::string& s, char open, char close);
// As CopyBetweenChars from the n-th `open`; empty when there are fewer, or n is below 1.
std::string CopyBetweenNthChar(const std::string& s, char open, char close, std::int8_t n);
// From the first `open` up to the n-th `close` after it, the earlier closes kept; to the
// end when fewer follow or n is below 1; empty without an `open`.
std::string CopyBetweenToNthChar(const std::string& s, char open, char close, std::int8_t n);
// The text between the last `close` and the nearest `open` before it, from the start when
// no `open` precedes it ("list" of "/home/list.fil"); empty without a `close`.
std::string CopyBetweenCharsBack(const std::string& s, char open, char close);

// Whether a mask list such as "*.txt;*.htm" names the extension (no dot), exactly and
// case-sensitively. Only tokens after one of ".;* " count: "txt;htm" lacks "txt".
bool MaskListHasExt(const std::string& maskList, const std::string& ext);
