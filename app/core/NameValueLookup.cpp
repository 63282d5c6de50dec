#include "app/core/NameValueLookup.h"

#include "app/core/CodePages.h"
#include "app/core/StoredText.h"
#include "util/TextFiles.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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
    const std::size_t start = starts_[id];
    return std::string_view(text_).substr(start, text_.find('\n', start) - start);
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
    std::size_t to = 0;
    for (std::size_t from = 0; from < text.size(); ++from) {
        const char c = text[from];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && from + 1 < text.size() && text[from + 1] == '\n')
                ++from;
            text[to++] = '\n';
        } else {
            text[to++] = c;
        }
    }
    text.resize(to);
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text_ = std::move(text);

    // Only the first line of each key is looked up, so only named lines take
    // room: counted first, a file of blank lines holds no more than its text.
    // Lines without "=" and lines that begin with it name nothing.
    auto forEachNamedLine = [&](const auto& named) {
        for (std::size_t at = 0; at < text_.size();) {
            const std::size_t end = text_.find('\n', at);
            const std::string_view line = std::string_view(text_).substr(at, end - at);
            const std::string_view name = NameOfLine(line);
            if (name.size() != line.size() && !name.empty())
                named(at, name);
            at = end + 1;
        }
    };
    std::size_t named = 0;
    forEachNamedLine([&](std::size_t, std::string_view) { ++named; });
    // Line starts and numbers are 32-bit: lines past four thousand million are not looked up.
    const std::size_t limit = IdHashTable::kNone - 1;
    starts_.reserve(std::min(named, limit));
    index_.Reserve(std::min(named, limit));
    std::string key;
    forEachNamedLine([&](std::size_t at, std::string_view name) {
        if (starts_.size() >= limit || at > UINT32_MAX)
            return;
        ComparableKeyInto(key, name);
        const std::uint32_t hash = KeyHash(key);
        // The first line of a key is kept, as a scan from the top does.
        if (FindLine(key, hash) != IdHashTable::kNone)
            return;
        const auto id = static_cast<std::uint32_t>(starts_.size());
        starts_.push_back(static_cast<std::uint32_t>(at));
        index_.Insert(hash, id);
    });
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
    lines.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')));
    for (std::size_t at = 0; at < text_.size();) {
        const std::size_t end = text_.find('\n', at);
        lines.emplace_back(std::string_view(text_).substr(at, end - at));
        at = end + 1;
    }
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
