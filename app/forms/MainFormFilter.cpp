// The filter: the "Filtering" command, the filter panel's handlers, the filter
// view's sorting and widths, and the popup menu's number commands.
#include "app/forms/MainForm.h"

// Filter engine: to be filled.
void TMainForm::btnCheckedDataFilterClick() {}

// Filter panel: to be filled.
void TMainForm::edFilterOwnerChange() {}
void TMainForm::dtpDateBeginChange() {}
void TMainForm::dtpDateEndChange() {}
void TMainForm::chkbFilterOwnerClick() {}
void TMainForm::chkbFilterDateClick() {}
void TMainForm::chkbFilterNumberClick() {}
void TMainForm::chkbFilterCodeClick() {}
void TMainForm::chkbFilterTypeClick() {}
void TMainForm::chkbFilterOperCodeClick() {}
void TMainForm::chkbFilterExcludeClick() {}
void TMainForm::btnSortFilterOwnerClick() {}

// Filter view: to be filled.
void TMainForm::lvFilterColumnClick(int column)
{
    (void)column;
}

int TMainForm::lvFilterCompare(int row1, int row2) const
{
    (void)row1;
    (void)row2;
    return 0;
}

void TMainForm::lvFilterMouseMove() {}

// Popup menu: to be filled.
void TMainForm::mnAddPhoneNumberToFilterNumberClick() {}
void TMainForm::mnPhoneNumberToClipboardClick() {}

// Offered operation, not called by the program: to be filled.
void TMainForm::FillFilterViewByFieldValue(const std::string& value, int fieldPosition)
{
    (void)value;
    (void)fieldPosition;
}
