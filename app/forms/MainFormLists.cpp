// The reference lists: abonents book, codes/types, fills and changes of names
// and codes/types, service identifiers and register fields.
#include "app/forms/MainForm.h"

#include "app/core/AbonentsBook.h"
#include "app/core/CodesTypes.h"
#include "app/core/FilterStatistic.h"
#include "app/core/RecordFills.h"
#include "app/core/RegisterFields.h"
#include "app/forms/AbonentsBookForm.h"
#include "app/forms/ChangeCodeTypeForm.h"
#include "app/forms/CodesTypesForm.h"
#include "app/forms/DisplayText.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/RegisterFieldsForm.h"
#include "app/forms/ServicesIDForm.h"
#include "app/forms/SplashForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTreeWidget>

#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

TListsContext ListsContextOf(const TMainForm& form)
{
    TListsContext c;
    c.DataDir = DataDir;
    c.Language = form.Settings.Language;
    c.modeConvertCodingIFace = form.Settings.modeConvertCodingIFace;
    c.FontSize = form.Settings.FontSize;
    c.SaveFileInUTF8 = form.Settings.SaveFileInUTF8;
    c.ConfirmDelete = form.Settings.ConfirmDelete;
    return c;
}

namespace {

// Replaces a combo's items and keeps the text typed into it.
void ReplaceItems(QComboBox* combo, const QStringList& items)
{
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

void SetNumberItems(QComboBox* combo, const std::vector<std::string>& numbers)
{
    QStringList items;
    for (const auto& number : numbers)
        items << DefaultDisplayText(number);
    ReplaceItems(combo, items);
}

// The step shared by the start and the codes/types command.
void LoadIndications(TMainForm& form, bool keepStatisticRows)
{
    const auto items = ReadCodesTypesIndications(DataFile(kCodesTypesFileName), form.Settings.SaveFileInUTF8);
    if (items) {
        QStringList texts;
        for (const auto& item : *items)
            texts << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
        ReplaceItems(form.cbFilterCode, texts);
        QTreeWidget* stat = form.lvStat;
        if (KeepStatisticRowsOnReload(keepStatisticRows, stat->topLevelItemCount(), items->size())) {
            for (int i = 0; i < texts.size(); ++i)
                stat->topLevelItem(i)->setText(0, texts[i]);
        } else {
            stat->clear();
            for (const auto& row : FillStatisticRows(items->ToStrings(), form.MsgAll.toUtf8().toStdString())) {
                auto* item = new QTreeWidgetItem(stat);
                item->setText(0, DefaultDisplayText(row.Caption));
                item->setText(1, DefaultDisplayText(row.Sec));
                item->setText(2, DefaultDisplayText(row.Min));
                item->setText(3, DefaultDisplayText(row.Cost));
            }
        }
    }
    ReplaceItems(form.cbFilterType, ComboItems(*form.cbFilterCode));
}

// Writes the collected numbers into the book and reloads cbFilterNumber.
void WriteCollection(TMainForm& form, const TNoNameCollection& collection)
{
    std::vector<std::string> numbers;
    if (WriteNoNameNumbers(DataFile(kAbonentsFileName), collection.Lines, form.NoNameAbonent,
                           form.Settings.SaveFileInUTF8, &numbers))
        SetNumberItems(form.cbFilterNumber, numbers);
}

TNoNameOptions NoNameOptionsOf(const TMainForm& form)
{
    return {form.Settings.PhoneCodeTown, form.Settings.modePhoneCode, form.NoNameAbonent};
}

} // namespace

// Abonents book and its dialogs.
void TMainForm::mnAbonentsBookClick()
{
    ShowAbonentsBook(ListsContextOf(*this), this);
}

void TMainForm::mnAddNoNameNumbersToAbonBookClick()
{
    if (!TableDet.Active() || TableDet.VisibleCount() == 0)
        return;
    const TNoNameCollection collection = AddNoNameNumbersFromTable(
        TableDet, 3, 6, NoNameOptionsOf(*this), DataFile(kAbonentsFileName), Settings.SaveFileInUTF8);
    // The scan moved the table's cursor; the grid follows it.
    ShowTableCursorInGrid();
    if (collection.BookMissing) {
        ShowErrorBox(kAbonentsOpenErrorMsg);
        return;
    }
    WriteCollection(*this, collection);
}

void TMainForm::mnAddNoNameNumbersToAbonBookFromFilterClick()
{
    const int rows = lvFilterItems->RowCount();
    if (rows == 0)
        return;
    const TNoNameCollection collection = AddNoNameNumbersFromList(
        rows, [this](int row, int column) { return lvFilterItems->SubItem(row, column); }, 2, 6,
        NoNameOptionsOf(*this), DataFile(kAbonentsFileName), Settings.SaveFileInUTF8);
    WriteCollection(*this, collection);
}

// Abonents book at start: its numbers into cbFilterNumber.
void TMainForm::LoadAbonentsNumbers()
{
    if (const auto numbers = LoadAbonentNumbers(DataFile(kAbonentsFileName)))
        SetNumberItems(cbFilterNumber, *numbers);
}

// Codes/types list and its dialog.
void TMainForm::mnCodesTypesClick()
{
    const bool keep = cbFilterCode->count() == lvStat->topLevelItemCount() - 1;
    if (ExecuteCodesTypes(DataDir, Settings.Language, Settings.modeConvertCodingIFace, Settings.SaveFileInUTF8,
                          this))
        LoadIndications(*this, keep);
}

// Codes/types at start: indications into cbFilterCode, cbFilterType and lvStat.
void TMainForm::LoadCodesTypesIndications()
{
    LoadIndications(*this, false);
}

// Filling and changing names and codes/types ----------------------------------------------

namespace {

// What a table fill shows while it runs: the current record number and the
// progress counter, at most a few dozen times a second; Finish() writes them exactly.
class WindowFillSink : public TFillSink {
public:
    explicit WindowFillSink(TMainForm& form)
        : form_(form)
    {
        clock_.start();
    }

