// "Save Filtered...", "Load Filtered...", the fills of the Abonents menu and
// "Load Old Detalization Base" as the user runs them from the menus.
#include "DialogRecorder.h"
#include "MainWindowTest.h"

#include "app/core/CodePages.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/SplashForm.h"
#include "tests/CaseName.h"
#include "tests/OpenDescriptor.h"
#include "util/FileReplace.h"
#include "util/TextFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Cp1251(const std::string& utf8)
{
    return ConvertCoding(utf8, 11);
}

using Row = TCallRecord;

Row MakeRow(const std::string& owner, const std::string& dateTime, const std::string& number,
            const std::string& abonent, const std::string& code = "G", const std::string& type = "1")
{
    return {owner, dateTime, number, abonent, code, type, "60", "1", "1.00", "0.00", "1.00", ""};
}

std::vector<Row> Rows(const FilterViewModel& model)
{
    std::vector<Row> rows;
    for (int r = 0; r < model.RowCount(); ++r) {
        Row row;
        for (int c = 0; c < FilterViewModel::ColumnCount; ++c)
            row[static_cast<std::size_t>(c)] = model.Item(r, c);
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::array<std::string, 12>> Records(TDbf& table)
{
    std::vector<std::array<std::string, 12>> records;
    for (std::int64_t k = 0; k < table.VisibleCount(); ++k) {
        const TDbfRow row = table.RecordAt(k);
        std::array<std::string, 12> r;
        for (int i = 0; i < 12; ++i)
            r[static_cast<std::size_t>(i)] = row.FieldAsString(i);
        records.push_back(r);
    }
    return records;
}

} // namespace

class CallListCommands : public MainWindowTest {};

TEST_F(CallListCommands, SavedFilterLoadsBackIntoTheViewFromExactlyTheChosenFile)
{
    TMainForm& form = Start();
    // With abonent names saved in the file, the abonent cell takes part in the round trip; row 1's
    // "A#B" comes back as "A B" (see expected[1][3]).
    form.Settings.SaveAbonentNameInDetalizationFile = true;
    const std::vector<Row> rows = {MakeRow("700001", "2009.01.05 10:15:30", "9121234567", "Друг"),
                                   MakeRow("700002", "2009.01.06 11:00:00", Cp1251("Номер"), "A#B"),
                                   MakeRow("700001", "2009.01.06 11:00:00", "S700001", Cp1251("Абонплата"))};
    form.lvFilterItems->AppendRows(rows);
    // The chosen path sits in a fresh directory and has no extension, so the test can see that
    // exactly that name is written, with no extension added and nothing left beside it.
    std::filesystem::create_directory(Path("my.calls"));
    const QString chosen = QString::fromStdString(Path("my.calls/january"));

    DialogRecorder dialogs;
    TFileDialog asked;
    // Keeps a copy of the dialog as the command set it up, then answers the chosen path as if the
    // user had picked it.
    DialogHooks().SaveFileName = [&](TFileDialog& dialog) {
        asked = dialog;
        dialog.FileName = chosen;
        return true;
    };
    form.mnSaveFiltered->trigger();
    EXPECT_TRUE(dialogs.Errors.isEmpty()) << dialogs.Errors.join(" | ").toStdString();
    // The proposed name is the first row's owner, and the dialog opens in the data directory with
    // "fil" as the default extension and filter 3 chosen.
    EXPECT_EQ(asked.FileName, "700001");
    EXPECT_EQ(asked.DefaultExt, "fil");
    EXPECT_EQ(asked.FilterIndex, 3);
    EXPECT_EQ(asked.InitialDir.toStdString(), DataDir);
    ASSERT_TRUE(std::filesystem::is_regular_file(Path("my.calls/january")));
    // Exactly one entry in the directory: the save neither appended the default extension nor left
    // a second file next to the chosen one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("my.calls")), {}), 1);

    // A different row is put in the view, so the load must replace the rows rather than append to
    // them.
    form.lvFilterItems->Clear();
    form.lvFilterItems->AppendRow(MakeRow("x", "y", "z", ""));
    // The recorded open dialog answers with the file that was just written.
    dialogs.OpenFiles = {chosen};
    form.mnLoadFiltered->trigger();
    ASSERT_EQ(form.lvFilterItems->RowCount(), 3);
    EXPECT_EQ(form.stFilterRecCount->text(), "3");
    // The progress window is gone again once the load returns.
    EXPECT_EQ(SplashForm, nullptr);
    std::vector<Row> expected = rows;
    // Loading sets every row's owner cell to the file's name, "january", not to the owner that was
    // saved.
    for (Row& row : expected)
        row[0] = "january";
    expected[1][3] = "A B";
    EXPECT_EQ(Rows(*form.lvFilterItems), expected);
}

TEST_F(CallListCommands, LoadOfAnEmptyOrMissingFileKeepsTheRows)
{
    TMainForm& form = Start();
    form.lvFilterItems->AppendRows(
        {MakeRow("700001", "2009.01.05 10:15:30", "1", ""), MakeRow("700001", "2009.01.05 10:16:30", "2", "")});
    // The two successive loads are answered with an empty file and then a missing one.
    Write("empty.fil", "");
    DialogRecorder dialogs;
    dialogs.OpenFiles = {QString::fromStdString(Path("empty.fil")), QString::fromStdString(Path("missing.fil"))};
    form.mnLoadFiltered->trigger();
    // An empty file leaves both rows and the record counter as they were.
    EXPECT_EQ(form.lvFilterItems->RowCount(), 2);
    EXPECT_EQ(form.stFilterRecCount->text(), "2");
    form.mnLoadFiltered->trigger();
    // A missing file gives exactly this one message and changes no row.
    EXPECT_EQ(dialogs.Messages, QStringList{"File is not exists!"});
    EXPECT_EQ(form.lvFilterItems->RowCount(), 2);
}

TEST_F(CallListCommands, FailedSaveSaysWhyAndKeepsTheOldFile)
{
    struct Case {
        std::string name;
        std::string reason;
    };
    TMainForm& form = Start();
    form.lvFilterItems->AppendRow(MakeRow("700001", "2009.01.05 10:15:30", "1", ""));
    // A directory at the chosen name, a read-only file and a path inside a missing directory each
    // give their own reason in the error box.
    std::filesystem::create_directory(Path("taken.fil"));
    Write("locked.fil", "old\n");
    ::chmod(Path("locked.fil").c_str(), 0444);
    for (const Case& c :
         {Case{"taken.fil", "it is not a regular file"}, Case{"locked.fil", "the file is read-only"},
          Case{"missing/new.fil", std::strerror(ENOENT)}}) {
        DialogRecorder dialogs;
        dialogs.SaveFiles = {QString::fromStdString(Path(c.name))};
        form.mnSaveFiltered->trigger();
        // Each failed attempt shows exactly one error box.
        ASSERT_EQ(dialogs.Errors.size(), 1) << c.name;
        EXPECT_EQ(dialogs.Errors[0].toStdString(),
                  "The file \"" + Path(c.name) + "\" cannot be written: " + c.reason);
    }
    // After all three attempts the directory is still there, the read-only file keeps its old
    // bytes, and no "missing" directory was created.
    EXPECT_TRUE(std::filesystem::is_directory(Path("taken.fil")));
    std::string kept;
    EXPECT_TRUE(ReadFileBytes(Path("locked.fil"), kept));
    EXPECT_EQ(kept, "old\n");
    EXPECT_FALSE(std::filesystem::exists(Path("missing")));
}

TEST_F(CallListCommands, FillNumberAbonentNamesTheTableAndKeepsOrClearsTheIndex)
{
    // The list key carries "+7" before the ten digits, the table number does not, and
    // modePhoneCode is 1; the first record still gets its name, so under that mode the two forms
    // match.
    Write("abonents.dat", "[Abonents]\r\n+79121234567=" + Cp1251("Друг") + "\r\n");
    TMainForm& form = Start();
    // The list file is read as Windows-1251, which is how it was written here.
    form.Settings.SaveFileInUTF8 = false;
    form.Settings.modePhoneCode = 1;
    AddRecord(form.TableDet,
              {"700001", "2009.01.05 10:15:30", "9121234567", "", "G", "1", "60", "1", "1", "0", "1", ""});
    // The number 5550000 is not in the list, and this record's existing name "Kept" must survive
    // the fill.
    AddRecord(form.TableDet,
              {"700001", "2009.01.04 10:15:30", "5550000", "Kept", "G", "1", "60", "1", "1", "0", "1", ""});
    form.TableDet.SetIndexName("Owner");
    DialogRecorder dialogs;
    form.mnFillNumberAbonents->trigger();
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    // Without ForceDateIndex the fill leaves the table on the index that was set before it.
    EXPECT_EQ(form.TableDet.IndexName(), "Owner");
    EXPECT_EQ(Records(form.TableDet)[0][3], "Друг");
    EXPECT_EQ(Records(form.TableDet)[1][3], "Kept");
    EXPECT_EQ(SplashForm, nullptr);

    // With ForceDateIndex the fill leaves the table with no named index.
    form.Settings.ForceDateIndex = true;
    form.mnFillNumberAbonents->trigger();
    EXPECT_EQ(form.TableDet.IndexName(), "");

    // The names are on disk when the command returns.
    TDbf reader;
    // A second TDbf opens a copy of the table file, so the name it sees must already be in the
    // file and not only in the form's memory.
    reader.SetFilePath(Dir());
    std::filesystem::copy_file(Path(form.TableDet.TableName()), Path("copy.dbf"));
    reader.SetTableName("copy.dbf");
    reader.Open();
    EXPECT_EQ(reader.RecordAt(0).FieldAsString(3), "Друг");
}

// The table file's descriptor is swapped for /dev/full: the first record
// that the fill changes cannot be stored.
TEST_F(CallListCommands, FailedStoreEndsTheFillWithItsRecordAndGivesTheWindowBack)
{
    // The code list maps "1", which is the type cell of both records, so the fill changes each
    // record and has to store it.
    Write("codetype.dat", "1=One\n");
    TMainForm& form = Start();
    AddRecord(form.TableDet, {"700001", "2009.01.05 10:15:30", "1", "", "x", "1", "60", "1", "1", "0", "1", ""});
    AddRecord(form.TableDet, {"700001", "2009.01.05 10:16:30", "2", "", "x", "1", "60", "1", "1", "0", "1", ""});
    // Commit writes both records to the file before the descriptor is swapped, so the only write
    // that fails is one made by the fill.
    form.TableDet.Commit();
    // Each record is read once while the real file is still behind the descriptor.
    for (std::int64_t k = 0; k < form.TableDet.VisibleCount(); ++k)
        form.TableDet.RecordAt(k);
    // The record number of the first record in the table's order; the error must name it, because
    // the fill stops at its first failed store.
    const std::int64_t firstInOrder = form.TableDet.RecordAt(0).RecNo();
    const int tableFd = OpenDescriptorOf(form.TableDet.FullTableFileName());
    ASSERT_GE(tableFd, 0);
    // The duplicate keeps the real file open, so it can be put back behind the same descriptor
    // after the command.
    const int saved = ::dup(tableFd);
    const int full = ::open("/dev/full", O_RDWR);
    ::dup2(full, tableFd);

    DialogRecorder dialogs;
    bool windowGone = false;
    bool cursorBack = false;
    // The hook records whether the progress window is already closed and the wait cursor already
    // restored at the moment the error box appears.
    DialogHooks().ErrorBox = [&](const QString& text) {
        dialogs.Errors << text;
        windowGone = SplashForm == nullptr;
        cursorBack = QApplication::overrideCursor() == nullptr;
    };
    form.mnFillCodesTypes->trigger();
    ::dup2(saved, tableFd);
    ::close(saved);
    ::close(full);
    // The fill shows one error box and goes no further after the first failed store.
    ASSERT_EQ(dialogs.Errors.size(), 1);
    EXPECT_TRUE(dialogs.Errors[0].startsWith(QStringLiteral("Record %1 could not be stored: ").arg(firstInOrder)))
        << dialogs.Errors[0].toStdString() << " (index " << form.TableDet.IndexName() << ")";
    // The reason is the system's error text for a write to /dev/full.
    EXPECT_TRUE(dialogs.Errors[0].contains("No space left")) << dialogs.Errors[0].toStdString();
    EXPECT_TRUE(windowGone);
    EXPECT_TRUE(cursorBack);
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CallListCommands, FillsSayAMissingListAndChangeNothing)
{
    TMainForm& form = Start();
    AddRecord(form.TableDet,
              {"700001", "2009.01.05 10:15:30", "9121234567", "", "7", "1", "60", "1", "1", "0", "1", ""});
    const auto before = Records(form.TableDet);
    DialogRecorder dialogs;
    // No list files exist here, so each of the four fill commands gives the message once and
    // changes no record.
    form.mnFillNumberAbonents->trigger();
    form.mnFillCodesTypes->trigger();
    form.mnReturnCodesTypes->trigger();
    form.mnFillNumberAbonentsFilter->trigger();
    EXPECT_EQ(dialogs.Messages, QStringList(4, "File is not exists!"));
    EXPECT_EQ(Records(form.TableDet), before);
}

TEST_F(CallListCommands, FillInFilterChangesOnlyTheView)
{
    // This list key has no "+7" and matches the number exactly.
    Write("abonents.dat", "[Abonents]\n9121234567=Friend\n");
    TMainForm& form = Start();
    AddRecord(form.TableDet,
              {"700001", "2009.01.05 10:15:30", "9121234567", "", "G", "1", "60", "1", "1", "0", "1", ""});
    form.lvFilterItems->AppendRow(MakeRow("700001", "2009.01.05 10:15:30", "9121234567", ""));
    form.mnFillNumberAbonentsFilter->trigger();
    EXPECT_EQ(form.lvFilterItems->Item(0, 3), "Friend");
    // The table record keeps its empty name; only the filter view was filled.
    EXPECT_EQ(Records(form.TableDet)[0][3], "");
}

TEST_F(CallListCommands, CodesFillAndReturnThroughTheMenus)
{
    Write("codetype.dat", "7=Seven\n1=" + Cp1251("Исходящий") + "\n");
    TMainForm& form = Start();
    form.Settings.SaveFileInUTF8 = false;
    // Code "007" matches the list entry "7", and returning the codes gives back "7", the list's
    // key, not the "007" that was stored.
    AddRecord(form.TableDet, {"700001", "2009.01.05 10:15:30", "1", "", "007", "1", "60", "1", "1", "0", "1", ""});
    form.mnFillCodesTypes->trigger();
    EXPECT_EQ(Records(form.TableDet)[0][4], "Seven");
    EXPECT_EQ(Records(form.TableDet)[0][5], "Исходящий");
    form.mnReturnCodesTypes->trigger();
    EXPECT_EQ(Records(form.TableDet)[0][4], "7");
    EXPECT_EQ(Records(form.TableDet)[0][5], "1");
    // After the return, the record number label matches the table's current record.
    EXPECT_EQ(form.stRecNo->text(), QString::number(form.TableDet.RecNo()));
}

// --- the legacy base -------------------------------------------------------------------------

struct LegacyCase {
    bool namesInFiles; // SaveAbonentNameInDetalizationFile
    bool decodeCodes;  // FillCodesTypesOnAddDetalization
    bool listsInUtf8;  // SaveFileInUTF8
};

// Names each parameter case, so NameFromPrintTo gives readable test names such as
// "NoNamesInFiles_DecodeCodes_ListsInWindows1251".
void PrintTo(const LegacyCase& c, std::ostream* os)
{
    *os << (c.namesInFiles ? "NamesInFiles" : "NoNamesInFiles") << (c.decodeCodes ? "_DecodeCodes" : "_KeepCodes")
        << (c.listsInUtf8 ? "_ListsInUtf8" : "_ListsInWindows1251");
}

class LegacyBaseCommand : public MainWindowTest, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyBaseCommand, ThreeOwnersOneWithoutItsFile)
{
    const LegacyCase c = GetParam();
    // Converts the list text only for the case whose lists are not in UTF-8.
    const auto list = [&](const std::string& utf8) { return c.listsInUtf8 ? utf8 : Cp1251(utf8); };
    // The old owner list holds 700009 and 700001; detalization.dat names 700001 to 700003 and
    // "../escape", and only 700001 and 700003 have data files.
    Write("Vostrel.dat", "700009\n700001\n");
    Write("detalization.dat", "700001\n700002\n700003\n../escape\n");
    // After the date-time and '=', the cells are split on '#': number, abonent, code, type, then
    // the amounts; the cell after the last '#' becomes field 11, as "R" shows for 700003.
    Write("700001.dat",
          "2009.01.05 10:15:30=9121234567#FromFile#007#1#60#1#1.00#0.00#1.00#\n"
          "2009.01.06 10:15:30=5550000##G#2#30#1#0.50#0.00#0.50#\n");
    Write("700003.dat", "2009.02.01 09:00:00=9127654321#Other#G#1#10#1#0.10#0.00#0.10#R\n");
    Write("abonents.dat", list("[Abonents]\n9121234567=Друг\n9127654321=Коллега\n"));
    // "g=GSM" decodes the record's "G", so codes match regardless of case.
    Write("codetype.dat", list("7=Семь\ng=GSM\n"));

