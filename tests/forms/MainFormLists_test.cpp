// The main window's reference-list steps: start, close and the unnamed-number commands.
#include "MainWindowTest.h"

#include "app/forms/CodesTypesForm.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/MainForm.h"
#include "app/forms/RegisterFieldsForm.h"
#include "tests/core/ListsTestUtil.h"
#include "tests/util/W1251.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <string_view>

namespace {

class MainFormLists : public MainWindowTest {
protected:
    QStringList errors;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Both hooks are set after the base SetUp, so they take the place of whatever it put
        // there; message boxes and error boxes go into the same list, in the order they were
        // shown.
        DialogHooks().ErrorBox = [this](const QString& text) { errors << text; };
        DialogHooks().MessageBox = [this](const QString& text) { errors << text; };
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        // Every hook goes back to its default after the base teardown, so lambdas that capture
        // this fixture cannot be called once it is gone.
        DialogHooks() = TDialogHooks{};
    }
};

TEST_F(MainFormLists, StartFillsTheChoicesAndCloseWritesTheRegisterFieldsBack)
{
    // The second line has no "=", and the expected choices show it becomes an empty entry in its
    // own place, which keeps "SMS" third.
    WriteBytes(Path("codetype.dat"), "1=Call\nGPRS\n3=SMS\n");
    WriteBytes(Path("abonents.dat"), "[Abonents]\n;c\n79160000001=Ann\n79160000002=Bob\n");
    std::string fields;
    for (int i = 0; i < 20; ++i)
        fields += (i == 15 ? std::string("12") : "line " + std::to_string(i) + "  ") + "\n";
    WriteBytes(Path("fields.dat"), fields);

    TMainForm& form = Start();
    EXPECT_EQ(Items(form.cbFilterCode), (QStringList{"Call", "", "SMS"}));
    EXPECT_EQ(Items(form.cbFilterType), (QStringList{"Call", "", "SMS"}));
    // Three code rows plus the closing "All" row make four statistic rows.
    ASSERT_EQ(form.lvStat->topLevelItemCount(), 4);
    EXPECT_EQ(form.lvStat->topLevelItem(3)->text(0), "All");
    // Only the book's numbers become choices; the section header and the ";c" line give none.
    EXPECT_EQ(Items(form.cbFilterNumber), (QStringList{"79160000001", "79160000002"}));
    EXPECT_EQ(form.RegisterFields.VedomostTalk, "line 8  ");
    EXPECT_EQ(form.RegisterFields.DateLength, 12);
    // The file is removed before closing, so the check after Stop shows the close writes it again
    // from memory, byte for byte.
    std::filesystem::remove(Path("fields.dat"));
    Stop();
    EXPECT_EQ(ReadBytes(Path("fields.dat")), fields);
}

// Runs `action` on the codes/types dialog once it is shown.
template <typename Action>
void WhenCodesTypesShown(Action action)
{
    // A zero-delay timer fires inside the modal dialog's own event loop, once exec has shown it;
    // the action is skipped when the active modal widget is some other window.
    QTimer::singleShot(0, [action] {
        if (auto* dialog = qobject_cast<TCodesTypesForm*>(QApplication::activeModalWidget()))
            action(*dialog);
    });
}

