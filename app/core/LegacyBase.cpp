/*
 * Checks owner names, merges owner lists, and carries the old base into the record table in two
 * steps that share the staging list. LoadLegacyOwnerFiles fills the staging list from each owner's
 * call list file, and CopyStagingToTable then appends every staging row to the open table. The
 * copy relies on the load having produced at least eleven sub-items per row.
 */
#include "app/core/LegacyBase.h"

#include "app/core/RecordTable.h"
#include "dbf/TDbf.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_set>

bool IsPlainOwnerFileName(std::string_view owner)
{
    if (owner.empty() || owner == "." || owner == "..")
        return false;
    // The view is built with length 3 so that the NUL is part of the set; a plain literal would
    // end at the NUL and let it through.
    return owner.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::vector<std::string> MergeOwnerItems(const std::vector<std::string>& fileOwners,
                                         const std::vector<std::string>& earlierItems)
{
    std::vector<std::string> items = fileOwners;
    // The set keeps each lookup constant-time; e.g. file {A,B} and earlier {B,C} give {A,B,C}.
    const std::unordered_set<std::string> inFile(fileOwners.begin(), fileOwners.end());
    for (const std::string& item : earlierItems)
        if (inFile.count(item) == 0)
            items.push_back(item);
    return items;
}

void LoadLegacyOwnerFiles(TListRows& staging, const std::string& dataDir, const std::vector<std::string>& owners,
                          int rowLimit, const TLegacyLoadProgress& progress)
{
    if (owners.empty())
        return;
    // The staging list is cleared only when there is an owner, so an empty list leaves earlier
    // rows in place.
    staging.Clear();
    const int count = static_cast<int>(owners.size());
    for (int i = 0; i < count; ++i) {
        if (progress.OwnerStarted)
            progress.OwnerStarted(i + 1, count);
        const std::string& owner = owners[static_cast<std::size_t>(i)];
        if (!IsPlainOwnerFileName(owner))
            continue;
        LoadCallListFile(staging, CallListPath(dataDir, owner, kLegacyFileExtension), owner, rowLimit, false,
                         progress.LineLoaded);
    }
}

std::int64_t CopyStagingToTable(const TListRows& staging, TDbf& table,
                                const std::function<void(int done, int total)>& rowDone)
{
    std::int64_t appended = 0;
    if (!table.Active())
        return appended;
    // Field indexes are resolved once by name; column i of a row goes to the i-th of the first
    // twelve record fields.
    std::array<int, 12> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = table.FieldByName(kRecordFields[i].Name).Index();
    std::string text;
    const int rows = staging.RowCount();
    // The loop also stops quietly if the table closes midway; the count then tells how far it got.
    for (int row = 0; row < rows && table.Active(); ++row) {
        // A short row is refused before its record is begun: no half record
        // can reach the table.
        if (staging.SubItemCount(row) < 11)
            throw std::runtime_error("Row " + std::to_string(row + 1) + " of the old base has "
                                     + std::to_string(staging.SubItemCount(row)) + " fields of 11");
        table.Append();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // One buffer is reused for every cell instead of a new string per field.
            text.assign(staging.Item(row, static_cast<int>(i)));
            table.Fields(fields[i]).SetAsString(text);
        }
        table.Post();
        ++appended;
        if (rowDone)
            rowDone(row + 1, rows);
    }
    return appended;
}
