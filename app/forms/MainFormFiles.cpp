// Files and dialogs of the menus: call list files, printing, the legacy base,
// the settings and table fields dialogs, the About box and the DB commands.
#include "app/forms/MainForm.h"

// Call list files: to be filled.
void TMainForm::mnLoadFilteredClick() {}
void TMainForm::mnSaveFilteredClick() {}

// Printed reports: to be filled.
void TMainForm::mnPrintFilterClick() {}
void TMainForm::mnPrintFilterStatClick() {}

// Legacy base import: to be filled.
void TMainForm::mnLoadOldDetalizationBaseClick() {}

// Settings dialog: to be filled.
void TMainForm::mnSettingsClick() {}

// Table fields dialog: to be filled.
void TMainForm::mnDBFieldsClick() {}

// About box: to be filled.
void TMainForm::mnAboutClick() {}

// The old database engine's set-up: the item is hidden and does nothing.
void TMainForm::mnSetupBDEClick() {}

// Re-creating the table: the item is hidden and does nothing.
void TMainForm::mnDBReCreateClick() {}
