/*
 * A modal dialog that asks whether to change the code or the type, plus the text to find and the
 * text to put in its place. Its captions come from the language file, and both editable combo
 * boxes offer the same items. btnOKClick copies the choices into the public fields Mode, FindText
 * and ReplaceText before it accepts. ExecuteChangeCodeType reads those fields after exec and
 * passes them out only when the dialog was accepted.
 */
#include "app/forms/ChangeCodeTypeForm.h"

#include "app/core/CodePages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

// The context and the item list are kept as copies, so the caller's objects need not outlive the
// dialog.
TChangeCodeTypeForm::TChangeCodeTypeForm(const TListsContext& context, const QStringList& codeItems,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      context_(context),
      codeItems_(codeItems)
{
    setObjectName("ChangeCodeTypeForm");
    setWindowTitle("Change Code / Type");
    setFixedSize(260, 144);

    rgMode = new QGroupBox(" Mode ", this);
    rgMode->setGeometry(4, 0, 252, 40);
    rbCode = new QRadioButton("Code", rgMode);
    rbCode->setGeometry(8, 18, 110, 18);
    rbType = new QRadioButton("Type", rgMode);
    rbType->setGeometry(130, 18, 110, 18);
    // Code starts checked, so Mode stays 0 unless Type is picked.
    rbCode->setChecked(true);

    gbFilter = new QGroupBox(" Change ", this);
    gbFilter->setGeometry(4, 42, 252, 64);
    lFilter1 = new QLabel("Text to Find:", gbFilter);
    lFilter1->setGeometry(8, 18, 110, 21);
    cbFilter1 = new QComboBox(gbFilter);
    cbFilter1->setEditable(true);
    cbFilter1->setGeometry(116, 18, 128, 21);
    lFilter2 = new QLabel("Replace with:", gbFilter);
    lFilter2->setGeometry(8, 40, 110, 21);
    cbFilter2 = new QComboBox(gbFilter);
    cbFilter2->setEditable(true);
    cbFilter2->setGeometry(116, 40, 128, 21);

    btnOK = new QPushButton("OK", this);
    btnOK->setGeometry(6, 112, 120, 26);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setGeometry(134, 112, 120, 26);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

    FormCreate();
    // Focus on Cancel, so a hasty Enter does not apply a change.
    btnCancel->setFocus();
}

void TChangeCodeTypeForm::FormCreate()
{
    const TLanguageLines lng = ReadLanguageLines(context_.LanguageFile());
    if (lng.Exists) {
        const int ui = context_.InterfaceMode();
        // Only in the plain interface mode do the radio buttons, Cancel and the mode box take
        // translated captions.
        const bool plainInterface = context_.modeConvertCodingIFace == 0;
        // Each block runs only when the file has more lines than its guard, so a short file leaves
        // the English captions in place.
        if (lng.Count() > 43 && plainInterface) {
            rbCode->setText(lng.Line(8, ui));
            rbType->setText(lng.Line(9, ui));
            btnCancel->setText(lng.Line(44, ui));
        }
        if (lng.Count() > 65) {
            setWindowTitle(lng.Line(63, cmWin1251ToUtf8) + " " + lng.Line(50, cmWin1251ToUtf8));
            gbFilter->setTitle(" " + lng.Line(63, ui) + " ");
            lFilter1->setText(lng.Line(65, ui) + ":");
            lFilter2->setText(lng.Line(66, ui) + ":");
            if (plainInterface)
                rgMode->setTitle(" " + lng.Line(64, ui) + " ");
        }
    }
    // Both boxes list the same items, so any existing code can be either the text to find or its
    // replacement.
    cbFilter1->addItems(codeItems_);
    cbFilter2->addItems(codeItems_);
    // Offered, not chosen: both texts start empty.
    cbFilter1->setCurrentIndex(-1);
    cbFilter2->setCurrentIndex(-1);
}

void TChangeCodeTypeForm::btnOKClick()
{
    // Type gives 1; anything else, Code included, gives 0.
    Mode = rbType->isChecked() ? 1 : 0;
    FindText = cbFilter1->currentText();
    ReplaceText = cbFilter2->currentText();
    accept();
}

bool ExecuteChangeCodeType(int& mode, std::string& findText, std::string& replaceText,
                           const TListsContext& context, const QStringList& codeItems, QWidget* parent)
{
    TChangeCodeTypeForm form(context, codeItems, parent);
    // On Cancel the three output arguments keep their earlier values.
    if (form.exec() != QDialog::Accepted)
        return false;
    mode = form.Mode;
    // The texts leave as UTF-8 bytes.
    findText = form.FindText.toUtf8().toStdString();
    replaceText = form.ReplaceText.toUtf8().toStdString();
    return true;
}
