// A call record as the filter view, the call list files and the reports lay it out: column 0
// the Owner (the row's caption), columns 1..11 its sub-items 0..10 (DateTime, Number, Abonent,
// Code, Type, Sec, Min, Cost, MTP, All, Roaming), the table's field order.
#pragma once

#include <array>
#include <string>
#include <string_view>

constexpr int kRowColumns = 12;

// One record's texts, held.
using TCallRecord = std::array<std::string, kRowColumns>;
// One record's texts, borrowed from whoever holds them.
using TRowTexts = std::array<std::string_view, kRowColumns>;

// Read access to rows.
class TRowSource {
public:
    static constexpr int ColumnCount = kRowColumns;

    virtual ~TRowSource() = default;
    virtual int RowCount() const = 0;
    // The text of one cell, valid until the rows next change.
    virtual std::string_view Item(int row, int column) const = 0;
    // How many sub-items the row was given (a short line of a call list file gives fewer than 11).
    virtual int SubItemCount(int row) const = 0;
};

// Rows that may be written too: the filter view and the hidden staging list of the legacy import.
class TListRows : public TRowSource {
public:
    virtual void SetItem(int row, int column, std::string_view text) = 0;
    // `subItemCount` may exceed 11: the cells past the last column are dropped.
    virtual void AppendRow(const TRowTexts& texts, int subItemCount) = 0;
    virtual void Clear() = 0;
};
