// A small record table in a scratch directory for the filter, counts and
// statistic tests: the twelve call-record fields and the Owner and DateTime tags.
#pragma once

#include "dbf/TDbf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace filtertest {

// One record's twelve field texts, in the table's field order; the constructor writes them by
// position.
struct Rec {
    std::string Owner, DateTime, Number, Abonent, Code, Type, Sec, Min, Cost, MTP, All, Roaming;
};

class RecordTable {
public:
    // `fieldCount` below 12 leaves the last fields out (a table not made by this program).
    explicit RecordTable(const std::vector<Rec>& records, int fieldCount = 12)
    {
        // mkdtemp replaces the trailing XXXXXX with a unique name and creates that directory, so
        // each table lives apart. It returns null on failure.
        std::string pattern = (std::filesystem::temp_directory_path() / "vostrel-filter-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        // Name and width for each field, in record order. Only the first fieldCount entries are
        // defined, and only those values are written to each record.
        static const std::pair<const char*, int> fields[12] = {
            {"Owner", 12}, {"DateTime", 19}, {"Number", 12}, {"Abonent", 100}, {"Code", 30}, {"Type", 30},
            {"Sec", 7},    {"Min", 7},       {"Cost", 7},    {"MTP", 7},       {"All", 7},   {"Roaming", 100}};
        Table.SetFilePath(dir_.string() + "/");
        Table.SetTableName("Vostrel.dbf");
        Table.SetTableLevel(25);
        Table.FieldDefs().Clear();
        for (int i = 0; i < fieldCount; ++i)
            Table.FieldDefs().Add(fields[i].first, static_cast<uint16_t>(fields[i].second), true);
        Table.CreateTable();
        Table.SetExclusive(true);
        Table.Open();
        for (const Rec& r : records) {
            const std::string values[12] = {r.Owner, r.DateTime, r.Number, r.Abonent, r.Code, r.Type,
                                            r.Sec,   r.Min,      r.Cost,   r.MTP,     r.All,  r.Roaming};
            Table.Append();
            for (int i = 0; i < fieldCount; ++i)
                Table.Fields(i).SetAsString(values[i]);
            Table.Post();
        }
        // The two tags index the first two fields, so a table with fewer fields gets no indexes.
        if (fieldCount >= 2) {
            Table.AddIndex("Owner", "Owner");
            Table.AddIndex("DateTime", "DateTime");
        }
    }
    // Closes the table before deleting its directory. Removal errors go into ec, so the destructor
    // does not throw.
    ~RecordTable()
    {
        Table.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Copying is deleted so that two objects can never close the same table or remove the same
    // directory.
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    TDbf Table;

private:
    std::filesystem::path dir_;
};

} // namespace filtertest
