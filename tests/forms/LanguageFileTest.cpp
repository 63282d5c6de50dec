// Language files: the main window's groups of lines, the interface coding
// modes, and the Russian language file shipped with the program.
#include "app/forms/MainForm.h"

#include "MainWindowTest.h"

#include "DialogRecorder.h"
#include "app/core/CodePages.h"
#include "app/core/StoredText.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/ListsContext.h"
#include "app/forms/RecordGridModel.h"
#include "app/forms/SharedTexts.h"
#include "tests/util/W1251.h"
#include "util/TextFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

const std::string kRussianLng = std::string(VOSTREL_SOURCE_DIR) + "/app/lang/Russian.lng";

// "Управление" as KOI8-R bytes, from the published table.
const std::string kKoi8Upravlenie = "\xF5\xD0\xD2\xC1\xD7\xCC\xC5\xCE\xC9\xC5";

std::string NumberedLines(int count, const std::vector<std::pair<int, std::string>>& replaced = {})
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("L" + std::to_string(i));
    for (const auto& [index, text] : replaced)
        lines[static_cast<std::size_t>(index)] = text;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

class LanguageFileTest : public MainWindowTest {
protected:
    void Apply(TMainForm& form, const std::string& bytes)
    {
        Write("Test.lng", bytes);
        form.ApplyLanguageFile(Path("Test.lng"));
    }
};

// The file's length decides which groups apply; the interface setting 1 keeps
// the filter panel's check boxes and buttons English.
TEST_F(LanguageFileTest, GroupsApplyByTheFileLengthInBothInterfaceModes)
{
    struct Case {
        int lines;
        int interface;
        const char* column10;
        const char* panel;
        const char* filterCode;
        const char* filtering;
        const char* fileMenu;
        const char* msgBase;
        const char* msgAll;
        const char* operatorBox;
    };
    const char* base = "Base not Created! Reload the Program!";
    const Case cases[] = {
        {14, 0, "", "Maximum Activity & Counts:", "Code:", "Filtering", "File", base, "All", "Operator"},
        {14, 1, "", "Maximum Activity & Counts:", "Code:", "Filtering", "File", base, "All", "Operator"},
        {25, 0, "L14", "L16", "L8:", "", "File", base, "All", "Operator"},
        {25, 1, "L14", "L16", "Code:", "Filtering", "File", base, "All", "Operator"},
        {85, 0, "L14", "L16", "L8:", "L25", "L27", base, "All", "Operator"},
        {86, 0, "L14", "L16", "L8:", "L25", "L27", "L85", "", "Operator"},
        {87, 0, "L14", "L16", "L8:", "L25", "L27", "L85", "L86", "Operator"},
        {87, 1, "L14", "L16", "Code:", "Filtering", "L27", "L85", "L86", "Operator"},
        {95, 0, "L14", "L16", "L8:", "L25", "L27", "L85", "L86", "L87"},
        {95, 1, "L14", "L16", "Code:", "Filtering", "L27", "L85", "L86", "Operator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, interface " + std::to_string(c.interface));
        TMainForm& form = Start();
        form.Settings.modeConvertCodingIFace = static_cast<std::int8_t>(c.interface);
        Apply(form, NumberedLines(c.lines));

        EXPECT_EQ(form.windowTitle(), "L2");
        EXPECT_EQ(form.lvFilterItems->ColumnCaption(0), "L3");
        EXPECT_EQ(form.lvFilterItems->ColumnCaption(1), "L5");
        EXPECT_EQ(form.lvFilterItems->ColumnCaption(9), "L13");
        EXPECT_EQ(form.lvFilterItems->ColumnCaption(10), c.column10);
        EXPECT_EQ(form.lvFilterItems->ColumnCaption(11), c.lines > 15 ? "L15" : "");
        // The open table's grid and the statistic list follow the filter view's captions.
        EXPECT_EQ(form.DataSource->ColumnTitle(1), "L5");
        EXPECT_EQ(form.DataSource->ColumnTitle(10), c.column10);
        EXPECT_EQ(form.lvStat->headerItem()->text(0), "L9");
        EXPECT_EQ(form.lvStat->headerItem()->text(3), "L12");

        EXPECT_EQ(form.Panel->text(), c.panel);
        EXPECT_EQ(form.chkbFilterCode->text(), c.filterCode);
        EXPECT_EQ(form.btnCheckedDataFilter->text(), c.filtering);
        EXPECT_EQ(form.mnFile->title(), c.fileMenu);
        EXPECT_EQ(form.MsgBaseNotCreated, c.msgBase);
        EXPECT_EQ(form.MsgAll, c.msgAll);
        EXPECT_EQ(form.chkbFilterOperCode->text(), c.operatorBox);
        if (c.lines > 24) {
            // Labels and group boxes take their lines in every interface mode.
            EXPECT_EQ(form.gbControl->title(), "L18");
            EXPECT_EQ(form.lFilterCode->text(), "L8:");
            EXPECT_EQ(form.lDateEnd->text(), "L24");
        }
        Stop();
    }
}

