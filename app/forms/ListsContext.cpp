/*
 * Converts between the bytes a coding mode produces and the strings the interface shows, and reads
 * language files into lines. CodedTextToUi decodes by the coding a mode ends in, and UiToCodedText
 * encodes back to that same coding, so a text passed through both with one mode keeps its letters.
 * ReadLanguageLines tells a missing file from one that exists but could not be read.
 */
#include "app/forms/ListsContext.h"

#include "app/core/CodePages.h"
#include "app/core/StoredText.h"
#include "util/TextFiles.h"

#include <filesystem>
#include <system_error>

namespace {

QString Utf8ToQString(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

QString CodedTextToUi(const std::string& bytes, int mode)
{
    switch (mode) {
    case cmWin1251ToUtf8:
    case cmKoi8rToUtf8:
    case cmDefaultInterface:
        return Utf8ToQString(bytes);
    case cmWin1251ToKoi8r:
    case cmUtf8ToKoi8r:
        // These modes leave KOI8-R bytes, so they are first turned into UTF-8; e.g. cmUtf8ToKoi8r
        // output is read back through cmKoi8rToUtf8.
        return Utf8ToQString(ConvertCoding(bytes, cmKoi8rToUtf8));
    case cmKoi8rToWin1251:
    case cmUtf8ToWin1251:
        return Utf8ToQString(ConvertCoding(bytes, cmWin1251ToUtf8));
    default:
        // Any mode not listed, including no conversion, hands the bytes to StoredTextToUtf8 to
        // decide their coding.
        return Utf8ToQString(StoredTextToUtf8(bytes));
    }
}

std::string UiToCodedText(const QString& text, int mode)
{
    // QString::toStdString yields UTF-8, which the default case returns unchanged.
    const std::string utf8 = text.toStdString();
    switch (mode) {
    case cmWin1251ToKoi8r:
    case cmUtf8ToKoi8r:
        return ConvertCoding(utf8, cmUtf8ToKoi8r);
    case cmKoi8rToWin1251:
    case cmUtf8ToWin1251:
        return ConvertCoding(utf8, cmUtf8ToWin1251);
    default:
        return utf8;
    }
}

QString TLanguageLines::Line(int index, int mode) const
{
    return CodedTextToUi(GetConvertedLine(&Lines, index, mode), mode);
}

std::string LanguageFilePath(const std::string& directory, const std::string& language)
{
    // No separator is inserted: "lang/" and "en" give "lang/en.lng", but "lang" gives
    // "langen.lng".
    return directory + language + ".lng";
}

TLanguageLines ReadLanguageLines(const std::string& fileName)
{
    TLanguageLines result;
    if (!FileExists(fileName))
        return result;
    result.Exists = true;
    if (!ReadTextLines(fileName, result.Lines)) {
        // Lines from a partial read are dropped, so a failed read always leaves Count() at 0 with
        // ReadFailed set.
        result.Lines.clear();
        result.ReadFailed = true;
    }
    return result;
}
