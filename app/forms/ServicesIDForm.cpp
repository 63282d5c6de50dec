/*
 * The "Services ID" dialog keeps three identifier lists, for calls, SMS and MMS, in three edits.
 * Each edit has a plus and a minus button that add or remove the identifier chosen or typed in the
 * type combo. The constructor builds a fixed layout, connects the buttons and runs FormCreate for
 * the language text. The first Show or WindowActivate event then fills the combo and the edits
 * from the settings, and Close writes the three edits back before accepting. ShowServicesID runs
 * the dialog modally as a local object, so it is freed when exec returns.
 */
#include "app/forms/ServicesIDForm.h"

#include "app/core/CodePages.h"
#include "app/core/ServiceID.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace {

// A plus or a minus sign for the small buttons.
QIcon SignIcon(bool plus)
{
    // The pixmap is transparent 16 by 16. Both signs get a 10 by 2 bar at (3,7), green for plus
    // and red for minus, and plus adds a 2 by 10 bar at (7,3) that crosses it in the middle.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(3, 7, 10, 2, plus ? QColor(0, 128, 0) : QColor(192, 0, 0));
    if (plus)
        painter.fillRect(7, 3, 2, 10, QColor(0, 128, 0));
    // The painter is ended before the pixmap is wrapped in an icon, so the drawing is complete
    // when QIcon gets it.
    painter.end();
    return QIcon(pixmap);
}

// Each button is 25 by 25. The constructor puts a plus at x 266 and its minus at 291, exactly one
// button width to the right, so each pair touches.
QToolButton* SmallButton(QWidget* parent, const char* name, bool plus, int left, int top)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(SignIcon(plus));
    button->setGeometry(left, top, 25, 25);
    return button;
}

} // namespace

