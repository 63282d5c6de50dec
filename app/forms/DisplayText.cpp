/*
 * Decodes stored bytes for display. A cell that is valid UTF-8 as a whole is read as UTF-8; any
 * other cell is mapped byte by byte through a 256-entry windows-1251 table.
 */
#include "app/forms/DisplayText.h"

#include "app/core/StoredText.h"

#include "util/CodePageConversion.h"

bool IsValidUtf8(std::string_view bytes)
{
    return IsUtf8Text(bytes);
}

QString Windows1251ToQString(std::string_view bytes)
{
    const auto& table = Windows1251Utf16Table();
    // Each byte gives exactly one UTF-16 unit, so the string is sized to the byte count and filled
    // in place; empty input gives an empty string.
    QString result(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = result.data();
    for (const char ch : bytes) {
        *out++ = QChar(table[static_cast<unsigned char>(ch)]);
    }
    return result;
}

QString DefaultDisplayText(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return Windows1251ToQString(bytes);
}