TEST_F(LanguageFileTest, MenuLinesTakeTheirAppendedDotsAndTheComposedChangeItem)
{
    TMainForm& form = Start();
    Apply(form, NumberedLines(120));
    EXPECT_EQ(form.mnAddDetalization->text(), "L28...");
    EXPECT_EQ(form.mnExit->text(), "L31");
    EXPECT_EQ(form.mnSettings->text(), "L41...");
    EXPECT_EQ(form.mnChangeCodesTypes->text(), "L63 L50...");
    EXPECT_EQ(form.mnAbout->text(), "L62...");
    EXPECT_EQ(form.mnPrintFilter->text(), "L77");
    EXPECT_EQ(form.mnDBFields->text(), "L83...");
    EXPECT_EQ(form.mnServicesID->text(), "L91");
    EXPECT_EQ(form.mnShowMonthSummary->text(), "L110...");
    EXPECT_EQ(form.mnPhoneNumberToClipboard->text(), "L109");
    EXPECT_EQ(form.btnSortFilterOwner->text(), "L112");
    EXPECT_EQ(form.chkbFilterDate->text(), "L4");
    // SMS and MMS take no line.
    EXPECT_EQ(form.chkbFilterSMS->text(), "SMS");
    EXPECT_EQ(form.chkbFilterMMS->text(), "MMS");
}

// The windows any command may open take lines 120 to 125 from a file of more
// than 125 lines; a shorter one leaves them as they were; a new main window
// starts English again.
TEST_F(LanguageFileTest, SharedWindowsTakeTheirLinesOnlyFromAFileLongEnough)
{
    TMainForm& form = Start();
    const auto texts = [] {
        const TSharedTexts& t = SharedTexts();
        return QStringList{t.ErrorTitle, t.LanguageTitle, t.Printing, t.FindPrevious, t.FindNext, t.NotFound};
    };
    const QStringList english{"Error", "Language", "Printing...", "Previous", "Next", "Not found"};
    EXPECT_EQ(texts(), english);
    Apply(form, NumberedLines(125));
    EXPECT_EQ(texts(), english);
    Apply(form, NumberedLines(126));
    EXPECT_EQ(texts(), (QStringList{"L120", "L121", "L122", "L123", "L124", "L125"}));
    Apply(form, NumberedLines(14));
    EXPECT_EQ(texts().first(), "L120");
    Stop();
    Start();
    EXPECT_EQ(texts(), english);
}

TEST_F(LanguageFileTest, AShorterFileLeavesWhatAnEarlierFileGaveOutsideItsGroups)
{
    TMainForm& form = Start();
    Apply(form, NumberedLines(120, {{16, "first panel"}, {31, "first exit"}}));
    Apply(form, NumberedLines(14, {{2, "second"}}));
    EXPECT_EQ(form.windowTitle(), "second");
    EXPECT_EQ(form.Panel->text(), "first panel");
    EXPECT_EQ(form.mnExit->text(), "first exit");
    // Only the messages' group has an else branch.
    EXPECT_EQ(form.MsgAll, "All");
}

TEST_F(LanguageFileTest, NoFileChangesNothingAndTheNoNameTextStaysInTheFilesCodePage)
{
    TMainForm& form = Start();
    form.ApplyLanguageFile(Path("Missing.lng"));
    EXPECT_EQ(form.windowTitle(), "Vostrel Detalization");
    EXPECT_EQ(form.MsgAll, "All");

    Apply(form, NumberedLines(79, {{76, w1251("Без имени")}}));
    EXPECT_EQ(form.NoNameAbonent, w1251("Без имени"));
}

// Interface setting 1: windows-1251 lines become KOI8-R and are read as KOI8-R;
// setting 2: lines taken as KOI8-R become windows-1251 and are read as such.
TEST_F(LanguageFileTest, KoiInterfaceModesShowTheRightLetters)
{
    EXPECT_EQ(ConvertCoding(w1251("Управление"), cmWin1251ToKoi8r), kKoi8Upravlenie);

    TMainForm& form = Start();
    form.Settings.modeConvertCodingIFace = 1;
    Apply(form, NumberedLines(30, {{18, w1251("Управление")}, {3, w1251("Владелец")}, {25, w1251("Фильтр")}}));
    EXPECT_EQ(form.gbControl->title(), QString::fromUtf8("Управление"));
    EXPECT_EQ(form.lvFilterItems->ColumnCaption(0), QString::fromUtf8("Владелец"));
    // The grid's title goes through KOI8-R and still reads right.
    EXPECT_EQ(form.DataSource->ColumnTitle(0), QString::fromUtf8("Владелец"));
    EXPECT_EQ(form.chkbFilterOwner->text(), "Owner");
    EXPECT_EQ(form.btnCheckedDataFilter->text(), "Filtering");

    form.Settings.modeConvertCodingIFace = 2;
    Apply(form, NumberedLines(30, {{18, kKoi8Upravlenie}}));
    EXPECT_EQ(form.gbControl->title(), QString::fromUtf8("Управление"));
}