    void RecordDone(std::int64_t recNo, std::int64_t recordCount) override
    {
        recNo_ = recNo;
        if (TSplashForm* splash = VisibleSplashForm())
            splash->SetCounter2(recNo, recordCount);
        if (clock_.elapsed() < TSplashForm::RepaintIntervalMs)
            return;
        clock_.restart();
        Finish();
    }

    void Finish()
    {
        if (recNo_ > 0)
            form_.stRecNo->setText(QString::number(recNo_));
    }

private:
    TMainForm& form_;
    QElapsedTimer clock_;
    std::int64_t recNo_ = 0;
};

// The fills that run without a progress window.
struct NoFillProgress : TFillSink {
    void RecordDone(std::int64_t, std::int64_t) override {}
};

// The progress window of a table fill: created when ShowSplash is on and none
// is there, its counters set to the first step. A failure here is said and
// the fill goes on without the window.
void BeginTableFillProgress(std::optional<SplashScope>& splash, bool showSplash, bool keepSecondStep)
{
    try {
        splash.emplace(showSplash, false);
        if (TSplashForm* form = splash->Form()) {
            const QString step = form->Counter1Text();
            if (!step.isEmpty() && !(keepSecondStep && step.startsWith(QLatin1Char('2'))))
                form->SetCounter1(QStringLiteral("1 / 1"));
            form->SetCounter2(QStringLiteral("0 / 1"));
            form->Flush();
        }
    } catch (const std::exception&) {
        splash.reset();
        ShowMessageBox(QStringLiteral("Splash Error"));
    }
}

// Ends a command that changed the table: what it stored is made durable, also
// when a record in the middle could not be stored.
class CommitAtEnd {
public:
    explicit CommitAtEnd(TDbf& table)
        : table_(table),
          exceptions_(std::uncaught_exceptions())
    {
    }
    ~CommitAtEnd()
    {
        if (std::uncaught_exceptions() == exceptions_)
            return;
        try {
            table_.Commit();
        } catch (...) {
            // The error that ends the command is the one the user sees.
        }
    }
    void Commit() { table_.Commit(); }

private:
    TDbf& table_;
    int exceptions_;
};

// A fill of the whole table from a list file: the progress window while it
// runs, the table committed at the end; `byDate` walks it in date order.
template <class Load, class Fill>
void FillTableFromList(TMainForm& form, const char* fileName, bool byDate, bool keepSecondStep, Load load,
                       Fill fill)
{
    // A missing list is said first, as when the table is open.
    const std::string path = DataFile(fileName);
    if (FileExists(path) && !form.RecordTableOpenForWriting())
        return;
    BusyCursorScope busy;
    if (byDate)
        form.TableDet.SetIndexName("DateTime");
    std::optional<SplashScope> splash;
    BeginTableFillProgress(splash, form.Settings.ShowSplash, keepSecondStep);
    CommitAtEnd commit(form.TableDet);
    if (!FileExists(path)) {
        busy.Restore();
        ShowMessageBox(kFileNotExists);
    } else {
        const TNameValueLookup list = load(path, form.Settings.SaveFileInUTF8);
        if (form.TableDet.Active()) {
            WindowFillSink sink(form);
            fill(list, sink);
            sink.Finish();
            form.RefreshGrid();
        }
    }
    splash.reset();
    if (byDate)
        form.TableDet.SetIndexName("");
    commit.Commit();
}

} // namespace

void TMainForm::mnFillNumberAbonentsClick()
{
    FillTableFromList(*this, kAbonentsFileName, Settings.ForceDateIndex || chkbFilterDate->isChecked(), true,
                      LoadAbonentLookup, [this](const TNameValueLookup& book, TFillSink& sink) {
                          FillNumberAbonents(TableDet, book, Settings.PhoneCodeTown, Settings.modePhoneCode, sink);
                      });
}

void TMainForm::mnFillNumberAbonentsFilterClick()
{
    BusyCursorScope busy;
    try {
        if (TSplashForm* form = VisibleSplashForm()) {
            form->SetCounter1(QStringLiteral("1 / 1"));
            form->SetCounter2(QStringLiteral("0 / 1"));
            form->Flush();
        }
    } catch (const std::exception&) {
        ShowMessageBox(QStringLiteral("Splash Error"));
    }
    if (!FillListAbonentNames(*lvFilterItems)) {
        busy.Restore();
        ShowMessageBox(kFileNotExists);
    }
}

bool TMainForm::FillListAbonentNames(FilterViewModel& list)
{
    const std::string bookPath = DataFile(kAbonentsFileName);
    if (!FileExists(bookPath))
        return false;
    const TNameValueLookup book = LoadAbonentLookup(bookPath, Settings.SaveFileInUTF8);
    FilterViewModel::BulkUpdate batch(list);
    TListRows& rows = list.ListRows();
    FillRowAbonentNames(rows, book, Settings.PhoneCodeTown, Settings.modePhoneCode);
    return true;
}

void TMainForm::mnFillCodesTypesClick()
{
    FillTableFromList(
        *this, kCodesTypesFileName, false, false, LoadIndicationLookup,
        [this](const TNameValueLookup& codes, TFillSink& sink) { FillCodesTypes(TableDet, codes, sink); });
}

void TMainForm::mnReturnCodesTypesClick()
{
    // A missing list is said first, as when the table is open.
    const std::string codesPath = DataFile(kCodesTypesFileName);
    if (FileExists(codesPath) && !RecordTableOpenForWriting())
        return;
    BusyCursorScope busy;
    CommitAtEnd commit(TableDet);
    if (!FileExists(codesPath)) {
        busy.Restore();
        ShowMessageBox(kFileNotExists);
    } else {
        const TNameValueLookup codes = LoadIndicationLookup(codesPath, Settings.SaveFileInUTF8);
        NoFillProgress sink;
        ReturnCodesTypes(TableDet, codes.Lines(), sink);
    }
    if (TableDet.Active())
        stRecNo->setText(QString::number(TableDet.RecNo()));
    commit.Commit();
}

void TMainForm::mnChangeCodesTypesClick()
{
    if (!RecordTableOpenForWriting())
        return;
    int mode = 0;
    std::string findText;
    std::string replaceText;
    if (!ExecuteChangeCodeType(mode, findText, replaceText, ListsContextOf(*this), ComboItems(*cbFilterCode),
                               this))
        return;
    if (findText.empty() || replaceText.empty())
        return;
    BusyCursorScope busy;
    CommitAtEnd commit(TableDet);
    NoFillProgress sink;
    ChangeCodesTypes(TableDet, mode, findText, replaceText, sink);
    commit.Commit();
}

// Services ID dialog: the type choices to pick from; Close stores the three lists.
void TMainForm::mnServicesIDClick()
{
    ShowServicesID(Settings, ComboItems(*cbFilterType), ListsContextOf(*this), this);
}

// Register fields dialog and "fields.dat".
void TMainForm::mnRegisterFieldsClick()
{
    ShowRegisterFields(RegisterFieldsList, ListsContextOf(*this), this);
}

void TMainForm::LoadRegisterFields()
{
    TRegisterFieldsLoad load = ::LoadRegisterFields(DataFile(kRegisterFieldsFileName));
    RegisterFieldsList = load.List.ToStrings();
    RegisterFields = load.Fields;
    RegisterFieldsReadFailed = load.ReadFailed;
}

void TMainForm::SaveRegisterFields()
{
    // A list that was left alone at start is no failure; a write that fails would
    // silently drop the captions edited in the dialog.
    std::string reason;
    if (!::SaveRegisterFields(DataFile(kRegisterFieldsFileName), RegisterFieldsList, RegisterFieldsReadFailed,
                              &reason)
        && !RegisterFieldsReadFailed)
        throw std::runtime_error("The register fields \"fields.dat\" could not be written: " + reason);
}
