// The "Change Code / Type" dialog: which field, the text to find and the text
// to put in its place, offered from the indications.
#pragma once

#include "app/forms/ListsContext.h"

#include <QDialog>
#include <QStringList>

#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TChangeCodeTypeForm : public QDialog {
    Q_OBJECT
public:
    // `codeItems`: the items of the main window's cbFilterCode.
    TChangeCodeTypeForm(const TListsContext& context, const QStringList& codeItems, QWidget* parent = nullptr);

    QGroupBox* rgMode = nullptr;
    QRadioButton* rbCode = nullptr;
    QRadioButton* rbType = nullptr;
    QGroupBox* gbFilter = nullptr;
    QLabel* lFilter1 = nullptr;
    QComboBox* cbFilter1 = nullptr;
    QLabel* lFilter2 = nullptr;
    QComboBox* cbFilter2 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    int Mode = 0; // 0 Code, 1 Type
    QString FindText;
    QString ReplaceText;

    void FormCreate();
    void btnOKClick();

private:
    TListsContext context_;
    QStringList codeItems_;
};

// Shows the dialog; on OK copies its mode and texts (UTF-8) into the three
// arguments and returns true, else leaves them as they were.
bool ExecuteChangeCodeType(int& mode, std::string& findText, std::string& replaceText,
                           const TListsContext& context, const QStringList& codeItems, QWidget* parent = nullptr);
