/*
 * Tests loading and saving the file of register field captions. A file of at least sixteen lines
 * gives the captions and, on its sixteenth line, the date length; a shorter or missing file leaves
 * the built-in values. The loaded line list is what gets saved back, so the tests write a file,
 * load it, delete it, save the list and compare bytes. The load's ReadFailed flag is passed to the
 * save, which then refuses to replace a file it could not read.
 */
#include "app/core/RegisterFields.h"

#include "tests/CaseName.h"
#include "tests/core/ListsTestUtil.h"
#include "tests/util/W1251.h"

#include <filesystem>

namespace {

std::vector<std::string> NumberedLines(int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(i == 15 ? "12" : "line " + std::to_string(i));
    return lines;
}

std::string JoinLf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

TEST(RegisterFieldsBuiltIn, AreWindows1251AndKeepTheirBlanks)
{
    const TRegisterFields fields = BuiltInRegisterFields();
    // Expected texts go through w1251, and trailing blanks are part of the value.
    EXPECT_EQ(fields.AbonPay, w1251("Ежемесячная абонентская плата  "));
    EXPECT_EQ(fields.AddService1, w1251("Услуга ") + "\"" + w1251("Свои Люди") + "\"");
    EXPECT_EQ(fields.Spaces5, "     ");
    EXPECT_EQ(fields.Minus, w1251("Руб#Стр.#Дата#-#<"));
    EXPECT_EQ(fields.BalanceDate, w1251("БАЛАНС НА"));
    EXPECT_EQ(fields.DateLength, 10);
}

struct LineCountCase {
    int lines;
    bool fromFile;
};

// NameFromPrintTo uses this to name instances, for example Lines16_FromTheFile.
void PrintTo(const LineCountCase& c, std::ostream* os)
{
    *os << "Lines" << c.lines << (c.fromFile ? "_FromTheFile" : "_BuiltIn");
}

class RegisterFieldsLineCount : public ::testing::TestWithParam<LineCountCase> {};

TEST_P(RegisterFieldsLineCount, TakesTheFileOnlyFromSixteenLinesAndWritesTheListBackUnchanged)
{
    // 0 and 15 lines keep the built-in captions; 16 and 20 take them from the file. In every case
    // the whole list is kept for saving.
    const auto [count, fromFile] = GetParam();
    ScratchDir dir;
    const std::string path = dir.File("fields.dat");
    const auto lines = NumberedLines(count);
    WriteBytes(path, JoinLf(lines));

    const TRegisterFieldsLoad load = LoadRegisterFields(path);
    EXPECT_FALSE(load.ReadFailed);
    EXPECT_EQ(load.List, lines);
    if (fromFile) {
        for (int k = 0; k < kRegisterCaptionCount; ++k)
            EXPECT_EQ(load.Fields.Caption(k), lines[k]);
        EXPECT_EQ(load.Fields.DateLength, 12);
    } else {
        const TRegisterFields builtIn = BuiltInRegisterFields();
        for (int k = 0; k < kRegisterCaptionCount; ++k)
            EXPECT_EQ(load.Fields.Caption(k), builtIn.Caption(k));
        EXPECT_EQ(load.Fields.DateLength, 10);
    }

    // The file is deleted first, so the comparison sees only what the save wrote.
    std::filesystem::remove(path);
    ASSERT_TRUE(SaveRegisterFields(path, load.List, load.ReadFailed));
    EXPECT_EQ(ReadBytes(path), JoinLf(lines));
}

INSTANTIATE_TEST_SUITE_P(Counts, RegisterFieldsLineCount,
                         ::testing::Values(LineCountCase{0, false}, LineCountCase{15, false},
                                           LineCountCase{16, true}, LineCountCase{20, true}),
                         NameFromPrintTo());

TEST(RegisterFieldsFile, NoFileGivesTheBuiltInValuesAndAnEmptyFileAtExit)
{
    ScratchDir dir;
    const std::string path = dir.File("fields.dat");
    const TRegisterFieldsLoad load = LoadRegisterFields(path);
    EXPECT_TRUE(load.List.empty());
    EXPECT_EQ(load.Fields.VedomostTalk, w1251("Ведомость разговоров"));
    // A missing file still produces a file at save time: an empty list writes an empty file.
    ASSERT_TRUE(SaveRegisterFields(path, load.List, load.ReadFailed));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(RegisterFieldsFile, CaptionsAreTakenRawFromCrLfLines)
{
    ScratchDir dir;
    const std::string path = dir.File("fields.dat");
    auto lines = NumberedLines(16);
    lines[0] = w1251("Абонентская плата  ");
    lines[1] = "";
    lines[11] = "     ";
    // CRLF endings are stripped on loading; the empty caption and the five blanks are kept as they
    // are.
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    WriteBytes(path, text);

    const TRegisterFieldsLoad load = LoadRegisterFields(path);
    EXPECT_EQ(load.Fields.AbonPay, w1251("Абонентская плата  "));
    EXPECT_EQ(load.Fields.MinTrafPay, "");
    EXPECT_EQ(load.Fields.Spaces5, "     ");
    ASSERT_TRUE(SaveRegisterFields(path, load.List, false));
    // The save writes LF endings, not the CRLF that was read.
    EXPECT_EQ(ReadBytes(path), JoinLf(lines));
}

TEST(RegisterFieldsFile, ADateLengthThatIsNoNumberKeepsTenAndTheCaptions)
{
    ScratchDir dir;
    const std::string path = dir.File("fields.dat");
    auto lines = NumberedLines(16);
    // A date length that is not a number leaves 10, while the other lines are still used as
    // captions.
    lines[15] = "ten";
    WriteBytes(path, JoinLf(lines));
    const TRegisterFieldsLoad load = LoadRegisterFields(path);
    EXPECT_EQ(load.Fields.DateLength, 10);
    EXPECT_EQ(load.Fields.BalanceDate, "line 14");
}

TEST(RegisterFieldsFile, AFileThatCouldNotBeReadIsNotReplacedAtExit)
{
    ScratchDir dir;
    // A directory in the file's place cannot be read as lines.
    const std::string path = dir.File("fields.dat");
    std::filesystem::create_directory(path);
    const TRegisterFieldsLoad load = LoadRegisterFields(path);
    EXPECT_TRUE(load.ReadFailed);
    EXPECT_EQ(load.Fields.DateLength, 10);
    // When ReadFailed is set, the save returns false and leaves the directory in place.
    EXPECT_FALSE(SaveRegisterFields(path, {"a"}, load.ReadFailed));
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

} // namespace
