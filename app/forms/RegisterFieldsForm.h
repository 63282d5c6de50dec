// The register fields dialog: the fifteen bill captions and the date length,
// edited in RegisterFieldsList (the main window writes the list at exit).
#pragma once

#include "app/forms/ListsContext.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TRegisterFieldsForm : public QDialog {
    Q_OBJECT
public:
    // Edits `registerFieldsList` in place when Close is pressed.
    TRegisterFieldsForm(std::vector<std::string>& registerFieldsList, const TListsContext& context,
                        QWidget* parent = nullptr);

    QGroupBox* gbVedFields = nullptr;
    QGroupBox* gbVedFields2 = nullptr;
    QLabel* lAbonPay = nullptr;
    QLabel* lMinTrafPay = nullptr;
    QLabel* lAddAbonPay = nullptr;
    QLabel* lAddService1 = nullptr;
    QLabel* lAddService2 = nullptr;
    QLabel* lAddService3 = nullptr;
    QLabel* lVedomostRoaming = nullptr;
    QLabel* lVedomostAdding = nullptr;
    QLabel* lVedomostTalk = nullptr;
    QLabel* lType = nullptr;
    QLabel* lCode = nullptr;
    QLabel* lSpaces5 = nullptr;
    QLabel* lMinus = nullptr;
    QLabel* lDateLength = nullptr;
    QLineEdit* edAbonPay = nullptr;
    QLineEdit* edMinTrafPay = nullptr;
    QLineEdit* edAddAbonPay = nullptr;
    QLineEdit* edAddService1 = nullptr;
    QLineEdit* edAddService2 = nullptr;
    QLineEdit* edAddService3 = nullptr;
    QLineEdit* edVedomostRoaming = nullptr;
    QLineEdit* edVedomostAdding = nullptr;
    QLineEdit* edVedomostTalk = nullptr;
    QLineEdit* edType = nullptr;
    QLineEdit* edCode = nullptr;
    QLineEdit* edSpaces5 = nullptr;
    QLineEdit* edMinus = nullptr;
    QLineEdit* edBalanceInfo = nullptr;
    QLineEdit* edBalanceDate = nullptr;
    QSpinBox* seDateLength = nullptr;
    QPushButton* btnClose = nullptr;

    // Edit k in the order of the file's lines (0..14).
    QLineEdit* Edit(int k) const { return edits_[k]; }

    void FormCreate();
    void FormActivate();
    void btnCloseClick();

protected:
    bool event(QEvent* event) override;

private:
    std::vector<std::string>& list_;
    TListsContext context_;
    std::array<QLineEdit*, 15> edits_{};
};

// Makes the dialog, shows it modally and frees it.
void ShowRegisterFields(std::vector<std::string>& registerFieldsList, const TListsContext& context,
                        QWidget* parent = nullptr);