// An edited indication renames its statistic row and keeps the sums; a row
// added in the dialog rebuilds the rows with empty sums.
TEST_F(MainFormLists, CodesTypesCommandKeepsTheStatisticSumsOnlyWhenTheRowsStillMatch)
{
    WriteBytes(Path("codetype.dat"), "1=Call\n2=SMS\n");
    TMainForm& form = Start();
    ASSERT_EQ(form.lvStat->topLevelItemCount(), 3);
    // Sums are put in the first and last rows to see whether the command keeps them.
    form.lvStat->topLevelItem(0)->setText(1, "60");
    form.lvStat->topLevelItem(2)->setText(1, "60");

    // Only the first row's name changes, confirmed with Return, so the dialog still holds two
    // codes and the statistic keeps three rows.
    WhenCodesTypesShown([](TCodesTypesForm& dialog) {
        dialog.StringListView->setCurrentItem(dialog.StringListView->topLevelItem(0));
        dialog.pmEditClick();
        dialog.edString4ListView->setText("Voice");
        dialog.edString4ListViewKeyUp(Qt::Key_Return);
        dialog.bbtnCloseClick();
    });
    form.mnCodesTypesClick();
    EXPECT_EQ(ReadBytes(Path("codetype.dat")), "1=Voice\n2=SMS\n");
    EXPECT_EQ(Items(form.cbFilterCode), (QStringList{"Voice", "SMS"}));
    EXPECT_EQ(Items(form.cbFilterType), (QStringList{"Voice", "SMS"}));
    ASSERT_EQ(form.lvStat->topLevelItemCount(), 3);
    EXPECT_EQ(form.lvStat->topLevelItem(0)->text(0), "Voice");
    EXPECT_EQ(form.lvStat->topLevelItem(0)->text(1), "60");
    EXPECT_EQ(form.lvStat->topLevelItem(2)->text(1), "60");

    // The copy of the current row is confirmed with Return and becomes a third code, so the rows
    // no longer match and the sums are dropped.
    WhenCodesTypesShown([](TCodesTypesForm& dialog) {
        dialog.pmAddCopyClick();
        dialog.edString4ListViewKeyUp(Qt::Key_Return);
        dialog.bbtnCloseClick();
    });
    form.mnCodesTypesClick();
    EXPECT_EQ(ReadBytes(Path("codetype.dat")), "1=Voice\n2=SMS\n3=SMS\n");
    EXPECT_EQ(Items(form.cbFilterType), (QStringList{"Voice", "SMS", "SMS"}));
    // Only a lower bound is checked, because the rebuilt statistic holds at least the three code
    // rows.
    ASSERT_GE(form.lvStat->topLevelItemCount(), 3);
    for (int i = 0; i < form.lvStat->topLevelItemCount(); ++i)
        EXPECT_EQ(form.lvStat->topLevelItem(i)->text(1), "") << i;
}

// The dialog edits the list only: the running import keeps its captions, and
// the next start takes the edited ones from the sixteen lines written at exit.
TEST_F(MainFormLists, RegisterFieldsEditedInTheDialogApplyFromTheNextStart)
{
    TMainForm& form = Start();
    // Taken before the dialog runs, so the later check shows the running form keeps its caption.
    const std::string builtIn = form.RegisterFields.VedomostTalk;
    // The same zero-delay timer pattern as WhenCodesTypesShown, here for the register fields
    // dialog.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<TRegisterFieldsForm*>(QApplication::activeModalWidget())) {
            dialog->edVedomostTalk->setText("Разговоры");
            dialog->btnCloseClick();
        }
    });
    form.mnRegisterFieldsClick();
    // The dialog keeps sixteen lines; index 8 is the talk caption, stored as windows-1251 bytes.
    ASSERT_EQ(form.RegisterFieldsList.size(), 16u);
    EXPECT_EQ(form.RegisterFieldsList[8], w1251("Разговоры"));
    EXPECT_EQ(form.RegisterFields.VedomostTalk, builtIn);
    Stop();

    TMainForm& next = Start();
    EXPECT_EQ(next.RegisterFields.VedomostTalk, w1251("Разговоры"));
    // A caption the dialog did not touch comes back as its built-in text, and the date length
    // comes back as 10.
    EXPECT_EQ(next.RegisterFields.AbonPay, w1251("Ежемесячная абонентская плата  "));
    EXPECT_EQ(next.RegisterFields.DateLength, 10);
}

TEST_F(MainFormLists, AFirstStartWritesAnEmptyFieldsFile)
{
    TMainForm& form = Start();
    // With no codetype file, the code choice stays empty.
    EXPECT_EQ(form.cbFilterCode->count(), 0);
    EXPECT_EQ(form.RegisterFields.DateLength, 10);
    Stop();
    EXPECT_TRUE(std::filesystem::exists(Path("fields.dat")));
    EXPECT_EQ(ReadBytes(Path("fields.dat")), "");
}