TEST(CodedTextToUi, EachModeIsReadInTheCodePageItEndsIn)
{
    const std::string utf8 = "Управление";
    const std::string cp1251 = w1251("Управление");
    struct Case {
        std::string bytes;
        int mode;
    };
    const Case cases[] = {
        {utf8, cmWin1251ToUtf8},
        {utf8, cmKoi8rToUtf8},
        {utf8, cmDefaultInterface},
        {kKoi8Upravlenie, cmWin1251ToKoi8r},
        {kKoi8Upravlenie, cmUtf8ToKoi8r},
        {cp1251, cmKoi8rToWin1251},
        {cp1251, cmUtf8ToWin1251},
        {cp1251, cmNone},
        {utf8, cmNone},
        {cp1251, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodedTextToUi(c.bytes, c.mode), QString::fromUtf8("Управление")) << c.mode;
        if (c.mode != cmNone && c.mode != 3) {
            EXPECT_EQ(UiToCodedText(QString::fromUtf8("Управление"), c.mode), c.bytes) << c.mode;
        }
    }
}

// The Russian file: every line some window reads holds a Russian text in
// windows-1251; the others stay empty.
TEST(RussianLanguageFile, FillsEveryLineAWindowReadsAndNoOther)
{
    TTextLines lines;
    ASSERT_TRUE(ReadTextLines(kRussianLng, lines));
    ASSERT_GT(lines.size(), 125u); // the shared windows' group needs more than 125 lines

    std::set<int> read;
    const auto add = [&read](int from, int to) {
        for (int i = from; i <= to; ++i)
            read.insert(i);
    };
    add(2, 16);    // main window: caption, filter view columns, counts panel
    add(18, 25);   // filter panel
    add(27, 41);   // menus
    add(43, 55);   // Close, Cancel, abonents book and codes/types dialogs
    add(57, 94);   // settings dialog, change dialog, menus, messages, filter boxes
    add(97, 110);  // register fields labels, clipboard item, month summary
    add(112, 119); // sort button, settings dialog
    add(120, 125); // error box, language picker, printing, the preview's find
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const std::string_view line = lines[static_cast<std::size_t>(i)];
        if (!read.count(i)) {
            EXPECT_EQ(line, "") << "line " << i;
            continue;
        }
        ASSERT_FALSE(line.empty()) << "line " << i;
        EXPECT_FALSE(IsUtf8Text(line)) << "line " << i << " is not windows-1251 Russian";
    }
    // Captions that open a dialog carry their dots where no "..." is appended.
    for (int i : {77, 78, 84, 91})
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].substr(lines[static_cast<std::size_t>(i)].size() - 3), "...")
            << "line " << i;
    // Group box captions keep their blanks.
    for (int i = 18; i <= 22; ++i)
        EXPECT_TRUE(lines[static_cast<std::size_t>(i)].front() == ' '
                    && lines[static_cast<std::size_t>(i)].back() == ' ')
            << "line " << i;
}

TEST_F(LanguageFileTest, StartWithTheShippedRussianFile)
{
    std::string russian;
    ASSERT_TRUE(ReadFileBytes(kRussianLng, russian));
    Write("Russian.lng", russian);
    Write("settings.ini", "[Settings]\nLanguage=Russian\n");
    DialogRecorder dialogs;
    TMainForm& form = Start();
    EXPECT_TRUE(dialogs.Errors.isEmpty());
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Вострел: Детализация"));
    EXPECT_EQ(form.mnSettings->text(), QString::fromUtf8("Настройки..."));
    EXPECT_EQ(form.mnChangeCodesTypes->text(), QString::fromUtf8("Изменить Коды / типы..."));
    EXPECT_EQ(form.gbControl->title(), QString::fromUtf8(" Управление "));
    EXPECT_EQ(form.btnCheckedDataFilter->text(), QString::fromUtf8("Фильтровать"));
    EXPECT_EQ(form.lvStat->headerItem()->text(0), QString::fromUtf8("Тип"));
    EXPECT_EQ(form.DataSource->ColumnTitle(0), QString::fromUtf8("Счёт"));
    EXPECT_EQ(form.MsgAll, QString::fromUtf8("Всего"));
}

} // namespace

namespace {

// A language file that is there but cannot be read: a link to a file whose
// reading always fails.
class UnreadableLanguageFileTest : public LanguageFileTest {
protected:
    void SetUp() override
    {
        LanguageFileTest::SetUp();
        std::string probe;
        if (!std::filesystem::exists("/proc/self/mem") || ReadFileBytes("/proc/self/mem", probe))
            GTEST_SKIP() << "no file here fails to read";
        std::filesystem::create_symlink("/proc/self/mem", Path("Bad.lng"));
    }
};

TEST_F(UnreadableLanguageFileTest, StartShowsTheErrorAndGoesOn)
{
    Write("settings.ini", "[Settings]\nLanguage=Bad\nFontSize=11\n");
    DialogRecorder dialogs;
    TMainForm& form = Start();
    EXPECT_EQ(dialogs.Errors, QStringList{"Error on Load Language File"});
    EXPECT_EQ(form.windowTitle(), "Vostrel Detalization");
    EXPECT_EQ(form.Settings.FontSize, 11);
    EXPECT_TRUE(form.TableDet.Active());
}

} // namespace
