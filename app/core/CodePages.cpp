/*
 * Maps each numbered coding mode onto a source and a target code page for ConvertCodePage. Reads
 * single lines, converted by a mode, from either list type. Gives, for each mode, the mode that
 * undoes it.
 */
#include "app/core/CodePages.h"

#include "util/CodePageConversion.h"
#include "util/TextFiles.h"

#include <string>

std::string ConvertCoding(std::string_view text, int mode)
{
    using P = TCodePage;
    switch (mode) {
    case cmWin1251ToUtf8:
    case cmDefaultInterface:
        return ConvertCodePage(text, P::Windows1251, P::Utf8);
    case cmKoi8rToUtf8:
        return ConvertCodePage(text, P::Koi8r, P::Utf8);
    case cmWin1251ToKoi8r:
        return ConvertCodePage(text, P::Windows1251, P::Koi8r);
    case cmKoi8rToWin1251:
        return ConvertCodePage(text, P::Koi8r, P::Windows1251);
    case cmUtf8ToKoi8r:
        return ConvertCodePage(text, P::Utf8, P::Koi8r);
    case cmUtf8ToWin1251:
        return ConvertCodePage(text, P::Utf8, P::Windows1251);
    default:
        return std::string(text);
    }
}

namespace {

template <class Lines>
std::string convertedLine(const Lines* list, int index, int mode)
{
    // The sign test comes before the cast, so a negative index cannot wrap to a huge unsigned
    // value.
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size())
        return {};
    return ConvertCoding((*list)[static_cast<size_t>(index)], mode);
}

} // namespace

std::string GetConvertedLine(const std::vector<std::string>* list, int index, int mode)
{
    return convertedLine(list, index, mode);
}

std::string GetConvertedLine(const TTextLines* list, int index, int mode)
{
    return convertedLine(list, index, mode);
}

int InverseCodingMode(int mode)
{
    switch (mode) {
    // Modes 1 and 4 both invert to 11, and 11 inverts to 1, so inverting 4 twice gives 1; both
    // modes still convert the same way.
    case cmWin1251ToUtf8:
    case cmDefaultInterface:
        return cmUtf8ToWin1251;
    case cmKoi8rToUtf8:
        return cmUtf8ToKoi8r;
    case cmWin1251ToKoi8r:
        return cmKoi8rToWin1251;
    case cmKoi8rToWin1251:
        return cmWin1251ToKoi8r;
    case cmUtf8ToKoi8r:
        return cmKoi8rToUtf8;
    case cmUtf8ToWin1251:
        return cmWin1251ToUtf8;
    default:
        return cmNone;
    }
}
