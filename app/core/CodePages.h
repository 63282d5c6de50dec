#pragma once
// Code-page conversion by numbered coding mode. No Qt: plain byte strings.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TTextLines;

// Coding modes of `ConvertCoding`.
enum TCodingMode : int {
    cmNone = 0,
    cmWin1251ToUtf8 = 1,
    cmKoi8rToUtf8 = 2,
    cmDefaultInterface = 4, // windows-1251 to UTF-8, the interface's default
    cmWin1251ToKoi8r = 5,
    cmKoi8rToWin1251 = 6,
    cmUtf8ToKoi8r = 10,
    cmUtf8ToWin1251 = 11,
};

// Converts `text` by coding mode: 1 and 4 windows-1251 to UTF-8, 2 KOI8-R to
// UTF-8, 5 windows-1251 to KOI8-R, 6 KOI8-R to windows-1251, 10 UTF-8 to
// KOI8-R, 11 UTF-8 to windows-1251; any other mode returns the text unchanged.
// Characters the target code page lacks (and malformed input sequences) are
// dropped; the rest of the text is converted.
std::string ConvertCoding(std::string_view text, int mode);

// The line at `index` (from 0) converted by `mode`; empty when `list` is null
// or the index is out of range.
std::string GetConvertedLine(const std::vector<std::string>* list, int index, int mode);
std::string GetConvertedLine(const TTextLines* list, int index, int mode);
inline std::string GetConvertedLine(std::nullptr_t, int, int)
{
    return {};
}

// The mode that undoes `mode` (used by `SetInterfaceCoding` for
// `CodingUiToFile`): 1,4→11, 2→10, 5→6, 6→5, 10→2, 11→1, others→0.
int InverseCodingMode(int mode);
