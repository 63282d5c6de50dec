// "Add Detalization..." and "Show Month Summary..." through the window's
// handlers and the real record table, headless in a temporary data directory.
#include "app/forms/MainForm.h"

#include "DialogRecorder.h"
#include "MainWindowTest.h"
#include "app/core/CodePages.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/MemoForm.h"
#include "app/forms/RecordGridModel.h"
#include "app/forms/SplashForm.h"
#include "dbf/TDbf.h"
#include "tests/core/ListsTestUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string cp(const std::string& utf8)
{
    return ConvertCoding(utf8, 11);
}

class ImportCommandTest : public MainWindowTest {
protected:
    // Each test copies four sample bills into its own temporary folder, so imports can write
    // summaries beside them. It also writes an abonent book in UTF-8 to the data folder.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(bills_.isValid());
        for (const char* name : {"one-owner.txt", "two-owners-roaming.txt", "broken.txt", "bill.html"})
            std::filesystem::copy_file(std::string(VOSTREL_TEST_DATA) + "/bills/" + name, Bill(name));
        Write("abonents.dat", "[Abonents]\n9121234567=Иван\n"); // UTF-8, as SaveFileInUTF8 keeps it
    }

    std::string Bill(const std::string& name) const { return bills_.path().toStdString() + "/" + name; }

    // Queues the file as the next open-dialog answer, then runs the command. The recorder pops the
    // file; an empty queue would cancel the dialog.
    void Import(const std::string& name)
    {
        dialogs_.OpenFiles.push_back(QString::fromStdString(Bill(name)));
        window_->mnAddDetalizationClick();
    }

    // Reads all twelve fields of the record at `position` in the table's current order. Callers
    // clear the index first to get record order.
    std::vector<std::string> Record(int position)
    {
        TDbfRow row = window_->TableDet.RecordAt(position);
        std::vector<std::string> fields;
        for (int i = 0; i < 12; ++i)
            fields.emplace_back(row.Field(i));
        return fields;
    }

    QTemporaryDir bills_;
    // The recorder is built with the fixture, so its hooks are in force for SetUp and for every
    // command a test runs.
    DialogRecorder dialogs_;
};

TEST_F(ImportCommandTest, OneOwnerBillFillsTableOwnerDateCountersAndSummary)
{
    TMainForm& form = Start();
    // With this setting, the name from the book is filled into record 3's abonent field.
    form.Settings.FillAbonNamesOnAddDetalization = true;
    Import("one-owner.txt");

    ASSERT_EQ(form.TableDet.RecordCount(), 6);
    // An empty index name puts the table in record order, so Record(0) is the first line stored.
    form.TableDet.SetIndexFieldNames("");
    EXPECT_EQ(Record(0),
              (std::vector<std::string>{"0123456789", "2009.01.31 00:00:01", "S0123456789",
                                        cp("Ежемесячная минимальная оплата за трафик"), "service", "service",
                                        "0.00", "0.00", "123.45", "0.00", "123.45", ""}));
    EXPECT_EQ(Record(3),
              (std::vector<std::string>{"0123456789", "2009.01.05 10:15:30", "9121234567", "Иван", "G", "1", "65",
                                        "2", "3.00", "0.00", "3.00", ""}));
    // The type and code explanations come from the bill's header lines.
    EXPECT_EQ(form.lType->text().toStdString(), "Тип: 1 - исходящий, 2 - входящий 8 - SMS исходящее");
    EXPECT_EQ(form.lCode->text().toStdString(), "Код: G - GSM, M - MMS");
    EXPECT_EQ(form.edFilterOwner->count(), 1);
    EXPECT_EQ(form.edFilterOwner->currentText(), "0123456789");
    // The begin date is taken from the first stored record, the 2009.01.31 service line.
    EXPECT_EQ(form.dtpDateBegin->date(), QDate(2009, 1, 31));
    EXPECT_EQ(form.stRecCount->text(), "6");
    EXPECT_EQ(form.OwnerNumber, "0123456789");
    EXPECT_EQ(form.Settings.AddDetalizationDir, bills_.path().toStdString());
    EXPECT_EQ(form.DataSource->rowCount(), 6);
    // The broken line of ten tokens is reported once; nothing else.
    ASSERT_EQ(dialogs_.Messages.size(), 1);
    EXPECT_TRUE(dialogs_.Messages[0].startsWith("Data not Corrected, so not Stored:"));
    EXPECT_TRUE(dialogs_.Errors.isEmpty());

    // The summary file is written beside the bill and named after the owner and the month.
    const std::string summary = ReadBytes(Bill("0123456789-[2009.Januar].sum"));
    EXPECT_NE(summary.find(cp("Клиент : Иванов Иван Иванович")), std::string::npos);
}

TEST_F(ImportCommandTest, GridKeepsItsColumnWidthsThroughAnImport)
{
    TMainForm& form = Start();
    // A width the user set must survive the grid being refilled by the import.
    form.dbgDetaliz->setColumnWidth(2, 137);
    Import("two-owners-roaming.txt");
    EXPECT_EQ(form.dbgDetaliz->columnWidth(2), 137);
    EXPECT_EQ(form.DataSource->rowCount(), 4);
}

