/*
 * Tests a Qt table model over a TDbf table. The fixture builds a 12-field table in a temporary
 * directory, adds three records, then adds the Owner and DateTime tags. Each test binds a
 * RecordGridModel to that table with SetTable and checks counts, cell texts and headers through
 * the model. The table is changed through TDbf directly, and the model's answers are checked after
 * Refresh, after event processing, or right away. Records are added before the tags, and the index
 * name is cleared, so the grid starts in physical order.
 */
#include "app/forms/RecordGridModel.h"

#include "dbf/TDbf.h"

#include <QCoreApplication>
#include <QDir>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Entry i here pairs with FieldWidths[i], and SetUp reads exactly 12 of each. The tests' column
// numbers follow this order: 0 Owner, 1 DateTime, 2 Number, 3 Abonent, 6 Sec, 8 Cost.
const char* const FieldNames[] = {"Owner", "DateTime", "Number", "Abonent", "Code", "Type",
                                  "Sec",   "Min",      "Cost",   "MTP",     "All",  "Roaming"};
const int FieldWidths[] = {12, 19, 12, 100, 30, 30, 7, 7, 7, 7, 7, 100};

// A small record table in a temporary directory, opened with its two tags.
class RecordGridModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        table = std::make_unique<TDbf>();
        table->SetFilePath(QDir(dir.path()).filePath("").toStdString());
        table->SetTableName("Vostrel.dbf");
        table->SetTableLevel(25);
        table->FieldDefs().Clear();
        for (int i = 0; i < 12; ++i)
            table->FieldDefs().Add(FieldNames[i], static_cast<uint16_t>(FieldWidths[i]), true);
        table->CreateTable();
        table->SetExclusive(true);
        table->Open();
        // Physical order differs from both tag orders.
        AddRecord("700002", "2009.01.03 10:00:00", "9161112233", "\xC8\xE2\xE0\xED");
        AddRecord("700001", "2009.01.01 09:00:00", "9162223344", "\xD0\x9F\xD1\x91\xD1\x82\xD1\x80");
        AddRecord("700001", "2009.01.02 08:00:00", "S700001", "");
        // The tags are built after the records, so they cover all three. SetIndexName("") then
        // leaves the table in physical order, which the first test expects.
        table->AddIndex("Owner", "Owner");
        table->AddIndex("DateTime", "DateTime");
        table->SetIndexName("");
    }

    // Only Owner, DateTime, Number and Abonent come from the caller, and Cost is always "1.50".
    // The other seven fields stay blank.
    void AddRecord(const std::string& owner, const std::string& dateTime, const std::string& number,
                   const std::string& abonent)
    {
        table->Append();
        table->FieldByName("Owner").SetAsString(owner);
        table->FieldByName("DateTime").SetAsString(dateTime);
        table->FieldByName("Number").SetAsString(number);
        table->FieldByName("Abonent").SetAsString(abonent);
        table->FieldByName("Cost").SetAsString("1.50");
        table->Post();
    }

    // Uses CellText, the field's stored string, so the comparisons skip the display conversion
    // that data() applies.
    std::vector<std::string> Column(const RecordGridModel& model, int column)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts.push_back(model.CellText(row, column));
        return texts;
    }

    QTemporaryDir dir;
    std::unique_ptr<TDbf> table;
};

TEST_F(RecordGridModelTest, ShowsTheTablesFieldsAndRecordsInPhysicalOrder)
{
    RecordGridModel model;
    model.SetTable(table.get());
    EXPECT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 12);
    EXPECT_EQ(Column(model, 1),
              (std::vector<std::string>{"2009.01.03 10:00:00", "2009.01.01 09:00:00", "2009.01.02 08:00:00"}));
    // Stored without trailing blanks; each text shown in its own encoding.
    EXPECT_EQ(model.CellText(0, 8), "1.50");
    // The two Abonent values were written as different byte sequences, and the model is expected
    // to turn each into the text given here.
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QString::fromUtf8("Иван"));
    EXPECT_EQ(model.data(model.index(1, 3)).toString(), QString::fromUtf8("Пётр"));
    EXPECT_EQ(model.data(model.index(2, 3)).toString(), "");
    // Without a title the header is the field's name.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString().toUpper(), "OWNER");
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(RecordGridModelTest, FollowsTheTablesCurrentOrderAfterRefresh)
{
    RecordGridModel model;
    model.SetTable(table.get());
    table->SetIndexName("DateTime");
    model.Refresh();
    EXPECT_EQ(Column(model, 2), (std::vector<std::string>{"9162223344", "S700001", "9161112233"}));
    table->SetIndexName("Owner");
    model.Refresh();
    EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"700001", "700001", "700002"}));
}

