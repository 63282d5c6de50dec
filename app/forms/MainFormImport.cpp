// Importing the operator's detail files and showing month summaries.
#include "app/forms/MainForm.h"

#include "app/core/AbonentsBook.h"
#include "app/core/BillImport.h"
#include "app/core/CodePages.h"
#include "app/core/CodesTypes.h"
#include "app/core/MonthSummary.h"
#include "app/forms/DisplayText.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/ListsContext.h"
#include "app/forms/MemoForm.h"
#include "app/forms/RecordGridModel.h"
#include "app/forms/SplashForm.h"
#include "util/Extraction.h"
#include "util/Paths.h"
#include "util/TextFiles.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableView>

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

TTextLines ReadBill(const std::string& fileName)
{
    TTextLines lines;
    if (!ReadTextLines(fileName, lines))
        throw std::runtime_error("The file \"" + fileName + "\" cannot be read.");
    return lines;
}

// The code explanation goes 8 pixels below the type explanation, whatever
// height that label has now.
void ShowCodeExplanation(TMainForm& form, const std::string& textUtf8)
{
    QLabel* lType = form.lType;
    form.lCode->move(form.lCode->x(), lType->y() + lType->height() + 8);
    form.lCode->resize(188, form.lCode->height());
    form.lCode->setText(QString::fromStdString(textUtf8));
}

