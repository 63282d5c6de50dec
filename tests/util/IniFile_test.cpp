/*
 * Specifies IniFile: text loaded by LoadFromText or Load, queried by section and key names that
 * match without regard to case, edited by the Write methods and DeleteKey, and produced again by
 * ToText or Save. Case folding depends on the encoding of the whole text, UTF-8 when every byte of
 * it is valid UTF-8 and windows-1251 otherwise. Other tests fix the output layout: comment
 * placement, lines dropped before the first section, blank lines between sections, trimming and
 * line ends. The last tests require that, after scripted and seeded random edits, the ini answers
 * every query exactly as its own ToText parsed again would. Parse builds an ini from text, and
 * IniFileOnDisk gives each disk test its own folder.
 */
#include "util/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The default constructor is used, which the tests below show joins repeated sections into the
// first one.
IniFile Parse(std::string_view text)
{
    IniFile ini;
    ini.LoadFromText(text);
    return ini;
}

class IniFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pid and the test name keep concurrent runs and separate tests out of each other's
        // folders. remove_all clears anything a crashed earlier run left behind.
        dir_ = fs::temp_directory_path()
            / ("ini_test_" + std::to_string(::getpid()) + "_"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The file is read in binary so the line endings are compared exactly as stored.
    std::string FileText(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir_;
};

} // namespace

// The stored spelling is kept: writing through "WINDOW" and "MAINHEIGHT" updates "[Window]" and
// "MainHeight". A new key goes at the end of its section, and a new section goes last after one
// blank line.
TEST(IniFile, NamesMatchWithoutCaseAndKeepTheirSpelling)
{
    IniFile ini = Parse("[Window]\nMainHeight=5\n");
    EXPECT_EQ(ini.ReadInteger("WINDOW", "mainheight", 0), 5);
    EXPECT_TRUE(ini.KeyExists("window", "MAINHEIGHT"));

    ini.WriteString("WINDOW", "MAINHEIGHT", "7");
    ini.WriteString("window", "NewKey", "x");
    ini.WriteString("Other", "Key", "y");
    EXPECT_EQ(ini.ToText(), "[Window]\nMainHeight=7\nNewKey=x\n\n[Other]\nKey=y\n");
}

// Russian letters have case too, in the file's encoding; "ё" and "е" are two letters.
TEST(IniFile, RussianNamesMatchWithoutCase)
{
    // Only the bytes of these names appear in the code; the trailing comments say what they spell.
    IniFile ini = Parse("[\xC4\xC0\xD2\xC0]\n\xCA\xEB\xFE\xF7=1\n" // [ДАТА] Ключ=1 in windows-1251
                        "[\xA8\xEB\xEA\xE0]\ny=3\n");              // [Ёлка] in windows-1251
    EXPECT_EQ(ini.ReadString("\xE4\xE0\xF2\xE0", "\xEA\xCB\xDE\xD7", ""), "1"); // [дата] кЛЮЧ
    EXPECT_EQ(ini.ReadString("\xB8\xcb\xca\xc0", "y", ""), "3");                // [ёЛКА]
    EXPECT_FALSE(ini.SectionExists("\xE5\xEB\xEA\xE0"));                        // [елка]
    // A write through lower-case names lands in the existing section, so the section count stays
    // at 2.
    ini.WriteString("\xE4\xE0\xF2\xE0", "\xEA\xEB\xFE\xF7", "4");
    EXPECT_EQ(ini.ReadSections().size(), 2u);
    EXPECT_EQ(ini.ReadString("\xC4\xC0\xD2\xC0", "\xCA\xEB\xFE\xF7", ""), "4");

    const IniFile utf8 = Parse("[\xD0\x9D\xD0\x9E\xD0\x9C\xD0\x95\xD0\xA0]\nx=2\n");      // [НОМЕР] in UTF-8
    EXPECT_EQ(utf8.ReadString("\xD0\xBD\xD0\xBE\xD0\xBC\xD0\xB5\xD1\x80", "X", ""), "2"); // [номер]
}

// A file is UTF-8 when all of it is valid UTF-8, else windows-1251, and every name in
// it folds by that: a windows-1251 name whose two bytes happen to be valid UTF-8
// still matches its own lower case.
TEST(IniFile, NamesFoldByTheEncodingOfTheWholeFile)
{
    const std::string upper = "\xD0\x90"; // "Рђ" in windows-1251, "А" in UTF-8
    const std::string lower = "\xF0\x90"; // "рђ" in windows-1251
    const IniFile cp1251 = Parse("[" + upper + "]\n" + upper + "=1\n[\xC4\xC0\xD2\xC0]\nk=2\n");
    EXPECT_TRUE(cp1251.SectionExists(lower));
    EXPECT_EQ(cp1251.ReadString(lower, lower, ""), "1");
    EXPECT_EQ(cp1251.ReadString("\xE4\xE0\xF2\xE0", "K", ""), "2"); // [дата]

    // The same bytes in a file that is UTF-8 throughout are "А", whose lower case is "а".
    const IniFile utf8 = Parse("[" + upper + "]\n" + upper + "=1\n[\xD0\x94]\nk=2\n");
    EXPECT_FALSE(utf8.SectionExists(lower));
    EXPECT_EQ(utf8.ReadString("\xD0\xB0", "\xD0\xB0", ""), "1");
    EXPECT_EQ(utf8.ReadString("\xD0\xB4", "K", ""), "2"); // [д]

    // One windows-1251 byte anywhere, a value too, makes the whole file windows-1251:
    // a UTF-8 name then matches by its own bytes only.
    const IniFile mixed = Parse("[\xD0\x94]\nk=\xC4\n");
    EXPECT_EQ(mixed.ReadString("\xD0\x94", "k", ""), "\xC4");
    EXPECT_FALSE(mixed.SectionExists("\xD0\xB4"));
}

