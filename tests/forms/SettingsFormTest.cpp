// The settings dialog run from the main window: what opening and closing it
// stores, the controls that act at once, and what the window applies after it.
#include "app/forms/SettingsForm.h"

#include "MainWindowTest.h"

#include "DialogRecorder.h"
#include "app/core/CodePages.h"
#include "app/forms/MainForm.h"
#include "util/FileReplace.h"
#include "util/TextFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Builds count lines "L0", "L1", and so on, so a language file made from it shows which text index
// each control reads: NumberedLines(3) is "L0\nL1\nL2\n", and index 41 comes back as "L41".
std::string NumberedLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "L" + std::to_string(i) + "\n";
    return text;
}

// Runs the main window from MainWindowTest with a DialogRecorder. Tests answer file dialogs by
// filling dialogs.OpenFiles before a button press, and read the error boxes shown from
// dialogs.Errors.
class SettingsFormTest : public MainWindowTest {
protected:
    // Runs "Settings..." with `inDialog` acting on the open dialog; Close is
    // pressed after it unless it closed the dialog itself.
    void RunSettings(TMainForm& form, const std::function<void(TSettingsForm&)>& inDialog)
    {
        bool reached = false;
        // The timer is queued before the menu handler opens the modal dialog, so it fires inside
        // that dialog's event loop, when the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TSettingsForm*>(QApplication::activeModalWidget());
            // If no settings dialog is open, the callback does nothing and reached stays false,
            // which the check after the menu call reports.
            if (!dialog)
                return;
            reached = true;
            inDialog(*dialog);
            // Close is what stores the values, so it is pressed here unless the callback already
            // closed the dialog, which would make a second close wrong.
            if (dialog->isVisible())
                dialog->btnCloseClick();
        });
        // Returns only after the dialog is closed, which is after the timer callback has run and
        // pressed Close.
        form.mnSettingsClick();
        EXPECT_TRUE(reached);
    }

    DialogRecorder dialogs;
};

TEST_F(SettingsFormTest, OpenAndCloseChangeNothingForDefaultAndOddValues)
{
    // Each variant sets up one window state. An empty open and close must leave TSettings equal to
    // that state, which needs TSettings' operator== to compare every field.
    const std::function<void(TSettings&)> variants[] = {
        [](TSettings&) {},
        [](TSettings& s) {
            s.CountFilterStatistic = false;
            s.AddFilterStatisticOnPrint = false;
            s.UsePrimaryServiceNumber = true;
            s.PrimaryServiceNumber = "9161234567";
            // Mode 1 is the mode in which the town code edit is shown, so PhoneCodeTown goes
            // through a visible control.
            s.modePhoneCode = 1;
            s.PhoneCodeTown = "495";
            s.DefaultDetalExtID = 2;
            s.modeConvertCoding = 3;
            s.modeConvertCodingIFace = 2;
            s.FontSize = 11;
            s.CountsHeight = 50;
            s.SetCountsHeight = true;
            // No file of this name is written, so the dialog opens with the built-in texts.
            s.Language = "Missing";
        },
        // Values the lists have no item for, and sizes no font can take.
        [](TSettings& s) {
            s.modePhoneCode = 5;
            s.DefaultDetalExtID = 0;
            s.modeConvertCoding = -1;
            s.modeConvertCodingIFace = 7;
            s.FontSize = 0;
            s.CountsHeight = -3;
        },
        // Texts that are no UTF-8 (a windows-1251 number, a stray byte), and
        // texts longer than an edit holds by default.
        [](TSettings& s) {
            s.UsePrimaryServiceNumber = true;
            // The bytes are left as they stand; what matters is that the dialog's round trip
            // writes back the same bytes.
            s.PrimaryServiceNumber = "\xCD\xEE\xEC\xE5\xF0 7";
            s.modePhoneCode = 1;
            s.PhoneCodeTown = "49\x98\xFF";
        },
        [](TSettings& s) {
            // 40000 and 32767 plus one byte reach and pass QLineEdit's default maximum length of
            // 32767, so a control that clipped them would change the stored value.
            s.PrimaryServiceNumber = std::string(40000, '7');
            s.modePhoneCode = 1;
            s.PhoneCodeTown = std::string(32767, '4') + "\xE3";
        },
    };
    for (const auto& variant : variants) {
        // Each variant gets a fresh window from Start and ends with Stop, so no setting carries
        // over into the next variant.
        TMainForm& form = Start();
        variant(form.Settings);
        // The settings are copied before the dialog opens, so the comparison catches any write
        // made by opening or by Close.
        const TSettings before = form.Settings;
        RunSettings(form, [](TSettingsForm&) {});
        EXPECT_EQ(form.Settings, before);
        Stop();
    }
}