TEST_F(ImportCommandTest, SecondOwnerIsAddedToTheCombo)
{
    TMainForm& form = Start();
    Import("two-owners-roaming.txt");
    ASSERT_EQ(form.edFilterOwner->count(), 2);
    EXPECT_EQ(form.edFilterOwner->itemText(0), "0123456789");
    EXPECT_EQ(form.edFilterOwner->itemText(1), "0987654321");
    EXPECT_EQ(form.TableDet.RecordCount(), 4);
}

TEST_F(ImportCommandTest, StoppedImportKeepsEarlierRecordsAndSaysWhere)
{
    TMainForm& form = Start();
    Import("broken.txt");
    EXPECT_EQ(form.TableDet.RecordCount(), 1);
    ASSERT_EQ(dialogs_.Messages.size(), 1);
    EXPECT_TRUE(dialogs_.Messages[0].contains("line 3")) << dialogs_.Messages[0].toStdString();
    EXPECT_TRUE(dialogs_.Messages[0].contains("1 records were stored"));
}

// What a kill right after the command would leave: every record the command stored is in the
// file and counted by its header, while the program still runs with the table open.
TEST_F(ImportCommandTest, StoredRecordsAreCountedOnDiskWhenTheCommandReturns)
{
    TMainForm& form = Start();
    const struct {
        const char* bill;
        uint32_t total;
    } steps[] = {{"one-owner.txt", 6}, {"broken.txt", 7}, {"two-owners-roaming.txt", 11}, {"bill.html", 0}};
    uint32_t expected = 0;
    for (const auto& step : steps) {
        Import(step.bill);
        // bill.html's record count is not fixed by the test, so the table's own count is taken.
        // The final check then only asks that it added records beyond 11.
        expected = step.total != 0 ? step.total : static_cast<uint32_t>(form.TableDet.RecordCount());
        ASSERT_EQ(form.TableDet.RecordCount(), expected) << step.bill;
        std::ifstream in(Dir() + "Vostrel.dbf", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 8u);
        // A little-endian 32-bit record count, read straight from header bytes 4 to 7 as the
        // import left them on disk.
        const uint32_t count = static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8
            | static_cast<unsigned char>(bytes[6]) << 16
            | static_cast<uint32_t>(static_cast<unsigned char>(bytes[7])) << 24;
        EXPECT_EQ(count, expected) << step.bill;
        // The size must be 417 bytes, plus 339 per record, plus one trailing byte. Six records
        // give 417 + 2034 + 1 = 2452.
        EXPECT_EQ(bytes.size(), 417u + expected * 339u + 1) << step.bill;
    }
    EXPECT_GT(expected, 11u);
}

TEST_F(ImportCommandTest, MissingBookIsReportedAndTheImportGoesOn)
{
    // Without the book, the import reports the absent file and still stores all four records.
    std::filesystem::remove(Dir() + "abonents.dat");
    TMainForm& form = Start();
    Import("two-owners-roaming.txt");
    EXPECT_EQ(form.TableDet.RecordCount(), 4);
    ASSERT_FALSE(dialogs_.Messages.isEmpty());
    EXPECT_EQ(dialogs_.Messages[0], "File is not exists!");
}

TEST_F(ImportCommandTest, CancelledOrMissingFileImportsNothing)
{
    TMainForm& form = Start();
    // The queue is empty, so this dialog is cancelled. The second one names a file that does not
    // exist, and only that one gives a message.
    form.mnAddDetalizationClick(); // the dialog is cancelled
    dialogs_.OpenFiles.push_back(QString::fromStdString(Bill("no-such-bill.txt")));
    form.mnAddDetalizationClick();
    EXPECT_EQ(form.TableDet.RecordCount(), 0);
    ASSERT_EQ(dialogs_.Messages.size(), 1);
    EXPECT_EQ(dialogs_.Messages[0], "File is not exists!");
}

TEST_F(ImportCommandTest, ShowMonthSummaryShowsTheFileReadOnly)
{
    TMainForm& form = Start();
    Import("one-owner.txt");
    QString shown;
    bool readOnly = false;
    // The hook takes the place of showing the text window and captures the memo's text and
    // read-only state.
    TextWindowShowHook() = [&](TmemoForm& memoForm) {
        shown = memoForm.memo->toPlainText();
        readOnly = memoForm.memo->isReadOnly();
    };
    dialogs_.OpenFiles.push_back(QString::fromStdString(Bill("0123456789-[2009.Januar].sum")));
    form.mnShowMonthSummaryClick();
    TextWindowShowHook() = nullptr;
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(shown.contains("Клиент : Иванов Иван Иванович"));
    EXPECT_EQ(form.OpenDialog.FilterIndex, 5);
}

