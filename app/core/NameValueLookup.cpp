#include "app/core/NameValueLookup.h"

#include "app/core/CodePages.h"
#include "app/core/StoredText.h"

#include <algorithm>
#include <functional>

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

namespace {

std::uint32_t KeyHash(std::string_view foldedKey)
{
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(foldedKey));
}

} // namespace

std::uint32_t TNameValueLookup::FindLine(std::string_view foldedKey, std::uint32_t hash) const
{
    return index_.Find(hash, [&](std::uint32_t id) {
        ComparableKeyInto(lineKeyBuffer_, NameOfLine(lines_[id]));
        return lineKeyBuffer_ == foldedKey;
    });
}

TNameValueLookup::TNameValueLookup(std::vector<std::string> lines) : lines_(std::move(lines))
{
    // Line numbers are 32-bit: lines past four thousand million are not looked up.
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(lines_.size(), IdHashTable::kNone - 1));
    index_.Reserve(count);
    std::string key;
    for (std::uint32_t id = 0; id < count; ++id) {
        const std::string_view name = NameOfLine(lines_[id]);
        // Lines without "=" and lines that begin with it name nothing.
        if (name.size() == lines_[id].size() || name.empty())
            continue;
        ComparableKeyInto(key, name);
        const std::uint32_t hash = KeyHash(key);
        // The first line of a key is kept, as a scan from the top does.
        if (FindLine(key, hash) == IdHashTable::kNone)
            index_.Insert(hash, id);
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
    found_.clear();
    if (key.empty() || index_.Count() == 0)
        return found_;
    ComparableKeyInto(foldBuffer_, key);
    const std::uint32_t line = FindLine(foldBuffer_, KeyHash(foldBuffer_));
    if (line != IdHashTable::kNone)
        found_.assign(ValueOfLine(lines_[line]));
    return found_;
}
