// Read access to rows laid out as the filter view's: column 0 the Owner
// (the row's caption), columns 1..11 its sub-items 0..10 (DateTime, Number,
// Abonent, Code, Type, Sec, Min, Cost, MTP, All, Roaming).
#pragma once

#include <functional>
#include <string_view>

struct TRowSource {
    int RowCount = 0;
    // The text of one cell; valid until the next call.
    std::function<std::string_view(int row, int column)> Item;
};
