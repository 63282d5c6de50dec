// The statistic list lvStat: one row per code/type indication with the sums
// of Sec, Min and Cost over the filter-view rows of that Type, and a last
// total row.
#pragma once

#include "app/core/RowSource.h"

#include <string>
#include <vector>

class TDbf;

struct TStatisticRow {
    std::string Caption; // the indication, as the filter view's Type texts hold it
    std::string Sec;
    std::string Min;
    std::string Cost;
};

// The list as freshly built: one row per indication, each indication once (two
// codes may share one, and a sum must never count twice in the total row),
// then the total row captioned `allCaption`; every sum empty.
std::vector<TStatisticRow> FillStatisticRows(const std::vector<std::string>& indications,
                                             const std::string& allCaption);

struct TStatisticResult {
    bool Ok = true;
    std::string Error; // a text that is no number, for the user
};

// Recomputes `list` (its last row the total row) from the view's rows. With
// rebuild the list is first built anew from the indications, and rows whose
// three sums are all zero are removed. A row counts when its Type equals a
// row's caption exactly, as the same text: the captions are UTF-8, and a Type
// stored in windows-1251 counts under the caption it decodes to. A Sec, Min or Cost text that is no number stops
// the computation: the rows before it keep their new sums, that row, the rest and the total row stay as they were.
TStatisticResult ComputeFilterStatistic(std::vector<TStatisticRow>& list, bool rebuild,
                                        const std::vector<std::string>& indications, const std::string& allCaption,
                                        const TRowSource& view);

// The same over the records of the whole table (fields Type, Sec, Min, Cost),
// from its first record in its current order. Offered; the program itself
// computes the statistic over the filter view.
TStatisticResult CountTableStatistic(std::vector<TStatisticRow>& list, bool rebuild,
                                     const std::vector<std::string>& indications, const std::string& allCaption,
                                     TDbf& table);