TServicesIDForm::TServicesIDForm(TSettings& settings, const QStringList& typeItems, const TListsContext& context,
                                 QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      typeItems_(typeItems),
      context_(context)
{
    setObjectName("ServicesIDForm");
    setWindowTitle("Services ID");
    // CustomizeWindowHint with only WindowTitleHint gives a title bar without the system buttons,
    // which leaves the Close button as the way out that stores the edits.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(444, 126);

    gbServicesID = new QGroupBox(this);
    gbServicesID->setGeometry(0, 0, 444, 96);
    // Labels form a column at x 8, 13 pixels high. Each label's top is 3 pixels below its edit's
    // top (14 against 11) so the text sits level with the edit.
    const auto label = [this](const char* name, const char* text, int top, int width) {
        auto* l = new QLabel(text, gbServicesID);
        l->setObjectName(name);
        l->setGeometry(8, top, width, 13);
        return l;
    };
    lCallsID = label("lCallsID", "Calls ID:", 14, 64);
    lSMSID = label("lSMSID", "SMS ID:", 38, 50);
    lMMSID = label("lMMSID", "MMS ID:", 62, 50);
    const auto edit = [this](const char* name, int top) {
        auto* e = new QLineEdit(gbServicesID);
        e->setObjectName(name);
        e->setGeometry(80, top, 180, 21);
        return e;
    };
    edCallsID = edit("edCallsID", 11);
    edSMSID = edit("edSMSID", 35);
    edMMSID = edit("edMMSID", 59);
    bbtnCallIDAdd = SmallButton(gbServicesID, "bbtnCallIDAdd", true, 266, 9);
    bbtnCallIDDel = SmallButton(gbServicesID, "bbtnCallIDDel", false, 291, 9);
    bbtnSMSIDAdd = SmallButton(gbServicesID, "bbtnSMSIDAdd", true, 266, 33);
    bbtnSMSIDDel = SmallButton(gbServicesID, "bbtnSMSIDDel", false, 291, 33);
    bbtnMMSIDAdd = SmallButton(gbServicesID, "bbtnMMSIDAdd", true, 266, 57);
    bbtnMMSIDDel = SmallButton(gbServicesID, "bbtnMMSIDDel", false, 291, 57);
    cbTypeList = new QComboBox(gbServicesID);
    cbTypeList->setObjectName("cbTypeList");
    cbTypeList->setEditable(true);
    // The combo is editable, so any identifier can be typed, but NoInsert keeps typed text out of
    // the item list. Apply reads currentText, which is either the typed text or the chosen item.
    cbTypeList->setInsertPolicy(QComboBox::NoInsert);
    cbTypeList->setGeometry(322, 35, 112, 21);
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    btnClose->setGeometry(142, 99, 161, 25);

    connect(bbtnCallIDAdd, &QToolButton::clicked, this, [this] { bbtnCallIDAddClick(); });
    connect(bbtnCallIDDel, &QToolButton::clicked, this, [this] { bbtnCallIDDelClick(); });
    connect(bbtnSMSIDAdd, &QToolButton::clicked, this, [this] { bbtnSMSIDAddClick(); });
    connect(bbtnSMSIDDel, &QToolButton::clicked, this, [this] { bbtnSMSIDDelClick(); });
    connect(bbtnMMSIDAdd, &QToolButton::clicked, this, [this] { bbtnMMSIDAddClick(); });
    connect(bbtnMMSIDDel, &QToolButton::clicked, this, [this] { bbtnMMSIDDelClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    // FormCreate runs only after every widget exists, because it may change btnClose's caption.
    FormCreate();
    edCallsID->setFocus();
}

void TServicesIDForm::FormCreate()
{
    const TLanguageLines lng = ReadLanguageLines(context_.LanguageFile());
    // The English "Close" is replaced only when the language file exists and has more than 70
    // lines, and only while the interface coding mode is below 1.
    if (lng.Exists && lng.Count() > 70 && context_.modeConvertCodingIFace < 1)
        btnClose->setText(lng.Line(43, context_.InterfaceMode()));
}

void TServicesIDForm::FormActivate()
{
    if (activated_)
        return;
    activated_ = true;
    cbTypeList->clear();
    cbTypeList->addItems(typeItems_);
    // fromStdString reads the stored bytes as UTF-8, and btnCloseClick writes the edits back with
    // toStdString, also UTF-8.
    edCallsID->setText(QString::fromStdString(settings_.CallsID));
    edSMSID->setText(QString::fromStdString(settings_.SMSID));
    edMMSID->setText(QString::fromStdString(settings_.MMSID));
}

void TServicesIDForm::btnCloseClick()
{
    // All three lists are written back on Close whether or not they changed. Any other way of
    // closing leaves the settings as they were.
    settings_.CallsID = edCallsID->text().toStdString();
    settings_.SMSID = edSMSID->text().toStdString();
    settings_.MMSID = edMMSID->text().toStdString();
    accept();
}

void TServicesIDForm::Apply(Operation operation, QLineEdit* list)
{
    // Add and Delete share one path. The combo's text is the identifier, the edit's text is the
    // list, and the list returned by the service-ID function replaces the edit's text.
    const auto run = [operation](const std::string& identifier, const std::string& text) {
        return operation == Operation::Add ? AddServiceID(identifier, text) : DeleteServiceID(identifier, text);
    };
    // The identifiers are compared by what they are, as the filter compares them.
    const std::string result = run(cbTypeList->currentText().toStdString(), list->text().toStdString());
    list->setText(QString::fromStdString(result));
}

void TServicesIDForm::bbtnCallIDAddClick()
{
    Apply(Operation::Add, edCallsID);
}
void TServicesIDForm::bbtnCallIDDelClick()
{
    Apply(Operation::Delete, edCallsID);
}
void TServicesIDForm::bbtnSMSIDAddClick()
{
    Apply(Operation::Add, edSMSID);
}
void TServicesIDForm::bbtnSMSIDDelClick()
{
    Apply(Operation::Delete, edSMSID);
}
void TServicesIDForm::bbtnMMSIDAddClick()
{
    Apply(Operation::Add, edMMSID);
}
void TServicesIDForm::bbtnMMSIDDelClick()
{
    Apply(Operation::Delete, edMMSID);
}

bool TServicesIDForm::event(QEvent* event)
{
    // The base class handles the event first, and its result is returned unchanged, so filling the
    // widgets is only a side effect of the event.
    const bool result = QDialog::event(event);
    // Shown or activated: fill it before the user can press Close.
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        FormActivate();
    return result;
}

void ShowServicesID(TSettings& settings, const QStringList& typeItems, const TListsContext& context,
                    QWidget* parent)
{
    // The dialog is a local object, so it and its child widgets are destroyed when exec returns.
    // The settings it holds by reference must outlive it.
    TServicesIDForm form(settings, typeItems, context, parent);
    form.exec();
}
