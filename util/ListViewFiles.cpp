#include "util/ListViewFiles.h"

#include "util/CodePageConversion.h"
#include "util/DataFiles.h"
#include "util/Extraction.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

std::string fromWindows1251(const std::string& text)
{
    return ConvertCodePage(text, TCodePage::Windows1251, TCodePage::Utf8);
}
std::string toWindows1251(const std::string& text)
{
    return ConvertCodePage(text, TCodePage::Utf8, TCodePage::Windows1251);
}

// The library's letters in their UTF-8 form: A..Z, А..Я and Ё lower-cased, every other
// byte as it is. "Ё" pairs with "ё" only, as in the windows-1251 case map.
std::string foldUtf8Case(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c + 0x20);
            continue;
        }
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if (c == 0xD0 && next >= 0x90 && next <= 0x9F) { // А..П
            out += '\xD0';
            out += static_cast<char>(next + 0x20);
            ++i;
        } else if (c == 0xD0 && next >= 0xA0 && next <= 0xAF) { // Р..Я
            out += '\xD1';
            out += static_cast<char>(next - 0x20);
            ++i;
        } else if (c == 0xD0 && next == 0x81) { // Ё
            out += "\xD1\x91";
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

void LoadListViewFromFile(TwoColumnListView& view, const std::string& fileName, bool fileIsUtf8)
{
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::exists(std::filesystem::path(fileName), ec))
        return;
    const std::string text = ReadTextFile(fileName);
    for (const std::string_view textLine : SplitTextLineViews(text)) {
        const std::string line(textLine);
        std::string caption = CopyBeforeChar(line, '=');
        std::string value = CopyAfterChar(line, '=');
        if (!fileIsUtf8) {
            caption = fromWindows1251(caption);
            value = fromWindows1251(value);
        }
        view.AddItem(caption, value);
    }
}

void SaveListViewToFile(const TwoColumnListView& view, const std::string& fileName, bool keepUtf8)
{
    std::vector<std::string> lines;
    const int count = view.ItemCount();
    lines.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        std::string caption = view.Caption(i);
        std::string value = view.SubItem(i);
        if (!keepUtf8) {
            caption = toWindows1251(caption);
            value = toWindows1251(value);
        }
        lines.push_back(caption + '=' + value);
    }
    WriteTextFileLines(fileName, lines);
}

void LoadListViewFromStrings(TwoColumnListView& view, const std::vector<std::string>& texts, bool textsAreUtf8)
{
    if (texts.empty())
        return;
    view.ClearItems();
    for (const std::string& text : texts) {
        const auto eq = text.find('=');
        std::string name = eq == std::string::npos ? std::string() : text.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : text.substr(eq + 1);
        if (!textsAreUtf8) {
            name = fromWindows1251(name);
            value = fromWindows1251(value);
        }
        view.AddItem(name, value);
    }
}

void ListViewCaptionsToStrings(const TwoColumnListView& view, std::vector<std::string>& list)
{
    const int count = view.ItemCount();
    for (int i = 0; i < count; ++i)
        list.push_back(view.Caption(i));
}

int IndexOfListViewCaption(const TwoColumnListView& view, const std::string& text)
{
    const std::string wanted = foldUtf8Case(text);
    const int count = view.ItemCount();
    for (int i = 0; i < count; ++i)
        if (foldUtf8Case(view.Caption(i)) == wanted)
            return i;
    return -1;
}
