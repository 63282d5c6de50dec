// Call list files ("Load Filtered...", "Save Filtered...") and the import of
// the legacy base into the record table through the hidden staging list.
#include "app/forms/MainForm.h"

#include "app/core/CallListFiles.h"
#include "app/core/CodesTypes.h"
#include "app/core/LegacyBase.h"
#include "app/core/RecordFills.h"
#include "app/forms/DisplayText.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/RecordGridModel.h"
#include "app/forms/SplashForm.h"
#include "util/DataFiles.h"

#include <QComboBox>
#include <QLabel>

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

// Fills the list's rows through the core loader while a BulkUpdate holds the view. Locals are
// destroyed in reverse order, so the batch ends and the view shows its rows before the splash
// closes.
void TMainForm::LoadCallListFile(FilterViewModel& list, const std::string& path, const std::string& owner,
                                 int rowLimit, bool clear, bool progress)
{
    // The optional lets the splash exist only when progress is asked for. Emplacing it inside the
    // if still keeps it alive to the end of the function.
    std::optional<SplashScope> splash;
    if (progress)
        splash.emplace(true, false);
    // The rows are gathered and shown at once when the load ends.
    FilterViewModel::BulkUpdate batch(list);
    TListRows& rows = list.ListRows();
    // Stays empty when progress is off, so the loader is handed no per-line callback.
    TLineProgress lineLoaded;
    if (progress)
        lineLoaded = [](int done, int total) {
            // The splash is looked up again on each line instead of being captured, so the lambda
            // holds no state and draws nothing when no splash is visible.
            if (TSplashForm* form = VisibleSplashForm())
                form->SetCounter2(done, total, false);
        };
    ::LoadCallListFile(rows, path, owner, rowLimit, clear, lineLoaded);
}

void TMainForm::mnLoadFilteredClick()
{
    OpenDialog.InitialDir = QString::fromStdString(DataDir);
    // A file chosen by an earlier command would take the dialog to its own folder.
    OpenDialog.FileName.clear();
    OpenDialog.FilterIndex = 4;
    // A cancelled dialog or an empty name ends the command with the view untouched.
    if (!GetOpenFileNameDlg(OpenDialog, this) || OpenDialog.FileName.isEmpty())
        return;
    const std::string path = OpenDialog.FileName.toStdString();
    // A typed name of a file that is not there gets a message and is never handed to the loader.
    if (!FileExists(path)) {
        ShowMessageBox(kFileNotExists);
        return;
    }
    // Clear and progress are both set, and the owner is derived from the chosen file's path.
    LoadCallListFile(*lvFilterItems, path, CallListOwnerOfPath(path), 0, true, true);
    // The label is read back from the view after the load, so it shows the rows actually read
    // rather than the file's line count.
    stFilterRecCount->setText(QString::number(lvFilterItems->RowCount()));
}

void TMainForm::mnSaveFilteredClick()
{
    // An empty view is not saved, which also keeps ItemView(0, 0) below within range.
    if (lvFilterItems->RowCount() == 0)
        return;
    SaveDialog.InitialDir = QString::fromStdString(DataDir);
    // The first row's first column is proposed as the file name.
    SaveDialog.FileName = DefaultDisplayText(lvFilterItems->ItemView(0, 0));
    SaveDialog.DefaultExt = QStringLiteral("fil");
    SaveDialog.FilterIndex = 3;
    if (!GetSaveFileNameDlg(SaveDialog, this) || SaveDialog.FileName.isEmpty())
        return;
    const std::string path = SaveDialog.FileName.toStdString();
    TListRows& rows = lvFilterItems->ListRows();
    // As on loading, the owner written with the rows comes from the chosen path.
    SaveCallListFile(rows, path, CallListOwnerOfPath(path), Settings.SaveAbonentNameInDetalizationFile, false);
}

// Legacy base -----------------------------------------------------------------------------

void TMainForm::mnLoadOldDetalizationBaseClick()
{
    // The import needs the record table open for writing; otherwise the command does nothing.
    if (!RecordTableOpenForWriting())
        return;
    // The staging list is filled from the owners file in the data folder first, and only then
    // appended to the record table.
    LoadOldDetalizationBase(DataFile(kLegacyOwnersFileName), 0, true, true);
    CopyOldBaseToTable(true, true);
}

