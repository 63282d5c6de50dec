// The filter: the "Filtering" command, the filter panel's handlers, the filter
// view's sorting and widths, and the popup menu's number commands.
#include "app/forms/MainForm.h"

#include "app/core/FilterEngine.h"
#include "app/core/FilterPanel.h"
#include "app/core/Formats.h"
#include "app/core/StoredText.h"
#include "app/forms/DisplayText.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/RecordGridModel.h"
#include "app/forms/SplashForm.h"
#include "util/Dates.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPalette>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <optional>

namespace {

TDateKey DateKeyOf(const QDate& date)
{
    // Year, month and day as the picker holds them; the time of day plays no part.
    return MakeDateKey(date.year(), date.month(), date.day());
}

// An input's colour follows its state: the window colour when enabled, the
// button face when not.
void EnableInput(QWidget* input, bool enabled)
{
    input->setEnabled(enabled);
    QPalette palette = input->palette();
    const QPalette standard = QApplication::palette();
    // The base colour is taken from the application palette, so re-enabling restores the standard
    // colour rather than a previous custom one.
    palette.setColor(QPalette::Base, enabled ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    input->setPalette(palette);
}

void SetBoxColour(QCheckBox* box, const QColor& colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    box->setPalette(palette);
    // Without auto-fill the window colour would not be painted behind the box.
    box->setAutoFillBackground(true);
}

// The table follows the panel: DateTime order when forced or when filtering by
// date, else Owner order, where the owner's records lie together.
void ChooseFilterIndex(TMainForm& form)
{
    // A table with no index definitions keeps its present order and the grid is not refreshed.
    if (form.TableDet.IndexDefsCount() == 0)
        return;
    form.TableDet.SetIndexName(FilterIndexTagName(form.Settings.ForceDateIndex, form.chkbFilterDate->isChecked()));
    form.RefreshGrid();
}

// The number the popup commands take: a selected row of the filter view wins
// over the grid's current record; the selection is cleared so the next use
// takes the grid's record again.
std::optional<QString> ChosenPhoneNumber(TMainForm& form)
{
    // The grid's number counts only when the table is active and on a record. Otherwise it stays
    // empty unless a filter row is selected.
    std::optional<QString> number;
    if (form.TableDet.Active() && form.TableDet.RecNo() > 0)
        number = DefaultDisplayText(form.TableDet.FieldByName("Number").AsString());
    QItemSelectionModel* selection = form.lvFilter->selectionModel();
    const QModelIndexList rows = selection->selectedRows();
    if (!rows.isEmpty()) {
        // Sub-item 1 of the first selected row holds the number.
        number = DefaultDisplayText(form.lvFilterItems->SubItem(rows.first().row(), 1));
        selection->clearSelection();
    }
    return number;
}

} // namespace

std::string TMainForm::IndicationBytes(const QString& text) const
{
    // The lookups hand out indications and names in UTF-8 whatever SaveFileInUTF8
    // says (it only tells how the list files are kept), so the table holds them so.
    return text.toStdString();
}

void TMainForm::btnCheckedDataFilterClick()
{
    // Nothing can be read while another copy holds the table.
    if (TableHeldByOtherCopy) {
        ShowMessageBox(TableNotOpenText());
        return;
    }
    // The message is shown but the command goes on to the index check below.
    if (TableDet.FieldCount() < 12)
        ShowMessageBox(MsgBaseNotCreated);
    if (TableDet.IndexDefsCount() == 0) {
        ShowMessageBox(QStringLiteral("Any Indexes not present"));
        return;
    }

    TFilterCriteria c;
    c.Owner = chkbFilterOwner->isChecked();
    c.Date = chkbFilterDate->isChecked();
    c.OperCode = chkbFilterOperCode->isChecked();
    c.Number = chkbFilterNumber->isChecked();
    c.Code = chkbFilterCode->isChecked();
    c.Type = chkbFilterType->isChecked();
    c.Calls = chkbFilterCalls->isChecked();
    c.SMS = chkbFilterSMS->isChecked();
    c.MMS = chkbFilterMMS->isChecked();
    c.Null = chkbFilterNull->isChecked();
    c.Exclude = chkbFilterExclude->isChecked();
    // Owner and number are converted to the bill's bytes, while code and type are kept as
    // indication bytes.
    c.OwnerText = BillTextBytes(edFilterOwner->currentText().toStdString());
    c.NumberText = BillTextBytes(cbFilterNumber->currentText().toStdString());
    c.OperCodeText = OperCodeText();
    c.CodeText = IndicationBytes(cbFilterCode->currentText());
    c.TypeText = IndicationBytes(cbFilterType->currentText());
    c.DateBegin = DateKeyOf(dtpDateBegin->date());
    c.DateEnd = DateKeyOf(dtpDateEnd->date());
    c.Today = DateKeyOf(QDate::currentDate());
    c.CallsID = Settings.CallsID;
    c.SMSID = Settings.SMSID;
    c.MMSID = Settings.MMSID;
    c.PhoneCodeTown = Settings.PhoneCodeTown;
    if (!FilterInputsComplete(c))
        return;

    SplashScope splash(FilterSplash, true);
    if (TSplashForm* form = splash.Form())
        form->SetCounter1(QStringLiteral("1 / 1"));
    // The grid is detached, the view held in update mode, and the view, its count and the counts
    // row are emptied before the scan.
    SetDataSourceEnabled(false);
    lvFilterItems->BeginUpdate();
    lvFilterItems->Clear();
    stFilterRecCount->setText(QStringLiteral("0"));
    ResetCountsRow(*lvCountsItems);

    TFilterResult result;
    try {
        // Rows arrive in packed batches appended straight to the held view. Progress reports the
        // current record against the record count.
        result = RunFilterPacked(
            TableDet, c, [this](TPackedRows&& rows) { lvFilterItems->AppendRows(std::move(rows)); },
            [&splash](std::int64_t recNo, std::int64_t count) {
                if (TSplashForm* form = splash.Form())
                    form->SetCounter2(recNo, count);
            });
    } catch (const std::exception& e) {
        result.Error = e.what();
    }
    // Reached after a caught std::exception too, so such a failure leaves the view out of update
    // mode.
    lvFilterItems->EndUpdate();

    std::string error = result.Error;
    // The statistic runs only when the scan completed. If it fails, its error is written over the
    // scan's.
    if (result.Completed)
        ComputeFilterStatistic(*lvFilterItems, true, &error);
    // Also after an error: the count matches the rows the view holds.
    stFilterRecCount->setText(QString::number(lvFilterItems->RowCount()));
    SetDataSourceEnabled(true);
    // Column titles are reapplied only when neither the scan nor the statistic reported an error.
    if (error.empty())
        ApplyGridColumnTitles();
    splash.RestoreCursor();
    stRecNo->setText(QString::number(TableDet.RecNo()));
    splash.Release();
    // The error box comes after the splash is released, so it is not left under the splash.
    if (!error.empty())
        ShowErrorBox(QStringLiteral("Filtering stopped: ") + QString::fromStdString(error));
}

void TMainForm::edFilterOwnerChange()
{
    ChooseFilterIndex(*this);
}

void TMainForm::dtpDateBeginChange()
{
    const QDate begin = dtpDateBegin->date();
    // The end date is moved to the last day of the begin date's month, so a begin in a 30-day
    // month sets day 30. A begin that cannot be encoded leaves the end as it was.
    if (const std::optional<double> day = EncodeDate(begin.year(), begin.month(), begin.day())) {
        int year, month, dayOfMonth;
        DecodeDate(MonthEndDate(*day), year, month, dayOfMonth);
        const QDate end(year, month, dayOfMonth);
        if (end.isValid())
            dtpDateEnd->setDate(end);
    }
    ChooseFilterIndex(*this);
}

void TMainForm::dtpDateEndChange()
{
    ChooseFilterIndex(*this);
}

void TMainForm::chkbFilterOwnerClick()
{
    EnableInput(edFilterOwner, chkbFilterOwner->isChecked());
    ChooseFilterIndex(*this);
}

void TMainForm::chkbFilterDateClick()
{
    const bool on = chkbFilterDate->isChecked();
    // Labels and pickers are only enabled or disabled together, with no colour change, unlike
    // EnableInput.
    for (QWidget* w : {static_cast<QWidget*>(lDateBegin), static_cast<QWidget*>(lDateEnd),
                       static_cast<QWidget*>(dtpDateBegin), static_cast<QWidget*>(dtpDateEnd)})
        w->setEnabled(on);
    ChooseFilterIndex(*this);
}

void TMainForm::chkbFilterNumberClick()
{
    EnableInput(cbFilterNumber, chkbFilterNumber->isChecked());
}

void TMainForm::chkbFilterCodeClick()
{
    lFilterCode->setEnabled(chkbFilterCode->isChecked());
    EnableInput(cbFilterCode, chkbFilterCode->isChecked());
}

void TMainForm::chkbFilterTypeClick()
{
    lFilterType->setEnabled(chkbFilterType->isChecked());
    EnableInput(cbFilterType, chkbFilterType->isChecked());
}

void TMainForm::chkbFilterOperCodeClick()
{
    // Whichever of the five boxes was clicked, the Operator box decides.
    EnableInput(cbFilterOperCode, chkbFilterOperCode->isChecked());
}

void TMainForm::chkbFilterExcludeClick()
{
    // The boxes whose tests Exclude inverts, and Exclude itself.
    const QColor colour = chkbFilterExclude->isChecked() ? QColor(0x00, 0xFF, 0x00)
                                                         : QApplication::palette().color(QPalette::Button);
    // Every listed box takes green while Exclude is checked, and the standard button colour
    // otherwise.
    for (QCheckBox* box : {chkbFilterNumber, chkbFilterOperCode, chkbFilterCalls, chkbFilterSMS, chkbFilterMMS,
                           chkbFilterCode, chkbFilterType, chkbFilterExclude})
        SetBoxColour(box, colour);
}

void TMainForm::btnSortFilterOwnerClick()
{
    // Each item moves with everything it carries, so the owner list written at
    // exit keeps its bytes.
    auto* model = qobject_cast<QStandardItemModel*>(edFilterOwner->model());
    if (!model)
        return;
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(model->rowCount()));
    for (int i = 0; i < model->rowCount(); ++i)
        keys.push_back(edFilterOwner->itemText(i).toStdString());
    // The order holds positions into keys, giving the sorted sequence of the present items.
    const std::vector<std::size_t> order = OwnerItemsOrder(keys);
    const QString text = edFilterOwner->currentText();
    // Signals are blocked so the moves do not fire the owner-change handler, and the typed text is
    // put back afterwards.
    const QSignalBlocker blocker(edFilterOwner);
    std::vector<QList<QStandardItem*>> rows;
    rows.reserve(order.size());
    // Taking row 0 repeatedly collects the rows in their present order, so rows[i] is item i as
    // keys numbered it.
    while (model->rowCount() > 0)
        rows.push_back(model->takeRow(0));
    for (std::size_t position : order)
        model->appendRow(rows[position]);
    edFilterOwner->setEditText(text);
}

