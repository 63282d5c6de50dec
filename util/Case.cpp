/*
 * Implements the windows-1251 case, layout and transliteration routines declared in Case.h, each
 * copying its input and rewriting it byte by byte through the header's tables and letter tests.
 * The byte-map routines keep the length, while transliteration builds a new string whose length
 * may change. The capitalisation routines walk the text once with a few flags and take
 * WordSeparators as word boundaries. The two sentence-case entry points share one scanner, and its
 * flag carries across calls so that lines can be fed in order.
 */
#include "util/Case.h"

using case_detail::isLowerLetter;
using case_detail::isUpperLetter;

namespace {

bool isWordSeparator(char c)
{
    return WordSeparators.find(c) != std::string_view::npos;
}

std::string mapBytes(const std::string& text, const case_detail::ByteMap& map)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(map[static_cast<unsigned char>(c)]);
    return result;
}

std::string transliterate(const std::string& text, const TTransCod& table)
{
    std::string result;
    // No entry in either table is longer than two characters ("Zh", "Ya"), so this reserve covers
    // any input.
    result.reserve(text.size() * 2);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        // "Ё" (0xA8) and "ё" (0xB8) lie below the table's range and are taken as "Е" and "е": 0xB8
        // becomes 0xE5, which reads table[0x25], "e".
        if (c == 0xA8)
            c = 0xC5;
        else if (c == 0xB8)
            c = 0xE5;
        if (c >= 0xC0)
            result += table[c - 0xC0];
        else
            result += static_cast<char>(c);
    }
    return result;
}

bool isDigit(unsigned char c)
{
    return c >= 0x30 && c <= 0x39;
}

} // namespace

std::string TranslitRus(const std::string& text)
{
    return transliterate(text, TranslitTable);
}

std::string TranslitRusSimple(const std::string& text)
{
    return transliterate(text, TranslitTableSimple);
}

std::string SwitchKeyboardLayout(const std::string& text)
{
    return mapBytes(text, KeyboardLayoutTable);
}

std::string SwapCase(const std::string& text)
{
    return mapBytes(text, CaseSwapTable);
}

bool CountLetterCases(const std::string& text, int& other, int& upperLatin, int& lowerLatin, int& upperCyrillic,
                      int& lowerCyrillic)
{
    other = upperLatin = lowerLatin = upperCyrillic = lowerCyrillic = 0;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // The Latin ranges are tested first because isUpperLetter and isLowerLetter also accept
        // Latin letters, so the later branches count only Cyrillic ones.
        if (c >= 0x41 && c <= 0x5A)
            ++upperLatin;
        else if (c >= 0x61 && c <= 0x7A)
            ++lowerLatin;
        else if (isUpperLetter(c))
            ++upperCyrillic;
        else if (isLowerLetter(c))
            ++lowerCyrillic;
        else
            ++other;
    }
    return upperLatin > lowerLatin || upperCyrillic > lowerCyrillic;
}

bool FixCaseAfterApostrophe(std::string& text)
{
    bool changed = false;
    // Each check needs two bytes before the current one; a text shorter than three bytes is left
    // alone and gives false. For "5-Й", at i=2 the mark is '-' and the byte before it is '5', so
    // "Й" becomes "й".
    for (std::size_t i = 2; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const char mark = text[i - 1];
        const auto before = static_cast<unsigned char>(text[i - 2]);
        if (isUpperLetter(c) && (mark == '\'' || mark == '"' || mark == '=' || mark == '-')
            && (isLowerLetter(before) || isDigit(before))) {
            text[i] = LowerChar(text[i]);
            changed = true;
        }
    }
    return changed;
}

std::string LowerCaseRu(const std::string& text)
{
    return mapBytes(text, case_detail::FoldMap);
}

std::string UpperCaseRu(const std::string& text)
{
    return mapBytes(text, case_detail::UpperMap);
}