void TMainForm::LoadOldDetalizationBase(const std::string& ownersPath, int rowLimit, bool showProgress,
                                        bool showCounters)
{
    std::optional<SplashScope> splash;
    if (showProgress)
        splash.emplace(true, false);
    try {
        std::vector<std::string> owners;
        // Owners come from the owners file when it exists, else from the owner combo's present
        // items.
        if (FileExists(ownersPath)) {
            owners = ReadTextFileLines(ownersPath).ToStrings();
            // Only the file's owners are loaded; the owners of earlier imports stay in the list after them.
            SetComboLines(edFilterOwner, MergeOwnerItems(owners, ComboLines(*edFilterOwner)));
        } else {
            owners = ComboLines(*edFilterOwner);
        }
        // With no owners nothing is read, but the name and code fills and the first-row defaults
        // below still run on whatever the staging list holds.
        if (!owners.empty()) {
            TLegacyLoadProgress progress;
            if (showCounters) {
                progress.OwnerStarted = [](int owner, int count) {
                    if (TSplashForm* form = VisibleSplashForm()) {
                        form->SetCounter1(owner, count, false);
                        form->Flush();
                    }
                };
                progress.LineLoaded = [](int done, int total) {
                    if (TSplashForm* form = VisibleSplashForm())
                        form->SetCounter2(done, total, false);
                };
            }
            // Scoped to this block, so the detail view is held only while the owner files are
            // read.
            FilterViewModel::BulkUpdate batch(*lvDetalizItems);
            LoadLegacyOwnerFiles(LegacyStaging, DataDir, owners, rowLimit, progress);
        }
        // Names are looked up afterwards only when the setting says they are not saved in the
        // detail files.
        if (!Settings.SaveAbonentNameInDetalizationFile) {
            BusyCursorScope busy;
            FillListAbonentNames(*lvDetalizItems);
        }
        if (Settings.FillCodesTypesOnAddDetalization)
            FillStagingCodesTypes();
        // The first staged row supplies the owner text (column 0) and the begin date (column 1).
        if (LegacyStaging.RowCount() > 0) {
            edFilterOwner->setEditText(DefaultDisplayText(LegacyStaging.Item(0, 0)));
            SetBeginDateFromTable(LegacyStaging.Item(0, 1));
        }
    } catch (const std::exception&) {
        ShowErrorBox(QString::fromLatin1(kLegacyLoadErrorMsg));
    }
}

void TMainForm::FillStagingCodesTypes()
{
    BusyCursorScope busy;
    const std::string codesPath = DataFile(kCodesTypesFileName);
    // Without the codes file the staging rows keep their codes and types as they are.
    if (!FileExists(codesPath))
        return;
    const TNameValueLookup codes = LoadIndicationLookup(codesPath, Settings.SaveFileInUTF8);
    FilterViewModel::BulkUpdate batch(*lvDetalizItems);
    FillRowCodesTypes(LegacyStaging, codes);
}

void TMainForm::CopyOldBaseToTable(bool showProgress, bool showCounters)
{
    std::optional<SplashScope> splash;
    if (showProgress) {
        splash.emplace(true, false);
        if (TSplashForm* form = splash->Form())
            form->SetState(QStringLiteral("Copying..."));
    }
    // The grid is detached while the records are appended and comes back on every way out.
    SetDataSourceEnabled(false);
    // The guard's destructor re-enables the grid on any way out, including an exception escaping
    // the final Commit.
    struct GridBack {
        TMainForm* form;
        ~GridBack() { form->SetDataSourceEnabled(true); }
    } gridBack{this};
    try {
        // The owner counter is fixed at one of one because the copy is a single pass. Counters
        // move only when showCounters is set.
        CopyStagingToTable(LegacyStaging, TableDet, [showCounters](int done, int total) {
            if (!showCounters)
                return;
            if (TSplashForm* form = VisibleSplashForm()) {
                form->SetCounter1(QStringLiteral("1 / 1"));
                form->SetCounter2(done, total, true);
            }
        });
        // The refresh sits inside the try, so a failing refresh is handled like a failing copy.
        TableDet.Refresh();
    } catch (const std::exception&) {
        // The records appended before the failing row stay in the table.
        try {
            // A failure of this commit is swallowed, so the error box below is still shown.
            TableDet.Commit();
        } catch (const std::exception&) {
        }
        SetDataSourceEnabled(true);
        ShowErrorBox(QString::fromLatin1(kLegacyCopyErrorMsg));
        return;
    }
    // On success the table is committed and the grid re-enabled before it is redrawn. The guard
    // then enables it once more on return.
    TableDet.Commit();
    SetDataSourceEnabled(true);
    RefreshGrid();
}
