// The main window's start, first activation, closing and record table
// commands, run headless in a temporary data directory.
#include "app/forms/MainForm.h"

#include "MainWindowTest.h"

#include "DialogRecorder.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/RecordGridModel.h"
#include "app/forms/SplashForm.h"
#include "dbf/TDbf.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Record = std::array<std::string, 12>;

// The fixture records every dialog through DialogRecorder and adds helpers that build a table
// through the program's own start and read its owners back.
class MainFormTest : public MainWindowTest {
protected:
    // A table holding the records, made through the program's own first start.
    void MakeTable(const std::vector<Record>& records)
    {
        // A full start and stop lays out the table file, its index and its header exactly as the
        // program writes them, so the next Start in the test reads that layout.
        TMainForm& form = Start();
        for (const Record& record : records)
            AddRecord(form.TableDet, record);
        Stop();
    }

    // Walks the table from First until Eof, so the order of the result is the order of whichever
    // index is current when it is called.
    static std::vector<std::string> Owners(TDbf& table)
    {
        std::vector<std::string> owners;
        for (table.First(); !table.Eof(); table.Next())
            owners.push_back(table.FieldByName("Owner").AsString());
        return owners;
    }

    // The error boxes' texts without the reason each gives on its last line.
    static QStringList WithoutReasons(const QStringList& errors)
    {
        // Each text is cut at its last newline, and the EXPECT requires a non-empty reason line
        // after that cut; "Error on Open DataBase!\nin use by another copy of the program" gives
        // "Error on Open DataBase!", while a text with no newline, or one only at position 0, is
        // kept whole.
        QStringList texts;
        for (const QString& text : errors) {
            const qsizetype cut = text.lastIndexOf('\n');
            EXPECT_TRUE(cut > 0 && !text.mid(cut + 1).trimmed().isEmpty()) << text.toStdString();
            texts << (cut > 0 ? text.left(cut) : text);
        }
        return texts;
    }

    // Collects the messages, errors and questions shown and the file dialogs run; YesAnswer is the
    // answer handed back to questions.
    DialogRecorder dialogs_;
};

// One call record whose counters and costs are fixed and whose owner, date/time and number vary.
// In table order it holds code "1", type "2", 60 seconds, 1 minute, cost 0.50, 0.00, total 0.50,
// and leaves the abonent and roaming fields empty.
Record Call(const std::string& owner, const std::string& dateTime, const std::string& number = "9161234567")
{
    return {owner, dateTime, number, "", "1", "2", "60", "1", "0.50", "0.00", "0.50", ""};
}

