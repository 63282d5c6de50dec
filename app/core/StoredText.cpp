#include "app/core/StoredText.h"

#include "app/core/CodePages.h"
#include "util/Case.h"

#include <algorithm>
#include <array>

namespace {

// UTF-8 of each windows-1251 byte 0x80..0xFF, taken once from the converter.
const std::array<std::string, 128>& Win1251Utf8Table()
{
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> t;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char c = static_cast<char>(b);
            t[static_cast<std::size_t>(b - 0x80)] = ConvertCoding(std::string_view(&c, 1), cmWin1251ToUtf8);
        }
        return t;
    }();
    return table;
}

void FoldWin1251Into(std::string& out, std::string_view text, bool yoAsYe)
{
    out.clear();
    out.reserve(text.size());
    for (char ch : text) {
        char c = LowerChar(ch);
        if (yoAsYe && static_cast<unsigned char>(c) == 0xB8)  // ё
            c = static_cast<char>(0xE5);                      // е
        out.push_back(c);
    }
}

// Appends the fold of a UTF-8 text.
void AppendFoldedUtf8(std::string& out, std::string_view text, bool yoAsYe)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c + 0x20));
        } else if ((c == 0xD0 || c == 0xD1) && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            ++i;
            if (c == 0xD0 && d == 0x81) {  // Ё
                out += yoAsYe ? "\xD0\xB5" : "\xD1\x91";
            } else if (c == 0xD1 && d == 0x91 && yoAsYe) {  // ё
                out += "\xD0\xB5";
            } else if (c == 0xD0 && d >= 0x90 && d <= 0x9F) {  // А..П
                out.push_back('\xD0');
                out.push_back(static_cast<char>(d + 0x20));
            } else if (c == 0xD0 && d >= 0xA0 && d <= 0xAF) {  // Р..Я
                out.push_back('\xD1');
                out.push_back(static_cast<char>(d - 0x20));
            } else {
                out.push_back(static_cast<char>(c));
                out.push_back(static_cast<char>(d));
            }
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

void FoldUtf8Into(std::string& out, std::string_view text, bool yoAsYe)
{
    out.clear();
    out.reserve(text.size());
    AppendFoldedUtf8(out, text, yoAsYe);
}

} // namespace

TTextEncoding EncodingOf(std::string_view text)
{
    return IsUtf8Text(text) ? TTextEncoding::Utf8 : TTextEncoding::Windows1251;
}

void FoldStoredTextInto(std::string& out, std::string_view text, bool yoAsYe)
{
    if (IsUtf8Text(text))
        FoldUtf8Into(out, text, yoAsYe);
    else
        FoldWin1251Into(out, text, yoAsYe);
}

std::string FoldStoredText(std::string_view text, bool yoAsYe)
{
    std::string out;
    FoldStoredTextInto(out, text, yoAsYe);
    return out;
}

std::string StoredTextToUtf8(std::string_view text)
{
    if (IsUtf8Text(text))
        return std::string(text);
    const auto& table = Win1251Utf8Table();
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out.push_back(ch);
        else
            out += table[c - 0x80];
    }
    return out;
}

void ComparableKeyInto(std::string& out, std::string_view text, bool yoAsYe)
{
    out.clear();
    out.reserve(text.size());
    // The ASCII part is the same in both encodings: folded at once, and the
    // encoding is judged only when another byte comes.
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80)
            break;
        out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c));
    }
    if (i == text.size())
        return;
    const std::string_view rest = text.substr(i);
    if (IsUtf8Text(rest)) {
        AppendFoldedUtf8(out, rest, yoAsYe);
        return;
    }
    // windows-1251: folded byte by byte straight into UTF-8.
    const auto& table = Win1251Utf8Table();
    for (char ch : rest) {
        auto c = static_cast<unsigned char>(LowerChar(ch));
        if (yoAsYe && c == 0xB8)  // ё
            c = 0xE5;             // е
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else
            out += table[c - 0x80];
    }
}

std::string ComparableKey(std::string_view text, bool yoAsYe)
{
    std::string out;
    ComparableKeyInto(out, text, yoAsYe);
    return out;
}

bool SameStoredTextNoCase(std::string_view a, std::string_view b, bool yoAsYe)
{
    return ComparableKey(a, yoAsYe) == ComparableKey(b, yoAsYe);
}

bool StoredTextContainsNoCase(std::string_view haystack, std::string_view needle, bool yoAsYe)
{
    return ComparableKey(haystack, yoAsYe).find(ComparableKey(needle, yoAsYe)) != std::string::npos;
}

std::string BillTextBytes(std::string_view utf8)
{
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(utf8);
    const std::string converted = ConvertCoding(utf8, cmUtf8ToWin1251);
    return ConvertCoding(converted, cmWin1251ToUtf8) == utf8 ? converted : std::string(utf8);
}
