// The main window's life: creation, first activation, closing; the settings
// file applied to the window and collected from it.
#include "app/forms/MainForm.h"

#include "app/core/CodePages.h"
#include "app/forms/DisplayText.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/ListsContext.h"
#include "app/forms/RecordGridModel.h"
#include "app/forms/SplashForm.h"
#include "util/Dates.h"
#include "util/IniFile.h"
#include "util/TextFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

struct FilterBox {
    QCheckBox* TMainForm::*box;
    bool TSettings::*key;
};

// The section Filter's check boxes in the order they are read.
const FilterBox kFilterBoxes[] = {
    {&TMainForm::chkbFilterOwner, &TSettings::Owner},       {&TMainForm::chkbFilterDate, &TSettings::Date},
    {&TMainForm::chkbFilterOperCode, &TSettings::OperCode}, {&TMainForm::chkbFilterNumber, &TSettings::Number},
    {&TMainForm::chkbFilterCode, &TSettings::Code},         {&TMainForm::chkbFilterType, &TSettings::Type},
    {&TMainForm::chkbFilterCalls, &TSettings::Calls},       {&TMainForm::chkbFilterSMS, &TSettings::SMS},
    {&TMainForm::chkbFilterMMS, &TSettings::MMS},           {&TMainForm::chkbFilterNull, &TSettings::Null},
    {&TMainForm::chkbFilterExclude, &TSettings::Exclude},
};

} // namespace

void TMainForm::FormCreate()
{
    mnSetupBDE->setEnabled(false);
    mnSetupBDE->setVisible(false);
    FActivated = false;
    FilterSplash = true;

    DataDir = ProgramDataDir();
    TableDet.SetFilePath(DataDir);

    ResetCountsRow(*lvCountsItems);

    // Dates, times and numbers go through the fixed formats of app/core/Formats.h;
    // there is no process-wide format to set.

    {
        // Today in both, without the begin date's change rule moving the end date.
        const QSignalBlocker blockBegin(dtpDateBegin);
        const QSignalBlocker blockEnd(dtpDateEnd);
        dtpDateBegin->setDate(QDate::currentDate());
        dtpDateEnd->setDate(QDate::currentDate());
    }

    lType->move(lType->x(), imgVostrelLogo->y() + imgVostrelLogo->height() + 8);

    // Settings file, first read: a missing file leaves every default.
    try {
        IniFile ini;
        ini.Load(DataFile(kSettingsFileName));
        ReadSettingsFirst(ini, Settings);
    } catch (...) {
        // What was read before the error stays.
    }
    ApplySettingsToWindow();

    const std::string languageFile = LanguageFilePath(DataDir, Settings.Language);
    bool languageApplied = false;
    if (PathExists(languageFile)) {
        try {
            ApplyLanguageFile(languageFile);
            languageApplied = true;
        } catch (...) {
            ShowErrorBox(QStringLiteral("Error on Load Language File"));
        }
    }
    ApplyQtTranslation(languageApplied && IsRussianLanguage(Settings.Language));

    for (int column = 0; column < FilterViewModel::ColumnCount; ++column)
        lvCounts->setColumnWidth(column, lvFilter->columnWidth(column));

    SetInterfaceCoding(Settings.modeConvertCodingIFace + 4);

    // Codes/types list: indications into the code and type choices and the statistic rows.
    LoadCodesTypesIndications();

    // Abonents book: its numbers into the number filter; a broken book does not stop the start.
    try {
        LoadAbonentsNumbers();
    } catch (...) {
    }

    LoadOperatorCodes();

    // Register fields: "fields.dat" or the built-in captions.
    try {
        LoadRegisterFields();
    } catch (...) {
        // A broken file leaves the built-in captions; the start goes on.
    }

    // Settings file, second read: the code and type texts, now that their combos have lists.
    if (PathExists(DataFile(kSettingsFileName))) {
        try {
            IniFile ini;
            ini.Load(DataFile(kSettingsFileName));
            ReadSettingsSecond(ini, Settings);
            cbFilterCode->setEditText(FromUtf8(Settings.FilterCodeText));
            cbFilterType->setEditText(FromUtf8(Settings.FilterTypeText));
        } catch (...) {
        }
    }

    chkbFilterOwnerClick();
    chkbFilterDateClick();
    chkbFilterNumberClick();
    chkbFilterCodeClick();
    chkbFilterTypeClick();
    chkbFilterOperCodeClick();

    Clipboard = QGuiApplication::clipboard();
}