TEST_F(ImportCommandTest, DialogFilterIndexAndInitialDirectory)
{
    // Each case sets a default extension and an index left by a prior command. It then expects a
    // filter index, and either the last bills folder or the data folder as the start.
    struct Case {
        int defaultExt, priorIndex;
        bool saveDir;
        bool lastDirKnown;
        int index;
        bool startsInLastDir;
    } cases[] = {
        {2, 5, true, true, 2, true},
        {0, 4, true, false, 4, false}, // the dialog keeps the index another command left
        {1, 3, false, true, 1, false},
    };
    TMainForm& form = Start();
    const std::string billsDir = bills_.path().toStdString();
    for (const auto& c : cases) {
        form.Settings.DefaultDetalExtID = static_cast<std::int8_t>(c.defaultExt);
        form.OpenDialog.FilterIndex = c.priorIndex;
        form.Settings.SaveAddDetalizationDir = c.saveDir;
        form.Settings.AddDetalizationDir = c.lastDirKnown ? billsDir : std::string();
        int index = 0;
        QString initialDir;
        // This overrides the recorder's open hook for the loop. It records what the command set on
        // the dialog and always picks the two-owner bill.
        DialogHooks().OpenFileName = [&](TFileDialog& dialog) {
            index = dialog.FilterIndex;
            initialDir = dialog.InitialDir;
            dialog.FileName = QString::fromStdString(Bill("two-owners-roaming.txt"));
            return true;
        };
        form.mnAddDetalizationClick();
        EXPECT_EQ(index, c.index) << c.defaultExt;
        // The third case knows the last folder but has SaveAddDetalizationDir off, so the dialog
        // starts in the data folder.
        EXPECT_EQ(initialDir.toStdString(), c.startsInLastDir ? billsDir : DataDir) << c.defaultExt;
        // The bill's folder is kept whatever the setting says.
        EXPECT_EQ(form.Settings.AddDetalizationDir, billsDir) << c.defaultExt;
    }
}

TEST_F(ImportCommandTest, ProgressWindowCountersAndBusyCursorWhileImporting)
{
    // Without the book, the first message comes mid-import while the progress window is up.
    std::filesystem::remove(Dir() + "abonents.dat");
    TMainForm& form = Start();
    form.Settings.ShowSplash = true;
    struct Seen {
        QString text, counter1, counter2;
        bool busy;
    };
    std::vector<Seen> seen;
    // At each message, the hook samples the progress window's counters and whether a busy cursor
    // is set.
    DialogHooks().MessageBox = [&](const QString& text) {
        seen.push_back({text, SplashForm ? SplashForm->Counter1Text() : QString(),
                        SplashForm ? SplashForm->Counter2Text() : QString(),
                        QApplication::overrideCursor() != nullptr});
    };
    Import("one-owner.txt");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "File is not exists!");
    // At the book's message the counters read 1 / 1 and 0 / 1. At the broken-line message the
    // second reads 6 / 6. Both the window and the cursor are gone once the command returns.
    EXPECT_EQ(seen[0].counter1, "1 / 1");
    EXPECT_EQ(seen[0].counter2, "0 / 1");
    EXPECT_TRUE(seen[1].text.startsWith("Data not Corrected, so not Stored:"));
    EXPECT_EQ(seen[1].counter2, "6 / 6");
    EXPECT_TRUE(seen[1].busy) << "the import goes on with the busy cursor after the book's message";
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ImportCommandTest, OwnerAndBeginDateComeFromTheFirstRecordInRecordOrder)
{
    TMainForm& form = Start();
    // Under the Owner index "1111111111" would come first. The expected "9999999999" shows that
    // the command reads the first record in record order.
    for (const char* owner : {"9999999999", "1111111111"}) {
        form.TableDet.Append();
        form.TableDet.FieldByName("Owner").SetAsString(owner);
        form.TableDet.Post();
    }
    form.TableDet.SetIndexFieldNames("Owner");
    form.dtpDateBegin->setDate(QDate(2010, 6, 15));
    Import("two-owners-roaming.txt");
    EXPECT_EQ(form.edFilterOwner->currentText(), "9999999999");
    // These hand-made records carry no date, and the begin date is expected as 2000-01-01, not the
    // 2010 date set before.
    EXPECT_EQ(form.dtpDateBegin->date(), QDate(2000, 1, 1));
    // Two hand-made records plus four imported ones make 6, the last record.
    EXPECT_EQ(form.TableDet.RecNo(), 6); // the command ends on the last record
}

TEST_F(ImportCommandTest, CodeExplanationIsPlacedBelowTheTypeExplanation)
{
    TMainForm& form = Start();
    Import("one-owner.txt");
    // The code label sits 8 pixels below the bottom of the type label and is 188 pixels wide.
    EXPECT_EQ(form.lCode->y(), form.lType->y() + form.lType->height() + 8);
    EXPECT_EQ(form.lCode->width(), 188);
}

