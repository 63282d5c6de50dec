// The record table: its creation, the opening at the first activation, the
// owner list, the grid's titles and keys, and the maintenance commands.
#include "app/forms/MainForm.h"

#include "app/core/CodePages.h"
#include "util/TextFiles.h"
#include "app/core/Formats.h"
#include "app/forms/DisplayText.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/ListsContext.h"
#include "app/forms/RecordGridModel.h"
#include "app/forms/SplashForm.h"
#include "util/Dates.h"
#include "util/Paths.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableView>
#include <QTreeView>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

const char* const kIndexFileName = "Vostrel.mdx";
const char* const kOwnerListFileName = "Vostrel.dat";
void RenameFile(const std::string& from, const std::string& to)
{
    std::filesystem::rename(from, to);
}

// A failure to open the table with its reason on a second line.
QString WithReason(const QString& text, const std::exception& error)
{
    if (dynamic_cast<const EDbfInUse*>(&error))
        return text + QStringLiteral("\nin use by another copy of the program");
    return text + QStringLiteral("\n") + QString::fromUtf8(error.what());
}

}  // namespace

std::string RecordTableExtension(const std::string& dbType)
{
    if (dbType.empty() || dbType.size() > 16)
        return "dbf";
    std::string lower;
    for (const char c : dbType) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || !(std::isalnum(byte) || c == '_' || c == '-'))
            return "dbf";
        lower += static_cast<char>(std::tolower(byte));
    }
    // The index "Vostrel.mdx" and the owner list "Vostrel.dat" would be overwritten by the table.
    if (lower == "mdx" || lower == "dat")
        return "dbf";
    return dbType;
}

std::string RecordTableName(const std::string& dbType)
{
    return "Vostrel." + RecordTableExtension(dbType);
}

void TMainForm::CreateRecordTable(TDbf& table, bool createAndOpen, bool detachGrid)
{
    if (table.Active())
        table.Close();
    if (detachGrid)
        SetDataSourceEnabled(false);
    const struct {
        const char* name;
        std::int32_t width;
    } fields[] = {
        {"Owner", Settings.Owner_Field},     {"DateTime", Settings.DateTime_Field},
        {"Number", Settings.Number_Field},   {"Abonent", Settings.Abonent_Field},
        {"Code", Settings.Code_Field},       {"Type", Settings.Type_Field},
        {"Sec", Settings.Sec_Field},         {"Min", Settings.Min_Field},
        {"Cost", Settings.Cost_Field},       {"MTP", Settings.MTP_Field},
        {"All", Settings.All_Field},         {"Roaming", Settings.Roaming_Field},
    };
    // A character field holds 1 to 254 bytes. Widths are checked before the definitions
    // change, so a refused width never leaves half a definition for an automatic create.
    for (const auto& field : fields) {
        if (field.width < 1 || field.width > 254)
            throw EDbfError("The width " + std::to_string(field.width) + " of the field " + field.name
                            + " is not between 1 and 254");
    }
    table.SetTableLevel(25);
    table.FieldDefs().Clear();
    for (const auto& field : fields)
        table.FieldDefs().Add(field.name, static_cast<std::uint16_t>(field.width), true);
    if (createAndOpen) {
        table.SetDateTimeHandling(TDateTimeHandling::dtDateTime);
        table.CreateTable();
        table.Open();
    }
    if (detachGrid)
        SetDataSourceEnabled(true);
}

