/*
 * Checks the string helpers from util/Extraction against tables of inputs and expected results,
 * each table walked in a loop that prints the failing inputs. The comparison routines order by
 * length first and then by bytes with case folded, Cyrillic included; w1251 builds the
 * windows-1251 test strings. The extraction routines cut a string around the first, last or n-th
 * occurrence of a character or substring, and each has its own answer when the delimiter is
 * missing. MaskListHasExt matches an extension only against tokens that follow a delimiter.
 */
#include "W1251.h"
#include "util/Extraction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Length decides before bytes: "b" is greater than "a", but "b" against "aa" gives -1 because it
// is shorter. The row pairing Ё with е expects 0, so yo folds together with ye as well as with its
// own case.
TEST(CompareTextRu, OrdersByLengthThenFoldedBytes)
{
    struct Case {
        std::string first, second;
        int expected;
    };
    const std::vector<Case> cases = {
        {"", "", 0},
        {"b", "aa", -1},
        {"aa", "b", 1},
        {w1251("Ёж"), w1251("еж"), 0},
        {"abc", "ABD", -1},
        {"ABD", "abc", 1},
        {w1251("я"), w1251("а"), 1},
        {w1251("ПРИВЕТ"), w1251("привет"), 0},
        // Bytes compare unsigned: Cyrillic sorts after Latin.
        {w1251("а"), "z", 1},
    };
    // Both strings are streamed into the failure message, so a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ(CompareTextRu(c.first, c.second), c.expected) << c.first << " / " << c.second;
}

