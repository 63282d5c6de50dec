// Files and dialogs of the menus: call list files, printing, the legacy base
// and the DB commands.
#include "app/forms/MainForm.h"

// Call list files: to be filled.
void TMainForm::mnLoadFilteredClick() {}
void TMainForm::mnSaveFilteredClick() {}

// Printed reports: to be filled.
void TMainForm::mnPrintFilterClick() {}
void TMainForm::mnPrintFilterStatClick() {}

// Legacy base import: to be filled.
void TMainForm::mnLoadOldDetalizationBaseClick() {}

// The old database engine's set-up: the item is hidden and does nothing.
void TMainForm::mnSetupBDEClick() {}

// Re-creating the table: the item is hidden and does nothing.
void TMainForm::mnDBReCreateClick() {}
