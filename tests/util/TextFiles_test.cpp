/*
 * Checks the line and file helpers of util/TextFiles.h and util/FileReplace.h: splitting text at
 * LF, CRLF or a lone CR, the TTextLines container, atomic writes, deletion, and writing and
 * reading line files. Each SplitTextLines row is run through all five line readers, so they must
 * agree. File tests work in a fresh directory per test, named by process id and test name.
 */
#include "util/FileReplace.h"
#include "util/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// "Услуга" in windows-1251.
const std::string kUslugaWin1251 = "\xD3\xF1\xEB\xF3\xE3\xE0";

} // namespace

TEST(SplitTextLines, AcceptsLfCrLfAndCr)
{
    using Lines = std::vector<std::string>;
    // Each line end closes a line, so a final end adds no empty line. CRLF is one end while
    // "\n\r\n" is two, and "\r\r\n\n" (CR, CRLF, LF) gives three empty lines.
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\n\r\nb\rc", {"a", "", "b", "c"}},
        {"\n", {""}},
        {"\r\r\n\n", {"", "", ""}},
        {"\r\n\r\nx\r\r", {"", "", "x", ""}},
        {"a\n\n", {"a", ""}},
    };
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(SplitTextLines(text), lines) << "text \"" << text << "\"";
        const std::vector<std::string_view> views = SplitTextLineViews(text);
        EXPECT_EQ(Lines(views.begin(), views.end()), lines) << "text \"" << text << "\"";
        Lines streamed;
        ForEachTextLine(text, [&](std::string_view line) { streamed.emplace_back(line); });
        EXPECT_EQ(streamed, lines) << "text \"" << text << "\"";
        EXPECT_EQ(TextLineCount(text), lines.size()) << "text \"" << text << "\"";
        // The stale item makes sure AssignText replaces the contents instead of appending to them.
        TTextLines list{"stale"};
        ASSERT_TRUE(list.AssignText(text));
        EXPECT_EQ(list.ToStrings(), lines) << "text \"" << text << "\"";
        EXPECT_EQ(Lines(list.begin(), list.end()), lines) << "text \"" << text << "\"";
    }
}

// Lines given one by one stay whole, line ends and all; an edit moves only its own line.
TEST(TextLines, KeepsGivenLinesWholeAndEditsOneLine)
{
    TTextLines lines{"a\r", "", "b\nc", "\r\n"};
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines, (std::vector<std::string>{"a\r", "", "b\nc", "\r\n"}));
    // Set changes one line in place and push_back appends. The list compares equal to a plain
    // string vector.
    lines.Set(1, "longer");
    lines.Set(0, "");
    lines.push_back("end");
    EXPECT_EQ(lines, (std::vector<std::string>{"", "longer", "b\nc", "\r\n", "end"}));
    EXPECT_EQ(lines.at(4), "end");
    // at checks the index and throws std::out_of_range past the end.
    EXPECT_THROW(lines.at(5), std::out_of_range);
    EXPECT_EQ(TTextLines(lines.ToStrings()), lines);
    lines.clear();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(lines.begin(), lines.end());
}

class FileRoutines : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path()
            / ("textfiles_test_" + std::to_string(::getpid()) + "_"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first removes a directory left by an earlier run with the same process id and
        // test name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Reads the whole file in binary mode, so line ends are compared byte for byte.
    static std::string FileText(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Counts entries at the top level of the test directory, so a temporary file left behind by a
    // failed write shows up.
    size_t EntryCount() const
    {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    fs::path dir_;
};

TEST_F(FileRoutines, WriteFileAtomicallyFailsWithoutDirectory)
{
    EXPECT_FALSE(WriteFileAtomically((dir_ / "no" / "f.dat").string(), "x"));
    EXPECT_FALSE(WriteFileAtomically("", "x"));
    // A directory in the way: the rename fails and no temporary file stays.
    fs::create_directories(dir_ / "d" / "inner");
    // Writing onto the path of a non-empty directory fails, and that directory must be the only
    // entry left.
    EXPECT_FALSE(WriteFileAtomically((dir_ / "d").string(), "x"));
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileRoutines, WriteFileAtomicallyLeavesAReadOnlyFile)
{
    // Also for a process that could override the permissions.
    const fs::path path = dir_ / "f.dat";
    ASSERT_TRUE(WriteFileAtomically(path.string(), "old"));
    // Once the file is read-only, the next write must fail, keep "old" and leave no temporary file
    // beside it.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(WriteFileAtomically(path.string(), "new"));
    EXPECT_EQ(FileText(path), "old");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileRoutines, DeleteFileByNameReportsWhetherItDeleted)
{
    const fs::path path = dir_ / "f.dat";
    std::ofstream(path) << "x";
    // True only when a file was removed; a missing file or an empty name gives false.
    EXPECT_TRUE(DeleteFileByName(path.string()));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(DeleteFileByName(path.string()));
    EXPECT_FALSE(DeleteFileByName(""));
}

TEST_F(FileRoutines, TextLinesRoundTripWithLf)
{
    const fs::path path = dir_ / "opercode.dat";
    const std::vector<std::string> lines{"7701", "", kUslugaWin1251, "last"};
    // Every line, the last included, ends with LF, and windows-1251 bytes are written unchanged.
    ASSERT_TRUE(WriteTextLines(path.string(), lines));
    EXPECT_EQ(FileText(path), "7701\n\n" + kUslugaWin1251 + "\nlast\n");
    TTextLines read{"stale"};
    // Reading replaces the stale item with the file's lines.
    ASSERT_TRUE(ReadTextLines(path.string(), read));
    EXPECT_EQ(read, lines);

    std::ofstream(dir_ / "crlf.dat", std::ios::binary) << "a\r\nb\r\n";
    // A CRLF file reads back without the CRs.
    ASSERT_TRUE(ReadTextLines((dir_ / "crlf.dat").string(), read));
    EXPECT_EQ(read, (std::vector<std::string>{"a", "b"}));

    EXPECT_FALSE(ReadTextLines((dir_ / "missing.dat").string(), read));
}
