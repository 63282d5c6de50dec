#include "app/core/PackedRows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TRowTexts RowOf(const std::string& number)
{
    return {"9031234567", "2009.01.02 10:11:12", number, "", "700", "voice", "65", "2", "3.50", "0", "3.50", ""};
}

// Packed rows moved elsewhere leave an empty list behind that can be filled again: the rows
// packed after the move, on either side, must not land in the other's blocks.
TEST(PackedRows, RowsPackedAfterAMoveStayApart)
{
    TPackedRows first;
    first.Append(RowOf("9160000001"));
    TPackedRows moved(std::move(first));
    first.Truncate(0);
    for (int i = 0; i < 100; ++i) {
        first.Append(RowOf("8" + std::to_string(i)));
        moved.Append(RowOf("9" + std::to_string(i)));
    }
    ASSERT_EQ(moved.Size(), 101u);
    ASSERT_EQ(first.Size(), 100u);
    EXPECT_EQ(moved.Rows()[0].Text(2), "9160000001");
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(first.Rows()[static_cast<std::size_t>(i)].Text(2), "8" + std::to_string(i));
        EXPECT_EQ(moved.Rows()[static_cast<std::size_t>(i + 1)].Text(2), "9" + std::to_string(i));
    }
}

// The store takes the packed rows' blocks over; the rows read the same afterwards, beside
// rows stored one by one, and a reordering carries each row's sub-item count along.
TEST(RowStore, AdoptedAndAppendedRowsReadBackAndReorder)
{
    TRowStore store;
    store.AppendRow(RowOf("1"), 3);
    {
        TPackedRows packed;
        for (int i = 2; i <= 4; ++i)
            packed.Append(RowOf(std::to_string(i)));
        store.AppendRows(std::move(packed));
    }
    ASSERT_EQ(store.RowCount(), 4);
    store.Reorder(store.SortedOrder(2, [](std::string_view a, std::string_view b) { return b.compare(a); }));
    EXPECT_EQ(store.Item(0, 2), "4");
    EXPECT_EQ(store.Item(3, 2), "1");
    EXPECT_EQ(store.SubItemCount(3), 3);
    EXPECT_EQ(store.SubItemCount(0), TRowStore::ColumnCount - 1);
    EXPECT_EQ(store.Item(4, 2), "");
    EXPECT_EQ(store.Item(0, 12), "");
}

} // namespace
