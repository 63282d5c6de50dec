/*
 * Unit checks for the stored-text helpers, which take a text as UTF-8 when it is valid UTF-8 and
 * as windows-1251 otherwise. Comparison folds each side by its own encoding, so a UTF-8 text and a
 * windows-1251 text can match. An option lets "ё" count as "е". Folding keeps a text in its own
 * encoding and decoding turns either encoding into UTF-8, while BillTextBytes goes the other way
 * for typed text.
 */
#include "app/core/StoredText.h"

#include <gtest/gtest.h>

namespace {

// "Звонок" and friends, in both encodings.
const std::string kZvonokUtf8 = "\xD0\x97\xD0\xB2\xD0\xBE\xD0\xBD\xD0\xBE\xD0\xBA";
const std::string kZvonokLowerUtf8 = "\xD0\xB7\xD0\xB2\xD0\xBE\xD0\xBD\xD0\xBE\xD0\xBA";
const std::string kZvonokWin = "\xC7\xE2\xEE\xED\xEE\xEA";
const std::string kZvonokLowerWin = "\xE7\xE2\xEE\xED\xEE\xEA";
const std::string kVsyoUtf8 = "\xD0\x92\xD1\x81\xD1\x91"; // Всё
const std::string kVseUtf8 = "\xD0\x92\xD1\x81\xD0\xB5";  // Все
const std::string kVsyoWin = "\xC2\xF1\xB8";              // Всё
const std::string kShaUtf8 = "\xD0\xA8";                  // Ш
const std::string kIUtf8 = "\xD0\xB8";                    // и
const std::string kYoCapWin = "\xA8";                     // Ё
const std::string kYoCapUtf8 = "\xD0\x81";                // Ё

struct Case {
    std::string a, b;
    // yoAsYe is passed as the third argument of SameStoredTextNoCase.
    bool yoAsYe;
    bool same;
};

TEST(StoredText, FoldsEachTextByItsOwnEncoding)
{
    const Case cases[] = {
        {kZvonokUtf8, kZvonokLowerUtf8, false, true},
        {kZvonokWin, kZvonokLowerWin, false, true},
        {kZvonokUtf8, kZvonokLowerWin, false, true}, // across encodings
        {kZvonokWin, kZvonokLowerUtf8, false, true},
        {kVsyoUtf8, kVseUtf8, true, true},
        {kVsyoUtf8, kVseUtf8, false, false},
        {kVsyoWin, kVseUtf8, true, true},
        {kYoCapWin, kYoCapUtf8, false, true},
        {kShaUtf8, kIUtf8, false, false}, // the windows-1251 map would merge them
        {kShaUtf8, kIUtf8, true, false},
        {"Call", "cALL", false, true},
        {"Call", "Calls", false, false},
        {"", "", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameStoredTextNoCase(c.a, c.b, c.yoAsYe), c.same) << c.a << " / " << c.b << " yo=" << c.yoAsYe;
}

TEST(StoredText, FoldKeepsTheTextsEncoding)
{
    EXPECT_EQ(FoldStoredText(kZvonokUtf8), kZvonokLowerUtf8);
    EXPECT_EQ(FoldStoredText(kZvonokWin), kZvonokLowerWin);
    // With the option on, a windows-1251 text stays windows-1251, and its "ё" becomes "е" as well
    // as being lowered.
    EXPECT_EQ(FoldStoredText(kVsyoWin, true), "\xE2\xF1\xE5");
    // Bytes that are not letters, such as "-" and digits, pass through.
    EXPECT_EQ(FoldStoredText("ABC-1"), "abc-1");
}

TEST(StoredText, DecodesWhatIsNotUtf8AsWindows1251)
{
    EXPECT_TRUE(IsUtf8Text(kZvonokUtf8));
    // Text whose bytes do not form UTF-8 is taken as windows-1251.
    EXPECT_FALSE(IsUtf8Text(kZvonokWin));
    EXPECT_FALSE(IsUtf8Text("\xED\xA0\x80")); // a surrogate is not text
    EXPECT_EQ(StoredTextToUtf8(kZvonokWin), kZvonokUtf8);
    EXPECT_EQ(StoredTextToUtf8(kZvonokUtf8), kZvonokUtf8);
    EXPECT_EQ(EncodingOf(kZvonokWin), TTextEncoding::Windows1251);
}

TEST(StoredText, ContainsAcrossEncodings)
{
    EXPECT_TRUE(StoredTextContainsNoCase("1#" + kZvonokUtf8, kZvonokLowerWin));
    // Containment uses the same per-encoding folding as equality.
    EXPECT_FALSE(StoredTextContainsNoCase(kShaUtf8, kIUtf8));
}

// The conversion is all or nothing: one character without a windows-1251 byte keeps the whole text
// in UTF-8, Cyrillic included.
TEST(StoredText, TypedBillTextIsStoredInWindows1251WhenItCanBe)
{
    const std::string kYenUtf8 = "\xC2\xA5";      // ¥: no windows-1251 byte
    const std::string kEuroUtf8 = "\xE2\x82\xAC"; // €: 0x88 in windows-1251
    const struct {
        const char* name;
        std::string typed, stored;
    } cases[] = {
        {"empty", "", ""},
        {"ASCII", "+7 912-000", "+7 912-000"},
        {"Cyrillic", kZvonokUtf8, kZvonokWin},
        {"Cyrillic and digits", "700" + kVsyoUtf8, "700" + kVsyoWin},
        {"euro sign", kEuroUtf8, "\x88"},
        {"a character windows-1251 lacks", kYenUtf8, kYenUtf8},
        {"Cyrillic beside one it lacks", kZvonokUtf8 + kYenUtf8, kZvonokUtf8 + kYenUtf8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BillTextBytes(c.typed), c.stored) << c.name;
}

} // namespace
