// The reference lists: abonents book, codes/types, fills and changes of names
// and codes/types, service identifiers and register fields.
#include "app/forms/MainForm.h"

// Abonents book and its dialogs: to be filled.
void TMainForm::mnAbonentsBookClick() {}
void TMainForm::mnAddNoNameNumbersToAbonBookClick() {}
void TMainForm::mnAddNoNameNumbersToAbonBookFromFilterClick() {}

// Abonents book at start: its numbers into cbFilterNumber; to be filled.
void TMainForm::LoadAbonentsNumbers() {}

// Codes/types list and its dialog: to be filled.
void TMainForm::mnCodesTypesClick() {}

// Codes/types at start: indications into cbFilterCode, cbFilterType and lvStat; to be filled.
void TMainForm::LoadCodesTypesIndications() {}

// Filling and changing names and codes/types: to be filled.
void TMainForm::mnFillNumberAbonentsClick() {}
void TMainForm::mnFillNumberAbonentsFilterClick() {}
void TMainForm::mnFillCodesTypesClick() {}
void TMainForm::mnReturnCodesTypesClick() {}
void TMainForm::mnChangeCodesTypesClick() {}

// Service identifier lists dialog: to be filled.
void TMainForm::mnServicesIDClick() {}

// Register fields dialog and "fields.dat": to be filled.
void TMainForm::mnRegisterFieldsClick() {}
void TMainForm::LoadRegisterFields() {}
void TMainForm::SaveRegisterFields() {}
