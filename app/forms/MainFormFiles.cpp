// Files and dialogs of the menus: printing, the settings and table fields dialogs, the About box and the DB commands.
#include "app/forms/MainForm.h"

// Printed reports: to be filled.
void TMainForm::mnPrintFilterClick() {}
void TMainForm::mnPrintFilterStatClick() {}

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
