// The counts row: totals of Sec, Min, Cost, MTP and All and the most frequent
// Number, Code, Type and Roaming, over the record table or over rows of the
// filter view.
#pragma once

#include "app/core/RowSource.h"
#include "app/core/StringKeyMap.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TDbf;

// The most frequent non-empty value. Values that differ only in letter case
// count as one, under the spelling met first; on a tie the value met first
// wins. One hash lookup per value.
class TMostFrequent {
public:
    void Add(std::string_view value);
    // Empty when no value was added.
    std::string Result() const;

private:
    struct Entry {
        std::string Value;
        std::int64_t Count = 0;
    };
    std::vector<Entry> entries_;       // in the order first met
    TStringKeyMap<std::size_t> index_; // folded value -> entry
    std::string foldBuffer_;
};

// Letter case folded for counting, each text by its own encoding, so one value
// counts as one whether it is stored in UTF-8 or in windows-1251 (ComparableKey).
// "ё" and "е" stay different letters.
std::string FoldCountsKey(std::string_view value);

// What a count command writes into the counts row, by sub-item index:
// 5..9 Totals (Sec, Min, Cost, MTP, All) in the general format, 1 Number,
// 3 Code, 4 Type, 10 Roaming. The name beside the number (sub-item 2) is
// looked up apart.
struct TCountsValues {
    std::array<std::string, 5> Totals;
    std::string Number;
    std::string Code;
    std::string Type;
    std::string Roaming;
};

struct TCountsResult {
    bool Ok = false;
    std::string Error; // a text that is no number, for the user
    TCountsValues Values;
};

// The reason given when a Sec..All text is no number.
std::string NotANumberMessage(std::string_view text);
// A reason with the place it was met: "... in row N" of the filter view, or
// "... in record N" of the table (both from 1).
std::string InRow(const std::string& reason, std::int64_t row);
std::string InRecord(const std::string& reason, std::int64_t recNo);

// The single steps, one pass each. A Sec..All text that is no number throws
// std::runtime_error with NotANumberMessage.
// Totals of Sec, Min, Cost, MTP and All (field positions 6..10) in the general format.
std::array<std::string, 5> SumTableTotals(TDbf& table);
// The same over rows of the filter view (sub-items 5..9).
std::array<std::string, 5> SumFilterViewTotals(const TRowSource& rows);
// The most frequent non-empty value of the field at `position` over all records.
std::string MostFrequentFieldValue(TDbf& table, int position);
// The most frequent non-empty value of sub-item `index` over all rows.
std::string MostFrequentColumnValue(const TRowSource& rows, int index);

// The whole count in one pass over the table from its first record in its current order; it ends
// on the last record. A Sec..All text that is no number stops it with Ok false.
TCountsResult CountTable(TDbf& table);
// The same over rows laid out as the filter view's.
TCountsResult CountRows(const TRowSource& rows);

// The name of `number` in the abonents book file: the value of its first line
// whose text before "=" equals the number without regard to case; empty when
// none or when that value is empty. `fileExists` tells whether the file was
// there (the command then says "File is not exists!").
std::string FindCountsAbonentName(const std::string& abonentsPath, bool saveFileInUTF8, const std::string& number,
                                  bool& fileExists);

// The counts row's height: the given height when asked to use it, else the
// font size + 32 above 8 and 36 at 8 or less.
int CountsRowHeight(int fontSize, int countsHeight, bool useCountsHeight);
