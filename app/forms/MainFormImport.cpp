// Importing the operator's detail files and showing month summaries.
#include "app/forms/MainForm.h"

// Detail-file import: to be filled.
void TMainForm::mnAddDetalizationClick() {}

// Month summary window: to be filled.
void TMainForm::mnShowMonthSummaryClick() {}
