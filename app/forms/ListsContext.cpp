#include "app/forms/ListsContext.h"

#include "app/core/CodePages.h"
#include "app/forms/DisplayText.h"

#include <filesystem>
#include <system_error>

QString CodedTextToUi(const std::string& bytes, int mode)
{
    switch (mode) {
    case cmWin1251ToUtf8:
    case cmKoi8rToUtf8:
    case cmDefaultInterface:
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    default:
        return Windows1251ToQString(bytes);
    }
}

QString TLanguageLines::Line(int index, int mode) const
{
    return CodedTextToUi(GetConvertedLine(&Lines, index, mode), mode);
}

TLanguageLines ReadLanguageLines(const std::string& fileName)
{
    TLanguageLines result;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec))
        return result;
    result.Exists = true;
    if (!ReadTextLines(fileName, result.Lines))
        result.Lines.clear();
    return result;
}
