// The language file: captions and messages of the main window.
#include "app/forms/MainForm.h"

// Language file: to be filled.
void TMainForm::ApplyLanguageFile(const std::string& fileName)
{
    (void)fileName;
}