    TMainForm& form = Start();
    form.Settings.SaveAbonentNameInDetalizationFile = c.namesInFiles;
    form.Settings.FillCodesTypesOnAddDetalization = c.decodeCodes;
    form.Settings.SaveFileInUTF8 = c.listsInUtf8;
    DialogRecorder dialogs;
    form.mnLoadOldDetalizationBase->trigger();
    EXPECT_TRUE(dialogs.Errors.isEmpty()) << dialogs.Errors.join(" | ").toStdString();
    EXPECT_EQ(SplashForm, nullptr);

    // The owner combo lists the detalization.dat owners in file order, including those without a
    // file, followed by the old list's owners that are not already in it.
    EXPECT_EQ(Items(form.edFilterOwner), (QStringList{"700001", "700002", "700003", "../escape", "700009"}));
    EXPECT_EQ(form.edFilterOwner->currentText(), "700001");
    // The begin date is 2009.01.05, the first and earliest call that was imported.
    EXPECT_EQ(form.dtpDateBegin->date(), QDate(2009, 1, 5));

    const auto records = Records(form.TableDet);
    // Three records in all: two from 700001 and one from 700003; the owners without a file add
    // none and raise no error.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0][0], "700001");
    EXPECT_EQ(records[2][0], "700003");
    EXPECT_EQ(records[2][11], "R");
    // When names are saved in the files, the file's abonent cell is used; otherwise the name comes
    // from abonents.dat, and 5550000 is not in that list, so its cell stays empty.
    EXPECT_EQ(records[0][3], c.namesInFiles ? "FromFile" : "Друг");
    EXPECT_EQ(records[1][3], "");
    EXPECT_EQ(records[2][3], c.namesInFiles ? "Other" : "Коллега");
    EXPECT_EQ(records[0][4], c.decodeCodes ? "Семь" : "007");
    EXPECT_EQ(records[1][4], c.decodeCodes ? "GSM" : "G");