void TMainForm::lvFilterColumnClick(int column)
{
    // A column outside the view is ignored, and the sort column is left unchanged.
    if (column < 0 || column >= FilterViewModel::ColumnCount)
        return;
    // Remembered for lvFilterCompare, which orders by this column.
    SortColumn = column;
    lvFilterItems->SortByColumn(column, CompareFilterViewText);
}

int TMainForm::lvFilterCompare(int row1, int row2) const
{
    return CompareFilterViewText(lvFilterItems->ItemView(row1, SortColumn),
                                 lvFilterItems->ItemView(row2, SortColumn));
}

void TMainForm::lvFilterMouseMove()
{
    // Only columns that both the grid and the filter view have are matched.
    const int gridColumns = std::min(DataSource->columnCount(), static_cast<int>(FilterViewModel::ColumnCount));
    for (int column = 0; column < gridColumns; ++column)
        dbgDetaliz->setColumnWidth(column, std::max(0, lvFilter->columnWidth(column) - (column == 0 ? 12 : 1)));
    for (int column = 0; column < FilterViewModel::ColumnCount; ++column)
        lvCounts->setColumnWidth(column, lvFilter->columnWidth(column));
}

void TMainForm::mnAddPhoneNumberToFilterNumberClick()
{
    if (const std::optional<QString> number = ChosenPhoneNumber(*this))
        cbFilterNumber->setEditText(*number);
}

void TMainForm::mnPhoneNumberToClipboardClick()
{
    if (const std::optional<QString> number = ChosenPhoneNumber(*this))
        (Clipboard ? Clipboard : QGuiApplication::clipboard())->setText(*number);
}

void TMainForm::FillFilterViewByFieldValue(const std::string& value, int fieldPosition)
{
    FilterViewModel::BulkUpdate bulk(*lvFilterItems);
    lvFilterItems->Clear();
    ResetCountsRow(*lvCountsItems);
    // The counts row is reset before the scan, and each matching row is appended straight into the
    // held view.
    const TFilterResult result = ScanByFieldValue(TableDet, value, fieldPosition,
                                                  [this](const TRowTexts& row) { lvFilterItems->AppendRow(row); });
    // The throw passes through the BulkUpdate's destructor, so the batch still ends on failure.
    if (!result.Completed)
        throw std::runtime_error(result.Error);
}
