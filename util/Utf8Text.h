// The UTF-8 check shared by the table component and the stored-text rule, and
// the case fold of UTF-8 texts.
#pragma once

#include <string>
#include <string_view>

// Only bytes below 128: the same text in every code page the program reads.
bool IsAsciiText(std::string_view text);
// Valid UTF-8 (ASCII included): no overlong forms, surrogates or code points past U+10FFFF.
bool IsUtf8Text(std::string_view text);

// Appends `text` with A..Z, А..Я and "Ё" lower-cased (to "ё"; with `yoAsYe`,
// "ё" and "Ё" to "е"); every other character as it is.
void AppendFoldedUtf8(std::string& out, std::string_view text, bool yoAsYe = false);

// Lower-cases the Latin and Russian letters (and "Ё") of `text` into `out`, in the
// text's own encoding: UTF-8 when it is valid UTF-8, else windows-1251. With
// `yoAsYe`, "ё" and "Ё" fold to "е" as well.
void FoldLetterCaseInto(std::string& out, std::string_view text, bool yoAsYe = false);
// The same with the encoding given: UTF-8 when `utf8`, else windows-1251. For texts
// whose encoding is decided for a whole file rather than text by text.
void FoldLetterCaseAsInto(std::string& out, std::string_view text, bool utf8, bool yoAsYe = false);
