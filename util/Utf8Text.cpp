/*
 * Tells ASCII and well-formed UTF-8 texts apart from other bytes, and lowercases text in either
 * encoding. FoldLetterCaseInto validates the text with IsUtf8Text and passes the answer to
 * FoldLetterCaseAsInto. That function clears the output, then either folds byte pairs with
 * AppendFoldedUtf8 or maps single bytes with FoldChar or LowerChar. The yoAsYe flag decides
 * whether ё and Ё end up as е.
 */
#include "util/Utf8Text.h"

#include "util/Case.h"

#include <cstddef>
#include <string>

bool IsAsciiText(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool IsUtf8Text(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        // The lead byte fixes the sequence length; 0xC0, 0xC1 and 0xF5 and above start no valid
        // sequence and are refused.
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        // A sequence cut off by the end of the text is refused.
        if (i + extra >= s.size() && extra > 0)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        // Overlong forms, surrogates and code points past U+10FFFF are not text.
        if (extra == 2) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0))
                return false;
        } else if (extra == 3) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

void AppendFoldedUtf8(std::string& out, std::string_view text, bool yoAsYe)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c + 0x20));
        } else if ((c == 0xD0 || c == 0xD1) && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            ++i;
            if (c == 0xD0 && d == 0x81) { // Ё
                out += yoAsYe ? "\xD0\xB5" : "\xD1\x91";
            } else if (c == 0xD1 && d == 0x91 && yoAsYe) { // ё
                out += "\xD0\xB5";
            } else if (c == 0xD0 && d >= 0x90 && d <= 0x9F) { // А..П
                out.push_back('\xD0');
                out.push_back(static_cast<char>(d + 0x20));
            } else if (c == 0xD0 && d >= 0xA0 && d <= 0xAF) { // Р..Я
                // Р..Я move to the D1 row: Я, D0 AF, becomes D1 8F, я.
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

void FoldLetterCaseInto(std::string& out, std::string_view text, bool yoAsYe)
{
    FoldLetterCaseAsInto(out, text, IsUtf8Text(text), yoAsYe);
}

void FoldLetterCaseAsInto(std::string& out, std::string_view text, bool utf8, bool yoAsYe)
{
    out.clear();
    out.reserve(text.size());
    if (utf8) {
        AppendFoldedUtf8(out, text, yoAsYe);
        return;
    }
    // Without UTF-8, each byte is mapped alone: FoldChar when yoAsYe is set, LowerChar otherwise.
    for (char ch : text)
        out.push_back(yoAsYe ? FoldChar(ch) : LowerChar(ch));
}
