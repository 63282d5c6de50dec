// Character tables and case routines for windows-1251 text.
// One character is one byte; nothing here depends on the process locale.
#pragma once

#include <array>
#include <string>
#include <string_view>

// Transliteration table: texts for the bytes 0xC0..0xFF (index = byte - 0xC0).
using TTransCod = std::array<std::string_view, 64>;

namespace case_detail {

using ByteMap = std::array<unsigned char, 256>;

constexpr bool isUpperLetter(unsigned char c)
{
    return (c >= 0x41 && c <= 0x5A) || c == 0xA8 || (c >= 0xC0 && c <= 0xDF);
}
constexpr bool isLowerLetter(unsigned char c)
{
    return (c >= 0x61 && c <= 0x7A) || c == 0xB8 || c >= 0xE0;
}

constexpr ByteMap makeLowerMap()
{
    ByteMap m{};
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<unsigned char>(i);
        if (c == 0xA8)
            m[i] = 0xB8;
        else if ((c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xDF))
            m[i] = static_cast<unsigned char>(c + 0x20);
        else
            m[i] = c;
    }
    return m;
}

constexpr ByteMap makeUpperMap()
{
    ByteMap m{};
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<unsigned char>(i);
        if (c == 0xB8)
            m[i] = 0xA8;
        else if ((c >= 0x61 && c <= 0x7A) || c >= 0xE0)
            m[i] = static_cast<unsigned char>(c - 0x20);
        else
            m[i] = c;
    }
    return m;
}

// Lower case, and "ё" as "е": the fold of every case-insensitive comparison.
constexpr ByteMap makeFoldMap()
{
    ByteMap m = makeLowerMap();
    m[0xA8] = m[0xB8] = 0xE5;
    return m;
}

constexpr ByteMap makeSwapMap()
{
    ByteMap m{};
    const ByteMap lower = makeLowerMap();
    const ByteMap upper = makeUpperMap();
    for (int i = 0; i < 256; ++i)
        m[i] = lower[i] != i ? lower[i] : upper[i];
    return m;
}

constexpr ByteMap makeKeyboardMap()
{
    // Keys of the Latin layout in the order of the Russian letters on them.
    constexpr std::string_view keys = "qwertyuiop[]asdfghjkl;'zxcvbnm,.";
    constexpr std::string_view shiftedKeys = "QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>";
    constexpr std::string_view letters = "\xE9\xF6\xF3\xEA\xE5\xED\xE3\xF8\xF9\xE7\xF5\xFA" // йцукенгшщзхъ
                                         "\xF4\xFB\xE2\xE0\xEF\xF0\xEE\xEB\xE4\xE6\xFD" // фывапролджэ
                                         "\xFF\xF7\xF1\xEC\xE8\xF2\xFC\xE1\xFE";        // ячсмитьбю
    ByteMap m{};
    for (int i = 0; i < 256; ++i)
        m[i] = static_cast<unsigned char>(i);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto key = static_cast<unsigned char>(keys[i]);
        const auto shifted = static_cast<unsigned char>(shiftedKeys[i]);
        const auto letter = static_cast<unsigned char>(letters[i]);
        const auto capital = static_cast<unsigned char>(letter - 0x20);
        m[key] = letter;
        m[letter] = key;
        m[shifted] = capital;
        m[capital] = shifted;
    }
    return m;
}

inline constexpr ByteMap LowerMap = makeLowerMap();
inline constexpr ByteMap UpperMap = makeUpperMap();
inline constexpr ByteMap FoldMap = makeFoldMap();

} // namespace case_detail

