// Conversion between windows-1251, KOI8-R and UTF-8 by the published
// mappings (glibc's iconv), the one place that knows them. Characters the
// target lacks, malformed sequences and a sequence cut at the end are
// dropped; the rest is converted. One pass over the text: the mappings are
// tables made once from iconv.
#pragma once

#include <string>
#include <string_view>

enum class TCodePage { Windows1251, Koi8r, Utf8 };

// Windows-1251 and KOI8-R convert to each other through their characters.
// Equal pages, or UTF-8 to UTF-8, give the text unchanged.
std::string ConvertCodePage(std::string_view text, TCodePage from, TCodePage to);
