/*
 * A fixed-size modal dialog for editing one abonent's number and name, with OK enabled only while
 * UpdateOkButton accepts both fields. The constructor lays out the widgets and wires every text
 * change to that check. FormCreate then replaces captions from the language file and applies the
 * font size. A caller fills the fields with SetAbonent, runs the dialog and reads edNumber and
 * edName afterwards. Showing the form re-runs the check, and Esc closes it on key release through
 * event filters on the controls.
 */
#include "app/forms/AbonentForm.h"
#include "app/forms/KeyPresses.h"

#include "app/core/AbonentsBook.h"
#include "app/core/CodePages.h"

#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TAbonentForm::TAbonentForm(const TListsContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      context_(context)
{
    setObjectName("AbonentForm");
    InstallKeyPressGate();
    setWindowTitle("Abonent");
    setFixedSize(320, 96);

    gbAbonent = new QGroupBox(" Abonent ", this);
    gbAbonent->setGeometry(4, 0, 312, 58);
    lNumber = new QLabel("Number:", gbAbonent);
    lNumber->setGeometry(8, 18, 102, 14);
    edNumber = new QLineEdit(gbAbonent);
    edNumber->setObjectName("edNumber");
    edNumber->setGeometry(8, 34, 102, 21);
    lName = new QLabel("Name:", gbAbonent);
    lName->setGeometry(118, 18, 184, 14);
    edName = new QLineEdit(gbAbonent);
    edName->setObjectName("edName");
    edName->setGeometry(118, 34, 184, 21);

    btnOK = new QPushButton("OK", this);
    btnOK->setGeometry(36, 64, 120, 26);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setGeometry(164, 64, 120, 26);
    setTabOrder(edNumber, edName);
    setTabOrder(edName, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(edName, &QLineEdit::textChanged, this, [this] { edNameChange(); });
    connect(edNumber, &QLineEdit::textChanged, this, [this] { edNumberChange(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // The form sees keys before its controls.
    for (QWidget* w : {static_cast<QWidget*>(edNumber), static_cast<QWidget*>(edName),
                       static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnCancel)})
        w->installEventFilter(this);

    FormCreate();
}

void TAbonentForm::FormCreate()
{
    const TLanguageLines lng = ReadLanguageLines(context_.LanguageFile());
    // Captions are taken only from a file of more than 54 lines. A shorter existing file keeps the
    // English captions and leaves DuplicateMsg empty.
    if (lng.Exists && lng.Count() > 54) {
        const int ui = context_.InterfaceMode();
        // The title is always decoded from windows-1251, while the other captions follow the
        // interface mode.
        setWindowTitle(lng.Line(7, cmWin1251ToUtf8));
        gbAbonent->setTitle(" " + lng.Line(7, ui) + " ");
        lNumber->setText(lng.Line(6, ui) + ":");
        lName->setText(lng.Line(45, ui) + ":");
        // Cancel is renamed only when modeConvertCodingIFace is 0; otherwise it keeps its
        // constructed caption.
        if (context_.modeConvertCodingIFace == 0)
            btnCancel->setText(lng.Line(44, ui));
        DuplicateMsg = lng.Line(55, cmWin1251ToUtf8);
    } else if (!lng.Exists) {
        DuplicateMsg = "This Number alredy exists!!!";
    }
    QFont font = edNumber->font();
    font.setPointSize(context_.FontSize);
    edNumber->setFont(font);
    edName->setFont(font);
}

void TAbonentForm::SetAbonent(const QString& number, const QString& name)
{
    edNumber->setText(number);
    edName->setText(name);
}

void TAbonentForm::UpdateOkButton()
{
    const QString number = edNumber->text();
    const QString name = edName->text();
    // A line break in the name would start a line of its own in the book.
    btnOK->setEnabled(!name.isEmpty() && !name.contains('\n') && !name.contains('\r') && number.size() >= 4
                      && IsSafeAbonentNumber(number.toStdString()));
}

void TAbonentForm::FormShow()
{
    // Runs on every show, because SetAbonent may have filled the fields while the dialog was
    // hidden.
    UpdateOkButton();
    btnCancel->setFocus();
}

void TAbonentForm::edNameChange()
{
    UpdateOkButton();
}

void TAbonentForm::edNumberChange()
{
    UpdateOkButton();
}

void TAbonentForm::btnOKClick()
{
    // Keeps an invalid entry from being accepted by any path that calls this while OK is disabled.
    if (btnOK->isEnabled())
        accept();
}

void TAbonentForm::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // Only Shift, Ctrl and Alt count; any other modifier bit is ignored.
    const auto held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Escape && held == Qt::NoModifier)
        reject();
}

void TAbonentForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TAbonentForm::keyPressEvent(QKeyEvent* event)
{
    // Esc acts on its release, and only without modifiers.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the press keeps QDialog from rejecting on it. The release then reaches
        // FormKeyUp through the filter on the focused control.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TAbonentForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        FormKeyUp(key->key(), key->modifiers());
    }
    // Never consumes the event, so the controls still receive their key releases.
    return QDialog::eventFilter(watched, event);
}
