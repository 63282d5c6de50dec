// What the reference-list dialogs take from their launcher, and the language
// lines they read their captions from.
#pragma once

#include "util/TextFiles.h"

#include <QString>

#include <string>
#include <vector>

// The main window's settings a list dialog needs, handed over when it is made.
struct TListsContext {
    std::string DataDir;  // with its trailing "/"
    std::string Language; // the setting Language: the language file's base name
    int modeConvertCodingIFace = 0;
    int FontSize = 8;
    bool SaveFileInUTF8 = true;
    bool ConfirmDelete = true;

    // DataDir, Language and ".lng" put one after the other.
    std::string LanguageFile() const { return DataDir + Language + ".lng"; }
    // The coding mode of file text shown in the interface.
    int InterfaceMode() const { return modeConvertCodingIFace + 4; }
};

// The lines of a language file; none when it does not exist. Every window
// reads its language lines through this one reader.
struct TLanguageLines {
    bool Exists = false;
    bool ReadFailed = false; // the file is there but could not be read: no lines
    TTextLines Lines;

    int Count() const { return static_cast<int>(Lines.size()); }
    // Line `index` converted by coding mode `mode` and made interface text;
    // empty past the end of the file.
    QString Line(int index, int mode) const;
};

TLanguageLines ReadLanguageLines(const std::string& fileName);

// The file of `language` in `directory`: the two and ".lng" put one after the
// other, so the directory ends with "/".
std::string LanguageFilePath(const std::string& directory, const std::string& language);

// A text after coding mode `mode` as the letters the user must read: modes that
// end in UTF-8 are read as UTF-8, modes that end in KOI8-R (5, 10) as KOI8-R,
// modes that end in windows-1251 (6, 11) as windows-1251; with no conversion
// the text is shown as what it is (UTF-8, else windows-1251).
QString CodedTextToUi(const std::string& bytes, int mode);
// The other way: the bytes coding mode `mode` gives for the letters shown
// (UTF-8, KOI8-R or windows-1251 by the mode's end; UTF-8 with no conversion).
std::string UiToCodedText(const QString& text, int mode);