void TMainForm::ApplySettingsToWindow()
{
    const TSettings& s = Settings;
    if (s.MainWindowState == "Normal")
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    else if (s.MainWindowState == "Maximized")
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    if (!(windowState() & Qt::WindowMaximized))
        resize(std::max(0, s.MainWidth), std::max(0, s.MainHeight));

    SetGridHeight(s.DetalizHeight);

    // Narrow stored widths are shown as they are, not widened to the style's minimum.
    lvFilter->header()->setMinimumSectionSize(0);
    lvStat->header()->setMinimumSectionSize(0);
    for (int column = 0; column < 12; ++column)
        lvFilter->setColumnWidth(column, std::max(0, s.ListViewCol[static_cast<std::size_t>(column)]));
    for (int column = 0; column < 4; ++column)
        lvStat->setColumnWidth(column, std::max(0, s.ListViewStatCol[static_cast<std::size_t>(column)]));

    {
        // The boxes' own handlers run once at the end of FormCreate.
        for (const FilterBox& entry : kFilterBoxes) {
            QCheckBox* box = this->*entry.box;
            const QSignalBlocker blocker(box);
            box->setChecked(s.*entry.key);
        }
    }
    chkbFilterExcludeClick();

    cbFilterOperCode->setEditText(DefaultDisplayText(s.OperCodeID));

    const bool statistic = s.CountFilterStatistic;
    lvStat->setVisible(statistic);
    mnPrintFilterStat->setEnabled(statistic);
    mnCountFilterStatistic->setEnabled(statistic);
    lType->setVisible(!statistic);
    lCode->setVisible(!statistic);

    if (!(s.FontSize == 8 && s.CountsHeight == 34 && !s.SetCountsHeight))
        ApplyFontAndCountsHeight(s.FontSize, s.CountsHeight, s.SetCountsHeight);

    if (s.SaveTypeCodeDecryption) {
        lType->setText(FromUtf8(s.Types));
        lType->resize(188, 190);
        lCode->move(lCode->x(), lType->y() + lType->height() + 8);
        lCode->resize(180, lCode->height());
        lCode->setText(FromUtf8(s.Codes));
    }
}

void TMainForm::CollectSettingsFromWindow()
{
    TSettings& s = Settings;
    // A window minimized from maximized keeps both flags; it is saved as "Normal".
    const Qt::WindowStates state = windowState();
    s.MainWindowState = (state & Qt::WindowMaximized) && !(state & Qt::WindowMinimized) ? "Maximized" : "Normal";
    s.MainHeight = height();
    s.MainWidth = width();
    s.DetalizHeight = GridHeight();
    // A width the user did not change is written back as it was read (a negative
    // one is shown as 0).
    const auto keepOrTake = [](std::int32_t& stored, int shown) {
        if (shown != std::max(0, stored))
            stored = shown;
    };
    for (int column = 0; column < 12 && column < lvFilterItems->columnCount(); ++column)
        keepOrTake(s.ListViewCol[static_cast<std::size_t>(column)], lvFilter->columnWidth(column));
    for (int column = 0; column < 4 && column < lvStat->columnCount(); ++column)
        keepOrTake(s.ListViewStatCol[static_cast<std::size_t>(column)], lvStat->columnWidth(column));
    for (const FilterBox& entry : kFilterBoxes)
        s.*entry.key = (this->*entry.box)->isChecked();
    s.FilterCodeText = cbFilterCode->currentText().toStdString();
    s.FilterTypeText = cbFilterType->currentText().toStdString();
    s.OperCodeID = OperCodeText();
    s.Types = lType->text().toStdString();
    s.Codes = lCode->text().toStdString();
}

void TMainForm::LoadOperatorCodes()
{
    const std::string fileName = DataFile("opercode.dat");
    if (!PathExists(fileName))
        return;
    TTextLines lines;
    // An unreadable file leaves the list as it is; the start goes on.
    if (!ReadTextLines(fileName, lines))
        return;
    SetComboLines(cbFilterOperCode, lines);
}

std::string TMainForm::OperCodeText() const
{
    const QString text = cbFilterOperCode->currentText();
    const int index = cbFilterOperCode->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return index >= 0 ? ComboLine(*cbFilterOperCode, index) : text.toStdString();
}

void TMainForm::FormActivate()
{
    if (FActivated)
        return;
    FActivated = true;
    // No progress window exists before the first activation.

    const bool failed = OpenRecordTableAtActivation();
    if (failed && AskYesNo(QStringLiteral("Try Reopen DataBase?")))
        mnDBReOpenClick();

    edFilterOwnerChange();
}

void TMainForm::FormCloseQuery(bool& CanClose)
{
    (void)CanClose; // the window always closes
    // The copy that holds the table owns the folder's files.
    if (TableHeldByOtherCopy)
        return;
    try {
        CollectSettingsFromWindow();
        WriteSettingsFile(DataFile(kSettingsFileName), Settings, lvFilterItems->columnCount() > 11,
                          lvStat->columnCount() > 3);
    } catch (...) {
        // A failed write never keeps the window open.
    }
}

void TMainForm::FormClose()
{
    try {
        TableDet.Close();
        // An index the start already said it could not write is not said again.
        if (const std::string& failure = TableDet.IndexWriteError();
            !failure.empty() && failure != IndexFailureTold)
            ShowErrorBox(QString::fromUtf8(failure));
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
    DataSource->Reload();
}

void TMainForm::FormDestroy()
{
    Clipboard = nullptr;
    // Each write stands alone: one that fails must not cost the other.
    try {
        if (!TableHeldByOtherCopy)
            SaveRegisterFields();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
    RegisterFieldsList.clear();
    try {
        // The owner list of the copy that holds the table is left alone.
        if (!TableHeldByOtherCopy)
            SaveOwnerList();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
}

void TMainForm::mnExitClick()
{
    close();
}
