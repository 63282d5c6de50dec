#include "app/core/RecordTable.h"

#include "app/core/CodePages.h"
#include "dbf/TDbf.h"
#include "util/Paths.h"
#include "util/TextFiles.h"

#include <cctype>
#include <filesystem>

namespace {

void AddRecordIndexTags(TDbf& table)
{
    table.AddIndex("Owner", "Owner");
    table.AddIndex("DateTime", "DateTime");
}

} // namespace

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

TIndexReCreation ReCreateRecordIndex(TDbf& table, const TSettings& settings, const std::string& stamp)
{
    const std::string path = table.FilePath();
    const std::string tableFile = JoinPath(path, RecordTableName(settings.DB_Type));
    const std::string indexFile = JoinPath(path, kRecordIndexFileName);
    TIndexReCreation done;
    std::string asideFile;
    try {
        if (!PathExists(indexFile)) {
            // A new table brings a new index; the records stay in the old file.
            asideFile = JoinPath(path, "Vostrel" + stamp + "." + RecordTableExtension(settings.DB_Type));
            if (PathExists(tableFile)) {
                std::filesystem::rename(tableFile, asideFile);
                done.TableSetAside = true;
            }
            if (!PathExists(JoinPath(path, table.TableName()))) {
                DefineRecordTable(table, settings, true);
                table.Close();
                if (PathExists(asideFile)) {
                    DeleteFileByName(tableFile);
                    std::filesystem::rename(asideFile, tableFile);
                }
            }
        }
        bool missing = false;
        if (PathExists(indexFile)) {
            table.ClearIndexDefs();
            AddRecordIndexTags(table);
            if (PathExists(indexFile))
                table.UpdateIndexDefs();
        } else {
            missing = true;
        }
        table.Open();
        if (missing)
            AddRecordIndexTags(table);
        done.IndexFileMissing = !PathExists(indexFile);
    } catch (...) {
        // The user's data file never stays under the aside name.
        if (!asideFile.empty() && PathExists(asideFile) && !PathExists(tableFile)) {
            std::error_code ignored;
            std::filesystem::rename(asideFile, tableFile, ignored);
        }
        throw;
    }
    return done;
}
