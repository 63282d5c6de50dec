// The reference lists: abonents book, codes/types, fills and changes of names
// and codes/types, service identifiers and register fields.
#include "app/forms/MainForm.h"

#include "app/core/AbonentsBook.h"
#include "app/core/CodesTypes.h"
#include "app/core/FilterStatistic.h"
#include "app/core/RegisterFields.h"
#include "app/forms/AbonentsBookForm.h"
#include "app/forms/CodesTypesForm.h"
#include "app/forms/DisplayText.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/RegisterFieldsForm.h"
#include "app/forms/ServicesIDForm.h"

#include <QComboBox>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// The dialogs' view of the window's settings.
TListsContext ListsContextOf(const TMainForm& form)
{
    TListsContext c;
    c.DataDir = DataDir;
    c.Language = form.Settings.Language;
    c.modeConvertCodingIFace = form.Settings.modeConvertCodingIFace;
    c.FontSize = form.Settings.FontSize;
    c.SaveFileInUTF8 = form.Settings.SaveFileInUTF8;
    c.ConfirmDelete = form.Settings.ConfirmDelete;
    return c;
}

// Replaces a combo's items and keeps the text typed into it.
void ReplaceItems(QComboBox* combo, const QStringList& items)
{
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

void SetNumberItems(QComboBox* combo, const std::vector<std::string>& numbers)
{
    QStringList items;
    for (const auto& number : numbers)
        items << DefaultDisplayText(number);
    ReplaceItems(combo, items);
}

// The step shared by the start and the codes/types command.
void LoadIndications(TMainForm& form, bool keepStatisticRows)
{
    const auto items = ReadCodesTypesIndications(DataFile(kCodesTypesFileName), form.Settings.SaveFileInUTF8);
    if (items) {
        QStringList texts;
        for (const auto& item : *items)
            texts << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
        ReplaceItems(form.cbFilterCode, texts);
        QTreeWidget* stat = form.lvStat;
        if (KeepStatisticRowsOnReload(keepStatisticRows, stat->topLevelItemCount(), items->size())) {
            for (int i = 0; i < texts.size(); ++i)
                stat->topLevelItem(i)->setText(0, texts[i]);
        } else {
            stat->clear();
            for (const auto& row : FillStatisticRows(*items, form.MsgAll.toUtf8().toStdString())) {
                auto* item = new QTreeWidgetItem(stat);
                item->setText(0, DefaultDisplayText(row.Caption));
                item->setText(1, DefaultDisplayText(row.Sec));
                item->setText(2, DefaultDisplayText(row.Min));
                item->setText(3, DefaultDisplayText(row.Cost));
            }
        }
    }
    QStringList codes;
    for (int i = 0; i < form.cbFilterCode->count(); ++i)
        codes << form.cbFilterCode->itemText(i);
    ReplaceItems(form.cbFilterType, codes);
}

// Writes the collected numbers into the book and reloads cbFilterNumber.
void WriteCollection(TMainForm& form, const TNoNameCollection& collection)
{
    std::vector<std::string> numbers;
    if (WriteNoNameNumbers(DataFile(kAbonentsFileName), collection.Lines, form.NoNameAbonent,
                           form.Settings.SaveFileInUTF8, &numbers))
        SetNumberItems(form.cbFilterNumber, numbers);
}

TNoNameOptions NoNameOptionsOf(const TMainForm& form)
{
    return {form.Settings.PhoneCodeTown, form.Settings.modePhoneCode, form.NoNameAbonent};
}

} // namespace

// Abonents book and its dialogs.
void TMainForm::mnAbonentsBookClick()
{
    ShowAbonentsBook(ListsContextOf(*this), this);
}

void TMainForm::mnAddNoNameNumbersToAbonBookClick()
{
    if (!TableDet.Active() || TableDet.VisibleCount() == 0)
        return;
    const TNoNameCollection collection =
        AddNoNameNumbersFromTable(TableDet, 3, 6, NoNameOptionsOf(*this), DataFile(kAbonentsFileName),
                                  Settings.SaveFileInUTF8);
    // The scan moved the table's cursor; the grid follows it.
    ShowTableCursorInGrid();
    if (collection.BookMissing) {
        ShowErrorBox(kAbonentsOpenErrorMsg);
        return;
    }
    WriteCollection(*this, collection);
}

void TMainForm::mnAddNoNameNumbersToAbonBookFromFilterClick()
{
    const int rows = lvFilterItems->RowCount();
    if (rows == 0)
        return;
    const TNoNameCollection collection = AddNoNameNumbersFromList(
        rows, [this](int row, int column) { return lvFilterItems->SubItem(row, column); }, 2, 6,
        NoNameOptionsOf(*this), DataFile(kAbonentsFileName), Settings.SaveFileInUTF8);
    WriteCollection(*this, collection);
}

// Abonents book at start: its numbers into cbFilterNumber.
void TMainForm::LoadAbonentsNumbers()
{
    if (const auto numbers = LoadAbonentNumbers(DataFile(kAbonentsFileName)))
        SetNumberItems(cbFilterNumber, *numbers);
}

// Codes/types list and its dialog.
void TMainForm::mnCodesTypesClick()
{
    const bool keep = cbFilterCode->count() == lvStat->topLevelItemCount() - 1;
    if (ExecuteCodesTypes(DataDir, Settings.Language, Settings.modeConvertCodingIFace, Settings.SaveFileInUTF8, this))
        LoadIndications(*this, keep);
}

// Codes/types at start: indications into cbFilterCode, cbFilterType and lvStat.
void TMainForm::LoadCodesTypesIndications()
{
    LoadIndications(*this, false);
}

// Filling and changing names and codes/types: to be filled.
void TMainForm::mnFillNumberAbonentsClick() {}
void TMainForm::mnFillNumberAbonentsFilterClick() {}
void TMainForm::mnFillCodesTypesClick() {}
void TMainForm::mnReturnCodesTypesClick() {}
void TMainForm::mnChangeCodesTypesClick() {}

// Service identifier lists dialog: to be filled.
// Services ID dialog: the type choices to pick from; Close stores the three lists.
void TMainForm::mnServicesIDClick()
{
    QStringList types;
    for (int i = 0; i < cbFilterType->count(); ++i)
        types << cbFilterType->itemText(i);
    ShowServicesID(Settings, types, ListsContextOf(*this), this);
}

// Register fields dialog and "fields.dat".
void TMainForm::mnRegisterFieldsClick()
{
    ShowRegisterFields(RegisterFieldsList, ListsContextOf(*this), this);
}

void TMainForm::LoadRegisterFields()
{
    TRegisterFieldsLoad load = ::LoadRegisterFields(DataFile(kRegisterFieldsFileName));
    RegisterFieldsList = std::move(load.List);
    RegisterFields = load.Fields;
    RegisterFieldsReadFailed = load.ReadFailed;
}

void TMainForm::SaveRegisterFields()
{
    // A list that was left alone at start is no failure; a write that fails would
    // silently drop the captions edited in the dialog.
    if (!::SaveRegisterFields(DataFile(kRegisterFieldsFileName), RegisterFieldsList, RegisterFieldsReadFailed)
        && !RegisterFieldsReadFailed)
        throw std::runtime_error("The register fields \"fields.dat\" could not be written");
}