TEST_F(ImportCommandTest, OlderImporterKeepsWhatItParsedBeforeAnError)
{
    TMainForm& form = Start();
    const int ownersBefore = form.edFilterOwner->count();
    // Day 32 on the fifth line makes the old importer throw after the fourth line. The header's
    // owner is expected with its spaces dropped, "05555555555".
    WriteBytes(Bill("old.txt"),
               cp("Ведомость разговоров +7/0 555 555 555 5\n"
                  "Тип: 1 - исходящий\n"
                  "Код: G - GSM\n"
                  "10.01.2009 09:00:00 9121234567 G 1 60 1 2.00 0.00 2.00\n"
                  "32.01.2009 09:00:00 9121234567 G 1 60 1 2.00 0.00 2.00\n"));
    EXPECT_ANY_THROW(form.ImportDetailFileOld(Bill("old.txt")));
    // The row parsed before the throw stays. Labels and the owner combo are updated, and the busy
    // cursor is removed despite the exception.
    ASSERT_EQ(form.lvDetalizItems->RowCount(), 1);
    EXPECT_EQ(form.lvDetalizItems->Caption(0), "05555555555");
    EXPECT_EQ(form.lvDetalizItems->Item(0, 1), "2009.01.10 09:00:00");
    EXPECT_EQ(form.lType->text().toStdString(), "Тип: 1 - исходящий");
    EXPECT_EQ(form.lCode->text().toStdString(), "Код: G - GSM");
    EXPECT_EQ(form.lCode->y(), form.lType->y() + form.lType->height() + 8);
    EXPECT_EQ(form.lCode->width(), 188);
    ASSERT_EQ(form.edFilterOwner->count(), ownersBefore + 1);
    EXPECT_EQ(form.edFilterOwner->itemText(ownersBefore), "05555555555");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ImportCommandTest, SummaryWindowCaptionFromTheLanguageFile)
{
    struct Case {
        int lines;
        QString caption;
    } cases[] = {{111, QStringLiteral("Итоги месяца")}, {110, QStringLiteral("Summary")}};
    TMainForm& form = Start();
    Import("one-owner.txt");
    form.Settings.Language = "Test";
    for (const auto& c : cases) {
        std::string lng;
        for (int i = 0; i < c.lines; ++i)
            lng += (i == 110 ? cp("Итоги месяца") : "line") + std::string("\r\n");
        Write("Test.lng", lng);
        QString title;
        TextWindowShowHook() = [&](TmemoForm& memoForm) { title = memoForm.windowTitle(); };
        dialogs_.OpenFiles.push_back(QString::fromStdString(Bill("0123456789-[2009.Januar].sum")));
        form.mnShowMonthSummaryClick();
        TextWindowShowHook() = nullptr;
        EXPECT_EQ(title, c.caption) << c.lines;
    }
    // A chosen summary file that does not exist is named in the message.
    const QString missing = QString::fromStdString(Bill("gone.sum"));
    dialogs_.OpenFiles.push_back(missing);
    form.mnShowMonthSummaryClick();
    ASSERT_FALSE(dialogs_.Messages.isEmpty());
    EXPECT_EQ(dialogs_.Messages.back(), "File " + missing + " is not exists!");
}

TEST_F(ImportCommandTest, UnstoredLineStillAddsItsOwnerToTheCombo)
{
    TMainForm& form = Start();
    // The data line carries two extra tokens, so it is not stored. The owner from the header still
    // joins the combo.
    WriteBytes(Bill("wide.txt"),
               cp("Ведомость разговоров +7/0777777777\n"
                  "10.01.2009 09:00:00 9121234567 G 1 60 1 2.00 0.00 2.00 7 7\n"));
    Import("wide.txt");
    EXPECT_EQ(form.TableDet.RecordCount(), 0);
    EXPECT_GE(form.edFilterOwner->findText("0777777777"), 0);
    EXPECT_EQ(
        dialogs_.Messages,
        QStringList{QString::fromStdString("No call record was found in the file \"" + Bill("wide.txt") + "\".")});
}

// A file that is no bill stores nothing and says so, naming the file; the
// counters stay as they were.
TEST_F(ImportCommandTest, FileWithoutCallRecordsSaysSoAndNamesIt)
{
    TMainForm& form = Start();
    Import("one-owner.txt");
    ASSERT_EQ(form.TableDet.RecordCount(), 6);
    // A 33-byte PNG header with embedded zero bytes, hence the explicit length.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"picture.png", png},
        {"utf8-copy.txt", ConvertCoding(ReadBytes(Bill("one-owner.txt")), cmWin1251ToUtf8)},
        {"letter.txt", "Dear customer,\nthank you for 12 years with us.\n"},
        {"empty.txt", ""},
    };
    for (const auto& c : cases) {
        WriteBytes(Bill(c.name), c.bytes);
        dialogs_.Messages.clear();
        Import(c.name);
        // Each non-bill leaves the six records and the counter unchanged and gives exactly one
        // message naming the file.
        EXPECT_EQ(form.TableDet.RecordCount(), 6) << c.name;
        EXPECT_EQ(form.stRecCount->text(), "6") << c.name;
        EXPECT_EQ(
            dialogs_.Messages,
            QStringList{QString::fromStdString("No call record was found in the file \"" + Bill(c.name) + "\".")})
            << c.name;
    }
}

