/*
 * Table-driven checks for the path helpers: joining a directory and a name, taking the parent of a
 * path, reading and changing a file extension, and replacing a character by a backslash. Each test
 * builds a vector of cases and runs each one through EXPECT_EQ. The inputs are streamed after the
 * check so that a failure names the row that caused it.
 */
#include "util/Paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Only the end of the directory is looked at. A name that already starts with a slash still gets
// one, giving a double slash. An empty directory still gets the separator in front, and an empty
// name leaves the directory as it is.
TEST(JoinPath, AddsTheSeparatorOnlyWhenMissing)
{
    struct Case {
        std::string dir, name, expected;
    };
    const std::vector<Case> cases = {
        {"/opt/app/", "settings.ini", "/opt/app/settings.ini"},
        {"/opt/app", "settings.ini", "/opt/app/settings.ini"},
        {"", "x.dat", "/x.dat"},
        {"/opt", "/x.dat", "/opt//x.dat"},
        {"/opt/", "", "/opt/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.dir, c.name), c.expected) << c.dir << " + " << c.name;
}

// The separator is picked by kind alone: kind 1 gives a slash, every other kind a backslash. So
// "/data/" with kind 0 ends in a slash, not a backslash, and gets a backslash appended after it.
TEST(JoinPathSep, KindOneIsSlashEveryOtherKindBackslash)
{
    struct Case {
        std::string dir, name;
        std::uint8_t kind;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"C:\\data", "a.txt", 0, "C:\\data\\a.txt"},   {"C:\\data\\", "a.txt", 0, "C:\\data\\a.txt"},
        {"C:\\data\\", "a.txt", 7, "C:\\data\\a.txt"}, {"/data/", "a.txt", 0, "/data/\\a.txt"},
        {"/data", "a.txt", 1, "/data/a.txt"},          {"", "a.txt", 2, "\\a.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPathSep(c.dir, c.name, c.kind), c.expected) << c.dir << " kind " << int(c.kind);
}

// Only the separator of the given kind is searched for, so a slash path under kind 0 has no
// parent. A separator that is the first character leaves an empty parent. A trailing separator
// removes just itself.
TEST(ParentPath, TextBeforeTheLastSeparator)
{
    struct Case {
        std::string path;
        std::uint8_t kind;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/home/u/bill.txt", 1, "/home/u"},
        {"bill.txt", 1, ""},
        {"/bill.txt", 1, ""},
        {"", 1, ""},
        {"/home/u/", 1, "/home/u"},
        {"/home/u/bill.txt", 0, ""},
        {"C:\\a\\b.txt", 0, "C:\\a"},
        {"C:\\a\\b.txt", 5, "C:\\a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParentPath(c.path, c.kind), c.expected) << c.path << " kind " << int(c.kind);
    EXPECT_EQ(ParentPathBackslash("C:\\a\\b.txt"), "C:\\a");
    EXPECT_EQ(ParentPathBackslash("\\b.txt"), "");
}

// Names of four or fewer characters give an empty extension, and a longer name with no dot comes
// back whole. The last dot is searched across the whole path, so a dot in a directory name counts:
// "/home/u.v/bill" gives "v/bill".
TEST(FileExtOf, TextAfterTheLastDotOfLongNames)
{
    struct Case {
        std::string name, expected;
    };
    const std::vector<Case> cases = {
        {"a.txt", "txt"}, {"a.tx", ""}, {"README", "README"}, {"/home/u.v/bill", "v/bill"}, {"bill.HTML", "HTML"},
        {"", ""},         {"abcd", ""}, {"bill.", ""},        {"a.b.c.txt", "txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExtOf(c.name), c.expected) << c.name;
}

// Mode 1 takes the dot from the new extension, and modes 0, 2, 4 and -1 add one. Mode 3 drops the
// extension's first character and the name's dot, so "_old" gives "billold". A name with no dot
// keeps no stem.
TEST(ChangeFileExtMode, EveryMode)
{
    struct Case {
        std::string name, ext;
        int mode;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"bill.txt", ".sum", 1, "bill.sum"}, {"bill.txt", "sum", 2, "bill.sum"},
        {"bill.txt", ".sum", 3, "billsum"},  {"bill.txt", "_old", 3, "billold"},
        {"bill.txt", "sum", 0, "bill.sum"},  {"bill.txt", "sum", -1, "bill.sum"},
        {"bill.txt", "sum", 4, "bill.sum"},  {"bill.tar.gz", "zip", 2, "bill.tar.zip"},
        {"README", "txt", 0, ".txt"},        {"README", ".txt", 1, ".txt"},
        {"README", "txt", 2, "txt"},         {"README", ".txt", 3, "txt"},
        {"bill.txt", "", 3, "bill"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChangeFileExtMode(c.name, c.ext, static_cast<std::int8_t>(c.mode)), c.expected)
            << c.name << " " << c.ext << " mode " << c.mode;
    // A three-character name gives an empty result in every mode, the int8 extremes included.
    for (int mode : {-128, -1, 0, 1, 2, 3, 4, 127})
        EXPECT_EQ(ChangeFileExtMode("abc", "sum", static_cast<std::int8_t>(mode)), "") << mode;
}

// A run of the character collapses into one backslash. A backslash just before the character stays
// and the character is dropped, so dir\/file becomes dir\file. A doubled backslash with no target
// character is left alone.
TEST(ReplaceUnescapedChar, ReplacesByBackslashUnlessEscaped)
{
    struct Case {
        std::string text;
        char c;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a/b//c", '/', "a\\b\\c"},
        {"dir\\/file", '/', "dir\\file"},
        {"no slashes", '/', "no slashes"},
        {"//", '/', "\\"},
        {"/", '/', "\\"},
        {"", '/', ""},
        {"///a", '/', "\\a"},
        {"a\\\\b", '/', "a\\\\b"},
        {"x:y", ':', "x\\y"},
        // The backslash itself: returned unchanged rather than searched for ever.
        {"a\\b", '\\', "a\\b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceUnescapedChar(c.text, c.c), c.expected) << c.text;
}

} // namespace
