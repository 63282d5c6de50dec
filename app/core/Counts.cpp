/*
 * Sums five columns and finds the most frequent number, code, type and roaming value, over either
 * the record table or a filter view's rows at the same column positions. One accumulator takes,
 * for each record or row, a lambda that returns a column's text, so both sources share the parsing
 * and the counting. A total that is not a number throws and is tagged with its record or row.
 * CountTable and CountRows turn any exception into an error text in their result.
 */
#include "app/core/Counts.h"

#include "app/core/Formats.h"
#include "app/core/NameValueLookup.h"
#include "app/core/StoredText.h"
#include "dbf/TDbf.h"
#include "util/TextFiles.h"

#include <filesystem>
#include <stdexcept>

namespace {

// True when folding leaves the text as it is (no capital, nothing beyond ASCII).
bool FoldsToItself(std::string_view s)
{
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 || (c >= 'A' && c <= 'Z'))
            return false;
    }
    return true;
}

// The five columns summed and the four counted, as positions of a filter-view row
// (field positions of the table are the same numbers).
constexpr std::array<int, 5> kTotalColumns{6, 7, 8, 9, 10};
constexpr int kNumberColumn = 2;
constexpr int kCodeColumn = 4;
constexpr int kTypeColumn = 5;
constexpr int kRoamingColumn = 11;

template <typename ItemOf>
void AddTotals(std::array<double, 5>& sums, const ItemOf& item)
{
    for (std::size_t k = 0; k < kTotalColumns.size(); ++k) {
        const std::string_view text = item(kTotalColumns[k]);
        // An empty total counts as zero instead of failing the parse.
        if (text.empty())
            continue;
        const std::optional<double> value = ParseNumber(text);
        if (!value)
            throw std::runtime_error(NotANumberMessage(text));
        sums[k] += *value;
    }
}

std::array<std::string, 5> FormatTotals(const std::array<double, 5>& sums)
{
    std::array<std::string, 5> texts;
    for (std::size_t k = 0; k < sums.size(); ++k)
        texts[k] = FormatNumber(sums[k]);
    return texts;
}

// A field position the table lacks would be read past its record.
void RequireField(const TDbf& table, int position)
{
    // Callers check only their highest position, which covers every lower one too.
    if (position < 0 || position >= table.FieldCount())
        throw std::out_of_range("The record table has no field " + std::to_string(position));
}

class TCountsAccumulator {
public:
    // Throws std::runtime_error for a total text that is no number.
    template <typename ItemOf>
    void Add(const ItemOf& item)
    {
        AddTotals(sums_, item);
        number_.Add(item(kNumberColumn));
        code_.Add(item(kCodeColumn));
        type_.Add(item(kTypeColumn));
        roaming_.Add(item(kRoamingColumn));
    }

    TCountsValues Values() const
    {
        TCountsValues v;
        v.Totals = FormatTotals(sums_);
        v.Number = number_.Result();
        v.Code = code_.Result();
        v.Type = type_.Result();
        v.Roaming = roaming_.Result();
        return v;
    }

private:
    std::array<double, 5> sums_{};
    TMostFrequent number_, code_, type_, roaming_;
};

} // namespace

std::string NotANumberMessage(std::string_view text)
{
    std::string message = "\"";
    message += text;
    message += "\" is not a valid number";
    return message;
}

std::string InRow(const std::string& reason, std::int64_t row)
{
    return reason + " in row " + std::to_string(row);
}

std::string InRecord(const std::string& reason, std::int64_t recNo)
{
    return reason + " in record " + std::to_string(recNo);
}

std::string FoldCountsKey(std::string_view value)
{
    return ComparableKey(value);
}

void TMostFrequent::Add(std::string_view value)
{
    if (value.empty())
        return;
    std::string_view key = value;
    // Text already in folded form is used as its own key, so only values with capitals or bytes
    // beyond ASCII pay for folding.
    if (!FoldsToItself(value)) {
        // Folded into a reused buffer: no allocation per value once it has grown.
        ComparableKeyInto(foldBuffer_, value);
        key = foldBuffer_;
    }
    // Values whose keys fold alike share one entry and one count; the entry keeps the spelling met
    // first.
    const auto found = index_.find(key);
    if (found != index_.end()) {
        ++entries_[found->second].Count;
        return;
    }
    // The key is copied here because it may point into foldBuffer_, which the next Add overwrites.
    index_.emplace(std::string(key), entries_.size());
    entries_.push_back(Entry{std::string(value), 1});
}