// Adds an owner the list lacks. The first item of an empty combo would become
// its text; the owner list only grows, the text stays what it was.
void AddOwnerItem(QComboBox* combo, const std::string& owner)
{
    const QString item = DefaultDisplayText(owner);
    if (combo->findText(item, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    const QString text = combo->currentText();
    combo->addItem(item);
    if (combo->isEditable() && combo->currentText() != text)
        combo->setEditText(text);
}

// A list file that is there but cannot be read stops the import before its
// loop, rather than letting it run without names or indications.
TNameValueLookup ReadListFile(const std::string& path, bool fileIsUtf8)
{
    bool readOk = false;
    TNameValueLookup lookup = TNameValueLookup::FromFile(path, fileIsUtf8, &readOk);
    if (!readOk)
        throw std::runtime_error("The file \"" + path + "\" cannot be read.");
    return lookup;
}

// What the import does to the window: the owner combo, the explanation labels,
// the progress counter, the record counters and the grid. The counters and the
// grid follow at most a few dozen times a second; Finish() writes them exactly.
class WindowImportSink : public TTableImportSink {
public:
    explicit WindowImportSink(TMainForm& form)
        : TTableImportSink(form.TableDet),
          form_(form)
    {
        clock_.start();
    }

    void OwnerMet(const std::string& owner) override { AddOwnerItem(form_.edFilterOwner, owner); }

    void TypeExplanation(const std::string& textUtf8) override
    {
        form_.lType->setText(QString::fromStdString(textUtf8));
    }

    void CodeExplanation(const std::string& textUtf8) override { ShowCodeExplanation(form_, textUtf8); }

    bool StoreRecord(const TCallRecord& record) override
    {
        ++recordsFound_;
        if (!TTableImportSink::StoreRecord(record))
            return false;
        if (TSplashForm* splash = VisibleSplashForm())
            splash->SetCounter2(table_.RecNo(), table_.RecordCount());
        return true;
    }

    void CallsLineDone() override
    {
        if (clock_.elapsed() < TSplashForm::RepaintIntervalMs)
            return;
        clock_.restart();
        ShowCounters();
    }

    void NotStoredMessage(const std::string& text) override
    {
        ++recordsFound_;
        // The message is modal: what was stored so far shows behind it.
        ShowCounters();
        if (TSplashForm* splash = VisibleSplashForm())
            splash->Flush();
        ShowMessageBox(DefaultDisplayText(ConvertCoding(text, cmWin1251ToUtf8)));
    }

    void Finish() { ShowCounters(); }

    // Records the bill gave, stored or not (a closed table, a short line).
    int RecordsFound() const { return recordsFound_; }

private:
    void ShowCounters()
    {
        form_.stRecCount->setText(QString::number(table_.RecordCount()));
        form_.stRecNo->setText(QString::number(table_.RecNo()));
        form_.RefreshGrid();
    }

    TMainForm& form_;
    QElapsedTimer clock_;
    int recordsFound_ = 0;
};

} // namespace

QString TMainForm::BillsFolder() const
{
    const bool useLastDir = Settings.SaveAddDetalizationDir && !Settings.AddDetalizationDir.empty();
    return QString::fromStdString(useLastDir ? Settings.AddDetalizationDir : DataDir);
}

void TMainForm::mnAddDetalizationClick()
{
    // Nothing can be stored while another copy holds the table.
    if (TableHeldByOtherCopy) {
        ShowMessageBox(TableNotOpenText());
        return;
    }
    if (TableDet.FieldCount() < 12)
        ShowMessageBox(MsgBaseNotCreated);
    if (Settings.DefaultDetalExtID > 0)
        OpenDialog.FilterIndex = Settings.DefaultDetalExtID;
    OpenDialog.InitialDir = BillsFolder();
    // A file chosen by an earlier command would take the dialog to its own folder.
    OpenDialog.FileName.clear();
    if (!GetOpenFileNameDlg(OpenDialog, this) || OpenDialog.FileName.isEmpty())
        return;
    const std::string fileName = OpenDialog.FileName.toStdString();
    if (!FileExists(fileName)) {
        ShowMessageBox(kFileNotExists);
        return;
    }

    // The progress window, the busy cursor and the grid come back on every way
    // out, also when the bill cannot be read or the summary fails.
    SplashScope splash(Settings.ShowSplash, false);
    if (TSplashForm* form = splash.Form()) {
        form->SetCounter1(QStringLiteral("1 / 1"));
        form->ShowNow();
    }
    const int gridColumns = DataSource->columnCount();
    SetDataSourceEnabled(false);
    struct GridBack {
        TMainForm* form;
        ~GridBack() { form->SetDataSourceEnabled(true); }
    } gridBack{this};

    Settings.AddDetalizationDir = CopyBeforeLastCharBack(fileName, '/');
    SaveMonthSummary(fileName, Settings.AddDetalizationDir);
    ImportDetailFile(fileName);

    if (TableDet.Active() && TableDet.RecordCount() > 0) {
        ShowFirstRecordOwnerAndDate();
        TableDet.Last();
    }
    // A grid that gained its columns takes its titles from the filter view.
    SetDataSourceEnabled(true);
    if (DataSource->columnCount() > gridColumns)
        ApplyGridColumnTitles();
}

// The book of an import; a missing one is said and the import names nothing.
TNameValueLookup TMainForm::LoadImportBook(BusyCursorScope& busy)
{
    const std::string bookPath = DataFile(kAbonentsFileName);
    if (FileExists(bookPath))
        return ReadListFile(bookPath, Settings.SaveFileInUTF8);
    busy.Restore();
    ShowMessageBox(kFileNotExists);
    return {};
}

void TMainForm::ImportDetailFile(const std::string& fileName)
{
    if (TSplashForm* form = VisibleSplashForm()) {
        form->SetCounter2(QStringLiteral("0 / 1"));
        form->Flush();
    }
    std::optional<BusyCursorScope> busy(std::in_place);
    TableDet.SetIndexFieldNames("");

    const TTextLines bill = ReadBill(fileName);
    const TNameValueLookup book = LoadImportBook(*busy);
    busy.emplace(); // a missing book's message gave the cursor back; the import still runs
    TNameValueLookup codes;
    const std::string codesPath = DataFile(kCodesTypesFileName);
    if (FileExists(codesPath))
        codes = ReadListFile(codesPath, Settings.SaveFileInUTF8);

    OwnerNumber.clear();
    WindowImportSink sink(*this);
    // The command ends with what it stored on disk, also when the import stops on an error.
    TImportOutcome outcome;
    try {
        outcome = RunDetailImport(bill, BillKindOf(fileName), RegisterFields, ImportSettingsOf(Settings), book,
                                  codes, sink);
    } catch (...) {
        TableDet.Commit();
        throw;
    }
    TableDet.Commit();
    OwnerNumber = outcome.OwnerNumber;
    sink.Finish();
    if (TSplashForm* form = VisibleSplashForm())
        form->Flush();
    busy->Restore();
    if (outcome.Stopped) {
        ShowMessageBox(QStringLiteral("The import stopped at line %1 of the bill: %2.\n%3 records were stored.")
                           .arg(outcome.StopLine)
                           .arg(QString::fromStdString(outcome.StopReason))
                           .arg(outcome.RecordsStored));
    } else if (sink.RecordsFound() == 0) {
        // A picture, a bill in another code page, any text that is no bill.
        ShowMessageBox(
            QStringLiteral("No call record was found in the file \"%1\".").arg(QString::fromStdString(fileName)));
    }
}

void TMainForm::ImportDetailFileOld(const std::string& fileName)
{
    BusyCursorScope busy;
    const TTextLines bill = ReadBill(fileName);
    const TNameValueLookup book = LoadImportBook(busy);
    TOldImportParse parse;
    // What was parsed before an error stays in the window, as the rows the
    // importer had added by then would; the error then goes on to the caller.
    auto show = [&] {
        if (!parse.TypeExplanationUtf8.empty())
            lType->setText(QString::fromStdString(parse.TypeExplanationUtf8));
        if (!parse.CodeExplanationUtf8.empty())
            ShowCodeExplanation(*this, parse.CodeExplanationUtf8);
        for (const std::string& owner : parse.Owners)
            AddOwnerItem(edFilterOwner, owner);
        std::vector<TCallRecord> staged;
        staged.reserve(parse.Rows.size());
        for (const auto& tokens : parse.Rows) {
            TCallRecord row;
            for (std::size_t i = 0; i < tokens.size() && i < row.size(); ++i)
                row[i] = tokens[i];
            staged.push_back(std::move(row));
        }
        lvDetalizItems->AppendRows(staged);
    };
    try {
        ImportDetailLinesOld(bill, RegisterFields, book, parse);
    } catch (...) {
        show();
        throw;
    }
    show();
}

void TMainForm::SaveMonthSummary(const std::string& fileName, const std::string& directory)
{
    if (TSplashForm* form = VisibleSplashForm()) {
        form->SetCounter2(QStringLiteral("0 / 1"));
        form->Flush();
    }
    BusyCursorScope busy;
    TableDet.SetIndexFieldNames("");
    const TSummaryWrite written = SaveMonthSummaryFile(ReadBill(fileName), BillKindOf(fileName), directory,
                                                       RegisterFields, Settings.Language);
    if (!written.Message.empty()) {
        busy.Restore();
        ShowMessageBox(QString::fromStdString(written.Message));
    }
}

void TMainForm::mnShowMonthSummaryClick()
{
    OpenDialog.InitialDir = BillsFolder();
    OpenDialog.FileName.clear();
    OpenDialog.FilterIndex = 5;
    if (!GetOpenFileNameDlg(OpenDialog, this) || OpenDialog.FileName.isEmpty())
        return;
    const std::string fileName = OpenDialog.FileName.toStdString();
    if (!FileExists(fileName)) {
        ShowMessageBox(QStringLiteral("File ") + OpenDialog.FileName + QStringLiteral(" is not exists!"));
        return;
    }
    QString caption;
    const TLanguageLines language = ReadLanguageLines(LanguageFilePath(DataDir, Settings.Language));
    if (language.Count() > 109)
        caption = language.Line(110, cmWin1251ToUtf8);
    ShowTextFile(caption, fileName, Settings.modeConvertCodingIFace + 4);
}