// What is written folds as the file read back will: a windows-1251 text written into
// a UTF-8 ini makes it windows-1251 at once.
TEST(IniFile, WrittenTextsFoldAsTheFileReadBack)
{
    // Each case starts from a UTF-8 section, applies its writes, then parses the ToText result
    // again. The original and the reparsed ini must agree on every probe section and on three
    // keys, whatever the writes did to the file's encoding.
    const std::string utf8Section = "\xD0\x94"; // "Д" in UTF-8
    const std::string utf8Lower = "\xD0\xB4";   // "д" in UTF-8
    const std::string cp1251Section = "\xC4";   // "Д" in windows-1251
    const std::string cp1251Lower = "\xE4";     // "д" in windows-1251
    const std::vector<std::string> probes = {utf8Section, utf8Lower, cp1251Section, cp1251Lower};
    struct Write {
        std::string section, key, value;
    };
    const std::vector<std::vector<Write>> cases = {
        {{cp1251Section, "k", "1"}},
        {{utf8Section, "k", "1"}, {cp1251Section, "k", "2"}},
        {{utf8Section, "k", "1"}, {"s", "k", "\xE4"}},
        {{utf8Section, cp1251Section, "1"}},
        {{utf8Section, "k", "1"}, {utf8Section, "\xD0\x90", "2"}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        IniFile ini = Parse("[" + utf8Section + "]\nold=0\n");
        for (const Write& w : cases[c])
            ini.WriteString(w.section, w.key, w.value);
        const IniFile reread = Parse(ini.ToText());
        for (const std::string& probe : probes) {
            EXPECT_EQ(ini.SectionExists(probe), reread.SectionExists(probe)) << c << " " << probe;
            for (const std::string& key : {std::string("K"), cp1251Lower, std::string("\xD0\xB0")})
                EXPECT_EQ(ini.ReadString(probe, key, "-"), reread.ReadString(probe, key, "-"))
                    << c << " " << probe;
        }
    }
}

// With equal keys, reads and writes go to the first one, but ReadSection lists both spellings.
TEST(IniFile, FirstOfTwoEqualKeysWins)
{
    IniFile ini = Parse("[S]\nk=1\nK=2\n");
    EXPECT_EQ(ini.ReadString("s", "k", "d"), "1");
    ini.WriteString("S", "k", "3");
    EXPECT_EQ(ini.ToText(), "[S]\nk=3\nK=2\n");
    EXPECT_EQ(ini.ReadSection("S"), (std::vector<std::string>{"k", "K"}));
}

// Joined lines from "[a]" add z, but x=9 there is a duplicate key, so the earlier x=1 still
// answers.
TEST(IniFile, RepeatedSectionLinesJoinTheFirstSection)
{
    IniFile ini = Parse("[A]\nx=1\n[B]\ny=2\n[a]\nx=9\nz=3\n");
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    EXPECT_EQ(ini.ReadString("A", "z", ""), "3");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B"}));
}

TEST(IniFile, RepeatedSectionLinesCanStandApart)
{
    // Kept apart, lookups by a name go to its first block, so z in the repeat cannot be reached
    // through "A" and KeyCount sees one key.
    IniFile ini(IniRepeatedSection::StandApart);
    ini.LoadFromText("[A]\nx=1\n[B]\ny=2\n[a]\nx=9\nz=3\n");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B", "a"}));
    EXPECT_EQ(ini.ReadString("a", "x", ""), "1");
    EXPECT_FALSE(ini.KeyExists("A", "z"));
    EXPECT_EQ(ini.ReadSection("a"), std::vector<std::string>{"x"});
    EXPECT_EQ(ini.KeyCount("A"), 1u);
    // A write goes to the first; the repeat is written back apart.
    ini.WriteString("a", "w", "5");
    EXPECT_EQ(ini.ToText(), "[A]\nx=1\nw=5\n\n[B]\ny=2\n\n[a]\nx=9\nz=3\n");
    // Once the first has gone, the next of its name answers.
    ini.DeleteKey("A", "x");
    ini.DeleteKey("A", "w");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"B", "a"}));
    EXPECT_EQ(ini.ReadString("A", "x", ""), "9");
    ini.WriteString("A", "x", "7");
    EXPECT_EQ(ini.ToText(), "[B]\ny=2\n\n[a]\nx=7\nz=3\n");
}

