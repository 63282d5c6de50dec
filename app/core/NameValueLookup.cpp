#include "app/core/NameValueLookup.h"

#include "app/core/CodePages.h"
#include "app/core/StoredText.h"

std::string FoldNameKey(std::string_view text)
{
    return ComparableKey(text);
}

std::string_view NameOfLine(std::string_view line)
{
    const auto eq = line.find('=');
    return eq == std::string_view::npos ? line : line.substr(0, eq);
}

std::string_view ValueOfLine(std::string_view line)
{
    const auto eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1);
}

TNameValueLookup::TNameValueLookup(std::vector<std::string> lines) : lines_(std::move(lines))
{
    index_.reserve(lines_.size());
    std::string key;
    for (const auto& line : lines_) {
        const auto eq = line.find('=');
        // Lines without "=" and lines that begin with it name nothing.
        if (eq == std::string::npos || eq == 0)
            continue;
        ComparableKeyInto(key, std::string_view(line).substr(0, eq));
        // emplace keeps the first line of a key, as a scan from the top does.
        index_.emplace(key, line.substr(eq + 1));
    }
}

TNameValueLookup TNameValueLookup::FromFile(const std::string& path, bool fileIsUtf8, bool* readOk)
{
    std::vector<std::string> lines;
    const bool ok = ReadTextLines(path, lines);
    if (readOk)
        *readOk = ok;
    if (!ok)
        return {};
    if (!fileIsUtf8)
        for (auto& line : lines)
            line = ConvertCoding(line, cmWin1251ToUtf8);
    return TNameValueLookup(std::move(lines));
}

const std::string& TNameValueLookup::Find(std::string_view key) const
{
    static const std::string empty;
    if (key.empty() || index_.empty())
        return empty;
    ComparableKeyInto(foldBuffer_, key);
    const auto it = index_.find(std::string_view(foldBuffer_));
    return it == index_.end() ? empty : it->second;
}
