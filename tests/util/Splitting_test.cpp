/*
 * Checks the list and splitting helpers of util/Splitting.h: case-insensitive searches over string
 * lists, counting and joining fields, several ways of splitting text into a caller's list, word
 * splitting with a length filter, and a name=value lookup in a file. The split routines append to
 * the list passed in and return a count whose meaning differs per routine, so each test checks
 * both. Cyrillic inputs pass through w1251, and the rows show case folding that treats Ё as Е.
 */
#include "W1251.h"
#include "util/Splitting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

TEST(ListContainsText, FindsCaseInsensitiveSubstrings)
{
    // True when the text occurs in some item, ignoring case, with Ё matching е. Empty text never
    // matches, not even an empty item.
    const Lines items = {w1251("ножи"), w1251("ежик")};
    EXPECT_TRUE(ListContainsText(w1251("ЁЖ"), items));
    EXPECT_TRUE(ListContainsText(w1251("НОЖ"), items));
    EXPECT_FALSE(ListContainsText(w1251("кот"), items));
    EXPECT_FALSE(ListContainsText("", items));
    EXPECT_FALSE(ListContainsText("a", {}));
    EXPECT_FALSE(ListContainsText("", {""}));
}

TEST(ListsOverlap, SomeItemOfTheFirstInSomeItemOfTheSecond)
{
    // Each item of the first list is looked for, ignoring case, inside the items of the second, so
    // "GPRS" is found in "gprs-wap". An empty list on either side gives false.
    EXPECT_TRUE(ListsOverlap({"zz", "GPRS"}, {"internet", "gprs-wap"}));
    EXPECT_FALSE(ListsOverlap({"zz", "sms"}, {"internet", "gprs-wap"}));
    EXPECT_FALSE(ListsOverlap({}, {"a"}));
    EXPECT_FALSE(ListsOverlap({"a"}, {}));
    // The second list's items are searched, not the other way round.
    EXPECT_FALSE(ListsOverlap({"abc"}, {"b"}));
}