// The new key c goes at the end of the section, after b, not next to the comment.
TEST(IniFile, CommentsStayInPlaceAndAreNoKeys)
{
    IniFile ini = Parse("; top\n[S]\na=1\n; mid=dle\nb=2\n");
    EXPECT_EQ(ini.ReadSection("S"), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(ini.KeyExists("S", "; mid"));
    ini.WriteString("S", "a", "5");
    ini.WriteString("S", "c", "3");
    EXPECT_EQ(ini.ToText(), "; top\n[S]\na=5\n; mid=dle\nb=2\nc=3\n");
}

// Runs of comment lines, blank lines and any line ends between them, come back a
// trimmed line each, and stay where they stood around keys, sections and dropped lines.
TEST(IniFile, RunsOfCommentLinesComeBackLineByLine)
{
    // CRLF, a lone CR and LF all end lines. Blank lines vanish and comment lines are trimmed,
    // while "dropped" falls away as a non-comment before the first section. After k is deleted,
    // the new m goes after the comments ;f and ;g at the section's end.
    IniFile ini = Parse(";a\r\n\r\n  ; b  \rdropped\n;c\n\n[S]\n;d\n\t;e\r\n\nk=1\n;f\n\n;g\n[T]\n;h\n;i");
    EXPECT_EQ(ini.ToText(), ";a\n; b\n;c\n[S]\n;d\n;e\nk=1\n;f\n;g\n\n[T]\n;h\n;i\n");
    EXPECT_EQ(ini.ReadSection("S"), (std::vector<std::string>{"k"}));
    ini.DeleteKey("S", "k");
    ini.WriteString("S", "m", "2");
    EXPECT_EQ(ini.ToText(), ";a\n; b\n;c\n[S]\n;d\n;e\n;f\n;g\nm=2\n\n[T]\n;h\n;i\n");
}

TEST(IniFile, OnlySemicolonLinesAreComments)
{
    // Lines starting with # or // are parsed as ordinary keys.
    IniFile ini = Parse("[S]\n#a=1\n//b=2\n");
    EXPECT_EQ(ini.ReadString("S", "#a", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "//b", ""), "2");
}

TEST(IniFile, LinesBeforeTheFirstSectionAreDroppedUnlessComments)
{
    // The header line and x=1 stand before any section, so both are lost, and only the comment
    // line survives there.
    IniFile ini = Parse("Ralvint v.2.3.3.68, , (46000.5)\nx=1\n;keep\n[S]\na=1\n");
    EXPECT_EQ(ini.ToText(), ";keep\n[S]\na=1\n");
    EXPECT_FALSE(ini.KeyExists("S", "x"));
}

TEST(IniFile, LeadingUtf8MarkDoesNotHideTheFirstSection)
{
    // The byte-order mark is skipped on load and not written back out.
    IniFile ini = Parse("\xEF\xBB\xBF[Window]\nMainHeight=600\n");
    EXPECT_EQ(ini.ReadInteger("Window", "MainHeight", 0), 600);
    EXPECT_EQ(ini.ToText(), "[Window]\nMainHeight=600\n");
}

// An empty value deletes the key but leaves "[S]" standing empty. Writing an empty value to a
// missing section does not create it.
TEST(IniFile, EmptyValueRemovesTheKeyAndKeepsTheSection)
{
    IniFile ini = Parse("[S]\na=1\n[T]\nb=2\n");
    ini.WriteString("s", "A", "");
    EXPECT_FALSE(ini.KeyExists("S", "a"));
    EXPECT_EQ(ini.ToText(), "[S]\n\n[T]\nb=2\n");

    ini.WriteString("Missing", "k", "");
    EXPECT_FALSE(ini.SectionExists("Missing"));
}

TEST(IniFile, DeleteKeyRemovesAnEmptiedSection)
{
    // Deleting a missing key changes nothing. A section loses its header with its last key only
    // when no comment line remains in it.
    IniFile ini = Parse("[S]\n;note\na=1\n[T]\nb=2\nc=3\n");
    ini.DeleteKey("T", "b");
    EXPECT_EQ(ini.ToText(), "[S]\n;note\na=1\n\n[T]\nc=3\n");
    ini.DeleteKey("T", "missing");
    EXPECT_EQ(ini.ToText(), "[S]\n;note\na=1\n\n[T]\nc=3\n");
    // The user's comment lines keep their section when its last key goes.
    ini.DeleteKey("s", "A");
    EXPECT_EQ(ini.ToText(), "[S]\n;note\n\n[T]\nc=3\n");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"S", "T"}));
    EXPECT_TRUE(ini.ReadSection("S").empty());
    ini.WriteString("S", "d", "4");
    EXPECT_EQ(ini.ToText(), "[S]\n;note\nd=4\n\n[T]\nc=3\n");
    // Without comments the section line goes with its last key.
    ini.DeleteKey("T", "c");
    EXPECT_EQ(ini.ToText(), "[S]\n;note\nd=4\n");
}

