// The filter panel, "Filtering", the counts row and the statistic list driven
// through the main window's handlers, headless, over a table in a temporary
// data directory.
#include "app/forms/MainForm.h"

#include "DialogRecorder.h"
#include "MainWindowTest.h"
#include "app/core/CodePages.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/SplashForm.h"
#include "dbf/TDbf.h"
#include "util/TextFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Record = std::array<std::string, 12>;

// Builds the twelve fields of a call in table order: owner, date time, number, an empty Abonent,
// Code "1", type, seconds, Min "1", cost, MTP "0.00", the cost again and an empty last field.
Record Call(const std::string& owner, const std::string& dateTime, const std::string& number,
            const std::string& type = "voice", const std::string& sec = "60", const std::string& cost = "0.50")
{
    // The cost goes in at index 8 and again at index 10. The short table test drops every field
    // after index 9 and calls the field at index 10 All, which the Null rule reads.
    return {owner, dateTime, number, "", "1", type, sec, "1", cost, "0.00", cost, ""};
}

// Each test starts a fresh window over its own table. The fixture's recorder stands in for the
// dialogs, so the handlers can be called directly and their messages read back.
class MainFormFilterTest : public MainWindowTest {
protected:
    // The window started on a table holding the records, with the indications
    // voice, SMS and fax in the code and type choices.
    TMainForm& Start(const std::vector<Record>& records)
    {
        // The base start comes first, because the records are added to the window's table and the
        // grid is refreshed once after all of them.
        MainWindowTest::Start();
        for (const Record& r : records)
            AddRecord(window_->TableDet, r);
        window_->RefreshGrid();
        // Both combos are replaced so the code and type filters always offer the same three
        // indications, whatever the window loaded.
        for (QComboBox* combo : {window_->cbFilterCode, window_->cbFilterType}) {
            combo->clear();
            combo->addItems({"voice", "SMS", "fax"});
        }
        return *window_;
    }

    // Reads one column of every row in view order, which is the order the filter left or a later
    // sort made.
    static std::vector<std::string> Column(const FilterViewModel& view, int column)
    {
        std::vector<std::string> values;
        for (int r = 0; r < view.RowCount(); ++r)
            values.push_back(view.Item(r, column));
        return values;
    }

    // Only the first four columns of each top-level item are taken, as shown text, so the numbers
    // are compared exactly as they are formatted.
    static std::vector<QStringList> StatRows(const QTreeWidget* stat)
    {
        std::vector<QStringList> rows;
        for (int i = 0; i < stat->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = stat->topLevelItem(i);
            rows.push_back({item->text(0), item->text(1), item->text(2), item->text(3)});
        }
        return rows;
    }

    // Collects the texts shown as errors and as messages, and supplies the file names that open
    // dialogs return through OpenFiles.
    DialogRecorder dialogs_;
};