bool TMainForm::OpenRecordTableAtActivation()
{
    bool failed = false;
    if (TableDet.Active())
        TableDet.Close();
    TableDet.SetTableName(RecordTableName(Settings.DB_Type));
    // The setting keeps the user's text; the user is told once that it is not used.
    if (RecordTableExtension(Settings.DB_Type) != Settings.DB_Type)
        ShowMessageBox(QStringLiteral("The table type (DB_Type) \"%1\" cannot be the table file's extension: "
                                      "\"dbf\" is used.")
                           .arg(QString::fromStdString(Settings.DB_Type)));
    // Sole access from the first open on, also when the table is created here.
    TableDet.SetExclusive(true);

    try {
        if (!PathExists(TableDet.FullTableFileName()))
            CreateRecordTable(TableDet, true, true);
        if (PathExists(JoinPath(TableDet.FilePath(), kIndexFileName)))
            TableDet.UpdateIndexDefs();
    } catch (const std::exception& error) {
        ShowErrorBox(WithReason(QStringLiteral("Error on Check DataBase and Index File!\r\n"
                                               "(Create DataBase and Index in not exists!)"),
                                error));
        SetDataSourceEnabled(true);
        failed = true;
    }

    try {
        if (!TableDet.Active())
            TableDet.Open();
    } catch (const std::exception& error) {
        ShowErrorBox(WithReason(QStringLiteral("Error on Open DataBase!"), error));
        SetDataSourceEnabled(true);
        failed = true;
    }
    // Records left after the counted ones stay in the file; the user hears of them once.
    if (const std::int64_t past = TableDet.RecordsPastCount(); past > 0)
        ShowMessageBox(past == 1
                           ? QStringLiteral("An earlier command was interrupted, or another program changed the "
                                            "table: 1 record written after the table's last record is not part "
                                            "of the table.")
                           : QStringLiteral("An earlier command was interrupted, or another program changed the "
                                            "table: %1 records written after the table's last record are not "
                                            "part of the table.")
                                 .arg(past));

    try {
        // Both tags brought up to date, the index file written once at most.
        TableDet.AddIndexes({{"Owner", "Owner"}, {"DateTime", "DateTime"}});
        if (!PathExists(JoinPath(TableDet.FilePath(), kIndexFileName)))
            ShowErrorBox(QStringLiteral("Index not Created or Not Write to Disk"));
    } catch (const std::exception& error) {
        ShowErrorBox(WithReason(QStringLiteral("AddIndex Error"), error));
    }

    DataSource->Reload();
    if (!failed)
        ApplyGridColumnTitles();

    LoadMainBase(DataFile(kOwnerListFileName), Settings.ShowSplash, true);
    return failed;
}

// The begin date from a record's DateTime: "2000.01.01" when empty; a text that is
// no date leaves the begin date as it was.
void TMainForm::SetBeginDateFromTable(std::string_view dateTime)
{
    QDateEdit* dateEdit = dtpDateBegin;
    const QSignalBlocker blocker(dateEdit);
    if (dateTime.empty()) {
        dateEdit->setDate(QDate(2000, 1, 1));
        return;
    }
    const std::optional<double> value = ParseDateTime(dateTime);
    if (!value)
        return;
    int year = 0, month = 0, day = 0;
    DecodeDate(*value, year, month, day);
    const QDate date(year, month, day);
    if (date.isValid())
        dateEdit->setDate(date);
}

