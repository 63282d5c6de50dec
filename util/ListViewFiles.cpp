/*
 * Fills a two-column list view from "caption=value" lines and writes it back the same way,
 * converting between windows-1251 and UTF-8 when the caller says the text is not UTF-8, so the
 * view itself always holds UTF-8. It also fills a view from a list of such texts, copies out its
 * captions, and finds a caption regardless of letter case.
 */
#include "util/ListViewFiles.h"

#include "util/CodePageConversion.h"
#include "util/DataFiles.h"
#include "util/Extraction.h"
#include "util/Utf8Text.h"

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

// Captions as the list compares them: "Ё" pairs with "ё" only, as in the
// windows-1251 case map.
std::string foldUtf8Case(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    AppendFoldedUtf8(out, text);
    return out;
}

} // namespace

void LoadListViewFromFile(TwoColumnListView& view, const std::string& fileName, bool fileIsUtf8)
{
    // A missing file leaves the view as it is; lines read are appended after any items already
    // there.
    if (!PathExists(fileName))
        return;
    const std::string text = ReadTextFile(fileName);
    ForEachTextLine(text, [&](std::string_view textLine) {
        const std::string line(textLine);
        std::string caption = CopyBeforeChar(line, '=');
        std::string value = CopyAfterChar(line, '=');
        if (!fileIsUtf8) {
            caption = fromWindows1251(caption);
            value = fromWindows1251(value);
        }
        view.AddItem(caption, value);
    });
}

void SaveListViewToFile(const TwoColumnListView& view, const std::string& fileName, bool keepUtf8)
{
    std::vector<std::string> lines;
    const int count = view.ItemCount();
    // Keeps a negative count from turning into a huge unsigned reserve.
    lines.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        std::string caption = view.Caption(i);
        std::string value = view.SubItem(i);
        // Written back in windows-1251 unless the file should stay UTF-8, mirroring the conversion
        // on load.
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
    // An empty list keeps the current items; any other list replaces them all.
    if (texts.empty())
        return;
    view.ClearItems();
    for (const std::string& text : texts) {
        const auto eq = text.find('=');
        // Only the first "=" splits, so "a=b=c" gives "a" and "b=c"; a text without "=" gives an
        // empty caption and value.
        std::string name = eq == std::string::npos ? std::string() : text.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : text.substr(eq + 1);
        if (!textsAreUtf8) {
            name = fromWindows1251(name);
            value = fromWindows1251(value);
        }
        view.AddItem(name, value);
    }
}

// Appends to `list` without clearing it first.
void ListViewCaptionsToStrings(const TwoColumnListView& view, std::vector<std::string>& list)
{
    const int count = view.ItemCount();
    for (int i = 0; i < count; ++i)
        list.push_back(view.Caption(i));
}

int IndexOfListViewCaption(const TwoColumnListView& view, const std::string& text)
{
    // The first caption whose folded form matches wins; -1 when none does.
    const std::string wanted = foldUtf8Case(text);
    const int count = view.ItemCount();
    for (int i = 0; i < count; ++i)
        if (foldUtf8Case(view.Caption(i)) == wanted)
            return i;
    return -1;
}