    // A second run appends every record again; the staging list is loaded anew.
    form.mnLoadOldDetalizationBase->trigger();
    // 3 records from the first run plus 3 from the second gives 6, while the staging view shows
    // only the 3 rows of the latest run.
    EXPECT_EQ(form.TableDet.RecordCount(), 6);
    EXPECT_EQ(form.lvDetalizItems->RowCount(), 3);

    // The owner list at closing keeps the owners of earlier imports.
    Stop();
    EXPECT_EQ(Read("Vostrel.dat"), "700001\n700002\n700003\n../escape\n700009\n");
}

// The two cases put each of the three settings in both of its states.
INSTANTIATE_TEST_SUITE_P(Settings, LegacyBaseCommand,
                         ::testing::Values(LegacyCase{false, true, false}, LegacyCase{true, false, true}),
                         NameFromPrintTo());

TEST_F(CallListCommands, LegacyRowWithTenCellsStopsTheCopyWithNoHalfRecord)
{
    Write("detalization.dat", "700001\n");
    // The third line lacks its last cells, so the copy stops there; the fourth line is never
    // reached.
    Write("700001.dat",
          "2009.01.05 10:15:30=1##G#1#60#1#1.00#0.00#1.00#\n"
          "2009.01.05 10:16:30=2##G#1#60#1#1.00#0.00#1.00#\n"
          "2009.01.05 10:17:30=3##G#1#60#1#1.00#0.00\n"
          "2009.01.05 10:18:30=4##G#1#60#1#1.00#0.00#1.00#\n");
    TMainForm& form = Start();
    DialogRecorder dialogs;
    // The box comes while the copy's own window still shows where it stopped.
    QStringList progress;
    // Flush brings the progress window's labels up to date before they are read while the error
    // box is open.
    DialogHooks().ErrorBox = [&](const QString& text) {
        dialogs.Errors << text;
        ASSERT_NE(SplashForm, nullptr);
        SplashForm->Flush();
        progress << SplashForm->lLoading->text() << SplashForm->lCounter1->text() << SplashForm->lCounter2->text();
    };
    form.mnLoadOldDetalizationBase->trigger();
    EXPECT_EQ(dialogs.Errors, QStringList{"Error on Copy Old DataBase!"});
    EXPECT_EQ(progress, (QStringList{"Copying...", "1 / 1", "2 / 4"}));
    EXPECT_EQ(SplashForm, nullptr);
    // Only the two records before the short line are kept, and after Stop the table file on disk
    // holds both of them.
    EXPECT_EQ(form.TableDet.RecordCount(), 2);
    Stop();

    TDbf reader;
    reader.SetFilePath(Dir());
    reader.SetTableName("Vostrel.dbf");
    reader.Open();
    ASSERT_EQ(reader.RecordCount(), 2);
    EXPECT_EQ(reader.RecordAt(1).FieldAsString(2), "2");
}

TEST_F(CallListCommands, LegacyLoadWithoutOwnersKeepsTheStagingRows)
{
    TMainForm& form = Start();
    // The owner combo is empty here, so the command loads nothing, and the row already in the
    // staging view is still copied into the table.
    form.lvDetalizItems->AppendRow(MakeRow("700005", "2009.03.01 10:00:00", "1", ""));
    DialogRecorder dialogs;
    form.mnLoadOldDetalizationBase->trigger();
    EXPECT_TRUE(dialogs.Errors.isEmpty());
    // The owner combo was empty: nothing loaded, the staging row copied.
    EXPECT_EQ(form.lvDetalizItems->RowCount(), 1);
    EXPECT_EQ(form.TableDet.RecordCount(), 1);
}
