// An arbitrary table file with an arbitrary index beside it: open it the way
// the program does at start, scan it in physical order and in every tag's
// order, add the program's two tags, scan again, append a record, commit and
// close; a table that opened must then open again with that record at its
// end. The input is the .dbf's bytes, then "VOSTREL-MDX" and the .mdx's
// bytes (no marker: no .mdx).
#include "FuzzCommon.h"

#include "dbf/TDbf.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kMdxMarker = "VOSTREL-MDX";

void ScanEveryOrder(TDbf& table)
{
    std::vector<std::string> orders = {""};
    for (int i = 0; i < table.IndexDefsCount(); ++i)
        orders.push_back(table.IndexDefName(i));
    for (const std::string& order : orders) {
        table.SetIndexName(order);
        int64_t rows = 0;
        for (table.First(); !table.Eof(); table.Next()) {
            for (int f = 0; f < table.FieldCount(); ++f)
                (void)table.FieldView(f).size();
            (void)table.Position();
            ++rows;
        }
        const int64_t visible = table.VisibleCount();
        if (rows != visible)
            fuzz::Fail("a scan met another number of rows than VisibleCount");
        // The grid's way: rows by position, without the cursor.
        for (int64_t k = visible - 1; k >= 0 && k >= visible - 3; --k) {
            const TDbfRow row = table.RecordAt(k);
            if (!row.Valid())
                fuzz::Fail("RecordAt gave no row inside VisibleCount");
            for (int f = 0; f < table.FieldCount(); ++f)
                (void)row.Field(f).size();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input = fuzz::AsText(data, size);
    const size_t marker = input.find(kMdxMarker);
    const std::string& dir = fuzz::ScratchFolder();
    fuzz::ClearScratchFolder();
    fuzz::WriteFile(dir + "Vostrel.dbf", input.substr(0, marker));
    if (marker != std::string_view::npos)
        fuzz::WriteFile(dir + "Vostrel.mdx", input.substr(marker + kMdxMarker.size()));

    int64_t countBefore = -1;
    std::vector<std::string> appended;
    {
        TDbf table;
        table.SetFilePath(dir);
        table.SetTableName("Vostrel.dbf");
        table.SetExclusive(true);
        try {
            if (marker != std::string_view::npos)
                table.UpdateIndexDefs();
            table.Open();
            ScanEveryOrder(table);
            table.AddIndex("Owner", "Owner");
            table.AddIndex("DateTime", "DateTime");
            ScanEveryOrder(table);
            countBefore = table.RecordCount();
            table.Append();
            for (int f = 0; f < table.FieldCount(); ++f) {
                const std::string value = std::to_string(f % 10);
                table.Fields(f).SetAsString(value);
                appended.push_back(value.substr(0, static_cast<size_t>(table.FieldSize(f))));
            }
            table.Post();
            table.Commit();
            table.Close();
        } catch (const std::exception&) {
            // A damaged file is refused with a message; the program goes on.
            return 0;
        }
    }

    // What was committed is there at the next open.
    TDbf again;
    again.SetFilePath(dir);
    again.SetTableName("Vostrel.dbf");
    again.SetExclusive(true);
    again.UpdateIndexDefs();
    try {
        again.Open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "reopen: %s\n", e.what());
        fuzz::Fail("a table the component wrote does not open again");
    }
    if (again.RecordCount() != countBefore + 1)
        fuzz::Fail("the appended record is not counted after reopening");
    again.SetIndexName("");
    again.Last();
    if (again.RecNo() != countBefore + 1)
        fuzz::Fail("the last record is not the appended one");
    for (int f = 0; f < again.FieldCount() && f < static_cast<int>(appended.size()); ++f)
        if (again.FieldView(f) != appended[static_cast<size_t>(f)])
            fuzz::Fail("the appended record reads back other values");
    ScanEveryOrder(again);
    again.Close();
    return 0;
}
