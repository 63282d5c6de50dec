// ConvertCoding gives, byte for byte, what converting with iconv one step at
// a time gives: iconv until it stops at a character, that character dropped
// (a UTF-8 lead byte with the continuation bytes after it), iconv again; a
// sequence cut at the end of the text dropped. The reference below does just
// that, slowly, and every mode is checked against it on every byte, every
// code point, a table of malformed texts and many random ones.
#include "app/core/CodePages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <random>
#include <string>
#include <string_view>

namespace {

std::string ReferenceConvert(std::string_view text, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "iconv_open failed";
    const bool fromUtf8 = std::strcmp(from, "UTF-8") == 0;
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno != EILSEQ)
            break; // cut at the end (the output never runs short here)
        ++in;
        --inLeft;
        if (fromUtf8)
            while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
                ++in;
                --inLeft;
            }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

std::string ReferenceConvertCoding(std::string_view text, int mode)
{
    switch (mode) {
    case 1:
    case 4:
        return ReferenceConvert(text, "UTF-8", "WINDOWS-1251");
    case 2:
        return ReferenceConvert(text, "UTF-8", "KOI8-R");
    case 5:
        return ReferenceConvert(ReferenceConvert(text, "UTF-8", "WINDOWS-1251"), "KOI8-R", "UTF-8");
    case 6:
        return ReferenceConvert(ReferenceConvert(text, "UTF-8", "KOI8-R"), "WINDOWS-1251", "UTF-8");
    case 10:
        return ReferenceConvert(text, "KOI8-R", "UTF-8");
    case 11:
        return ReferenceConvert(text, "WINDOWS-1251", "UTF-8");
    default:
        return std::string(text);
    }
}

constexpr int kModes[] = {0, 1, 2, 4, 5, 6, 10, 11};

std::string Hex(std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

std::string Utf8Of(char32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

} // namespace

TEST(ConvertCodingSameAsIconv, EveryByteAloneAndAllTogether)
{
    std::string all;
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        all += one;
        for (int mode : kModes)
            EXPECT_EQ(ConvertCoding("a" + one + "b", mode), ReferenceConvertCoding("a" + one + "b", mode))
                << "mode " << mode << ", byte " << b;
    }
    for (int mode : kModes)
        EXPECT_EQ(ConvertCoding(all, mode), ReferenceConvertCoding(all, mode)) << "mode " << mode;
}

TEST(ConvertCodingSameAsIconv, EveryCodePointFromUtf8)
{
    for (char32_t cp = 0x80; cp <= 0x10FFFF; cp = cp < 0x10000 ? cp + 1 : cp + 0x3F1) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        const std::string text = "x" + Utf8Of(cp) + "y";
        for (int mode : {10, 11}) {
            const std::string ours = ConvertCoding(text, mode);
            const std::string reference = ReferenceConvertCoding(text, mode);
            if (ours != reference) {
                ADD_FAILURE() << "mode " << mode << ", U+" << std::hex << static_cast<unsigned>(cp) << ": "
                              << Hex(ours) << "instead of " << Hex(reference);
                return;
            }
        }
    }
}

TEST(ConvertCodingSameAsIconv, MalformedAndDroppedSequences)
{
    const std::string cases[] = {
        "",
        "plain ASCII only",
        "\xD0",         // a lead byte cut at the end
        "\xD0\x9F\xD1", // a whole letter, then one cut
        "\xE4\xB8",     // three-byte sequence cut after two
        "\xF0\x9F\x98", // four-byte sequence cut after three
        "\xE4\xB8"
        "A\xD0\x9F",                                  // cut in the middle of the text
        "\x80\x81\x82 a",                             // continuation bytes with no lead
        "\xD0\x9F\x80\x80\xD0\x9F",                   // stray continuation bytes after a letter
        "\xE4\xB8\xAD\x80\x80\xD0\x9F",               // ... and after a dropped character
        "\xC0\xAF\xC1\xBF\xD0\x9F",                   // overlong two-byte forms
        "\xE0\x80\xAF\xF0\x80\x80\xAF z",             // overlong three- and four-byte forms
        "\xED\xA0\x80\xED\xBF\xBF q",                 // surrogates
        "\xF4\x90\x80\x80\xF8\x88\x80\x80\x80 r",     // past U+10FFFF, five-byte form
        "\xFE\xFF\xF5\xF6\xF7 s",                     // bytes that never stand in UTF-8
        "\xEF\xBB\xBF\xD0\x9F",                       // byte-order mark
        "\xC2\x98\xC2\xA0\xC2\xA9\xC2\xB0",           // C1 control, no-break space, signs
        "\xE2\x84\x96 \xE2\x80\x93 \xC2\xAB\xC2\xBB", // "№ – «»"
        "\xE2\x94\x80\xE2\x95\x90\xE2\x96\x88",       // box drawing and a block
        "\xD0\x81\xD1\x91\xD0\x84\xD1\x94\xD0\x86",   // Ё ё Є є І
        "\x98\x98 \xAA\xBA\xB9 \x80\xBF\xFF",         // windows-1251 bytes without a UTF-8 meaning
        std::string("nul\0inside", 10),
    };
    for (const std::string& text : cases)
        for (int mode : kModes)
            EXPECT_EQ(ConvertCoding(text, mode), ReferenceConvertCoding(text, mode))
                << "mode " << mode << ", text " << Hex(text);
}

TEST(ConvertCodingSameAsIconv, RandomTexts)
{
    // Pieces that meet at every boundary: letters of each page, dropped
    // characters, lead and continuation bytes, cut sequences.
    const std::string pieces[] = {
        "a",        " ",        "\n",           "\x80",         "\xBF",         "\xC0",
        "\xD0",     "\xD1",     "\xE2",         "\xE4",         "\xF0",         "\xF4",
        "\xFF",     "\x98",     "\xAA",         "\xB9",         "\xC8",         "\xF5",
        "\xD0\x9F", "\xD1\x91", "\xE4\xB8\xAD", "\xE2\x84\x96", "\xE2\x94\x80", "\xF0\x9F\x98\x80",
        "\xC2\xA9", "\xE0\x80", "\xED\xA0"};
    std::mt19937 random(20260101);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        for (int mode : kModes) {
            const std::string ours = ConvertCoding(text, mode);
            const std::string reference = ReferenceConvertCoding(text, mode);
            if (ours != reference) {
                ADD_FAILURE() << "mode " << mode << ", text " << Hex(text) << ": " << Hex(ours) << "instead of "
                              << Hex(reference);
                return;
            }
        }
    }
}

TEST(ConvertCodingSameAsIconv, LongTextsWithManyDroppedCharacters)
{
    std::string win1251, utf8;
    for (int i = 0; i < 1000; ++i) {
        win1251 += "\xB9\x96\xD3\xF1\x98\xAA" + std::to_string(i);
        utf8 += "\xE4\xB8\xAD\xD0\x9F\xF0\x9F\x98\x80\xE2\x84\x96\xE2\x94\x80" + std::to_string(i);
    }
    for (int mode : kModes) {
        EXPECT_EQ(ConvertCoding(win1251, mode), ReferenceConvertCoding(win1251, mode)) << "mode " << mode;
        EXPECT_EQ(ConvertCoding(utf8, mode), ReferenceConvertCoding(utf8, mode)) << "mode " << mode;
    }
}
