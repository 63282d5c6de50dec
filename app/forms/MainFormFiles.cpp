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

// Printed reports: built and filled in the report layer, then previewed. A
// report is saved by default beside the bills, named by its owner and period.
TReportPreviewOptions TMainForm::ReportPreviewOptions(const std::string& owner, const std::string& period) const
{
    return TReportPreviewOptions{Settings.ShowSplash, BillsFolder(),
                                 QString::fromStdString(ReportFileName(owner, period))};
}

void TMainForm::mnPrintFilterClick()
{
    const int rows = lvFilterItems->RowCount();
    if (rows == 0)
        return;
    try {
        // Each page is laid out when the preview shows it or the printer takes it.
        const FilterViewModel& view = *lvFilterItems;
        const std::string owner = edFilterOwner->currentText().toStdString();
        const std::string period = ReportPeriod(dtpDateBegin->date(), dtpDateEnd->date());
        const TFilterReport report(view.Rows(), PrintedStatisticRows(*lvStat), Settings.modeConvertCoding, owner,
                                   period, rows, Settings.AddFilterStatisticOnPrint);
        ShowReport(report, this, ReportPreviewOptions(owner, period));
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
        const std::string owner = edFilterOwner->currentText().toStdString();
        const std::string period = ReportPeriod(dtpDateBegin->date(), dtpDateEnd->date());
        MakeStatisticReport(lists, owner, period);
        ShowReport(lists.frReport, this, ReportPreviewOptions(owner, period));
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
