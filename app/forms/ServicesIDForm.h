// The dialog "Services ID": edits the service identifier lists CallsID, SMSID
// and MMSID, offering the codes/types indications as ready-made identifiers.
#pragma once

#include "app/core/Settings.h"
#include "app/forms/ListsContext.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TServicesIDForm : public QDialog {
    Q_OBJECT
public:
    // Reads the three lists of `settings` when activated and writes them back
    // when Close is pressed; `typeItems` are the items of cbFilterType.
    TServicesIDForm(TSettings& settings, const QStringList& typeItems, const TListsContext& context,
                    QWidget* parent = nullptr);

    QGroupBox* gbServicesID = nullptr;
    QLabel* lCallsID = nullptr;
    QLabel* lSMSID = nullptr;
    QLabel* lMMSID = nullptr;
    QLineEdit* edCallsID = nullptr;
    QLineEdit* edSMSID = nullptr;
    QLineEdit* edMMSID = nullptr;
    QToolButton* bbtnCallIDAdd = nullptr;
    QToolButton* bbtnCallIDDel = nullptr;
    QToolButton* bbtnSMSIDAdd = nullptr;
    QToolButton* bbtnSMSIDDel = nullptr;
    QToolButton* bbtnMMSIDAdd = nullptr;
    QToolButton* bbtnMMSIDDel = nullptr;
    QComboBox* cbTypeList = nullptr;
    QPushButton* btnClose = nullptr;

    void FormCreate();
    // Fills the dialog from the settings; only the first activation does, so
    // that coming back to the dialog never throws away what was typed.
    void FormActivate();
    void btnCloseClick();
    void bbtnCallIDAddClick();
    void bbtnCallIDDelClick();
    void bbtnSMSIDAddClick();
    void bbtnSMSIDDelClick();
    void bbtnMMSIDAddClick();
    void bbtnMMSIDDelClick();

protected:
    bool event(QEvent* event) override;

private:
    enum class Operation { Add, Delete };
    void Apply(Operation operation, QLineEdit* list);

    TSettings& settings_;
    QStringList typeItems_;
    TListsContext context_;
    bool activated_ = false;
};

// Makes the dialog, shows it modally and frees it.
void ShowServicesID(TSettings& settings, const QStringList& typeItems, const TListsContext& context,
                    QWidget* parent = nullptr);
