// The main window TMainForm: the record grid on top, the filter view below it,
// the counts row at the bottom and the control panel on the right.
//
// Components carry the names a reader finds in the command tables: menu items
// are QActions (mnAddDetalization, ...), list views are QTreeViews over our own
// compact-row model (lvFilter over lvFilterItems), lvStat is a QTreeWidget, the
// grid dbgDetaliz is a QTableView over DataSource, the lazy model of TableDet.
//
// Settings: every key of "settings.ini" lives in the member `Settings`
// (Settings.ShowSplash, Settings.CallsID, ...). The keys that belong to a
// control (window state and size, grid height, column widths, the filter
// check boxes and combo texts, the texts of lType/lCode) are authoritative in
// the control while the program runs; their copies in `Settings` are filled at
// start and refreshed from the controls by CollectSettingsFromWindow() just
// before the file is written. Read those from the controls, the rest from
// `Settings`.
//
// Handlers are split by concern over several sources:
//   MainForm.cpp         layout, menus, FormResize, small window helpers
//   MainFormStartup.cpp  FormCreate, FormActivate, closing, settings apply/collect, mnExitClick
//   MainFormTable.cpp    the record table: creating, opening, owner list, grid commands
//   MainFormImport.cpp   add detalization, month summary
//   MainFormFilter.cpp   "Filtering", the filter panel, lvFilter, the popup commands
//   MainFormCounts.cpp   counts row, max activity, filter statistic
//   MainFormLists.cpp    abonents book, codes/types, fills, services ID, register fields
//   MainFormFiles.cpp    printing, DB menu
//   MainFormCallLists.cpp call list files ("Load/Save Filtered..."), the legacy base
//   MainFormSettings.cpp settings dialog, table fields dialog, about
//   MainFormLanguage.cpp the language file
//
// Programmatic changes: check boxes are wired to `toggled`, so setting one from
// code runs its handler as a click does; the date edits are wired to
// `dateChanged`, so code that sets a date without meaning a user change blocks
// the signals; the owner combo reacts to user edits and choices only.
#pragma once

#include "app/core/NameValueLookup.h"
#include "app/core/PackedRows.h"
#include "app/core/RegisterFields.h"
#include "app/core/Settings.h"
#include "app/forms/Dialogs.h"
#include "dbf/TDbf.h"
#include "util/TextFiles.h"

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BusyCursorScope;
class FilterViewModel;
class QCheckBox;
class QClipboard;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QModelIndex;
class QPushButton;
class QTableView;
class QTreeView;
class QTranslator;
class QTreeWidget;
class RecordGridModel;

// The directory of the program file with its trailing "/"; every data file
// lives there. Empty until the main window is created.
extern std::string DataDir;

// Tests set the data directory before creating the window; an empty text
// returns to the program file's directory.
void SetDataDirOverride(const std::string& directory);

// The directory of the program file (or the override) with its trailing "/".
std::string ProgramDataDir();

// A file in DataDir.
std::string DataFile(const std::string& fileName);

// A missing list file is said with kFileNotExists.
inline constexpr const char* kFileNotExists = "File is not exists!";

// The texts of a combo box's items, in order.
QStringList ComboItems(const QComboBox& combo);

// Combos whose items show list file lines (the owner list, the operator codes)
// keep each line's bytes: a line that is no UTF-8 is shown decoded and still
// written and compared as it was read. SetComboLines keeps the edit's text.
void SetComboLines(QComboBox* combo, const TTextLines& lines);
// Item `index`'s line as read, or its text when it has none or shows another text.
std::string ComboLine(const QComboBox& combo, int index);
std::vector<std::string> ComboLines(const QComboBox& combo);

class TMainForm;
// The one main window, set while it exists.
extern TMainForm* MainForm;