std::string CapitalizeWords(const std::string& text)
{
    std::string result(text);
    // Starts true so that the first non-separator is upper-cased. A non-letter such as the
    // apostrophe still ends the word start, so "o'neil" gives "O'neil".
    bool wordStart = true;
    for (char& c : result) {
        if (isWordSeparator(c)) {
            wordStart = true;
        } else {
            c = wordStart ? UpperChar(c) : LowerChar(c);
            wordStart = false;
        }
    }
    return result;
}

std::string CapitalizeFirst(const std::string& text)
{
    std::string result(text);
    std::size_t i = 0;
    // Leading separators are skipped; an empty or all-separator text comes back unchanged.
    while (i < result.size() && isWordSeparator(result[i]))
        ++i;
    if (i < result.size()) {
        result[i] = UpperChar(result[i]);
        for (++i; i < result.size(); ++i)
            result[i] = LowerChar(result[i]);
    }
    return result;
}

std::string CapitalizeName(const std::string& text, int mode)
{
    std::string result(text);
    // For "анна-мария" the first "а" is upper-cased and firstDone is set. The "-" sets afterHyphen
    // when "м" is reached, and "м" is upper-cased and sets hyphenDone, so the result is
    // "Анна-Мария".
    bool firstDone = false;
    bool hyphenDone = false;
    bool afterHyphen = false;
    bool afterDot = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool separator = isWordSeparator(c);
        if (!firstDone) {
            if (!separator) {
                result[i] = UpperChar(c);
                firstDone = true;
            }
            continue;
        }
        if (hyphenDone) {
            result[i] = LowerChar(c);
            continue;
        }
        // Here i is at least 1, because firstDone is only set at an earlier index.
        const char previous = text[i - 1];
        if (previous == '-')
            afterHyphen = true;
        if (afterHyphen) {
            if (!separator) {
                result[i] = UpperChar(c);
                hyphenDone = true;
            }
            continue;
        }
        switch (mode) {
        case 1:
            result[i] = (!separator && isWordSeparator(previous)) ? UpperChar(c) : LowerChar(c);
            break;
        case 2:
            // afterDot outlives the separators after the dot, so in "a. b" the "b" is upper-cased.
            if (previous == '.')
                afterDot = true;
            if (afterDot && !separator) {
                result[i] = UpperChar(c);
                afterDot = false;
            } else {
                result[i] = LowerChar(c);
            }
            break;
        default:
            result[i] = LowerChar(c);
            break;
        }
    }
    return result;
}

namespace {

void sentenceCaseFrom(std::string& text, std::size_t start, const std::string& delimiters, bool& newSentence)
{
    // After a sentence ends, these characters are lowered and the start stays open, so "end.
    // (next" capitalises the "n".
    static constexpr std::string_view beforeFirstLetter = " .-'\"([{\n\r";
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        const bool delimiter = delimiters.find(c) != std::string::npos;
        if (c == '.' || delimiter) {
            newSentence = true;
        } else if (newSentence) {
            // Any other byte ends the start, even a digit: in "1. 2nd" the "2" takes the start,
            // and the "n" is lowered.
            if (beforeFirstLetter.find(c) != std::string_view::npos) {
                text[i] = LowerChar(c);
            } else {
                text[i] = UpperChar(c);
                newSentence = false;
            }
        } else {
            text[i] = LowerChar(c);
        }
    }
}

} // namespace

std::string SentenceCase(const std::string& text, const std::string& delimiters, bool& newSentence)
{
    std::string result(text);
    sentenceCaseFrom(result, 0, delimiters, newSentence);
    return result;
}

std::string SentenceCaseHtml(const std::string& text, const std::string& delimiters, bool& newSentence)
{
    std::string result(text);
    std::size_t start = 0;
    // The tag counts only at index 0. Without a '>', the whole text is scanned from 0.
    if (!result.empty() && result[0] == '<') {
        const std::size_t close = result.find('>');
        if (close != std::string::npos) {
            for (std::size_t i = 0; i <= close; ++i)
                result[i] = LowerChar(result[i]);
            start = close + 1;
        }
    }
    sentenceCaseFrom(result, start, delimiters, newSentence);
    return result;
}
