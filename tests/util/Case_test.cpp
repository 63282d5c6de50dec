/*
 * Checks the single-byte case, transliteration and keyboard-layout helpers against expectations
 * written out by hand. Cyrillic text is written as source literals and passed through w1251 before
 * each call. Table tests walk all 256 byte values, and each text test runs a list of cases through
 * one function. The locale test is the only one that changes process state, and it puts the locale
 * back before it ends.
 */
#include "W1251.h"
#include "tests/CaseName.h"
#include "util/Case.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

// One input and the exact text the function under test must return for it; shared by the
// capitalisation and keyboard tests.
struct TextCase {
    std::string input;
    std::string expected;
};

// Every pair of the case map, written out by hand rather than derived.
std::vector<std::pair<unsigned char, unsigned char>> upperLowerPairs()
{
    // 26 Latin pairs, then 32 pairs in which each byte 0xC0–0xDF is matched with the byte 0x20
    // above it (0xC0 with 0xE0), then the single pair 0xA8/0xB8: 59 pairs in all.
    std::vector<std::pair<unsigned char, unsigned char>> pairs;
    for (unsigned char c = 'A'; c <= 'Z'; ++c)
        pairs.emplace_back(c, static_cast<unsigned char>(c - 'A' + 'a'));
    for (int c = 0xC0; c <= 0xDF; ++c)
        pairs.emplace_back(static_cast<unsigned char>(c), static_cast<unsigned char>(c + 0x20));
    pairs.emplace_back(0xA8, 0xB8);
    return pairs;
}

// True for every byte that appears in some pair, so the second loop of the test can skip them. c
// >= 0xC0 covers both the upper bytes 0xC0–0xDF and their lower partners 0xE0–0xFF.
bool isLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0xA8 || c == 0xB8 || c >= 0xC0;
}

} // namespace

TEST(CaseMap, PairsEveryLetterAndLeavesOtherBytes)
{
    // Each pair is checked in both directions, and each function must also leave a byte that
    // already has the right case unchanged. A wrong partner therefore fails more than one check.
    for (auto [upper, lower] : upperLowerPairs()) {
        EXPECT_EQ(static_cast<unsigned char>(LowerChar(static_cast<char>(upper))), lower) << int(upper);
        EXPECT_EQ(static_cast<unsigned char>(UpperChar(static_cast<char>(lower))), upper) << int(lower);
        EXPECT_EQ(static_cast<unsigned char>(LowerChar(static_cast<char>(lower))), lower) << int(lower);
        EXPECT_EQ(static_cast<unsigned char>(UpperChar(static_cast<char>(upper))), upper) << int(upper);
    }
    // Every byte outside the pairs must map to itself. Where char is signed, bytes from 128 up
    // reach the functions as negative values, so this loop covers that input as well.
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<char>(i);
        if (isLetter(static_cast<unsigned char>(i)))
            continue;
        EXPECT_EQ(LowerChar(c), c) << i;
        EXPECT_EQ(UpperChar(c), c) << i;
    }
    EXPECT_EQ(LowerChar('\xAF'), '\xAF');
    EXPECT_EQ(UpperChar('\xB2'), '\xB2');
}

TEST(CaseFolding, FoldsYoAndCaseTogether)
{
    // Lowering folds the capital and the small yo into the plain е, while UpperCaseRu keeps Ё, so
    // the two functions are not inverses on that letter.
    EXPECT_EQ(LowerCaseRu(w1251("ЁЖИК")), w1251("ежик"));
    EXPECT_EQ(LowerCaseRu(w1251("ёжик")), w1251("ежик"));
    EXPECT_EQ(LowerCaseRu(w1251("ПрИвЕт World 42")), w1251("привет world 42"));
    EXPECT_EQ(UpperCaseRu(w1251("ёжик")), w1251("ЁЖИК"));
    EXPECT_EQ(UpperCaseRu("abc \xAF\xB2"), "ABC \xAF\xB2");
    EXPECT_EQ(LowerCaseRu(""), "");
    EXPECT_EQ(UpperCaseRu(""), "");
    // Embedded NUL bytes are text like any other.
    EXPECT_EQ(LowerCaseRu(std::string("A\0B", 3)), std::string("a\0b", 3));
}

