// The counts row, max activity and the filter statistic.
#include "app/forms/MainForm.h"

#include "app/forms/FilterViewModel.h"

#include <QComboBox>
#include <QFont>
#include <QTableView>
#include <QTreeView>

// Count commands: to be filled.
void TMainForm::mnToCountAndFindMaxActivityClick() {}
void TMainForm::mnToCountAndFindMaxActivityFilterClick() {}

// Filter statistic: to be filled.
void TMainForm::mnCountFilterStatisticClick() {}

void TMainForm::ResetCountsRow(FilterViewModel& counts)
{
    FilterViewModel::BulkUpdate update(counts);
    counts.Clear();
    counts.AppendRow(FilterViewModel::RowTexts{});
}

void TMainForm::ApplyFontAndCountsHeight(int fontSize, int countsHeight, bool useCountsHeight)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{dbgDetaliz, lvFilter, lvCounts, edFilterOwner}) {
        QFont font = widget->font();
        if (fontSize > 0)
            font.setPointSize(fontSize);
        widget->setFont(font);
    }
    int height = 36;
    if (useCountsHeight)
        height = countsHeight;
    else if (fontSize > 8)
        height = fontSize + 32;
    SetCountsHeight(height);
}
