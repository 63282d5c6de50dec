// The table fields dialog: limits of its spin edits, what opening and closing
// it stores, and its two language lines.
#include "app/forms/DBFieldsForm.h"

#include "MainWindowTest.h"

#include "app/core/RecordTable.h"
#include "app/forms/MainForm.h"
#include "tests/core/ListsTestUtil.h"
#include "tests/util/W1251.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Fixture for the dialog tests: each test gets a fresh scratch data directory, default settings,
// and a list context that points the language lookup at that directory under the language "Test".
class DBFieldsFormTest : public ::testing::Test {
protected:
    ScratchDir dir;
    TSettings settings;
    // The context is built in an initializer lambda so that DataDir can read `dir`. `dir` is
    // declared, and so constructed, before this field; putting `context` first would read a
    // directory that does not exist yet.
    TListsContext context = [this] {
        TListsContext c;
        c.DataDir = dir.Dir();
        c.Language = "Test";
        return c;
    }();

    // Opens the dialog on `settings`, lets `inDialog` act, and presses Close.
    template <typename Action>
    void OpenAndClose(Action&& inDialog)
    {
        TDBFieldsForm form(settings, context);
        // FormActivate loads the stored widths into the spin edits, brought into their limits,
        // before the action sees them. btnCloseClick then writes the edits back into `settings`.
        form.FormActivate();
        inDialog(form);
        form.btnCloseClick();
    }
};

TEST_F(DBFieldsFormTest, SpinEditLimitsAndReadOnlyEdits)
{
    TDBFieldsForm form(settings, context);
    struct Limit {
        QSpinBox* edit;
        int minimum, maximum;
        bool readOnly;
    };
    // Each row gives a spin edit with its expected minimum, maximum and read-only state. The two
    // edits expected at INT_MIN..INT_MAX accept any int.
    const Limit limits[] = {
        {form.seOwner_Field, 10, 25, false},  {form.seDateTime_Field, INT_MIN, INT_MAX, true},
        {form.seNumber_Field, 10, 25, false}, {form.seAbonent_Field, 20, 100, false},
        {form.seCode_Field, 10, 30, false},   {form.seType_Field, 10, 30, false},
        {form.seSec_Field, 4, 20, true},      {form.seMin_Field, 4, 20, false},
        {form.seCost_Field, 4, 20, false},    {form.seMTP_Field, 4, 20, false},
        {form.seAll_Field, 4, 20, false},     {form.seRoaming_Field, INT_MIN, INT_MAX, false},
    };
    for (const Limit& l : limits) {
        // The object name is streamed with each failure, so a mismatch names the edit that broke.
        EXPECT_EQ(l.edit->minimum(), l.minimum) << l.edit->objectName().toStdString();
        EXPECT_EQ(l.edit->maximum(), l.maximum) << l.edit->objectName().toStdString();
        EXPECT_EQ(l.edit->isReadOnly(), l.readOnly) << l.edit->objectName().toStdString();
    }
    EXPECT_FALSE(form.lDateTime_Field->isEnabled());
    EXPECT_EQ(form.cbDBType->count(), 2);
}

// With the default widths, a table created after the dialog was merely opened
// and closed has the same fields as before.
TEST_F(DBFieldsFormTest, CloseWithoutChangesStoresEveryDefaultUnchanged)
{
    // The copy is taken before the dialog runs. The whole settings value is compared, so any field
    // the dialog wrote back differently would show.
    const TSettings before = settings;
    OpenAndClose([](TDBFieldsForm&) {});
    EXPECT_EQ(settings, before);
    EXPECT_EQ(settings.Code_Field, 30);
    EXPECT_EQ(settings.Type_Field, 30);
}

TEST_F(DBFieldsFormTest, WidthsOutsideTheLimitsAreBroughtIntoThem)
{
    // Each value is clamped to its edit's limits. Owner 5 rises to 10, Abonent 250 and Code 31
    // fall to 100 and 30, and Sec 2 rises to 4. DateTime 19 and Roaming 300 stay, because their
    // edits span the whole int range.
    settings.Owner_Field = 5;
    settings.Abonent_Field = 250;
    settings.Code_Field = 31;
    settings.DateTime_Field = 19;
    settings.Roaming_Field = 300;
    settings.Sec_Field = 2;
    OpenAndClose([](TDBFieldsForm& form) { EXPECT_EQ(form.seOwner_Field->value(), 10); });
    EXPECT_EQ(settings.Owner_Field, 10);
    EXPECT_EQ(settings.Abonent_Field, 100);
    EXPECT_EQ(settings.Code_Field, 30);
    EXPECT_EQ(settings.DateTime_Field, 19);
    EXPECT_EQ(settings.Roaming_Field, 300);
    EXPECT_EQ(settings.Sec_Field, 4);
}

TEST_F(DBFieldsFormTest, TypedTableTypeIsStoredAsTyped)
{
    // The edit text is stored verbatim, even the path-like "../x". RecordTableName then maps csv
    // and txt to tables with those extensions, and "../x" to the .dbf name.
    const std::pair<const char*, const char*> typed[] = {
        {"csv", "Vostrel.csv"},
        {"txt", "Vostrel.txt"},
        {"../x", "Vostrel.dbf"},
    };
    for (const auto& [text, tableName] : typed) {
        OpenAndClose([text](TDBFieldsForm& form) { form.cbDBType->setEditText(text); });
        EXPECT_EQ(settings.DB_Type, text);
        EXPECT_EQ(RecordTableName(settings.DB_Type), tableName);
    }
}

TEST_F(DBFieldsFormTest, LanguageLines43And83AreShownAsTheFileHoldsThem)
{
    // Builds a language file of `count` lines "L0", "L1", and so on. Index 43 holds the Close text
    // and index 83 the caption, both passed through w1251.
    const auto file = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i == 43 ? w1251("Закрыть") : i == 83 ? w1251("Поля базы") : "L" + std::to_string(i)) + "\n";
        return text;
    };
    struct Case {
        int lines;
        const char* close;
        const char* caption;
    };
    // With 42 lines both English defaults show. With exactly 43 lines the Close text is expected
    // to be empty, and with 83 lines the caption is. So the line just past the written ones reads
    // as an empty text, while a shorter file keeps the default.
    const Case cases[] = {
        {42, "Close", "DB Fields"},
        {43, "", "DB Fields"},
        {83, "Закрыть", ""},
        {84, "Закрыть", "Поля базы"},
    };
    for (const Case& c : cases) {
        WriteBytes(context.LanguageFile(), file(c.lines));
        TDBFieldsForm form(settings, context);
        EXPECT_EQ(form.btnClose->text(), QString::fromUtf8(c.close)) << c.lines;
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption)) << c.lines;
    }
}

class DBFieldsCommandTest : public MainWindowTest {};

TEST_F(DBFieldsCommandTest, TheHiddenMenuItemRunsTheDialogOnTheWindowsSettings)
{
    TMainForm& form = Start();
    EXPECT_FALSE(form.mnDBFields->isVisible());
    // The dialog is modal inside trigger(), so this timer, posted first, acts on it from the
    // dialog's event loop. It sets one width and closes the dialog, which lets trigger() return.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<TDBFieldsForm*>(QApplication::activeModalWidget())) {
            dialog->seAbonent_Field->setValue(60);
            dialog->btnCloseClick();
        }
    });
    form.mnDBFields->trigger();
    // Only the edited width reaches the window's settings; Code keeps its default of 30.
    EXPECT_EQ(form.Settings.Abonent_Field, 60);
    EXPECT_EQ(form.Settings.Code_Field, 30);
}

} // namespace
