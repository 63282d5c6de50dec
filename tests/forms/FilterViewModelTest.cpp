/*
 * Exercises FilterViewModel, a twelve-column store of call records that is also a Qt item model.
 * Rows are appended singly, in lists or as prepacked batches, and read back by caption, sub-item,
 * item or view. BulkUpdate holds back view notifications until its scope ends, then announces all
 * gathered rows as one insertion, even when the scope is left by an exception. Writes through
 * ListRows() or through a separately owned TRowStore must reach attached views the same way. Other
 * tests cover rewrites of any length, cuts of overlong rows, stable sorts with persistent indexes,
 * per-cell display decoding, headers and per-row sub-item counts.
 */
#include "app/forms/FilterViewModel.h"

#include <QPersistentModelIndex>
#include <QTreeView>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Records the (first, last) rows of each insertion or change a model announces.
struct SignalLog {
    // Only the first and last row of each range are kept. The parent index, and for dataChanged
    // the columns, are ignored.
    explicit SignalLog(QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) {
                             inserted.push_back({first, last});
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& a, const QModelIndex& b) {
                             changed.push_back({a.row(), b.row()});
                         });
    }
    std::vector<std::pair<int, int>> inserted;
    std::vector<std::pair<int, int>> changed;
};

using Row = TCallRecord;

// Builds a full row of twelve texts in which only owner, date/time, number and the Sec text vary.
// The fixed texts such as "code" and "0.00" let tests check untouched neighbours.
Row MakeRow(const std::string& owner, const std::string& dateTime, const std::string& number,
            const std::string& sec = "0")
{
    return Row{owner, dateTime, number, "", "code", "type", sec, "0", "0.00", "0", "0.00", ""};
}

std::string Numbered(const char* prefix, int i)
{
    std::string text(prefix);
    text += std::to_string(i);
    return text;
}

// Plain byte-order three-way comparison, negative, zero or positive, so "100" sorts before "20"
// and "9" after both.
int ByteCompare(std::string_view a, std::string_view b)
{
    return a.compare(b);
}

