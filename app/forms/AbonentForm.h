// The edit dialog of one abonent: a number and a name.
#pragma once

#include "app/forms/ListsContext.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TAbonentForm : public QDialog {
    Q_OBJECT
public:
    TAbonentForm(const TListsContext& context, QWidget* parent = nullptr);

    QGroupBox* gbAbonent = nullptr;
    QLabel* lNumber = nullptr;
    QLineEdit* edNumber = nullptr;
    QLabel* lName = nullptr;
    QLineEdit* edName = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Kept for the language file; no duplicate test shows it.
    QString DuplicateMsg;

    void SetAbonent(const QString& number, const QString& name);

    void FormCreate();
    void FormShow();
    void edNameChange();
    void edNumberChange();
    void btnOKClick();
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // OK only for a name on one line and a number of at least four
    // characters that can stand as a key of the book.
    void UpdateOkButton();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TListsContext context_;
};
