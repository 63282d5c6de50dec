// The record table: its creation, the opening at the first activation, the
// owner list, the grid's titles and keys, and the maintenance commands.
#include "app/forms/MainForm.h"

#include "app/core/CodePages.h"
#include "app/core/Formats.h"
#include "app/core/RecordTable.h"
#include "app/forms/DisplayText.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/ListsContext.h"
#include "app/forms/RecordGridModel.h"
#include "app/forms/SplashForm.h"
#include "util/Dates.h"
#include "util/Paths.h"
#include "util/TextFiles.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableView>
#include <QTreeView>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

// The owner list's file, found through DataFile both when LoadMainBase reads it at activation and
// when SaveOwnerList writes it back.
const char* const kOwnerListFileName = "Vostrel.dat";

// True only when the exception is an EDbfInUse or derived from it. Callers keep the answer in
// TableHeldByOtherCopy so that TableNotOpenText can name that reason later.
bool HeldByOtherCopy(const std::exception& error)
{
    return dynamic_cast<const EDbfInUse*>(&error) != nullptr;
}

// A failure to open the table with its reason on a second line.
QString WithReason(const QString& text, const std::exception& error)
{
    if (HeldByOtherCopy(error))
        return text + QStringLiteral("\nin use by another copy of the program");
    // Any other failure adds the exception's own what() text, read as UTF-8.
    return text + QStringLiteral("\n") + QString::fromUtf8(error.what());
}

// What the open made of `past` records it found after the table's last record: kept in
// `file`, or (with `error`) left in the table file.
QString RecordsPastCountText(std::int64_t past, const std::string& file, const std::string& error)
{
    // The count picks the singular or plural wording. For example, past = 3 gives "...: 3 records
    // were written after the table's last record. They are not part of the table."
    QString text = past == 1 ? QStringLiteral("An earlier command was interrupted, or another program changed the "
                                              "table: 1 record was written after the table's last record. It is "
                                              "not part of the table.")
                             : QStringLiteral("An earlier command was interrupted, or another program changed the "
                                              "table: %1 records were written after the table's last record. They "
                                              "are not part of the table.")
                                   .arg(past);
    // A file name means the records were copied out; an error as well means they were still not
    // taken out of the table file. No file but an error means the copy failed. With both empty
    // only the first sentence is shown.
    if (!file.empty()) {
        text += (past == 1 ? QStringLiteral("\nIt was kept in the file \"%1\".")
                           : QStringLiteral("\nThey were kept in the file \"%1\"."))
                    .arg(QString::fromStdString(file));
        if (!error.empty())
            text += QStringLiteral("\nThe table file still holds them: ") + QString::fromStdString(error);
    } else if (!error.empty()) {
        text += QStringLiteral("\nThey could not be kept in a file of their own, so they stay in the table file: ")
            + QString::fromStdString(error);
    }
    return text;
}

} // namespace

// Closes the table if it is open, then defines it from the settings through DefineRecordTable.
// With detachGrid, the grid's data source is off while that runs, so the grid shows no rows during
// the rebuild. If DefineRecordTable throws, the data source is not turned back on here;
// OpenRecordTableAtActivation does that in its catch.
void TMainForm::CreateRecordTable(TDbf& table, bool createAndOpen, bool detachGrid)
{
    if (table.Active())
        table.Close();
    if (detachGrid)
        SetDataSourceEnabled(false);
    DefineRecordTable(table, Settings, createAndOpen);
    if (detachGrid)
        SetDataSourceEnabled(true);
}