std::string TMostFrequent::Result() const
{
    const Entry* best = nullptr;
    for (const Entry& e : entries_)
        if (!best || e.Count > best->Count) // a later value wins only with more
            best = &e;
    // Counts 2, 2, 1 return the first value; with no entries, because every value was empty, the
    // text is empty.
    return best ? best->Value : std::string();
}

std::array<std::string, 5> SumTableTotals(TDbf& table)
{
    std::array<double, 5> sums{};
    // Only field 10, the last summed, is checked; the loop then reads fields 6 to 10 of every
    // record.
    RequireField(table, kTotalColumns.back());
    for (table.First(); !table.Eof(); table.Next())
        AddTotals(sums, [&table](int column) { return table.FieldView(column); });
    return FormatTotals(sums);
}

std::array<std::string, 5> SumFilterViewTotals(const TRowSource& rows)
{
    std::array<double, 5> sums{};
    for (int r = 0; r < rows.RowCount(); ++r)
        AddTotals(sums, [&rows, r](int column) { return rows.Item(r, column); });
    return FormatTotals(sums);
}

std::string MostFrequentFieldValue(TDbf& table, int position)
{
    TMostFrequent counter;
    RequireField(table, position);
    for (table.First(); !table.Eof(); table.Next())
        counter.Add(table.FieldView(position));
    return counter.Result();
}

std::string MostFrequentColumnValue(const TRowSource& rows, int index)
{
    TMostFrequent counter;
    for (int r = 0; r < rows.RowCount(); ++r)
        counter.Add(rows.Item(r, index + 1));
    return counter.Result();
}

TCountsResult CountTable(TDbf& table)
{
    TCountsResult result;
    try {
        TCountsAccumulator counts;
        table.First();
        // Only a table with records is checked, so an empty one returns zero totals and empty
        // values even when it lacks field 11.
        if (!table.Eof())
            RequireField(table, kRoamingColumn);
        for (; !table.Eof(); table.Next()) {
            try {
                counts.Add([&table](int column) { return table.FieldView(column); });
            } catch (const std::runtime_error& e) {
                // The record number comes from the cursor, which still stands on the failing
                // record.
                throw std::runtime_error(InRecord(e.what(), table.RecNo()));
            }
        }
        result.Values = counts.Values();
        result.Ok = true;
    } catch (const std::exception& e) {
        result.Error = e.what();
    }
    return result;
}

TCountsResult CountRows(const TRowSource& rows)
{
    TCountsResult result;
    try {
        TCountsAccumulator counts;
        for (int r = 0; r < rows.RowCount(); ++r) {
            try {
                counts.Add([&rows, r](int column) { return rows.Item(r, column); });
            } catch (const std::runtime_error& e) {
                // Rows are reported from 1: a failure in the first row reads "in row 1".
                throw std::runtime_error(InRow(e.what(), r + 1));
            }
        }
        result.Values = counts.Values();
        result.Ok = true;
    } catch (const std::exception& e) {
        result.Error = e.what();
    }
    return result;
}

std::string FindCountsAbonentName(const std::string& abonentsPath, bool saveFileInUTF8, const std::string& number,
                                  bool& fileExists)
{
    fileExists = FileExists(abonentsPath);
    // fileExists is set before the empty-number check, so the caller learns of the file even when
    // nothing is looked up; each call loads the whole file again.
    if (!fileExists || number.empty())
        return {};
    const TNameValueLookup lookup = TNameValueLookup::FromFile(abonentsPath, saveFileInUTF8);
    return lookup.Find(number);
}

int CountsRowHeight(int fontSize, int countsHeight, bool useCountsHeight)
{
    if (useCountsHeight)
        return countsHeight;
    // Font size 10 gives 42; any size up to 8 gives 36.
    return fontSize > 8 ? fontSize + 32 : 36;
}
