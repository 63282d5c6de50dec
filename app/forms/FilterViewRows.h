// The filter view's rows (and the staging list's) as the call list files and
// the fills see them.
#pragma once

#include "app/core/CallListFiles.h"
#include "app/forms/FilterViewModel.h"

class FilterViewRows : public TListRows {
public:
    explicit FilterViewRows(FilterViewModel& model) : model_(model) {}

    int RowCount() const override { return model_.RowCount(); }
    std::string_view Item(int row, int column) const override { return model_.ItemView(row, column); }
    int SubItemCount(int row) const override { return model_.SubItemCount(row); }
    void SetItem(int row, int column, std::string_view text) override { model_.SetItem(row, column, text); }
    void AppendRow(const TRowTexts& texts, int subItemCount) override { model_.AppendRow(texts, subItemCount); }
    void Clear() override { model_.Clear(); }

private:
    FilterViewModel& model_;
};