void TMainForm::LoadMainBase(const std::string& fileName, bool showProgress, bool showCounts)
{
    std::optional<SplashScope> splash;
    if (showProgress)
        splash.emplace(true, false);
    const auto progress = [&splash]() -> TSplashForm* { return splash ? splash->Form() : nullptr; };
    if (TSplashForm* form = progress()) {
        form->SetCounter1(QStringLiteral("1 / 1"));
        form->Flush();
    }
    try {
        if (PathExists(fileName)) {
            std::vector<std::string> lines;
            if (!ReadTextLines(fileName, lines))
                throw std::runtime_error("The owner list cannot be read");
            SetComboLines(edFilterOwner, lines);
        }
        if (edFilterOwner->count() > 0) {
            edFilterOwner->setEditText(edFilterOwner->itemText(0));
            if (TSplashForm* form = progress(); form && showCounts) {
                form->SetCounter1(QStringLiteral("1 / 1"));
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

QString TMainForm::GridColumnTitle(int column) const
{
    const QString caption = lvFilterItems->ColumnCaption(column);
    if (Settings.modeConvertCodingIFace > 0)
        return CodedTextToUi(ConvertCoding(caption.toStdString(), cmUtf8ToKoi8r), cmUtf8ToKoi8r);
    return caption;
}

void TMainForm::ApplyGridColumnTitles()
{
    const int columns = std::min(DataSource->columnCount(), static_cast<int>(FilterViewModel::ColumnCount));
    for (int column = 0; column < columns; ++column) {
        DataSource->SetColumnTitle(column, GridColumnTitle(column));
        const bool leftAligned = column == 1 || column == 3 || column == 11;
        DataSource->SetColumnAlignment(column, (leftAligned ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        dbgDetaliz->setColumnWidth(column, std::max(0, lvFilter->columnWidth(column) - (column == 0 ? 12 : 1)));
    }
}

void TMainForm::mnDBReOpenClick()
{
    try {
        if (TableDet.Active())
            TableDet.Close();
        TableDet.Open();
        DataSource->Reload();
        ApplyGridColumnTitles();
        ShowFirstRecordOwnerAndDate();
        stRecCount->setText(QString::number(TableDet.RecordCount()));
        stRecNo->setText(QString::number(TableDet.RecNo()));
        ShowTableCursorInGrid();
    } catch (const std::exception& error) {
        DataSource->Reload();
        ShowErrorBox(WithReason(QStringLiteral("Error on Re-Open DataBase!"), error));
    }
}

void TMainForm::mnDBIndexReCreateClick()
{
    const std::string path = TableDet.FilePath();
    const std::string tableName = RecordTableName(Settings.DB_Type);
    const std::string tableFile = JoinPath(path, tableName);
    const std::string indexFile = JoinPath(path, kIndexFileName);
    if (TableDet.Active())
        TableDet.Close();
    SetDataSourceEnabled(false);
    bool missing = false;
    std::string asideFile;
    try {
        if (!PathExists(indexFile)) {
            asideFile = JoinPath(path, "Vostrel" + CurrentDayNumberText() + "." + RecordTableExtension(Settings.DB_Type));
            if (PathExists(tableFile))
                RenameFile(tableFile, asideFile);
            if (!PathExists(JoinPath(path, TableDet.TableName()))) {
                CreateRecordTable(TableDet, true, true);
                TableDet.Close();
                SetDataSourceEnabled(false);
                if (PathExists(asideFile)) {
                    DeleteFileByName(tableFile);
                    RenameFile(asideFile, tableFile);
                }
            }
        }
        if (PathExists(indexFile)) {
            TableDet.ClearIndexDefs();
            TableDet.AddIndex("Owner", "Owner");
            TableDet.AddIndex("DateTime", "DateTime");
            if (PathExists(indexFile))
                TableDet.UpdateIndexDefs();
        } else {
            missing = true;
        }
        TableDet.Open();
        if (missing) {
            TableDet.AddIndex("Owner", "Owner");
            TableDet.AddIndex("DateTime", "DateTime");
        }
        if (!PathExists(indexFile))
            ShowErrorBox(QStringLiteral("Index not Re-Created or Not Write to Disk"));
        SetDataSourceEnabled(true);
    } catch (const std::exception& error) {
        // The user's data file never stays under the aside name.
        if (!asideFile.empty() && PathExists(asideFile) && !PathExists(tableFile)) {
            std::error_code ignored;
            std::filesystem::rename(asideFile, tableFile, ignored);
        }
        ShowErrorBox(WithReason(QStringLiteral("Error on Open DataBase!"), error));
        SetDataSourceEnabled(true);
    }
    DataSource->Reload();
}

void TMainForm::dbgDetalizKeyUp(int key)
{
    if (key != Qt::Key_Delete)
        return;
    if (!RecordTableOpenForWriting() || TableDet.RecNo() <= 0)
        return;
    TableDet.Delete();
    TableDet.Commit();
    RefreshGrid();
}

bool TMainForm::RecordTableOpenForWriting()
{
    if (TableDet.Active())
        return true;
    ShowMessageBox(MsgBaseNotCreated);
    return false;
}

void TMainForm::dbgDetalizCellClick(const QModelIndex& index)
{
    (void)index;
    stRecNo->setText(QString::number(TableDet.RecNo()));
}

void TMainForm::DataSourceStateChange() {}

void TMainForm::SaveOwnerList()
{
    if (edFilterOwner->count() < 1)
        return;
    std::string reason;
    if (!WriteTextLines(DataFile(kOwnerListFileName), ComboLines(*edFilterOwner), &reason))
        throw std::runtime_error("The owner list \"Vostrel.dat\" could not be written: " + reason);
}
