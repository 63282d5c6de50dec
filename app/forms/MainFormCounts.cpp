// The counts row, max activity and the filter statistic.
#include "app/forms/MainForm.h"

#include "app/core/AbonentsBook.h"
#include "app/core/Counts.h"
#include "app/core/FilterStatistic.h"
#include "app/forms/DesignFonts.h"
#include "app/forms/DisplayText.h"
#include "app/forms/FilterViewModel.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// The blank a line edit leaves on each side of its text.
constexpr int kLineEditMargin = 2;

// Writes a count into the counts row, as the commands fill it.
void WriteCounts(TMainForm& form, const TCountsValues& values)
{
    // Sub-item index k is written to column k + 1, since column 0 holds the item itself.
    FilterViewModel& counts = *form.lvCountsItems;
    // An empty counts view first gets its single blank row, so row 0 exists for the writes.
    if (counts.RowCount() == 0)
        form.ResetCountsRow(counts);
    bool bookMissing = false;
    {
        FilterViewModel::BulkUpdate update(counts);
        const auto setSubItem = [&counts](int index, std::string_view text) {
            counts.SetItem(0, index + 1, text);
        };
        // Totals 0 to 4 go to sub-items 5 to 9, that is columns 6 to 10.
        for (int k = 0; k < 5; ++k)
            setSubItem(5 + k, values.Totals[static_cast<std::size_t>(k)]);
        setSubItem(1, values.Number);
        // A name from an earlier count must never stand beside a new number.
        setSubItem(2, "");
        // A missing book is said even when there is no number to look up.
        bool exists = false;
        // Exists reports whether the abonents book was found, apart from whether the number had a
        // name in it.
        const std::string name = FindCountsAbonentName(DataFile(kAbonentsFileName), form.Settings.SaveFileInUTF8,
                                                       values.Number, exists);
        bookMissing = !exists;
        if (!name.empty())
            setSubItem(2, name);
        setSubItem(3, values.Code);
        setSubItem(4, values.Type);
        setSubItem(10, values.Roaming);
    }
    // The message is raised after the batch closes, so the new row is drawn before the box
    // appears.
    if (bookMissing)
        ShowMessageBox(kFileNotExists);
}

} // namespace

void TMainForm::mnToCountAndFindMaxActivityClick()
{
    // An empty table is not counted and the counts row keeps its old values.
    if (TableDet.RecordCount() <= 0)
        return;
    // The grid is detached for the scan. An exception from CountTable is caught into the result,
    // so the grid is re-enabled before any error box shows.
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
    // The filter rows are counted in memory, so unlike the table count the grid is not detached.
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
    // An empty filter view leaves the statistic as it is. Otherwise it is rebuilt from scratch.
    if (lvFilterItems->RowCount() > 0 && !ComputeFilterStatistic(*lvFilterItems, true, &error))
        ShowErrorBox(QString::fromStdString(error));
}

bool TMainForm::ComputeFilterStatistic(FilterViewModel& view, bool rebuild, std::string* error)
{
    // Rows match on the indication as the table stores it and show the combo's text.
    std::vector<std::string> keys;
    std::unordered_map<std::string, QString> captions;
    // Each combo item's bytes become a key. With duplicates, try_emplace keeps the caption of the
    // first item.
    for (int i = 0; i < cbFilterCode->count(); ++i) {
        const QString text = cbFilterCode->itemText(i);
        keys.push_back(IndicationBytes(text));
        captions.try_emplace(keys.back(), text);
    }
    std::vector<TStatisticRow> list;
    // Without rebuild, the shown statistic rows are read back as the starting list. Their captions
    // fill in only keys the combo does not already have.
    if (!rebuild) {
        for (int i = 0; i < lvStat->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = lvStat->topLevelItem(i);
            list.push_back(TStatisticRow{IndicationBytes(item->text(0)), item->text(1).toStdString(),
                                         item->text(2).toStdString(), item->text(3).toStdString()});
            captions.try_emplace(list.back().Caption, item->text(0));
        }
    }
    // The list is read back after the call as the rows to show.
    const TStatisticResult result =
        ::ComputeFilterStatistic(list, rebuild, keys, MsgAll.toStdString(), view.Rows());

    // The tree is cleared and refilled even when the statistic fails, showing whatever the list
    // holds.
    lvStat->clear();
    QList<QTreeWidgetItem*> items;
    for (std::size_t r = 0; r < list.size(); ++r) {
        const TStatisticRow& row = list[r];
        const auto known = captions.find(row.Caption);
        // The last row always takes the all caption. Other rows take the combo's text for their
        // key, or the key itself shown as text.
        const QString caption = r + 1 == list.size() ? MsgAll
            : known != captions.end()                ? known->second
                                                     : DefaultDisplayText(row.Caption);
        items << new QTreeWidgetItem(QStringList{caption, QString::fromStdString(row.Sec),
                                                 QString::fromStdString(row.Min),
                                                 QString::fromStdString(row.Cost)});
    }
    lvStat->addTopLevelItems(items);
    // A null error pointer is allowed; the return value alone then reports the failure.
    if (!result.Ok && error)
        *error = result.Error;
    return result.Ok;
}