// Only the first min(count, shorter length) characters are compared, and length does not count
// here. "Abc" against "aBCdef" with count 10 is 0. A count of 0 or less compares nothing and gives
// 0. For "abX" and "ABy", count 2 gives 0, and count 3 reaches x against y and gives -1.
TEST(CompareTextRuN, ComparesOnlyTheCommonPrefix)
{
    struct Case {
        std::string first, second;
        int count;
        int expected;
    };
    const std::vector<Case> cases = {
        {"", "", 5, 0},
        {"Abc", "aBCdef", 10, 0},
        {"Abc", "xyz", 0, 0},
        {"Abc", "xyz", -3, 0},
        {"abX", "ABy", 2, 0},
        {"abX", "ABy", 3, -1},
        {w1251("ёлка"), w1251("ЕЛЬ"), 2, 0},
        {w1251("ёлка"), w1251("ЕЛЬ"), 3, -1},
        {"b", "a", 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareTextRuN(c.first, c.second, c.count), c.expected)
            << c.first << " / " << c.second << " count " << c.count;
}

// One row gives all five routines the same input. For "a=b=c" the routines give "a", "b=c", "c"
// and "a=b". When the character is absent they differ: CopyBeforeChar and CopyAfterLastChar return
// the whole string, and the other three return an empty one.
TEST(Extraction, CharacterRoutines)
{
    struct Case {
        std::string s;
        char c;
        std::string beforeChar, afterChar, afterLast, beforeLast;
    };
    const std::vector<Case> cases = {
        {"", '=', "", "", "", ""},
        {"abc", '=', "abc", "", "abc", ""},
        {"a=b=c", '=', "a", "b=c", "c", "a=b"},
        {"=x", '=', "", "x", "x", ""},
        {"x=", '=', "x", "", "", "x"},
        {w1251("Ёж=ёж"), '=', w1251("Ёж"), w1251("ёж"), w1251("ёж"), w1251("Ёж")},
        {"/home/u/list.fil", '/', "", "home/u/list.fil", "list.fil", "/home/u"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyBeforeChar(c.s, c.c), c.beforeChar) << c.s;
        EXPECT_EQ(CopyAfterChar(c.s, c.c), c.afterChar) << c.s;
        EXPECT_EQ(CopyAfterLastChar(c.s, c.c), c.afterLast) << c.s;
        EXPECT_EQ(CopyBeforeLastChar(c.s, c.c), c.beforeLast) << c.s;
        // The backward-scanning variant must agree with CopyBeforeLastChar on every row.
        EXPECT_EQ(CopyBeforeLastCharBack(c.s, c.c), c.beforeLast) << c.s;
    }
    // Exact bytes: case and yo matter here.
    EXPECT_EQ(CopyAfterChar("aAb", 'A'), "b");
    EXPECT_EQ(CopyAfterChar(w1251("ееёж"), '\xB8'), w1251("ж"));
}

// For "a.b.c.d" and n=2 the results are "a.b" and "c.d". An n past the last dot, or zero, or
// negative gives the whole string before and an empty string after. For "..", n=2 leaves "."
// before.
TEST(Extraction, NthCharacter)
{
    struct Case {
        std::string s;
        int n;
        std::string before, after;
    };
    const std::vector<Case> cases = {
        {"", 1, "", ""},
        {"a.b.c.d", 1, "a", "b.c.d"},
        {"a.b.c.d", 2, "a.b", "c.d"},
        {"a.b.c.d", 3, "a.b.c", "d"},
        {"a.b.c.d", 4, "a.b.c.d", ""},
        {"a.b.c.d", 5, "a.b.c.d", ""},
        {"a.b.c.d", 0, "a.b.c.d", ""},
        {"a.b.c.d", -1, "a.b.c.d", ""},
        {"..", 2, ".", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyBeforeNthChar(c.s, '.', c.n), c.before) << c.s << " n " << c.n;
        EXPECT_EQ(CopyAfterNthChar(c.s, '.', c.n), c.after) << c.s << " n " << c.n;
    }
}

// Unlike CopyBeforeChar, a missing substring gives an empty result on both sides, and so does an
// empty substring. Only the first match splits: "xxabyyab" gives "xx" and "yyab".
TEST(Extraction, Substrings)
{
    struct Case {
        std::string s, sub, before, after;
    };
    const std::vector<Case> cases = {
        {"", "ab", "", ""},     {"xxabyyab", "ab", "xx", "yyab"}, {"abc", "", "", ""},      {"abc", "zz", "", ""},
        {"abc", "abc", "", ""}, {"abc", "abcd", "", ""},          {"a->b", "->", "a", "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyBeforeSubstr(c.s, c.sub), c.before) << c.s << " / " << c.sub;
        EXPECT_EQ(CopyAfterSubstr(c.s, c.sub), c.after) << c.s << " / " << c.sub;
    }
}

// The result starts after the first open character and ends at the first close character after it.
// A close character before the first open is skipped ("a)b(c)" gives "c"). With no close the rest
// is taken, and nesting is not tracked ("x(a(b)c)" gives "a(b"). When open and close are the same
// character, "a.b" gives "b" because no second dot follows.
TEST(Extraction, BetweenCharacters)
{
    struct Case {
        std::string s;
        char open, close;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", '(', ')', ""},         {"01.02.2008", '.', '.', "02"},
        {"x(abc", '(', ')', "abc"}, {"x(a(b)c)", '(', ')', "a(b"},
        {"abc)", '(', ')', ""},     {"a)b(c)", '(', ')', "c"},
        {"()", '(', ')', ""},       {"a.b", '.', '.', "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyBetweenChars(c.s, c.open, c.close), c.expected) << c.s;
}

// The n-th open character starts the result, and an n of zero, negative or past the count gives an
// empty string. A missing close runs to the end, as in the third group of "(a)(b)(c".
TEST(Extraction, BetweenNthOpen)
{
    struct Case {
        std::string s;
        int n;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", 1, ""},         {"(a)(b)(c", 1, "a"}, {"(a)(b)(c", 2, "b"}, {"(a)(b)(c", 3, "c"},
        {"(a)(b)(c", 4, ""}, {"(a)(b)(c", 0, ""},  {"(a)(b)(c", -2, ""}, {"(a(b)c", 1, "a(b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyBetweenNthChar(c.s, '(', ')', c.n), c.expected) << c.s << " n " << c.n;
    // With '.' as both characters, the second dot opens and no third dot follows, so the result
    // runs to the end: "2008".
    EXPECT_EQ(CopyBetweenNthChar("01.02.2008", '.', '.', 2), "2008");
}

// The result spans from the first open character to the n-th close after it. For "f(a)b)c)" and
// n=2 it is "a)b". An n of zero or past the count takes everything after the open. A string with
// no open character gives an empty result.
TEST(Extraction, BetweenToNthClose)
{
    struct Case {
        std::string s;
        int n;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", 2, ""},
        {"f(a)b)c)", 1, "a"},
        {"f(a)b)c)", 2, "a)b"},
        {"f(a)b)c)", 3, "a)b)c"},
        {"f(a)b)c)", 4, "a)b)c)"},
        {"f(a)b)c)", 0, "a)b)c)"},
        {"no open)", 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyBetweenToNthChar(c.s, '(', ')', c.n), c.expected) << c.s << " n " << c.n;
    // The opening character is not taken for the first close.
    EXPECT_EQ(CopyBetweenToNthChar("a.b.c.d", '.', '.', 2), "b.c");
}

// The scan finds the last close character, then the nearest open character before it.
// "/dir.x/name.tar.gz" gives "name.tar". With no open character the result starts at the beginning
// ("list.fil" gives "list"). With no close character, or a close at position 0, the result is
// empty.
TEST(Extraction, BetweenCharactersBackwards)
{
    struct Case {
        std::string s;
        char open, close;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", '/', '.', ""},
        {"/home/u/list.fil", '/', '.', "list"},
        {"list.fil", '/', '.', "list"},
        {"a(b)c(d)e", '(', ')', "d"},
        {"/home/u/list", '/', '.', ""},
        {".fil", '/', '.', ""},
        {"/dir.x/name.tar.gz", '/', '.', "name.tar"},
        {"a.b.c", '.', '.', "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyBetweenCharsBack(c.s, c.open, c.close), c.expected) << c.s;
}

// Matching is exact and case-sensitive on whole tokens, so "TXT" and "tx" fail. The table shows
// '.' and ';' before a token and a space ending one. A first token with nothing before it never
// matches: in "txt;htm", only "htm" is found.
TEST(MaskListHasExt, ComparesOnlyTokensWithADelimiterBefore)
{
    struct Case {
        std::string masks, ext;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"*.txt;*.htm", "htm", true},
        {"*.txt;*.htm", "txt", true},
        {"*.txt;*.htm", "TXT", false},
        {"*.txt;*.htm", "tx", false},
        {"*.txt", "", true},
        {"txt;htm", "txt", false},
        {"txt;htm", "htm", true},
        {"", "", false},
        {"", "txt", false},
        {"abc", "", false},
        {"*.a *.b", "a", true},
        // An empty extension matches between two delimiters side by side, or after a last one.
        {"txt;", "", true},
        {"a;;b", "", true},
        {"a;b", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskListHasExt(c.masks, c.ext), c.expected) << c.masks << " / " << c.ext;
}