TEST(CaseFolding, DoesNotDependOnProcessLocale)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // The results are taken under the starting locale first, so the Russian locale below must
    // reproduce them byte for byte.
    const std::string lower = LowerCaseRu(all);
    const std::string upper = UpperCaseRu(all);
    const std::string swapped = SwapCase(all);

    // The locale name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next setlocale call. A failed switch leaves the locale as it was, so the
    // skip needs no restore.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8"))
        GTEST_SKIP() << "ru_RU.UTF-8 locale is not installed";
    EXPECT_EQ(LowerCaseRu(all), lower);
    EXPECT_EQ(UpperCaseRu(all), upper);
    EXPECT_EQ(SwapCase(all), swapped);
    EXPECT_EQ(LowerCaseRu(w1251("ЁЖИК")), w1251("ежик"));
    // EXPECT_EQ does not return on failure, so this restore is reached whenever the locale was
    // switched.
    std::setlocale(LC_ALL, saved.c_str());
}

// Each parameter holds the input word, its full transliteration and its simple transliteration.
class TranslitTest : public testing::TestWithParam<std::tuple<const char*, const char*, const char*>> {};

TEST_P(TranslitTest, Transliterates)
{
    const auto [input, full, simple] = GetParam();
    EXPECT_EQ(TranslitRus(w1251(input)), full) << input;
    EXPECT_EQ(TranslitRusSimple(w1251(input)), simple) << input;
}

// The full form spells letters with up to two Latin characters and keeps signs as apostrophes: Ж
// gives "Zh", й gives "yi", ъ gives "'". The simple form keeps one character or none: Ж gives "Z",
// Я gives "A". In "Ьь Ъъ" only the space survives the simple form.
INSTANTIATE_TEST_SUITE_P(
    Words, TranslitTest,
    testing::Values(std::make_tuple("Жук", "Zhuk", "Zuk"), std::make_tuple("Ёлка", "Elka", "Elka"),
                    std::make_tuple("объём", "ob'em", "obem"),
                    std::make_tuple("Щука и ёж", "Shuka i ezh", "Suka i ez"),
                    std::make_tuple("Съезд", "S'ezd", "Sezd"), std::make_tuple("ЯЮ", "YaYu", "AU"),
                    std::make_tuple("Чай, Шум; Йод", "Chayi, Shum; Yiod", "Cay, Sum; Yod"),
                    std::make_tuple("Ьь Ъъ", " ''", " "),
                    std::make_tuple("Latin 123 !?", "Latin 123 !?", "Latin 123 !?"), std::make_tuple("", "", "")),
    [](const auto& info) { return NamePart(std::get<1>(info.param)); });

// Both tables are indexed by c - 0xC0, one entry for each of the 64 bytes 0xC0–0xFF. Full entries
// may hold two characters, simple ones at most one.
TEST(Translit, EveryLetterHasAnEntryOfAtMostTwoCharacters)
{
    for (int c = 0xC0; c <= 0xFF; ++c) {
        EXPECT_LE(TranslitTable[c - 0xC0].size(), 2u) << c;
        EXPECT_LE(TranslitTableSimple[c - 0xC0].size(), 1u) << c;
    }
    // Bytes outside the letters pass through unchanged.
    EXPECT_EQ(TranslitRus("\x80\xAF\xB2"), "\x80\xAF\xB2");
}

TEST(KeyboardLayout, IsItsOwnInverseWith64Pairs)
{
    int changed = 0;
    for (int i = 0; i < 256; ++i) {
        // Applying the table twice must give back the byte. Each changed byte then belongs to
        // exactly one swapped pair, so 128 changed bytes means 64 pairs.
        EXPECT_EQ(KeyboardLayoutTable[KeyboardLayoutTable[i]], i) << i;
        if (KeyboardLayoutTable[i] != i)
            ++changed;
    }
    EXPECT_EQ(changed, 128);
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // The same round trip over a whole string of all 256 bytes checks that SwitchKeyboardLayout
    // uses the table for every byte.
    EXPECT_EQ(SwitchKeyboardLayout(SwitchKeyboardLayout(all)), all);
}

