#include "util/Paths.h"

#include "util/Extraction.h"

namespace {

char separatorOf(std::uint8_t kind)
{
    return kind == 1 ? '/' : '\\';
}

} // namespace

std::string JoinPathSep(const std::string& directory, const std::string& fileName, std::uint8_t separatorKind)
{
    const char sep = separatorOf(separatorKind);
    if (!directory.empty() && directory.back() == sep)
        return directory + fileName;
    return directory + sep + fileName;
}

std::string JoinPath(const std::string& directory, const std::string& fileName)
{
    return JoinPathSep(directory, fileName, 1);
}

std::string ParentPath(const std::string& path, std::uint8_t separatorKind)
{
    const auto last = path.rfind(separatorOf(separatorKind));
    if (last == std::string::npos || last == 0)
        return {};
    return path.substr(0, last);
}

std::string ParentPathBackslash(const std::string& path)
{
    return ParentPath(path, 0);
}

std::string FileExtOf(const std::string& fileName)
{
    if (fileName.size() <= 4)
        return {};
    return CopyAfterLastChar(fileName, '.');
}

std::string ChangeFileExtMode(const std::string& fileName, const std::string& newExt, std::int8_t mode)
{
    if (fileName.size() <= 4)
        return {};
    const std::string ext = FileExtOf(fileName);
    // Without a dot the whole name is the extension and nothing of it remains.
    const std::size_t withDot = fileName.size() > ext.size() ? fileName.size() - ext.size() : 0;
    const std::string base = withDot > 0 ? fileName.substr(0, withDot - 1) : std::string();
    switch (mode) {
    case 1:
        return base + newExt;
    case 2:
        return fileName.substr(0, withDot) + newExt;
    case 3:
        return base + (newExt.empty() ? std::string() : newExt.substr(1));
    default:
        return base + '.' + newExt;
    }
}

std::string ReplaceUnescapedChar(const std::string& text, char c)
{
    // Replacing the backslash by itself would never end.
    if (c == '\\')
        return text;
    // One pass gives what repeated first-occurrence replacing gives: each replaced
    // occurrence is a backslash already, so what follows sees it as its predecessor.
    std::string out;
    out.reserve(text.size());
    for (const char x : text) {
        if (x != c)
            out += x;
        else if (out.empty() || out.back() != '\\')
            out += '\\';
    }
    return out;
}
