/*
 * Checks the spacing and text-cleanup routines of util/Spacing.h row by row: putting blanks after
 * punctuation and delimiters, removing blanks before them, collapsing, trimming and removing
 * characters, stripping tags, and replacing letters, substrings and whole words. Cyrillic inputs
 * pass through w1251 first, so every routine sees windows-1251 bytes. Most tests loop over a table
 * of inputs and expected outputs and stream the input into the failure message, so a failing row
 * names itself.
 */
#include "W1251.h"
#include "util/Spacing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One row for a routine that takes only the text: the text passed in and the exact result it must
// give.
struct TextCase {
    std::string input;
    std::string expected;
};

} // namespace

TEST(Spacing, EmptyTextGivesEmptyText)
{
    // Routines with extra parameters are wrapped in lambdas that fix those parameters, so one loop
    // can call each of them with empty text; the index streamed on failure points back into this
    // list.
    const std::vector<std::function<std::string(const std::string&)>> routines = {
        SpaceAfterPunctuation,
        [](const std::string& t) { return SpaceAfterDelims(t, ","); },
        [](const std::string& t) { return SpaceAfterDelimsEx(t, ",", "", 2); },
        [](const std::string& t) { return RemoveSpaceBeforeDelims(t, ","); },
        [](const std::string& t) { return CollapseChar(t, '-'); },
        CollapseSpaces,
        [](const std::string& t) { return RemoveChar(t, 'x'); },
        RemoveSpaces,
        RemoveQuotes,
        [](const std::string& t) { return TrimCharOnce(t, ' '); },
        [](const std::string& t) { return TrimChar(t, ' '); },
        [](const std::string& t) { return TrimCharTwin(t, ' '); },
        TrimLeadingDashes,
        [](const std::string& t) { return TrimDelims(t, ",;"); },
        [](const std::string& t) { return DeleteSubstr("ab", t); },
        ControlsToSpaces,
        StripTags,
        ReplaceYo,
        [](const std::string& t) { return ReplaceChar('-', '.', t); },
        [](const std::string& t) { return ReplaceAll("a", "b", t, true); },
        [](const std::string& t) { return ReplaceWholeWord("a", "b", t, true); },
    };
    for (std::size_t i = 0; i < routines.size(); ++i)
        EXPECT_EQ(routines[i](""), "") << "routine " << i;
    // EndsWithDelimiter returns a bool rather than text, so it is checked on its own: empty text
    // has no last character and must not match.
    EXPECT_FALSE(EndsWithDelimiter("", ","));
}

