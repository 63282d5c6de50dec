// Printing and the DB commands of the menus.
#include "app/forms/MainForm.h"

#include "app/core/FRLists.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/ReportPreview.h"
#include "app/forms/SplashForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTreeWidget>

#include <exception>

// Printed reports: built and filled in the report layer, then previewed.
void TMainForm::mnPrintFilterClick()
{
    const int rows = lvFilterItems->RowCount();
    if (rows == 0)
        return;
    try {
        // Each page is laid out when the preview shows it or the printer takes it.
        const FilterViewModel& view = *lvFilterItems;
        const TFilterReport report(view.Rows(), PrintedStatisticRows(*lvStat), Settings.modeConvertCoding,
                                   edFilterOwner->currentText().toStdString(),
                                   ReportPeriod(dtpDateBegin->date(), dtpDateEnd->date()), rows,
                                   Settings.AddFilterStatisticOnPrint);
        ShowReport(report, this, Settings.ShowSplash);
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    }
}

void TMainForm::mnPrintFilterStatClick()
{
    if (lvStat->topLevelItemCount() == 0)
        return;
    try {
        TFRLists lists;
        lists.Statistic = PrintedStatisticRows(*lvStat);
        lists.modeConvertCoding = Settings.modeConvertCoding;
        MakeStatisticReport(lists, edFilterOwner->currentText().toStdString(),
                            ReportPeriod(dtpDateBegin->date(), dtpDateEnd->date()));
        ShowReport(lists.frReport, this, Settings.ShowSplash);
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    }
}

// The old database engine's set-up: the item is hidden and does nothing.
void TMainForm::mnSetupBDEClick()
{
}

// Re-creating the table: the item is hidden and does nothing.
void TMainForm::mnDBReCreateClick()
{
}