// A changed text is stored as typed, whatever its length.
TEST_F(SettingsFormTest, TypedTextsAreStoredWhole)
{
    TMainForm& form = Start();
    // 40001 digits, and 6 + 33000 characters for the town, are both past QLineEdit's default
    // 32767, so storing them whole shows the limit was raised.
    const QString number(40001, QChar('9'));
    const QString town = QString::fromUtf8("Город ") + QString(33000, QChar('5'));
    RunSettings(form, [&](TSettingsForm& dialog) {
        dialog.edPrimaryServiceNumber->setEditText(number);
        // Mode 1 is chosen so the town edit is in use when its text is set.
        dialog.rgModePhoneCodeItem1->click();
        dialog.edPhoneCodeTown->setText(town);
    });
    EXPECT_EQ(form.Settings.PrimaryServiceNumber, number.toStdString());
    EXPECT_EQ(form.Settings.PhoneCodeTown, town.toStdString());
}

TEST_F(SettingsFormTest, EveryControlReachesItsSetting)
{
    TMainForm& form = Start();
    RunSettings(form, [](TSettingsForm& d) {
        d.seFontSize->setValue(12);
        d.cbSetCountsHeight->setChecked(true);
        d.seCountsHeight->setValue(44);
        d.cbFillAbonNamesOnAddDetalization->setChecked(true);
        d.cbFillCodesTypesOnAddDetalization->setChecked(true);
        d.cbConfirmDelete->setChecked(false);
        d.cbSaveAddDetalizationDir->setChecked(false);
        d.cbSaveTypeCodeDecryption->setChecked(false);
        d.cbAddFilterStatisticOnPrint->setChecked(false);
        d.cbForceDateIndex->setChecked(true);
        // Index 1 of the list is expected to store ID 2, so the stored value is the index plus
        // one; the coding lists below store their index as it is.
        d.cbDefaultDetalExt->setCurrentIndex(1);
        d.cbSimpleDBF->setChecked(true);
        d.cbPrimaryServiceNumber->setChecked(true);
        d.edPrimaryServiceNumber->setEditText("9031112233");
        d.rgModePhoneCodeItem1->setChecked(true);
        d.edPhoneCodeTown->setText("812");
        d.cbShowSplash->setChecked(false);
        d.cbSaveFileInUTF8->setChecked(false);
        d.cbConvertCoding->setCurrentIndex(2);
        d.cbConvertCodingIFace->setCurrentIndex(1);
    });
    const TSettings& s = form.Settings;
    EXPECT_EQ(s.FontSize, 12);
    EXPECT_TRUE(s.SetCountsHeight);
    EXPECT_EQ(s.CountsHeight, 44);
    EXPECT_TRUE(s.FillAbonNamesOnAddDetalization);
    EXPECT_TRUE(s.FillCodesTypesOnAddDetalization);
    EXPECT_FALSE(s.ConfirmDelete);
    EXPECT_FALSE(s.SaveAddDetalizationDir);
    EXPECT_FALSE(s.SaveTypeCodeDecryption);
    // The box was not touched, so this checks that the default stays true.
    EXPECT_TRUE(s.CountFilterStatistic);
    EXPECT_FALSE(s.AddFilterStatisticOnPrint);
    EXPECT_TRUE(s.ForceDateIndex);
    EXPECT_EQ(s.DefaultDetalExtID, 2);
    EXPECT_TRUE(s.SimpleDBF);
    EXPECT_TRUE(s.UsePrimaryServiceNumber);
    EXPECT_EQ(s.PrimaryServiceNumber, "9031112233");
    EXPECT_EQ(s.modePhoneCode, 1);
    EXPECT_EQ(s.PhoneCodeTown, "812");
    EXPECT_FALSE(s.ShowSplash);
    EXPECT_FALSE(s.SaveFileInUTF8);
    EXPECT_EQ(s.modeConvertCoding, 2);
    EXPECT_EQ(s.modeConvertCodingIFace, 1);
    // After the dialog: the interface coding and the new font are in force.
    EXPECT_EQ(form.CodingFileToUi, 5);
    // The font is applied to the grid after Close, not just stored.
    EXPECT_EQ(form.dbgDetaliz->font().pointSize(), 12);
}