TEST(KeyboardLayout, MapsKeysToLettersOnTheSameKey)
{
    // Both directions are tested. Ё, ё and the listed punctuation and digit keys must come back
    // unchanged.
    const std::vector<TextCase> cases = {
        {"ghbdtn", w1251("привет")},
        {w1251("привет"), "ghbdtn"},
        {"qwertyuiop[]asdfghjkl;'zxcvbnm,.", w1251("йцукенгшщзхъфывапролджэячсмитьбю")},
        {"QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>", w1251("ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ")},
        {w1251("Ёё") + "`~/?0123456789", w1251("Ёё") + "`~/?0123456789"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SwitchKeyboardLayout(c.input), c.expected);
}

TEST(SwapCase, SwapsBothAlphabets)
{
    EXPECT_EQ(SwapCase(w1251("Ёлка Tree")), w1251("ёЛКА tREE"));
    EXPECT_EQ(SwapCase("123 \xAF"), "123 \xAF");
    // CaseSwapTable must be its own inverse for all 256 bytes, which includes the non-letters
    // mapping to themselves.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(CaseSwapTable[CaseSwapTable[i]], i) << i;
}

TEST(CountLetterCases, CountsEachClassAndComparesCases)
{
    // The five counts come back through out-parameters, and each one is started at -1 so that a
    // count the function never writes fails.
    struct Case {
        std::string text;
        int other, upperLatin, lowerLatin, upperCyrillic, lowerCyrillic;
        bool result;
    };
    // Space, digit, dot and the byte 0xAF count as other, which gives 4 for "ёж 1." plus that
    // byte. The expected results fit "true when upper exceeds lower within one alphabet":
    // "ab"+"ЖЖ" has Latin 0 to 2 but Cyrillic 2 to 0 and gives true, while equal counts such as
    // "Ab" give false.
    const std::vector<Case> cases = {
        {"", 0, 0, 0, 0, 0, false},
        {"ABc", 0, 2, 1, 0, 0, true},
        {"Ab", 0, 1, 1, 0, 0, false},
        {w1251("ЁЖик"), 0, 0, 0, 2, 2, false},
        {w1251("ЁЖи"), 0, 0, 0, 2, 1, true},
        {w1251("ёж 1.") + "\xAF", 4, 0, 0, 0, 2, false},
        {"ab" + w1251("ЖЖ"), 0, 0, 2, 2, 0, true},
    };
    for (const auto& c : cases) {
        int other = -1, ul = -1, ll = -1, uc = -1, lc = -1;
        EXPECT_EQ(CountLetterCases(c.text, other, ul, ll, uc, lc), c.result) << c.text;
        EXPECT_EQ(other, c.other) << c.text;
        EXPECT_EQ(ul, c.upperLatin) << c.text;
        EXPECT_EQ(ll, c.lowerLatin) << c.text;
        EXPECT_EQ(uc, c.upperCyrillic) << c.text;
        EXPECT_EQ(lc, c.lowerCyrillic) << c.text;
    }
}

TEST(FixCaseAfterApostrophe, LowersOnlyAfterLowerLetterOrDigitAndMark)
{
    struct Case {
        std::string input;
        std::string expected;
        bool changed;
    };
    // A capital is lowered after one of the marks ', -, = or " when the byte before the mark is a
    // lower-case letter or digit. "O'Neil" keeps N because O is upper, "a' B" keeps B because a
    // space follows the mark, and "a.B" keeps B because a dot is not a mark. In "a'B'C" the
    // lowered b then qualifies the next mark, so C is lowered too.
    const std::vector<Case> cases = {
        {"", "", false},
        {"don'T", "don't", true},
        {w1251("5-Й"), w1251("5-й"), true},
        {"O'Neil", "O'Neil", false},
        {"a' B", "a' B", false},
        {"x=Y and y\"Z", "x=y and y\"z", true},
        {w1251("ё-Ё"), w1251("ё-ё"), true},
        {"a'B'C", "a'b'c", true},
        {"a.B", "a.B", false},
        {"'A", "'A", false},
    };
    for (auto c : cases) {
        std::string text = c.input;
        EXPECT_EQ(FixCaseAfterApostrophe(text), c.changed) << c.input;
        EXPECT_EQ(text, c.expected) << c.input;
    }
}

TEST(Capitalize, Words)
{
    // The first letter of each word is raised and the rest lowered, with space, >, -, _, brackets
    // and quotes starting a new word. < and the apostrophe do not start a word, and a letter after
    // a digit is still raised ("3d" becomes "3D").
    const std::vector<TextCase> cases = {
        {"", ""},
        {"o'neil", "O'neil"},
        {"a>b<c", "A>B<c"},
        {w1251("3d-модель"), w1251("3D-Модель")},
        {w1251("иВАН пЕТРОВ_сИДОРОВ"), w1251("Иван Петров_Сидоров")},
        {"  hello  world", "  Hello  World"},
        {"[x]{y}(z)\"w\"", "[X]{Y}(Z)\"W\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapitalizeWords(c.input), c.expected) << c.input;
}

TEST(Capitalize, First)
{
    // Only the first letter of the whole text is raised, past leading spaces and dashes. Every
    // later letter is lowered, even after a full stop, and text without letters stays as it is.
    const std::vector<TextCase> cases = {
        {"", ""},
        {w1251("  --привет МИР"), w1251("  --Привет мир")},
        {"---", "---"},
        {"hELLO. WORLD", "Hello. world"},
        {w1251("ёлка"), w1251("Ёлка")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapitalizeFirst(c.input), c.expected) << c.input;
}

TEST(Capitalize, Name)
{
    struct Case {
        std::string input;
        int mode;
        std::string expected;
    };
    // The mode changes how initials after dots are treated: mode 0 leaves "и.и." lower, mode 1
    // raises both letters, mode 2 only the one after the dot. In modes 0–2 a hyphen starts a new
    // capital. Mode 7 raises only the first word.
    const std::vector<Case> cases = {
        {"", 0, ""},
        {w1251("ИВАНОВ-ПЕТРОВ"), 0, w1251("Иванов-Петров")},
        {w1251("ИВАНОВ-ПЕТРОВ"), 1, w1251("Иванов-Петров")},
        {w1251("ИВАНОВ-ПЕТРОВ"), 2, w1251("Иванов-Петров")},
        {w1251("иванов и.и."), 2, w1251("Иванов и.И.")},
        {w1251("иванов и.и."), 1, w1251("Иванов И.И.")},
        {w1251("иванов и.и."), 0, w1251("Иванов и.и.")},
        {w1251("анна-мария иванова"), 1, w1251("Анна-Мария иванова")},
        {w1251("ПЕТР ИВАНОВ"), 7, w1251("Петр иванов")},
        {w1251("  ..петр"), 0, w1251("  ..Петр")},
        {w1251("а- -б в"), 1, w1251("А- -Б в")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapitalizeName(c.input, c.mode), c.expected) << c.input << " mode " << c.mode;
}

TEST(SentenceCase, CapitalisesSentenceStartsAndCarriesTheFlag)
{
    struct Case {
        std::string input;
        std::string delimiters;
        bool flagBefore;
        std::string expected;
        bool flagAfter;
    };
    // The flag carries in and out whether the next letter begins a sentence. A digit after a
    // sentence end clears it without raising anything ("1a" stays). Quotes, brackets, dashes and
    // line breaks between the end and the letter are skipped. "end." leaves it set for the next
    // call, and empty input passes it through unchanged.
    const std::vector<Case> cases = {
        {"", "", true, "", true},
        {"", "", false, "", false},
        {"hello. wORLD", "", true, "Hello. World", false},
        {"HELLO. WORLD", "", false, "hello. World", false},
        {"end.", "", false, "end.", true},
        {"ok! yes? no", "!?", true, "Ok! Yes? No", false},
        {"a. \"(b", "", false, "a. \"(B", false},
        {w1251("ПРИВЕТ.\r\n -МИР"), "", true, w1251("Привет.\r\n -Мир"), false},
        {"x. 1a", "", false, "x. 1a", false},
    };
    for (const auto& c : cases) {
        bool flag = c.flagBefore;
        EXPECT_EQ(SentenceCase(c.input, c.delimiters, flag), c.expected) << c.input;
        EXPECT_EQ(flag, c.flagAfter) << c.input;
    }
    // The flag carries one line's state into the next.
    bool flag = true;
    EXPECT_EQ(SentenceCase("FIRST LINE.", "", flag), "First line.");
    EXPECT_EQ(SentenceCase("  SECOND", "", flag), "  Second");
}

TEST(SentenceCase, HtmlLowersOnlyALeadingTag)
{
    struct Case {
        std::string input;
        bool flagBefore;
        std::string expected;
        bool flagAfter;
    };
    // A leading tag is lowered whole, attributes included, and its letters do not use up the flag,
    // so "<P>" alone leaves it set. The dot inside "<A.B>" does not set it either, so c stays
    // lower. A tag later in the text is lowered like any other letters after the raised X.
    const std::vector<Case> cases = {
        {"<P>hello", true, "<p>Hello", false},
        {"<P CLASS=X>hello", true, "<p class=x>Hello", false},
        {"<P>", true, "<p>", true},
        {"<No closing", true, "<no closing", false},
        {"x <B>y", true, "X <b>y", false},
        {"<A.B>c", false, "<a.b>c", false},
        {"", true, "", true},
    };
    for (const auto& c : cases) {
        bool flag = c.flagBefore;
        EXPECT_EQ(SentenceCaseHtml(c.input, "", flag), c.expected) << c.input;
        EXPECT_EQ(flag, c.flagAfter) << c.input;
    }
}