// The shared open dialog keeps no file name from another command: the bill
// and summary dialogs open in the bills' folder after "Load Filtered...".
TEST_F(ImportCommandTest, BillDialogsOpenInTheBillsFolderAfterAnotherCommandsFile)
{
    TMainForm& form = Start();
    Import("one-owner.txt");
    const QString billsDir = QString::fromStdString(form.Settings.AddDetalizationDir);
    ASSERT_EQ(billsDir, bills_.path());
    Write("9031234502.fil", "9031234502\n");
    const std::pair<const char*, void (TMainForm::*)()> commands[] = {
        {"import", &TMainForm::mnAddDetalizationClick},
        {"summary", &TMainForm::mnShowMonthSummaryClick},
    };
    for (const auto& [name, command] : commands) {
        // "Load Filtered..." opens the shared dialog in the data folder on a .fil file. The next
        // command's dialog must still start in the bills folder with no file name carried over.
        dialogs_.OpenFiles = {QString::fromStdString(Path("9031234502.fil"))};
        form.mnLoadFilteredClick();
        ASSERT_EQ(dialogs_.LastInitialDir.toStdString(), Dir());
        (form.*command)(); // the dialog is cancelled
        EXPECT_EQ(dialogs_.LastInitialDir, billsDir) << name;
        EXPECT_EQ(dialogs_.LastFileName.toStdString(), "") << name;
    }
}

TEST_F(ImportCommandTest, SecondImportAppendsAgainAndRewritesTheSummary)
{
    TMainForm& form = Start();
    Import("one-owner.txt");
    const std::string summary = ReadBytes(Bill("0123456789-[2009.Januar].sum"));
    Import("one-owner.txt");
    // A second import of the same bill appends its six records again, 12 in all. The summary is
    // rewritten with identical bytes.
    EXPECT_EQ(form.TableDet.RecordCount(), 12);
    EXPECT_EQ(ReadBytes(Bill("0123456789-[2009.Januar].sum")), summary);
    EXPECT_EQ(form.stRecCount->text(), "12");
}

TEST_F(ImportCommandTest, ClosedTableStoresNothingAndTheCommandGoesOn)
{
    TMainForm& form = Start();
    // With the table closed, the import still walks the bill: owners are added and the counter
    // reads 0.
    form.TableDet.Close();
    form.edFilterOwner->setEditText("typed");
    Import("two-owners-roaming.txt");
    // Owners join the list; the text the user typed stays.
    EXPECT_EQ(form.edFilterOwner->currentText(), "typed");
    EXPECT_EQ(form.stRecCount->text(), "0");
    EXPECT_GE(form.edFilterOwner->findText("0987654321"), 0);
    EXPECT_TRUE(form.DataSource->Enabled());
    // A closed table shows no fields: the command says so once and goes on;
    // the lines it cannot store are not reported one by one.
    EXPECT_TRUE(dialogs_.Errors.isEmpty());
    EXPECT_EQ(dialogs_.Messages, QStringList{form.MsgBaseNotCreated});
    form.TableDet.Open();
    EXPECT_EQ(form.TableDet.RecordCount(), 0);
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const std::string& dir)
{
    // Maps each regular file's name to its bytes, skipping subfolders. Comparing two snapshots
    // shows any file written, added or removed.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    return files;
}

