// The dialog "Settings": the options of the section Settings and SimpleDBF.
// It fills its controls from the main window's settings when it opens and
// writes them back when Close is pressed; the language button and "Count
// Filter Statistic" act on the main window at once.
#pragma once

#include "app/forms/Dialogs.h"

#include <QDialog>

#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TMainForm;

class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsForm(TMainForm& mainForm, QWidget* parent = nullptr);

    QGroupBox* SetGroupBox = nullptr;
    QLabel* lFontSize = nullptr;
    QSpinBox* seFontSize = nullptr;
    QLabel* lLanguage = nullptr;
    QPushButton* btnLanguage = nullptr;
    QCheckBox* cbSetCountsHeight = nullptr;
    QSpinBox* seCountsHeight = nullptr;
    QCheckBox* cbFillAbonNamesOnAddDetalization = nullptr;
    QCheckBox* cbFillCodesTypesOnAddDetalization = nullptr;
    QCheckBox* cbConfirmDelete = nullptr;
    QCheckBox* cbSaveAddDetalizationDir = nullptr;
    QCheckBox* cbSaveTypeCodeDecryption = nullptr;
    QCheckBox* cbCountFilterStatistic = nullptr;
    QCheckBox* cbAddFilterStatisticOnPrint = nullptr;
    QLabel* lDefaultDetalExt = nullptr;
    QComboBox* cbDefaultDetalExt = nullptr;
    QCheckBox* cbSaveFileInUTF8 = nullptr;
    QComboBox* cbConvertCoding = nullptr;
    QCheckBox* cbShowSplash = nullptr;
    QCheckBox* cbForceDateIndex = nullptr;
    QComboBox* cbConvertCodingIFace = nullptr;
    QCheckBox* cbSimpleDBF = nullptr;
    QCheckBox* cbPrimaryServiceNumber = nullptr;
    QComboBox* edPrimaryServiceNumber = nullptr;
    QGroupBox* rgModePhoneCode = nullptr;
    QRadioButton* rgModePhoneCodeItem0 = nullptr; // "As Is"
    QRadioButton* rgModePhoneCodeItem1 = nullptr; // "Analyse prefix (include Town Code)"
    QLineEdit* edPhoneCodeTown = nullptr;
    QPushButton* btnClose = nullptr;
    TFileDialog OpenDialogLanguage;

    void FormCreate();
    // Fills the controls from the settings; only the first activation does, so
    // that coming back to the dialog never throws away what was changed.
    void FormActivate();
    void btnCloseClick();
    void btnLanguageClick();
    void cbConvertCodingIFaceChange();
    void rgModePhoneCodeClick();
    void cbCountFilterStatisticClick();
    void cbSetCountsHeightClick();
    void cbPrimaryServiceNumberClick();
    void ApplySettingsLanguage(const std::string& language);

    // The chosen radio item: 0, 1, or -1 when none is chosen.
    int ModePhoneCodeIndex() const;
    void SetModePhoneCodeIndex(int index);

protected:
    bool event(QEvent* event) override;

private:
    TMainForm& main_;
    QButtonGroup* modePhoneCodeItems_ = nullptr;
    bool activated_ = false;
    // The two texts as shown on opening: unchanged, they keep the stored bytes.
    QString shownPrimaryServiceNumber_;
    QString shownPhoneCodeTown_;
};

// Makes the dialog, shows it modally and frees it.
void ShowSettings(TMainForm& mainForm);
