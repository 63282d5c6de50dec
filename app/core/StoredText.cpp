/*
 * Decides for each text whether its bytes are UTF-8 or windows-1251, then folds, converts or
 * compares it in that encoding. ComparableKey builds one lower-case UTF-8 key, so texts stored in
 * different encodings compare by their letters; the equality and substring tests compare those
 * keys. BillTextBytes goes the other way: it stores typed UTF-8 as windows-1251 only when the
 * conversion round-trips.
 */
#include "app/core/StoredText.h"

#include "util/Case.h"
#include "util/CodePageConversion.h"
#include "util/Utf8Text.h"

TTextEncoding EncodingOf(std::string_view text)
{
    return IsUtf8Text(text) ? TTextEncoding::Utf8 : TTextEncoding::Windows1251;
}

void FoldStoredTextInto(std::string& out, std::string_view text, bool yoAsYe)
{
    FoldLetterCaseInto(out, text, yoAsYe);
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
    return ConvertCodePage(text, TCodePage::Windows1251, TCodePage::Utf8);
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
        // Only A..Z move, by 0x20: 'Q' (0x51) becomes 'q' (0x71).
        out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c));
    }
    if (i == text.size())
        return;
    const std::string_view rest = text.substr(i);
    // Only the tail is judged. The ASCII prefix is valid in both encodings, so this agrees with
    // judging the whole text.
    if (IsUtf8Text(rest)) {
        AppendFoldedUtf8(out, rest, yoAsYe);
        return;
    }
    // windows-1251: folded byte by byte straight into UTF-8.
    for (char ch : rest)
        out += Windows1251CharUtf8(static_cast<unsigned char>(yoAsYe ? FoldChar(ch) : LowerChar(ch)));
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
    // An empty needle gives an empty key, which find locates at 0, so it is found in every
    // haystack.
    return ComparableKey(haystack, yoAsYe).find(ComparableKey(needle, yoAsYe)) != std::string::npos;
}

std::string BillTextBytes(std::string_view utf8)
{
    if (IsAsciiText(utf8))
        return std::string(utf8);
    const std::string converted = ConvertCodePage(utf8, TCodePage::Utf8, TCodePage::Windows1251);
    // Converting back checks the round trip: if some character has no windows-1251 form, the
    // result differs and the UTF-8 input is kept.
    return ConvertCodePage(converted, TCodePage::Windows1251, TCodePage::Utf8) == utf8 ? converted
                                                                                       : std::string(utf8);
}