TEST(Spacing, SpaceAfterPunctuation)
{
    // In these rows a blank goes in after a comma, question mark, exclamation mark or closing
    // parenthesis when a letter follows and more text comes after that letter. "a,b" stays as it
    // is because the comma is second-to-last, and in "a],.b" and "x!), y" each mark is followed by
    // another mark or a blank. Semicolon and colon get no blank.
    const std::vector<TextCase> cases = {
        {"a,bc", "a, bc"},     {"a,b", "a,b"},     {"x!), y", "x!), y"}, {"a?b!c", "a? b!c"},
        {"(a)b)c", "(a) b)c"}, {"a],.b", "a],.b"}, {"a;b:c", "a;b:c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpaceAfterPunctuation(c.input), c.expected) << c.input;
}

TEST(Spacing, SpaceAfterDelims)
{
    struct Case {
        std::string input, delimiters, expected;
    };
    // The same rule applies with the caller's set. No blank goes in when the delimiter is
    // second-to-last, or when a delimiter, a blank, a newline or a period follows it; the period
    // counts even though it is not in the set. Marks outside the set, like ! here, are left alone.
    const std::vector<Case> cases = {
        {"a,b,cd", ",", "a, b, cd"}, {"ab,c", ",", "ab,c"},   {"a,;b", ",;", "a,;b"},  {"a,;bc", ",;", "a,; bc"},
        {"a,\nbc", ",", "a,\nbc"},   {"a, bc", ",", "a, bc"}, {"a,.bc", ",", "a,.bc"}, {"a!bc", ",", "a!bc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpaceAfterDelims(c.input, c.delimiters), c.expected) << c.input;
}

TEST(Spacing, SpaceAfterDelimsExModes)
{
    struct Case {
        std::string input, delimiters, follow;
        int mode;
        std::string expected;
    };
    // Mode 1 leaves both the initials and "12,30" joined, and mode 0 spaces both. Mode 2 keeps the
    // digits joined but, unlike mode 0, also spaces a delimiter in the second-to-last position. A
    // delimiter in the last position gets no blank in any mode shown.
    const std::vector<Case> cases = {
        {w1251("И.И.Петров"), ".,", "", 1, w1251("И.И.Петров")},
        {w1251("И.И.Петров"), ".,", "", 0, w1251("И. И. Петров")},
        {"12,30", ".,", "", 1, "12,30"},
        {"12,30", ".,", "", 0, "12, 30"},
        {"12,30", ".,", "", 2, "12,30"},
        // Any other mode is mode 0.
        {"12,30", ".,", "", 9, "12, 30"},
        // The follow set always keeps "." out, and its own characters as well.
        {"a,.bc", ",", "", 0, "a,.bc"},
        {"ab,xyz,q1", ",", "x", 0, "ab,xyz, q1"},
        // Mode 2 also looks at the second-to-last position.
        {"abc,d", ",", "", 0, "abc,d"},
        {"abc,d", ",", "", 2, "abc, d"},
        {"abc,", ",", "", 2, "abc,"},
        // Mode 1 keeps a comma that closes an initial-like pair.
        {"a,b,cd", ",", "", 1, "a,b, cd"},
        {"a, b,cd", ",", "", 1, "a, b,cd"},
        {"ab,cd,ef", ",", "", 1, "ab, cd, ef"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpaceAfterDelimsEx(c.input, c.delimiters, c.follow, c.mode), c.expected)
            << c.input << " mode " << c.mode;
}

TEST(Spacing, SpaceAfterDelimsExLeavesWebAddressAlone)
{
    const std::string text = "see,x www.a,b,c then,more,x";
    EXPECT_EQ(SpaceAfterDelimsEx(text, ",", "", 1), "see,x www.a,b,c then, more,x");
    EXPECT_EQ(SpaceAfterDelimsEx(text, ",", "", 0), "see, x www.a, b, c then, more,x");
    // Case does not matter, and the later of the two marks decides.
    EXPECT_EQ(SpaceAfterDelimsEx("ab,cd HTTP://x,y WWW.z,w qq,rs", ",", "", 1), "ab,cd HTTP://x,y WWW.z,w qq, rs");
    // No blank after the address: nothing changes.
    EXPECT_EQ(SpaceAfterDelimsEx("ab,cd,ef http://a,b,c", ",", "", 2), "ab,cd,ef http://a,b,c");
}

TEST(Spacing, RemoveSpaceBeforeDelims)
{
    struct Case {
        std::string input, delimiters, expected;
    };
    // Besides dropping blanks before the given delimiters, the rows show that a period is handled
    // like a delimiter and blank runs collapse to one. Blanks before a newline and at the end are
    // removed, and a trailing NUL byte is dropped, so blank-only text comes back empty.
    const std::vector<Case> cases = {
        {"a , b .", ",", "a, b."}, {"a   b", ",", "a b"},  {"a   ,b", ",", "a,b"},
        {"ab   ", ",", "ab"},      {"   ", ",", ""},       {" ", ",", ""},
        {"a\n", ",", "a\n"},       {"a \nb", ",", "a\nb"}, {std::string("ab\0", 3), ",", "ab"},
        {"x ;y", ";", "x;y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveSpaceBeforeDelims(c.input, c.delimiters), c.expected) << c.input;
}

TEST(Spacing, EndsWithDelimiter)
{
    // An empty delimiter set still matches a final period. Only the last character is tested, so a
    // delimiter at the start does not count.
    EXPECT_TRUE(EndsWithDelimiter("abc.", ""));
    EXPECT_TRUE(EndsWithDelimiter("abc;", ",;"));
    EXPECT_FALSE(EndsWithDelimiter("abc;", ","));
    EXPECT_FALSE(EndsWithDelimiter(";abc", ";"));
}

TEST(Spacing, CollapseAndTrimOnce)
{
    // CollapseSpaces keeps one blank of a leading or trailing run, which TrimCharOnce then
    // removes; CollapseChar works the same way for any character.
    EXPECT_EQ(CollapseSpaces("a   b   "), "a b ");
    EXPECT_EQ(TrimCharOnce(CollapseSpaces("a   b   "), ' '), "a b");
    EXPECT_EQ(CollapseChar("--a--", '-'), "-a-");
    EXPECT_EQ(CollapseChar("aaa", 'a'), "a");
    EXPECT_EQ(CollapseSpaces("  x  y"), " x y");

    // TrimCharOnce removes at most one character at each end, so "  a  " keeps one blank on each
    // side, while text of one or two trimmed characters vanishes entirely.
    const std::vector<TextCase> once = {
        {" a ", "a"}, {"  a  ", " a "}, {" ", ""}, {"  ", ""}, {"a", "a"}, {" a", "a"},
    };
    for (const auto& c : once)
        EXPECT_EQ(TrimCharOnce(c.input, ' '), c.expected) << '[' << c.input << ']';
    // With "xxx" the first and last x go and the middle one stays.
    EXPECT_EQ(TrimCharOnce("x", 'x'), "");
    EXPECT_EQ(TrimCharOnce("xx", 'x'), "");
    EXPECT_EQ(TrimCharOnce("xxx", 'x'), "x");
}

TEST(Spacing, TrimAndRemove)
{
    // TrimChar and TrimCharTwin must agree: whole runs go at both ends and inner occurrences stay.
    for (auto trim : {TrimChar, TrimCharTwin}) {
        EXPECT_EQ(trim("xxaxx", 'x'), "a");
        EXPECT_EQ(trim("xxx", 'x'), "");
        EXPECT_EQ(trim("axa", 'x'), "axa");
        EXPECT_EQ(trim("  a b  ", ' '), "a b");
    }
    // Leading dashes, underscores and blanks are stripped in any mix up to the first other
    // character. Nothing is taken off the end, so "_-x-_" keeps its "-_".
    const std::vector<TextCase> dashes = {
        {w1251("-- _Итого"), w1251("Итого")},
        {"---", ""},
        {"a--", "a--"},
        {"_-x-_", "x-_"},
    };
    for (const auto& c : dashes)
        EXPECT_EQ(TrimLeadingDashes(c.input), c.expected) << c.input;

    // Any character of the set is stripped from both ends while inner ones stay; an empty set
    // leaves the text unchanged.
    EXPECT_EQ(TrimDelims(",;a,b;,", ",;"), "a,b");
    EXPECT_EQ(TrimDelims(",;,", ",;"), "");
    EXPECT_EQ(TrimDelims("abc", ""), "abc");

    // Every blank goes, including those between digit groups, and RemoveQuotes drops every double
    // quote wherever it stands.
    EXPECT_EQ(RemoveSpaces(" 1 234 567 "), "1234567");
    EXPECT_EQ(RemoveQuotes("\"a\"b\""), "ab");
    EXPECT_EQ(RemoveChar("banana", 'a'), "bnn");
    EXPECT_EQ(RemoveChar("xyz", 'a'), "xyz");
}

TEST(Spacing, DeleteSubstrRemovesTheFirstOccurrenceOnly)
{
    struct Case {
        std::string substring, text, expected;
    };
    // The substring comes first and the text second. An empty, absent or longer substring leaves
    // the text as it is.
    const std::vector<Case> cases = {
        {"ab", "xabyab", "xyab"}, {"", "abc", "abc"},     {"zz", "abc", "abc"},
        {"abc", "abc", ""},       {"abcd", "abc", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeleteSubstr(c.substring, c.text), c.expected) << c.substring << " in " << c.text;
}

TEST(Spacing, ControlsToSpaces)
{
    // Tab, CR and LF each become one blank, so CRLF gives two blanks, while the vertical tab 0x0B
    // passes through unchanged.
    EXPECT_EQ(ControlsToSpaces("a\tb\r\nc\x0B"), "a b  c\x0B");
}

TEST(Spacing, StripTags)
{
    // A tag runs from a '<' to the next '>'. A '>' with no opening '<' stays, and so does a '<'
    // that is never closed. In "<<b>>x" the tag starts at the first '<', so one '>' is left over.
    const std::vector<TextCase> cases = {
        {"<td>12</td>", "12"},
        {"a > b <i>c</i>", "a > b c"},
        {"text", "text"},
        {"<b>", ""},
        {"x>y", "x>y"},
        {"a<b>c<d", "ac<d"},
        {"<<b>>x", ">x"},
        {"<", "<"},
        {"<tr><td>1</td><td>2</td></tr>", "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripTags(c.input), c.expected) << c.input;
}

TEST(Spacing, ReplaceYoAndChar)
{
    // Both capital and small Ё become Е. ReplaceChar swaps every occurrence of one character and
    // leaves text without it unchanged.
    EXPECT_EQ(ReplaceYo(w1251("Ёлка и ёж")), w1251("Елка и еж"));
    EXPECT_EQ(ReplaceChar('-', '.', "01-02-2008"), "01.02.2008");
    EXPECT_EQ(ReplaceChar('-', '.', "abc"), "abc");
    EXPECT_EQ(ReplaceChar('.', ',', "1.5"), "1,5");
}

TEST(Spacing, ReplaceAll)
{
    struct Case {
        std::string oldSubstr, newSubstr, text;
        bool ignoreCase;
        std::string expected;
    };
    // Matching resumes after each inserted replacement, so "aa" in "aaa" is replaced once, giving
    // "ba". Inserted text is never searched again, so "a" to "aa" gives "aabaa". With ignoreCase,
    // Ё and Е also match each other in either case. An empty old substring changes nothing.
    const std::vector<Case> cases = {
        {w1251("ЁЖ"), "X", w1251("еж и ЕЖ"), true, w1251("X и X")},
        {w1251("ЁЖ"), "X", w1251("еж и ЕЖ"), false, w1251("еж и ЕЖ")},
        {"aa", "b", "aaa", false, "ba"},
        {"a", "aa", "aba", false, "aabaa"},
        {"", "x", "abc", true, "abc"},
        {"zz", "x", "abc", false, "abc"},
        {"AB", "", "xabyAbz", true, "xyz"},
        {"ab", "[ab]", "abab", false, "[ab][ab]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.oldSubstr, c.newSubstr, c.text, c.ignoreCase), c.expected) << c.text;
}

TEST(Spacing, ReplaceWholeWord)
{
    struct Case {
        std::string oldSubstr, newSubstr, text;
        bool ignoreCase;
        std::string expected;
    };
    // Digits and punctuation end a word but an underscore does not, so "cat1cat" changes twice and
    // "cat_x" not at all. With ignoreCase a match inside a word is written back as the old
    // substring, so "bobCat" becomes "bobcat". In "abab" the first "ab", followed by a letter, is
    // rejected and the next one is replaced.
    const std::vector<Case> cases = {
        {"cat", "dog", "cat concat cat.", false, "dog concat dog."},
        {"cat", "dog", "bobcat", false, "bobcat"},
        {"ab", "X", "abab", false, "abX"},
        {"cat", "dog", "bobCat", true, "bobcat"},
        {"cat", "dog", "(CAT)", true, "(dog)"},
        {"cat", "dog", "cat1cat", false, "dog1dog"},
        {"cat", "dog", "cat_x", false, "cat_x"},
        {"", "dog", "cat", false, "cat"},
        {w1251("ёж"), w1251("кот"), w1251("Еж, ежик"), true,
         w1251("кот, ёжик")}, // a part of a word comes back as the argument
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceWholeWord(c.oldSubstr, c.newSubstr, c.text, c.ignoreCase), c.expected) << c.text;
}