TEST_F(SettingsFormTest, CountStatisticBoxActsOnTheMainWindowBeforeClose)
{
    TMainForm& form = Start();
    ASSERT_FALSE(form.lvStat->isHidden());
    RunSettings(form, [&form](TSettingsForm& d) {
        d.cbCountFilterStatistic->setChecked(false);
        // These menu items change while the dialog is still open, before anything is stored.
        EXPECT_FALSE(form.mnPrintFilterStat->isEnabled());
        EXPECT_FALSE(form.mnCountFilterStatistic->isEnabled());
        EXPECT_FALSE(d.cbAddFilterStatisticOnPrint->isEnabled());
        // Turning counting off also clears and disables the print option, and both values are
        // stored at Close.
        EXPECT_FALSE(d.cbAddFilterStatisticOnPrint->isChecked());
        EXPECT_EQ(form.Settings.CountFilterStatistic, true); // stored only by Close
    });
    EXPECT_FALSE(form.Settings.CountFilterStatistic);
    EXPECT_FALSE(form.Settings.AddFilterStatisticOnPrint);
    // With the statistic off, the window swaps the statistic list for the type and code labels.
    EXPECT_TRUE(form.lvStat->isHidden());
    EXPECT_FALSE(form.lType->isHidden());
    EXPECT_FALSE(form.lCode->isHidden());

    // Opening with the statistic off runs the box's handler: the items stay off.
    RunSettings(form, [&form](TSettingsForm& d) {
        // The dialog reads the stored false at open, so the print option starts disabled.
        EXPECT_FALSE(d.cbAddFilterStatisticOnPrint->isEnabled());
        d.cbCountFilterStatistic->setChecked(true);
        EXPECT_TRUE(form.mnPrintFilterStat->isEnabled());
        EXPECT_TRUE(d.cbAddFilterStatisticOnPrint->isEnabled());
    });
    // Turning counting back on restores the statistic list and hides the type label.
    EXPECT_FALSE(form.lvStat->isHidden());
    EXPECT_TRUE(form.lType->isHidden());
}

TEST_F(SettingsFormTest, LanguageButtonKeepsOnlyTheBaseNameOfAFileOutsideTheDataDirectory)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // The language file sits outside the data directory, so the stored name only works if it is
    // looked up in DataDir later.
    const std::string outside = elsewhere.path().toStdString() + "/lng.d";
    std::filesystem::create_directories(outside);
    WriteFileAtomically(outside + "/Russian.lng", NumberedLines(120));

    TMainForm& form = Start();
    dialogs.OpenFiles = {QString::fromStdString(outside + "/Russian.lng")};
    RunSettings(form, [](TSettingsForm& d) {
        d.btnLanguageClick();
        EXPECT_EQ(d.btnLanguage->text(), "Russian");
        // After the choice, the file dialog's start folder is set to DataDir, not to the folder
        // the file came from.
        EXPECT_EQ(d.OpenDialogLanguage.InitialDir.toStdString(), DataDir);
    });
    // The chosen file went to the main window at once; later lookups use DataDir.
    EXPECT_EQ(form.windowTitle(), "L2");
    EXPECT_EQ(form.Settings.Language, "Russian");

    // Whatever path is chosen, the setting names a file in DataDir.
    const std::pair<std::string, std::string> chosen[] = {
        {outside + "/../lng.d/Other.lng", "Other"},
        {outside + "/noextension", "lng"},
        {outside + "/..lng", "."},
    };
    for (const auto& [path, language] : chosen) {
        WriteFileAtomically(path, NumberedLines(3));
        dialogs.OpenFiles = {QString::fromStdString(path)};
        RunSettings(form, [](TSettingsForm& d) { d.btnLanguageClick(); });
        EXPECT_EQ(form.Settings.Language, language) << path;
        EXPECT_EQ(form.Settings.Language.find('/'), std::string::npos) << path;
    }
    // Cancelling the file dialog keeps the setting.
    RunSettings(form, [](TSettingsForm& d) { d.btnLanguageClick(); });
    EXPECT_EQ(form.Settings.Language, ".");
}

