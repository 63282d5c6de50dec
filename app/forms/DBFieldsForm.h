// The dialog "DB Fields": the record table's file extension DB_Type and the
// widths of its twelve fields, used when the table is next created or opened.
#pragma once

#include "app/core/Settings.h"
#include "app/forms/ListsContext.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TDBFieldsForm : public QDialog {
    Q_OBJECT
public:
    TDBFieldsForm(TSettings& settings, const TListsContext& context, QWidget* parent = nullptr);

    QGroupBox* gbDBType = nullptr;
    QLabel* lDBType = nullptr;
    QComboBox* cbDBType = nullptr;
    QGroupBox* gbFieldLength = nullptr;
    QLabel* lOwner_Field = nullptr;
    QLabel* lDateTime_Field = nullptr;
    QLabel* lNumber_Field = nullptr;
    QLabel* lAbonent_Field = nullptr;
    QLabel* lCode_Field = nullptr;
    QLabel* lType_Field = nullptr;
    QLabel* lSec_Field = nullptr;
    QLabel* lMin_Field = nullptr;
    QLabel* lCost_Field = nullptr;
    QLabel* lMTP_Field = nullptr;
    QLabel* lAll_Field = nullptr;
    QLabel* lRoaming_Field = nullptr;
    QSpinBox* seOwner_Field = nullptr;
    QSpinBox* seDateTime_Field = nullptr;
    QSpinBox* seNumber_Field = nullptr;
    QSpinBox* seAbonent_Field = nullptr;
    QSpinBox* seCode_Field = nullptr;
    QSpinBox* seType_Field = nullptr;
    QSpinBox* seSec_Field = nullptr;
    QSpinBox* seMin_Field = nullptr;
    QSpinBox* seCost_Field = nullptr;
    QSpinBox* seMTP_Field = nullptr;
    QSpinBox* seAll_Field = nullptr;
    QSpinBox* seRoaming_Field = nullptr;
    QPushButton* btnClose = nullptr;

    void FormCreate();
    // Fills the dialog from the settings; only the first activation does.
    void FormActivate();
    void btnCloseClick();

protected:
    bool event(QEvent* event) override;

private:
    TSettings& settings_;
    TListsContext context_;
    bool activated_ = false;
};

// Makes the dialog, shows it modally and frees it.
void ShowDBFields(TSettings& settings, const TListsContext& context, QWidget* parent = nullptr);