struct TListsContext;
struct TReportPreviewOptions;
// The dialogs' view of the window's settings (MainFormLists.cpp).
TListsContext ListsContextOf(const TMainForm& form);

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Builds the layout and menus, then runs FormCreate.
    explicit TMainForm(QWidget* parent = nullptr);
    // Runs FormDestroy.
    ~TMainForm() override;

    // --- layout (MainForm.cpp) -------------------------------------------------------------
    QGroupBox* GroupBox = nullptr;
    QGroupBox* gbControl = nullptr;
    QGroupBox* gbFilterOwner = nullptr;
    QPushButton* btnSortFilterOwner = nullptr;
    QComboBox* edFilterOwner = nullptr;
    QGroupBox* gbFilterDate = nullptr;
    QLabel* lDateBegin = nullptr;
    QLabel* lDateEnd = nullptr;
    QDateEdit* dtpDateBegin = nullptr;
    QDateEdit* dtpDateEnd = nullptr;
    QGroupBox* gbFilterNumber = nullptr;
    QComboBox* cbFilterOperCode = nullptr;
    QComboBox* cbFilterNumber = nullptr;
    QGroupBox* gbFilterCodeType = nullptr;
    QCheckBox* chkbFilterCode = nullptr;
    QCheckBox* chkbFilterType = nullptr;
    QComboBox* cbFilterCode = nullptr;
    QComboBox* cbFilterType = nullptr;
    QLabel* lFilterCode = nullptr; // never visible
    QLabel* lFilterType = nullptr; // never visible
    QGroupBox* gbFilter = nullptr;
    QCheckBox* chkbFilterOwner = nullptr;
    QCheckBox* chkbFilterNull = nullptr;
    QCheckBox* chkbFilterDate = nullptr;
    QCheckBox* chkbFilterOperCode = nullptr;
    QCheckBox* chkbFilterCalls = nullptr;
    QCheckBox* chkbFilterNumber = nullptr;
    QCheckBox* chkbFilterSMS = nullptr;
    QCheckBox* chkbFilterMMS = nullptr;
    QCheckBox* chkbFilterExclude = nullptr;
    QPushButton* btnCheckedDataFilter = nullptr;
    QLabel* imgVostrelLogo = nullptr;
    QTreeWidget* lvStat = nullptr;
    QLabel* lType = nullptr; // plain text, word-wrapped
    QLabel* lCode = nullptr; // plain text, word-wrapped
    QFrame* panSplitterRight = nullptr;
    QFrame* panelMain = nullptr;
    QFrame* panelDetFil = nullptr;
    QTableView* dbgDetaliz = nullptr;
    QFrame* panSplitterMiddle = nullptr;
    QTreeView* lvFilter = nullptr;
    QTreeView* lvDetaliz = nullptr; // hidden staging list
    QLabel* Panel = nullptr;        // caption shown as plain text: "&&" is stored as "&"
    QLabel* stFilterRecCount = nullptr;
    QLabel* stRecCount = nullptr;
    QLabel* stRecNo = nullptr;
    QTreeView* lvCounts = nullptr;

    // Rows of the list views (owned by the window).
    FilterViewModel* lvFilterItems = nullptr;
    FilterViewModel* lvCountsItems = nullptr;
    FilterViewModel* lvDetalizItems = nullptr;

    // --- menus --------------------------------------------------------------------------------
    QMenu* mnFile = nullptr;
    QAction* mnAddDetalization = nullptr;
    QAction* mnShowMonthSummary = nullptr;
    QAction* mnLine00 = nullptr;
    QAction* mnLoadFiltered = nullptr;
    QAction* mnSaveFiltered = nullptr;
    QAction* mnLine01 = nullptr;
    QAction* mnPrintFilter = nullptr;
    QAction* mnPrintFilterStat = nullptr;
    QAction* mnLine02 = nullptr;
    QAction* mnExit = nullptr;
    QMenu* mnAbonents = nullptr;
    QAction* mnAbonentsBook = nullptr;
    QAction* mnCodesTypes = nullptr;
    QAction* mnLine10 = nullptr;
    QAction* mnAddNoNameNumbersToAbonBook = nullptr;
    QAction* mnAddNoNameNumbersToAbonBookFromFilter = nullptr;
    QAction* mnLine11 = nullptr;
    QAction* mnFillNumberAbonents = nullptr;
    QAction* mnFillNumberAbonentsFilter = nullptr;
    QAction* mnFillCodesTypes = nullptr;
    QAction* mnLine12 = nullptr;
    QAction* mnReturnCodesTypes = nullptr;
    QAction* mnChangeCodesTypes = nullptr;
    QAction* mnLine13 = nullptr;
    QAction* mnToCountAndFindMaxActivity = nullptr;
    QAction* mnToCountAndFindMaxActivityFilter = nullptr;
    QAction* mnCountFilterStatistic = nullptr;
    QMenu* mnService = nullptr;
    QAction* mnSettings = nullptr;
    QAction* mnServicesID = nullptr;
    QAction* mnRegisterFields = nullptr;
    QAction* mnLine20 = nullptr;
    QAction* mnDBFields = nullptr;
    QAction* mnDBReCreate = nullptr;
    QAction* mnDBReOpen = nullptr;
    QAction* mnDBIndexReCreate = nullptr;
    QAction* mnLine21 = nullptr;
    QAction* mnLoadOldDetalizationBase = nullptr;
    QMenu* mnQuestion = nullptr;
    QAction* mnSetupBDE = nullptr;
    QAction* mnAbout = nullptr;
    // The popup menu of the grid and the filter view.
    QMenu* pMenu = nullptr;
    QAction* mnAddPhoneNumberToFilterNumber = nullptr;
    QAction* mnPhoneNumberToClipboard = nullptr;

    // --- non-visual components ------------------------------------------------------------
    TFileDialog OpenDialog; // keeps its filter position between commands
    TFileDialog SaveDialog;
    TDbf TableDet;                         // the record table
    TRowStore LegacyStaging;               // the legacy base on its way to the table, shown by lvDetaliz
    RecordGridModel* DataSource = nullptr; // the grid's model; disabled = grid detached

    // --- fields -------------------------------------------------------------------------------
    TSettings Settings;
    bool FActivated = false;
    bool FilterSplash = true;
    // The last open of the table failed because another copy of the program holds it: its
    // commands say so, and this copy writes none of the folder's files at exit.
    bool TableHeldByOtherCopy = false;
    std::uint64_t PastRecordsToldAtOpen = 0;     // the table's open whose records past the count were told
    std::string IndexFailureTold;                // the index failure said last: the close does not repeat it
    std::vector<std::string> RegisterFieldsList; // the lines of "fields.dat"
    bool RegisterFieldsReadFailed = false;       // "fields.dat" existed but was unreadable: not replaced at exit
    TRegisterFields RegisterFields = BuiltInRegisterFields(); // the captions in force since start
    std::string OwnerNumber;                                  // the owner of the last imported section
    QClipboard* Clipboard = nullptr;
    QString MsgAll = QStringLiteral("All");
    QString MsgBaseNotCreated = QStringLiteral("Base not Created! Reload the Program!");
    std::string NoNameAbonent;                 // in the language file's own code page
    std::unique_ptr<QTranslator> QtTranslator; // installed while a Russian language file is in force
    int CodingFileToUi = 4;
    int CodingUiToFile = 11;
    int SortColumn = 0;

    // --- window life (MainFormStartup.cpp) ------------------------------------------------
    void FormCreate();
    // Opens the record table; does its work only on the first call.
    void FormActivate();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void FormDestroy();
    void mnExitClick();
    // Settings into the window after the first read; the window's state back into Settings.
    void ApplySettingsToWindow();
    void CollectSettingsFromWindow();
    // "opercode.dat" into cbFilterOperCode.
    void LoadOperatorCodes();

    // --- window (MainForm.cpp) -------------------------------------------------------------
    void FormResize();
    void SetInterfaceCoding(int mode);
    void panSplitterMiddleMouseDown();
    void panSplitterMiddleMouseMove();
    void panSplitterMiddleMouseUp();
    void panSplitterRightMouseDown();
    void panSplitterRightMouseMove();
    void panSplitterRightMouseUp();
    // The grid's height as the settings give it (DetalizHeight); the filter view
    // below takes the rest of the window.
    void SetGridHeight(int height);
    int GridHeight() const;
    // The counts row's height, kept the same way.
    void SetCountsHeight(int height);
    int CountsRowHeight() const;
    // Data source enabled: the grid follows the table only when enabled.
    void SetDataSourceEnabled(bool enabled);
    // The grid re-reads the table (after records or the order changed) and marks
    // the table's current record, as a data-aware grid does.
    void RefreshGrid();
    void ShowTableCursorInGrid();

    // --- record table (MainFormTable.cpp) -------------------------------------------------
    void CreateRecordTable(TDbf& table, bool createAndOpen, bool detachGrid);
    // The record table part of the first activation; true when checking, creating or opening failed.
    bool OpenRecordTableAtActivation();
    void LoadMainBase(const std::string& fileName, bool showProgress, bool showCounts);
    void ApplyGridColumnTitles();
    // A grid column's title: the filter view's caption, through KOI8-R in those interface modes.
    QString GridColumnTitle(int column) const;
    void mnDBReOpenClick();
    void mnDBIndexReCreateClick();
    void dbgDetalizKeyUp(int key);
    // A command that writes the table asks this first: false, after saying
    // MsgBaseNotCreated, when the table is not open (another copy holds it, or
    // it failed to open).
    bool RecordTableOpenForWriting();
    // Says once for each open of the table what it did with records found past the table's
    // count (kept in a file of their own, or left in the table file and why).
    void TellRecordsPastCount();
    // What a command that needs the table says when it is not open.
    QString TableNotOpenText() const;
    void dbgDetalizCellClick(const QModelIndex& index);
    void DataSourceStateChange();
    // The owner list at exit (part of FormDestroy).
    void SaveOwnerList();
    // The begin date from a record's DateTime: 2000.01.01 when it is empty; a
    // text that is no date leaves the date as it was. Runs no date handler.
    void SetBeginDateFromTable(std::string_view dateTime);
    // When the table has records: the first one in the current order gives the
    // owner combo's text and the begin date (errors leave the date as it was).
    void ShowFirstRecordOwnerAndDate();

    // --- import (MainFormImport.cpp) -------------------------------------------------------
    void mnAddDetalizationClick();
    void mnShowMonthSummaryClick();
    // Where the file dialogs of bills start: the folder of the last bill when
    // it is remembered, else DataDir.
    QString BillsFolder() const;
    // The import proper; the month summary written before it.
    void ImportDetailFile(const std::string& fileName);
    void SaveMonthSummary(const std::string& fileName, const std::string& directory);
    // The older importer of text bills into the staging list; nothing calls it.
    void ImportDetailFileOld(const std::string& fileName);
    TNameValueLookup LoadImportBook(BusyCursorScope& busy);

    // --- filter panel and filter view (MainFormFilter.cpp) -----------------------------------
    void btnCheckedDataFilterClick();
    void edFilterOwnerChange();
    void dtpDateBeginChange();
    void dtpDateEndChange();
    void chkbFilterOwnerClick();
    void chkbFilterDateClick();
    void chkbFilterNumberClick();
    void chkbFilterCodeClick();
    void chkbFilterTypeClick();
    void chkbFilterOperCodeClick();
    void chkbFilterExcludeClick();
    void btnSortFilterOwnerClick();
    void lvFilterColumnClick(int column);
    int lvFilterCompare(int row1, int row2) const;
    void lvFilterMouseMove();
    void mnAddPhoneNumberToFilterNumberClick();
    void mnPhoneNumberToClipboardClick();
    void FillFilterViewByFieldValue(const std::string& value, int fieldPosition);

    // --- counts and statistic (MainFormCounts.cpp) ------------------------------------------
    void mnToCountAndFindMaxActivityClick();
    void mnToCountAndFindMaxActivityFilterClick();
    void mnCountFilterStatisticClick();
    void ResetCountsRow(FilterViewModel& counts);
    void ApplyFontAndCountsHeight(int fontSize, int countsHeight, bool useCountsHeight);
    // The owner combo at the font size asked for, or smaller where its text
    // would not show whole in the combo's design size.
    void FitOwnerFont();
    // Recomputes lvStat from the view; false, with the reason, when a Sec, Min
    // or Cost text is no number (the rows before it keep their new sums).
    bool ComputeFilterStatistic(FilterViewModel& view, bool rebuild, std::string* error = nullptr);
    // An indication of the code or type combo as the table stores it.
    std::string IndicationBytes(const QString& text) const;
    // The operator-code combo's text: the bytes of its line in "opercode.dat"
    // when it is one of the items, else the typed text.
    std::string OperCodeText() const;

    // --- reference lists (MainFormLists.cpp) ----------------------------------------------
    void mnAbonentsBookClick();
    void mnCodesTypesClick();
    void mnAddNoNameNumbersToAbonBookClick();
    void mnAddNoNameNumbersToAbonBookFromFilterClick();
    void mnFillNumberAbonentsClick();
    void mnFillNumberAbonentsFilterClick();
    void mnFillCodesTypesClick();
    void mnReturnCodesTypesClick();
    void mnChangeCodesTypesClick();
    void mnServicesIDClick();
    void mnRegisterFieldsClick();
    // Start-up steps: "codetype.dat" into the code and type choices and the statistic rows;
    // the abonents' numbers into cbFilterNumber; "fields.dat" into RegisterFieldsList.
    void LoadCodesTypesIndications();
    void LoadAbonentsNumbers();
    void LoadRegisterFields();
    // Closing step: RegisterFieldsList into "fields.dat".
    void SaveRegisterFields();
    // The phone book's names into a list view's rows; false when the book is missing.
    bool FillListAbonentNames(FilterViewModel& list);

    // --- call list files and the legacy base (MainFormCallLists.cpp) -------------------------
    void mnLoadFilteredClick();
    void mnSaveFilteredClick();
    void mnLoadOldDetalizationBaseClick();
    // The call list file at `path` into a list view, the owner as caption; with
    // `progress`, the progress window shows the lines.
    void LoadCallListFile(FilterViewModel& list, const std::string& path, const std::string& owner, int rowLimit,
                          bool clear, bool progress);
    // The legacy base: the owners' files into lvDetaliz, its names and codes, its rows into the table.
    void LoadOldDetalizationBase(const std::string& ownersPath, int rowLimit, bool showProgress,
                                 bool showCounters);
    void FillStagingCodesTypes();
    void CopyOldBaseToTable(bool showProgress, bool showCounters);

    // --- printing and the DB menu (MainFormFiles.cpp) ----------------------------------------
    TReportPreviewOptions ReportPreviewOptions(const std::string& owner, const std::string& period) const;
    void mnPrintFilterClick();
    void mnPrintFilterStatClick();
    void mnDBReCreateClick();
    void mnSetupBDEClick();

    // --- dialogs (MainFormSettings.cpp) -------------------------------------------------------
    void mnSettingsClick();
    void mnDBFieldsClick();
    void mnAboutClick();

    // --- language file (MainFormLanguage.cpp) -----------------------------------------------
    void ApplyLanguageFile(const std::string& fileName);
    // Qt's own words (standard buttons, file dialogs, the print preview) in
    // Russian from Qt's translations, or back in English.
    void ApplyQtTranslation(bool russian);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateLayout();
    void CreateControlPanel();
    void CreateMainPanel();
    void CreateDetailFilterPanel(); // panelDetFil: the grid over the filter view
    void CreateMenus();
    void ConnectHandlers();
    void PlaceCounters();
    void PlaceStatisticList();
    // Puts a child at its design position inside a group box's client area.
    void PlaceInBox(QWidget* child, QGroupBox* box, int left, int top, int width, int height);

    int ownerFontSize_ = 0; // the owner combo's size as asked for; 0: the design size
    QByteArray gridHeaderState_;
    int gridHeaderColumns_ = 0;
    bool shownOnce_ = false;
    bool destroyed_ = false;
};
