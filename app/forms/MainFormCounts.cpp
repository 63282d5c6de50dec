// The counts row, max activity and the filter statistic.
#include "app/forms/MainForm.h"

#include "app/core/AbonentsBook.h"
#include "app/core/Counts.h"
#include "app/core/FilterStatistic.h"
#include "app/forms/DisplayText.h"
#include "app/forms/FilterViewModel.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

#include <unordered_map>

namespace {

// Writes a count into the counts row, as the commands fill it.
void WriteCounts(TMainForm& form, const TCountsValues& values)
{
    FilterViewModel& counts = *form.lvCountsItems;
    if (counts.RowCount() == 0)
        form.ResetCountsRow(counts);
    bool bookMissing = false;
    {
        FilterViewModel::BulkUpdate update(counts);
        const auto setSubItem = [&counts](int index, std::string_view text) {
            counts.SetItem(0, index + 1, text);
        };
        for (int k = 0; k < 5; ++k)
            setSubItem(5 + k, values.Totals[static_cast<std::size_t>(k)]);
        setSubItem(1, values.Number);
        // A name from an earlier count must never stand beside a new number.
        setSubItem(2, "");
        // A missing book is said even when there is no number to look up.
        bool exists = false;
        const std::string name = FindCountsAbonentName(DataFile(kAbonentsFileName), form.Settings.SaveFileInUTF8,
                                                       values.Number, exists);
        bookMissing = !exists;
        if (!name.empty())
            setSubItem(2, name);
        setSubItem(3, values.Code);
        setSubItem(4, values.Type);
        setSubItem(10, values.Roaming);
    }
    if (bookMissing)
        ShowMessageBox(kFileNotExists);
}

} // namespace

void TMainForm::mnToCountAndFindMaxActivityClick()
{
    if (TableDet.RecordCount() <= 0)
        return;
    SetDataSourceEnabled(false);
    TCountsResult result;
    try {
        result = CountTable(TableDet);
    } catch (const std::exception& e) {
        result.Error = e.what();
    }
    // The record number is set after the scans; a count stopped by a bad number
    // leaves it as it was.
    if (result.Ok)
        stRecNo->setText(QString::number(TableDet.RecNo()));
    SetDataSourceEnabled(true);
    if (!result.Ok) {
        ShowErrorBox(QString::fromStdString(result.Error));
        return;
    }
    WriteCounts(*this, result.Values);
}

void TMainForm::mnToCountAndFindMaxActivityFilterClick()
{
    if (lvFilterItems->RowCount() == 0)
        return;
    const TCountsResult result = CountRows(lvFilterItems->Rows());
    if (!result.Ok) {
        ShowErrorBox(QString::fromStdString(result.Error));
        return;
    }
    WriteCounts(*this, result.Values);
}

void TMainForm::mnCountFilterStatisticClick()
{
    std::string error;
    if (lvFilterItems->RowCount() > 0 && !ComputeFilterStatistic(*lvFilterItems, true, &error))
        ShowErrorBox(QString::fromStdString(error));
}

bool TMainForm::ComputeFilterStatistic(FilterViewModel& view, bool rebuild, std::string* error)
{
    // Rows match on the indication as the table stores it and show the combo's text.
    std::vector<std::string> keys;
    std::unordered_map<std::string, QString> captions;
    for (int i = 0; i < cbFilterCode->count(); ++i) {
        const QString text = cbFilterCode->itemText(i);
        keys.push_back(IndicationBytes(text));
        captions.try_emplace(keys.back(), text);
    }
    std::vector<TStatisticRow> list;
    if (!rebuild) {
        for (int i = 0; i < lvStat->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = lvStat->topLevelItem(i);
            list.push_back(TStatisticRow{IndicationBytes(item->text(0)), item->text(1).toStdString(),
                                         item->text(2).toStdString(), item->text(3).toStdString()});
            captions.try_emplace(list.back().Caption, item->text(0));
        }
    }
    const TStatisticResult result =
        ::ComputeFilterStatistic(list, rebuild, keys, MsgAll.toStdString(), view.Rows());

    lvStat->clear();
    QList<QTreeWidgetItem*> items;
    for (std::size_t r = 0; r < list.size(); ++r) {
        const TStatisticRow& row = list[r];
        const auto known = captions.find(row.Caption);
        const QString caption = r + 1 == list.size() ? MsgAll
            : known != captions.end()                ? known->second
                                                     : DefaultDisplayText(row.Caption);
        items << new QTreeWidgetItem(QStringList{caption, QString::fromStdString(row.Sec),
                                                 QString::fromStdString(row.Min),
                                                 QString::fromStdString(row.Cost)});
    }
    lvStat->addTopLevelItems(items);
    if (!result.Ok && error)
        *error = result.Error;
    return result.Ok;
}

void TMainForm::ResetCountsRow(FilterViewModel& counts)
{
    FilterViewModel::BulkUpdate update(counts);
    counts.Clear();
    counts.AppendRow(TCallRecord{});
}

void TMainForm::ApplyFontAndCountsHeight(int fontSize, int countsHeight, bool useCountsHeight)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{dbgDetaliz, lvFilter, lvCounts, edFilterOwner}) {
        QFont font = widget->font();
        if (fontSize > 0)
            font.setPointSize(fontSize);
        widget->setFont(font);
    }
    SetCountsHeight(::CountsRowHeight(fontSize, countsHeight, useCountsHeight));
}
