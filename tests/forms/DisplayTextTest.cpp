/*
 * Checks the text helpers that decide how stored bytes are shown. They are a strict UTF-8 validity
 * test, a windows-1251 to Unicode mapping, and DefaultDisplayText. DefaultDisplayText is expected
 * to show a windows-1251 and a UTF-8 spelling of the same word as the same text.
 */
#include "app/forms/DisplayText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DisplayText, Utf8Validity)
{
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ASCII 0.00", true},
        {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", true}, // "Иван"
        {"\xE2\x82\xAC", true},                     // euro sign
        {"\xF0\x9F\x98\x80", true},                 // four bytes
        {"\xD3\xF1\xEB\xF3\xE3\xE0", false},        // "Услуга" in windows-1251
        {"\xC8\xE2\xE0\xED", false},                // "Иван" in windows-1251
        {"\xD0", false},                            // cut character
        {"\xE2\x82", false},
        {"\xC0\x80", false},         // overlong
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xA8", false},             // "Ё" in windows-1251
        {std::string("a\0b", 3), true},
    };
    // The bytes are printed on failure, since most cases are not printable text.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(DisplayText, Windows1251Mapping)
{
    const struct {
        std::string bytes;
        const char* utf8;
    } cases[] = {
        {"\xC0\xDF\xE0\xFF", "АЯая"}, {"\xA8\xB8", "Ёё"},
        {"\xB9 \x88 \x96", "№ € –"},  {"\xA5\xB4\xAA\xBA\xB2\xB3\xAF\xBF", "ҐґЄєІіЇї"},
        {"abc 123", "abc 123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Windows1251ToQString(c.bytes), QString::fromUtf8(c.utf8)) << c.utf8;
    // The one byte without a character still takes one place.
    EXPECT_EQ(Windows1251ToQString("a\x98z"), QString::fromUtf8("a\xEF\xBF\xBDz"));
}

TEST(DisplayText, DefaultShowsEachEncodingRight)
{
    // The same word in windows-1251 and in UTF-8 must show identically, so the helper decides the
    // decoding from each text itself. An empty input gives a null QString.
    EXPECT_EQ(DefaultDisplayText("\xD3\xF1\xEB\xF3\xE3\xE0"), QString::fromUtf8("Услуга"));
    EXPECT_EQ(DefaultDisplayText("\xD0\xA3\xD1\x81\xD0\xBB\xD1\x83\xD0\xB3\xD0\xB0"), QString::fromUtf8("Услуга"));
    EXPECT_EQ(DefaultDisplayText(""), QString());
}

} // namespace
