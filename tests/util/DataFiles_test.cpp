/*
 * Exercises the file helpers of util/DataFiles.h on real files in a scratch directory created for
 * each test: version header lines, file creation, deletion and rotation, INI readers and file-name
 * checks. The fixture writes and reads every file in binary mode, so line endings reach the
 * helpers and the assertions unchanged. Its TearDown resets the process-wide format settings.
 * Table-driven tests rewrite the same file before each case, so one case's content cannot leak
 * into the next.
 */
#include "util/DataFiles.h"
#include "util/Dates.h"

#include "tests/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh ScratchDir. The path helpers join dir_ and the name with no separator in
// between, so they rely on Dir() returning a path that ends in one.
class DataFiles : public ::testing::Test {
protected:
    void TearDown() override { ProcessFormats() = FormatSettings{}; }

    std::string path(const std::string& name) const { return dir_ + name; }

    // The stream opens in truncating mode, so every call replaces the whole file; binary mode
    // keeps "\r\n" as two bytes.
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
    }

    // A missing file yields an empty string rather than an error, since the unopened stream gives
    // no characters.
    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool exists(const std::string& name) const { return fs::exists(path(name)); }

    // scratch_ is declared before dir_, so it is already constructed when dir_ is initialised from
    // it; swapping the two would read an unconstructed object.
    ScratchDir scratch_;
    const std::string dir_ = scratch_.Dir();
};

// The whole line must match: the version text, a comma, an empty extra part between two spaces,
// then the stamp in brackets with a decimal point, then a newline. Group 1 captures the stamp.
const std::regex kHeaderLine(R"(Ralvint v\.2\.3\.3\.68,  \((\d+\.\d+)\)\n)");

TEST_F(DataFiles, VersionHeaderOnAMissingFileIsItsOnlyLine)
{
    const double before = CurrentDateTime();
    ASSERT_TRUE(WriteVersionHeader(path("settings.ini"), "Ralvint v.2.3.3.68", ""));
    const std::string text = read("settings.ini");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, kHeaderLine)) << text;
    // The general format: at most 15 significant digits.
    std::string digits = match[1].str();
    std::erase(digits, '.');
    // The point is removed and leading zeros skipped before counting: "37622.5" becomes "376225",
    // which is 6 significant digits.
    EXPECT_LE(digits.size() - std::min(digits.find_first_not_of('0'), digits.size()), 15u) << text;
    const double stamp = std::stod(match[1].str());
    // The stamp must fall between the clock readings taken before and after the write. The 1e-6
    // day slack (about 0.09 s) allows for the stamp's rounding.
    EXPECT_GE(stamp, before - 1e-6);
    EXPECT_LE(stamp, CurrentDateTime() + 1e-6);
}

TEST_F(DataFiles, VersionHeaderKeepsThePointUnderARussianLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
    const bool written = WriteVersionHeader(path("a.dat"), "Ralvint v.2.3.3.68", "");
    // The locale is restored before the ASSERT, because a failing ASSERT returns and would leave
    // the Russian locale, whose decimal separator is a comma, for later tests.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(written);
    EXPECT_TRUE(std::regex_match(read("a.dat"), kHeaderLine)) << read("a.dat");
}