TEST(FilterViewModel, AppendedRowsReadBackByCaptionAndSubItem)
{
    FilterViewModel model;
    const Row row{"9031234567", "2009.01.02 10:11:12",
                  "9161112233", "\xC8\xE2\xE0\xED",
                  "Code",       "Type",
                  "65",         "2",
                  "3.50",       "0",
                  "3.50",       "Moscow"};
    // The row holds 12 texts. Caption is index 0, and sub-item n is row[n + 1], as the loop checks
    // for n = 0 to 10.
    model.AppendRow(row);
    ASSERT_EQ(model.RowCount(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 12);
    EXPECT_EQ(model.Caption(0), "9031234567");
    for (int sub = 0; sub <= 10; ++sub)
        EXPECT_EQ(model.SubItem(0, sub), row[static_cast<std::size_t>(sub + 1)]) << "sub-item " << sub;
    // Positions past the row or the columns read as empty texts.
    EXPECT_EQ(model.Item(1, 0), "");
    EXPECT_EQ(model.Item(0, 12), "");
    EXPECT_EQ(model.Item(-1, 0), "");
    EXPECT_EQ(model.SubItem(0, -2), "");
}

TEST(FilterViewModel, BulkUpdateAnnouncesAllRowsAsOneInsertion)
{
    FilterViewModel model;
    model.AppendRow(MakeRow("a", "1", "1"));
    SignalLog log(model);
    {
        // BulkUpdate is a scope guard. The rows go into the store at once, but the insertion
        // signal waits until the guard is destroyed.
        FilterViewModel::BulkUpdate bulk(model);
        for (int i = 0; i < 1000; ++i)
            model.AppendRow(MakeRow("o", std::to_string(i), "n"));
        // Views see nothing until the update ends; the rows are already readable.
        EXPECT_EQ(model.rowCount(), 1);
        EXPECT_EQ(model.RowCount(), 1001);
        EXPECT_TRUE(log.inserted.empty());
    }
    // After the scope there is exactly one insertion, rows 1 to 1000: the thousand rows that
    // follow the one already shown.
    ASSERT_EQ(log.inserted.size(), 1u);
    EXPECT_EQ(log.inserted[0], std::make_pair(1, 1000));
    EXPECT_EQ(model.rowCount(), 1001);
    EXPECT_EQ(model.SubItem(1000, 0), "999");

    // AppendRows outside a bulk update also announces its whole list as one range, 1001 to 1002
    // here.
    model.AppendRows({MakeRow("x", "1", "2"), MakeRow("y", "1", "2")});
    ASSERT_EQ(log.inserted.size(), 2u);
    EXPECT_EQ(log.inserted[1], std::make_pair(1001, 1002));
    EXPECT_EQ(model.Caption(1002), "y");
}

TEST(FilterViewModel, BulkUpdateThatEndsByExceptionStillShowsRowsAddedBeforeIt)
{
    FilterViewModel model;
    try {
        FilterViewModel::BulkUpdate bulk(model);
        model.AppendRow(MakeRow("a", "1", "1"));
        model.AppendRow(MakeRow("b", "1", "1"));
        // The guard's destructor still runs during unwinding, so the two rows reach the views and
        // the model leaves update mode.
        throw std::runtime_error("scan failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(model.InUpdate());
    EXPECT_EQ(model.rowCount(), 2);
}

TEST(FilterViewModel, ClearInsideBulkUpdateDropsOldAndPendingRows)
{
    FilterViewModel model;
    model.AppendRows({MakeRow("a", "1", "1"), MakeRow("b", "1", "1")});
    {
        FilterViewModel::BulkUpdate bulk(model);
        model.AppendRow(MakeRow("c", "1", "1"));
        // Clear inside the guard drops both the shown rows a and b and the pending c. Only d,
        // appended after it, is kept and announced.
        model.Clear();
        model.AppendRow(MakeRow("d", "1", "1"));
    }
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.Caption(0), "d");
}

// The call list files and the fills write the store through its row interface; the views
// must learn of each write as if the model had made it.
TEST(FilterViewModel, WritesThroughTheRowInterfaceAreAnnounced)
{
    FilterViewModel model;
    QTreeView view;
    view.setModel(&model);
    SignalLog log(model);
    // ListRows exposes the same store through the TListRows interface the list files write with.
    // Every write through it must raise the matching model signal.
    TListRows& rows = model.ListRows();
    const TRowTexts texts{"a", "1", "2", "", "", "", "", "", "", "", "", ""};
    // The second argument is the row's sub-item count: 2 here, as SubItemCount confirms, although
    // all twelve texts are stored and column 3 still displays.
    rows.AppendRow(texts, 2);
    ASSERT_EQ(log.inserted.size(), 1u);
    EXPECT_EQ(log.inserted[0], std::make_pair(0, 0));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.SubItemCount(0), 2);
    rows.SetItem(0, 3, "longer text");
    ASSERT_EQ(log.changed.size(), 1u);
    EXPECT_EQ(log.changed[0], std::make_pair(0, 0));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("longer text"));
    {
        // Inside the guard, neither the two appends nor the SetItem is announced. At its end the
        // rows come as one insertion (1, 2) and the change as one dataChanged.
        FilterViewModel::BulkUpdate bulk(model);
        rows.AppendRow(texts, 11);
        rows.AppendRow(texts, 11);
        rows.SetItem(0, 1, "x");
        EXPECT_EQ(model.rowCount(), 1);
        EXPECT_EQ(log.inserted.size(), 1u);
        EXPECT_EQ(log.changed.size(), 1u);
    }
    ASSERT_EQ(log.inserted.size(), 2u);
    EXPECT_EQ(log.inserted[1], std::make_pair(1, 2));
    EXPECT_EQ(log.changed.size(), 2u);
    EXPECT_EQ(view.model()->rowCount(), 3);
    rows.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(view.model()->rowCount(), 0);
}

// A model over rows kept elsewhere shows the rows already there and follows later writes
// to the store, whoever makes them.
TEST(FilterViewModel, ShowsAndFollowsAStoreKeptElsewhere)
{
    TRowStore store;
    const TRowTexts texts{"a", "1", "2", "", "", "", "", "", "", "", "", ""};
    store.AppendRow(texts, 11);
    {
        // The store is declared outside this scope and outlives the model. The model shows the row
        // already there and follows writes made straight on the store.
        FilterViewModel model(store);
        QTreeView view;
        view.setModel(&model);
        SignalLog log(model);
        EXPECT_EQ(model.rowCount(), 1);
        store.AppendRow(texts, 11);
        store.SetItem(0, 2, "changed");
        ASSERT_EQ(log.inserted.size(), 1u);
        EXPECT_EQ(log.inserted[0], std::make_pair(1, 1));
        EXPECT_EQ(model.Item(0, 2), "changed");
        EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("changed"));
        // Appends through the model land in the shared store, which then counts 3 rows.
        model.AppendRow(texts, 3);
        EXPECT_EQ(store.RowCount(), 3);
        EXPECT_EQ(view.model()->rowCount(), 3);
    }
    // The store outlives its model and is written on without it.
    store.Clear();
    store.AppendRow(texts, 11);
    EXPECT_EQ(store.RowCount(), 1);
}

