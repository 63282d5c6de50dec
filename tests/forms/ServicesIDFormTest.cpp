// The services dialog driven through its handlers, headless.
#include "app/forms/ServicesIDForm.h"

#include "app/core/StoredText.h"
#include "tests/core/StoredTextCases.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class ServicesIDFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable buffer;
        // if it fails, the test stops here and no directory is kept.
        std::string pattern = (std::filesystem::temp_directory_path() / "vostrel-services-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Each test gets a fresh directory as its data directory. With the language set to "Test",
        // the context's language file is looked for there.
        context.DataDir = dir + "/";
        context.Language = "Test";
    }
    // Removes the directory together with any language file a test wrote, so one test's file never
    // reaches the next.
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A language file of `count` lines whose line 43 is "Закрыть" in windows-1251.
    void WriteLanguageFile(int count)
    {
        // Binary mode keeps the "\r\n" line ends and the single-byte letters exactly as written,
        // with no newline translation.
        std::ofstream out(context.LanguageFile(), std::ios::binary);
        for (int i = 0; i < count; ++i)
            out << (i == 43 ? std::string("\xC7\xE0\xEA\xF0\xFB\xF2\xFC") : "line " + std::to_string(i)) << "\r\n";
    }

    std::string dir;
    TListsContext context;
    TSettings settings; // the default lists
    // The combo's choices. The third is Cyrillic, to check that such text is offered unchanged.
    QStringList types{"voice", "SMS", QString::fromUtf8("голос")};
};

TEST_F(ServicesIDFormTest, LayoutAndFillingFromTheSettings)
{
    TServicesIDForm form(settings, types, context);
    EXPECT_EQ(form.windowTitle(), "Services ID");
    // The dialog's size and the pinned geometries are fixed pixel values, so any layout change
    // shows up here.
    EXPECT_EQ(form.size(), QSize(444, 126));
    EXPECT_EQ(form.btnClose->text(), "Close");
    EXPECT_EQ(form.btnClose->geometry(), QRect(142, 99, 161, 25));
    EXPECT_EQ(form.edSMSID->geometry(), QRect(80, 35, 180, 21));
    EXPECT_EQ(form.bbtnMMSIDDel->geometry(), QRect(291, 57, 25, 25));
    EXPECT_TRUE(form.cbTypeList->isEditable());

    // The edits hold the default lists only after FormActivate has copied them from the settings.
    form.FormActivate();
    EXPECT_EQ(form.edCallsID->text(), "1#2#G#m#M");
    EXPECT_EQ(form.edSMSID->text(), "8#9");
    EXPECT_EQ(form.edMMSID->text(), "51#52");
    ASSERT_EQ(form.cbTypeList->count(), 3);
    EXPECT_EQ(form.cbTypeList->itemText(2), QString::fromUtf8("голос"));
}

TEST_F(ServicesIDFormTest, ButtonsAddAndDeleteTheComboText)
{
    TServicesIDForm form(settings, types, context);
    form.FormActivate();
    struct Step {
        QToolButton* button;
        QLineEdit* edit;
        const char* identifier;
        const char* expected;
    };
    // The steps run in order, each on the list the step before left. Add appends only if no
    // identifier in the list equals the combo text without regard to case. Del removes only a
    // whole identifier between '#' signs. Empty text changes nothing.
    const Step steps[] = {
        {form.bbtnCallIDAdd, form.edCallsID, "M", "1#2#G#m#M"}, // m is there already
        {form.bbtnCallIDAdd, form.edCallsID, "voice", "1#2#G#m#M#voice"},
        {form.bbtnCallIDDel, form.edCallsID, "2", "1#G#m#M#voice"},
        {form.bbtnCallIDDel, form.edCallsID, "1", "G#m#M#voice"},
        {form.bbtnMMSIDAdd, form.edMMSID, "5", "51#52"}, // 5 occurs in 51
        {form.bbtnMMSIDDel, form.edMMSID, "5", "51#52"}, // but is no whole identifier
        {form.bbtnMMSIDDel, form.edMMSID, "51", "52"},
        {form.bbtnSMSIDDel, form.edSMSID, "", "8#9"},
        {form.bbtnSMSIDAdd, form.edSMSID, "SMS", "8#9#SMS"},
        {form.bbtnSMSIDDel, form.edSMSID, "sms", "8#9"},
    };
    for (const Step& s : steps) {
        // The combo is editable, so any text can be set, not only one of its items.
        form.cbTypeList->setCurrentText(s.identifier);
        s.button->click();
        EXPECT_EQ(s.edit->text(), s.expected) << s.identifier;
    }
    // The working copy does not reach the settings before Close.
    EXPECT_EQ(settings.CallsID, "1#2#G#m#M");
}

