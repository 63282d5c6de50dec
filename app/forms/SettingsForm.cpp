/*
 * The Settings dialog edits the main form's settings. The constructor builds a fixed layout of
 * check boxes, spin edits, drop-down lists and a two-item radio group. It connects the handlers
 * that enable dependent widgets and then puts the language texts on the dialog. The first Show or
 * WindowActivate event copies main_.Settings into the widgets, and Close copies them back and
 * accepts. Choosing a language file applies it to the main form at once and relabels the dialog,
 * as does picking an interface coding. Texts the user left alone keep their stored bytes, and a
 * list with nothing chosen leaves its setting unchanged.
 */
#include "app/forms/SettingsForm.h"

#include "app/core/CodePages.h"
#include "app/forms/DisplayText.h"
#include "app/forms/ListsContext.h"
#include "app/forms/MainForm.h"
#include "app/forms/SharedTexts.h"
#include "util/Dates.h"
#include "util/Extraction.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <climits>
#include <exception>
#include <limits>

namespace {

// The explicit length makes fromUtf8 read every stored byte, including zero bytes, rather than
// stopping at the first zero.
QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text the user did not change keeps its stored bytes, also when they are
// not UTF-8 and so show only approximately.
void TakeEditedText(std::string& stored, const QString& shown, const QString& now)
{
    // The new text is compared with the text shown when the form was filled, not with the stored
    // bytes. An untouched value keeps its bytes, and any edit is stored as the new text in UTF-8.
    if (now != shown)
        stored = now.toStdString();
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                        bool checked = false)
{
    // A lone '&' in a caption marks a shortcut, so captions write "&&" to show a single '&', as in
    // "Codes && Types".
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(name);
    box->setGeometry(left, top, width, 17);
    box->setChecked(checked);
    return box;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int left, int top, int width)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(name);
    label->setGeometry(left, top, width, 14);
    return label;
}

// A spin edit without limits.
QSpinBox* MakeSpinEdit(QWidget* parent, const char* name, int value, int left, int top)
{
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    // QSpinBox defaults to 0..99. The full int range lets any stored value, negative or large,
    // show and come back unchanged instead of being clamped.
    edit->setRange(INT_MIN, INT_MAX);
    edit->setValue(value);
    edit->setGeometry(left, top, 60, 21);
    return edit;
}

QComboBox* MakeDropDownList(QWidget* parent, const char* name, const QStringList& items, int left, int top,
                            int width)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    // With items present, index 0 is chosen here, and FormActivate later replaces it from the
    // settings.
    combo->setCurrentIndex(0);
    combo->setGeometry(left, top, width, 21);
    return combo;
}

// An item index from a setting: a value with no item chooses none.
void SetItemIndex(QComboBox* combo, int index)
{
    // Signals are blocked so that filling from the settings runs no change handler. For example,
    // DefaultDetalExtID 3 gives index 2, which is past the two items, so nothing is chosen.
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// The setting from an item index; with no item chosen the setting keeps its value.
template <typename Value>
void StoreItemIndex(int index, int offset, Value& setting)
{
    // Index -1 means nothing is chosen and the setting stays. Otherwise the offset maps back:
    // cbDefaultDetalExt index 1 with offset 1 stores DefaultDetalExtID 2, undoing the -1 in
    // FormActivate.
    if (index >= 0)
        setting = static_cast<Value>(index + offset);
}

} // namespace

