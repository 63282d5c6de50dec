/*
 * A fixed-size dialog that edits a list of register captions plus a date length, held by reference
 * in list_. The edits start with the built-in captions, FormCreate relabels them from the language
 * file, and each window activation (through event) reloads the edits from list_, converted from
 * Windows-1251 for the interface. Close writes every edit back into list_ as Windows-1251,
 * followed by the spin box value as decimal text, then accepts. Entries 0 to
 * kRegisterCaptionCount-1 of list_ are the captions by number, and the entry at
 * kRegisterCaptionCount is the date length.
 */
#include "app/forms/RegisterFieldsForm.h"

#include "app/core/CodePages.h"
#include "app/core/RegisterFields.h"
#include "app/forms/DisplayText.h"
#include "util/Searching.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

namespace {

QString FromUtf8(const std::string& text)
{
    // The explicit length keeps every byte of the string, embedded nulls included.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A caption is one line of "fields.dat": a pasted line break becomes a blank,
// so it cannot shift the lines after it.
QString OneLine(QString text)
{
    // For example, "Add\r\nPay" becomes "Add  Pay", with two blanks.
    text.replace(QChar('\r'), QChar(' '));
    text.replace(QChar('\n'), QChar(' '));
    return text;
}

} // namespace

TRegisterFieldsForm::TRegisterFieldsForm(std::vector<std::string>& registerFieldsList,
                                         const TListsContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      list_(registerFieldsList),
      context_(context)
{
    setObjectName("RegisterFieldsForm");
    setWindowTitle("Register Fields");
    setFixedSize(550, 332);

    const auto& builtIn = BuiltInRegisterCaptionsUtf8();
    // Each edit starts with built-in caption k and is stored as edits_[k], so edits_ is ordered by
    // caption number, not by screen position or tab order.
    const auto makeEdit = [&](QWidget* box, int k, int x, int y, int width) {
        auto* edit = new QLineEdit(FromUtf8(builtIn[k]), box);
        edit->setGeometry(x, y, width, 21);
        // A caption longer than its edit shows its beginning, which tells it apart.
        edit->setCursorPosition(0);
        edits_[k] = edit;
        return edit;
    };
    const auto makeLabel = [](QWidget* box, const char* text, int x, int y, int width) {
        auto* label = new QLabel(text, box);
        label->setGeometry(x, y, width, 21);
        return label;
    };

    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    btnClose->setGeometry(225, 300, 100, 26);

    gbVedFields = new QGroupBox(this);
    gbVedFields->setGeometry(4, 0, 542, 162);
    const char* upperLabels[] = {
        "Abonent Pay:", "Min Traffic Pay:", "Add Abon Pay:", "Add Service 1:", "Add Service 2:", "Add Service 3:"};
    QLabel** upperLabelFields[] = {&lAbonPay,     &lMinTrafPay,  &lAddAbonPay,
                                   &lAddService1, &lAddService2, &lAddService3};
    QLineEdit** upperEditFields[] = {&edAbonPay,     &edMinTrafPay,  &edAddAbonPay,
                                     &edAddService1, &edAddService2, &edAddService3};
    // Captions 0 to 5, one row every 24 pixels from y = 12 down to y = 132.
    for (int k = 0; k < 6; ++k) {
        *upperLabelFields[k] = makeLabel(gbVedFields, upperLabels[k], 8, 12 + 24 * k, 150);
        *upperEditFields[k] = makeEdit(gbVedFields, k, 164, 12 + 24 * k, 370);
    }

    gbVedFields2 = new QGroupBox(this);
    gbVedFields2->setGeometry(4, 164, 542, 132);
    const char* lowerLabels[] = {
        "Roaming Bordereau:", "Adding Bordereau:", "Talk Bordereau:", "Type:", "Code:", "Spaces (5):"};
    QLabel** lowerLabelFields[] = {&lVedomostRoaming, &lVedomostAdding, &lVedomostTalk, &lType, &lCode, &lSpaces5};
    QLineEdit** lowerEditFields[] = {&edVedomostRoaming, &edVedomostAdding, &edVedomostTalk, &edType, &edCode,
                                     &edSpaces5};
    // Captions 6 to 11, one row every 20 pixels in the lower box's left column.
    for (int k = 0; k < 6; ++k) {
        const int y = 6 + 20 * k;
        *lowerLabelFields[k] = makeLabel(gbVedFields2, lowerLabels[k], 8, y, 120);
        *lowerEditFields[k] = makeEdit(gbVedFields2, 6 + k, 130, y, 210);
    }
    lMinus = makeLabel(gbVedFields2, "Minus:", 348, 6, 80);
    edMinus = makeEdit(gbVedFields2, 12, 432, 6, 102);
    // Captions 13 and 14 sit in the right column without labels of their own.
    edBalanceInfo = makeEdit(gbVedFields2, 13, 388, 30, 146);
    edBalanceDate = makeEdit(gbVedFields2, 14, 388, 54, 146);
    lDateLength = makeLabel(gbVedFields2, "Date Length:", 348, 80, 100);
    seDateLength = new QSpinBox(gbVedFields2);
    seDateLength->setGeometry(452, 80, 82, 21);
    // No bounds of its own.
    seDateLength->setRange(INT_MIN, INT_MAX);
    seDateLength->setValue(kDefaultDateLength);

    const char* names[] = {"AbonPay",     "MinTrafPay",      "AddAbonPay",     "AddService1",  "AddService2",
                           "AddService3", "VedomostRoaming", "VedomostAdding", "VedomostTalk", "Type",
                           "Code",        "Spaces5",         "Minus",          "BalanceInfo",  "BalanceDate"};
    for (int k = 0; k < kRegisterCaptionCount; ++k)
        edits_[k]->setObjectName(QString("ed") + names[k]);
    seDateLength->setObjectName("seDateLength");

    // Close first, then the upper box in the order of the lines, then the
    // lower box's right column before its left.
    QWidget* order[] = {btnClose,      edAbonPay,         edMinTrafPay,     edAddAbonPay,   edAddService1,
                        edAddService2, edAddService3,     edMinus,          edBalanceInfo,  edBalanceDate,
                        seDateLength,  edVedomostRoaming, edVedomostAdding, edVedomostTalk, edType,
                        edCode,        edSpaces5};
    // setTabOrder is chained pair by pair along the array.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    FormCreate();
    btnClose->setFocus();
}

void TRegisterFieldsForm::FormCreate()
{
    // Without a language file the built-in English labels stay.
    const TLanguageLines lng = ReadLanguageLines(context_.LanguageFile());
    if (!lng.Exists)
        return;
    const int ui = context_.InterfaceMode();
    // Each group of labels is replaced only when the file has enough lines for it, checked at two
    // thresholds.
    if (lng.Count() > 42) {
        lType->setText(lng.Line(9, ui) + ":");
        lCode->setText(lng.Line(8, ui) + ":");
        // The Close caption is taken from the language file only when no interface coding
        // conversion is set.
        if (context_.modeConvertCodingIFace == 0)
            btnClose->setText(lng.Line(43, ui));
    }
    if (lng.Count() > 107) {
        // The title is always decoded from Windows-1251 to UTF-8, whatever the interface mode.
        setWindowTitle(lng.Line(82, cmWin1251ToUtf8));
        const std::pair<QLabel*, int> labels[] = {
            {lAbonPay, 97},       {lMinTrafPay, 98},   {lAddAbonPay, 99},       {lAddService1, 100},
            {lAddService2, 101},  {lAddService3, 102}, {lVedomostRoaming, 103}, {lVedomostAdding, 104},
            {lVedomostTalk, 105}, {lSpaces5, 106},     {lMinus, 107},           {lDateLength, 108}};
        for (const auto& [label, line] : labels)
            label->setText(lng.Line(line, ui) + ":");
    }
}

void TRegisterFieldsForm::FormActivate()
{
    // A list without an entry past the captions leaves the built-in texts in the edits; Close then
    // rebuilds the list whole.
    if (list_.size() <= static_cast<std::size_t>(kRegisterCaptionCount))
        return;
    // The interface mode picks the target: UTF-8 when it is 0, KOI8-R otherwise.
    const int mode = context_.modeConvertCodingIFace == 0 ? cmWin1251ToUtf8 : cmWin1251ToKoi8r;
    for (int k = 0; k < kRegisterCaptionCount; ++k) {
        edits_[k]->setText(CodedTextToUi(ConvertCoding(list_[k], mode), mode));
        edits_[k]->setCursorPosition(0);
    }
    // A line that is no whole number leaves the value in force.
    std::int32_t length = 0;
    if (TryStrToInt32(list_[kRegisterCaptionCount], length))
        seDateLength->setValue(length);
}

void TRegisterFieldsForm::btnCloseClick()
{
    // Line breaks become blanks first, then the UTF-8 text is converted to Windows-1251.
    const auto toWin1251 = [](const QLineEdit* edit) {
        return ConvertCoding(OneLine(edit->text()).toUtf8().toStdString(), cmUtf8ToWin1251);
    };
    // A long enough list has its captions and date length overwritten, and any entries after those
    // are kept. A shorter list is replaced by exactly the captions followed by the date length.
    if (list_.size() > static_cast<std::size_t>(kRegisterCaptionCount)) {
        for (int k = 0; k < kRegisterCaptionCount; ++k) {
            // In the KOI8-R modes the edits show KOI8-R text: its bytes go back from KOI8-R.
            list_[k] = context_.modeConvertCodingIFace == 0
                ? toWin1251(edits_[k])
                : ConvertCoding(UiToCodedText(OneLine(edits_[k]->text()), cmWin1251ToKoi8r), cmKoi8rToWin1251);
        }
        list_[kRegisterCaptionCount] = std::to_string(seDateLength->value());
    } else {
        list_.clear();
        for (int k = 0; k < kRegisterCaptionCount; ++k)
            list_.push_back(toWin1251(edits_[k]));
        list_.push_back(std::to_string(seDateLength->value()));
    }
    accept();
}

bool TRegisterFieldsForm::event(QEvent* event)
{
    // The base class handles the event first. Because this runs on every activation, the edits
    // show list_ again each time the window becomes active.
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return result;
}

void ShowRegisterFields(std::vector<std::string>& registerFieldsList, const TListsContext& context,
                        QWidget* parent)
{
    // A modal dialog on the stack; list_ is written only when Close is pressed.
    TRegisterFieldsForm form(registerFieldsList, context, parent);
    form.exec();
}