TEST_F(MainFormTest, FirstStartCreatesTheTableWithTwelveFieldsAndBothTags)
{
    TMainForm& form = Start();

    // Joining the errors into the failure output names what went wrong instead of only a false.
    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_TRUE(dialogs_.Questions.isEmpty());
    // The form's data folder is the test's temporary folder, so every file checked below belongs
    // to this test.
    EXPECT_EQ(DataDir, Dir());
    ASSERT_TRUE(Exists("Vostrel.dbf"));
    ASSERT_TRUE(Exists("Vostrel.mdx"));
    ASSERT_TRUE(form.TableDet.Active());

    // Field names and widths in table order; one deletion byte plus these widths gives the
    // 339-byte record used further down.
    const std::vector<std::pair<std::string, int>> expected = {
        {"OWNER", 12}, {"DATETIME", 19}, {"NUMBER", 12}, {"ABONENT", 100}, {"CODE", 30}, {"TYPE", 30},
        {"SEC", 7},    {"MIN", 7},       {"COST", 7},    {"MTP", 7},       {"ALL", 7},   {"ROAMING", 100}};
    ASSERT_EQ(form.TableDet.FieldCount(), 12);
    for (int i = 0; i < 12; ++i) {
        // Names are compared upper-cased, so the case in which the table stores them does not
        // matter.
        EXPECT_EQ(QString::fromStdString(form.TableDet.FieldName(i)).toUpper().toStdString(),
                  expected[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(form.TableDet.FieldSize(i), expected[static_cast<std::size_t>(i)].second);
    }
    // Exactly two tags, with Owner before DateTime.
    ASSERT_EQ(form.TableDet.IndexDefsCount(), 2);
    EXPECT_EQ(form.TableDet.IndexDefName(0), "OWNER");
    EXPECT_EQ(form.TableDet.IndexDefName(1), "DATETIME");

    EXPECT_EQ(form.stRecCount->text(), "0");
    EXPECT_EQ(form.stRecNo->text(), "0");
    EXPECT_EQ(form.stFilterRecCount->text(), "0");
    EXPECT_EQ(form.dtpDateBegin->date(), QDate::currentDate());
    EXPECT_EQ(form.dtpDateEnd->date(), QDate::currentDate());
    EXPECT_EQ(form.edFilterOwner->count(), 0);
    // The counts row starts as one empty row.
    EXPECT_EQ(form.lvCountsItems->RowCount(), 1);

    Stop();
    // The close writes the settings; no owner list appears, because the combo is empty.
    EXPECT_TRUE(Exists("settings.ini"));
    EXPECT_FALSE(Exists("Vostrel.dat"));
    // The register fields are written at every close, empty when none were read.
    ASSERT_TRUE(Exists("fields.dat"));
    EXPECT_EQ(Read("fields.dat"), "");
}

TEST_F(MainFormTest, LanguageFileThatDoesNotExistIsNoError)
{
    // The language names a file that is not there, so the start must keep the built-in captions
    // and show no error.
    Write("settings.ini", "[Settings]\nLanguage=Missing\n");
    TMainForm& form = Start();
    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(form.btnCheckedDataFilter->text(), "Filtering");
    Stop();
    // The unknown language name is written back as it was read.
    EXPECT_NE(Read("settings.ini").find("Language=Missing\n"), std::string::npos);
}

TEST_F(MainFormTest, BrokenIndexFileAtStartIsRebuiltWithoutAQuestion)
{
    MakeTable({Call("700002", "2008.01.02 00:00:00"), Call("700001", "2008.01.01 00:00:00")});
    // 3000 bytes of 'z' make an index file that cannot be read as one.
    Write("Vostrel.mdx", std::string(3000, 'z'));

    TMainForm& form = Start();

    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_TRUE(dialogs_.Questions.isEmpty());
    ASSERT_TRUE(form.TableDet.Active());
    // The records were made with 700002 first; both tags must put 700001 first, since it has the
    // smaller owner and the earlier date.
    form.TableDet.SetIndexName("Owner");
    EXPECT_EQ(Owners(form.TableDet), (std::vector<std::string>{"700001", "700002"}));
    form.TableDet.SetIndexName("DateTime");
    EXPECT_EQ(Owners(form.TableDet), (std::vector<std::string>{"700001", "700002"}));
}

// Records after the ones the header counts (a command killed before its end): the first start
// keeps them in a table of their own beside the table, cuts them off the table file and says so
// once, naming that file; the next start says nothing.
TEST_F(MainFormTest, RecordsPastTheCountAreKeptAndSaidOnceAtStart)
{
    MakeTable({Call("700001", "2008.01.01 00:00:00"), Call("700002", "2008.01.02 00:00:00"),
               Call("700003", "2008.01.03 00:00:00"), Call("700004", "2008.01.04 00:00:00"),
               Call("700005", "2008.01.05 00:00:00")});
    // Byte 4 is the low byte of the dBase header's little-endian record count; setting it to 2
    // makes the header count two records while five follow, as a command stopped before updating
    // the count would leave them.
    std::string bytes = Read("Vostrel.dbf");
    bytes[4] = 2;
    Write("Vostrel.dbf", bytes);
    // Lists the side tables in the folder; the pattern fixes only the prefix and the extension and
    // leaves the rest of the name to the program.
    const auto pastFiles = [this] {
        return QDir(QString::fromStdString(Dir())).entryList({QStringLiteral("Vostrel-past-*.dbf")}, QDir::Files);
    };

    TMainForm& form = Start();

    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    ASSERT_EQ(pastFiles().count(), 1) << pastFiles().join('|').toStdString();
    // Path turns the bare file name into the full path the message quotes.
    const std::string past = Path(pastFiles()[0].toStdString());
    ASSERT_EQ(dialogs_.Messages.count(), 1) << dialogs_.Messages.join('|').toStdString();
    EXPECT_TRUE(
        dialogs_.Messages[0].contains(QStringLiteral("3 records were written after the table's last record")))
        << dialogs_.Messages[0].toStdString();
    EXPECT_TRUE(dialogs_.Messages[0].contains(
        QStringLiteral("They were kept in the file \"%1\".").arg(QString::fromStdString(past))))
        << dialogs_.Messages[0].toStdString();
    EXPECT_EQ(form.TableDet.RecordCount(), 2);
    // The table file is cut after the counted records: a 417-byte header (32 bytes, then 32 per
    // field for twelve fields, then the terminator byte) and two 339-byte records, followed by the
    // dBase end-of-file byte.
    EXPECT_EQ(Read("Vostrel.dbf"), bytes.substr(0, 417 + 2 * 339) + "\x1a");
    form.TableDet.SetIndexName("");
    EXPECT_EQ(Owners(form.TableDet), (std::vector<std::string>{"700001", "700002"}));
    {
        // A separate read-only handle in its own scope, so the side table is closed again before
        // the form writes more.
        TDbf kept;
        kept.SetFilePath(Dir());
        kept.SetTableName(pastFiles()[0].toStdString());
        kept.SetReadOnly(true);
        kept.Open();
        // The three uncounted records, in file order, reach the side table intact and with the
        // same fields.
        EXPECT_EQ(Owners(kept), (std::vector<std::string>{"700003", "700004", "700005"}));
        EXPECT_EQ(kept.FieldCount(), form.TableDet.FieldCount());
    }

    // A record added after the cut goes after the two kept ones, so the appended data lines up
    // with the corrected count.
    AddRecord(form.TableDet, Call("700009", "2008.01.09 00:00:00"));
    form.TableDet.Commit();
    EXPECT_EQ(Owners(form.TableDet), (std::vector<std::string>{"700001", "700002", "700009"}));
    Stop();
    // The side table's bytes after the first run, kept to show that the next start neither
    // rewrites it nor makes a second one.
    const std::string keptBytes = Read(pastFiles()[0].toStdString());

    // Emptied so that only what the second start says is counted.
    dialogs_.Messages.clear();
    Start();
    EXPECT_TRUE(dialogs_.Messages.isEmpty()) << dialogs_.Messages.join('|').toStdString();
    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(pastFiles().count(), 1);
    EXPECT_EQ(Read(pastFiles()[0].toStdString()), keptBytes);
}

// When the table for them cannot be written, the records stay in the table file, and the start
// says why.
TEST_F(MainFormTest, RecordsPastTheCountThatCannotBeKeptStayAndTheStartSaysWhy)
{
    std::vector<Record> records;
    // Forty-two records, so a count of two leaves 40 past it.
    for (int i = 1; i <= 42; ++i)
        records.push_back(Call(std::to_string(700000 + i), "2008.01.01 00:00:00"));
    MakeTable(records);
    std::string bytes = Read("Vostrel.dbf");
    bytes[4] = 2;
    Write("Vostrel.dbf", bytes);

    // No file may grow past 8000 bytes: the table of 40 records would.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, a write past the size limit fails with EFBIG instead of ending the
    // test process, and the program can report that error.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 8000 bytes is less than a side table of 40 records would take: 417 + 40 * 339 + 1 = 13978
    // bytes.
    small.rlim_cur = 8000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    TMainForm& form = Start();
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the signal are put back right after the start, so the test's own reads and the
    // later close are not bound by them.
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    ASSERT_EQ(dialogs_.Messages.count(), 1) << dialogs_.Messages.join('|').toStdString();
    EXPECT_TRUE(dialogs_.Messages[0].contains(QStringLiteral("40 records were written after")))
        << dialogs_.Messages[0].toStdString();
    // The message ends with the system text for EFBIG, the reason the side table could not be
    // written.
    EXPECT_TRUE(dialogs_.Messages[0].endsWith(QStringLiteral("they stay in the table file: ")
                                              + QString::fromLocal8Bit(std::strerror(EFBIG))))
        << dialogs_.Messages[0].toStdString();
    // No side table is left behind, not even a partly written one.
    EXPECT_TRUE(QDir(QString::fromStdString(Dir())).entryList({QStringLiteral("Vostrel-past-*")}).isEmpty());
    EXPECT_EQ(form.TableDet.RecordCount(), 2);
    // The table file keeps its full length: the uncounted records stay in it, while the open table
    // sees only two.
    EXPECT_EQ(Read("Vostrel.dbf").size(), bytes.size());
}

// Each way the table is opened after the start's open found it held by another copy: adding
// the tags at the same start, the answer Yes to "Try Reopen DataBase?", the re-open command,
// the index re-creation.
enum class LaterOpen { AddIndexes, TryReopenYes, ReOpenCommand, IndexReCreation };

// Gives each parameter a readable test name; IndexReCreation leaves the switch and reaches the
// final return, so every path returns a name.
std::string LaterOpenName(LaterOpen open)
{
    switch (open) {
    case LaterOpen::AddIndexes:
        return "AddIndexes";
    case LaterOpen::TryReopenYes:
        return "TryReopenYes";
    case LaterOpen::ReOpenCommand:
        return "ReOpenCommand";
    case LaterOpen::IndexReCreation:
        break;
    }
    return "IndexReCreation";
}

// Runs the same test once for each of the four later opens.
class RecordsPastTheCountAtALaterOpen : public MainFormTest, public ::testing::WithParamInterface<LaterOpen> {};

// Another copy held the table with records written past its count when this one started; it
// ended without counting them. The open that then gets the table keeps them beside it, cuts
// them off and says so once; the next open says nothing.
TEST_P(RecordsPastTheCountAtALaterOpen, AreSaidOnceByTheOpenThatMovesThem)
{
    MakeTable({Call("700001", "2008.01.01 00:00:00"), Call("700002", "2008.01.02 00:00:00"),
               Call("700003", "2008.01.03 00:00:00"), Call("700004", "2008.01.04 00:00:00"),
               Call("700005", "2008.01.05 00:00:00")});
    // A second handle opened exclusively stands for another copy of the program that holds the
    // table while this one starts.
    auto holder = std::make_unique<TDbf>();
    holder->SetFilePath(Dir());
    holder->SetTableName("Vostrel.dbf");
    holder->SetExclusive(true);
    holder->Open();
    // The file is read and patched on disk while the holder has it open, so the holder never sees
    // the changed count.
    std::string bytes = Read("Vostrel.dbf");
    bytes[4] = 2;
    Write("Vostrel.dbf", bytes);

    const LaterOpen open = GetParam();
    // Only the TryReopenYes case answers Yes; every other case declines the reopen.
    dialogs_.YesAnswer = open == LaterOpen::TryReopenYes;
    // Takes the place of the recorder's question hook; releasing the holder inside it means any
    // open that follows the question finds the table free.
    DialogHooks().AskYesNo = [this, &holder](const QString& text) {
        dialogs_.Questions << text;
        holder.reset(); // the holder ends before the answer
        return dialogs_.YesAnswer;
    };
    // For AddIndexes the holder is released as soon as the first error box shows, so the tag step
    // of the same start is the open that succeeds.
    if (open == LaterOpen::AddIndexes)
        DialogHooks().ErrorBox = [this, &holder](const QString& text) {
            dialogs_.Errors << text;
            holder.reset(); // the holder ends while the open's error is shown
        };
    TMainForm& form = Start();
    const QString inUse = "\nin use by another copy of the program";
    // AddIndexes sees only the open error; every other case also gets the AddIndex error, because
    // the holder is still there when the tags are added.
    const QStringList errors = open == LaterOpen::AddIndexes
        ? QStringList{"Error on Open DataBase!" + inUse}
        : QStringList{"Error on Open DataBase!" + inUse, "AddIndex Error" + inUse};
    // Only the first two errors are compared here, before the commands that could add more.
    EXPECT_EQ(dialogs_.Errors.mid(0, 2), errors);
    EXPECT_EQ(dialogs_.Questions, QStringList{"Try Reopen DataBase?"});
    // One of the hooks must have released the holder during the start.
    ASSERT_EQ(holder, nullptr);
    // Runs the case's own later open: index re-creation for IndexReCreation, and the re-open
    // command for every other case.
    const auto again = [&] {
        if (open == LaterOpen::IndexReCreation)
            form.mnDBIndexReCreateClick();
        else
            form.mnDBReOpenClick();
    };
    // In the two command cases the start's declined reopen left the table closed, so the command
    // is the first open that gets it.
    if (open == LaterOpen::ReOpenCommand || open == LaterOpen::IndexReCreation)
        again();

    EXPECT_EQ(dialogs_.Errors, errors);
    // Adding the tags opens the table only for their time.
    ASSERT_EQ(form.TableDet.Active(), open != LaterOpen::AddIndexes);
    const QStringList past =
        QDir(QString::fromStdString(Dir())).entryList({QStringLiteral("Vostrel-past-*.dbf")}, QDir::Files);
    ASSERT_EQ(past.count(), 1);
    ASSERT_EQ(dialogs_.Messages.count(), 1) << dialogs_.Messages.join('|').toStdString();
    EXPECT_TRUE(
        dialogs_.Messages[0].contains(QStringLiteral("3 records were written after the table's last record")))
        << dialogs_.Messages[0].toStdString();
    EXPECT_TRUE(dialogs_.Messages[0].contains(QString::fromStdString(Path(past[0].toStdString()))))
        << dialogs_.Messages[0].toStdString();

    // A second open of the same kind finds nothing left to move: still one message, no new error,
    // two records.
    again();
    EXPECT_EQ(dialogs_.Messages.count(), 1) << dialogs_.Messages.join('|').toStdString();
    EXPECT_EQ(dialogs_.Errors, errors);
    ASSERT_TRUE(form.TableDet.Active());
    EXPECT_EQ(form.TableDet.RecordCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Opens, RecordsPastTheCountAtALaterOpen,
                         ::testing::Values(LaterOpen::AddIndexes, LaterOpen::TryReopenYes,
                                           LaterOpen::ReOpenCommand, LaterOpen::IndexReCreation),
                         [](const ::testing::TestParamInfo<LaterOpen>& info) {
                             return LaterOpenName(info.param);
                         });

// Whichever command last found the table held by another copy, this copy writes none of the
// folder's files at exit: here a start that failed on a damaged table, and an index
// re-creation that then finds the mended table held.
TEST_F(MainFormTest, TheCommandThatFindsTheTableHeldLeavesTheFolderToItsHolder)
{
    MakeTable({Call("700001", "2008.01.01 00:00:00")});
    const std::string table = Read("Vostrel.dbf");
    // Text in place of the table makes the start fail and leaves the table closed.
    Write("Vostrel.dbf", "not a table");
    Write("Vostrel.dat", "700001\n");
    TMainForm& form = Start();
    ASSERT_FALSE(form.TableDet.Active());

    // The good bytes go back and a holder takes them exclusively, so the index re-creation finds
    // the mended table held.
    Write("Vostrel.dbf", table);
    TDbf holder;
    holder.SetFilePath(Dir());
    holder.SetTableName("Vostrel.dbf");
    holder.SetExclusive(true);
    holder.Open();
    // Maps every file name in the folder to its bytes.
    const auto files = [this] {
        std::map<std::string, std::string> bytes;
        for (const auto& entry : std::filesystem::directory_iterator(Dir()))
            bytes[entry.path().filename().string()] = Read(entry.path().filename().string());
        return bytes;
    };
    const auto before = files();
    dialogs_.Errors.clear();
    form.mnDBIndexReCreateClick();
    EXPECT_EQ(dialogs_.Errors, QStringList{"Error on Open DataBase!\nin use by another copy of the program"});
    EXPECT_FALSE(form.TableDet.Active());

    // What this copy would write differs from what the folder holds.
    form.Settings.ConfirmDelete = !form.Settings.ConfirmDelete;
    form.edFilterOwner->addItem(QStringLiteral("700999"));
    Stop();
    const auto after = files();
    QStringList changed;
    // Any new or changed file is collected; the size check also catches a file that was removed.
    for (const auto& [name, bytes] : after)
        if (!before.count(name) || before.at(name) != bytes)
            changed << QString::fromStdString(name);
    EXPECT_TRUE(changed.isEmpty()) << changed.join('|').toStdString();
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(MainFormTest, RestartTakesOwnerDateAndCountersFromTheFirstRecord)
{
    // The first record in file order is 700002 of 2008.03.15, which is neither the earliest date
    // nor the smallest owner.
    MakeTable({Call("700002", "2008.03.15 10:11:12"), Call("700001", "2008.01.02 08:00:00"),
               Call("700002", "2008.04.01 09:00:00")});
    // The combo takes the list file's order, whatever the records hold.
    Write("Vostrel.dat", "700001\n700002\n");

    TMainForm& form = Start();

    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(Items(form.edFilterOwner), QStringList({"700001", "700002"}));
    // The text comes from the first record in the table's order, not from the list.
    EXPECT_EQ(form.edFilterOwner->currentText(), "700002");
    // The begin date is the first record's date part; the end date stays today.
    EXPECT_EQ(form.dtpDateBegin->date(), QDate(2008, 3, 15));
    EXPECT_EQ(form.dtpDateEnd->date(), QDate::currentDate());
    // Three records in the table, and the current one is record 1.
    EXPECT_EQ(form.stRecCount->text(), "3");
    EXPECT_EQ(form.stRecNo->text(), "1");
    // Both tags are rebuilt on every start and hold all records.
    form.TableDet.SetIndexName("Owner");
    EXPECT_EQ(Owners(form.TableDet), (std::vector<std::string>{"700001", "700002", "700002"}));
}

TEST_F(MainFormTest, FirstRecordWithoutDateTimeSetsTheBeginDateTo2000)
{
    // An empty date/time on the first record gives the begin date 2000-01-01.
    MakeTable({Call("700001", "")});
    Write("Vostrel.dat", "700001\n");

    TMainForm& form = Start();

    EXPECT_EQ(form.dtpDateBegin->date(), QDate(2000, 1, 1));
    EXPECT_EQ(form.stRecCount->text(), "1");
}

TEST_F(MainFormTest, FirstRecordWithAnUnreadableDateKeepsTodayQuietly)
{
    // A date/time that cannot be read keeps today's date without an error box, while the owner and
    // count are still taken.
    MakeTable({Call("700001", "no date here")});
    Write("Vostrel.dat", "700001\n");

    TMainForm& form = Start();

    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(form.dtpDateBegin->date(), QDate::currentDate());
    EXPECT_EQ(form.edFilterOwner->currentText(), "700001");
    EXPECT_EQ(form.stRecCount->text(), "1");
}

TEST_F(MainFormTest, RecordsWithoutOwnerListLeaveComboAndCountersUntilReOpen)
{
    // With no Vostrel.dat, the start fills neither the combo nor the counters, even though the
    // table holds records.
    MakeTable({Call("700005", "2009.05.06 07:08:09"), Call("700006", "2009.06.01 00:00:00")});

    TMainForm& form = Start();

    EXPECT_EQ(form.edFilterOwner->count(), 0);
    EXPECT_EQ(form.edFilterOwner->currentText(), "");
    EXPECT_EQ(form.stRecCount->text(), "0");
    EXPECT_EQ(form.stRecNo->text(), "0");
    EXPECT_EQ(form.dtpDateBegin->date(), QDate::currentDate());

    // The re-open command fills them from the first record, as a start with an owner list does.
    form.mnDBReOpenClick();

    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(form.edFilterOwner->currentText(), "700005");
    EXPECT_EQ(form.dtpDateBegin->date(), QDate(2009, 5, 6));
    EXPECT_EQ(form.stRecCount->text(), "2");
    EXPECT_EQ(form.stRecNo->text(), "1");
}

// The bytes of one owner list file and the combo items they must give; name becomes the test's
// name.
struct OwnerListCase {
    const char* name;
    const char* content;
    QStringList items;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const OwnerListCase& c, std::ostream* os)
{
    *os << c.name;
}

class OwnerListLineEnds : public MainFormTest, public ::testing::WithParamInterface<OwnerListCase> {};

TEST_P(OwnerListLineEnds, EveryLineEndGivesTheSameOwners)
{
    Write("Vostrel.dat", GetParam().content);

    TMainForm& form = Start();

    EXPECT_EQ(Items(form.edFilterOwner), GetParam().items);
    // value(0) would give an empty string for an empty list; every case here has at least one
    // owner, and the first one becomes current.
    EXPECT_EQ(form.edFilterOwner->currentText(), GetParam().items.value(0));
}

// Every kind of line end splits lines the same way; an empty line between two ends stays as an
// empty owner.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnerListLineEnds,
    ::testing::Values(OwnerListCase{"Lf", "700001\n700002\n", {"700001", "700002"}},
                      OwnerListCase{"CrLf", "700001\r\n700002\r\n", {"700001", "700002"}},
                      OwnerListCase{"Cr", "700001\r700002\r", {"700001", "700002"}},
                      OwnerListCase{"NoFinalEnd", "700001\n700002", {"700001", "700002"}},
                      OwnerListCase{"Mixed", "700001\r\n700002\r700003\n", {"700001", "700002", "700003"}},
                      OwnerListCase{"EmptyLineKept", "700001\n\n700003\n", {"700001", "", "700003"}}),
    [](const ::testing::TestParamInfo<OwnerListCase>& info) { return std::string(info.param.name); });

TEST_F(MainFormTest, OwnerListIsWrittenAtExitFromTheComboItems)
{
    TMainForm& form = Start();
    // Added in this order and written at exit in combo order, with LF line ends.
    form.edFilterOwner->addItem("700002");
    form.edFilterOwner->addItem("700001");
    Stop();

    EXPECT_EQ(Read("Vostrel.dat"), "700002\n700001\n");
}

TEST_F(MainFormTest, OwnerListIsNotWrittenWhenTheComboIsEmpty)
{
    Start();
    Stop();
    EXPECT_FALSE(Exists("Vostrel.dat"));

    // A list file without lines gives an empty combo; the file stays as it was.
    Write("Vostrel.dat", "");
    Start();
    Stop();
    ASSERT_TRUE(Exists("Vostrel.dat"));
    EXPECT_EQ(Read("Vostrel.dat"), "");
}

TEST_F(MainFormTest, OwnerListSurvivesARestartUnchanged)
{
    // CRLF line ends that were read come back with LF only.
    Write("Vostrel.dat", "700009\r\n700001\r\n");
    Start();
    Stop();
    EXPECT_EQ(Read("Vostrel.dat"), "700009\n700001\n");
}

TEST_F(MainFormTest, OwnerListKeepsLinesThatAreNoUtf8ByteForByte)
{
    // A line typed in windows-1251 ("Мой") next to a number.
    Write("Vostrel.dat", "700001\n\xCC\xEE\xE9\n");
    // The line that is not UTF-8 shows decoded as windows-1251 and is written back as its original
    // bytes.
    TMainForm& form = Start();
    EXPECT_EQ(Items(form.edFilterOwner), QStringList({"700001", QString::fromUtf8("Мой")}));
    Stop();
    EXPECT_EQ(Read("Vostrel.dat"), "700001\n\xCC\xEE\xE9\n");
}

TEST_F(MainFormTest, LoadingAtStartShowsTheProgressWindowOnlyWithShowSplashAndReleasesIt)
{
    // Two records give the start a table to load while the progress window may be showing.
    MakeTable({Call("700001", "2008.01.01 00:00:00"), Call("700001", "2008.01.02 00:00:00")});
    // Runs with ShowSplash on and off; SCOPED_TRACE marks which run failed.
    for (const bool showSplash : {true, false}) {
        SCOPED_TRACE(showSplash ? "ShowSplash=1" : "ShowSplash=0");
        Write("settings.ini", std::string("[Settings]\nShowSplash=") + (showSplash ? "1" : "0") + "\n");
        // An owner list that cannot be read: its error box comes while the window is held.
        std::filesystem::remove_all(Path("Vostrel.dat"));
        std::filesystem::create_directories(Path("Vostrel.dat"));
        bool seen = false;
        QString counter1;
        // The hook looks at the progress window at the moment the error is shown and keeps its
        // first counter's text.
        DialogHooks().ErrorBox = [&](const QString& text) {
            EXPECT_EQ(text, "Error on Load Main DataBase!");
            seen = SplashForm != nullptr && SplashForm->isVisible();
            if (seen)
                counter1 = SplashForm->Counter1Text();
        };

        Start();

        EXPECT_EQ(seen, showSplash);
        if (showSplash) {
            EXPECT_EQ(counter1, "1 / 1");
        }
        // After the start the progress window is released in both runs.
        EXPECT_EQ(SplashForm, nullptr);
        Stop();
    }
}

// Whether the table file is cut short or replaced by garbage, and whether the reopen question is
// answered Yes.
struct DamagedTableCase {
    const char* name;
    bool truncate; // else garbage
    bool reopen;   // the answer to "Try Reopen DataBase?"
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DamagedTableCase& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedTableAtStart : public MainFormTest, public ::testing::WithParamInterface<DamagedTableCase> {};

TEST_P(DamagedTableAtStart, ShowsTheErrorAndLeavesTheFileUntouched)
{
    if (GetParam().truncate) {
        MakeTable({Call("700001", "2008.01.01 00:00:00"), Call("700001", "2008.01.02 00:00:00")});
        // Cutting 100 bytes from 417 + 2 * 339 + 1 = 1096 leaves 996, so the file ends inside the
        // second record, which starts at byte 756, and is shorter than its header says.
        std::filesystem::resize_file(Path("Vostrel.dbf"), std::filesystem::file_size(Path("Vostrel.dbf")) - 100);
    } else {
        // 400 bytes of 'x' fill the place of a header, so no field layout can be read.
        Write("Vostrel.dbf", std::string(400, 'x') + "this is no dBase table\n");
    }
    Write("Vostrel.dat", "700001\n");
    const std::string before = Read("Vostrel.dbf");
    dialogs_.YesAnswer = GetParam().reopen;

    TMainForm& form = Start();

    // The reasons differ with the damage, so only the lines before them are compared.
    EXPECT_TRUE(WithoutReasons(dialogs_.Errors).contains("Error on Open DataBase!"))
        << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(dialogs_.Questions, QStringList({"Try Reopen DataBase?"}));
    // A reopen that is tried must fail with its own error, since the file is still damaged.
    if (GetParam().reopen) {
        EXPECT_TRUE(WithoutReasons(dialogs_.Errors).contains("Error on Re-Open DataBase!"));
    }
    EXPECT_FALSE(form.TableDet.Active());
    // The owner list still loads; the counters stay as they were.
    EXPECT_EQ(form.edFilterOwner->currentText(), "700001");
    EXPECT_EQ(form.stRecCount->text(), "0");

    // Delete on the grid while the table is closed must neither fail nor change the file.
    form.dbgDetalizKeyUp(Qt::Key_Delete); // nothing to delete, no failure
    Stop();
    // Neither the failed open, nor the reopen, nor the close may change the damaged file.
    EXPECT_EQ(Read("Vostrel.dbf"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedTableAtStart,
    ::testing::Values(DamagedTableCase{"Garbage", false, false}, DamagedTableCase{"GarbageReopen", false, true},
                      DamagedTableCase{"Truncated", true, false}, DamagedTableCase{"TruncatedReopen", true, true}),
    [](const ::testing::TestParamInfo<DamagedTableCase>& info) { return std::string(info.param.name); });

TEST_F(MainFormTest, DeleteKeyOnTheGridDeletesTheCurrentRecordOnly)
{
    MakeTable({Call("700001", "2008.01.01 00:00:00"), Call("700002", "2008.01.02 00:00:00"),
               Call("700003", "2008.01.03 00:00:00")});
    Write("Vostrel.dat", "700001\n");
    TMainForm& form = Start();
    // The start leaves the table on record 1, and the grid marks row 0.
    ASSERT_EQ(form.TableDet.RecNo(), 1);
    // The grid marks the table's current record.
    EXPECT_EQ(form.dbgDetaliz->currentIndex().row(), 0);

    // Keys other than Delete delete nothing.
    form.dbgDetalizKeyUp(Qt::Key_A);
    form.dbgDetalizKeyUp(Qt::Key_Backspace);
    EXPECT_EQ(form.TableDet.VisibleCount(), 3);

    // A key pressed and released on the grid reaches the handler.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Sending a real press and release checks that the grid's key handling reaches the form's
    // key-up handler.
    QCoreApplication::sendEvent(form.dbgDetaliz, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(form.dbgDetaliz, &release);

    // No confirmation is asked before the record is deleted.
    EXPECT_TRUE(dialogs_.Questions.isEmpty());
    // The visible count drops to two while the record count label stays as it was.
    EXPECT_EQ(form.TableDet.VisibleCount(), 2);
    EXPECT_EQ(form.stRecCount->text(), "3"); // the counters are not updated
    form.TableDet.SetIndexName("");
    EXPECT_EQ(Owners(form.TableDet), (std::vector<std::string>{"700002", "700003"}));

    // The row the user makes current in the grid is the one deleted.
    form.RefreshGrid();
    // Row 1 of the refreshed grid is 700003; making it current makes it the record that is
    // deleted.
    form.dbgDetaliz->setCurrentIndex(form.DataSource->index(1, 2));
    form.dbgDetalizKeyUp(Qt::Key_Delete);
    EXPECT_EQ(Owners(form.TableDet), (std::vector<std::string>{"700002"}));

    Stop();
    // After a restart only 700002 is left, so both deletions reached the file.
    TMainForm& again = Start();
    again.TableDet.SetIndexName("");
    EXPECT_EQ(Owners(again.TableDet), (std::vector<std::string>{"700002"}));
}

TEST_F(MainFormTest, DeleteKeyOnAnEmptyTableDoesNothing)
{
    TMainForm& form = Start();
    form.dbgDetalizKeyUp(Qt::Key_Delete);
    EXPECT_EQ(form.TableDet.RecordCount(), 0);
    EXPECT_TRUE(dialogs_.Errors.isEmpty());
}

TEST_F(MainFormTest, CellClickShowsTheCurrentRecordNumber)
{
    MakeTable({Call("700001", "2008.01.01 00:00:00"), Call("700002", "2008.01.02 00:00:00")});
    TMainForm& form = Start();
    form.TableDet.SetIndexName("");
    // Refreshed in file order, so grid row 1 is record 2; the click copies the table's record
    // number into stRecNo.
    form.RefreshGrid();
    const QModelIndex second = form.dbgDetaliz->model()->index(1, 0);
    form.dbgDetaliz->setCurrentIndex(second);
    form.dbgDetalizCellClick(second);
    EXPECT_EQ(form.stRecNo->text(), "2");
}

TEST_F(MainFormTest, ActivationWorksOnlyOnce)
{
    Write("Vostrel.dat", "700001\n");
    TMainForm& form = Start();
    // The list file is changed after the start, so the check shows the second activation does not
    // load the list again.
    Write("Vostrel.dat", "700002\n700003\n");
    form.FormActivate();
    EXPECT_EQ(Items(form.edFilterOwner), QStringList({"700001"}));
}

TEST_F(MainFormTest, ResizeKeepsTheMinimumHeightAndTheCountersAtTheRightEnd)
{
    TMainForm& form = Start();
    form.show();
    QApplication::processEvents();

    // A height of 300 is below the minimum: FormResize raises it to 510 and keeps the width of
    // 700.
    form.resize(700, 300);
    form.FormResize();
    QApplication::processEvents();
    EXPECT_EQ(form.height(), 510);
    EXPECT_EQ(form.width(), 700);

    form.resize(640, 600);
    QApplication::processEvents();
    form.FormResize();
    EXPECT_EQ(form.height(), 600);
    // The counters sit 107 and 53 pixels left of the panel's right edge.
    EXPECT_EQ(form.stRecCount->x(), form.Panel->width() - 107);
    EXPECT_EQ(form.stRecNo->x(), form.Panel->width() - 53);
    // The statistic list starts 22 pixels below the logo and ends 22 pixels above the bottom of
    // the group box.
    EXPECT_EQ(form.lvStat->y(), form.imgVostrelLogo->y() + 22);
    EXPECT_EQ(form.lvStat->height(), form.gbControl->height() - form.lvStat->y() - 22);
    form.hide();
}

TEST_F(MainFormTest, GridTakesItsHeightAndTheFilterViewTheRest)
{
    TMainForm& form = Start();
    form.show();
    QApplication::processEvents();
    // The grid starts 160 pixels high and the filter view takes the rest.
    EXPECT_EQ(form.dbgDetaliz->height(), 160);
    const int filterHeight = form.lvFilter->height();
    EXPECT_GT(filterHeight, 100);

    // 100 more pixels of window height all go to the filter view, and the grid keeps 160.
    form.resize(form.width(), 610);
    QApplication::processEvents();
    EXPECT_EQ(form.dbgDetaliz->height(), 160);
    EXPECT_EQ(form.lvFilter->height(), filterHeight + 100);
    form.hide();
}

TEST_F(MainFormTest, GridHeightTheWindowCannotHoldKeepsTheWindowSize)
{
    // A stored grid height far beyond the window cannot resize the window, which stays 800 x 510;
    // the stored value is still written back unchanged.
    Write("settings.ini", "[Window]\nDetalizHeight=100000\n");
    TMainForm& form = Start();
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.size(), QSize(800, 510));
    EXPECT_LT(form.dbgDetaliz->height(), 510);
    form.hide();
    Stop();
    EXPECT_NE(Read("settings.ini").find("DetalizHeight=100000\n"), std::string::npos);
}

TEST_F(MainFormTest, CountsRowHeightFollowsFontSizeAndItsSetting)
{
    // Each case pairs settings text with the expected counts row height: 36 by default and for
    // font size 6, 42 for size 10, and CountsHeight takes the place of the computed height only
    // together with SetCountsHeight.
    const struct {
        const char* settings;
        int height;
    } cases[] = {
        {"", 36},
        {"FontSize=10\n", 42},
        {"FontSize=6\n", 36},
        {"FontSize=10\nSetCountsHeight=1\nCountsHeight=50\n", 50},
    };
    for (const auto& entry : cases) {
        Write("settings.ini", std::string("[Settings]\n") + entry.settings);
        TMainForm& form = Start();
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.CountsRowHeight(), entry.height) << entry.settings;
        EXPECT_EQ(form.lvCounts->height(), entry.height) << entry.settings;
        form.hide();
        Stop();
    }
}

TEST_F(MainFormTest, HiddenMenuItemsNeverShow)
{
    TMainForm& form = Start();
    form.show();
    QApplication::processEvents();
    // Items that must stay hidden after the window is shown.
    for (QAction* item : {form.mnDBFields, form.mnDBReCreate, form.mnDBReOpen, form.mnDBIndexReCreate,
                          form.mnLine21, form.mnSetupBDE})
        EXPECT_FALSE(item->isVisible()) << item->objectName().toStdString();
    // mnSetupBDE is disabled as well, while mnLoadOldDetalizationBase is shown.
    EXPECT_FALSE(form.mnSetupBDE->isEnabled());
    EXPECT_TRUE(form.mnLoadOldDetalizationBase->isVisible());
    form.hide();
}

TEST_F(MainFormTest, MenusCarryTheirCaptionsAndShortcuts)
{
    TMainForm& form = Start();
    // In a Qt action text "&&" stands for one literal ampersand, and "&S" marks S as the mnemonic.
    const struct {
        QAction* item;
        const char* caption;
        QKeySequence shortcut;
    } items[] = {
        {form.mnAddDetalization, "Add Detalization...", QKeySequence(Qt::Key_F3)},
        {form.mnShowMonthSummary, "Show Month Summary...", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {form.mnLoadFiltered, "Load Filtered...", QKeySequence(Qt::CTRL | Qt::Key_F3)},
        {form.mnSaveFiltered, "Save Filtered...", QKeySequence(Qt::CTRL | Qt::Key_F2)},
        {form.mnPrintFilter, "Print Filtered...", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {form.mnPrintFilterStat, "Print Filtered Statistic...", QKeySequence()},
        {form.mnExit, "Exit", QKeySequence()},
        {form.mnToCountAndFindMaxActivity, "To Count && Find Max Activity", QKeySequence()},
        {form.mnToCountAndFindMaxActivityFilter, "To Count && Find Max Activity in Filter", QKeySequence()},
        {form.mnSettings, "&Settings...", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {form.mnDBIndexReCreate, "DB-Index Re-Create", QKeySequence()},
        {form.mnAddPhoneNumberToFilterNumber, "Add Phone Number To Filter Number", QKeySequence()},
        {form.mnPhoneNumberToClipboard, "Phone Number To Clipboard", QKeySequence()},
    };
    for (const auto& entry : items) {
        EXPECT_EQ(entry.item->text(), QString::fromLatin1(entry.caption));
        EXPECT_EQ(entry.item->shortcut(), entry.shortcut) << entry.caption;
    }
    // Action counts per menu; QMenu::actions lists separators as actions too.
    EXPECT_EQ(form.mnFile->actions().size(), 10);
    EXPECT_EQ(form.mnAbonents->actions().size(), 16);
    EXPECT_EQ(form.mnService->actions().size(), 10);
    EXPECT_EQ(form.mnQuestion->actions().size(), 2);
    // The pop-up menu holds just the two phone number commands, in this order.
    EXPECT_EQ(form.pMenu->actions(),
              QList<QAction*>({form.mnAddPhoneNumberToFilterNumber, form.mnPhoneNumberToClipboard}));
}

TEST_F(MainFormTest, ExitClosesTheWindowAndWritesTheSettings)
{
    TMainForm& form = Start();
    form.show();
    QApplication::processEvents();
    // Exit hides the window, writes the settings and closes the table.
    form.mnExitClick();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(Exists("settings.ini"));
    EXPECT_FALSE(form.TableDet.Active());
}

TEST_F(MainFormTest, SettingsWrittenAtFirstCloseReadBackUnchanged)
{
    Start();
    Stop();
    const std::string first = Read("settings.ini");
    ASSERT_FALSE(first.empty());
    // The file begins with the [Window] section and uses LF line ends only.
    EXPECT_EQ(first.rfind("[Window]\n", 0), 0u) << first;
    EXPECT_EQ(first.find('\r'), std::string::npos);
    // Defaults written at the first close, sampled from several sections.
    for (const char* line :
         {"MainWindowState=Normal\n", "MainHeight=510\n", "MainWidth=800\n", "DetalizHeight=160\n",
          "ListViewCol_01=112\n", "ListViewStatCol_3=44\n", "DB_Type=dbf\n", "Owner_Field=12\n", "Null=1\n",
          "CallsID=1#2#G#m#M\n", "CountFilterStatistic=1\n", "FontSize=8\n"})
        EXPECT_NE(first.find(line), std::string::npos) << line;

    Start();
    Stop();
    // A second start and stop read them and write them back byte for byte.
    EXPECT_EQ(Read("settings.ini"), first);
}

TEST_F(MainFormTest, WindowStateReachesTheNextStart)
{
    TMainForm& form = Start();
    // Size, filter checks, edit texts and column widths are changed before closing, to be read
    // back at the next start.
    form.resize(900, 600);
    form.chkbFilterOwner->setChecked(true);
    form.chkbFilterNull->setChecked(false);
    form.cbFilterOperCode->setEditText("916");
    form.cbFilterCode->setEditText("voice");
    form.lvFilter->setColumnWidth(3, 77);
    form.lvStat->setColumnWidth(0, 66);
    Stop();

    TMainForm& again = Start();
    EXPECT_EQ(again.size(), QSize(900, 600));
    EXPECT_TRUE(again.chkbFilterOwner->isChecked());
    EXPECT_FALSE(again.chkbFilterNull->isChecked());
    EXPECT_EQ(again.cbFilterOperCode->currentText(), "916");
    EXPECT_EQ(again.cbFilterCode->currentText(), "voice");
    EXPECT_EQ(again.lvFilter->columnWidth(3), 77);
    // The counts view takes the filter view's column widths.
    EXPECT_EQ(again.lvCounts->columnWidth(3), 77);
    EXPECT_EQ(again.lvStat->columnWidth(0), 66);
    // The grid's titles and widths follow the filter view's columns.
    EXPECT_EQ(again.dbgDetaliz->columnWidth(3), 76);
    EXPECT_EQ(again.dbgDetaliz->columnWidth(0), again.lvFilter->columnWidth(0) - 12);
    EXPECT_EQ(again.dbgDetaliz->model()->headerData(1, Qt::Horizontal).toString(), "Date / Time");
    for (int column = 0; column < 12; ++column) {
        // The date/time, abonent and roaming columns are left-aligned; the other nine are
        // right-aligned.
        const bool left = column == 1 || column == 3 || column == 11;
        EXPECT_EQ(again.DataSource->ColumnAlignment(column) & Qt::AlignHorizontal_Mask,
                  left ? Qt::AlignLeft : Qt::AlignRight)
            << column;
    }
    EXPECT_EQ(again.dbgDetaliz->model()->headerData(6, Qt::Horizontal).toString(), "Sec");
}

TEST_F(MainFormTest, MaximizedWindowIsWrittenAsMaximizedAndComesBackSo)
{
    TMainForm& form = Start();
    form.showMaximized();
    QApplication::processEvents();
    Stop();
    EXPECT_NE(Read("settings.ini").find("MainWindowState=Maximized\n"), std::string::npos);

    TMainForm& again = Start();
    EXPECT_TRUE(again.windowState().testFlag(Qt::WindowMaximized));
}

// A MainWindowState value and whether it must maximize the window.
struct WindowStateCase {
    const char* name;
    const char* state;
    bool maximized;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const WindowStateCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowStateSetting : public MainFormTest, public ::testing::WithParamInterface<WindowStateCase> {};

// Only the exact word "Maximized" maximizes; "maximized" and "Minimized" leave the stored 840 x
// 620 size.
TEST_P(WindowStateSetting, OnlyTheExactWordsChangeTheState)
{
    Write("settings.ini",
          std::string("[Window]\nMainWindowState=") + GetParam().state + "\nMainHeight=620\nMainWidth=840\n");
    TMainForm& form = Start();
    EXPECT_EQ(form.windowState().testFlag(Qt::WindowMaximized), GetParam().maximized);
    if (!GetParam().maximized) {
        EXPECT_EQ(form.size(), QSize(840, 620));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowStateSetting,
                         ::testing::Values(WindowStateCase{"Normal", "Normal", false},
                                           WindowStateCase{"Maximized", "Maximized", true},
                                           WindowStateCase{"LowerCase", "maximized", false},
                                           WindowStateCase{"Other", "Minimized", false}),
                         [](const ::testing::TestParamInfo<WindowStateCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MainFormTest, StatisticOffHidesTheListAndDisablesItsItems)
{
    // With the statistic off, the AddFilterStatisticOnPrint=1 read from the file is turned off and
    // written back as 0.
    Write("settings.ini",
          "[Settings]\nCountFilterStatistic=0\nAddFilterStatisticOnPrint=1\n"
          "[Datas]\nTypes=types text\nCodes=codes text\n");
    TMainForm& form = Start();

    EXPECT_TRUE(form.lvStat->isHidden());
    EXPECT_FALSE(form.mnPrintFilterStat->isEnabled());
    EXPECT_FALSE(form.mnCountFilterStatistic->isEnabled());
    EXPECT_FALSE(form.lType->isHidden());
    EXPECT_FALSE(form.lCode->isHidden());
    EXPECT_FALSE(form.Settings.AddFilterStatisticOnPrint);
    EXPECT_EQ(form.lType->text(), "types text");
    EXPECT_EQ(form.lCode->text(), "codes text");
    // The type label is 188 x 190 and 8 pixels below the logo; the code label starts 198 pixels
    // below the type label.
    EXPECT_EQ(form.lType->size(), QSize(188, 190));
    EXPECT_EQ(form.lCode->y(), form.lType->y() + 198);
    EXPECT_EQ(form.lType->y(), form.imgVostrelLogo->y() + form.imgVostrelLogo->height() + 8);

    Stop();
    EXPECT_NE(Read("settings.ini").find("AddFilterStatisticOnPrint=0\n"), std::string::npos);
}

TEST_F(MainFormTest, StatisticOnByDefaultShowsTheList)
{
    TMainForm& form = Start();
    EXPECT_FALSE(form.lvStat->isHidden());
    EXPECT_TRUE(form.mnPrintFilterStat->isEnabled());
    EXPECT_TRUE(form.mnCountFilterStatistic->isEnabled());
    EXPECT_TRUE(form.lType->isHidden());
    EXPECT_TRUE(form.lCode->isHidden());
}

TEST_F(MainFormTest, LabelTextsFromTheSettingsShowAsPlainText)
{
    // Markup in the label setting must show literally, not as rich text.
    Write("settings.ini", "[Settings]\nCountFilterStatistic=0\n[Datas]\nTypes=<b>bold</b>\n");
    TMainForm& form = Start();
    EXPECT_EQ(form.lType->textFormat(), Qt::PlainText);
    EXPECT_EQ(form.lType->text(), "<b>bold</b>");
}

TEST_F(MainFormTest, OperatorCodesFillTheirComboAndKeepTheStoredText)
{
    // CRLF lines; the blank one stays an empty item.
    Write("opercode.dat", "916\r\n\r\n926\r\n");
    // A stored OperCodeID that is not among the items stays the combo's text.
    Write("settings.ini", "[Filter]\nOperCodeID=903\n");
    TMainForm& form = Start();
    EXPECT_EQ(Items(form.cbFilterOperCode), QStringList({"916", "", "926"}));
    EXPECT_EQ(form.cbFilterOperCode->currentText(), "903");
}

TEST_F(MainFormTest, Windows1251OperatorCodesShowDecodedAndKeepTheirBytes)
{
    const std::string mts1251 = "\xCC\xD2\xD1"; // МТС
    Write("opercode.dat", "916\n" + mts1251 + "\n");
    TMainForm& form = Start();
    EXPECT_EQ(Items(form.cbFilterOperCode), QStringList({"916", QString::fromUtf8("МТС")}));
    form.cbFilterOperCode->setCurrentIndex(1);
    // An item chosen from the list gives back the bytes stored for it, not its decoded text.
    EXPECT_EQ(form.OperCodeText(), mts1251);
    Stop();
    // Those bytes go into settings.ini unchanged and come back as the decoded text at the next
    // start.
    EXPECT_NE(Read("settings.ini").find("OperCodeID=" + mts1251 + "\n"), std::string::npos);
    TMainForm& again = Start();
    EXPECT_EQ(again.cbFilterOperCode->currentText(), QString::fromUtf8("МТС"));
    // A typed text is taken as typed.
    again.cbFilterOperCode->setEditText(QString::fromUtf8("Мега"));
    EXPECT_EQ(again.OperCodeText(), "Мега");
}

TEST_F(MainFormTest, StoredColumnWidthsAreWrittenBackAsRead)
{
    // Stored widths, negative and zero ones included, are kept as read unless the user changes
    // them.
    Write("settings.ini",
          "[Window]\nListViewCol_00=5\nListViewCol_01=-5\nListViewCol_02=0\nListViewCol_03=300\n"
          "ListViewStatCol_0=3\nListViewStatCol_1=-1\n");
    TMainForm& form = Start();
    EXPECT_EQ(form.lvFilter->columnWidth(0), 5);
    // A stored width of -5 shows as 0 but is written back as -5.
    EXPECT_EQ(form.lvFilter->columnWidth(1), 0);
    form.lvFilter->setColumnWidth(2, 44); // the user's own change is kept
    Stop();
    const std::string ini = Read("settings.ini");
    for (const char* line : {"ListViewCol_00=5\n", "ListViewCol_01=-5\n", "ListViewCol_02=44\n",
                             "ListViewCol_03=300\n", "ListViewStatCol_0=3\n", "ListViewStatCol_1=-1\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
}

TEST_F(MainFormTest, AWindowMinimizedFromMaximizedIsSavedAsNormal)
{
    // Any state that includes minimized is saved as Normal, even when maximized is set as well.
    const struct {
        Qt::WindowStates state;
        const char* saved;
    } cases[] = {
        {Qt::WindowMaximized, "Maximized"},
        {Qt::WindowMaximized | Qt::WindowMinimized, "Normal"},
        {Qt::WindowMinimized, "Normal"},
        {Qt::WindowNoState, "Normal"},
    };
    for (const auto& c : cases) {
        TMainForm& form = Start();
        form.setWindowState(c.state);
        Stop();
        EXPECT_NE(Read("settings.ini").find(std::string("MainWindowState=") + c.saved + "\n"), std::string::npos)
            << c.saved << " " << int(c.state);
    }
}

TEST_F(MainFormTest, TableFileTakesTheSafeExtension)
{
    // The setting names the table file's extension; the index file keeps .mdx.
    Write("settings.ini", "[DB]\nDB_Type=txt\n");
    Start();
    EXPECT_TRUE(Exists("Vostrel.txt"));
    EXPECT_TRUE(Exists("Vostrel.mdx"));
    EXPECT_FALSE(Exists("Vostrel.dbf"));
    Stop();

    // A type with a path in it is not used as an extension, so the table falls back to .dbf and no
    // file is made outside the folder.
    Write("settings.ini", "[DB]\nDB_Type=../escape\n");
    Start();
    EXPECT_TRUE(Exists("Vostrel.dbf"));
    EXPECT_FALSE(std::filesystem::exists(Dir() + "../escape"));
}

TEST_F(MainFormTest, ARefusedTableTypeIsSaidOnceAndKeptInTheSettings)
{
    // "mdx" would make the table and its index one file, "dat" the table and the owner list.
    for (const std::string dbType : {"mdx", "dat"}) {
        Write("settings.ini", "[DB]\nDB_Type=" + dbType + "\n");
        dialogs_.Messages.clear();
        TMainForm& form = Start();
        form.edFilterOwner->addItem(QStringLiteral("700001"));
        // A committed record and an owner show that the table and the owner list end up in
        // separate files.
        AddRecord(form.TableDet,
                  {"700001", "2008.01.01 00:00:00", "911", "", "", "", "1", "1", "1", "0", "1", ""});
        form.TableDet.Commit();
        EXPECT_EQ(dialogs_.Messages.count(), 1) << dialogs_.Messages.join('|').toStdString();
        EXPECT_TRUE(dialogs_.Messages.value(0).contains(QString::fromStdString("\"" + dbType + "\"")));
        EXPECT_TRUE(dialogs_.Messages.value(0).contains(QStringLiteral("\"dbf\"")));
        EXPECT_TRUE(Exists("Vostrel.dbf"));
        Stop();
        EXPECT_NE(Read("settings.ini").find("DB_Type=" + dbType), std::string::npos);
        EXPECT_EQ(Read("Vostrel.dat"), "700001\n");
        TDbf table;
        table.SetFilePath(Dir());
        table.SetTableName("Vostrel.dbf");
        table.Open();
        EXPECT_GE(table.RecordCount(), 1);
        table.Close();
        // Both files are removed so the next type starts with an empty folder.
        std::filesystem::remove(Path("Vostrel.dbf"));
        std::filesystem::remove(Path("Vostrel.dat"));
    }
    // A usable type says nothing.
    Write("settings.ini", "[DB]\nDB_Type=db_2009\n");
    dialogs_.Messages.clear();
    Start();
    EXPECT_TRUE(dialogs_.Messages.isEmpty());
    EXPECT_TRUE(Exists("Vostrel.db_2009"));
}

TEST_F(MainFormTest, ChangingTheTableTypeStartsANewTableAndLeavesTheOldOne)
{
    MakeTable({Call("700002", "2008.01.02 00:00:00"), Call("700001", "2008.01.01 00:00:00")});
    const std::string oldTable = Read("Vostrel.dbf");

    Write("settings.ini", "[DB]\nDB_Type=txt\n");
    // Under the txt type the table starts empty and its Owner tag lists nothing, while the dbf
    // file stays byte for byte.
    TMainForm& other = Start();
    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(other.TableDet.RecordCount(), 0);
    other.TableDet.SetIndexName("Owner");
    EXPECT_TRUE(Owners(other.TableDet).empty());
    Stop();
    EXPECT_EQ(Read("Vostrel.dbf"), oldTable);

    // Back to the first table: the shared index file is rebuilt for it.
    Write("settings.ini", "[DB]\nDB_Type=dbf\n");
    // Both types share Vostrel.mdx, so switching back rebuilds it for the dbf table.
    TMainForm& first = Start();
    first.TableDet.SetIndexName("Owner");
    EXPECT_EQ(Owners(first.TableDet), (std::vector<std::string>{"700001", "700002"}));
}

TEST_F(MainFormTest, WidthsNoFieldCanHoldFailTheCreationWithTheMessage)
{
    // A width of 300 is above the 254 a field may have, so the creation fails before any table
    // file is made.
    Write("settings.ini", "[DB]\nAbonent_Field=300\n");
    // Declining the reopen leaves the table closed.
    dialogs_.YesAnswer = false;
    TMainForm& form = Start();
    ASSERT_FALSE(dialogs_.Errors.isEmpty());
    // The first error keeps its CRLF inside the text; its last line names the field and the width.
    EXPECT_EQ(WithoutReasons(dialogs_.Errors).first(),
              "Error on Check DataBase and Index File!\r\n"
              "(Create DataBase and Index in not exists!)");
    EXPECT_TRUE(dialogs_.Errors.first().endsWith("\nThe width 300 of the field Abonent is not between 1 and 254"))
        << dialogs_.Errors.first().toStdString();
    EXPECT_EQ(dialogs_.Questions, QStringList({"Try Reopen DataBase?"}));
    EXPECT_FALSE(form.TableDet.Active());
    EXPECT_FALSE(Exists("Vostrel.dbf"));
}

TEST_F(MainFormTest, IndexReCreateKeepsTheRecordsAndRenamesNothing)
{
    MakeTable({Call("700002", "2008.01.02 00:00:00"), Call("700001", "2008.01.01 00:00:00")});
    TMainForm& form = Start();
    // The folder listing before the re-creation, which must be the same afterwards.
    const auto filesBefore = QDir(dir_.path()).entryList(QDir::Files);

    form.mnDBIndexReCreateClick();
    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), filesBefore);
    ASSERT_TRUE(form.TableDet.Active());
    form.TableDet.SetIndexName("Owner");
    EXPECT_EQ(Owners(form.TableDet), (std::vector<std::string>{"700001", "700002"}));

    // Without an index file the table file stays where it is and a new index is written.
    form.TableDet.Close();
    std::filesystem::remove(Path("Vostrel.mdx"));
    // The table file's bytes, which the re-creation must leave unchanged.
    const std::string data = Read("Vostrel.dbf");
    form.mnDBIndexReCreateClick();
    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_TRUE(Exists("Vostrel.mdx"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), filesBefore);
    EXPECT_EQ(Read("Vostrel.dbf"), data);
    ASSERT_TRUE(form.TableDet.Active());
    form.TableDet.SetIndexName("DateTime");
    EXPECT_EQ(Owners(form.TableDet), (std::vector<std::string>{"700001", "700002"}));
}

TEST_F(MainFormTest, IndexReCreateOnADamagedTableReportsAndKeepsItsFile)
{
    Write("Vostrel.dbf", std::string(400, 'x') + "this is no dBase table\n");
    const std::string before = Read("Vostrel.dbf");
    TMainForm& form = Start();
    // The index is removed after the failed start, so the re-creation must try to build it and
    // fails on the table.
    std::filesystem::remove(Path("Vostrel.mdx"));
    dialogs_.Errors.clear();

    form.mnDBIndexReCreateClick();

    EXPECT_EQ(WithoutReasons(dialogs_.Errors), QStringList({"Error on Open DataBase!"}));
    EXPECT_EQ(Read("Vostrel.dbf"), before);
    // No other file takes a table's name.
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files))
        EXPECT_FALSE(name.startsWith("Vostrel") && name.endsWith(".dbf") && name != "Vostrel.dbf")
            << name.toStdString();
    // The grid's data source stays enabled after the failure.
    EXPECT_TRUE(form.DataSource->Enabled());
}

// While it lives, a process run as root (as CI runs) is an ordinary user: "nobody", who
// may not write into a folder of mode 555 as root may. The saved user id stays root's, so
// that root's ids come back at its end. A process that is not root stays as it is.
class OrdinaryUser {
public:
    // 65534 serves as the ordinary user's id and group id.
    static constexpr uid_t kNobody = 65534;

    OrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        // The first getgroups call gives the number of groups and the second fills them in; max
        // with 0 keeps a failed call's -1 from becoming a huge size.
        groups_.resize(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
        groups_.resize(
            static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups_.size()), groups_.data()), 0)));
        // Set before the switch, so the destructor tries to restore root even when one of the
        // steps failed.
        switched_ = true;
        // Groups and the group id change before the user id, because once the user id leaves root
        // the process can no longer change either; the saved ids of 0 are what make the return
        // possible.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, 0) != 0
            || ::setresuid(kNobody, kNobody, 0) != 0)
            error_ = errno;
    }
    ~OrdinaryUser()
    {
        if (!switched_)
            return;
        // The user id goes back to root first, since only root may then reset the group id and the
        // groups.
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0
            || ::setgroups(groups_.size(), groups_.data()) != 0)
            ADD_FAILURE() << "root's ids did not come back: " << std::strerror(errno);
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // Why this process could not become the ordinary user; empty when it is one.
    std::string Failure() const { return error_ != 0 ? std::strerror(error_) : std::string(); }

    // As root, gives the folder and what it holds to the ordinary user, as a user's own
    // data folder is.
    static void GiveFolder(const std::string& dir)
    {
        // A user that is not root already owns its folder, so nothing is changed.
        if (::geteuid() != 0)
            return;
        ::chown(dir.c_str(), kNobody, kNobody);
        // lchown changes the owner of a link itself, not the file it points to.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            ::lchown(entry.path().c_str(), kNobody, kNobody);
    }

private:
    // The supplementary groups root had, restored in the destructor.
    std::vector<gid_t> groups_;
    // Whether the constructor tried to switch, which only happens for root.
    bool switched_ = false;
    // errno of the first failed switch step, 0 when all of them succeeded.
    int error_ = 0;
};

// The re-creation when the index cannot be written: the table file keeps its name and its
// bytes, the table stays open with every record, and the failure is said with its reason.
enum class IndexReCreateObstacle { DanglingIndexLink, ReadOnlyFolder };

class IndexReCreateCannotWrite : public MainFormTest,
                                 public ::testing::WithParamInterface<IndexReCreateObstacle> {};

TEST_P(IndexReCreateCannotWrite, KeepsTheTableFileUnderItsNameAndTheTableOpen)
{
    std::vector<Record> records;
    // Fifty records over seven owners (700010 to 700016) and nine dates, so the Owner tag has a
    // real order to check.
    for (int i = 0; i < 50; ++i)
        records.push_back(Call("7000" + std::to_string(10 + i % 7),
                               "2008.02.0" + std::to_string(1 + i % 9) + " 00:00:00",
                               "91600" + std::to_string(10000 + i)));
    MakeTable(records);
    const bool link = GetParam() == IndexReCreateObstacle::DanglingIndexLink;
    if (link) {
        std::filesystem::remove(Path("Vostrel.mdx"));
        // A dangling link in the index's place: the name exists, but no index can be opened or
        // created through it.
        std::filesystem::create_symlink("no-such-folder/Vostrel.mdx", Path("Vostrel.mdx"));
    }
    const std::string before = Read("Vostrel.dbf");
    TMainForm& form = Start();
    std::optional<OrdinaryUser> user;
    if (!link) {
        // No index file and a folder that takes no new file: the index has nowhere to go.
        form.TableDet.Close();
        std::filesystem::remove(Path("Vostrel.mdx"));
        OrdinaryUser::GiveFolder(Dir());
        std::filesystem::permissions(Dir(),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // From here on the process runs as the ordinary user; resetting the optional brings root
        // back.
        user.emplace();
        ASSERT_EQ(user->Failure(), "") << "root could not become an ordinary user";
        // Where the folder is still writable, the read-only case cannot be built, so root and the
        // folder's mode are restored and the test is skipped.
        if (::access(Dir().c_str(), W_OK) == 0) {
            user.reset();
            std::filesystem::permissions(Dir(), std::filesystem::perms::owner_all);
            GTEST_SKIP() << "a read-only folder is writable to this user";
        }
    }
    // Files and system entries, compared before and after the command.
    const QStringList files = QDir(dir_.path()).entryList(QDir::Files | QDir::System);
    dialogs_.Errors.clear();

    form.mnDBIndexReCreateClick();

    // Root and a writable folder come back before any assertion can end the test early.
    user.reset();
    std::filesystem::permissions(Dir(), std::filesystem::perms::owner_all);
    ASSERT_EQ(dialogs_.Errors.size(), 1) << dialogs_.Errors.join('|').toStdString();
    EXPECT_TRUE(dialogs_.Errors[0].startsWith("Index not Re-Created or Not Write to Disk\n"))
        << dialogs_.Errors[0].toStdString();
    EXPECT_TRUE(Read("Vostrel.dbf") == before) << "the table file changed";
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::System).join('|').toStdString(),
              files.join('|').toStdString());
    EXPECT_EQ(std::filesystem::is_symlink(Path("Vostrel.mdx")), link);
    ASSERT_TRUE(form.TableDet.Active());
    EXPECT_EQ(form.TableDet.RecordCount(), 50);
    form.TableDet.SetIndexName("Owner");
    const std::vector<std::string> owners = Owners(form.TableDet);
    EXPECT_EQ(owners.size(), 50u);
    EXPECT_TRUE(std::is_sorted(owners.begin(), owners.end()));
    EXPECT_TRUE(form.DataSource->Enabled());
    Stop();
    // The first 32 bytes, the dBase file header, are left out after the close; every byte after
    // them must be the same.
    EXPECT_TRUE(Read("Vostrel.dbf").substr(32) == before.substr(32)) << "the records changed";

    TMainForm& again = Start();
    ASSERT_TRUE(again.TableDet.Active());
    EXPECT_EQ(again.TableDet.RecordCount(), 50);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, IndexReCreateCannotWrite,
                         ::testing::Values(IndexReCreateObstacle::DanglingIndexLink,
                                           IndexReCreateObstacle::ReadOnlyFolder),
                         [](const auto& info) {
                             // Readable names for the two obstacles.
                             return info.param == IndexReCreateObstacle::DanglingIndexLink ? "DanglingIndexLink"
                                                                                           : "ReadOnlyFolder";
                         });

TEST(FileDialogFilters, StoredListsBecomeQtFilters)
{
    TFileDialog dialog;
    // Pipe-separated pairs of a description and its patterns.
    dialog.Filter = "Text File (*.txt)|*.txt|HTML File (*.html)|*.html|Data (*.dat)|*.dat|Filter (*.fil)|*.fil|"
                    "Summary (*.sum)|*.sum|All (*.*)|*.*";
    // Each pair becomes one Qt filter, and "*.*" becomes "*".
    EXPECT_EQ(dialog.QtFilters(),
              QStringList({"Text File (*.txt)", "HTML File (*.html)", "Data (*.dat)", "Filter (*.fil)",
                           "Summary (*.sum)", "All (*)"}));
    // A description without patterns in parentheses gets them appended, with the semicolons turned
    // into spaces.
    dialog.Filter = "Lang|*.lng;*.txt";
    EXPECT_EQ(dialog.QtFilters(), QStringList({"Lang (*.lng *.txt)"}));
}

TEST(DialogHooks, RecordTheCallsAndGiveTheCannedAnswers)
{
    DialogRecorder recorder;
    // One Yes answer and one queued file name.
    recorder.YesAnswer = true;
    recorder.OpenFiles.push_back("/tmp/bill.txt");
    ShowMessageBox("plain");
    ShowErrorBox("error");
    EXPECT_TRUE(AskYesNo("question?"));
    TFileDialog dialog;
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/tmp/bill.txt");
    // The second dialog finds no queued name and reports cancel; both runs are counted in
    // FileDialogs.
    EXPECT_FALSE(dialog.Execute()); // nothing more queued: cancelled
    EXPECT_EQ(recorder.Messages, QStringList({"plain"}));
    EXPECT_EQ(recorder.Errors, QStringList({"error"}));
    EXPECT_EQ(recorder.Questions, QStringList({"question?"}));
    EXPECT_EQ(recorder.FileDialogs, 2);
}

} // namespace