TEST(FilterViewModel, SetItemChangesOnlyThatCellWhateverItsNewLength)
{
    FilterViewModel model;
    for (int i = 0; i < 3; ++i)
        model.AppendRow(MakeRow(Numbered("owner", i), "2009.01.0" + std::to_string(i), Numbered("n", i)));
    SignalLog log(model);
    // The edits lengthen, empty, keep and shorten cells across three rows, including the last
    // column, 11. Each gives one dataChanged, 5 in all.
    const struct {
        int row, column;
        std::string text;
    } edits[] = {
        {1, 3, "A much longer abonent name than before"},
        {1, 3, ""},
        {0, 0, "OWNER0"}, // same length: rewritten in place
        {2, 11, "roaming"},
        {1, 3, "Ivan"},
    };
    for (const auto& e : edits)
        model.SetItem(e.row, e.column, e.text);
    EXPECT_EQ(log.changed.size(), 5u);
    EXPECT_EQ(model.Item(1, 3), "Ivan");
    EXPECT_EQ(model.Item(0, 0), "OWNER0");
    EXPECT_EQ(model.Item(2, 11), "roaming");
    // The neighbours of the changed cells are intact.
    EXPECT_EQ(model.Item(1, 2), "n1");
    EXPECT_EQ(model.Item(1, 4), "code");
    EXPECT_EQ(model.Item(2, 10), "0.00");
    EXPECT_EQ(model.Item(0, 1), "2009.01.00");
    // A text read from the model itself may be written back into it.
    model.SetItem(2, 3, model.ItemView(2, 2));
    EXPECT_EQ(model.Item(2, 3), "n2");
    // Row 7 does not exist and column 12 is past the last. Both writes are expected to do nothing
    // and add no rows.
    model.SetItem(7, 0, "x"); // ignored
    model.SetItem(0, 12, "x");
    EXPECT_EQ(model.RowCount(), 3);
}

TEST(FilterViewModel, ManyRewritesKeepEveryRowIntact)
{
    // Rewriting every row's name many times reclaims the waste in between.
    FilterViewModel model;
    // Twenty thousand rows get five passes of new lengths, pass*7 + i%5. The last pass leaves 4*7
    // + i%5, that is 28 to 32 x's, which the checks expect next to the untouched texts.
    constexpr int Rows = 20000;
    {
        FilterViewModel::BulkUpdate bulk(model);
        for (int i = 0; i < Rows; ++i)
            model.AppendRow(MakeRow(std::to_string(i), Numbered("dt", i), Numbered("n", i)));
    }
    for (int pass = 0; pass < 5; ++pass) {
        FilterViewModel::BulkUpdate bulk(model);
        for (int i = 0; i < Rows; ++i)
            model.SetItem(i, 3, std::string(static_cast<std::size_t>(pass * 7 + i % 5), 'x'));
    }
    // Every 997th row is sampled, from 0 up to 19940: 21 rows in all.
    for (int i = 0; i < Rows; i += 997) {
        EXPECT_EQ(model.Caption(i), std::to_string(i));
        EXPECT_EQ(model.SubItem(i, 0), Numbered("dt", i));
        EXPECT_EQ(model.SubItem(i, 2), std::string(static_cast<std::size_t>(4 * 7 + i % 5), 'x'));
        // Sub-item 10 is the last text, which MakeRow leaves empty.
        EXPECT_EQ(model.SubItem(i, 10), "");
    }
}

TEST(FilterViewModel, OverlongRowIsCutAtItsEndNotCorrupted)
{
    // Only a broken file gives a row this long: its last texts are cut.
    FilterViewModel model;
    // The checks expect a row's texts to fit in 65535 bytes together. The 1-byte caption "a"
    // leaves 65534 bytes for the 70000-byte date, and nothing for the texts after it.
    Row row = MakeRow("a", std::string(70000, 'x'), "b");
    model.AppendRow(row);
    model.AppendRow(MakeRow("next", "1", "2"));
    EXPECT_EQ(model.Item(0, 0), "a");
    EXPECT_EQ(model.Item(0, 1), std::string(65534, 'x'));
    EXPECT_EQ(model.Item(0, 2), "");
    EXPECT_EQ(model.Item(1, 0), "next");
    // Row 1's sub-item 3 is cut to what is left: 65535 minus the 6 bytes of "next", "1" and "2",
    // that is 65529. The texts after it become empty.
    model.SetItem(1, 3, std::string(80000, 'y'));
    EXPECT_EQ(model.Item(1, 0), "next");
    EXPECT_EQ(model.Item(1, 3).size(), 65535u - 6u); // after "next", "1" and "2"
    EXPECT_EQ(model.Item(1, 4), "");
}

