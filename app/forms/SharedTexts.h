// Captions of the windows any command may open (the error box, the language
// picker, the report preview and the progress window while it prints): the
// built-in English ones until a language file gives its own.
#pragma once

#include <QString>

struct TLanguageLines;

struct TSharedTexts {
    QString ErrorTitle = QStringLiteral("Error");
    QString LanguageTitle = QStringLiteral("Language");
    QString Printing = QStringLiteral("Printing...");
    QString FindPrevious = QStringLiteral("Previous");
    QString FindNext = QStringLiteral("Next");
    QString NotFound = QStringLiteral("Not found");

    // Takes the lines of a file of more than 125 lines (120 to 125, windows-1251);
    // a shorter file leaves the texts as they are.
    void Apply(const TLanguageLines& lng);
};

TSharedTexts& SharedTexts();