// Returns true when creating or opening failed. Each stage has its own try, so a failed create
// still attempts the open, and a failed open still attempts the indexes, the grid reload and the
// owner list. Column titles are applied only when nothing failed.
bool TMainForm::OpenRecordTableAtActivation()
{
    bool failed = false;
    if (TableDet.Active())
        TableDet.Close();
    // The table's name comes from DB_Type through RecordTableName; only the extension is fixed, as
    // the message below says.
    TableDet.SetTableName(RecordTableName(Settings.DB_Type));
    // The setting keeps the user's text; the user is told once that it is not used.
    if (RecordTableExtension(Settings.DB_Type) != Settings.DB_Type)
        ShowMessageBox(QStringLiteral("The table type (DB_Type) \"%1\" cannot be the table file's extension: "
                                      "\"dbf\" is used.")
                           .arg(QString::fromStdString(Settings.DB_Type)));
    // Sole access from the first open on, also when the table is created here.
    TableDet.SetExclusive(true);

    try {
        // Creation runs only when the full table file is absent. CreateRecordTable closes the
        // table, detaches the grid and passes createAndOpen as true, so the table may already be
        // open after this.
        if (!PathExists(TableDet.FullTableFileName()))
            CreateRecordTable(TableDet, true, true);
        // Index definitions are read only from an index file that already exists.
        if (PathExists(JoinPath(TableDet.FilePath(), kRecordIndexFileName)))
            TableDet.UpdateIndexDefs();
    } catch (const std::exception& error) {
        ShowErrorBox(WithReason(QStringLiteral("Error on Check DataBase and Index File!\r\n"
                                               "(Create DataBase and Index in not exists!)"),
                                error));
        // Turned back on here because a throw inside CreateRecordTable skips its own re-enable.
        SetDataSourceEnabled(true);
        failed = true;
    }

    try {
        // Open is skipped when the create step already left the table open.
        if (!TableDet.Active())
            TableDet.Open();
        // Cleared on success so that TableNotOpenText no longer gives the other-copy reason.
        TableHeldByOtherCopy = false;
    } catch (const std::exception& error) {
        TableHeldByOtherCopy = HeldByOtherCopy(error);
        ShowErrorBox(WithReason(QStringLiteral("Error on Open DataBase!"), error));
        SetDataSourceEnabled(true);
        failed = true;
    }
    // Told right after the open, before the index step can fail. TellRecordsPastCount speaks once
    // per open count, so the second call below stays silent unless adding the tags opened the
    // table anew.
    TellRecordsPastCount();

    try {
        // Both tags brought up to date, the index file written once at most.
        TableDet.AddIndexes({{"Owner", "Owner"}, {"DateTime", "DateTime"}});
        // AddIndexes returning normally is not taken as proof: the index file must also be on
        // disk.
        if (!PathExists(JoinPath(TableDet.FilePath(), kRecordIndexFileName)))
            ShowErrorBox(QStringLiteral("Index not Created or Not Write to Disk"));
    } catch (const std::exception& error) {
        ShowErrorBox(WithReason(QStringLiteral("AddIndex Error"), error));
        // Keeps the table's index write error, the failure this box has just reported.
        IndexFailureTold = TableDet.IndexWriteError();
    }
    // Adding the tags opens a table that is not open yet.
    TellRecordsPastCount();

    // The grid is reset whatever happened above, so it shows either the open table or nothing.
    DataSource->Reload();
    if (!failed)
        ApplyGridColumnTitles();

    // The owner list is loaded even after a failure. The splash is shown when Settings.ShowSplash
    // is set, and counts are shown as well.
    LoadMainBase(DataFile(kOwnerListFileName), Settings.ShowSplash, true);
    return failed;
}

// The begin date from a record's DateTime: "2000.01.01" when empty; a text that is
// no date leaves the begin date as it was.
void TMainForm::SetBeginDateFromTable(std::string_view dateTime)
{
    QDateEdit* dateEdit = dtpDateBegin;
    // Blocks the edit's signals, so setting the date from the table does not run the date-change
    // handlers.
    const QSignalBlocker blocker(dateEdit);
    if (dateTime.empty()) {
        dateEdit->setDate(QDate(2000, 1, 1));
        return;
    }
    // The parsed value is a date number that DecodeDate splits into year, month and day.
    const std::optional<double> value = ParseDateTime(dateTime);
    if (!value)
        return;
    int year = 0, month = 0, day = 0;
    DecodeDate(*value, year, month, day);
    const QDate date(year, month, day);
    // A decoded date Qt rejects, such as month 0, leaves the edit unchanged.
    if (date.isValid())
        dateEdit->setDate(date);
}