// A second copy on the same data folder while the first holds the table for
// sole access: it says why it cannot open the table, each command that needs
// the table says that another copy holds it, and none of the first copy's
// files change, also when the second copy exits after the first one changed
// its settings.
TEST_F(ImportCommandTest, SecondCopyOnTheSameFolderSaysWhyAndChangesNothingOfTheFirst)
{
    TMainForm& first = Start();
    Import("one-owner.txt");
    ASSERT_EQ(first.TableDet.RecordCount(), 6);
    // codetype.dat is written so that the code and type commands get past their list check and
    // reach the table.
    Write("codetype.dat", "[CodesTypes]\nG=GSM\n");
    const auto before = FolderBytes(Dir());
    ASSERT_TRUE(before.count("Vostrel.dbf") && before.count("Vostrel.mdx"));
    dialogs_.Errors.clear();
    dialogs_.Messages.clear();

    auto second = std::make_unique<TMainForm>();
    // YesAnswer makes the reopen question answer yes. The reopen is tried and fails as well, which
    // gives the third error.
    dialogs_.YesAnswer = true; // "Try Reopen DataBase?"
    second->FormActivate();
    EXPECT_FALSE(second->TableDet.Active());
    const QString inUse = "\nin use by another copy of the program";
    EXPECT_EQ(dialogs_.Errors,
              (QStringList{"Error on Open DataBase!" + inUse, "AddIndex Error" + inUse,
                           "Error on Re-Open DataBase!" + inUse}));
    EXPECT_EQ(dialogs_.Questions, QStringList{"Try Reopen DataBase?"});

    const QString held = "The table is in use by another copy of the program. "
                         "Close that copy, then start this one again.";
    dialogs_.OpenFiles.push_back(QString::fromStdString(Bill("two-owners-roaming.txt")));
    // The counter is reset so the final check proves that no command opened a file dialog.
    dialogs_.FileDialogs = 0;
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"import", [&] { second->mnAddDetalizationClick(); }},
        {"filter", [&] { second->btnCheckedDataFilterClick(); }},
        {"fill names", [&] { second->mnFillNumberAbonentsClick(); }},
        {"fill codes/types", [&] { second->mnFillCodesTypesClick(); }},
        {"return codes/types", [&] { second->mnReturnCodesTypesClick(); }},
        {"change codes/types", [&] { second->mnChangeCodesTypesClick(); }},
        {"old base", [&] { second->mnLoadOldDetalizationBaseClick(); }},
        {"grid Delete", [&] { second->dbgDetalizKeyUp(Qt::Key_Delete); }},
    };
    for (const auto& [name, run] : commands) {
        dialogs_.Messages.clear();
        // A dialog the command might open instead of saying so is closed.
        QTimer closeDialog;
        closeDialog.setSingleShot(true);
        QObject::connect(&closeDialog, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closeDialog.start(0);
        run();
        EXPECT_EQ(dialogs_.Messages, QStringList{held}) << name;
    }
    EXPECT_EQ(dialogs_.FileDialogs, 0);

    // A missing list is said before the table.
    std::filesystem::rename(Path("codetype.dat"), Path("codetype.away"));
    for (const auto& run : {&TMainForm::mnFillCodesTypesClick, &TMainForm::mnReturnCodesTypesClick}) {
        dialogs_.Messages.clear();
        ((*second).*run)();
        EXPECT_EQ(dialogs_.Messages, QStringList{"File is not exists!"});
    }
    std::filesystem::rename(Path("codetype.away"), Path("codetype.dat"));
    EXPECT_EQ(FolderBytes(Dir()), before);

    // The first copy changes its settings and exits; the second one's exit
    // writes nothing: not its settings, nor its register fields, nor the
    // owners of a bill it could not store.
    first.Settings.ConfirmDelete = false;
    // Stop ends the first window, which writes its settings. The folder must then stay
    // byte-for-byte the same when the second window exits.
    Stop();
    const auto afterFirst = FolderBytes(Dir());
    ASSERT_NE(afterFirst.at("settings.ini").find("ConfirmDelete=0"), std::string::npos);
    second->close();
    second.reset();
    EXPECT_EQ(FolderBytes(Dir()), afterFirst);
    // Only the three start-up errors were ever shown.
    EXPECT_EQ(dialogs_.Errors.size(), 3) << dialogs_.Errors.join("|").toStdString();
}

// A copy whose table failed to open for another reason than another copy
// says the table was not created, and keeps its settings at exit.
TEST_F(ImportCommandTest, TableThatFailedToOpenStillSaysBaseNotCreatedAndKeepsSettings)
{
    // A table file with bad content, so opening fails for a reason other than another copy.
    Write("Vostrel.dbf", "not a table");
    // The reopen question is answered no.
    dialogs_.YesAnswer = false;
    TMainForm& form = Start();
    ASSERT_FALSE(form.TableDet.Active());
    dialogs_.Messages.clear();
    form.mnChangeCodesTypesClick();
    EXPECT_EQ(dialogs_.Messages, QStringList{form.MsgBaseNotCreated});
    form.Settings.ConfirmDelete = false;
    Stop();
    // Unlike the second copy above, this window writes its settings at exit.
    EXPECT_NE(Read("settings.ini").find("ConfirmDelete=0"), std::string::npos);
}

