/*
 * A modal dialog for editing the database type and the widths of twelve fields in a TSettings that
 * the caller holds and passes by reference. The kRows table drives the whole form. Each row holds
 * member pointers to the form's label and spin box and to one settings field, so the constructor
 * builds one label and spin box per row, 24 pixels apart. FormActivate copies the settings into
 * the controls once, and btnCloseClick copies the controls back. Close is the only path that
 * writes to the settings.
 */
#include "app/forms/DBFieldsForm.h"

#include "app/core/CodePages.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <climits>
#include <cstdint>

namespace {

// One row of the field widths: its label, its spin edit, the limits and the setting.
struct FieldRow {
    // A pointer to the form's label member, filled through this->* in the constructor.
    QLabel* TDBFieldsForm::*label;
    QSpinBox* TDBFieldsForm::*edit;
    const char* labelName;
    const char* editName;
    const char* caption;
    int minimum; // minimum and maximum both 0: no limits
    int maximum;
    // The settings field the spin box reads from and writes back to.
    std::int32_t TSettings::*width;
};

// Code and Type reach 30, their default width, so that a table made with the
// defaults keeps its widths when the dialog is merely opened and closed.
const FieldRow kRows[] = {
    {&TDBFieldsForm::lOwner_Field, &TDBFieldsForm::seOwner_Field, "lOwner_Field", "seOwner_Field",
     "Owner Field:", 10, 25, &TSettings::Owner_Field},
    {&TDBFieldsForm::lDateTime_Field, &TDBFieldsForm::seDateTime_Field, "lDateTime_Field", "seDateTime_Field",
     "DateTime Field:", 0, 0, &TSettings::DateTime_Field},
    {&TDBFieldsForm::lNumber_Field, &TDBFieldsForm::seNumber_Field, "lNumber_Field", "seNumber_Field",
     "Number Field:", 10, 25, &TSettings::Number_Field},
    {&TDBFieldsForm::lAbonent_Field, &TDBFieldsForm::seAbonent_Field, "lAbonent_Field", "seAbonent_Field",
     "Abonent Field:", 20, 100, &TSettings::Abonent_Field},
    {&TDBFieldsForm::lCode_Field, &TDBFieldsForm::seCode_Field, "lCode_Field", "seCode_Field", "Code Field:", 10,
     30, &TSettings::Code_Field},
    {&TDBFieldsForm::lType_Field, &TDBFieldsForm::seType_Field, "lType_Field", "seType_Field", "Type Field:", 10,
     30, &TSettings::Type_Field},
    {&TDBFieldsForm::lSec_Field, &TDBFieldsForm::seSec_Field, "lSec_Field", "seSec_Field", "Sec Field:", 4, 20,
     &TSettings::Sec_Field},
    {&TDBFieldsForm::lMin_Field, &TDBFieldsForm::seMin_Field, "lMin_Field", "seMin_Field", "Min Field:", 4, 20,
     &TSettings::Min_Field},
    {&TDBFieldsForm::lCost_Field, &TDBFieldsForm::seCost_Field, "lCost_Field", "seCost_Field", "Cost Field:", 4,
     20, &TSettings::Cost_Field},
    {&TDBFieldsForm::lMTP_Field, &TDBFieldsForm::seMTP_Field, "lMTP_Field", "seMTP_Field", "MTP Field:", 4, 20,
     &TSettings::MTP_Field},
    {&TDBFieldsForm::lAll_Field, &TDBFieldsForm::seAll_Field, "lAll_Field", "seAll_Field", "All Field:", 4, 20,
     &TSettings::All_Field},
    {&TDBFieldsForm::lRoaming_Field, &TDBFieldsForm::seRoaming_Field, "lRoaming_Field", "seRoaming_Field",
     "Roaming Field:", 0, 0, &TSettings::Roaming_Field},
};

} // namespace

