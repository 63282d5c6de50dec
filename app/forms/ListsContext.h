// What the reference-list dialogs take from their launcher, and the language
// lines they read their captions from.
#pragma once

#include <QString>

#include <string>
#include <vector>

// The main window's settings a list dialog needs, handed over when it is made.
struct TListsContext {
    std::string DataDir;       // with its trailing "/"
    std::string Language;      // the setting Language: the language file's base name
    int modeConvertCodingIFace = 0;
    int FontSize = 8;
    bool SaveFileInUTF8 = true;
    bool ConfirmDelete = true;

    // DataDir, Language and ".lng" put one after the other.
    std::string LanguageFile() const { return DataDir + Language + ".lng"; }
    // The coding mode of file text shown in the interface.
    int InterfaceMode() const { return modeConvertCodingIFace + 4; }
};

// The lines of a language file; none when it does not exist.
struct TLanguageLines {
    bool Exists = false;
    std::vector<std::string> Lines;

    int Count() const { return static_cast<int>(Lines.size()); }
    // Line `index` converted by coding mode `mode` and made interface text;
    // empty past the end of the file.
    QString Line(int index, int mode) const;
};

TLanguageLines ReadLanguageLines(const std::string& fileName);

// A file's bytes after coding mode `mode` as interface text: modes that end in
// UTF-8 are read as UTF-8, the others as single-byte text.
QString CodedTextToUi(const std::string& bytes, int mode);