TEST(CountFields, CountsSeparatorsAndANonEmptyTail)
{
    struct Case {
        std::string text;
        int expected;
    };
    // The count is the number of separators, plus one when text follows the last one, and 0 when
    // there is no separator. "a,b,c" has two separators and a tail, giving 3, while "a,b," gives
    // 2.
    const std::vector<Case> cases = {
        {"", 0}, {"abc", 0}, {"a,b,c", 3}, {"a,b,", 2}, {",a", 2}, {",", 1}, {",,", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountFields(c.text, ','), c.expected) << c.text;
}

TEST(JoinLines, JoinsWithSeparatorBetweenItems)
{
    const Lines abc = {"a", "b", "c"};
    EXPECT_EQ(JoinLines(abc, ", "), "a, b, c");
    EXPECT_EQ(JoinLinesTwin(abc, ", "), "a, b, c");
    EXPECT_EQ(JoinLines({"a"}, ", "), "a");
    EXPECT_EQ(JoinLines({}, ", "), "");
    // The separator goes only between items, so two empty items join to the separator alone.
    EXPECT_EQ(JoinLines({"", ""}, "-"), "-");
    EXPECT_EQ(JoinLinesFrom(abc, 1, ", "), "b, c");
    EXPECT_EQ(JoinLinesFrom(abc, 2, ", "), "c");
    EXPECT_EQ(JoinLinesFrom(abc, 3, ", "), "");
    EXPECT_EQ(JoinLinesFrom(abc, 100, ", "), "");
    // JoinLinesFrom starts at the given index. An index at or past the end gives empty text, and a
    // negative one starts at the first item.
    EXPECT_EQ(JoinLinesFrom(abc, -1, ", "), "a, b, c");
}

TEST(SplitByChar, KeepsEveryPartAndAppends)
{
    struct Case {
        std::string text;
        char separator;
        Lines expectedItems;
        int expectedResult;
    };
    // Every separator ends a part, empty parts included, so n separators give n + 1 items. When a
    // separator is present the result is the list size after appending. Empty text appends one
    // empty item yet returns 0.
    const std::vector<Case> cases = {
        {"", ',', {""}, 0},        {"abc", ',', {"abc"}, 1},     {"a  b", ' ', {"a", "", "b"}, 3},
        {"a,", ',', {"a", ""}, 2}, {",,", ',', {"", "", ""}, 3}, {"#", '#', {"", ""}, 2},
    };
    for (const auto& c : cases) {
        Lines list;
        EXPECT_EQ(SplitByChar(c.text, c.separator, list), c.expectedResult) << c.text;
        EXPECT_EQ(list, c.expectedItems) << c.text;
    }
    // Two old items plus the three parts of "a,,b" give 5, so the count includes what the list
    // already held.
    Lines list = {"old1", "old2"};
    EXPECT_EQ(SplitByChar("a,,b", ',', list), 5);
    EXPECT_EQ(list, (Lines{"old1", "old2", "a", "", "b"}));
    // Without a separator the result is 1 even when the list held items before.
    EXPECT_EQ(SplitByChar("abc", ',', list), 1);
    EXPECT_EQ(list.size(), 6u);
}

TEST(SplitByStr, SkipsEmptyAndBlankPartsButNotTheRemainder)
{
    struct Case {
        std::string text, separator;
        bool ignoreCase;
        Lines expectedItems;
        int expectedResult;
    };
    // Empty or blank parts between separators are dropped, but the part after the last separator
    // is kept as it is, even when empty or blank. With no match, or with an empty separator, the
    // whole text is appended and 0 is returned. ignoreCase lets "xy" match "XY" and е match Ё.
    const std::vector<Case> cases = {
        {"a; ;b", ";", false, {"a", "b"}, 2},
        {"a;", ";", false, {"a", ""}, 2},
        {"abc", ";", false, {"abc"}, 0},
        {"abc", "", false, {"abc"}, 0},
        {"", ";", false, {""}, 0},
        {w1251("xЁy"), w1251("е"), true, {"x", "y"}, 2},
        {w1251("xЁy"), w1251("е"), false, {w1251("xЁy")}, 0},
        {"aXYbxyc", "xy", true, {"a", "b", "c"}, 3},
        {"aXYbxyc", "xy", false, {"aXYb", "c"}, 2},
        {";;a;; ", ";;", false, {"a", " "}, 2},
        {"a<>b<>", "<>", false, {"a", "b", ""}, 3},
    };
    for (const auto& c : cases) {
        // SplitByStr and SplitByStrTwin must give the same items and count for every row.
        for (auto split : {SplitByStr, SplitByStrTwin}) {
            Lines list;
            EXPECT_EQ(split(c.text, c.separator, list, c.ignoreCase), c.expectedResult) << c.text;
            EXPECT_EQ(list, c.expectedItems) << c.text;
        }
    }
    Lines list = {"old"};
    // The count is the list size after appending: one old item and two parts give 3.
    EXPECT_EQ(SplitByStr("a;b", ";", list, false), 3);
}

TEST(SplitBySplitPair, EachPartKeepsItsOwnMarks)
{
    struct Case {
        std::string text, separator;
        bool ignoreCase;
        Lines expectedItems;
        int expectedResult;
    };
    // The separator is cut at its blank into two marks. The first mark stays at the end of the
    // part before it and the second starts the part after it. With ignoreCase the marks are
    // written as in the separator, so "</P>" comes back as "</p>". A separator with no blank
    // inside, or with a blank only at one end, splits nothing and gives 0.
    const std::vector<Case> cases = {
        {"a</p> <p>b</p> <p>c", "</p> <p>", false, {"a</p>", "<p>b</p>", "<p>c"}, 3},
        {"a</P> <P>b", "</p> <p>", true, {"a</p>", "<p>b"}, 2},
        {"a</P> <P>b", "</p> <p>", false, {"a</P> <P>b"}, 0},
        {"a;b", ";", false, {"a;b"}, 0},
        {"a ;b", " ;", false, {"a ;b"}, 0},
        {"a; b", "; ", false, {"a; b"}, 0},
        {"abc", "x y", false, {"abc"}, 0},
        {"", "x y", false, {""}, 0},
        // An empty part before the first separator is not appended.
        {") (b", ") (", false, {"(b"}, 1},
    };
    for (const auto& c : cases) {
        Lines list;
        EXPECT_EQ(SplitBySplitPair(c.text, c.separator, list, c.ignoreCase), c.expectedResult) << c.text;
        EXPECT_EQ(list, c.expectedItems) << c.text;
    }
}

TEST(SplitWords, AppendsWordsThenDropsShortItemsOfTheWholeList)
{
    // The one-letter "x" already in the list is dropped along with "г", while "keep" stays. "1985"
    // is not kept either, and parentheses, commas and periods do not end up inside words.
    Lines list = {"x", "keep"};
    SplitWords(w1251("Иван (Ivanov), 1985 г."), list);
    EXPECT_EQ(list, (Lines{"keep", w1251("Иван"), "Ivanov"}));

    Lines words;
    // An apostrophe and '<' stay inside words, while '>' and '_' split them; the one-letter pieces
    // "a" and "x" are then dropped.
    SplitWords("o'neil a>bc<d x_yz", words);
    EXPECT_EQ(words, (Lines{"o'neil", "bc<d", "yz"}));

    Lines empty;
    SplitWords("", empty);
    EXPECT_TRUE(empty.empty());
}

TEST(SplitWordsDelims, UsesTheGivenDelimiters)
{
    Lines list;
    // Only "51" survives, because every one-character item is dropped.
    SplitWordsDelims("1#2#51#G", "#", list);
    EXPECT_EQ(list, (Lines{"51"}));

    Lines withOld = {"a", "bb", ""};
    // The filter also covers the items the list already held, so "a" and the empty item go along
    // with the new one-letter parts.
    SplitWordsDelims("1#2#G#m#M", "#", withOld);
    EXPECT_EQ(withOld, (Lines{"bb"}));

    Lines blanks;
    // A blank is not a delimiter unless it is in the set, so "ab cd" stays one item.
    SplitWordsDelims("ab cd;ef", ";", blanks);
    EXPECT_EQ(blanks, (Lines{"ab cd", "ef"}));
}

class FindValueContainingTest : public testing::Test {
protected:
    // Writes the content in binary mode, so CRLF and windows-1251 bytes reach the file unchanged,
    // and returns the path to pass to FindValueContaining.
    std::string write(const std::string& content)
    {
        std::ofstream out(path_, std::ios::binary);
        out << content;
        return path_.string();
    }
    void TearDown() override { std::filesystem::remove(path_); }

private:
    // The name carries gtest's random seed and the current test's name, so each test writes its
    // own file.
    std::filesystem::path path_ = std::filesystem::temp_directory_path()
        / ("find_value_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_"
           + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat");
};

TEST_F(FindValueContainingTest, SearchesValuesButNeverTheLastLine)
{
    // Values after '=' are searched ignoring case, and the whole value is returned. The last line
    // is never searched, so "gam" gives empty text. "a" returns "Alpha", the first match.
    const std::string file = write("x=Alpha\ny=Beta\nz=Gamma\n");
    EXPECT_EQ(FindValueContaining("ET", file), "Beta");
    EXPECT_EQ(FindValueContaining("gam", file), "");
    EXPECT_EQ(FindValueContaining("", file), "");
    EXPECT_EQ(FindValueContaining("a", file), "Alpha");
}

TEST_F(FindValueContainingTest, OneLineFileFindsNothing)
{
    EXPECT_EQ(FindValueContaining("Alpha", write("x=Alpha\n")), "");
}

TEST_F(FindValueContainingTest, UsesTheFirstLineOfARepeatedNameAndSkipsNamelessLines)
{
    // Lines with an empty name or without '=' are skipped. Names compare ignoring case, so
    // "a=Hidden" repeats "A" and only "A=one" counts, which leaves "hidden" unfound. "ЕЛК" still
    // finds "Ёлка", which is returned as written.
    const std::string file = write(w1251("=Hidden\nnoequals Hidden\nA=one\na=Hidden\nb=Ёлка\nend=x\r\n"));
    EXPECT_EQ(FindValueContaining("hidden", file), "");
    EXPECT_EQ(FindValueContaining(w1251("ЕЛК"), file), w1251("Ёлка"));
}

TEST_F(FindValueContainingTest, NamesDifferingInYoAreDifferentNames)
{
    // Names fold case but not Ё: "ЕЖ" and "еж" are one name whose first line holds "two", while
    // "ёж" is a separate name.
    const std::string file = write(w1251("ёж=one\nЕЖ=two\nеж=three\nlast=x\n"));
    EXPECT_EQ(FindValueContaining("two", file), "two");
    EXPECT_EQ(FindValueContaining("three", file), "");
}

TEST(FindValueContaining, UnreadableFileThrows)
{
    // A file that cannot be opened raises std::runtime_error instead of returning empty text.
    EXPECT_THROW(FindValueContaining("x", "/nonexistent/dir/abonents.dat"), std::runtime_error);
}
