#pragma once
// The one rule for the texts the program stores. Bill texts (owners, numbers,
// codes and types as the bill gives them) are windows-1251; names and
// indications are UTF-8. A text is UTF-8 when its bytes are valid UTF-8 (plain
// ASCII is both), otherwise windows-1251. Every case-insensitive comparison of
// stored texts folds them here, by what they really are.

#include "util/Utf8Text.h"

#include <string>
#include <string_view>

enum class TTextEncoding { Utf8, Windows1251 };

TTextEncoding EncodingOf(std::string_view text);

// Lower-cases the Latin and Cyrillic letters of `text` (and "Ё"), in the text's
// own encoding. With `yoAsYe`, "ё" and "Ё" fold to "е" as well.
std::string FoldStoredText(std::string_view text, bool yoAsYe = false);
// The same into a caller's buffer (no allocation once it has grown).
void FoldStoredTextInto(std::string& out, std::string_view text, bool yoAsYe = false);

// The text as UTF-8: valid UTF-8 as it is, anything else decoded from windows-1251.
std::string StoredTextToUtf8(std::string_view text);

// A key that compares equal for two texts exactly when they are the same text
// but for letter case (and "ё"/"е" with `yoAsYe`), whatever encoding each is in.
// It is UTF-8; ASCII-only texts stay cheap.
std::string ComparableKey(std::string_view text, bool yoAsYe = false);
void ComparableKeyInto(std::string& out, std::string_view text, bool yoAsYe = false);

bool SameStoredTextNoCase(std::string_view a, std::string_view b, bool yoAsYe = false);
// True when `needle` occurs in `haystack`, both compared by `ComparableKey`.
bool StoredTextContainsNoCase(std::string_view haystack, std::string_view needle, bool yoAsYe = false);

// A typed bill text (an owner or a number, as UTF-8) in the form bills are
// stored in: windows-1251. Plain ASCII, and a text windows-1251 cannot hold,
// stay as they are.
std::string BillTextBytes(std::string_view utf8);