TEST(ImportSummaryWindow, ReadOnlyTextWindowThatEmptiesOnClose)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/x.sum";
    {
        std::ofstream out(file, std::ios::binary);
        // The file ends in a newline after a line of six spaces and 80 dashes. The memo is
        // expected to keep the spaces and not show the final newline.
        out << cp("Клиент : Иванов") << "\n" << std::string(6, ' ') + std::string(80, '-') << "\n";
    }
    bool checked = false;
    TextWindowShowHook() = [&](TmemoForm& form) {
        checked = true;
        EXPECT_EQ(form.windowTitle(), "Summary");
        EXPECT_EQ(form.size(), QSize(672, 466));
        EXPECT_TRUE(form.memo->isReadOnly());
        EXPECT_EQ(form.memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(form.memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(form.memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(form.memo->toPlainText(), QString::fromUtf8("Клиент : Иванов\n      ") + QString(80, '-'));
        // Closing the window is expected to empty the memo.
        form.close();
        EXPECT_TRUE(form.memo->toPlainText().isEmpty());
    };
    ShowTextFile(QString(), file, 4);
    TextWindowShowHook() = nullptr;
    EXPECT_TRUE(checked);
}

// A regular file whose reading fails, also for root: the process's own memory
// at offset 0 is unmapped, so the first read gives an I/O error.
void LinkUnreadableFile(const std::string& path)
{
    std::filesystem::remove(path);
    std::filesystem::create_symlink("/proc/self/mem", path);
}

TEST_F(ImportCommandTest, UnreadableBillLeavesCursorGridAndProgressWindowAsBefore)
{
    TMainForm& form = Start();
    form.Settings.ShowSplash = true;
    LinkUnreadableFile(Bill("unreadable.txt"));
    // The read error escapes the command as an exception. The progress window, busy cursor and
    // grid are put back first.
    EXPECT_THROW(Import("unreadable.txt"), std::exception);
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form.DataSource->Enabled());
    EXPECT_EQ(form.TableDet.RecordCount(), 0);
}

TEST_F(ImportCommandTest, UnreadableListFileStopsTheImportBeforeItsLoop)
{
    // Each list file is made unreadable in turn on a fresh window. The import throws before
    // storing anything.
    for (const char* list : {"abonents.dat", "codetype.dat"}) {
        TMainForm& form = Start();
        const auto before = form.TableDet.RecordCount();
        LinkUnreadableFile(Dir() + list);
        EXPECT_THROW(Import("two-owners-roaming.txt"), std::exception) << list;
        EXPECT_EQ(form.TableDet.RecordCount(), before) << list;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << list;
        EXPECT_TRUE(form.DataSource->Enabled()) << list;
        std::filesystem::remove(Dir() + list);
        // Dropping this window lets the next iteration's Start build a new one on the same folder.
        window_.reset();
    }
}

TEST_F(ImportCommandTest, SummaryThatCannotBeWrittenIsSaidAndTheImportGoesOn)
{
    TMainForm& form = Start();
    // A folder stands where the summary file goes, so writing it fails. The message says so, and
    // the six records are still stored.
    std::filesystem::create_directory(Bill("0123456789-[2009.Januar].sum"));
    Import("one-owner.txt");
    ASSERT_FALSE(dialogs_.Messages.isEmpty());
    EXPECT_EQ(dialogs_.Messages[0], "Error on Save DataSummary file\nit is not a regular file");
    EXPECT_EQ(form.TableDet.RecordCount(), 6);
    EXPECT_TRUE(std::filesystem::is_directory(Bill("0123456789-[2009.Januar].sum")));
}

// An index file the program may not write: a stale one made read-only, an up-to-date one
// made read-only, and a link to a folder that does not exist.
enum class UnwritableIndexKind { StaleReadOnly, CurrentReadOnly, DanglingLink };

struct UnwritableIndexCase {
    const char* name;
    UnwritableIndexKind kind;
};

void PrintTo(const UnwritableIndexCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnwritableIndex : public ImportCommandTest, public ::testing::WithParamInterface<UnwritableIndexCase> {
protected:
    // What the index file is: its bytes and mode, or the link and where it points.
    std::string IndexState() const
    {
        // A link is described by its target and whether that target exists, a file by its
        // permission bits and bytes. Any write, chmod or relink therefore changes the string.
        const std::string path = Path("Vostrel.mdx");
        if (std::filesystem::is_symlink(path))
            return "link to " + std::filesystem::read_symlink(path).string()
                + (std::filesystem::exists(path) ? " (there)" : " (not there)");
        return std::to_string(static_cast<int>(std::filesystem::status(path).permissions())) + " "
            + Read("Vostrel.mdx");
    }

    // The records the table file counts, read without writing anything.
    int64_t RecordsOnDisk() const
    {
        // A separate read-only table object on the same folder, so the count comes from the file
        // without writing to it.
        TDbf table;
        table.SetFilePath(Dir());
        table.SetTableName("Vostrel.dbf");
        table.SetReadOnly(true);
        table.Open();
        return table.RecordCount();
    }

    // Counts the texts that begin with `start`.
    static int Count(const QStringList& texts, const QString& start)
    {
        int n = 0;
        for (const QString& text : texts)
            n += text.startsWith(start) ? 1 : 0;
        return n;
    }
};

TEST_P(UnwritableIndex, TheTableOpensTheCommandsWorkAndExitEndsWithTheRecordsOnDisk)
{
    const UnwritableIndexKind kind = GetParam().kind;
    // Owners 700000 to 700003 take turns, so each gets 10 of the 40 records. That is why the
    // filter later finds 10 for 700001.
    constexpr int kRecords = 40;
    {
        TMainForm& form = Start();
        for (int i = 0; i < kRecords; ++i)
            AddRecord(form.TableDet,
                      {"70000" + std::to_string(i % 4), "2008.01.1" + std::to_string(i % 10) + " 00:00:00",
                       "9160000" + std::to_string(100 + i), "", "1", "2", "60", "1", "0.50", "0.00", "0.50", ""});
        // Commit, then Stop, so the index on disk is current before each kind is set up.
        form.TableDet.Commit();
        Stop();
    }
    if (kind == UnwritableIndexKind::StaleReadOnly) {
        // The index of a session that ended without writing it: it lacks the last record.
        const std::string old = Read("Vostrel.mdx");
        TMainForm& form = Start();
        AddRecord(
            form.TableDet,
            {"700009", "2008.02.01 00:00:00", "9161111111", "", "1", "2", "60", "1", "0.50", "0.00", "0.50", ""});
        form.TableDet.Commit();
        Stop();
        // Putting the old index back makes it lack the 41st record, 700009.
        Write("Vostrel.mdx", old);
    }
    if (kind == UnwritableIndexKind::DanglingLink) {
        std::filesystem::remove(Path("Vostrel.mdx"));
        std::filesystem::create_symlink("no-such-folder/Vostrel.mdx", Path("Vostrel.mdx"));
    } else {
        // Both read-only kinds get read permission for everyone and write permission for no one.
        std::filesystem::permissions(Path("Vostrel.mdx"),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::group_read
                                         | std::filesystem::perms::others_read);
    }
    // The index state and record count are captured before the run. The index must stay exactly
    // the same through start, commands and exit.
    const std::string indexBefore = IndexState();
    const int64_t records = RecordsOnDisk();
    dialogs_.Errors.clear();

    TMainForm& form = Start();
    ASSERT_TRUE(form.TableDet.Active()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_TRUE(dialogs_.Questions.isEmpty()) << dialogs_.Questions.join('|').toStdString();
    // An index that has to be written says so once, with its reason; a current one needs no write.
    const int startErrors = kind == UnwritableIndexKind::CurrentReadOnly ? 0 : 1;
    ASSERT_EQ(dialogs_.Errors.size(), startErrors) << dialogs_.Errors.join('|').toStdString();
    if (startErrors == 1) {
        EXPECT_TRUE(dialogs_.Errors[0].startsWith("AddIndex Error\n")) << dialogs_.Errors[0].toStdString();
        EXPECT_TRUE(dialogs_.Errors[0].contains("Vostrel.mdx")) << dialogs_.Errors[0].toStdString();
    }
    // The record count at start matches the file, whatever the index holds.
    EXPECT_EQ(form.TableDet.RecordCount(), records);

    Import("one-owner.txt");
    EXPECT_EQ(form.TableDet.RecordCount(), records + 6);
    EXPECT_EQ(RecordsOnDisk(), records + 6);
    // The filter by owner walks the Owner tag kept in memory.
    form.chkbFilterOwner->setChecked(true);
    form.edFilterOwner->setEditText("0123456789");
    // The filter finds the bill owner's 6 records, then the 10 of 700001.
    form.btnCheckedDataFilterClick();
    EXPECT_EQ(form.stFilterRecCount->text(), "6");
    form.edFilterOwner->setEditText("700001");
    form.btnCheckedDataFilterClick();
    EXPECT_EQ(form.stFilterRecCount->text(), "10");
    EXPECT_EQ(dialogs_.Errors.size(), startErrors) << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(IndexState(), indexBefore);

    EXPECT_NO_THROW(Stop());
    // The write at exit fails too; it is said when the start did not say it already.
    const int exitErrors = kind == UnwritableIndexKind::CurrentReadOnly ? 1 : 0;
    ASSERT_EQ(dialogs_.Errors.size(), startErrors + exitErrors) << dialogs_.Errors.join('|').toStdString();
    if (exitErrors == 1) {
        EXPECT_TRUE(dialogs_.Errors.last().contains("Vostrel.mdx: the file is read-only"))
            << dialogs_.Errors.last().toStdString();
    }
    EXPECT_EQ(IndexState(), indexBefore);
    EXPECT_EQ(RecordsOnDisk(), records + 6);

    // The next start finds every record; the index, stale now in every case, is said once.
    dialogs_.Errors.clear();
    TMainForm& again = Start();
    ASSERT_TRUE(again.TableDet.Active());
    EXPECT_EQ(again.TableDet.RecordCount(), records + 6);
    // On the restart, each kind finds an index without the six imported records. That gives one
    // AddIndex error and nothing more at exit.
    ASSERT_EQ(dialogs_.Errors.size(), 1) << dialogs_.Errors.join('|').toStdString();
    EXPECT_TRUE(dialogs_.Errors[0].startsWith("AddIndex Error\n")) << dialogs_.Errors[0].toStdString();
    EXPECT_TRUE(dialogs_.Questions.isEmpty());
    EXPECT_NO_THROW(Stop());
    EXPECT_EQ(dialogs_.Errors.size(), 1) << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(IndexState(), indexBefore);
}

// Each case is named after its own `name` field in the test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableIndex,
    ::testing::Values(UnwritableIndexCase{"StaleReadOnly", UnwritableIndexKind::StaleReadOnly},
                      UnwritableIndexCase{"CurrentReadOnly", UnwritableIndexKind::CurrentReadOnly},
                      UnwritableIndexCase{"DanglingLink", UnwritableIndexKind::DanglingLink}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