void TMainForm::LoadMainBase(const std::string& fileName, bool showProgress, bool showCounts)
{
    // The splash exists only when showProgress is set. The progress lambda returns null otherwise,
    // and each counter update is then skipped.
    std::optional<SplashScope> splash;
    if (showProgress)
        splash.emplace(true, false);
    const auto progress = [&splash]() -> TSplashForm* { return splash ? splash->Form() : nullptr; };
    if (TSplashForm* form = progress()) {
        form->SetCounter1(QStringLiteral("1 / 1"));
        form->Flush();
    }
    try {
        // A missing file keeps the combo's items as they are. An unreadable one throws into the
        // catch below, which shows only a general message.
        if (PathExists(fileName)) {
            TTextLines lines;
            if (!ReadTextLines(fileName, lines))
                throw std::runtime_error("The owner list cannot be read");
            SetComboLines(edFilterOwner, lines);
        }
        // With no owners at all, the record view, counts and cursor are left untouched.
        if (edFilterOwner->count() > 0) {
            // The first owner goes into the edit text; ShowFirstRecordOwnerAndDate may then
            // replace it with the first record's owner.
            edFilterOwner->setEditText(edFilterOwner->itemText(0));
            if (TSplashForm* form = progress(); form && showCounts) {
                form->SetCounter1(QStringLiteral("1 / 1"));
                // The record total shows as 0 while the table is closed.
                form->SetCounter2(QStringLiteral("0 / %1").arg(TableDet.Active() ? TableDet.RecordCount() : 0));
                form->Flush();
            }
            ShowFirstRecordOwnerAndDate();
            stRecCount->setText(QString::number(TableDet.RecordCount()));
            stRecNo->setText(QString::number(TableDet.RecNo()));
            ShowTableCursorInGrid();
        }
    } catch (const std::exception&) {
        ShowErrorBox(QStringLiteral("Error on Load Main DataBase!"));
    }
}

// Leaves the table on its first record. That record's owner is shown through DefaultDisplayText,
// and its DateTime sets the begin date. A closed or empty table changes nothing.
void TMainForm::ShowFirstRecordOwnerAndDate()
{
    if (!TableDet.Active() || TableDet.RecordCount() == 0)
        return;
    TableDet.First();
    if (TableDet.Eof())
        return;
    edFilterOwner->setEditText(DefaultDisplayText(TableDet.FieldByName("Owner").AsStringView()));
    try {
        SetBeginDateFromTable(TableDet.FieldByName("DateTime").AsString());
    } catch (...) {
        // The begin date stays as it was.
    }
}

// The caption comes from lvFilterItems. When the interface coding mode is above zero, the caption
// is converted from UTF-8 to KOI8-R bytes, and CodedTextToUi shows those bytes in that mode.
QString TMainForm::GridColumnTitle(int column) const
{
    const QString caption = lvFilterItems->ColumnCaption(column);
    if (Settings.modeConvertCodingIFace > 0)
        return CodedTextToUi(ConvertCoding(caption.toStdString(), cmUtf8ToKoi8r), cmUtf8ToKoi8r);
    return caption;
}