// The Yes button of a question box as Qt words it now, without its "&".
QString YesButtonText()
{
    // A throwaway message box reads Qt's current translation of Yes, so the text follows whatever
    // translator is installed at that moment.
    QMessageBox box(QMessageBox::Question, "title", "text", QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text().remove('&');
}

// Qt's own words (buttons, file dialogs, the preview) follow the language
// file: Russian under Russian.lng, English again after another choice, and
// English once the window is gone.
TEST_F(SettingsFormTest, QtsOwnWordsFollowTheRussianLanguageFile)
{
    std::string russian;
    ASSERT_TRUE(ReadFileBytes(std::string(VOSTREL_SOURCE_DIR) + "/app/lang/Russian.lng", russian));
    Write("Russian.lng", russian);
    // No Russian text before the window starts shows that the translation comes from the window,
    // not from the test program.
    ASSERT_EQ(YesButtonText(), "Yes");
    Write("settings.ini", "[Settings]\nLanguage=Russian\n");
    TMainForm& form = Start();
    EXPECT_EQ(YesButtonText(), QString::fromUtf8("Да"));

    // A name of no file brings back the built-in English texts.
    dialogs.OpenFiles = {QString::fromStdString(Path("English.lng"))};
    RunSettings(form, [](TSettingsForm& d) { d.btnLanguageClick(); });
    ASSERT_EQ(form.Settings.Language, "English");
    EXPECT_EQ(YesButtonText(), "Yes");

    dialogs.OpenFiles = {QString::fromStdString(Path("Russian.lng"))};
    RunSettings(form, [](TSettingsForm& d) { d.btnLanguageClick(); });
    EXPECT_EQ(YesButtonText(), QString::fromUtf8("Да"));

    // Another language file is not Russian; the name decides as for the
    // summaries' month names.
    Write("Deutsch.lng", NumberedLines(120));
    dialogs.OpenFiles = {QString::fromStdString(Path("Deutsch.lng"))};
    // The file holds 120 numbered lines, but Qt's words stay English, since the file name decides
    // and not the content.
    RunSettings(form, [](TSettingsForm& d) { d.btnLanguageClick(); });
    EXPECT_EQ(YesButtonText(), "Yes");

    Stop();
    // Closing the window removes the translation again.
    EXPECT_EQ(YesButtonText(), "Yes");
}

TEST_F(SettingsFormTest, LanguageButtonReportsAFileThatCannotBeReadAndKeepsTheSetting)
{
    std::string probe;
    // The link target exists, yet reading it fails. The test is skipped wherever this file is
    // missing or can be read, since then nothing would fail.
    if (!std::filesystem::exists("/proc/self/mem") || ReadFileBytes("/proc/self/mem", probe))
        GTEST_SKIP() << "no file here fails to read";
    std::filesystem::create_symlink("/proc/self/mem", Path("Bad.lng"));
    TMainForm& form = Start();
    dialogs.OpenFiles = {QString::fromStdString(Path("Bad.lng"))};
    RunSettings(form, [](TSettingsForm& d) {
        d.btnLanguageClick();
        // The button keeps its old caption when the read fails.
        EXPECT_EQ(d.btnLanguage->text(), "Language");
    });
    EXPECT_EQ(dialogs.Errors, QStringList{"Error on Load Language File"});
    // The setting is left as Start set it.
    EXPECT_EQ(form.Settings.Language, "");
}

TEST_F(SettingsFormTest, PhoneCodeRadioShowsAndHidesTheTownEdit)
{
    TMainForm& form = Start();
    RunSettings(form, [](TSettingsForm& d) {
        EXPECT_TRUE(d.edPhoneCodeTown->isHidden());
        d.rgModePhoneCodeItem1->click();
        EXPECT_FALSE(d.edPhoneCodeTown->isHidden());
        EXPECT_TRUE(d.edPhoneCodeTown->isEnabled());
        d.rgModePhoneCodeItem0->click();
        EXPECT_TRUE(d.edPhoneCodeTown->isHidden());
        EXPECT_FALSE(d.edPhoneCodeTown->isEnabled());
    });
    // The mode is set outside the dialog, and the next opening shows the edit at once for mode 1.
    form.Settings.modePhoneCode = 1;
    RunSettings(form, [](TSettingsForm& d) { EXPECT_FALSE(d.edPhoneCodeTown->isHidden()); });
}

TEST_F(SettingsFormTest, FontIsAppliedOnlyWhenItsValuesChangeAndNeverBelowOne)
{
    TMainForm& form = Start();
    const int designSize = form.dbgDetaliz->font().pointSize();
    // A value held but not applied stays unapplied when nothing changes in the dialog.
    form.Settings.FontSize = designSize + 6;
    RunSettings(form, [](TSettingsForm&) {});
    EXPECT_EQ(form.dbgDetaliz->font().pointSize(), designSize);

    // The spin box takes -4 and the setting stores it, but the font is not set below one point, so
    // the grid keeps its design size.
    RunSettings(form, [](TSettingsForm& d) { d.seFontSize->setValue(-4); });
    EXPECT_EQ(form.Settings.FontSize, -4);
    EXPECT_EQ(form.dbgDetaliz->font().pointSize(), designSize);
}

TEST_F(SettingsFormTest, LanguageLinesByGroupAndInterfaceMode)
{
    Write("Test.lng", NumberedLines(71));
    Write("settings.ini", "[Settings]\nLanguage=Test\n");
    TMainForm& form = Start();
    // The primary number list is filled from the main window's owner filter, two items here.
    form.edFilterOwner->addItems({"9161111111", "9162222222"});
    RunSettings(form, [](TSettingsForm& d) {
        EXPECT_EQ(d.windowTitle(), "L41");
        EXPECT_EQ(d.cbFillAbonNamesOnAddDetalization->text(), ""); // line 71 is past the end
        // The group title is expected to be the text padded with a space on each side.
        EXPECT_EQ(d.rgModePhoneCode->title(), " L68 ");
        EXPECT_EQ(d.btnClose->text(), "L43");
        // This caption is expected in English even in interface mode 0 with a language file
        // loaded.
        EXPECT_EQ(d.cbCountFilterStatistic->text(), "Count Filter Statistic");
        EXPECT_EQ(d.edPrimaryServiceNumber->count(), 2);
    });

    // A new interface mode shows in the dialog's texts only when it is next opened.
    RunSettings(form, [](TSettingsForm& d) {
        // The change handler is called by hand after the index is set, as a user change would
        // trigger it.
        d.cbConvertCodingIFace->setCurrentIndex(1);
        d.cbConvertCodingIFaceChange();
        // The caption keeps "L43" until the dialog is opened again.
        EXPECT_EQ(d.btnClose->text(), "L43");
    });
    EXPECT_EQ(form.Settings.modeConvertCodingIFace, 1);

    // The file is rewritten with 120 lines, and the next opening reads it again under the same
    // Language name.
    Write("Test.lng", NumberedLines(120));
    RunSettings(form, [](TSettingsForm& d) {
        EXPECT_EQ(d.windowTitle(), "L41");
        // In interface mode 1, labels still read from the file, while the button and check boxes
        // below show built-in English.
        EXPECT_EQ(d.lLanguage->text(), "L57");
        EXPECT_EQ(d.lDefaultDetalExt->text(), "L115");
        EXPECT_EQ(d.lFontSize->text(), "L116");
        EXPECT_EQ(d.btnClose->text(), "Close");
        EXPECT_EQ(d.cbConfirmDelete->text(), "Confirm Delete");
        EXPECT_EQ(d.cbSaveFileInUTF8->text(), "Save File in UTF8");
    });

    form.Settings.Language = "Missing";
    RunSettings(form, [](TSettingsForm& d) {
        // With no file called Missing, the dialog shows its built-in title, and the number list is
        // expected to be empty.
        EXPECT_EQ(d.windowTitle(), "Settings");
        EXPECT_EQ(d.edPrimaryServiceNumber->count(), 0);
    });
}

} // namespace