TDBFieldsForm::TDBFieldsForm(TSettings& settings, const TListsContext& context, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      context_(context)
{
    setObjectName("DBFieldsForm");
    setWindowTitle("DB Fields");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(180, 378);

    gbDBType = new QGroupBox(" DB Type ", this);
    gbDBType->setObjectName("gbDBType");
    gbDBType->setGeometry(0, 0, 180, 41);
    lDBType = new QLabel("DB Type:", gbDBType);
    lDBType->setObjectName("lDBType");
    lDBType->setGeometry(8, 21, 80, 14);
    cbDBType = new QComboBox(gbDBType);
    cbDBType->setObjectName("cbDBType");
    cbDBType->setEditable(true);
    cbDBType->setInsertPolicy(QComboBox::NoInsert);
    cbDBType->addItems({"dbf", "txt"});
    cbDBType->setGeometry(96, 18, 76, 20);

    gbFieldLength = new QGroupBox(" Fields Length ", this);
    gbFieldLength->setObjectName("gbFieldLength");
    gbFieldLength->setGeometry(0, 41, 180, 306);
    int top = 18;
    // The rows start at 18 and step by 24, so the twelfth sits at 282 and ends at 303, inside the
    // box's 306.
    for (const FieldRow& row : kRows) {
        auto* label = new QLabel(row.caption, gbFieldLength);
        label->setObjectName(row.labelName);
        label->setGeometry(8, top + 3, 88, 14);
        auto* edit = new QSpinBox(gbFieldLength);
        edit->setObjectName(row.editName);
        // QSpinBox clamps setValue into its range, so a stored Owner width of 40 shows as 25 and
        // is saved as 25 on Close; rows whose limits are both 0 take the full int range and never
        // clamp.
        if (row.maximum > row.minimum)
            edit->setRange(row.minimum, row.maximum);
        else
            edit->setRange(INT_MIN, INT_MAX);
        edit->setGeometry(100, top, 72, 21);
        this->*row.label = label;
        this->*row.edit = edit;
        top += 24;
    }
    // Date/time and seconds are shown but not editable; their values still go back to the settings
    // unchanged on Close.
    lDateTime_Field->setEnabled(false);
    seDateTime_Field->setReadOnly(true);
    seSec_Field->setReadOnly(true);

    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    btnClose->setGeometry(5, 350, 170, 25);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    FormCreate();
    btnClose->setFocus();
}

void TDBFieldsForm::FormCreate()
{
    const TLanguageLines lng = ReadLanguageLines(context_.LanguageFile());
    if (!lng.Exists)
        return;
    // These two lines are taken as the file holds them, with no conversion.
    if (lng.Count() > 42)
        btnClose->setText(lng.Line(43, cmNone));
    if (lng.Count() > 82)
        setWindowTitle(lng.Line(83, cmNone));
}

void TDBFieldsForm::FormActivate()
{
    // Load only on the first Show or activation; later activations would otherwise overwrite
    // unsaved edits with the stored settings.
    if (activated_)
        return;
    activated_ = true;
    // The combo box is editable, so a stored type other than dbf or txt still shows, and NoInsert
    // keeps typed text out of the list.
    cbDBType->setEditText(QString::fromStdString(settings_.DB_Type));
    for (const FieldRow& row : kRows)
        (this->*row.edit)->setValue(settings_.*row.width);
}

void TDBFieldsForm::btnCloseClick()
{
    // The edit text goes back as UTF-8, so a typed type counts as well as a listed one.
    settings_.DB_Type = cbDBType->currentText().toStdString();
    for (const FieldRow& row : kRows)
        settings_.*row.width = (this->*row.edit)->value();
    accept();
}

bool TDBFieldsForm::event(QEvent* event)
{
    // The base handler runs first and its result is returned as is; loading the settings is only a
    // side step.
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        FormActivate();
    return result;
}

void ShowDBFields(TSettings& settings, const TListsContext& context, QWidget* parent)
{
    // Because the settings are held by reference, Close writes straight into the caller's object.
    TDBFieldsForm form(settings, context, parent);
    form.exec();
}
