/*
 * Checks the helpers and wrapping routines of util/WordWrap.h: ceiling division, list reversal,
 * the simple wrap, the full WrapText and ratio cropping. Table tests pin single rules of WrapText,
 * such as the target width, breaks after punctuation, wide letters, rebalancing and the fallback
 * to the simple wrap. Loops check that words survive in order and that tiny widths still end. A
 * seeded random test compares WrapTextSimple and WrapText with the routines of namespace quadratic
 * on 2000 texts per group, and hashes the quadratic results against stored digests so the
 * reference cannot change unnoticed.
 */
#include "QuadraticWordWrap.h"
#include "W1251.h"
#include "util/WordWrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

TEST(CeilDiv, RoundsTowardsPlusInfinity)
{
    struct Case {
        int dividend, divisor, expected;
    };
    // Rounds toward plus infinity for every mix of signs: -7 / 2 = -3.5 gives -3, and 7 / 2 gives
    // 4. A zero divisor gives 0, and INT_MIN / -1 gives INT_MAX instead of overflowing.
    const std::vector<Case> cases = {
        {6, 3, 2},   {7, 3, 3},   {5, 0, 0}, {7, 2, 4},   {-7, 2, -3},
        {7, -2, -3}, {-7, -2, 4}, {0, 5, 0}, {1, 100, 1}, {INT_MIN, -1, INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CeilDiv(c.dividend, c.divisor), c.expected) << c.dividend << " / " << c.divisor;
}

TEST(ReverseList, ReversesInPlace)
{
    // Covers an odd count, where the middle item stays put, an even count and an empty list.
    Lines one = {"a"};
    ReverseList(one);
    EXPECT_EQ(one, (Lines{"a"}));
    Lines three = {"a", "b", "c"};
    ReverseList(three);
    EXPECT_EQ(three, (Lines{"c", "b", "a"}));
    Lines four = {"a", "b", "c", "d"};
    ReverseList(four);
    EXPECT_EQ(four, (Lines{"d", "c", "b", "a"}));
    Lines none;
    ReverseList(none);
    EXPECT_TRUE(none.empty());
}

TEST(WrapTextSimple, BreaksAtBlanksInEitherDirection)
{
    struct Case {
        std::string text;
        int width;
        int mode;
        bool fromEnd;
        Lines expected;
    };
    // From the end the lines are filled backwards, so the short line comes first. For width 10,
    // "ddddddddd" (9) ends the text, "bbbbbbb cc" (10) goes before it and "aa" starts it. Every
    // row starts with "old" in the list, and the result replaces it.
    const std::vector<Case> cases = {
        {"aaa bbb ccc", 7, 0, false, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 7, 0, true, {"aaa", "bbb ccc"}},
        {"aaa bbb", 7, 0, false, {"aaa bbb"}},
        {"aaa bbb", 7, 0, true, {"aaa bbb"}},
        // A word longer than the width stays whole; the blank after it stays with the rest.
        {"abcdefghij xy", 4, 0, false, {"abcdefghij", " xy"}},
        {"abcdefghij xy", 4, 0, true, {"abcdefghij", "xy"}},
        {"aa bbbbbbb cc ddddddddd", 10, 0, true, {"aa", "bbbbbbb cc", "ddddddddd"}},
        // Mode 1 pulls the second line's first word up when the last line is long.
        {"aa bbbbbbb cc ddddddddd", 10, 1, true, {"aa bbbbbbb", "cc", "ddddddddd"}},
        {"aa bbbbbbb cc ddddddddd", 10, 2, true, {"aa", "bbbbbbb cc", "ddddddddd"}},
        {"x yy zzzzzzzzz wwwwwwwwww", 10, 1, true, {"x yy", "zzzzzzzzz", "wwwwwwwwww"}},
        // A width below 1 works as 1; the lone blank cut off becomes an empty line.
        {"ab c", 0, 0, false, {"ab", "", "c"}},
    };
    for (const auto& c : cases) {
        Lines list = {"old"};
        WrapTextSimple(c.width, c.mode, c.fromEnd, c.text, list);
        EXPECT_EQ(list, c.expected) << c.text << " width " << c.width << (c.fromEnd ? " from end" : "");
    }
}

TEST(WrapTextSimple, EmptyOrSingleBlankLeavesTheList)
{
    // Unlike the rows above, where old items are replaced, empty text or a lone blank leaves the
    // list's old items in place.
    for (const std::string text : {"", " "}) {
        Lines list = {"keep", "these"};
        WrapTextSimple(5, 0, false, text, list);
        EXPECT_EQ(list, (Lines{"keep", "these"}));
    }
}

TEST(WrapTextSimple, KeepsEveryWordInOrderWithinTheWidth)
{
    const std::string text = "the quick brown fox jumps over the lazy dog and runs far away from here";
    // Splits at blanks and skips empty pieces, so leading, trailing and repeated blanks yield no
    // words.
    const auto words = [](const Lines& lines) {
        Lines result;
        for (const auto& line : lines) {
            std::size_t start = 0;
            // The loop runs while start is at most the size, with the blank position capped at the
            // size, so it also takes the last word, which has no blank after it. start then passes
            // the size and the loop ends.
            while (start <= line.size()) {
                const std::size_t blank = std::min(line.find(' ', start), line.size());
                if (blank > start)
                    result.push_back(line.substr(start, blank - start));
                start = blank + 1;
            }
        }
        return result;
    };
    const Lines expectedWords = words({text});
    // Every width from 3 to 30 is tried in both directions, and no word may be lost, split or
    // reordered.
    for (int width = 3; width <= 30; ++width) {
        for (bool fromEnd : {false, true}) {
            Lines list;
            WrapTextSimple(width, 0, fromEnd, text, list);
            for (const auto& line : list) {
                // Only a single word may run past the width.
                if (words({line}).size() > 1) {
                    EXPECT_LE(static_cast<int>(line.size()), width) << line;
                }
            }
            EXPECT_EQ(words(list), expectedWords) << "width " << width << (fromEnd ? " from end" : "");
        }
    }
}

namespace {

// One row for WrapText, with fields in the order of its parameters and a name streamed on failure.
struct WrapCase {
    std::string name;
    int width, lineLimit, tolerance, ratioLimit;
    bool fromEnd, wideLetters, rebalance;
    std::string wideLetterSet, text;
    Lines expected;
};

} // namespace

TEST(WrapText, Cases)
{
    // 45 characters: at width 20 "aaaaaaaa bbbbbbbb c" (19) fits, but adding "dddddddd" would not.
    const std::string text45 = "aaaaaaaa bbbbbbbb c dddddddd eeeeeeeeeeeeeeee";
    // Three nine-letter words, so any two of them fill 19 of a width of 20.
    const std::string nines = "aaaaaaaaa bbbbbbbbb ccccccccc";
    // In "comma" the comma ends a line at 14 characters, but in "comma too early" it does not at
    // 12; in "period" a period at 14 ends it despite an earlier comma. Width 10 less 1 is 9, too
    // short for "шш aaaaaaa" (10), but with the set "x" Ш is not wide and the line fits. Width 12
    // less 2 is 10, too short for "жжжжж aaaaa" (11), while four wide letters leave 11, which
    // "жжжж aaaaaa" fills. In "jumps", 20 less 3 = 17 fits "aaaaaaaa bbbbbbbb".
    const std::vector<WrapCase> cases = {
        {"empty text", 20, 3, 2, 3, false, false, false, "", "", {}},
        {"fits", 20, 3, 2, 3, false, false, true, "", "short text", {"short text"}},
        // 45 characters, width 20, three lines: the target width is 17.
        {"target 17",
         20,
         3,
         2,
         3,
         false,
         false,
         false,
         "",
         text45,
         {"aaaaaaaa bbbbbbbb", "c dddddddd", "eeeeeeeeeeeeeeee"}},
        // Without a line limit the target is the width itself.
        {"no limit",
         20,
         0,
         2,
         3,
         false,
         false,
         false,
         "",
         text45,
         {"aaaaaaaa bbbbbbbb c", "dddddddd", "eeeeeeeeeeeeeeee"}},
        // 21 characters, five lines allowed: 12 is too narrow, so 0.8 x 20 = 16.
        {"target 16", 20, 5, 2, 3, false, false, false, "", "aaaa bbbb cccc ddd ee", {"aaaa bbbb cccc", "ddd ee"}},
        // A comma far enough into the line ends it.
        {"comma",
         20,
         0,
         2,
         3,
         false,
         false,
         false,
         "",
         "aaaaaaaaaaaaa, bbb cc ddddddd",
         {"aaaaaaaaaaaaa,", "bbb cc ddddddd"}},
        {"comma too early",
         20,
         0,
         2,
         3,
         false,
         false,
         false,
         "",
         "aaaaaaaaaaa, bbbbb cc ddddddd",
         {"aaaaaaaaaaa, bbbbb", "cc ddddddd"}},
        {"period",
         20,
         0,
         2,
         3,
         false,
         false,
         false,
         "",
         "aaaa,aaaaaaaa. bbb cc ddddddd",
         {"aaaa,aaaaaaaa.", "bbb cc ddddddd"}},
        {"comma from end",
         20,
         0,
         2,
         3,
         true,
         false,
         false,
         "",
         "ddddddd cc bbb, aaaaaaaaaaaaa",
         {"ddddddd cc bbb,", "aaaaaaaaaaaaa"}},
        // Wide letters take one character off the width.
        {"wide", 10, 0, 2, 3, false, true, false, "", w1251("шш") + " aaaaaaa bb", {w1251("шш"), "aaaaaaa bb"}},
        {"wide off",
         10,
         0,
         2,
         3,
         false,
         false,
         false,
         "",
         w1251("шш") + " aaaaaaa bb",
         {w1251("шш") + " aaaaaaa", "bb"}},
        {"wide own set",
         10,
         0,
         2,
         3,
         false,
         true,
         false,
         "x",
         w1251("шш") + " aaaaaaa bb",
         {w1251("шш") + " aaaaaaa", "bb"}},
        // Five or more wide letters take two characters off.
        {"very wide",
         12,
         0,
         2,
         3,
         false,
         true,
         false,
         "",
         w1251("жжжжж") + " aaaaa bb",
         {w1251("жжжжж"), "aaaaa bb"}},
        {"four wide",
         12,
         0,
         2,
         3,
         false,
         true,
         false,
         "",
         w1251("жжжж") + " aaaaaa bb",
         {w1251("жжжж") + " aaaaaa", "bb"}},
        // Uneven lines (ratio 2) are re-broken at (14 + 6) / 2 + 1 = 11.
        {"rebalance narrower",
         20,
         5,
         2,
         2,
         false,
         false,
         true,
         "",
         "aaaa bbbb cccc ddd ee",
         {"aaaa bbbb", "cccc ddd ee"}},
        {"ratio below limit",
         20,
         5,
         2,
         3,
         false,
         false,
         true,
         "",
         "aaaa bbbb cccc ddd ee",
         {"aaaa bbbb cccc", "ddd ee"}},
        // Two jumps in line length: broken again at the width less 3.
        {"jumps",
         20,
         5,
         1,
         0,
         false,
         false,
         true,
         "",
         "aaaaaaaa bbbbbbbb cccccccccccccccc dddddddd",
         {"aaaaaaaa bbbbbbbb", "cccccccccccccccc", "dddddddd"}},
        {"jumps without rebalance",
         20,
         5,
         1,
         0,
         false,
         false,
         false,
         "",
         "aaaaaaaa bbbbbbbb cccccccccccccccc dddddddd",
         {"aaaaaaaa", "bbbbbbbb", "cccccccccccccccc", "dddddddd"}},
        // More lines than the least count: words move up into the line before.
        {"move words", 20, 5, 2, 1, false, false, true, "", nines, {"aaaaaaaaa bbbbbbbbb", "ccccccccc"}},
        {"move words from end", 20, 5, 2, 1, true, false, true, "", nines, {"aaaaaaaaa", "bbbbbbbbb ccccccccc"}},
        {"no rebalance", 20, 5, 2, 1, false, false, false, "", nines, {"aaaaaaaaa", "bbbbbbbbb", "ccccccccc"}},
        // More lines than the limit: broken again at the full width.
        {"over the limit", 20, 2, 2, 1, false, false, true, "", nines, {"aaaaaaaaa bbbbbbbbb", "ccccccccc"}},
        // Too many lines in the end: the simple wrap with the line limit as its mode.
        {"simple fallback mode 1",
         10,
         1,
         2,
         100,
         true,
         false,
         true,
         "",
         "aa bbbbbbb cc ddddddddd",
         {"aa bbbbbbb", "cc", "ddddddddd"}},
        {"simple fallback mode 0",
         10,
         0,
         2,
         100,
         true,
         false,
         true,
         "",
         "aa bbbbbbb cc ddddddddd",
         {"aa", "bbbbbbb cc", "ddddddddd"}},
    };
    for (const auto& c : cases) {
        // The list starts with "old" to show that WrapText replaces it. The empty-text row expects
        // no lines at all, unlike WrapTextSimple, which keeps the list for empty text.
        Lines list = {"old"};
        WrapText(c.width, c.lineLimit, c.tolerance, c.ratioLimit, c.fromEnd, c.wideLetters, c.rebalance,
                 c.wideLetterSet, c.text, list);
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

TEST(WrapText, SmallWidthsAlwaysEnd)
{
    // Wide letters, a comma, a period and one-letter words, so each rule of WrapText has something
    // to act on.
    const std::string text = w1251("жжж, ммм. ффф шшш щщщ ыыы ююю a b c d e f");
    for (int width = -2; width <= 8; ++width) {
        for (int limit : {0, 1, 3, 20}) {
            for (bool fromEnd : {false, true}) {
                Lines list;
                // Widths go down to -2, with tolerance and ratio limit 0 and with wide letters and
                // rebalancing on; every call must return and give at least one line.
                WrapText(width, limit, 0, 0, fromEnd, true, true, "", text, list);
                EXPECT_FALSE(list.empty()) << width;
            }
        }
    }
}

TEST(CropByRatioWrapped, EndsTheCutAtABlank)
{
    struct Case {
        int numerator, denominator, where;
        std::string expected;
    };
    const std::string text = "aaaa bbbbbb cc";
    // Half of the 14 characters is 7. From the start that is "aaaa bb", cut back at the blank to
    // "aaaa"; from the end it is "bbbb cc", cut to "cc". where 1 and 5 give 7-character slices
    // kept whole. A ratio above 1, a zero numerator or denominator, or 1/100 gives empty text, and
    // 1/1 gives the whole text.
    const std::vector<Case> cases = {
        {1, 2, 0, "aaaa"}, {1, 2, 2, "cc"}, {1, 2, 1, "aa bbbb"}, {1, 2, 5, "aaaa bb"}, {2, 1, 0, ""},
        {1, 0, 0, ""},     {0, 2, 0, ""},   {1, 100, 0, ""},      {1, 1, 0, text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CropByRatioWrapped(text, static_cast<std::int8_t>(c.numerator),
                                     static_cast<std::int8_t>(c.denominator), static_cast<std::int8_t>(c.where),
                                     0),
                  c.expected)
            << c.numerator << "/" << c.denominator << " where " << c.where;
    EXPECT_EQ(CropByRatioWrapped("", 1, 2, 0, 0), "");
}

namespace {

// splitmix64: the same numbers on every platform and library.
struct Random {
    // The whole generator state; seeding it fixes every number that follows.
    std::uint64_t state;
    // Adds a fixed increment to the state and scrambles the sum with shifts and multiplies, so the
    // output depends only on the seed and the number of calls.
    std::uint64_t Next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number from 0 to n - 1 by modulo; n must be positive.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

const std::string kWideSet = "WM\xD8\xC6"; // W, M, Ш, Ж

// Words of letters (wide ones among them) between runs of blanks, commas and periods,
// now and then one word longer than any width.
std::string RandomText(Random& random)
{
    // ASCII letters, the four wide letters and two further high bytes, so the number of wide
    // letters varies from text to text.
    static const std::string letters = "abcdefgWM\xD8\xC6\xE0\xFF";
    // The blank is listed twice, so half the marks drawn are blanks.
    static const std::string marks = " ,. ";
    // One text in five may run up to 1499 characters and the rest stay under 120; the last word or
    // run may take the text past the length.
    const int length = random.Below(5) == 0 ? random.Below(1500) : random.Below(120);
    std::string text;
    while (static_cast<int>(text.size()) < length) {
        const int kind = random.Below(10);
        // Six kinds in ten give a word, and the rest a run of marks.
        if (kind < 6) {
            // One word in eight has 1 to 60 letters, so it can be longer than any width drawn,
            // which stays below 45.
            const int word = random.Below(8) == 0 ? 1 + random.Below(60) : 1 + random.Below(9);
            for (int i = 0; i < word; ++i)
                text += letters[static_cast<std::size_t>(random.Below(static_cast<int>(letters.size())))];
        } else {
            // Most runs are one mark, but one in six is 2 to 4 marks long, giving runs of blanks
            // and mixed punctuation.
            const int run = random.Below(6) == 0 ? 2 + random.Below(3) : 1;
            for (int i = 0; i < run; ++i)
                text += marks[static_cast<std::size_t>(random.Below(static_cast<int>(marks.size())))];
        }
    }
    return text;
}

// FNV-1a over the lines, each ended by a byte no text holds, and their count.
void Digest(std::uint64_t& hash, const Lines& lines)
{
    // One FNV-1a step: fold the byte in with xor, then multiply by the 64-bit FNV prime.
    auto add = [&](unsigned char c) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    };
    for (const auto& line : lines) {
        for (unsigned char c : line)
            add(c);
        // A zero byte ends each line. No generated text holds one, so moving a line boundary
        // changes the hash.
        add(0);
    }
    // The low byte of the count and a closing 1 keep lists of different lengths apart, for example
    // no lines and one empty line.
    add(static_cast<unsigned char>(lines.size() & 0xFF));
    add(1);
}

} // namespace

// The lines of seeded random texts are, text by text, those of the quadratic routines the
// linear ones replaced; a difference shows the text and both lists of lines. The digests,
// recorded before the routines were made linear, hold the oracle to what it gave then.
TEST(WrapText, RandomTextsGiveTheRecordedLines)
{
    struct Group {
        bool simple, fromEnd, wideLetters, rebalance;
        // Digest of the quadratic results over all texts of the group.
        std::uint64_t expected;
    };
    const std::vector<Group> groups = {
        {true, false, false, false, 0xBF223AE1A5A76761ull},  {true, true, false, false, 0xBB8A0293D729262Full},
        {false, false, false, false, 0x55E01273DE736BA2ull}, {false, false, false, true, 0xE4632DDEF35A806Bull},
        {false, false, true, false, 0xAA6A63D170CFCB18ull},  {false, false, true, true, 0xDEF263D1C474B566ull},
        {false, true, false, false, 0x2CC408B2FD67160Dull},  {false, true, false, true, 0xDC3918E99EFBA40Full},
        {false, true, true, false, 0x634E74C6EA81AFE4ull},   {false, true, true, true, 0xD7494935D300847Bull},
    };
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        // Each group has its own seed, so its texts do not depend on the other groups.
        Random random{g + 1};
        // The FNV-1a 64-bit offset basis starts the digest.
        std::uint64_t hash = 0xCBF29CE484222325ull;
        int differences = 0;
        for (int i = 0; i < 2000; ++i) {
            // The order of the random draws fixes every text and argument. Adding or moving a draw
            // changes them all, and the recorded digests then no longer match.
            const std::string text = RandomText(random);
            // Widths run from 0 to 44, so widths below 1 are covered.
            const int width = random.Below(45);
            // Both lists start with the same item, so the two routines must also treat a non-empty
            // list alike.
            Lines lines = {"left"};
            Lines expected = {"left"};
            std::string call;
            if (group.simple) {
                const int mode = random.Below(3);
                WrapTextSimple(width, mode, group.fromEnd, text, lines);
                quadratic::WrapTextSimple(width, mode, group.fromEnd, text, expected);
                call = "WrapTextSimple(" + std::to_string(width) + ", " + std::to_string(mode) + ")";
            } else {
                // Line limits run from -1 to 6, so a negative and a zero limit are both drawn.
                const int lineLimit = random.Below(8) - 1;
                const int tolerance = random.Below(8);
                const int ratioLimit = random.Below(5);
                WrapText(width, lineLimit, tolerance, ratioLimit, group.fromEnd, group.wideLetters,
                         group.rebalance, kWideSet, text, lines);
                quadratic::WrapText(width, lineLimit, tolerance, ratioLimit, group.fromEnd, group.wideLetters,
                                    group.rebalance, kWideSet, text, expected);
                call = "WrapText(" + std::to_string(width) + ", " + std::to_string(lineLimit) + ", "
                    + std::to_string(tolerance) + ", " + std::to_string(ratioLimit) + ")";
            }
            // Only the quadratic results go into the digest, which checks the reference; the
            // comparison below checks the routines under test.
            Digest(hash, expected);
            // A few differences a group tell enough.
            if (lines != expected && ++differences <= 3)
                ADD_FAILURE() << "group " << g << ", text " << i << ": " << call << " of "
                              << ::testing::PrintToString(text) << "\n"
                              << ::testing::PrintToString(lines) << "\ninstead of\n"
                              << ::testing::PrintToString(expected);
        }
        // Differences keep being counted past the third, so this shows the full number for the
        // group.
        EXPECT_EQ(differences, 0) << "group " << g;
        EXPECT_EQ(hash, group.expected) << "group " << g << ": the oracle gave other lines than recorded";
    }
}
