/*
 * Checks ConvertCoding, InverseCodingMode and GetConvertedLine with a Cyrillic word. Modes 1 and 4
 * read windows-1251, and mode 2 reads KOI8-R, both into UTF-8. Mode 5 goes from windows-1251 to
 * KOI8-R and mode 6 the other way. Modes 10 and 11 write KOI8-R and windows-1251 from UTF-8. Any
 * other mode returns the text unchanged.
 */
#include "app/core/CodePages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "Услуга" in the three code pages.
const std::string kUslugaWin1251 = "\xD3\xF1\xEB\xF3\xE3\xE0";
const std::string kUslugaKoi8r = "\xF5\xD3\xCC\xD5\xC7\xC1";
const std::string kUslugaUtf8 = "Услуга";

} // namespace

TEST(ConvertCoding, EveryModeOnCyrillicText)
{
    // Twelve bytes for six letters confirms that the source literal was compiled as UTF-8. Every
    // expectation built from it depends on that.
    ASSERT_EQ(kUslugaUtf8.size(), 12u);
    struct Case {
        int mode;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {1, "Tel " + kUslugaWin1251, "Tel " + kUslugaUtf8},
        {4, "Tel " + kUslugaWin1251, "Tel " + kUslugaUtf8},
        {2, "Tel " + kUslugaKoi8r, "Tel " + kUslugaUtf8},
        {5, "Tel " + kUslugaWin1251, "Tel " + kUslugaKoi8r},
        {6, "Tel " + kUslugaKoi8r, "Tel " + kUslugaWin1251},
        {10, "Tel " + kUslugaUtf8, "Tel " + kUslugaKoi8r},
        {11, "Tel " + kUslugaUtf8, "Tel " + kUslugaWin1251},
        // Ё and ё stand elsewhere in each code page.
        {1, "\xA8\xB8", "Ёё"},
        {2, "\xB3\xA3", "Ёё"},
        {11, "Ёё", "\xA8\xB8"},
        {10, "Ёё", "\xB3\xA3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertCoding(c.input, c.mode), c.expected) << "mode " << c.mode;
}

TEST(ConvertCoding, UnknownModesReturnTheTextUnchanged)
{
    const std::string inputs[] = {kUslugaWin1251, kUslugaUtf8, "\xFF\x98\x80 plain"};
    // Every mode outside 1, 2, 4, 5, 6, 10 and 11, including negatives, must leave every input
    // byte untouched, even malformed UTF-8.
    for (int mode : {0, 3, 7, 8, 9, 12, -1, -128, 127})
        for (const std::string& text : inputs)
            EXPECT_EQ(ConvertCoding(text, mode), text) << "mode " << mode;
}

TEST(ConvertCoding, CharactersTheTargetLacksAreDroppedAndTheRestConverted)
{
    // A Chinese character, a euro sign in KOI8-R, a malformed UTF-8 byte.
    EXPECT_EQ(ConvertCoding("A中B", 11), "AB");
    // Each unconvertible character is dropped on its own, including two in a row. The six Cyrillic
    // letters on either side still convert.
    EXPECT_EQ(ConvertCoding("При中вет" + std::string("中中") + "!", 11), "\xCF\xF0\xE8\xE2\xE5\xF2!");
    EXPECT_EQ(ConvertCoding("a€b" + kUslugaUtf8, 10), "ab" + kUslugaKoi8r);
    // The stray 0xFF is dropped. The 0xC3 lead byte has no continuation, so only it goes and the
    // following "b" stays.
    EXPECT_EQ(ConvertCoding("\xFF"
                            "a\xC3"
                            "b" + kUslugaUtf8,
                            11),
              "ab" + kUslugaWin1251);
    // 0x98 has no character in windows-1251.
    EXPECT_EQ(ConvertCoding("x\x98" + kUslugaWin1251, 1), "x" + kUslugaUtf8);
    // "Є" (windows-1251 0xAA) has no place in KOI8-R.
    EXPECT_EQ(ConvertCoding("\xAA" + kUslugaWin1251, 5), kUslugaKoi8r);
    // A sequence cut at the end of the text.
    EXPECT_EQ(ConvertCoding(kUslugaUtf8 + "\xD0", 11), kUslugaWin1251);
}

TEST(ConvertCoding, ConvertingBackRestoresEveryCharacter)
{
    std::string win1251, koi8r;
    for (int b = 1; b < 256; ++b) {
        // 0x98 is left out because mode 1 drops it, so it could not come back. Bytes 1 to 255 run
        // through both pages.
        if (b != 0x98)
            win1251 += char(b);
        koi8r += char(b);
    }
    EXPECT_EQ(ConvertCoding(ConvertCoding(win1251, 1), InverseCodingMode(1)), win1251);
    EXPECT_EQ(ConvertCoding(ConvertCoding(win1251, 4), InverseCodingMode(4)), win1251);
    EXPECT_EQ(ConvertCoding(ConvertCoding(koi8r, 2), InverseCodingMode(2)), koi8r);
    const std::string both = "Abc " + kUslugaUtf8 + " Ёё";
    for (int mode : {10, 11})
        EXPECT_EQ(ConvertCoding(ConvertCoding(both, mode), InverseCodingMode(mode)), both);
    // Modes 5 and 6 are checked only on text built from characters both pages share, because
    // characters missing from the target page are dropped.
    const std::string cyr = ConvertCoding(both, 11);
    EXPECT_EQ(ConvertCoding(ConvertCoding(cyr, 5), InverseCodingMode(5)), cyr);
    const std::string cyrKoi = ConvertCoding(both, 10);
    EXPECT_EQ(ConvertCoding(ConvertCoding(cyrKoi, 6), InverseCodingMode(6)), cyrKoi);
}

TEST(ConvertCoding, LongTextIsConvertedWhole)
{
    // 20000 copies give 240000 UTF-8 bytes against 120000 single-byte ones. The whole text must
    // convert with nothing cut off.
    std::string win1251, utf8;
    for (int i = 0; i < 20000; ++i) {
        win1251 += kUslugaWin1251;
        utf8 += kUslugaUtf8;
    }
    EXPECT_EQ(ConvertCoding(win1251, 1), utf8);
    EXPECT_EQ(ConvertCoding(utf8, 11), win1251);
}

TEST(InverseCodingMode, MapsEveryMode)
{
    // Modes 1 and 4 both invert to 11, but 11 inverts only to 1. Unknown modes map to 0, the
    // pass-through mode.
    const std::pair<int, int> cases[] = {{1, 11}, {4, 11}, {2, 10}, {5, 6}, {6, 5},  {10, 2},
                                         {11, 1}, {0, 0},  {3, 0},  {7, 0}, {12, 0}, {-1, 0}};
    for (auto [mode, inverse] : cases)
        EXPECT_EQ(InverseCodingMode(mode), inverse) << "mode " << mode;
}

TEST(GetConvertedLine, PicksAndConvertsOrGivesEmpty)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(std::to_string(i) + kUslugaWin1251);
    EXPECT_EQ(GetConvertedLine(&lines, 3, 1), "3" + kUslugaUtf8);
    EXPECT_EQ(GetConvertedLine(&lines, 0, 0), "0" + kUslugaWin1251);
    EXPECT_EQ(GetConvertedLine(&lines, 9, 1), "9" + kUslugaUtf8);
    // An index past the end, a negative index or a null list gives an empty string rather than
    // failing. Mode 0 returns the line as stored.
    EXPECT_EQ(GetConvertedLine(&lines, 10, 1), "");
    EXPECT_EQ(GetConvertedLine(&lines, -1, 1), "");
    EXPECT_EQ(GetConvertedLine(nullptr, 0, 1), "");
}