TEST_F(RecordGridModelTest, RefreshFollowsNewAndDeletedRecordsKeepingTheCurrentRow)
{
    RecordGridModel model;
    model.SetTable(table.get());
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Taken before any change. It is used later to check that a deletion moves no view onto
    // another row and triggers no model reset.
    const QPersistentModelIndex current(model.index(1, 2));
    model.Refresh(); // nothing changed

    (void)model.CellText(2, 0); // cached before the change
    AddRecord("700003", "2009.02.01 00:00:01", "S700003", "");
    model.Refresh();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.CellText(3, 0), "700003");

    // A deleted record leaves the grid; the rows after it move up.
    table->First();
    table->Next();
    table->Delete();
    model.Refresh();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(Column(model, 0), (std::vector<std::string>{"700002", "700001", "700003"}));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(current.row(), 1);

    // Closing the table is a new shape: the views reset.
    table->Close();
    model.Refresh();
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(current.isValid());
}

TEST_F(RecordGridModelTest, ChangeWithoutRefreshNeverShowsOldTextsAndCatchesUpLater)
{
    RecordGridModel model;
    model.SetTable(table.get());
    // Before the edit, the raw bytes stored by SetUp are returned unchanged.
    EXPECT_EQ(model.CellText(0, 3), "\xC8\xE2\xE0\xED");
    table->First();
    table->Edit();
    table->FieldByName("Abonent").SetAsString("Petrov");
    table->Post();
    AddRecord("700004", "2009.02.02 00:00:01", "1", "");
    // The edited text shows without Refresh. The appended record only appears once pending events
    // are processed, so rowCount stays 3 until then.
    EXPECT_EQ(model.CellText(0, 3), "Petrov");
    EXPECT_EQ(model.rowCount(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(RecordGridModelTest, DisabledSourceOrClosedTableShowsNoRows)
{
    RecordGridModel model;
    model.SetTable(table.get());
    // Disabled, the model reports no rows or columns even though the table holds three records.
    // Out-of-range CellText gives an empty string.
    model.SetEnabled(false);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_EQ(model.CellText(0, 0), "");
    model.SetEnabled(true);
    EXPECT_EQ(model.rowCount(), 3);

    table->Close();
    model.Refresh();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
    table->Open();
    model.Refresh();
    EXPECT_EQ(model.rowCount(), 3);

    // A null table is accepted and shows as empty.
    model.SetTable(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(RecordGridModelTest, TitlesAlignmentAndConversionComeFromTheCaller)
{
    RecordGridModel model;
    model.SetTable(table.get());
    model.SetColumnTitle(1, "Date / Time");
    model.SetColumnAlignment(6, Qt::AlignRight);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Date / Time");
    const auto alignment = model.data(model.index(0, 6), Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_TRUE(alignment & Qt::AlignRight);
    EXPECT_TRUE(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    // The converter gets the field's stored bytes. Row 0, Owner is "700002", six bytes, so the
    // cell shows "<6>".
    model.SetDisplayConverter([](std::string_view text) { return QString::fromLatin1("<%1>").arg(text.size()); });
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "<6>");
    // A column index beyond the table is ignored, and its title reads as empty.
    model.SetColumnTitle(100000, "ignored");
    EXPECT_EQ(model.ColumnTitle(100000), "");
}

TEST_F(RecordGridModelTest, ViewScrolledToTheEndOfManyRecordsShowsTheLast)
{
    // Owners cycle through 50 values and Number holds i. With the three fixture records that makes
    // 2003 rows, and the last row, 2002, holds i = 1999.
    for (int i = 0; i < 2000; ++i)
        AddRecord(std::to_string(700010 + i % 50), "2009.03.01 00:00:00", std::to_string(i), "");
    RecordGridModel model;
    model.SetTable(table.get());
    QTableView view;
    view.resize(400, 200);
    view.setModel(&model);
    view.show();
    // Scrolling to the bottom and repainting makes the view ask for the last rows' data.
    view.scrollToBottom();
    view.repaint();
    EXPECT_EQ(model.rowCount(), 2003);
    EXPECT_EQ(model.CellText(2002, 2), "1999");
}

} // namespace