void TMainForm::ApplyGridColumnTitles()
{
    // Only columns that both the grid model and FilterViewModel have get titles.
    const int columns = std::min(DataSource->columnCount(), static_cast<int>(FilterViewModel::ColumnCount));
    for (int column = 0; column < columns; ++column) {
        DataSource->SetColumnTitle(column, GridColumnTitle(column));
        // Columns 1, 3 and 11 are left-aligned; every other column is right-aligned, and all are
        // centred vertically.
        const bool leftAligned = column == 1 || column == 3 || column == 11;
        DataSource->SetColumnAlignment(column, (leftAligned ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        // The width follows lvFilter's column, less 12 for column 0 and less 1 for the others,
        // never below 0. For example, a width of 80 gives 68 for column 0 and 79 for column 1.
        dbgDetaliz->setColumnWidth(column, std::max(0, lvFilter->columnWidth(column) - (column == 0 ? 12 : 1)));
    }
}

// Closes and reopens the table, then repeats the activation's refresh of the grid, titles, first
// record, counts and cursor. On failure the grid is reset to show nothing, the reason is shown,
// and any past-end records are still reported if the open count moved.
void TMainForm::mnDBReOpenClick()
{
    try {
        if (TableDet.Active())
            TableDet.Close();
        TableDet.Open();
        TableHeldByOtherCopy = false;
        TellRecordsPastCount();
        DataSource->Reload();
        ApplyGridColumnTitles();
        ShowFirstRecordOwnerAndDate();
        stRecCount->setText(QString::number(TableDet.RecordCount()));
        stRecNo->setText(QString::number(TableDet.RecNo()));
        ShowTableCursorInGrid();
    } catch (const std::exception& error) {
        TableHeldByOtherCopy = HeldByOtherCopy(error);
        DataSource->Reload();
        ShowErrorBox(WithReason(QStringLiteral("Error on Re-Open DataBase!"), error));
        TellRecordsPastCount();
    }
}

// The grid is detached while ReCreateRecordIndex rebuilds the index. An index error is shown with
// its text and kept in IndexFailureTold. A missing index file with no error gets only the general
// message. The grid reloads on both paths.
void TMainForm::mnDBIndexReCreateClick()
{
    SetDataSourceEnabled(false);
    try {
        const TIndexReCreation done = ReCreateRecordIndex(TableDet, Settings);
        // Reaching this line means the table could be opened, so the other-copy flag is cleared.
        TableHeldByOtherCopy = false;
        TellRecordsPastCount();
        const QString notWritten = QStringLiteral("Index not Re-Created or Not Write to Disk");
        if (!done.IndexError.empty()) {
            ShowErrorBox(notWritten + QStringLiteral("\n") + QString::fromUtf8(done.IndexError));
            IndexFailureTold = done.IndexError;
        } else if (done.IndexFileMissing) {
            ShowErrorBox(notWritten);
        }
        SetDataSourceEnabled(true);
    } catch (const std::exception& error) {
        TableHeldByOtherCopy = HeldByOtherCopy(error);
        ShowErrorBox(WithReason(QStringLiteral("Error on Open DataBase!"), error));
        TellRecordsPastCount();
        SetDataSourceEnabled(true);
    }
    DataSource->Reload();
}

void TMainForm::dbgDetalizKeyUp(int key)
{
    if (key != Qt::Key_Delete)
        return;
    // RecNo <= 0 means there is no current record to delete. A closed table is explained to the
    // user by RecordTableOpenForWriting.
    if (!RecordTableOpenForWriting() || TableDet.RecNo() <= 0)
        return;
    // The deletion is committed at once and the grid refreshed, with no confirmation asked.
    TableDet.Delete();
    TableDet.Commit();
    RefreshGrid();
}

// True when the table is open. Otherwise the user is told why, through TableNotOpenText, and false
// is returned.
bool TMainForm::RecordTableOpenForWriting()
{
    if (TableDet.Active())
        return true;
    ShowMessageBox(TableNotOpenText());
    return false;
}

void TMainForm::TellRecordsPastCount()
{
    // Compares the table's open count with the one last reported, so each open is reported at most
    // once however many callers ask.
    if (TableDet.OpenCount() == PastRecordsToldAtOpen)
        return;
    PastRecordsToldAtOpen = TableDet.OpenCount();
    // Records found after the counted ones went to a table of their own and left the table
    // file, or stay there for a reason: the user hears of them once.
    if (const std::int64_t past = TableDet.RecordsPastCount(); past > 0)
        ShowMessageBox(
            RecordsPastCountText(past, TableDet.RecordsPastCountFile(), TableDet.RecordsPastCountError()));
}

// Names the other copy when the last open failed for that reason; otherwise MsgBaseNotCreated is
// shown.
QString TMainForm::TableNotOpenText() const
{
    if (TableHeldByOtherCopy)
        return QStringLiteral("The table is in use by another copy of the program. "
                              "Close that copy, then start this one again.");
    return MsgBaseNotCreated;
}

void TMainForm::dbgDetalizCellClick(const QModelIndex& index)
{
    (void)index;
    // The status bar shows the table's own record number; the clicked index is not consulted.
    stRecNo->setText(QString::number(TableDet.RecNo()));
}

void TMainForm::DataSourceStateChange()
{
}

void TMainForm::SaveOwnerList()
{
    // An empty combo writes nothing, so an existing owner file is kept as it is.
    if (edFilterOwner->count() < 1)
        return;
    std::string reason;
    // A failed write throws, with the writer's reason appended to the message.
    if (!WriteTextLines(DataFile(kOwnerListFileName), ComboLines(*edFilterOwner), &reason))
        throw std::runtime_error("The owner list \"Vostrel.dat\" could not be written: " + reason);
}