TEST(FilterViewModel, PackedRowsReadAsRowsAppendedOneByOne)
{
    // Rows packed elsewhere (as the filter's helpers pack them) are taken over: empty rows,
    // cells of every length across the packer's growing blocks, an overlong row cut as
    // AppendRow cuts it; then they are rewritten and compacted like any other row.
    std::vector<Row> rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back(
            MakeRow(Numbered("o", i), std::string(static_cast<std::size_t>(i % 300), 'd'), Numbered("n", i)));
    // A row of twelve empty texts, followed by an overlong one.
    rows.push_back(Row{});
    rows.push_back(MakeRow("a", std::string(70000, 'x'), "b"));
    FilterViewModel one;
    FilterViewModel packed;
    packed.AppendRow(MakeRow("before", "1", "1"));
    one.AppendRow(MakeRow("before", "1", "1"));
    SignalLog log(packed);
    // TPackedRows gathers rows packed outside the model. AppendRows takes the batch by move and
    // announces it as one insertion after the existing row.
    TPackedRows batch;
    for (const Row& row : rows) {
        one.AppendRow(row);
        TRowTexts texts;
        for (std::size_t c = 0; c < texts.size(); ++c)
            texts[c] = row[c];
        batch.Append(texts);
    }
    packed.AppendRows(std::move(batch));
    ASSERT_EQ(log.inserted.size(), 1u);
    // The "before" row keeps index 0, so the 3002 batch rows are announced as 1 to 3002.
    EXPECT_EQ(log.inserted[0], std::make_pair(1, static_cast<int>(rows.size())));
    ASSERT_EQ(packed.RowCount(), one.RowCount());
    // Compares both models cell by cell. ASSERT_EQ inside the lambda returns from it at the first
    // differing cell, so one fault does not print thousands of failures.
    const auto same = [&](const char* when) {
        for (int r = 0; r < one.RowCount(); ++r) {
            EXPECT_EQ(packed.SubItemCount(r), one.SubItemCount(r)) << when << " row " << r;
            for (int c = 0; c < FilterViewModel::ColumnCount; ++c)
                ASSERT_EQ(packed.ItemView(r, c), one.ItemView(r, c)) << when << " row " << r << " column " << c;
        }
    };
    same("appended");
    // Three passes rewrite cell 3 in both models with lengths pass*50 + r%7, up to 106 bytes. The
    // packed rows must then still read like the rows appended one by one.
    for (int pass = 0; pass < 3; ++pass) {
        for (int r = 0; r < one.RowCount(); ++r) {
            const std::string text(static_cast<std::size_t>(pass * 50 + r % 7), 'z');
            one.SetItem(r, 3, text);
            packed.SetItem(r, 3, text);
        }
    }
    same("rewritten");
}

TEST(FilterViewModel, RemoveRowShiftsTheRest)
{
    FilterViewModel model;
    model.AppendRows({MakeRow("a", "1", "1"), MakeRow("b", "2", "2"), MakeRow("c", "3", "3")});
    // Removing row 1 moves "c" up to index 1. Indices 5 and -1 are out of range and ignored.
    model.RemoveRow(1);
    ASSERT_EQ(model.RowCount(), 2);
    EXPECT_EQ(model.Caption(0), "a");
    EXPECT_EQ(model.Caption(1), "c");
    EXPECT_EQ(model.SubItem(1, 0), "3");
    model.RemoveRow(5);
    model.RemoveRow(-1);
    EXPECT_EQ(model.RowCount(), 2);
}