TEST_F(ServicesIDFormTest, CyrillicIdentifiersCompareWithoutCase)
{
    settings.CallsID = "1#\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x81#\xD1\x81\xD0\xBC\xD1\x81#2"; // 1#голос#смс#2
    TServicesIDForm form(settings, types, context);
    form.FormActivate();
    // "ГОЛОС" matches the stored "голос" without regard to case, so Add leaves the list as it is
    // and Del then removes "голос".
    form.cbTypeList->setCurrentText(QString::fromUtf8("ГОЛОС"));
    form.bbtnCallIDAdd->click();
    EXPECT_EQ(form.edCallsID->text(), QString::fromUtf8("1#голос#смс#2"));
    form.bbtnCallIDDel->click();
    EXPECT_EQ(form.edCallsID->text(), QString::fromUtf8("1#смс#2"));
    // A character windows-1251 lacks stays as it is.
    form.cbTypeList->setCurrentText(QString::fromUtf8("通话"));
    form.bbtnCallIDAdd->click();
    EXPECT_EQ(form.edCallsID->text(), QString::fromUtf8("1#смс#2#通话"));
    form.bbtnCallIDDel->click();
    EXPECT_EQ(form.edCallsID->text(), QString::fromUtf8("1#смс#2"));
}

TEST_F(ServicesIDFormTest, DuplicatesAreTheIdentifiersTheFilterTakesAsOne)
{
    // The dialog holds interface texts; a sign windows-1251 lacks must not change
    // how the letters beside it compare.
    const std::string sign = "\xE2\x9C\x93"; // ✓
    TServicesIDForm form(settings, types, context);
    form.FormActivate();
    // In each case the list ends with A and the combo holds B, both followed by a sign
    // windows-1251 lacks. Add must leave the list unchanged, and Del must cut it to "1", exactly
    // when the case says the two are the same.
    for (const TStoredTextCase& c : StoredTextCases()) {
        const QString list = QString::fromStdString("1#" + StoredTextToUtf8(c.A) + sign);
        form.edCallsID->setText(list);
        form.cbTypeList->setCurrentText(QString::fromStdString(StoredTextToUtf8(c.B) + sign));
        form.bbtnCallIDAdd->click();
        EXPECT_EQ(form.edCallsID->text() == list, c.SameYoAsYe) << c.Note;
        form.edCallsID->setText(list);
        form.bbtnCallIDDel->click();
        EXPECT_EQ(form.edCallsID->text() == "1", c.SameYoAsYe) << c.Note;
    }
}

TEST_F(ServicesIDFormTest, CloseStoresTheEditsExactly)
{
    TServicesIDForm form(settings, types, context);
    form.FormActivate();
    form.edCallsID->setText("1#2#51");
    form.edSMSID->setText("");
    form.edMMSID->setText("##x");
    // A second FormActivate must not reload the settings over the typed edits.
    form.FormActivate(); // coming back to the dialog keeps what was typed
    // Close copies all three edits as they stand, even an empty one or one like "##x", and accepts
    // the dialog.
    form.btnClose->click();
    EXPECT_EQ(settings.CallsID, "1#2#51");
    EXPECT_EQ(settings.SMSID, "");
    EXPECT_EQ(settings.MMSID, "##x");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(ServicesIDFormTest, LeavingWithoutCloseKeepsTheLists)
{
    TServicesIDForm form(settings, types, context);
    form.FormActivate();
    form.edCallsID->setText("9");
    // Rejecting skips the copy, so the settings keep their default lists.
    form.reject();
    EXPECT_EQ(settings.CallsID, "1#2#G#m#M");
}

TEST_F(ServicesIDFormTest, CloseCaptionFromALongLanguageFileInTheDefaultMode)
{
    // With 71 lines, line index 43 gives the caption. Mode 1 ignores the file and keeps "Close". A
    // 70-line file is not used, so the caption falls back to "Close".
    WriteLanguageFile(71);
    EXPECT_EQ(TServicesIDForm(settings, types, context).btnClose->text(), QString::fromUtf8("Закрыть"));
    context.modeConvertCodingIFace = 1;
    EXPECT_EQ(TServicesIDForm(settings, types, context).btnClose->text(), "Close");
    context.modeConvertCodingIFace = 0;
    WriteLanguageFile(70);
    EXPECT_EQ(TServicesIDForm(settings, types, context).btnClose->text(), "Close");
}

TEST_F(ServicesIDFormTest, ShowServicesIDRunsModallyAndStoresOnClose)
{
    // The zero-delay timer fires only once ShowServicesID has entered its modal loop. Clicking
    // Close there ends that loop so the call can return.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TServicesIDForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->edSMSID->text(), "8#9"); // filled when shown
        form->cbTypeList->setCurrentText("SMS");
        form->bbtnSMSIDAdd->click();
        form->btnClose->click();
    });
    ShowServicesID(settings, types, context);
    EXPECT_EQ(settings.SMSID, "8#9#SMS");
    // Only the SMS list was edited, so the calls list keeps its default.
    EXPECT_EQ(settings.CallsID, "1#2#G#m#M");
}

} // namespace
