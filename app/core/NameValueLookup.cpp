#include "app/core/NameValueLookup.h"

#include "app/core/CodePages.h"
#include "app/core/StoredText.h"
#include "util/TextFiles.h"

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

std::string_view TNameValueLookup::Line(std::size_t id) const
{
    const std::size_t end = id + 1 < starts_.size() ? starts_[id + 1] - 1 : text_.size() - 1;
    return std::string_view(text_).substr(starts_[id], end - starts_[id]);
}

std::uint32_t TNameValueLookup::FindLine(std::string_view foldedKey, std::uint32_t hash) const
{
    return index_.Find(hash, [&](std::uint32_t id) {
        ComparableKeyInto(lineKeyBuffer_, NameOfLine(Line(id)));
        return lineKeyBuffer_ == foldedKey;
    });
}

void TNameValueLookup::TakeText(std::string text)
{
    // Each line end (LF, CR LF or CR) becomes one LF, in place; a last line
    // without an end gets one.
    std::size_t lines = 0;
    std::size_t to = 0;
    for (std::size_t from = 0; from < text.size(); ++from) {
        const char c = text[from];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && from + 1 < text.size() && text[from + 1] == '\n')
                ++from;
            text[to++] = '\n';
            ++lines;
        } else {
            text[to++] = c;
        }
    }
    text.resize(to);
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
        ++lines;
    }
    text_ = std::move(text);
    starts_.reserve(lines);
    for (std::size_t at = 0; at < text_.size(); at = text_.find('\n', at) + 1)
        starts_.push_back(at);

    // Line numbers are 32-bit: lines past four thousand million are not looked up.
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(starts_.size(), IdHashTable::kNone - 1));
    index_.Reserve(count);
    std::string key;
    for (std::uint32_t id = 0; id < count; ++id) {
        const std::string_view line = Line(id);
        const std::string_view name = NameOfLine(line);
        // Lines without "=" and lines that begin with it name nothing.
        if (name.size() == line.size() || name.empty())
            continue;
        ComparableKeyInto(key, name);
        const std::uint32_t hash = KeyHash(key);
        // The first line of a key is kept, as a scan from the top does.
        if (FindLine(key, hash) == IdHashTable::kNone)
            index_.Insert(hash, id);
    }
}

TNameValueLookup::TNameValueLookup(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    TakeText(std::move(text));
}

TNameValueLookup TNameValueLookup::FromFile(const std::string& path, bool fileIsUtf8, bool* readOk)
{
    TNameValueLookup lookup;
    std::string bytes;
    const bool ok = ReadFileBytes(path, bytes);
    if (readOk)
        *readOk = ok;
    if (!ok)
        return lookup;
    // The conversion keeps line ends as they are.
    lookup.TakeText(fileIsUtf8 ? std::move(bytes) : ConvertCoding(bytes, cmWin1251ToUtf8));
    return lookup;
}

std::vector<std::string> TNameValueLookup::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(starts_.size());
    for (std::size_t id = 0; id < starts_.size(); ++id)
        lines.emplace_back(Line(id));
    return lines;
}

const std::string& TNameValueLookup::Find(std::string_view key) const
{
    found_.clear();
    if (key.empty() || index_.Count() == 0)
        return found_;
    ComparableKeyInto(foldBuffer_, key);
    const std::uint32_t line = FindLine(foldBuffer_, KeyHash(foldBuffer_));
    if (line != IdHashTable::kNone)
        found_.assign(ValueOfLine(Line(line)));
    return found_;
}