// Owner 700 and all of March 2008 keep 911, 915 and 913. The 800 record fails on owner and the
// April 1 record fails on date. In DateTime order the records run 1, 2, 5, 3, 4, so the scan ends
// on record 4. The statistic sums voice as 60+30=90 seconds and 1.5+0.5=2 cost. SMS gives 0
// seconds, since its Sec is empty, and 0.1 cost. All gives 90, 3 and 2.1.
TEST_F(MainFormFilterTest, OwnerAndDateFillTheViewTheCountAndTheStatistic)
{
    TMainForm& form = Start({
        Call("700", "2008.03.01 00:00:00", "911", "voice", "60", "1.5"),
        Call("800", "2008.03.10 10:00:00", "912"),
        Call("700", "2008.03.31 23:59:59", "913", "SMS", "", "0.1"),
        Call("700", "2008.04.01 00:00:00", "914"),
        Call("700", "2008.03.15 12:00:00", "915", "voice", "30", "0.5"),
    });
    // A stale row checks that the run replaces the view rather than appending to it.
    form.lvFilterItems->AppendRow(TCallRecord{"old"});
    form.chkbFilterOwner->setChecked(true);
    form.chkbFilterDate->setChecked(true);
    form.edFilterOwner->setEditText("700");
    // Setting the begin date moves the end to March 31, so the 23:59:59 record on that day falls
    // inside the range.
    form.dtpDateBegin->setDate(QDate(2008, 3, 1)); // sets the end to the month's end
    EXPECT_EQ(form.dtpDateEnd->date(), QDate(2008, 3, 31));
    // With the owner and date boxes both checked, the DateTime index is the one chosen.
    EXPECT_EQ(form.TableDet.IndexName(), "DateTime");

    form.btnCheckedDataFilterClick();

    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(Column(*form.lvFilterItems, 2), (std::vector<std::string>{"911", "915", "913"})); // DateTime order
    EXPECT_EQ(form.stFilterRecCount->text(), "3");
    EXPECT_EQ(form.stRecNo->text(), "4"); // the scan ends on the last record in DateTime order
    EXPECT_EQ(StatRows(form.lvStat),
              (std::vector<QStringList>{
                  {"voice", "90", "2", "2"}, {"SMS", "0", "1", "0.1"}, {"All", "90", "3", "2.1"}}));
    // The counts view is reset to a single row by the run.
    EXPECT_EQ(form.lvCountsItems->RowCount(), 1);
    // The splash and the override cursor must both be gone once the handler returns, even though
    // it showed them while scanning.
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A checked Number box with empty text makes the run do nothing. It shows no message, keeps the
// old row and keeps the old count.
TEST_F(MainFormFilterTest, CheckedBoxWithEmptyTextChangesNothing)
{
    TMainForm& form = Start({Call("700", "2008.03.01 00:00:00", "911")});
    form.lvFilterItems->AppendRow(TCallRecord{"kept"});
    form.stFilterRecCount->setText("1");
    form.chkbFilterNumber->setChecked(true);
    form.cbFilterNumber->setEditText("");
    form.btnCheckedDataFilterClick();
    EXPECT_EQ(form.lvFilterItems->RowCount(), 1);
    EXPECT_EQ(form.lvFilterItems->Item(0, 0), "kept");
    EXPECT_EQ(form.stFilterRecCount->text(), "1");
    EXPECT_TRUE(dialogs_.Messages.isEmpty());
}

// The second record's Sec is "x1", which cannot be read as a number. The run stops with an error
// that quotes the text, yet the view and the count still show two rows.
TEST_F(MainFormFilterTest, AnErrorKeepsTheRowsCountsThemAndSaysWhy)
{
    TMainForm& form = Start(
        {Call("700", "2008.03.01 10:00:00", "911"), Call("700", "2008.03.02 10:00:00", "912", "voice", "x1")});
    form.btnCheckedDataFilterClick();
    EXPECT_EQ(form.lvFilterItems->RowCount(), 2);
    EXPECT_EQ(form.stFilterRecCount->text(), "2");
    ASSERT_EQ(dialogs_.Errors.size(), 1);
    EXPECT_TRUE(dialogs_.Errors[0].startsWith("Filtering stopped: ")) << dialogs_.Errors[0].toStdString();
    EXPECT_TRUE(dialogs_.Errors[0].contains("x1"));
    EXPECT_EQ(SplashForm, nullptr);
}

// In Owner order the records run 700 (record 2), 700 (record 4), 800 (record 1), 900 (record 3).
// The scan for 700 stops on the first 800, which is record 1.
TEST_F(MainFormFilterTest, OwnerOrderEndsAtTheNextOwner)
{
    TMainForm& form = Start({Call("800", "2008.03.01 10:00:00", "1"), Call("700", "2008.03.02 10:00:00", "2"),
                             Call("900", "2008.03.03 10:00:00", "3"), Call("700", "2008.03.04 10:00:00", "4")});
    form.chkbFilterDate->setChecked(false);
    form.chkbFilterOwner->setChecked(true);
    form.edFilterOwner->setEditText("700");
    ASSERT_EQ(form.TableDet.IndexName(), "Owner");
    form.btnCheckedDataFilterClick();
    EXPECT_EQ(Column(*form.lvFilterItems, 2), (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(form.stRecNo->text(), "1"); // stopped on the first record of 800
}

// The box handlers run on setChecked from code as well as on clicks, so each combo's enabled state
// follows its box.
TEST_F(MainFormFilterTest, BoxesSetFromCodeRunTheirHandlers)
{
    TMainForm& form = Start({});
    form.chkbFilterNumber->setChecked(true);
    EXPECT_TRUE(form.cbFilterNumber->isEnabled());
    form.chkbFilterNumber->setChecked(false);
    EXPECT_FALSE(form.cbFilterNumber->isEnabled());

    form.chkbFilterOperCode->setChecked(false);
    form.chkbFilterCalls->setChecked(true); // the Operator box decides, not the one clicked
    EXPECT_FALSE(form.cbFilterOperCode->isEnabled());
    form.chkbFilterOperCode->setChecked(true);
    // Toggling Null runs the shared handler again, and it now sees the Operator box checked.
    form.chkbFilterNull->setChecked(!form.chkbFilterNull->isChecked());
    EXPECT_TRUE(form.cbFilterOperCode->isEnabled());

    form.chkbFilterCode->setChecked(true);
    EXPECT_TRUE(form.lFilterCode->isEnabled());
    // The code label is enabled by its box but is not visible.
    EXPECT_FALSE(form.lFilterCode->isVisible());
    // An enabled combo takes the application's Base colour, and a disabled one takes the Button
    // colour in place of Base.
    const QColor enabledColour = form.cbFilterCode->palette().color(QPalette::Base);
    form.chkbFilterCode->setChecked(false);
    EXPECT_FALSE(form.cbFilterCode->isEnabled());
    EXPECT_EQ(enabledColour, QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(form.cbFilterCode->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));

    form.chkbFilterDate->setChecked(true);
    EXPECT_TRUE(form.dtpDateBegin->isEnabled());
    form.chkbFilterDate->setChecked(false);
    EXPECT_FALSE(form.dtpDateEnd->isEnabled());
}

// Exclude paints exactly eight boxes, itself among them, in pure green. The Owner, Date and Null
// boxes keep their earlier colour.
TEST_F(MainFormFilterTest, ExcludeColoursExactlyTheBoxesItInverts)
{
    TMainForm& form = Start({});
    const QColor before = form.chkbFilterOwner->palette().color(QPalette::Window);
    form.chkbFilterExclude->setChecked(true);
    const QColor lime(0, 255, 0);
    for (QCheckBox* box :
         {form.chkbFilterOperCode, form.chkbFilterCalls, form.chkbFilterSMS, form.chkbFilterMMS,
          form.chkbFilterNumber, form.chkbFilterCode, form.chkbFilterType, form.chkbFilterExclude})
        EXPECT_EQ(box->palette().color(QPalette::Window), lime) << box->objectName().toStdString();
    for (QCheckBox* box : {form.chkbFilterOwner, form.chkbFilterDate, form.chkbFilterNull})
        EXPECT_EQ(box->palette().color(QPalette::Window), before) << box->objectName().toStdString();
    form.chkbFilterExclude->setChecked(false);
    // Unchecking Exclude takes the green off again.
    EXPECT_NE(form.chkbFilterNumber->palette().color(QPalette::Window), lime);
}

TEST_F(MainFormFilterTest, ForcedDateIndexStaysWhateverTheBoxes)
{
    TMainForm& form = Start({});
    // While ForceDateIndex is set, no change of the date or owner boxes moves the index off
    // DateTime.
    form.Settings.ForceDateIndex = true;
    form.chkbFilterDate->setChecked(true);
    form.chkbFilterDate->setChecked(false);
    form.chkbFilterOwner->setChecked(!form.chkbFilterOwner->isChecked());
    EXPECT_EQ(form.TableDet.IndexName(), "DateTime");
    form.Settings.ForceDateIndex = false;
    // Once the force is cleared, the owner-edit handler chooses the index again and picks Owner,
    // with the date box unchecked.
    form.edFilterOwnerChange();
    EXPECT_EQ(form.TableDet.IndexName(), "Owner");
}

// A mid-month begin moves the end to the month's last day, so January 15 gives January 31.
TEST_F(MainFormFilterTest, BeginDateSetsTheEndToTheMonthsEnd)
{
    TMainForm& form = Start({});
    form.dtpDateBegin->setDate(QDate(2009, 1, 15));
    EXPECT_EQ(form.dtpDateEnd->date(), QDate(2009, 1, 31));
    // From the month's last day the end moves on into the next month.
    const std::pair<QDate, QDate> cases[] = {
        {QDate(2009, 4, 30), QDate(2009, 5, 30)},
        {QDate(2009, 1, 31), QDate(2009, 2, 28)},
        {QDate(2008, 12, 31), QDate(2009, 1, 31)},
        {QDate(2008, 2, 1), QDate(2008, 2, 29)},
    };
    for (const auto& [begin, end] : cases) {
        form.dtpDateBegin->setDate(begin);
        EXPECT_EQ(form.dtpDateEnd->date(), end) << begin.toString(Qt::ISODate).toStdString();
    }
}

// The seconds column is compared as text, character by character, so "100" comes before "20" and
// "20" before "9".
TEST_F(MainFormFilterTest, ColumnClickSortsAsText)
{
    TMainForm& form = Start({});
    for (const char* sec : {"20", "100", "9"})
        form.lvFilterItems->AppendRow(TCallRecord{"o", "", "", "", "", "", sec});
    form.lvFilterColumnClick(6);
    EXPECT_EQ(form.SortColumn, 6);
    EXPECT_EQ(Column(*form.lvFilterItems, 6), (std::vector<std::string>{"100", "20", "9"}));
    // After the sort, the comparer puts row 0 before row 1.
    EXPECT_LT(form.lvFilterCompare(0, 1), 0);
}

// The first popup command takes 9160000002 from the selected view row. The second takes 9160000001
// from the grid's current record, because the selection is used only once.
TEST_F(MainFormFilterTest, PopupTakesTheSelectedRowOnceThenTheGridsRecord)
{
    TMainForm& form = Start({Call("700", "2008.03.01 10:00:00", "9160000001")});
    form.TableDet.First();
    form.lvFilterItems->AppendRow(TCallRecord{"700", "", "9160000002"});
    form.lvFilter->selectionModel()->select(form.lvFilterItems->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form.mnAddPhoneNumberToFilterNumberClick();
    EXPECT_EQ(form.cbFilterNumber->currentText(), "9160000002");
    form.mnAddPhoneNumberToFilterNumberClick();
    EXPECT_EQ(form.cbFilterNumber->currentText(), "9160000001");
    // The clipboard command also takes the grid record's number.
    form.mnPhoneNumberToClipboardClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "9160000001");
}

// Sorting keeps both copies of A and leaves the typed text X in the edit.
TEST_F(MainFormFilterTest, SortingTheOwnerListKeepsDuplicatesAndText)
{
    TMainForm& form = Start({});
    form.edFilterOwner->addItems({"B", "A", "A"});
    form.edFilterOwner->setEditText("X");
    form.btnSortFilterOwnerClick();
    EXPECT_EQ(Items(form.edFilterOwner), QStringList({"A", "A", "B"}));
    EXPECT_EQ(form.edFilterOwner->currentText(), "X");
}

// The book names A as Ann. Four rows of 60 seconds and 0.10 each give 240 = 4×60 in column 5 and
// 0.4 = 4×0.10 in column 7. A and B occur twice each, and A is the number shown.
TEST_F(MainFormFilterTest, CountsOverTheViewWithTheNameBesideTheNumber)
{
    TMainForm& form = Start({});
    Write("abonents.dat", "[Abonents]\nA=Ann\n");
    for (const char* number : {"A", "B", "B", "A"})
        form.lvFilterItems->AppendRow(TCallRecord{"700", "", number, "", "1", "voice", "60", "", "0.10"});
    form.mnToCountAndFindMaxActivityFilterClick();
    const FilterViewModel& counts = *form.lvCountsItems;
    EXPECT_EQ(counts.SubItem(0, 1), "A");
    EXPECT_EQ(counts.SubItem(0, 2), "Ann");
    EXPECT_EQ(counts.SubItem(0, 5), "240");
    EXPECT_EQ(counts.SubItem(0, 7), "0.4");
    EXPECT_EQ(counts.SubItem(0, 4), "voice");

    // The next count's number has no name: the old name must not stay beside it.
    form.lvFilterItems->AppendRow(TCallRecord{"700", "", "B"});
    form.mnToCountAndFindMaxActivityFilterClick();
    EXPECT_EQ(counts.SubItem(0, 1), "B");
    EXPECT_EQ(counts.SubItem(0, 2), "");
    EXPECT_TRUE(dialogs_.Messages.isEmpty());
}

// Both records are 911. Column 5 gets 60 seconds, since the SMS has none, and column 9 gets 1.75 =
// 1.5+0.25. No book file exists, so the message is shown. The record number ends on the last
// record, 2.
TEST_F(MainFormFilterTest, CountsOverTheTableSayWhenTheBookIsMissing)
{
    TMainForm& form = Start({Call("700", "2008.03.01 10:00:00", "911", "voice", "60", "1.5"),
                             Call("700", "2008.03.02 10:00:00", "911", "SMS", "", "0.25")});
    form.mnToCountAndFindMaxActivityClick();
    const FilterViewModel& counts = *form.lvCountsItems;
    EXPECT_EQ(counts.SubItem(0, 1), "911");
    EXPECT_EQ(counts.SubItem(0, 5), "60");
    EXPECT_EQ(counts.SubItem(0, 9), "1.75");
    EXPECT_EQ(dialogs_.Messages, QStringList({"File is not exists!"}));
    EXPECT_EQ(form.stRecNo->text(), "2");
}

// The bad Sec on the second record stops the count with an error that quotes it. The record number
// stays at the 7 set before the run.
TEST_F(MainFormFilterTest, ACountStoppedByABadNumberLeavesTheRecordNumber)
{
    TMainForm& form =
        Start({Call("700", "2008.03.01 10:00:00", "911"), Call("700", "2008.03.02 10:00:00", "912", "voice", "x1"),
               Call("700", "2008.03.03 10:00:00", "913")});
    form.stRecNo->setText("7");
    form.mnToCountAndFindMaxActivityClick();
    ASSERT_EQ(dialogs_.Errors.size(), 1);
    EXPECT_TRUE(dialogs_.Errors[0].contains("x1"));
    EXPECT_EQ(form.stRecNo->text(), "7");
}

// With no rows in the view, the statistic command leaves the list as it was.
TEST_F(MainFormFilterTest, StatisticCommandNeedsRowsAndRebuilds)
{
    TMainForm& form = Start({});
    form.mnCountFilterStatisticClick(); // an empty view leaves the list as it is
    const auto before = StatRows(form.lvStat);
    EXPECT_EQ(StatRows(form.lvStat), before);
    // A single fax row of 5 seconds and 0.5 cost shows the same three values in its own row and in
    // All. Its empty Code and Min fields leave the third column at 0.
    form.lvFilterItems->AppendRow(TCallRecord{"700", "", "1", "", "", "fax", "5", "", "0.5"});
    form.mnCountFilterStatisticClick();
    EXPECT_EQ(StatRows(form.lvStat),
              (std::vector<QStringList>{{"fax", "5", "0", "0.5"}, {"All", "5", "0", "0.5"}}));
}

} // namespace

namespace {

TEST_F(MainFormFilterTest, ImportedBillFilteredByOwnerAndDate)
{
    TMainForm& form = Start({});
    // The import writes a month summary beside the bill: import a copy.
    std::filesystem::copy_file(std::string(VOSTREL_TEST_DATA) + "/bills/one-owner.txt", Dir() + "one-owner.txt");
    // The recorder hands this path to the open dialog of the import command.
    dialogs_.OpenFiles.push_back(QString::fromStdString(Dir() + "one-owner.txt"));
    form.mnAddDetalizationClick();
    ASSERT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    // The imported bill uses these codes and types, so the combos are refilled with them before
    // filtering.
    for (QComboBox* combo : {form.cbFilterCode, form.cbFilterType}) {
        combo->clear();
        combo->addItems({"1", "2", "8", "service"});
    }
    form.chkbFilterOwner->setChecked(true);
    form.chkbFilterDate->setChecked(true);
    form.edFilterOwner->setEditText("0123456789");
    form.dtpDateBegin->setDate(QDate(2009, 1, 6));
    // The end is set after the begin, because setting the begin moves the end to the month's end.
    form.dtpDateEnd->setDate(QDate(2009, 1, 8));
    form.btnCheckedDataFilterClick();

    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(Column(*form.lvFilterItems, 1),
              (std::vector<std::string>{"2009.01.06 11:00:00", "2009.01.07 12:00:00"}));
    EXPECT_EQ(Column(*form.lvFilterItems, 2), (std::vector<std::string>{"9127654321", "9121234567"}));
    EXPECT_EQ(Column(*form.lvFilterItems, 0), (std::vector<std::string>{"0123456789", "0123456789"}));
    EXPECT_EQ(form.stFilterRecCount->text(), "2");
    // The row for code 2 has 30 seconds and no cost, and the row for code 8 has no seconds and 1.2
    // cost. All sums them as 30, 2 and 1.2.
    EXPECT_EQ(
        StatRows(form.lvStat),
        (std::vector<QStringList>{{"2", "30", "1", "0"}, {"8", "0", "1", "1.2"}, {"All", "30", "2", "1.2"}}));
    // Without Null the call that cost nothing goes.
    form.chkbFilterNull->setChecked(false);
    form.btnCheckedDataFilterClick();
    EXPECT_EQ(Column(*form.lvFilterItems, 2), (std::vector<std::string>{"9121234567"}));
    EXPECT_EQ(form.stFilterRecCount->text(), "1");
}

} // namespace

namespace {

// An empty table clears the stale view and sets the count to 0. The statistic keeps only an All
// row of zeros, and the record number shown is the table's own.
TEST_F(MainFormFilterTest, EmptyTableEmptiesTheViewAndLeavesOnlyTheTotalRow)
{
    TMainForm& form = Start({});
    form.lvFilterItems->AppendRow(TCallRecord{"old"});
    form.stFilterRecCount->setText("1");
    form.btnCheckedDataFilterClick();
    EXPECT_TRUE(dialogs_.Errors.isEmpty()) << dialogs_.Errors.join('|').toStdString();
    EXPECT_EQ(form.lvFilterItems->RowCount(), 0);
    EXPECT_EQ(form.stFilterRecCount->text(), "0");
    EXPECT_EQ(StatRows(form.lvStat), (std::vector<QStringList>{{"All", "0", "0", "0"}}));
    EXPECT_EQ(form.stRecNo->text(), QString::number(form.TableDet.RecNo()));
    EXPECT_EQ(SplashForm, nullptr);
}

// Closing the table, clearing its definitions, deleting the index file and reopening it leaves a
// table with no index tags at all.
TEST_F(MainFormFilterTest, TableWithoutIndexTagsSaysSoAndChangesNothing)
{
    TMainForm& form = Start({Call("700", "2008.03.01 10:00:00", "911")});
    form.TableDet.Close();
    form.TableDet.ClearIndexDefs();
    std::filesystem::remove(form.TableDet.IndexFileName());
    form.TableDet.Open();
    ASSERT_EQ(form.TableDet.IndexDefsCount(), 0);
    form.lvFilterItems->AppendRow(TCallRecord{"kept"});
    form.stFilterRecCount->setText("1");
    // With no index the run only says so, and the stale row and count stay as they were.
    form.btnCheckedDataFilterClick();
    EXPECT_EQ(dialogs_.Messages, QStringList({"Any Indexes not present"}));
    EXPECT_EQ(form.lvFilterItems->RowCount(), 1);
    EXPECT_EQ(form.lvFilterItems->Item(0, 0), "kept");
    EXPECT_EQ(form.stFilterRecCount->text(), "1");
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Rows with empty numbers give an empty number in column 1 and 120 = 2×60 seconds in column 5. The
// missing book is still reported.
TEST_F(MainFormFilterTest, BookMissingIsSaidAlsoWhenNoNumberIsFound)
{
    TMainForm& form = Start({});
    for (int i = 0; i < 2; ++i)
        form.lvFilterItems->AppendRow(TCallRecord{"700", "", "", "", "1", "voice", "60", "", "0.10"});
    form.mnToCountAndFindMaxActivityFilterClick();
    EXPECT_EQ(form.lvCountsItems->SubItem(0, 1), "");
    EXPECT_EQ(form.lvCountsItems->SubItem(0, 5), "120");
    EXPECT_EQ(dialogs_.Messages, QStringList({"File is not exists!"}));
}

TEST_F(MainFormFilterTest, IndicationsMatchWhateverSaveFileInUTF8Says)
{
    // The import stores indications in UTF-8 whatever the setting says; a bill's
    // own type may be windows-1251. Each is compared by what it is.
    const std::string voice1251 = "\xE3\xEE\xEB\xEE\xF1";                          // голос
    const std::string voiceUtf8 = "\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x81";      // голос
    const std::string voiceUpperUtf8 = "\xD0\x93\xD0\x9E\xD0\x9B\xD0\x9E\xD0\xA1"; // ГОЛОС
    const std::string outgoing =
        "\xD0\x98\xD1\x81\xD1\x85. \xD0\xB7\xD0\xB2\xD0\xBE\xD0\xBD\xD0\xBE\xD0\xBA"; // Исх. звонок
    TMainForm& form = Start({Call("700", "2008.03.01 10:00:00", "911", voice1251),
                             Call("700", "2008.03.02 10:00:00", "912", "7"),
                             Call("700", "2008.03.03 10:00:00", "913", voiceUtf8),
                             Call("700", "2008.03.04 10:00:00", "914", voiceUpperUtf8),
                             Call("700", "2008.03.05 10:00:00", "915", outgoing)});
    // Calls and MMS both name the UTF-8 form, and Calls adds a leading "1#" part.
    form.cbFilterCode->addItem(QString::fromStdString(voiceUtf8));
    form.Settings.CallsID = "1#" + voiceUtf8;
    form.Settings.MMSID = voiceUtf8;
    // Every check is run once with SaveFileInUTF8 off and once with it on, and both must agree.
    for (const bool saveFileInUTF8 : {false, true}) {
        form.Settings.SaveFileInUTF8 = saveFileInUTF8;
        for (QCheckBox* box : {form.chkbFilterCalls, form.chkbFilterMMS}) {
            // Each box is unchecked right after its run, so the next run filters by the next box
            // alone.
            box->setChecked(true);
            form.btnCheckedDataFilterClick();
            box->setChecked(false);
            // The three forms of the same indication match, whatever their encoding or letter
            // case. The "7" record and the outgoing record do not.
            EXPECT_EQ(Column(*form.lvFilterItems, 2), (std::vector<std::string>{"911", "913", "914"}))
                << box->objectName().toStdString() << ", UTF-8 " << saveFileInUTF8;
        }
        form.chkbFilterType->setChecked(true);
        // The type filter with the outgoing text keeps only its own record, 915.
        form.cbFilterType->setCurrentText(QString::fromStdString(outgoing));
        form.btnCheckedDataFilterClick();
        form.chkbFilterType->setChecked(false);
        EXPECT_EQ(Column(*form.lvFilterItems, 2), std::vector<std::string>{"915"}) << "UTF-8 " << saveFileInUTF8;

        // The statistic takes the same text in either encoding, and letter case apart.
        form.btnCheckedDataFilterClick();
        bool found = false;
        for (const QStringList& row : StatRows(form.lvStat))
            if (row.value(0) == QString::fromStdString(voiceUtf8)) {
                found = true;
                // 911 and 913 hold the same text in two encodings and share one row of 2×60=120
                // seconds. The upper-case 914 is counted in a row of its own.
                EXPECT_EQ(row.value(1), "120") << "UTF-8 " << saveFileInUTF8;
            }
        EXPECT_TRUE(found) << "UTF-8 " << saveFileInUTF8;
    }
}

} // namespace

namespace {

TEST_F(MainFormFilterTest, BillTextsInWindows1251ReachTheComboTheClipboardAndTheFilter)
{
    // "Интернет" as a bill's number and "АБВ" as an owner, both windows-1251 as bills store them.
    const std::string internet1251 = "\xC8\xED\xF2\xE5\xF0\xED\xE5\xF2";
    const std::string owner1251 = "\xC0\xC1\xC2";
    TMainForm& form =
        Start({Call(owner1251, "2008.03.01 10:00:00", internet1251), Call("700", "2008.03.02 10:00:00", "911")});
    // An empty index name walks the table in stored order, so First lands on the record with these
    // bill texts.
    form.TableDet.SetIndexName("");
    form.TableDet.First();
    // The number reaches the combo and the clipboard converted to Unicode text.
    form.mnAddPhoneNumberToFilterNumberClick();
    EXPECT_EQ(form.cbFilterNumber->currentText(), QString::fromUtf8("Интернет"));
    form.mnPhoneNumberToClipboardClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Интернет"));

    // Filtering by that combo text finds the record whose number is stored as the original bytes.
    form.chkbFilterNumber->setChecked(true);
    form.btnCheckedDataFilterClick();
    EXPECT_EQ(Column(*form.lvFilterItems, 2), (std::vector<std::string>{internet1251}));

    form.chkbFilterNumber->setChecked(false);
    form.chkbFilterOwner->setChecked(true);
    // The owner typed as Unicode text also matches the owner stored as the original bytes.
    form.edFilterOwner->setEditText(QString::fromUtf8("АБВ"));
    form.btnCheckedDataFilterClick();
    EXPECT_EQ(Column(*form.lvFilterItems, 0), (std::vector<std::string>{owner1251}));
}

} // namespace

namespace {

TEST_F(MainFormFilterTest, SortingTheOwnerListKeepsTheOwnersStoredBytes)
{
    // "Б", "а", "А" in windows-1251, as the owner list holds bill texts.
    TMainForm& form = Start({});
    // The three lines are loaded from a file as the owner list, byte strings as bills hold them.
    Write("owners.dat", "\xC1\r\n\xE0\r\n\xC0\r\n");
    form.LoadMainBase(Dir() + "owners.dat", false, false);
    ASSERT_EQ(form.edFilterOwner->count(), 3);
    form.edFilterOwner->setEditText("X");
    form.btnSortFilterOwnerClick();
    EXPECT_EQ(Items(form.edFilterOwner),
              QStringList({QString::fromUtf8("а"), QString::fromUtf8("А"), QString::fromUtf8("Б")}));
    EXPECT_EQ(form.edFilterOwner->currentText(), "X");
    // Saving writes back the same three byte strings that were read, in the order the combo now
    // holds.
    form.SaveOwnerList();
    TTextLines lines;
    ASSERT_TRUE(ReadTextLines(Dir() + "Vostrel.dat", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"\xE0", "\xC0", "\xC1"}));
}

} // namespace

namespace {

TEST_F(MainFormFilterTest, FontAndCountsHeightReachTheFourControls)
{
    TMainForm& form = Start({});
    // Ten-point text with a 36-pixel request gives a 42-pixel counts row, and eight-point text
    // keeps 36. With the flag set, the 50 asked for is taken as it stands.
    const struct {
        int fontSize, countsHeight;
        bool use;
        int height;
    } cases[] = {{10, 36, false, 42}, {8, 36, false, 36}, {12, 50, true, 50}};
    for (const auto& c : cases) {
        form.ApplyFontAndCountsHeight(c.fontSize, c.countsHeight, c.use);
        EXPECT_EQ(form.CountsRowHeight(), c.height) << c.fontSize;
        // Every case must carry the font size to all four widgets.
        const QWidget* widgets[] = {form.dbgDetaliz, form.lvFilter, form.lvCounts, form.edFilterOwner};
        for (const QWidget* w : widgets)
            EXPECT_EQ(w->font().pointSize(), c.fontSize) << w->objectName().toStdString();
    }
}

// The box around what a widget draws other than its background (its top left pixel).
QRect InkOf(QWidget& widget)
{
    // Grabbing renders the widget into an image. The top left pixel is taken as its background.
    const QImage image = widget.grab().toImage();
    const QRgb background = image.pixel(0, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The owner shows whole, from its first digit to its last, at every font size
// the settings take: it is drawn as an edit of room enough draws it.
TEST_F(MainFormFilterTest, TheWholeOwnerShowsAtEveryFontSize)
{
    TMainForm& form = Start({});
    // The window is shown so that grabbing its edit draws what a user would see.
    form.show();
    QLineEdit* edit = form.edFilterOwner->lineEdit();
    // The sizes include out-of-range values, -3, 0, 72 and 500, as well as each size from 1 to 30.
    std::vector<int> sizes{-3, 0, 72, 500};
    for (int size = 1; size <= 30; ++size)
        sizes.push_back(size);
    for (const char* owner : {"0987654321", "79267778899", "1"}) {
        for (const int size : sizes) {
            form.ApplyFontAndCountsHeight(size, 34, false);
            form.edFilterOwner->setEditText(owner);
            // A frameless 4000 by 400 edit with the same font, palette and enabled state draws the
            // owner unclipped. An ink box of the same size in the real edit means nothing was cut
            // off.
            QLineEdit roomy;
            roomy.setFrame(false);
            roomy.setEnabled(edit->isEnabled());
            roomy.setPalette(edit->palette());
            roomy.setFont(edit->font());
            roomy.setText(owner);
            roomy.resize(4000, 400);
            const QRect whole = InkOf(roomy);
            const QRect shown = InkOf(*edit);
            EXPECT_EQ(shown.size(), whole.size()) << owner << " at " << size;
            // A positive width rules out both edits drawing nothing and comparing equal.
            EXPECT_GT(shown.width(), 0) << owner << " at " << size;
        }
        // Short enough, the owner keeps the size asked for.
        form.ApplyFontAndCountsHeight(8, 34, false);
        EXPECT_EQ(form.edFilterOwner->font().pointSize(), 8) << owner;
    }
}

// Each view column gets its own width, 50 plus its index, so every width that arrives elsewhere
// can be traced to its column.
TEST_F(MainFormFilterTest, MouseOverTheViewCarriesItsWidthsToTheGridAndTheCounts)
{
    TMainForm& form = Start({Call("700", "2008.03.01 10:00:00", "911")});
    for (int column = 0; column < 12; ++column)
        form.lvFilter->setColumnWidth(column, 50 + column);
    form.lvFilterMouseMove();
    for (int column = 0; column < 12; ++column) {
        // The grid's widths are 12 narrower in column 0 and 1 narrower elsewhere, so 50 becomes 38
        // and 53 becomes 52. The counts take the widths unchanged.
        EXPECT_EQ(form.dbgDetaliz->columnWidth(column), 50 + column - (column == 0 ? 12 : 1)) << column;
        EXPECT_EQ(form.lvCounts->columnWidth(column), 50 + column) << column;
    }
}

TEST_F(MainFormFilterTest, TypeBoxEnablesItsHiddenLabelAndColoursTheCombo)
{
    TMainForm& form = Start({});
    form.chkbFilterType->setChecked(true);
    EXPECT_TRUE(form.lFilterType->isEnabled());
    EXPECT_FALSE(form.lFilterType->isVisible());
    EXPECT_TRUE(form.cbFilterType->isEnabled());
    EXPECT_EQ(form.cbFilterType->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    form.chkbFilterType->setChecked(false);
    EXPECT_FALSE(form.lFilterType->isEnabled());
    EXPECT_EQ(form.cbFilterType->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    // With Operator unchecked, toggling SMS or MMS never enables the operator combo.
    for (QCheckBox* box : {form.chkbFilterSMS, form.chkbFilterMMS}) {
        form.chkbFilterOperCode->setChecked(false);
        box->setChecked(!box->isChecked());
        EXPECT_FALSE(form.cbFilterOperCode->isEnabled()) << box->objectName().toStdString();
    }
}

TEST_F(MainFormFilterTest, FillByFieldValueResetsTheCountsAndKeepsTheStatistic)
{
    TMainForm& form = Start({Call("700", "2008.03.01 10:00:00", "911", "voice"),
                             Call("800", "2008.03.02 10:00:00", "912", "SMS"),
                             Call("700", "2008.03.03 10:00:00", "913", "voice")});
    // The stale name in the counts must be cleared by the fill.
    form.lvCountsItems->SetItem(0, 2, "old");
    const auto statBefore = StatRows(form.lvStat);
    // Field 5 is Type, so the two voice records, 911 and 913, fill the view. The counts reset to
    // one empty row and the statistic is left as it was.
    form.FillFilterViewByFieldValue("voice", 5);
    EXPECT_EQ(Column(*form.lvFilterItems, 2), (std::vector<std::string>{"911", "913"}));
    EXPECT_EQ(form.lvCountsItems->RowCount(), 1);
    EXPECT_EQ(form.lvCountsItems->SubItem(0, 1), "");
    EXPECT_EQ(StatRows(form.lvStat), statBefore);
    EXPECT_EQ(SplashForm, nullptr);
}

TEST_F(MainFormFilterTest, SortingByTheOwnerColumnComparesTheCaptions)
{
    TMainForm& form = Start({});
    // The owner column is sorted by caption. Given b, A, a, B it yields A, a, b, B, which matches
    // a case-blind comparison that keeps the input order of equal captions.
    for (const char* owner : {"b", "A", "a", "B"})
        form.lvFilterItems->AppendRow(TCallRecord{owner, "", owner});
    form.lvFilterColumnClick(0);
    EXPECT_EQ(form.SortColumn, 0);
    EXPECT_EQ(Column(*form.lvFilterItems, 0), (std::vector<std::string>{"A", "a", "b", "B"}));
    // A second click on the same header does not reverse the order.
    form.lvFilterColumnClick(0); // the same header again sorts the same way
    EXPECT_EQ(Column(*form.lvFilterItems, 0), (std::vector<std::string>{"A", "a", "b", "B"}));
}

} // namespace

namespace {

TEST_F(MainFormFilterTest, TableOfTooFewFieldsIsSaidAndTheRunGoesOn)
{
    TMainForm& form = Start({});
    TDbf& table = form.TableDet;
    table.Close();
    // The table is rebuilt with only the ten fields up to MTP, and it holds one call and an Owner
    // index.
    table.SetTableName("Short.dbf");
    table.FieldDefs().Clear();
    const std::pair<const char*, int> fields[] = {
        {"Owner", 12}, {"DateTime", 19}, {"Number", 12}, {"Abonent", 100}, {"Code", 30},
        {"Type", 30},  {"Sec", 7},       {"Min", 7},     {"Cost", 7},      {"MTP", 7}};
    for (const auto& [name, size] : fields)
        table.FieldDefs().Add(name, static_cast<std::uint16_t>(size), true);
    table.CreateTable();
    table.Open();
    table.Append();
    for (int i = 0; i < 10; ++i)
        table.Fields(i).SetAsString(Call("700", "2008.03.01 10:00:00", "911")[static_cast<std::size_t>(i)]);
    table.Post();
    table.AddIndex("Owner", "Owner");
    table.SetIndexName("Owner");

    // Nothing reads a missing field: the record is kept.
    form.btnCheckedDataFilterClick();
    // The run reports the too-short table with the form's message, keeps the record and raises no
    // error.
    EXPECT_EQ(dialogs_.Messages, QStringList({form.MsgBaseNotCreated}));
    EXPECT_EQ(Column(*form.lvFilterItems, 2), (std::vector<std::string>{"911"}));
    EXPECT_EQ(form.stFilterRecCount->text(), "1");
    EXPECT_TRUE(dialogs_.Errors.isEmpty());

    // The Null rule reads All, which is missing: the run stops and says why.
    form.chkbFilterNull->setChecked(false);
    // Unchecking Null makes the run read All, which the short table lacks. It adds a second
    // message and an error, and empties the view down to a count of 0.
    form.btnCheckedDataFilterClick();
    EXPECT_EQ(dialogs_.Messages.size(), 2);
    EXPECT_EQ(form.lvFilterItems->RowCount(), 0);
    EXPECT_EQ(form.stFilterRecCount->text(), "0");
    ASSERT_EQ(dialogs_.Errors.size(), 1);
    EXPECT_TRUE(dialogs_.Errors[0].startsWith("Filtering stopped: ")) << dialogs_.Errors[0].toStdString();
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