TEST_F(DataFiles, VersionHeaderOnExistingFiles)
{
    struct Case {
        std::string before;
        std::string expectedAfterFirstLine;
        bool firstLineReplaced;
    };
    // A marker anywhere in the first line, which may end at a lone "\r", gets that line replaced
    // by the header. The rest is rewritten with "\n" endings and a final newline. Without a marker
    // no header is added and only the endings change, and an empty file stays empty.
    const std::vector<Case> cases = {
        {";Tessvane x\nsecond\r\nthird", "second\nthird\n", true},
        {"head ;Tessvane\rtail\n", "tail\n", true},
        {"[Abonents]\r\n123=Ivan\r\n", "[Abonents]\n123=Ivan\n", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        write("book.dat", c.before);
        ASSERT_TRUE(WriteVersionHeader(path("book.dat"), "Ralvint v.2.3.3.68", "extra"));
        const std::string after = read("book.dat");
        if (c.firstLineReplaced) {
            const auto end = after.find('\n');
            ASSERT_NE(end, std::string::npos);
            EXPECT_TRUE(std::regex_match(after.substr(0, end),
                                         std::regex(R"(Ralvint v\.2\.3\.3\.68, extra \(\d+(\.\d+)?\))")))
                << after;
            EXPECT_EQ(after.substr(end + 1), c.expectedAfterFirstLine);
        } else {
            EXPECT_EQ(after, c.expectedAfterFirstLine);
        }
    }
}

TEST_F(DataFiles, VersionHeaderReportsFailure)
{
    // Both a path in a directory that does not exist and a path that is itself a directory must
    // give false rather than throw.
    EXPECT_FALSE(WriteVersionHeader(path("missing-dir/settings.ini"), "Ralvint v.2.3.3.68", ""));
    fs::create_directory(path("adir"));
    EXPECT_FALSE(WriteVersionHeader(path("adir"), "Ralvint v.2.3.3.68", ""));
}

TEST_F(DataFiles, CreateTextFileIfMissing)
{
    // A newline is appended to the text. A second call on an existing file still returns true and
    // leaves the first content in place.
    EXPECT_TRUE(CreateTextFileIfMissing(path("new.txt"), "hello"));
    EXPECT_EQ(read("new.txt"), "hello\n");
    EXPECT_TRUE(CreateTextFileIfMissing(path("new.txt"), "other"));
    EXPECT_EQ(read("new.txt"), "hello\n");
    EXPECT_FALSE(CreateTextFileIfMissing(path("missing-dir/new.txt"), "x"));
    fs::create_directory(path("adir"));
    EXPECT_FALSE(CreateTextFileIfMissing(path("adir"), "x"));
}

TEST_F(DataFiles, ReadIniSectionsReplacesTheList)
{
    // The old list is cleared and the section names are collected in file order, with surrounding
    // spaces trimmed and CRLF lines and ";" comments handled. A missing file leaves the list
    // untouched rather than emptied.
    write("a.ini", "; comment\r\n[First]\r\nk=1\r\n\r\n [Second] \nx\n[Third]\n");
    std::vector<std::string> list = {"old"};
    ReadIniSections(path("a.ini"), list);
    EXPECT_EQ(list, (std::vector<std::string>{"First", "Second", "Third"}));

    std::vector<std::string> untouched = {"old"};
    ReadIniSections(path("missing.ini"), untouched);
    EXPECT_EQ(untouched, std::vector<std::string>{"old"});
}

TEST_F(DataFiles, MergeIniSectionValuesAppendsSortedDistinctValues)
{
    // Keys match without regard to case, spaces around "=" are trimmed ("K = 1" gives "1"), and
    // the empty value of [e] is skipped. The expected lists fit a rule that drops a value only
    // when it exactly equals the item just before it: {"1"} gains only "2", while {"2","x"} gains
    // "1" and then "2".
    write("m.ini", "[a]\nk=2\n[b]\nK = 1\n[c]\nk=2\n[d]\nother=5\n[e]\nk=\n");
    struct Case {
        std::vector<std::string> before, after;
    };
    const std::vector<Case> cases = {
        {{}, {"1", "2"}},
        {{"1"}, {"1", "2"}},
        {{"2", "x"}, {"2", "x", "1", "2"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> list = c.before;
        MergeIniSectionValues(path("m.ini"), "k", list);
        EXPECT_EQ(list, c.after);
    }

    // Values are ordered without regard to case, and ties keep file order. Alpha and alpha both
    // stay because they differ by case.
    write("case.ini", "[a]\nk=beta\n[b]\nk=Alpha\n[c]\nk=alpha\n[d]\nk=Gamma\n");
    std::vector<std::string> list;
    MergeIniSectionValues(path("case.ini"), "k", list);
    EXPECT_EQ(list, (std::vector<std::string>{"Alpha", "alpha", "beta", "Gamma"}));

    std::vector<std::string> untouched = {"x"};
    MergeIniSectionValues(path("missing.ini"), "k", untouched);
    EXPECT_EQ(untouched, std::vector<std::string>{"x"});
}

TEST_F(DataFiles, MergeIniSectionValuesTakesEachValueFromTheFirstSectionOfItsName)
{
    struct Case {
        std::string content;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // A repeated section answers with the first one's value: it stands apart
        // (the settings' reading instead joins it to the first section).
        {"[a]\nk=1\n[A]\nk=2\n", {"1"}},
        {"[a]\nk=1\n[b]\nk=3\n[a]\nk=2\n", {"1", "3"}},
        // ... even when the first one lacks the key.
        {"[s]\nother=1\n[S]\nk=9\n[t]\nk=3\n", {"3"}},
        // Section names folded as Russian text, and trimmed.
        {"[\xC0\xC1]\nk=5\n[\xE0\xE1]\nk=6\n[ \xE0\xC1 ]\nk=7\n", {"5"}},
        // The first key of the name counts.
        {"[a]\nK=x\nk=y\n", {"x"}},
        // Values equal but for case sort together in file order and all stay.
        {"[a]\nk=b\n[b]\nk=B\n[c]\nk=b\n[d]\nk=a\n", {"a", "b", "B", "b"}},
        {"[a]\nk=\xC1\n[b]\nk=\xE0\n[c]\nk=\xC0\n", {"\xE0", "\xC0", "\xC1"}},
        // Comments, lines before the first section, an empty file.
        {"k=0\n;c\n[a]\n#k=1\nk=2\n", {"2"}},
        {"", {}},
    };
    // Each case rewrites the file and starts from an empty list, so only that case's content is
    // read.
    for (const auto& c : cases) {
        write("merge.ini", c.content);
        std::vector<std::string> list;
        MergeIniSectionValues(path("merge.ini"), "k", list);
        EXPECT_EQ(list, c.expected) << c.content;
    }
}

TEST_F(DataFiles, ReadIniDateTimeStrFallsBackToItsDefault)
{
    // 37622.5 is day 37622 plus half a day, 2003-01-01 at noon, written as "yyyy.mm.dd hh:nn:ss".
    // The default one second past that midnight is returned for a missing key, section or file,
    // and for a value that is not a number.
    write("d.ini", "[Times]\nLast=37622.5\nBad=yesterday\n");
    struct Case {
        std::string file, section, key, expected;
    };
    const std::vector<Case> cases = {
        {"d.ini", "Times", "Last", "2003.01.01 12:00:00"}, {"d.ini", "times", "LAST", "2003.01.01 12:00:00"},
        {"d.ini", "Times", "Bad", "2003.01.01 00:00:01"},  {"d.ini", "Times", "None", "2003.01.01 00:00:01"},
        {"d.ini", "Other", "Last", "2003.01.01 00:00:01"}, {"missing.ini", "Times", "Last", "2003.01.01 00:00:01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIniDateTimeStr(path(c.file), c.section, c.key), c.expected) << c.section << "/" << c.key;
}

// The helpers read as the settings do: only ";" starts a comment, and names match
// without regard to letter case in the file's encoding, "ё" apart from "е".
TEST_F(DataFiles, IniNamesAndCommentsAsTheSettingsReaderHasThem)
{
    // Since only ";" starts a comment, "#k" is an ordinary key name, and its value is the one
    // merged.
    write("hash.ini", "[a]\n#k=40000\n;k=1\n");
    std::vector<std::string> list;
    MergeIniSectionValues(path("hash.ini"), "#k", list);
    EXPECT_EQ(list, std::vector<std::string>{"40000"});

    write("names.ini",
          "[\xC4\xC0\xD2\xC0]\nLast=37622.5\n"                               // [ДАТА], windows-1251
          "[\xA8\xEB\xEA\xE0]\nLast=37624.5\n");                             // [Ёлка], windows-1251
    write("utf8.ini", "[\xD0\x94\xD0\x90\xD0\xA2\xD0\x90]\nLast=37623.5\n"); // [ДАТА], UTF-8
    struct Case {
        std::string file, section, expected;
    };
    const std::vector<Case> cases = {
        {"names.ini", "\xE4\xE0\xF2\xE0", "2003.01.01 12:00:00"},                // дата
        {"utf8.ini", "\xD0\xB4\xD0\xB0\xD1\x82\xD0\xB0", "2003.01.02 12:00:00"}, // дата
        {"names.ini", "\xB8\xCB\xCA\xC0", "2003.01.03 12:00:00"},                // ёЛКА
        {"names.ini", "\xE5\xEB\xEA\xE0", "2003.01.01 00:00:01"},                // елка: another name
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIniDateTimeStr(path(c.file), c.section, "last"), c.expected) << c.section;
}

TEST_F(DataFiles, DeleteFileWithoutMarker)
{
    struct Case {
        std::string content;
        bool kept;
    };
    // The file is kept when its first line holds the marker anywhere, or when the file is empty.
    // It is deleted when the marker appears only on a later line, when the file holds just an
    // empty line, or when the marker's case differs.
    const std::vector<Case> cases = {
        {"", true},          {"abc ;Tessvane (1)\nrest", true},
        {";Tessvane", true}, {"plain\n;Tessvane", false},
        {"\n", false},       {";tessvane", false},
    };
    for (const auto& c : cases) {
        write("f.dat", c.content);
        DeleteFileWithoutMarker(dir_, "f.dat");
        EXPECT_EQ(exists("f.dat"), c.kept) << "'" << c.content << "'";
    }
    DeleteFileWithoutMarker(dir_, "missing.dat"); // nothing to do, nothing raised
}

TEST_F(DataFiles, DeleteStaleFileCopyKeepsOnlyANewerFirstCopy)
{
    fs::create_directory(path("first"));
    fs::create_directory(path("second"));
    const std::string first = dir_ + "first/";
    const std::string second = dir_ + "second/";
    struct Case {
        const char* firstLine;
        const char* secondLine;
        std::string header;
        bool firstKept;
    };
    // nullptr: that copy does not exist.
    const std::vector<Case> cases = {
        {";Tessvane Hdr (20)", ";Tessvane Hdr (10)", "Hdr", true},
        {";Tessvane Hdr (20)", ";Tessvane Hdr (20)", "Hdr", false},
        {";Tessvane Hdr (20)", ";Tessvane Hdr (30.5)", "Hdr", false},
        {";Tessvane Hdr (20)", nullptr, "Hdr", true},
        {";Tessvane Hdr (20)", "no marker (30)", "Hdr", true},
        {";Tessvane Hdr (20)", ";Tessvane Hdr (soon)", "Hdr", true},
        {";Tessvane Hdr (x)", ";Tessvane Hdr (10)", "Hdr", false},
        {";Tessvane Other (20)", ";Tessvane Hdr (10)", "Hdr", false},
        {"Hdr (20)", nullptr, "Hdr", false},
        {";Tessvane Hdr (20)", nullptr, "", false},
        {"", nullptr, "Hdr", false},
        {";Tessvane Hdr (1) (2.5)", ";Tessvane Hdr (2)", "Hdr", true},
    };
    for (const auto& c : cases) {
        fs::remove(first + "x.dat");
        fs::remove(second + "x.dat");
        write("first/x.dat", std::string(c.firstLine) + "\nbody\n");
        if (c.secondLine)
            write("second/x.dat", std::string(c.secondLine) + "\n");
        DeleteStaleFileCopy(first, second, "x.dat", c.header);
        EXPECT_EQ(exists("first/x.dat"), c.firstKept)
            << c.firstLine << " / " << (c.secondLine ? c.secondLine : "-");
        // The second copy is never removed, whatever the outcome for the first.
        EXPECT_EQ(exists("second/x.dat"), c.secondLine != nullptr);
    }
    DeleteStaleFileCopy(first, second, "missing.dat", "Hdr");
}

TEST_F(DataFiles, FileSizeOf)
{
    write("s.bin", std::string(1234, 'x'));
    EXPECT_EQ(FileSizeOf(path("s.bin")), 1234);
    // A missing file, a directory and an empty path all give 0 rather than an error.
    EXPECT_EQ(FileSizeOf(path("missing")), 0);
    EXPECT_EQ(FileSizeOf(dir_), 0);
    EXPECT_EQ(FileSizeOf(""), 0);
}

TEST_F(DataFiles, RotateFileBySizeRenamesToTheFirstFreeName)
{
    write("log.txt", "12345");
    // The file is rotated only when its size exceeds the limit: 5 bytes against a limit of 5 stay,
    // against 4 they move.
    EXPECT_FALSE(RotateFileBySize(dir_, "log.txt", 5, 2));
    EXPECT_TRUE(exists("log.txt"));
    EXPECT_FALSE(RotateFileBySize(dir_, "missing.txt", 0, 2));

    // The new name is the stem, a zero-padded counter of the given width and the extension, using
    // the first name not yet taken: log00.txt, then log01.txt.
    EXPECT_TRUE(RotateFileBySize(dir_, "log.txt", 4, 2));
    EXPECT_TRUE(exists("log00.txt"));
    EXPECT_FALSE(exists("log.txt"));
    write("log.txt", "123456");
    EXPECT_TRUE(RotateFileBySize(dir_, "log.txt", 4, 2));
    EXPECT_TRUE(exists("log01.txt"));
    EXPECT_EQ(read("log01.txt"), "123456");

    write("a.b.c", "xx");
    // The stem ends at the first dot and the extension starts at the last one, so "a.b.c" becomes
    // "a00.c". A name without a dot reuses itself as the extension: "log" becomes "log0.log".
    EXPECT_TRUE(RotateFileBySize(dir_, "a.b.c", 1, 2));
    EXPECT_TRUE(exists("a00.c"));
    write("log", "xx");
    EXPECT_TRUE(RotateFileBySize(dir_, "log", 1, 1));
    EXPECT_TRUE(exists("log0.log"));
}

TEST_F(DataFiles, RotateFileBySizeGivesUpWhenEveryNameIsTaken)
{
    // Width 0: every counter text is cut to at most three digits, so 1000 names are all there is.
    for (int n = 0; n < 1000; ++n) {
        std::string name = std::to_string(n);
        name.insert(0, 1, 'x');
        name.append(".t");
        write(name, "");
    }
    write("x.t", "data");
    // With x0.t to x999.t all present, no name is free, so the file stays where it is with its
    // content intact.
    EXPECT_FALSE(RotateFileBySize(dir_, "x.t", 1, 0));
    EXPECT_EQ(read("x.t"), "data");
}

TEST_F(DataFiles, AudioAndVideoFileNames)
{
    struct Case {
        std::string name;
        bool audio, video;
    };
    // A known extension counts after any dot and in any case, so "a.wav.bak" is audio. A bare
    // "mp3" without a dot is neither audio nor video.
    const std::vector<Case> cases = {
        {"song.MP3", true, false},   {"a.wav.bak", true, false},  {"clip.XVID", false, true},
        {"my.avi.txt", false, true}, {"x.mp4", false, true},      {"x.mpeg", false, true},
        {"x.divx", false, true},     {"x.mpg", false, true},      {"mp3", false, false},
        {"", false, false},          {"notes.txt", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsAudioFileName(c.name), c.audio) << c.name;
        EXPECT_EQ(IsVideoFileName(c.name), c.video) << c.name;
    }
}

} // namespace
