// The codes/types dialog: the rows of "codetype.dat" with an in-place editor
// for the indications; the file is written on Close when rows changed.
#pragma once

#include "app/forms/ListsContext.h"

#include <QDialog>

#include <string>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TCodesTypesForm : public QDialog {
    Q_OBJECT
public:
    enum TEditMode { emNone = 0, emAddCopy = 3, emEdit = 4, emDelete = 8 };

    // `codesTypesDir` holds "codetype.dat" and the language file named by
    // `codesTypesLanguage` and ".lng".
    TCodesTypesForm(const std::string& codesTypesDir, const std::string& codesTypesLanguage,
                    int modeConvertCodingIFace, bool saveFileInUTF8, QWidget* parent = nullptr);

    QTreeWidget* StringListView = nullptr;
    QLineEdit* edString4ListView = nullptr;
    QPushButton* bbtnClose = nullptr;
    QMenu* pmCodesTypes = nullptr;
    QAction* pmEdit = nullptr;
    QAction* pmAddCopy = nullptr;
    QAction* pmDelete = nullptr;

    bool Modified = false;
    int EditMode = emNone;
    int EditIndex = -1;

    void FormCreate();
    void pmAddCopyClick();
    void pmEditClick();
    void pmDeleteClick();
    void StringListViewKeyUp(int key);
    void edString4ListViewKeyUp(int key);
    void edString4ListViewExit();
    void bbtnCloseClick();

    std::string CodesTypesFile() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void ShowEditor(int top, const QString& text);
    // A row's height; the editor's own when the list has no rows.
    int EditorRowHeight() const;
    void HideEditor();
    // Removes the row an Add/Copy put up for its editor, when there is one.
    void DropNewRow();

    // The data directory and the language name the launcher hands over.
    std::string CodesTypesDir;
    std::string CodesTypesLanguage;
    int modeConvertCodingIFace_;
    bool saveFileInUTF8_;
    QString loadError_;                 // "codetype.dat" exists but could not be read
    QTreeWidgetItem* newRow_ = nullptr; // the row to come while Add/Copy edits it
};

// Makes the dialog, shows it modally and frees it; true when its rows changed
// (whether or not they could be saved).
bool ExecuteCodesTypes(const std::string& dataDirectory, const std::string& language, int modeConvertCodingIFace,
                       bool saveFileInUTF8, QWidget* parent = nullptr);
