// Rows of the filter view's layout held in memory, for the call list and fill tests.
#pragma once

#include "app/core/CallListFiles.h"

#include <array>
#include <string>
#include <vector>

// Implements TListRows over plain vectors. counts runs parallel to rows with each row's sub-item
// count, and clears counts Clear calls so a test can see whether a load emptied the list.
struct MemoryRows : TListRows {
    using Row = std::array<std::string, ColumnCount>;
    std::vector<Row> rows;
    std::vector<int> counts;
    int clears = 0;

    // By default, every column after the first counts as a sub-item.
    void Add(const Row& row, int subItems = ColumnCount - 1)
    {
        rows.push_back(row);
        counts.push_back(subItems);
    }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    std::string_view Item(int row, int column) const override
    {
        // at() throws std::out_of_range for a row or column beyond the stored ones.
        return rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
    }
    int SubItemCount(int row) const override { return counts.at(static_cast<std::size_t>(row)); }
    void SetItem(int row, int column, std::string_view text) override
    {
        rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = std::string(text);
    }
    // Copies the first ColumnCount texts into a new row of owned strings.
    void AppendRow(const TRowTexts& texts, int subItemCount) override
    {
        Row row;
        for (int c = 0; c < ColumnCount; ++c)
            row[static_cast<std::size_t>(c)] = std::string(texts[static_cast<std::size_t>(c)]);
        rows.push_back(row);
        counts.push_back(subItemCount);
    }
    void Clear() override
    {
        rows.clear();
        counts.clear();
        ++clears;
    }
};