void TMainForm::ResetCountsRow(FilterViewModel& counts)
{
    FilterViewModel::BulkUpdate update(counts);
    // Leaves exactly one empty record, the row WriteCounts writes into.
    counts.Clear();
    counts.AppendRow(TCallRecord{});
}

void TMainForm::ApplyFontAndCountsHeight(int fontSize, int countsHeight, bool useCountsHeight)
{
    // A size of zero or less leaves each widget's point size as it is, though the font is still
    // set again.
    for (QWidget* widget : std::initializer_list<QWidget*>{dbgDetaliz, lvFilter, lvCounts}) {
        QFont font = widget->font();
        if (fontSize > 0)
            font.setPointSize(fontSize);
        widget->setFont(font);
    }
    // Only positive sizes change the remembered owner size that FitOwnerFont starts from.
    if (fontSize > 0)
        ownerFontSize_ = fontSize;
    FitOwnerFont();
    SetCountsHeight(::CountsRowHeight(fontSize, countsHeight, useCountsHeight));
}

void TMainForm::FitOwnerFont()
{
    const QLineEdit* edit = edFilterOwner->lineEdit();
    // Where the combo puts its edit and where the edit draws its text: the
    // combo keeps its design size whatever the font.
    QStyleOptionComboBox option;
    option.initFrom(edFilterOwner);
    // The style computes the edit field from the combo's own rect, so the space available does not
    // grow with the font.
    option.rect = edFilterOwner->rect();
    option.editable = true;
    option.frame = edFilterOwner->hasFrame();
    const QRect field = edFilterOwner->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, edFilterOwner);
    const QMargins margins = edit->textMargins();
    // The text area is the edit field less the edit's text margins and kLineEditMargin pixels on
    // each side.
    const QRect text = field.marginsRemoved(margins).adjusted(kLineEditMargin, 0, -kLineEditMargin, 0);
    const QString owner = edit->text();
    const auto fits = [&](const QFont& font) {
        const QFontMetrics metrics(font, edit);
        const int width = static_cast<int>(std::ceil(QFontMetricsF(font, edit).horizontalAdvance(owner)));
        // The extra pixel means text exactly as wide as the area counts as not fitting.
        if (width + 1 > text.width())
            return false;
        // Centred as the edit centres its line.
        const int baseline = text.top() + (text.height() - metrics.height() + 1) / 2 + metrics.ascent();
        const QRect ink = metrics.tightBoundingRect(owner).translated(0, baseline);
        // Empty text fits on width alone. Otherwise its ink must lie within the text area
        // vertically.
        return owner.isEmpty() || (ink.top() >= text.top() && ink.bottom() <= text.bottom());
    };

    QFont font = edFilterOwner->font();
    // The remembered size is tried first, or the design size when none has been set.
    const int asked = ownerFontSize_ > 0 ? ownerFontSize_ : kDesignPointSize;
    font.setPointSize(asked);
    if (!fits(font)) {
        // The largest size below that fits; the smallest when none does.
        int low = 1;
        int high = asked - 1;
        while (low < high) {
            const int middle = low + (high - low + 1) / 2;
            font.setPointSize(middle);
            if (fits(font))
                low = middle;
            else
                high = middle - 1;
        }
        font.setPointSize(low);
    }
    // The font is set only when it differs from the combo's present one.
    if (font != edFilterOwner->font())
        edFilterOwner->setFont(font);
}