TEST(IniFile, BlanksAroundNamesAndValuesAndCrLfAreDropped)
{
    // Section names, keys and values are trimmed. A value is split at the first '=', so "b=c=d"
    // gives "c=d". A line without '=' becomes a key with an empty value and is written back as
    // "lone=".
    IniFile ini = Parse("  [ S ]  \r\n  a  =  x y  \r\n\r\n\tb=c=d\r\nlone\r\n");
    EXPECT_EQ(ini.ReadString("S", "a", ""), "x y");
    EXPECT_EQ(ini.ReadString("S", "b", ""), "c=d");
    EXPECT_EQ(ini.ReadString("S", "lone", "d"), "");
    EXPECT_EQ(ini.ToText(), "[S]\na=x y\nb=c=d\nlone=\n");
}

TEST(IniFile, MissingKeyGivesDefaultPresentEmptyGivesEmpty)
{
    // A present but empty value is an empty string to ReadString, yet ReadInteger and ReadBool
    // still return their defaults.
    IniFile ini = Parse("[S]\nempty=\n");
    EXPECT_EQ(ini.ReadString("S", "empty", "def"), "");
    EXPECT_EQ(ini.ReadString("S", "none", "def"), "def");
    EXPECT_EQ(ini.ReadString("None", "none", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("S", "empty", 42), 42);
    EXPECT_TRUE(ini.ReadBool("S", "empty", true));
}

TEST(IniFile, ReadIntegerTakesOnlyWholeDecimalNumbers)
{
    struct Case {
        const char* value;
        std::int32_t expected;
    };
    // The rules: optional sign, decimal digits only (leading zeros allowed), and a value within
    // int32. Anything else returns the default -1, which a stored "-1" also gives.
    const Case cases[] = {
        {"12", 12},
        {"-5", -5},
        {"+7", 7},
        {"007", 7},
        {"", -1},
        {"abc", -1},
        {"12abc", -1},
        {"1.5", -1},
        {"1e3", -1},
        {"0x10", -1},
        {"$10", -1},
        {"+-1", -1},
        {"--1", -1},
        {"2147483647", 2147483647},
        {"2147483648", -1},
        {"-2147483648", INT32_MIN},
        {"99999999999", -1},
        {" 42 ", 42},
    };
    for (const Case& c : cases) {
        IniFile ini = Parse(std::string("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "k", -1), c.expected) << "value \"" << c.value << "\"";
    }
}

TEST(IniFile, ReadBoolIsTrueExactlyWhenTheValueBeginsWithOne)
{
    struct Case {
        const char* value;
        bool defaultValue;
        bool expected;
    };
    // Only the first character matters, '1' for true and anything else for false, and an empty
    // value returns the default.
    const Case cases[] = {
        {"1", false, true},  {"10", false, true},   {"1abc", false, true},
        {"0", true, false},  {"true", true, false}, {"yes", true, false},
        {"-1", true, false}, {"", true, true},      {"", false, false},
    };
    for (const Case& c : cases) {
        IniFile ini = Parse(std::string("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.ReadBool("S", "k", c.defaultValue), c.expected)
            << "value \"" << c.value << "\" default " << c.defaultValue;
    }
}

TEST(IniFile, LineEndsInWrittenTextsCannotAddLines)
{
    IniFile ini;
    // Each CR or LF in a name or value becomes one space, so "\r\n" leaves two spaces. The written
    // text therefore cannot open a new section or key on reload.
    ini.WriteString("S", "k", "a\n[Other]\r\nx=1");
    ini.WriteString("S\nT", "j\nk", "v");
    EXPECT_EQ(ini.ToText(), "[S]\nk=a [Other]  x=1\n\n[S T]\nj k=v\n");
    IniFile again = Parse(ini.ToText());
    EXPECT_EQ(again.ReadSections(), (std::vector<std::string>{"S", "S T"}));
    EXPECT_EQ(again.ReadString("S", "k", ""), "a [Other]  x=1");
}

TEST(IniFile, WritesIntegersAndBooleans)
{
    IniFile ini;
    // Booleans are written as 1 and 0, integers in decimal.
    ini.WriteInteger("S", "i", -12);
    ini.WriteBool("S", "t", true);
    ini.WriteBool("S", "f", false);
    EXPECT_EQ(ini.ToText(), "[S]\ni=-12\nt=1\nf=0\n");
}

TEST_F(IniFileOnDisk, MissingFileLoadsEmpty)
{
    // Loading a missing file succeeds, replaces any earlier contents with nothing, and does not
    // create the file.
    IniFile ini;
    ini.WriteString("S", "k", "stale");
    EXPECT_TRUE(ini.Load((dir_ / "none.ini").string()));
    EXPECT_EQ(ini.ToText(), "");
    EXPECT_FALSE(fs::exists(dir_ / "none.ini"));
}

TEST_F(IniFileOnDisk, SaveWritesWholeFileWithLfAndLeavesNoTemporaryFile)
{
    const fs::path path = dir_ / "a.ini";
    {
        // The file starts with CRLF line ends and a junk line. Save must write LF only, drop the
        // junk, and leave exactly one entry in the folder, so no temporary remains.
        std::ofstream(path, std::ios::binary) << "junk\r\n[S]\r\na=1\r\n";
    }
    IniFile ini;
    ASSERT_TRUE(ini.Load(path.string()));
    ini.WriteString("S", "b", "2");
    ASSERT_TRUE(ini.Save(path.string()));
    EXPECT_EQ(FileText(path), "[S]\na=1\nb=2\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    IniFile again;
    ASSERT_TRUE(again.Load(path.string()));
    EXPECT_EQ(again.ToText(), ini.ToText());
}

TEST_F(IniFileOnDisk, SaveIntoMissingDirectoryFails)
{
    IniFile ini;
    ini.WriteString("S", "k", "v");
    EXPECT_FALSE(ini.Save((dir_ / "no" / "a.ini").string()));
}

TEST_F(IniFileOnDisk, UnreadableFileReportsFailure)
{
    // A directory in place of the file cannot be read as one.
    fs::create_directories(dir_ / "x.ini");
    IniFile ini;
    // A failed load also leaves the ini empty.
    EXPECT_FALSE(ini.Load((dir_ / "x.ini").string()));
    EXPECT_EQ(ini.ToText(), "");
}

// Copy construction and assignment give separate data: later edits on one side never show on the
// other.
TEST(IniFile, CopiesAreIndependent)
{
    IniFile a = Parse("[S]\nk=1\n");
    IniFile b = a;
    b.WriteString("S", "k", "2");
    b.WriteString("S", "n", "3");
    EXPECT_EQ(a.ReadString("S", "k", ""), "1");
    EXPECT_FALSE(a.KeyExists("S", "n"));
    EXPECT_EQ(a.ToText(), "[S]\nk=1\n");
    a = b;
    b.DeleteKey("S", "k");
    EXPECT_EQ(a.ReadString("S", "k", ""), "2");
    EXPECT_EQ(a.ToText(), "[S]\nk=2\nn=3\n");
    EXPECT_EQ(b.ToText(), "[S]\nn=3\n");
}

// Once k is deleted, K answers. An empty write then removes K, so no spelling of the key remains.
TEST(IniFile, DeletingTheFirstOfTwoEqualKeysUncoversTheSecond)
{
    IniFile ini = Parse("[S]\nk=1\nx=0\nK=2\n");
    ini.DeleteKey("S", "k");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "2");
    ini.WriteString("S", "K", "");
    EXPECT_FALSE(ini.KeyExists("S", "k"));
    EXPECT_EQ(ini.ToText(), "[S]\nx=0\n");
}

// i*7919 % 100000 is computed before the addition. Since 7919 is odd and not a multiple of 5, the
// 50000 keys are distinct and not in sorted order. ToText must list them in ReadSection order,
// which starts with i=0.
TEST(IniFile, LargeSectionKeepsFileOrder)
{
    IniFile ini;
    std::string expected = "[Abonents]\n";
    for (int i = 0; i < 50000; ++i) {
        const std::string key = "+7" + std::to_string(9000000000LL + i * 7919LL % 100000);
        ini.WriteString("Abonents", key, "n" + std::to_string(i));
    }
    const std::vector<std::string> keys = ini.ReadSection("Abonents");
    for (const std::string& key : keys)
        expected += key + "=" + ini.ReadString("Abonents", key, "") + "\n";
    EXPECT_EQ(ini.ToText(), expected);
    EXPECT_EQ(keys.front(), "+79000000000");
    EXPECT_EQ(ini.ReadString("Abonents", "+79000000000", ""), "n0");
}

// Each section is named again later in upper case, in reverse order. The later lines join the
// first section, giving it three entries, and the late "first" value loses to the earlier one.
// ReadSections keeps the original spelling and order.
TEST(IniFile, ManySectionsMergeAndAreFoundWithoutCase)
{
    // Thousands of sections, each named again later in another case: the
    // later lines join the first section of that name.
    std::string text;
    const int count = 3000;
    for (int i = 0; i < count; ++i)
        text += "[Sec" + std::to_string(i) + "]\nfirst=" + std::to_string(i) + "\n";
    for (int i = count - 1; i >= 0; --i)
        text += "[SEC" + std::to_string(i) + "]\nsecond=x" + std::to_string(i) + "\nfirst=late\n";
    IniFile ini = Parse(text);
    const auto sections = ini.ReadSections();
    ASSERT_EQ(sections.size(), static_cast<size_t>(count));
    EXPECT_EQ(sections.front(), "Sec0");
    EXPECT_EQ(sections.back(), "Sec2999");
    for (int i : {0, 1, 1234, count - 1}) {
        const std::string name = "sec" + std::to_string(i);
        EXPECT_EQ(ini.ReadString(name, "FIRST", ""), std::to_string(i));
        EXPECT_EQ(ini.ReadString(name, "second", ""), "x" + std::to_string(i));
        EXPECT_EQ(ini.ReadSection(name).size(), 3u);
    }
    EXPECT_FALSE(ini.SectionExists("Sec3000"));
}

TEST(IniFile, SectionsStayFoundAfterDeleteWriteAndCopy)
{
    IniFile ini = Parse("[A]\nx=1\n[B]\ny=2\n[C]\nz=3\n");
    ini.DeleteKey("b", "Y"); // its last key: the section goes
    EXPECT_FALSE(ini.SectionExists("B"));
    // The section is recreated at the end of the file, spelled as this write spells it.
    ini.WriteString("b", "y", "new"); // made again, at the end, with the new spelling
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "C", "b"}));
    EXPECT_EQ(ini.ReadString("B", "y", ""), "new");

    // A name with a line end is stored as one line and found again by it.
    ini.WriteString("D\nE", "k", "1");
    ini.WriteString("D\nE", "k2", "2");
    EXPECT_EQ(ini.ReadSections().size(), 4u);
    EXPECT_EQ(ini.ReadString("D E", "k2", ""), "2");

    // A copy finds its own sections: changing one leaves the other as it was.
    IniFile copy = ini;
    copy.WriteString("A", "x", "copy");
    copy.DeleteKey("C", "z");
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    EXPECT_TRUE(ini.SectionExists("C"));
    EXPECT_EQ(copy.ReadString("a", "x", ""), "copy");
    EXPECT_FALSE(copy.SectionExists("c"));
    IniFile assigned;
    assigned = copy;
    copy.WriteString("A", "x", "again");
    EXPECT_EQ(assigned.ReadString("A", "x", ""), "copy");
    IniFile moved = std::move(assigned);
    EXPECT_EQ(moved.ReadString("A", "x", ""), "copy");
    moved.WriteString("new", "k", "v");
    EXPECT_EQ(moved.ReadString("NEW", "k", ""), "v");
}

// Steps on a loaded text, then what the file would hold and what reads give.
TEST(IniFile, EditsOfLoadedLinesReadBackAndWriteOut)
{
    // reads pairs a key in [S] with its expected value, where "-" stands for a missing key.
    struct Case {
        const char* name;
        std::string text;
        std::function<void(IniFile&)> edit;
        std::string expected;
        std::vector<std::pair<std::string, std::string>> reads; // key in [S] -> value ("-" when missing)
    };
    const Case cases[] = {
        {"a written key holds = and blanks as written",
         "[S]\nk=1\n",
         [](IniFile& ini) { ini.WriteString("S", " a=b ", "v"); },
         "[S]\nk=1\n a=b =v\n",
         {{" a=b ", "v"}, {"a", "-"}}},
        {"a value written twice keeps the last",
         "[S]\nk = 1 \n",
         [](IniFile& ini) {
             ini.WriteString("S", "K", "2");
             ini.WriteString("s", "k", "3");
         },
         "[S]\nk=3\n",
         {{"k", "3"}}},
        {"three equal keys, the first two deleted",
         "[S]\nk=1\nk=2\nk=3\n",
         [](IniFile& ini) {
             ini.DeleteKey("S", "k");
             ini.DeleteKey("S", "k");
         },
         "[S]\nk=3\n",
         {{"k", "3"}}},
        {"a deleted section written again comes last",
         "[S]\nk=1\n[T]\nx=1\n",
         [](IniFile& ini) {
             ini.DeleteKey("S", "k");
             ini.WriteString("s", "k", "2");
         },
         "[T]\nx=1\n\n[s]\nk=2\n",
         {{"k", "2"}}},
        {"equal keys all listed, each with the first one's value",
         "[S]\nk=1\nK=2\n;c\nk=3\n",
         [](IniFile&) {},
         "[S]\nk=1\nK=2\n;c\nk=3\n",
         {{"k", "1"}}},
        {"carriage returns alone end lines",
         "[S]\rk=1\r;c\r\rj=2",
         [](IniFile&) {},
         "[S]\nk=1\n;c\nj=2\n",
         {{"k", "1"}, {"j", "2"}}},
        {"a key without = has an empty value",
         "[S]\n key \n",
         [](IniFile& ini) { ini.WriteString("S", "new", "n"); },
         "[S]\nkey=\nnew=n\n",
         {{"key", ""}, {"new", "n"}}},
        {"leading comments stay first",
         ";top\nx=0\n[S]\n",
         [](IniFile& ini) { ini.WriteString("S", "k", "1"); },
         ";top\n[S]\nk=1\n",
         {{"k", "1"}, {"x", "-"}}},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.LoadFromText(c.text);
        c.edit(ini);
        EXPECT_EQ(ini.ToText(), c.expected) << c.name;
        for (const auto& [key, value] : c.reads)
            EXPECT_EQ(ini.ReadString("S", key, "-"), value) << c.name << ", key " << key;
        // Walking the section gives what listing it and reading each key give.
        std::vector<std::pair<std::string, std::string>> walked, listed;
        // The walk uses "s" to test case folding. It must yield exactly what listing the keys and
        // reading each one gives, so every equal key reports the first one's value.
        ini.ForEachEntry("s",
                         [&](std::string_view key, std::string_view value) { walked.emplace_back(key, value); });
        for (const std::string& key : ini.ReadSection("S"))
            listed.emplace_back(key, ini.ReadString("S", key, "-"));
        EXPECT_EQ(walked, listed) << c.name;
        EXPECT_EQ(ini.KeyCount("S"), listed.size()) << c.name;
        // A copy reads and writes alike, and edits of it stay its own.
        IniFile copy = ini;
        copy.WriteString("S", "only", "copy");
        EXPECT_EQ(ini.ToText(), c.expected) << c.name;
        EXPECT_EQ(copy.ReadString("S", "only", ""), "copy") << c.name;
    }
}

// Whatever is written or deleted, the ini answers as its own text read back does: names
// fold by what that text is, UTF-8 or windows-1251, and not by what the text loaded was.
TEST(IniFile, AnswersAsItsTextReadBackAfterEveryChange)
{
    // Each op runs in turn, and before the first op the loaded text itself is checked.
    const std::string name = "\xD0\x98\xD0\xBC\xD1\x8F";  // "Имя" in UTF-8
    const std::string upper = "\xD0\x98\xD0\x9C\xD0\xAF"; // "ИМЯ" in UTF-8
    const std::string lower = "\xD0\xB8\xD0\xBC\xD1\x8F"; // "имя" in UTF-8
    const std::string cp1251A = "\xC0";                   // "А" in windows-1251
    struct Op {
        bool write; // else DeleteKey
        std::string section, key, value;
    };
    struct Case {
        const char* what;
        IniRepeatedSection repeated;
        std::string text;
        std::vector<Op> ops;
    };
    // In most cases an op removes or adds the only windows-1251 byte, which switches how the UTF-8
    // name and its case variants fold.
    const std::vector<Case> cases = {
        {"a delete takes the only windows-1251 text",
         IniRepeatedSection::JoinFirst,
         "[S]\n" + name + "=1\nx=" + cp1251A + "\n",
         {{false, "S", "x", ""}, {true, "S", upper, "2"}, {true, "s", lower, "3"}}},
        {"an empty value takes it",
         IniRepeatedSection::JoinFirst,
         "[S]\n" + name + "=1\nx=" + cp1251A + "\n",
         {{true, "S", "x", ""}, {true, "S", upper, "2"}}},
        {"a new value replaces it",
         IniRepeatedSection::JoinFirst,
         "[S]\n" + name + "=1\nx=" + cp1251A + "\n",
         {{true, "S", "X", "y"}, {true, "S", upper, "2"}}},
        {"it stood on a line that is not kept",
         IniRepeatedSection::JoinFirst,
         "junk " + cp1251A + "\n[S]\n" + name + "=1\n",
         {{true, "S", upper, "2"}}},
        {"a written windows-1251 value is deleted again",
         IniRepeatedSection::JoinFirst,
         "[S]\n" + name + "=1\n",
         {{true, "S", "k", cp1251A}, {true, "S", upper, "2"}, {false, "S", "K", ""}, {true, "S", upper, "3"}}},
        {"a windows-1251 section goes with its key",
         IniRepeatedSection::JoinFirst,
         "[S]\n" + name + "=1\n",
         {{true, cp1251A, "k", "1"}, {false, "\xE0", "k", ""}, {true, "S", lower, "2"}}},
        {"a windows-1251 name finds a UTF-8 one that it does not keep",
         IniRepeatedSection::JoinFirst,
         "[S]\n\xD0\x90=1\n",
         {{true, "S", "\xF0\x90", "2"}, {true, "S", "\xD0\xB0", "3"}}},
        {"sections of one name join once they fold alike",
         IniRepeatedSection::JoinFirst,
         "[" + name + "]\na=1\n[T]\nx=" + cp1251A + "\n[" + upper + "]\nb=2\na=3\n",
         {{false, "T", "x", ""}, {true, lower, "c", "4"}, {false, name, "a", ""}, {true, upper, "A", "5"}}},
        {"sections of one name stand apart",
         IniRepeatedSection::StandApart,
         "[" + name + "]\na=1\n[T]\nx=" + cp1251A + "\n[" + upper + "]\nb=2\n",
         {{false, "T", "x", ""}, {true, lower, "b", "4"}, {false, name, "a", ""}, {true, upper, "B", "5"}}},
    };
    const std::vector<std::string> sections = {"S", "s", "T", name, upper, lower, cp1251A, "\xE0", "\xD0\x90"};
    const std::vector<std::string> keys = {name, upper, lower, "x",        "X",        "a",    "A",
                                           "b",  "c",   "k",   "\xD0\x90", "\xF0\x90", cp1251A};
    for (const Case& c : cases) {
        IniFile ini(c.repeated);
        ini.LoadFromText(c.text);
        // Running the loop up to and including ops.size() makes step 0 the untouched load.
        for (std::size_t step = 0; step <= c.ops.size(); ++step) {
            if (step > 0) {
                const Op& op = c.ops[step - 1];
                if (op.write)
                    ini.WriteString(op.section, op.key, op.value);
                else
                    ini.DeleteKey(op.section, op.key);
            }
            const std::string text = ini.ToText();
            IniFile reread(c.repeated);
            reread.LoadFromText(text);
            const std::string where = std::string(c.what) + ", step " + std::to_string(step) + ":\n" + text;
            // ToText must be stable: parsing it again and writing it out again gives the same
            // text.
            EXPECT_EQ(reread.ToText(), text) << where;
            EXPECT_EQ(ini.ReadSections(), reread.ReadSections()) << where;
            for (const std::string& section : sections) {
                EXPECT_EQ(ini.SectionExists(section), reread.SectionExists(section)) << where << section;
                EXPECT_EQ(ini.ReadSection(section), reread.ReadSection(section)) << where << section;
                EXPECT_EQ(ini.KeyCount(section), reread.KeyCount(section)) << where << section;
                for (const std::string& key : keys)
                    EXPECT_EQ(ini.ReadString(section, key, "-"), reread.ReadString(section, key, "-"))
                        << where << "[" << section << "] " << key;
            }
        }
    }
}

// The same over seeded random texts and changes of names that fold alike in one coding
// and not in the other, both ways of repeated sections.
TEST(IniFile, AnswersAsItsTextReadBackAfterRandomChanges)
{
    // Several of these names fold together in one encoding only, so an edit that changes the
    // file's encoding changes which names match.
    const std::vector<std::string> names = {"S",
                                            "s",
                                            "T",
                                            "\xD0\x98\xD0\xBC\xD1\x8F",
                                            "\xD0\x98\xD0\x9C\xD0\xAF",
                                            "\xD0\xB8\xD0\xBC\xD1\x8F",
                                            "\xC0",
                                            "\xE0",
                                            "\xD0\x90",
                                            "\xF0\x90",
                                            "\xD0\xB0",
                                            "a",
                                            "x"};
    const std::vector<std::string> values = {"1", "\xC0", "\xD0\x90", "v", ""};
    // A fixed seed makes every generated case reproducible from its number in the failure message.
    std::mt19937 random(27);
    const auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int c = 0; c < 2000; ++c) {
        std::string text;
        // Each text gets up to nine lines: section lines, comments and plain lines one part in
        // five each, key lines the other two.
        for (int line = static_cast<int>(random() % 10); line > 0; --line) {
            switch (random() % 5) {
            case 0:
                text += "[" + pick(names) + "]\n";
                break;
            case 1:
                text += ";" + pick(values) + "\n";
                break;
            case 2:
                text += "plain " + pick(values) + "\n";
                break;
            default:
                text += pick(names) + "=" + pick(values) + "\n";
                break;
            }
        }
        const IniRepeatedSection repeated =
            random() % 2 != 0 ? IniRepeatedSection::JoinFirst : IniRepeatedSection::StandApart;
        IniFile ini(repeated);
        ini.LoadFromText(text);
        std::string done = "loaded";
        for (int step = 0; step < 8; ++step) {
            if (step > 0) {
                const std::string section = pick(names);
                const std::string key = pick(names);
                if (random() % 3 == 0) {
                    ini.DeleteKey(section, key);
                    done += ", deleted [" + section + "] " + key;
                } else {
                    const std::string value = pick(values);
                    ini.WriteString(section, key, value);
                    done += ", wrote [" + section + "] " + key + "=" + value;
                }
            }
            const std::string written = ini.ToText();
            IniFile reread(repeated);
            reread.LoadFromText(written);
            bool same = reread.ToText() == written;
            for (const std::string& section : names) {
                same = same && ini.SectionExists(section) == reread.SectionExists(section)
                    && ini.ReadSection(section) == reread.ReadSection(section);
                for (const std::string& key : names)
                    same = same && ini.ReadString(section, key, "-") == reread.ReadString(section, key, "-");
            }
            if (!same) {
                ADD_FAILURE() << "case " << c << ": " << ::testing::PrintToString(text) << " " << done
                              << " answers otherwise than " << ::testing::PrintToString(written);
                // Stopping at the first mismatch reports each bad case once, with its text, its
                // edits and the rewritten text.
                break;
            }
        }
    }
}
