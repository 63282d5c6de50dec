#include "app/core/NameValueLookup.h"

#include "app/core/CodePages.h"

namespace {

void AppendFolded(std::string& out, std::string_view text)
{
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c + 0x20));
        } else if (c == 0xD0 && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            if (d == 0x81) {  // Ё -> ё
                out.push_back('\xD1');
                out.push_back('\x91');
            } else if (d >= 0x90 && d <= 0x9F) {  // А..П -> а..п
                out.push_back('\xD0');
                out.push_back(static_cast<char>(d + 0x20));
            } else if (d >= 0xA0 && d <= 0xAF) {  // Р..Я -> р..я
                out.push_back('\xD1');
                out.push_back(static_cast<char>(d - 0x20));
            } else {
                out.push_back('\xD0');
                out.push_back(static_cast<char>(d));
            }
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

} // namespace

std::string FoldNameKey(std::string_view text)
{
    std::string out;
    AppendFolded(out, text);
    return out;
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
        AppendFolded(key, std::string_view(line).substr(0, eq));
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
    AppendFolded(foldBuffer_, key);
    const auto it = index_.find(std::string_view(foldBuffer_));
    return it == index_.end() ? empty : it->second;
}