// The register fields edited in the dialog and the owner list reach the disk
// only at closing; a write that fails there must be said, with its reason.
TEST_F(MainFormLists, CloseSaysWhyTheFieldsFileAndTheOwnerListCannotBeWritten)
{
    TMainForm& form = Start();
    // Sixteen lines mark the register fields as edited, so the close must try to write them.
    form.RegisterFieldsList.assign(16, "x");
    // A folder where the fields file should be makes that write fail; read-only mode makes the
    // owner list write fail as well.
    std::filesystem::create_directory(Path("fields.dat"));
    WriteBytes(Path("Vostrel.dat"), "700001\n");
    ::chmod(Path("Vostrel.dat").c_str(), 0444);
    // A new owner makes the combo differ from the file, so the close tries to write the list.
    form.edFilterOwner->addItem("700002");
    Stop();
    // Both failures are reported, fields first, each with its reason after the colon.
    EXPECT_EQ(errors,
              (QStringList{"The register fields \"fields.dat\" could not be written: it is not a regular file",
                           "The owner list \"Vostrel.dat\" could not be written: the file is read-only"}));
    EXPECT_TRUE(std::filesystem::is_directory(Path("fields.dat")));
    EXPECT_EQ(ReadBytes(Path("Vostrel.dat")), "700001\n");
}

TEST_F(MainFormLists, UnnamedNumbersOfTheFilterViewGoIntoTheBookAndTheNumberChoice)
{
    WriteBytes(Path("abonents.dat"), "[Abonents]\n79160000001=Ann\n");
    TMainForm& form = Start();
    form.NoNameAbonent = "NoName";
    // Only the owner, date/time and number columns are filled, and the abonent column is empty in
    // both rows; only the number missing from the book is added.
    std::array<std::string_view, 12> row{"700062", "2024.01.01 10:00:00", "79161234567", ""};
    form.lvFilterItems->AppendRow(row);
    // The second row reuses the array with a number the book already names, so it must not be
    // added again.
    row[2] = "79160000001";
    form.lvFilterItems->AppendRow(row);
    form.mnAddNoNameNumbersToAbonBookFromFilterClick();
    // A new number is appended under the section, with the NoNameAbonent text as its name.
    EXPECT_EQ(ReadBytes(Path("abonents.dat")), "[Abonents]\n79160000001=Ann\n79161234567=NoName\n");
    EXPECT_EQ(Items(form.cbFilterNumber), (QStringList{"79160000001", "79161234567"}));
}

TEST_F(MainFormLists, UnnamedNumbersOfTheTableNeedTheBook)
{
    TMainForm& form = Start();
    // The table must be open for the posted record to reach it.
    ASSERT_TRUE(form.TableDet.Active());
    form.TableDet.Append();
    form.TableDet.FieldByName("Number").SetAsString("79161234567");
    form.TableDet.Post();
    form.NoNameAbonent = "NoName";
    form.mnAddNoNameNumbersToAbonBookClick();
    // With no book file, the command reports it and does not create the file.
    EXPECT_EQ(errors, QStringList{"Can't open file \"abonents.dat\"!"});
    EXPECT_FALSE(std::filesystem::exists(Path("abonents.dat")));

    // Once a book with only its section header exists, the same command appends the table's
    // unnamed number.
    WriteBytes(Path("abonents.dat"), "[Abonents]\n");
    form.mnAddNoNameNumbersToAbonBookClick();
    EXPECT_EQ(ReadBytes(Path("abonents.dat")), "[Abonents]\n79161234567=NoName\n");
}

// The grid follows the table, which the collection leaves on its last record
// (on its first when the book is missing).
TEST_F(MainFormLists, TheGridShowsWhereTheTableCollectionLeftTheTable)
{
    TMainForm& form = Start();
    for (const char* number : {"79161234561", "79161234562", "79161234563"}) {
        form.TableDet.Append();
        form.TableDet.FieldByName("Number").SetAsString(number);
        form.TableDet.Post();
    }
    // The grid is refreshed so it shows the three appended records before a row is chosen.
    form.RefreshGrid();
    const auto gridRow = [&] { return form.dbgDetaliz->currentIndex().row(); };
    form.dbgDetaliz->setCurrentIndex(form.dbgDetaliz->model()->index(1, 0));
    ASSERT_EQ(gridRow(), 1);
    // With no book the command leaves the table on its first record, and the grid follows to row
    // 0.
    form.mnAddNoNameNumbersToAbonBookClick();
    EXPECT_EQ(gridRow(), 0);

    WriteBytes(Path("abonents.dat"), "[Abonents]\n");
    form.dbgDetaliz->setCurrentIndex(form.dbgDetaliz->model()->index(1, 0));
    // With the book present, the command walks every record and leaves the table on the last one,
    // so the grid shows row 2.
    form.mnAddNoNameNumbersToAbonBookClick();
    EXPECT_EQ(gridRow(), 2);
}

} // namespace