inline constexpr TTransCod TranslitTable = {
    "A", "B", "V", "G", "D", "E", "Zh", "Z",  "I",  "Yi", "K", "L", "M", "N", "O",  "P",
    "R", "S", "T", "U", "F", "H", "C",  "Ch", "Sh", "Sh", "'", "Y", "",  "E", "Yu", "Ya",
    "a", "b", "v", "g", "d", "e", "zh", "z",  "i",  "yi", "k", "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "h", "c",  "ch", "sh", "sh", "'", "y", "",  "e", "yu", "ya"};

inline constexpr TTransCod TranslitTableSimple = {
    "A", "B", "V", "G", "D", "E", "Z", "Z", "I", "Y", "K", "L", "M", "N", "O", "P", "R", "S", "T", "U", "F", "H",
    "C", "C", "S", "S", "",  "Y", "",  "E", "U", "A", "a", "b", "v", "g", "d", "e", "z", "z", "i", "y", "k", "l",
    "m", "n", "o", "p", "r", "s", "t", "u", "f", "h", "c", "c", "s", "s", "",  "y", "",  "e", "u", "a"};

// Pairs each key's Latin character with the Russian letter on the same key; its own inverse.
inline constexpr case_detail::ByteMap KeyboardLayoutTable = case_detail::makeKeyboardMap();

// Sends every letter to its partner in the other case; its own inverse.
inline constexpr case_detail::ByteMap CaseSwapTable = case_detail::makeSwapMap();

// Characters that end a word for the capitalisation routines and SplitWords.
inline constexpr std::string_view WordSeparators = " \"(),-.0123456789>[]_{}";

// Letters drawn wider than the rest: жЖмМфФшШщЩыЫюЮ.
inline constexpr std::string_view WideLetters = "\xE6\xC6\xEC\xCC\xF4\xD4\xF8\xD8\xF9\xD9\xFB\xDB\xFE\xDE";

// The lower-case partner of a Latin or Russian capital ("Ё" gives "ё"); every other
// byte, the rarer Cyrillic letters of 0x80..0xBF included, comes back as it is.
inline char LowerChar(char c)
{
    return static_cast<char>(case_detail::LowerMap[static_cast<unsigned char>(c)]);
}

// One character as LowerCaseRu folds it: lower-cased, "ё" and "Ё" as "е".
inline char FoldChar(char c)
{
    return static_cast<char>(case_detail::FoldMap[static_cast<unsigned char>(c)]);
}

// The upper-case partner of a Latin or Russian small letter; every other byte as it is.
inline char UpperChar(char c)
{
    return static_cast<char>(case_detail::UpperMap[static_cast<unsigned char>(c)]);
}

// Latin letters by TranslitTable ("Ж" gives "Zh", "ъ" an apostrophe, "ь" nothing); "ё" is
// taken as "е" first. Other bytes pass unchanged; the result may be longer or shorter.
std::string TranslitRus(const std::string& text);
// The same with one Latin letter at most per letter (TranslitTableSimple): "Я" gives "A".
std::string TranslitRusSimple(const std::string& text);
// Text typed on the wrong layout, each byte through KeyboardLayoutTable; applied twice
// it gives the text back. "Ё", digits and "/" stay.
std::string SwitchKeyboardLayout(const std::string& text);
// Every letter of either alphabet in the other case ("Ё" with "ё"); other bytes stay.
std::string SwapCase(const std::string& text);
// Sets all five counters, each byte counted once ("Ё"/"ё" as Cyrillic, digits as other).
// True when capitals outnumber small letters in either alphabet; a tie is false.
bool CountLetterCases(const std::string& text, int& other, int& upperLatin, int& lowerLatin, int& upperCyrillic,
                      int& lowerCyrillic);
// Lower-cases a capital right after an apostrophe, double quote, "=" or "-" that follows a
// small letter or a digit ("don'T", "5-Й"); true when a letter changed.
bool FixCaseAfterApostrophe(std::string& text);
// The case fold of every case-insensitive test in the library: lower case with "ё" and
// "Ё" both made "е". Keeps the length, so positions found in the result hold in the text.
std::string LowerCaseRu(const std::string& text);
// Upper case without folding: "ё" becomes "Ё".
std::string UpperCaseRu(const std::string& text);
// Upper-cases the first character of each word and lower-cases the rest; WordSeparators
// (digits included, the apostrophe not) start a word, so "3d-модель" gives "3D-Модель".
std::string CapitalizeWords(const std::string& text);
// Upper-cases the first character that is not a WordSeparator; everything after it is
// lower-cased.
std::string CapitalizeFirst(const std::string& text);
// A personal name: the first letter and the first letter after a hyphen are upper-cased,
// everything after that lower-cased. Before the hyphen's letter, mode 1 capitalises each
// word and mode 2 the letter after each "."; other modes lower-case.
std::string CapitalizeName(const std::string& text, int mode);
// Upper-cases the first letter of each sentence and lower-cases the rest; "." and the
// delimiters end a sentence. The flag carries "a sentence begins" in and out, across lines.
std::string SentenceCase(const std::string& text, const std::string& delimiters, bool& newSentence);
// As SentenceCase, but a tag at the very start ("<" up to the first ">") is lower-cased and
// leaves the flag alone; a "<" anywhere else is ordinary text.
std::string SentenceCaseHtml(const std::string& text, const std::string& delimiters, bool& newSentence);
