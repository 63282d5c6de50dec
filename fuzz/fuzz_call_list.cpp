// Call list files: an arbitrary file loaded (the first byte is the row limit),
// written back and loaded again: the same cells. Writing the second load
// gives the same bytes as the first write.
#include "FuzzCommon.h"

#include "app/core/CallListFiles.h"
#include "app/core/CodePages.h"
#include "util/TextFiles.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Holds the rows in memory for LoadCallListFile to fill and SaveCallListFile to read through
// TListRows; rows and counts are pushed and cleared together, so index r in one always matches
// index r in the other.
struct Rows : TListRows {
    std::vector<std::array<std::string, ColumnCount>> rows;
    std::vector<int> counts;

    int RowCount() const override { return static_cast<int>(rows.size()); }
    // Uses at(), so a row or column outside what was appended throws instead of reading past the
    // vectors.
    std::string_view Item(int row, int column) const override
    {
        return rows.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
    }
    int SubItemCount(int row) const override { return counts.at(static_cast<size_t>(row)); }
    void SetItem(int row, int column, std::string_view text) override
    {
        rows.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)) = std::string(text);
    }
    // Copies each of the row's texts into owned strings, so the row stays valid after the loader's
    // call returns.
    void AppendRow(const TRowTexts& texts, int subItemCount) override
    {
        std::array<std::string, ColumnCount> row;
        for (size_t c = 0; c < row.size(); ++c)
            row[c] = std::string(texts[c]);
        rows.push_back(std::move(row));
        counts.push_back(subItemCount);
    }
    void Clear() override
    {
        rows.clear();
        counts.clear();
    }
};

// Loads with the owner taken from the path. The progress callback must see strictly rising counts
// that never pass the total: 1, 2, 3 of 3 passes, but 2 then 2, or 4 of 3, fails. A false return
// is a failure because the file was just written.
Rows Load(const std::string& path, int rowLimit)
{
    Rows rows;
    int lastDone = 0;
    if (!LoadCallListFile(rows, path, CallListOwnerOfPath(path), rowLimit, true, [&](int done, int total) {
            if (done <= lastDone || done > total)
                fuzz::Fail("the progress went back or past its total");
            lastDone = done;
        }))
        fuzz::Fail("a file that is there was not loaded");
    return rows;
}

std::string Bytes(const std::string& path)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        fuzz::Fail("a written file cannot be read");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The limit runs from 0 to 7: a first byte of 13 gives 5, so at most five rows may come back,
    // while 0, 8, 16 and so on give 0 and load every line.
    const int rowLimit = data[0] % 8; // 0: every line
    const std::string& dir = fuzz::ScratchFolder();
    const std::string path = CallListPath(dir, "0123456789", "lst");
    fuzz::WriteFile(path, fuzz::AsText(data + 1, size - 1));

    const Rows first = Load(path, rowLimit);
    if (rowLimit > 0 && first.RowCount() > rowLimit)
        fuzz::Fail("more rows than the row limit");
    // The second load has no row limit, so it must give back exactly the rows the first load kept.
    const std::string written = dir + "0123456789.second";
    SaveCallListFile(first, written, "0123456789", true, true);
    const Rows second = Load(written, 0);
    if (second.RowCount() != first.RowCount())
        fuzz::Fail("another number of rows after writing back");
    for (int r = 0; r < first.RowCount(); ++r) {
        for (int c = 0; c < TListRows::ColumnCount; ++c)
            if (first.Item(r, c) != second.Item(r, c))
                fuzz::Fail("another cell after writing back");
        // A first load may report more sub-items than a written row can hold. After a write, the
        // count is capped at ColumnCount - 1, so any count at or above that must read back as
        // ColumnCount - 1.
        if (std::min(first.SubItemCount(r), TListRows::ColumnCount - 1) != second.SubItemCount(r))
            fuzz::Fail("another number of cells after writing back");
    }
    // Saving the reloaded rows must give the earlier file byte for byte, so one round through the
    // writer already reaches its final form.
    const std::string again = dir + "0123456789.third";
    SaveCallListFile(second, again, "0123456789", true, true);
    if (Bytes(again) != Bytes(written))
        fuzz::Fail("writing back twice gives other bytes");
    return 0;
}