TEST(FilterViewModel, SortIsStableAndUsesTheCallersCompare)
{
    FilterViewModel model;
    model.AppendRows({MakeRow("b", "1", "x", "20"), MakeRow("a", "2", "y", "100"), MakeRow("b", "3", "z", "9"),
                      MakeRow("a", "4", "w", "20")});
    // By Owner: equal captions keep their arrival order.
    model.SortByColumn(0, ByteCompare);
    std::vector<std::string> order;
    for (int i = 0; i < model.RowCount(); ++i)
        order.push_back(model.SubItem(i, 0));
    EXPECT_EQ(order, (std::vector<std::string>{"2", "4", "1", "3"}));

    // By Sec as text: "100" < "20" < "20" < "9"; the rows move as a whole.
    model.SortByColumn(6, ByteCompare);
    order.clear();
    for (int i = 0; i < model.RowCount(); ++i)
        order.push_back(model.Caption(i) + model.SubItem(i, 0) + model.SubItem(i, 1) + model.SubItem(i, 5));
    EXPECT_EQ(order, (std::vector<std::string>{"a2y100", "a4w20", "b1x20", "b3z9"}));

    // A descending compare of the caller's own.
    model.Sort([](const FilterViewModel::RowRef& a, const FilterViewModel::RowRef& b) {
        return -a.SubItem(0).compare(b.SubItem(0));
    });
    EXPECT_EQ(model.SubItem(0, 0), "4");
    EXPECT_EQ(model.SubItem(3, 0), "1");
}

TEST(FilterViewModel, SortInsideBulkUpdateAnnouncesGatheredRowsFirst)
{
    FilterViewModel model;
    model.AppendRow(MakeRow("b", "1", "1"));
    SignalLog log(model);
    {
        FilterViewModel::BulkUpdate bulk(model);
        model.AppendRow(MakeRow("a", "2", "2"));
        // Sorting inside the guard first announces the pending row a as insertion (1, 1), so views
        // match the store before it is reordered. c, appended afterwards, comes as (2, 2).
        model.SortByColumn(0, ByteCompare);
        EXPECT_EQ(model.rowCount(), 2);
        model.AppendRow(MakeRow("c", "3", "3"));
    }
    EXPECT_EQ(log.inserted, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}));
    EXPECT_EQ(model.Caption(0), "a");
    EXPECT_EQ(model.Caption(1), "b");
    EXPECT_EQ(model.Caption(2), "c");
}

TEST(FilterViewModel, SortKeepsSelectionOnTheSameRow)
{
    FilterViewModel model;
    model.AppendRows({MakeRow("c", "1", "1"), MakeRow("a", "2", "2"), MakeRow("b", "3", "3")});
    // The persistent index on row 0 ("c") must follow its row to index 2. A model reset would
    // leave it invalid, so the sort has to report the move of rows.
    QPersistentModelIndex picked(model.index(0, 1));
    model.SortByColumn(0, ByteCompare);
    ASSERT_TRUE(picked.isValid());
    EXPECT_EQ(picked.row(), 2);
    EXPECT_EQ(picked.column(), 1);
    EXPECT_EQ(model.Caption(picked.row()), "c");
}

TEST(FilterViewModel, DisplayConvertsEachCellOnItsOwn)
{
    FilterViewModel model;
    // A windows-1251 bill text next to a UTF-8 name in one row.
    Row row = MakeRow("\xD3\xF1\xEB\xF3\xE3\xE0", "2009.01.02 10:11:12", "1");
    // Column 3 gets a UTF-8 name while the owner text is windows-1251. The default converter
    // decodes each cell on its own.
    row[3] = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";
    model.AppendRow(row);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QString::fromUtf8("Услуга"));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QString::fromUtf8("Иван"));
    // A custom converter replaces the default for display; here it shows the byte counts 6 and 8.
    // EditRole gives no value, since cells are not editable.
    model.SetDisplayConverter([](std::string_view text) { return QString::number(text.size()); });
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "6");
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "8");
    EXPECT_FALSE(model.data(model.index(0, 3), Qt::EditRole).isValid());
}

TEST(FilterViewModel, CaptionsAreTheHeaders)
{
    FilterViewModel model;
    model.SetColumnCaption(0, "Owner");
    model.SetColumnCaption(1, "Date / Time");
    // Column 12 is past the last, so the caption is dropped and reads back empty.
    model.SetColumnCaption(12, "ignored");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Owner");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Date / Time");
    EXPECT_EQ(model.ColumnCaption(12), "");
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

// Each cell's bytes, length 0 to 40 and shifted per row and column, so that a cell copied
// short, long or onto another's place reads back wrong.
std::string CellText(int row, int column)
{
    // The length is (row + 7*column) mod 41, so 0 to 40. The characters cycle through 90 codes
    // from '!' and are shifted by row and column. For example, row 1, column 2 gives length 15
    // with first character '!' + 23, which is '8'.
    const std::size_t length = static_cast<std::size_t>((row + column * 7) % 41);
    std::string text(length, ' ');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('!' + (row * 13 + column * 5 + static_cast<int>(i)) % 90);
    return text;
}

