// Conversion between windows-1251, KOI8-R and UTF-8 by the published
// mappings (glibc's iconv), the one place that knows them. Characters the
// target lacks, malformed sequences and a sequence cut at the end are
// dropped; the rest is converted. One pass over the text: the mappings are
// tables made once from iconv.
#pragma once

#include <array>
#include <string>
#include <string_view>

enum class TCodePage { Windows1251, Koi8r, Utf8 };

// Windows-1251 and KOI8-R convert to each other through their characters.
// Equal pages, or UTF-8 to UTF-8, give the text unchanged.
std::string ConvertCodePage(std::string_view text, TCodePage from, TCodePage to);

// One windows-1251 byte's character by the same mapping, for converting cell by
// cell: its UTF-8 (empty for the byte without a character, 0x98) ...
std::string_view Windows1251CharUtf8(unsigned char byte);
// ... and the UTF-16 code unit of each byte, U+FFFD for that byte.
const std::array<char16_t, 256>& Windows1251Utf16Table();