TSettingsForm::TSettingsForm(TMainForm& mainForm, QWidget* parent)
    : QDialog(parent),
      main_(mainForm)
{
    setObjectName("SettingsForm");
    setWindowTitle("Settings");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(400, 390);

    SetGroupBox = new QGroupBox(this);
    SetGroupBox->setObjectName("SetGroupBox");
    SetGroupBox->setGeometry(0, 0, 400, 354);
    QWidget* box = SetGroupBox;

    lFontSize = MakeLabel(box, "lFontSize", "Font Size:", 8, 17, 100);
    seFontSize = MakeSpinEdit(box, "seFontSize", 8, 110, 13);
    lLanguage = MakeLabel(box, "lLanguage", "Language:", 192, 17, 66);
    btnLanguage = new QPushButton("Language", box);
    btnLanguage->setObjectName("btnLanguage");
    btnLanguage->setGeometry(260, 11, 130, 23);

    cbSetCountsHeight = MakeCheckBox(box, "cbSetCountsHeight", "Set Counts Height:", 8, 42, 318);
    seCountsHeight = MakeSpinEdit(box, "seCountsHeight", 34, 330, 39);
    // The spin edit starts disabled. cbSetCountsHeightClick enables it only while
    // cbSetCountsHeight is checked.
    seCountsHeight->setEnabled(false);
    cbFillAbonNamesOnAddDetalization = MakeCheckBox(box, "cbFillAbonNamesOnAddDetalization",
                                                    "Fill Abonent Names On Add Detalization", 8, 57, 384);
    cbFillCodesTypesOnAddDetalization = MakeCheckBox(box, "cbFillCodesTypesOnAddDetalization",
                                                     "Fill Codes && Types On Add Detalization", 8, 73, 384);
    // These check states are only defaults; FormActivate sets every box from the settings before
    // the user sees it.
    cbConfirmDelete = MakeCheckBox(box, "cbConfirmDelete", "Confirm Delete", 8, 89, 384, true);
    cbSaveAddDetalizationDir =
        MakeCheckBox(box, "cbSaveAddDetalizationDir", "Remember 'Add Detalization' Directory", 8, 105, 384, true);
    cbSaveTypeCodeDecryption =
        MakeCheckBox(box, "cbSaveTypeCodeDecryption", "Save Types && Codes decryption", 8, 121, 384, true);
    cbCountFilterStatistic =
        MakeCheckBox(box, "cbCountFilterStatistic", "Count Filter Statistic", 8, 137, 384, true);
    cbAddFilterStatisticOnPrint =
        MakeCheckBox(box, "cbAddFilterStatisticOnPrint", "Add Filter Statistic on Print", 8, 153, 384, true);

    lDefaultDetalExt = MakeLabel(box, "lDefaultDetalExt", "Default Detalization Extension:", 8, 174, 298);
    cbDefaultDetalExt = MakeDropDownList(box, "cbDefaultDetalExt", {"*.txt", "*.html"}, 310, 170, 80);
    cbSaveFileInUTF8 = MakeCheckBox(box, "cbSaveFileInUTF8", "Save File in UTF8", 8, 188, 268);
    cbConvertCoding =
        MakeDropDownList(box, "cbConvertCoding", {"default", "win1251", "koi8-r", "translit"}, 280, 200, 110);
    cbShowSplash = MakeCheckBox(box, "cbShowSplash", "Show Splash Window", 8, 206, 268, true);
    cbForceDateIndex = MakeCheckBox(box, "cbForceDateIndex", "Force Date Index", 8, 224, 268);
    cbConvertCodingIFace = MakeDropDownList(box, "cbConvertCodingIFace",
                                            {"default", "win1251 -> koi8-r", "koi8-r -> win1251"}, 280, 230, 110);
    cbSimpleDBF = MakeCheckBox(box, "cbSimpleDBF", "No use Database Index", 8, 242, 268);
    cbPrimaryServiceNumber = MakeCheckBox(box, "cbPrimaryServiceNumber", "Primary Service Number", 8, 260, 268);
    edPrimaryServiceNumber = new QComboBox(box);
    edPrimaryServiceNumber->setObjectName("edPrimaryServiceNumber");
    edPrimaryServiceNumber->setEditable(true);
    edPrimaryServiceNumber->setInsertPolicy(QComboBox::NoInsert);
    edPrimaryServiceNumber->setGeometry(280, 260, 110, 21);
    // The settings file sets no length: the edits take whatever it holds.
    edPrimaryServiceNumber->lineEdit()->setMaxLength(std::numeric_limits<int>::max());

    rgModePhoneCode = new QGroupBox(" Mode Phone Code ", box);
    rgModePhoneCode->setObjectName("rgModePhoneCode");
    rgModePhoneCode->setGeometry(8, 281, 380, 60);
    rgModePhoneCodeItem0 = new QRadioButton("As Is", rgModePhoneCode);
    rgModePhoneCodeItem0->setGeometry(8, 18, 300, 18);
    rgModePhoneCodeItem1 = new QRadioButton("Analyse prefix (include Town Code)", rgModePhoneCode);
    rgModePhoneCodeItem1->setGeometry(8, 38, 300, 18);
    modePhoneCodeItems_ = new QButtonGroup(this);
    modePhoneCodeItems_->addButton(rgModePhoneCodeItem0, 0);
    modePhoneCodeItems_->addButton(rgModePhoneCodeItem1, 1);
    // Item 0 is checked at first so the town edit starts hidden. SetModePhoneCodeIndex may later
    // clear both items.
    rgModePhoneCodeItem0->setChecked(true);
    // Over the radio group, beside its second item.
    edPhoneCodeTown = new QLineEdit(box);
    edPhoneCodeTown->setObjectName("edPhoneCodeTown");
    edPhoneCodeTown->setGeometry(320, 314, 60, 21);
    edPhoneCodeTown->setMaxLength(std::numeric_limits<int>::max());
    // The edit is hidden and disabled until item 1 is checked. rgModePhoneCodeClick always
    // switches both properties together.
    edPhoneCodeTown->setVisible(false);
    edPhoneCodeTown->setEnabled(false);
    edPhoneCodeTown->raise();

    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    btnClose->setGeometry(125, 360, 150, 25);

    // The Title set here is replaced from SharedTexts each time btnLanguageClick opens the dialog.
    OpenDialogLanguage.DialogKind = TFileDialog::Kind::Open;
    OpenDialogLanguage.Title = "Language";
    OpenDialogLanguage.Filter = "Lang (*.lng)|*.lng";

    // Setting a box from code runs its handler as a click does.
    connect(cbSetCountsHeight, &QCheckBox::toggled, this, [this] { cbSetCountsHeightClick(); });
    connect(cbCountFilterStatistic, &QCheckBox::toggled, this, [this] { cbCountFilterStatisticClick(); });
    connect(cbPrimaryServiceNumber, &QCheckBox::toggled, this, [this] { cbPrimaryServiceNumberClick(); });
    // idToggled fires for the button unchecked as well as for the one checked. Acting only on
    // checked runs the handler once per change.
    connect(modePhoneCodeItems_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rgModePhoneCodeClick();
    });
    // Only the user's choice: FormActivate sets the item without running it.
    connect(cbConvertCodingIFace, &QComboBox::activated, this, [this] { cbConvertCodingIFaceChange(); });
    connect(btnLanguage, &QPushButton::clicked, this, [this] { btnLanguageClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    // FormCreate must come after all widgets exist, because ApplySettingsLanguage refills
    // edPrimaryServiceNumber and relabels the boxes.
    FormCreate();
    btnClose->setFocus();
}

void TSettingsForm::FormCreate()
{
    ApplySettingsLanguage(main_.Settings.Language);
}

void TSettingsForm::ApplySettingsLanguage(const std::string& language)
{
    // A missing language file leaves every caption, and the primary-number item list, exactly as
    // they are.
    const TLanguageLines lng = ReadLanguageLines(LanguageFilePath(DataDir, language));
    if (!lng.Exists)
        return;

    // clear() also empties the edit text. The typed text is saved here and put back after the
    // items are reloaded from the main form's owner filter.
    const QString typed = edPrimaryServiceNumber->currentText();
    edPrimaryServiceNumber->clear();
    edPrimaryServiceNumber->addItems(ComboItems(*main_.edFilterOwner));
    edPrimaryServiceNumber->setEditText(typed);

    // The interface mode offset by 4 is the second argument of every Line call below, so mode 0
    // passes 4 and mode 2 passes 6. The title alone always uses cmWin1251ToUtf8.
    const int ui = main_.Settings.modeConvertCodingIFace + 4;
    const bool plainInterface = main_.Settings.modeConvertCodingIFace < 1;
    const auto line = [&lng, ui](int index) { return lng.Line(index, ui); };
    const int count = lng.Count();
    // Captions are set in three blocks, each gated by the file's line count, so a shorter file
    // sets only the blocks it reaches.
    if (count > 70) {
        setWindowTitle(lng.Line(41, cmWin1251ToUtf8));
        lLanguage->setText(line(57));
        // With an interface coding mode of 1 or more, only the title and a few labels are
        // translated. The check boxes, the radio group and Close keep their current captions.
        if (plainInterface) {
            cbSetCountsHeight->setText(line(58));
            cbFillAbonNamesOnAddDetalization->setText(line(71));
            cbFillCodesTypesOnAddDetalization->setText(line(59));
            cbConfirmDelete->setText(line(60));
            cbSaveAddDetalizationDir->setText(line(61));
            cbSaveTypeCodeDecryption->setText(line(67));
            rgModePhoneCode->setTitle(" " + line(68) + " ");
            rgModePhoneCodeItem0->setText(line(69));
            rgModePhoneCodeItem1->setText(line(70));
            btnClose->setText(line(43));
        }
    }
    if (count > 79 && plainInterface) {
        cbCountFilterStatistic->setText(line(79));
        cbAddFilterStatisticOnPrint->setText(line(80));
    }
    if (count > 118) {
        lDefaultDetalExt->setText(line(115));
        lFontSize->setText(line(116));
        if (plainInterface) {
            cbShowSplash->setText(line(113));
            cbForceDateIndex->setText(line(114));
            cbSimpleDBF->setText(line(117));
            cbPrimaryServiceNumber->setText(line(118));
            cbSaveFileInUTF8->setText(line(119));
        }
    }
}

void TSettingsForm::FormActivate()
{
    if (activated_)
        return;
    activated_ = true;
    const TSettings& s = main_.Settings;
    // An empty language name leaves the button's "Language" caption.
    if (!s.Language.empty())
        btnLanguage->setText(FromUtf8(s.Language));
    seFontSize->setValue(s.FontSize);
    cbSetCountsHeight->setChecked(s.SetCountsHeight);
    seCountsHeight->setValue(s.CountsHeight);
    // toggled fires only on a change, so calling the handler directly keeps the spin edit's
    // enabling in step with the box whatever the stored value is.
    cbSetCountsHeightClick();
    cbFillAbonNamesOnAddDetalization->setChecked(s.FillAbonNamesOnAddDetalization);
    cbFillCodesTypesOnAddDetalization->setChecked(s.FillCodesTypesOnAddDetalization);
    cbConfirmDelete->setChecked(s.ConfirmDelete);
    cbSaveAddDetalizationDir->setChecked(s.SaveAddDetalizationDir);
    cbSaveTypeCodeDecryption->setChecked(s.SaveTypeCodeDecryption);
    // Setting this box runs cbCountFilterStatisticClick at once, which also enables or disables
    // the main form's statistic menu items.
    cbCountFilterStatistic->setChecked(s.CountFilterStatistic);
    cbAddFilterStatisticOnPrint->setChecked(s.AddFilterStatisticOnPrint);
    cbForceDateIndex->setChecked(s.ForceDateIndex);
    // DefaultDetalExtID counts from 1 and the list from 0: ID 1 chooses "*.txt" and ID 2 chooses
    // "*.html".
    SetItemIndex(cbDefaultDetalExt, s.DefaultDetalExtID - 1);
    cbSimpleDBF->setChecked(s.SimpleDBF);
    cbPrimaryServiceNumber->setChecked(s.UsePrimaryServiceNumber);
    // The displayed text is kept so that btnCloseClick can tell whether the user changed it.
    shownPrimaryServiceNumber_ = DefaultDisplayText(s.PrimaryServiceNumber);
    edPrimaryServiceNumber->setEditText(shownPrimaryServiceNumber_);
    SetModePhoneCodeIndex(s.modePhoneCode);
    // When no item is checked, checkedId is -1 and the town edit is hidden. The direct call also
    // covers index 0, which was already checked and so emits nothing.
    rgModePhoneCodeClick();
    shownPhoneCodeTown_ = DefaultDisplayText(s.PhoneCodeTown);
    edPhoneCodeTown->setText(shownPhoneCodeTown_);
    cbShowSplash->setChecked(s.ShowSplash);
    cbSaveFileInUTF8->setChecked(s.SaveFileInUTF8);
    SetItemIndex(cbConvertCoding, s.modeConvertCoding);
    SetItemIndex(cbConvertCodingIFace, s.modeConvertCodingIFace);
}

void TSettingsForm::btnCloseClick()
{
    // Every widget is copied back here. Settings.Language is already stored by btnLanguageClick,
    // so a language choice stays even when the dialog is left some other way.
    TSettings& s = main_.Settings;
    s.FontSize = seFontSize->value();
    s.SetCountsHeight = cbSetCountsHeight->isChecked();
    s.CountsHeight = seCountsHeight->value();
    s.FillAbonNamesOnAddDetalization = cbFillAbonNamesOnAddDetalization->isChecked();
    s.FillCodesTypesOnAddDetalization = cbFillCodesTypesOnAddDetalization->isChecked();
    s.ConfirmDelete = cbConfirmDelete->isChecked();
    s.SaveAddDetalizationDir = cbSaveAddDetalizationDir->isChecked();
    s.SaveTypeCodeDecryption = cbSaveTypeCodeDecryption->isChecked();
    s.CountFilterStatistic = cbCountFilterStatistic->isChecked();
    s.AddFilterStatisticOnPrint = cbAddFilterStatisticOnPrint->isChecked();
    s.ForceDateIndex = cbForceDateIndex->isChecked();
    StoreItemIndex(cbDefaultDetalExt->currentIndex(), 1, s.DefaultDetalExtID);
    s.SimpleDBF = cbSimpleDBF->isChecked();
    s.UsePrimaryServiceNumber = cbPrimaryServiceNumber->isChecked();
    TakeEditedText(s.PrimaryServiceNumber, shownPrimaryServiceNumber_, edPrimaryServiceNumber->currentText());
    // When neither radio is checked the index is -1, which StoreItemIndex skips, so the stored
    // mode stays.
    StoreItemIndex(ModePhoneCodeIndex(), 0, s.modePhoneCode);
    TakeEditedText(s.PhoneCodeTown, shownPhoneCodeTown_, edPhoneCodeTown->text());
    s.ShowSplash = cbShowSplash->isChecked();
    s.SaveFileInUTF8 = cbSaveFileInUTF8->isChecked();
    StoreItemIndex(cbConvertCoding->currentIndex(), 0, s.modeConvertCoding);
    StoreItemIndex(cbConvertCodingIFace->currentIndex(), 0, s.modeConvertCodingIFace);
    accept();
}

void TSettingsForm::btnLanguageClick()
{
    OpenDialogLanguage.Title = SharedTexts().LanguageTitle;
    // DataDir is a byte path. decodeName turns it into a QString for the dialog, and encodeName
    // turns the chosen name back into bytes.
    OpenDialogLanguage.InitialDir = QFile::decodeName(QByteArray::fromStdString(DataDir));
    OpenDialogLanguage.FileName.clear();
    if (GetOpenFileNameDlg(OpenDialogLanguage, this) && !OpenDialogLanguage.FileName.isEmpty()) {
        const std::string path = QFile::encodeName(OpenDialogLanguage.FileName).toStdString();
        try {
            // The main form applies the file first. If that throws, the error is shown and neither
            // Settings.Language nor the dialog's captions change.
            main_.ApplyLanguageFile(path);
        } catch (const std::exception& error) {
            ShowErrorBox(QString::fromUtf8(error.what()));
            return;
        }
        // Only the base name is kept: the file is always looked for in DataDir.
        main_.Settings.Language = CopyBetweenCharsBack(path, '/', '.');
        // A name of no file brings back the built-in English texts, Qt's too.
        main_.ApplyQtTranslation(PathExists(path) && IsRussianLanguage(main_.Settings.Language));
        btnLanguage->setText(QFile::decodeName(QByteArray::fromStdString(main_.Settings.Language)));
    }
    // This runs even when the file dialog was cancelled, in which case it only reapplies the
    // current language.
    ApplySettingsLanguage(main_.Settings.Language);
}

void TSettingsForm::cbConvertCodingIFaceChange()
{
    ApplySettingsLanguage(main_.Settings.Language);
}

void TSettingsForm::rgModePhoneCodeClick()
{
    // Only item 1, prefix analysis, needs a town code, so the edit shows for it alone; index 0 and
    // -1 hide it.
    const bool town = ModePhoneCodeIndex() == 1;
    edPhoneCodeTown->setVisible(town);
    edPhoneCodeTown->setEnabled(town);
}

void TSettingsForm::cbCountFilterStatisticClick()
{
    const bool statistic = cbCountFilterStatistic->isChecked();
    // The main form's menu items follow the box at the moment it changes, not on Close.
    main_.mnPrintFilterStat->setEnabled(statistic);
    main_.mnCountFilterStatistic->setEnabled(statistic);
    cbAddFilterStatisticOnPrint->setEnabled(statistic);
    // Turning statistics off also unchecks adding them to print, so that setting cannot stay on
    // while its box is disabled.
    if (!statistic)
        cbAddFilterStatisticOnPrint->setChecked(false);
}

void TSettingsForm::cbSetCountsHeightClick()
{
    seCountsHeight->setEnabled(cbSetCountsHeight->isChecked());
}

void TSettingsForm::cbPrimaryServiceNumberClick()
{
    edPrimaryServiceNumber->setEnabled(cbPrimaryServiceNumber->isChecked());
}

int TSettingsForm::ModePhoneCodeIndex() const
{
    // checkedId is -1 while no button in the group is checked.
    return modePhoneCodeItems_->checkedId();
}

void TSettingsForm::SetModePhoneCodeIndex(int index)
{
    // Any index other than 0 or 1 has no button, so the code below clears both instead.
    if (index == 0 || index == 1) {
        modePhoneCodeItems_->button(index)->setChecked(true);
        return;
    }
    // A value with no item chooses none.
    modePhoneCodeItems_->setExclusive(false);
    rgModePhoneCodeItem0->setChecked(false);
    rgModePhoneCodeItem1->setChecked(false);
    modePhoneCodeItems_->setExclusive(true);
}

bool TSettingsForm::event(QEvent* event)
{
    const bool result = QDialog::event(event);
    // As in the services dialog, the base class handles the event first, and the activated_ flag
    // makes later activations do nothing.
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        FormActivate();
    return result;
}

void ShowSettings(TMainForm& mainForm)
{
    // The dialog is parented to the main form and is a local object, so it is freed when exec
    // returns.
    TSettingsForm form(mainForm, &mainForm);
    form.exec();
}
