#include "app/core/RecordTable.h"

#include "app/core/CodePages.h"
#include "dbf/TDbf.h"
#include "util/TextFiles.h"

#include <cctype>

std::string RecordTableExtension(const std::string& dbType)
{
    if (dbType.empty() || dbType.size() > 16)
        return "dbf";
    std::string lower;
    for (const char c : dbType) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || !(std::isalnum(byte) || c == '_' || c == '-'))
            return "dbf";
        lower += static_cast<char>(std::tolower(byte));
    }
    // The index "Vostrel.mdx" and the owner list "Vostrel.dat" would be overwritten by the table.
    if (lower == "mdx" || lower == "dat")
        return "dbf";
    return dbType;
}

std::string RecordTableName(const std::string& dbType)
{
    return "Vostrel." + RecordTableExtension(dbType);
}

std::string RecordFieldWidthError(const TSettings& settings)
{
    for (const TRecordField& field : kRecordFields) {
        const std::int32_t width = settings.*field.Width;
        if (width < 1 || width > 254)
            return "The width " + std::to_string(width) + " of the field " + field.Name
                + " is not between 1 and 254";
    }
    return {};
}

void DefineRecordTable(TDbf& table, const TSettings& settings, bool createAndOpen)
{
    if (table.Active())
        table.Close();
    if (const std::string error = RecordFieldWidthError(settings); !error.empty())
        throw EDbfError(error);
    table.SetTableLevel(25);
    table.FieldDefs().Clear();
    for (const TRecordField& field : kRecordFields)
        table.FieldDefs().Add(field.Name, static_cast<std::uint16_t>(settings.*field.Width), true);
    if (createAndOpen) {
        table.SetDateTimeHandling(TDateTimeHandling::dtDateTime);
        table.CreateTable();
        table.Open();
    }
}

TIndexReCreation ReCreateRecordIndex(TDbf& table, const TSettings& settings)
{
    // An open table is rebuilt where it stands: closed on the way, another copy could take
    // it. A closed one is only opened: whatever happens to the index, the records stay in the
    // table file under its name. Only a missing one is made, as at the first start.
    if (!table.Active()) {
        if (PathExists(table.FullTableFileName()))
            table.Open();
        else
            DefineRecordTable(table, settings, true);
    }
    TIndexReCreation done;
    try {
        table.RebuildIndexes({{"Owner", "Owner"}, {"DateTime", "DateTime"}});
    } catch (const EDbfError& error) {
        done.IndexError = error.what();
    }
    done.IndexFileMissing = !PathExists(table.IndexFileName());
    return done;
}
