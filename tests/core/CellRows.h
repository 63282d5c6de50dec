// Rows of the filter view's layout given cell by cell, for the readers of rows.
#pragma once

#include "app/core/RowSource.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CellRows : TRowSource {
    std::vector<std::vector<std::string>> cells;

    CellRows() = default;
    CellRows(std::vector<std::vector<std::string>> rows)
        : cells(std::move(rows))
    {
    }

    const TRowSource& Source() const { return *this; }
    int RowCount() const override { return static_cast<int>(cells.size()); }
    std::string_view Item(int row, int column) const override
    {
        return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    int SubItemCount(int row) const override
    {
        return static_cast<int>(cells[static_cast<std::size_t>(row)].size()) - 1;
    }
};