TEST(FilterViewModel, EveryCellLengthReadsBackExactlyThroughAGrowingArena)
{
    // Enough rows for many text blocks, some made ahead of need; filled twice around a Clear.
    FilterViewModel model;
    // Sixty thousand rows with cells up to 40 bytes are filled twice, shifted by `fill`. Text left
    // over from the first fill in reused storage would then read back wrong.
    constexpr int Rows = 60000;
    for (int fill = 0; fill < 2; ++fill) {
        {
            FilterViewModel::BulkUpdate bulk(model);
            for (int r = 0; r < Rows; ++r) {
                std::array<std::string, FilterViewModel::ColumnCount> texts;
                TRowTexts views;
                for (int c = 0; c < FilterViewModel::ColumnCount; ++c)
                    views[static_cast<std::size_t>(c)] = texts[static_cast<std::size_t>(c)] =
                        CellText(r + fill, c);
                model.AppendRow(views);
            }
        }
        ASSERT_EQ(model.RowCount(), Rows);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < FilterViewModel::ColumnCount; ++c)
                ASSERT_EQ(model.ItemView(r, c), CellText(r + fill, c))
                    << "fill " << fill << " row " << r << " column " << c;
        model.Clear();
    }
}

TEST(FilterViewModel, MillionRowsFillAsOneInsertIntoAView)
{
    FilterViewModel model;
    QTreeView view;
    // Uniform row heights let the view take one row's height instead of measuring each of the
    // million rows when the single insertion arrives.
    view.setUniformRowHeights(true);
    view.setModel(&model);
    SignalLog log(model);
    constexpr int Rows = 1000000;
    {
        FilterViewModel::BulkUpdate bulk(model);
        for (int i = 0; i < Rows; ++i)
            model.AppendRow(MakeRow("9031234567", "2009.01.02 10:11:12", std::to_string(i)));
    }
    EXPECT_EQ(log.inserted.size(), 1u);
    EXPECT_EQ(view.model()->rowCount(), Rows);
    // Sub-item 1 is the number column, set to the row index.
    EXPECT_EQ(model.SubItem(Rows - 1, 1), std::to_string(Rows - 1));
    model.Clear();
    EXPECT_EQ(view.model()->rowCount(), 0);
}

} // namespace

// A short line of a call list file gives a row of fewer sub-items; the count
// stays with its row through rewrites, removals and sorts.
TEST(FilterViewModel, SubItemCountStaysWithItsRow)
{
    FilterViewModel model;
    // Appends a row with an explicit sub-item count, as a short file line gives.
    const auto append = [&](const std::string& number, int subItems) {
        const Row row = MakeRow("o", "d", number);
        TRowTexts views;
        for (int c = 0; c < FilterViewModel::ColumnCount; ++c)
            views[static_cast<std::size_t>(c)] = row[static_cast<std::size_t>(c)];
        model.AppendRow(views, subItems);
    };
    append("3", 3);
    append("1", 11);
    append("2", 10);
    // AppendRow without a count gives 11 sub-items, as the check on row 3 shows.
    model.AppendRow(MakeRow("o", "d", "0"));
    EXPECT_EQ(model.SubItemCount(3), 11);
    // Lengthening a text within the count keeps it at 3. Writing sub-item 5, which is column 6,
    // raises the count to 6.
    model.SetItem(0, 2, "a much longer number than before");
    EXPECT_EQ(model.SubItemCount(0), 3);
    model.SetItem(0, 6, "60");
    EXPECT_EQ(model.SubItemCount(0), 6);
    // Sorting by the number texts "0" to "3" moves the counts with their rows: 11, 11, 10, 6.
    model.SortByColumn(2, ByteCompare);
    ASSERT_EQ(model.Item(0, 2), "0");
    EXPECT_EQ(model.SubItemCount(0), 11);
    EXPECT_EQ(model.SubItemCount(2), 10);
    EXPECT_EQ(model.SubItemCount(3), 6);
    // After row 0 is removed, the row of "2" is at index 1 with its 10. Index 9 does not exist and
    // reads 0.
    model.RemoveRow(0);
    EXPECT_EQ(model.SubItemCount(1), 10);
    EXPECT_EQ(model.SubItemCount(9), 0);
    model.Clear();
    EXPECT_EQ(model.SubItemCount(0), 0);
}
